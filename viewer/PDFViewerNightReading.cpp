#include "PDFViewerNightReading.h"

#include <algorithm>

namespace quillan {

uint32_t PDFNightReadingColor(uint32_t argb)
{
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // In HSL, a colour of lightness L has its channels spread about L by an amount that depends
    // on the saturation and |2L - 1| only; lightness 1 - L keeps that spread, so every channel
    // moves by 1 - 2L = 1 - max - min.
    const int shift = 255 - std::max({r, g, b}) - std::min({r, g, b});
    constexpr int Range = NightReadingLightest - NightReadingDarkest;
    auto channel = [&](int value) { return uint32_t(NightReadingDarkest + (value + shift) * Range / 255); };
    return (argb & 0xFF000000u) | channel(r) << 16 | channel(g) << 8 | channel(b);
}

void PDFNightReadingFilter(uint32_t* pixels, size_t count)
{
    // Pages are mostly white and black: the last colour's result serves the next pixel.
    uint32_t lastIn = 0, lastOut = PDFNightReadingColor(0);
    for (size_t i = 0; i < count; ++i) {
        if (pixels[i] != lastIn) {
            lastIn = pixels[i];
            lastOut = PDFNightReadingColor(lastIn);
        }
        pixels[i] = lastOut;
    }
}

} // namespace quillan
