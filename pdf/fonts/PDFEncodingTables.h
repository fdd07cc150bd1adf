#pragma once

#include <array>

namespace quillan {

// A table from byte code to glyph name; a null entry has no glyph.
using TPDFGlyphNameTable = std::array<const char*, 256>;

extern const TPDFGlyphNameTable PDFStandardEncodingTable;
extern const TPDFGlyphNameTable PDFWinAnsiEncodingTable;
extern const TPDFGlyphNameTable PDFMacRomanEncodingTable;
extern const TPDFGlyphNameTable PDFSymbolEncodingTable;
extern const TPDFGlyphNameTable PDFZapfDingbatsEncodingTable;

} // namespace quillan
