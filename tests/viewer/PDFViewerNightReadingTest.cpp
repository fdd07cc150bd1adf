/*
 * Checks the colours of night reading, first for single colours and then for a filter that changes
 * a whole row of pixels in place.
 */
#include "viewer/PDFViewerNightReading.h"

#include <QColor>

#include <gtest/gtest.h>

#include <vector>

namespace quillan {
namespace {

TEST(PDFViewerNightReading, WhiteTurnsDarkGreyBlackLightAndColoursKeepTheirHue)
{
    // Multiplying a level by 0x010101 copies it into red, green and blue: 0x20 would give
    // 0x202020, a pure grey.
    EXPECT_EQ(PDFNightReadingColor(0xFFFFFFFF), 0xFF000000u | NightReadingDarkest * 0x010101u);
    EXPECT_EQ(PDFNightReadingColor(0xFF000000), 0xFF000000u | NightReadingLightest * 0x010101u);
    // Lightness turns over and hue stays, within a degree or two of rounding.
    for (QRgb rgb : {0xFFCC2222u, 0xFF2255AAu, 0xFF40A040u, 0xFFFFEE88u, 0xFF804020u}) {
        const QColor before = QColor::fromRgb(rgb);
        const QColor after = QColor::fromRgb(PDFNightReadingColor(rgb));
        EXPECT_NEAR(after.hslHue(), before.hslHue(), 3) << std::hex << rgb;
        // Light colours must get darker and dark ones lighter, so the difference is taken in the
        // direction expected and must be above 0.
        EXPECT_GT(before.lightness() > 127 ? before.lightness() - after.lightness() : after.lightness() - before.lightness(), 0)
            << std::hex << rgb;
    }
    // Alpha passes through unchanged.
    EXPECT_EQ(PDFNightReadingColor(0x80FFFFFF) >> 24, 0x80u);
}

TEST(PDFViewerNightReading, TheFilterGivesEveryPixelItsOwnColour)
{
    // White comes twice in a row and again after other colours, so a filter that reuses an earlier
    // result is caught if it reuses the wrong one. The last pixel is fully transparent.
    std::vector<uint32_t> pixels{0xFFFFFFFF, 0xFFFFFFFF, 0xFF000000, 0xFFCC2222, 0xFFFFFFFF, 0};
    std::vector<uint32_t> expected;
    for (uint32_t pixel : pixels)
        expected.push_back(PDFNightReadingColor(pixel));
    PDFNightReadingFilter(pixels.data(), pixels.size());
    EXPECT_EQ(pixels, expected);
}

} // namespace
} // namespace quillan
