/*
 * Declares four constant glyph name tables, one for each font encoding, shared by their users.
 */
#pragma once

#include "pdf/postscript/PDFStandardEncoding.h"

namespace quillan {

extern const TPDFGlyphNameTable PDFWinAnsiEncodingTable;
extern const TPDFGlyphNameTable PDFMacRomanEncodingTable;
extern const TPDFGlyphNameTable PDFSymbolEncodingTable;
extern const TPDFGlyphNameTable PDFZapfDingbatsEncodingTable;

} // namespace quillan
