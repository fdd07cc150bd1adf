/*
 * Builds the table from glyph names to Unicode values and fills the WinAnsi byte encoding. The
 * table is filled in layers whose order matters: names from the Latin and Symbol encodings take
 * their general values first, then the Symbol overrides and the dingbats replace what is there.
 * Lookups try this table before the general name conversion.
 */
#include "FontFileEncodings.h"

#include "PDFGlyphNames.h"

#include <algorithm>
#include <vector>

namespace quillan {

namespace {

// Names whose Symbol-font value differs from the Adobe Glyph List entry.
struct TNameValue {
    const char* Name;
    uint16_t Unicode;
};
constexpr TNameValue SymbolOverrides[] = {
    {"Delta", 0x0394}, {"Omega", 0x03A9}, {"braceleftbt", 0xF8F1}, {"radicalex", 0x203E}, {"applelogo", 0xF000},
};

// The ITC Zapf Dingbats glyph list by code of the ZapfDingbats encoding: the Dingbats block,
// with the glyphs that Unicode placed elsewhere.
uint16_t DingbatUnicode(uint32_t code)
{
    // Searched first because these codes also fall into the ranges below: 0x25 would otherwise
    // give 0x2705 instead of 0x260E.
    static constexpr std::pair<uint8_t, uint16_t> elsewhere[] = {
        {0x20, 0x0020}, {0x25, 0x260E}, {0x2A, 0x261B}, {0x2B, 0x261E}, {0x48, 0x2605}, {0x6C, 0x25CF},
        {0x6E, 0x25A0}, {0x73, 0x25B2}, {0x74, 0x25BC}, {0x75, 0x25C6}, {0x77, 0x25D7}, {0xA8, 0x2663},
        {0xA9, 0x2666}, {0xAA, 0x2665}, {0xAB, 0x2660}, {0xD5, 0x2192}, {0xD6, 0x2194}, {0xD7, 0x2195},
    };
    for (const auto& [byte, unicode] : elsewhere) {
        if (byte == code)
            return unicode;
    }
    if (code >= 0x21 && code <= 0x7E)
        return static_cast<uint16_t>(0x2700 + code - 0x20);
    if (code >= 0x80 && code <= 0x8D)
        return static_cast<uint16_t>(0x2768 + code - 0x80);
    if (code >= 0xAC && code <= 0xB5)
        return static_cast<uint16_t>(0x2460 + code - 0xAC);
    // The remaining codes continue the Dingbats block at another distance: 0xA1 gives 0x2761 and
    // 0xD4 gives 0x2794.
    return static_cast<uint16_t>(0x2700 + code - 0x40);
}

} // namespace

const TFontFileUnicodeConverter& TFontFileUnicodeConverter::Instance()
{
    // Built on the first call; the language makes this initialization happen once even when
    // threads race for it.
    static const TFontFileUnicodeConverter instance;
    return instance;
}

TFontFileUnicodeConverter::TFontFileUnicodeConverter()
{
    const TPDFGlyphNameTable* latinAndSymbol[] = {&PDFStandardEncodingTable, &PDFWinAnsiEncodingTable,
                                                  &PDFMacRomanEncodingTable, &PDFSymbolEncodingTable};
    for (const TPDFGlyphNameTable* table : latinAndSymbol) {
        for (const char* name : *table) {
            uint16_t unicode = 0;
            if (name && PDFGlyphNameToUnicode(name, unicode))
                FGlyphCodes.emplace(name, unicode);
        }
    }
    // Names of the Latin set that no single-byte encoding above holds.
    for (const char* name : {"minus", "Zcaron", "zcaron", "Scaron", "scaron", "Lslash", "lslash", "Euro"}) {
        uint16_t unicode = 0;
        if (PDFGlyphNameToUnicode(name, unicode))
            FGlyphCodes.emplace(name, unicode);
    }
    // Assignment replaces the values entered above, where emplace would keep them. For Delta the
    // Adobe Glyph List has 0x2206, and fonts get 0x0394.
    for (const TNameValue& entry : SymbolOverrides)
        FGlyphCodes[entry.Name] = entry.Unicode;
    // Starts after the space, whose name keeps the value it has from the Latin tables.
    for (uint32_t code = 0x21; code < PDFZapfDingbatsEncodingTable.size(); ++code) {
        if (const char* name = PDFZapfDingbatsEncodingTable[code])
            FGlyphCodes[name] = DingbatUnicode(code);
    }
}

bool TFontFileUnicodeConverter::FindPrimaryCode(std::string_view name, uint16_t& code) const
{
    // The map's transparent comparison takes the string_view as it is, without building a string.
    // On a miss, code is left unchanged.
    auto found = FGlyphCodes.find(name);
    if (found == FGlyphCodes.end())
        return false;
    code = found->second;
    return true;
}

bool TFontFileUnicodeConverter::FindCode(std::string_view name, uint16_t& code) const
{
    return FindPrimaryCode(name, code) || PDFGlyphNameToUnicode(name, code);
}

size_t TFontFileCustomEncoding::Count() const
{
    return static_cast<size_t>(std::count_if(FNames.begin(), FNames.end(), [](const char* name) { return name; }));
}

TFontFileWinAnsiEncoding::TFontFileWinAnsiEncoding()
{
    Initialize(PDFWinAnsiEncodingTable);
    // Must follow Initialize, which overwrites all names. FNames is this object's own copy, so the
    // shared table does not change.
    FNames[127] = "bullet";
}

} // namespace quillan
