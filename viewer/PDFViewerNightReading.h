#pragma once

#include <cstddef>
#include <cstdint>

namespace quillan {

// Night reading: the lightness of every colour is turned over while its hue and saturation
// stay, so that a white page becomes dark grey, black text light grey and a red heading
// still red. The result is kept between NightReadingDarkest and NightReadingLightest, which
// is easier on the eyes in the dark than pure black and white.
inline constexpr int NightReadingDarkest = 0x26;
inline constexpr int NightReadingLightest = 0xDC;

// One opaque colour as 0xAARRGGBB; the alpha byte is kept.
uint32_t PDFNightReadingColor(uint32_t argb);
// Every pixel of a run of 32-bit 0xAARRGGBB pixels, in place.
void PDFNightReadingFilter(uint32_t* pixels, size_t count);

} // namespace quillan
