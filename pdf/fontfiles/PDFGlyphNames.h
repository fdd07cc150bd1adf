#pragma once

#include <cstdint>
#include <string_view>

namespace quillan {

// The Unicode value of a glyph name: the Adobe Glyph List, then the uniXXXX and uXXXX[XX]
// forms (values beyond 16 bits are not answered). False when the name means nothing.
bool PDFGlyphNameToUnicode(std::string_view name, uint16_t& unicode);

} // namespace quillan
