#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace quillan {

// The predefined data of the Compact Font Format.

inline constexpr int CompactFontStandardStringCount = 391;

// SID 0..390: ".notdef" ... "Semibold".
const std::array<std::string_view, CompactFontStandardStringCount>& PDFCompactFontStandardStrings();

// The SIDs of the Expert and ExpertSubset charsets from glyph 1 (glyph 0 is ".notdef"); the
// ISOAdobe charset gives SID n to glyph n for 1..228.
inline constexpr int CompactFontISOAdobeCharsetLastSID = 228;
std::span<const uint16_t> PDFCompactFontExpertCharset();
std::span<const uint16_t> PDFCompactFontExpertSubsetCharset();

// Code to SID of the Expert encoding; 0 where the code has no glyph.
const std::array<uint16_t, 256>& PDFCompactFontExpertEncoding();

} // namespace quillan
