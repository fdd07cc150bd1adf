#pragma once

#include "CompactFontCharset.h"
#include "CompactFontEncoding.h"
#include "CompactFontGlyphGroup.h"
#include "CompactFontIndex.h"
#include "Type1FontProgram.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// A name-keyed CFF program. Charstrings and subroutines are carried as bytes.
class TType1FontCompactFontProgram : public TType1CustomFontProgram {
public:
    TType1FontCompactFontProgram();
    ~TType1FontCompactFontProgram() override;

    // The program of CFF data, CID-keyed (TType1FontCompactCIDFontProgram) when its top DICT
    // starts with ROS. Format errors raise EPDFException.
    static TPDFPtr<TType1FontCompactFontProgram> Parse(std::string_view data);

    int FontType() const override { return FFontType; }
    // Glyph name to glyph index through the charset (".notdef" not listed); with the
    // encoding's code-to-name map when asked.
    TType1FontGlyphMapping GetGlyphMapping(bool withEncoding) const override;
    // A name-keyed program needs nothing: false.
    bool Validate(const TPDFFontProgramOwner* font = nullptr) override;
    // The charset's SID-to-glyph mapping; empty without a charset.
    const TType1FontSIDToGIDMap& GetSIDToGIDMapping() const;
    // The glyphs of the program (the CharStrings count).
    int GetGlyphCount() const { return static_cast<int>(FCharStrings.size()); }

    uint8_t FMajorVersion = 1;
    uint8_t FMinorVersion = 0;
    std::unique_ptr<TCompactFontFormatStringIndex> FStringIndex;
    std::vector<std::string> FGlobalSubrs;
    // Indexed by glyph index.
    std::vector<std::string> FCharStrings;
    // None when the program's charset has an unknown format.
    std::unique_ptr<TType1FontCustomCharset> FCharset;
    // None when the program's encoding has an unknown format.
    std::unique_ptr<TType1FontEncoding> FEncoding;
    // The charstring type.
    uint8_t FFontType = 2;
    std::vector<double> FXUID;
    std::string FPostScript;
    std::string FCIDFontName;
    std::vector<double> FBaseFontBlend;
};

// A CID-keyed CFF program: the charset maps CIDs, and each glyph has a font dictionary.
class TType1FontCompactCIDFontProgram : public TType1FontCompactFontProgram {
public:
    TType1FontCompactCIDFontProgram();
    ~TType1FontCompactCIDFontProgram() override;

    // CIDs are no glyph names: the name mapping is empty; the CID mapping is the charset's.
    TType1FontGlyphMapping GetGlyphMapping(bool withEncoding) const override;
    // Puts the top DICT's font matrix into every font dictionary whose matrix differs; true
    // when one changed (the program must then be written anew).
    bool Validate(const TPDFFontProgramOwner* font = nullptr) override;

    std::string FRegistry;
    std::string FOrdering;
    double FSupplement = 0;
    double FCIDFontVersion = 0;
    int32_t FCIDCount = 8720;
    int32_t FUIDBase = PDFInvalidValue;
    std::vector<std::unique_ptr<TType1FontCIDGlyphGroupData>> FGlyphGroupData;
    std::unique_ptr<TType1FontCIDGlyphGroupSelector> FGlyphGroupSelector;
};

using TType1FontCompactFontProgramPtr = TPDFPtr<TType1FontCompactFontProgram>;

// Whether two font matrices are the same within the ordinary tolerance.
bool PDFSameFontMatrix(const TPDFTransformationMatrix& a, const TPDFTransformationMatrix& b);

} // namespace quillan
