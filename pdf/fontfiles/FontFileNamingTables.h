#pragma once

#include "FontFileTable.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TFontFileCMapTable;

// One record of a "name" table.
struct TFontFileNameRecord {
    uint16_t FPlatformID = 0;
    uint16_t FEncodingID = 0;
    uint16_t FLanguageID = 0;
    uint16_t FNameID = 0;
    // The stored bytes; empty when the record's string lies outside the table.
    std::string FNameBytes;
    // The text as UTF-8: the bytes read as UTF-16BE for the Unicode and Windows platforms,
    // one character per byte otherwise.
    std::string FName;
};

// "name": the naming records, and the family and PostScript names found among them.
class TFontFileNameTable : public TFontFileBinaryTable {
public:
    explicit TFontFileNameTable(std::string data = {});

    // Replaces every record by the fixed set that registers the font under fontName (cut to
    // 31 characters, the platform's face-name limit): family, "Regular", unique ID, full
    // name, "0.0" and PostScript name, once for each platform and encoding of cmap.
    void AddName(const TFontFileCMapTable* cmap, std::string_view fontName);

    std::vector<TFontFileNameRecord> FNamingTable;
    std::string FFamilyName;
    std::string FMacFamilyName;
    std::string FPostScriptName;

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;

private:
    void UpdateNames();
};

// "post": italic angle, underline, and the glyph names of version 2.0.
class TFontFilePostTable : public TFontFileBinaryTable {
public:
    explicit TFontFilePostTable(std::string data = {});

    // The 258 glyph names of the standard Macintosh ordering.
    static const std::vector<std::string_view>& GetStandardGlyphNames();

    int32_t FVersion = 0x00030000;
    double FItalicAngle = 0;
    int16_t FUnderlinePosition = 0;
    int16_t FUnderlineThickness = 0;
    uint32_t FIsFixedPitch = 0;
    // One per glyph, in glyph order; written as version 2.0 when not empty, else as 3.0.
    std::vector<std::string> FGlyphNames;

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;
};

} // namespace quillan
