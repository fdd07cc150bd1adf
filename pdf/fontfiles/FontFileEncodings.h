#pragma once

#include "PDFEncodingTables.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// Glyph name to Unicode for font programs. The primary table holds the names of the standard
// Latin, Symbol and ZapfDingbats character sets with the values fonts use for them; the Adobe
// Glyph List answers every other name. Built once for the process, read-only afterwards.
class TFontFileUnicodeConverter {
public:
    static const TFontFileUnicodeConverter& Instance();

    // The primary table first, then the Adobe Glyph List.
    bool FindCode(std::string_view name, uint16_t& code) const;
    // The primary table only.
    bool FindPrimaryCode(std::string_view name, uint16_t& code) const;
    const std::map<std::string, uint16_t, std::less<>>& GetGlyphCodes() const { return FGlyphCodes; }

private:
    TFontFileUnicodeConverter();

    std::map<std::string, uint16_t, std::less<>> FGlyphCodes;
};

// A built-in byte encoding: byte code to glyph name. The base class has no entries.
class TFontFileCustomEncoding {
public:
    virtual ~TFontFileCustomEncoding() = default;

    // The glyph name of a code, or none.
    const char* GetGlyphName(uint8_t code) const { return FNames[code]; }
    const TPDFGlyphNameTable& GetNames() const { return FNames; }
    size_t Count() const;

protected:
    void Initialize(const TPDFGlyphNameTable& names) { FNames = names; }

    TPDFGlyphNameTable FNames{};
};

class TFontFileStandardEncoding : public TFontFileCustomEncoding {
public:
    TFontFileStandardEncoding() { Initialize(PDFStandardEncodingTable); }
};

class TFontFileMacRomanEncoding : public TFontFileCustomEncoding {
public:
    TFontFileMacRomanEncoding() { Initialize(PDFMacRomanEncodingTable); }
};

// WinAnsiEncoding as fonts use it: code 127 shows the bullet too.
class TFontFileWinAnsiEncoding : public TFontFileCustomEncoding {
public:
    TFontFileWinAnsiEncoding();
};

class TFontFileSymbolEncoding : public TFontFileCustomEncoding {
public:
    TFontFileSymbolEncoding() { Initialize(PDFSymbolEncodingTable); }
};

class TFontFileZapfDingbatsEncoding : public TFontFileCustomEncoding {
public:
    TFontFileZapfDingbatsEncoding() { Initialize(PDFZapfDingbatsEncodingTable); }
};

} // namespace quillan
