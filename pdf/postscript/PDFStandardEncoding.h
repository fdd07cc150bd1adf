#pragma once

#include <array>

namespace quillan {

// A table from byte code to glyph name; a null entry has no glyph.
using TPDFGlyphNameTable = std::array<const char*, 256>;

// Adobe StandardEncoding: what Type 1 programs name with the StandardEncoding operator, and
// the base of the font encodings built on it.
extern const TPDFGlyphNameTable PDFStandardEncodingTable;

} // namespace quillan
