#pragma once

#include "Type1FontProgram.h"

#include "pdf/postscript/PDFPostScriptObjects.h"

#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFType1FontFileData;

// A Type 1 font program, read by running its PostScript: the clear text, then the decrypted
// eexec part. definefont hands the font dictionary to Read.
class TPDFType1FontClassicFontProgram : public TType1CustomFontProgram {
public:
    // The program that the data defines under fontName, else the last one it defines; none
    // when the clear text leaves no dictionary on the operand stack or no font is defined.
    // Errors of the PostScript run (EPDFException and descendants) reach the caller.
    static TPDFPtr<TPDFType1FontClassicFontProgram> Parse(const std::string& fontName,
                                                          const TPDFType1FontFileData& fontFileData);
    static TPDFPtr<TPDFType1FontClassicFontProgram> Parse(const std::string& fontName, std::string_view data,
                                                          int64_t plainTextLength, int64_t cipherTextLength);

    // Takes the entries of a font dictionary, in the dictionary's order; the CharStrings and
    // Metrics dictionaries are only referred to until FinishReading.
    void Read(const TPDFPostScriptDictionary& dictionary);
    // Copies what the program keeps of its CharStrings and Metrics dictionaries and lets them
    // go: called when the program's run is over, before its interpreter ends and empties them.
    void FinishReading();

    int FontType() const override { return 1; }
    // ".notdef" is glyph 0, then the CharStrings names in dictionary order from 1.
    TType1FontGlyphMapping GetGlyphMapping(bool withEncoding) const override;
    // An empty font box takes the descriptor's; the program takes the registration name.
    bool Validate(const TPDFFontProgramOwner* font = nullptr) override;
    // The clear text that names the program and lists its font dictionary entries, up to and
    // including "currentfile eexec".
    std::string ToPostScript() const;

    // Glyph names in code order.
    std::vector<std::string> FEncoding;
    // The keys of the CharStrings dictionary in its order, from FinishReading.
    std::vector<std::string> FCharStringNames;
    // Whether the program has a Metrics dictionary.
    bool FHasMetrics = false;
    uint8_t FWMode = 0;

private:
    void ReadFontInfo(const TPDFPostScriptDictionary& dictionary);
    void ReadEncoding(const TPDFBase* value);
    std::string FontInfoToPostScript() const;

    // The program's dictionaries while the interpreter that reads it runs.
    TPDFPtr<TPDFPostScriptDictionary> FCharStrings;
    TPDFPtr<TPDFPostScriptDictionary> FMetrics;
};

using TPDFType1FontClassicFontProgramPtr = TPDFPtr<TPDFType1FontClassicFontProgram>;

// A name as the literal /name of PostScript text: characters that would end the name or
// start another token (white space, delimiters, '%', controls) are left out.
std::string PDFType1FontNameText(std::string_view name);

} // namespace quillan
