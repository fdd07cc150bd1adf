/*
 * Checks TJBIG2Image: composing one bitmap onto another, the packing of pixels into bytes, and the
 * sizes the constructor refuses. The main test composes random bitmaps and works out each expected
 * pixel from an untouched copy of the destination with a plain one-pixel model. Short tests with
 * fixed pictures cover a negative offset and a full-page replace.
 */
#include "pdf/codecs/JBIG2Image.h"

#include <gtest/gtest.h>

#include "pdf/codecs/CodecException.h"

namespace quillan {
namespace {

// The state is passed by reference and runs on, so successive images differ while the whole
// sequence stays repeatable.
TJBIG2Image RandomImage(int32_t width, int32_t height, uint32_t& state)
{
    TJBIG2Image image(width, height);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.SetPixel(x, y, int(state >> 31));
        }
    return image;
}

// Works on single pixels of 0 or 1; with both at 1, jcoXNor gives 1 - 0 = 1.
int Combine(int d, int s, TJBIG2ComposeOperator op)
{
    switch (op) {
    case jcoOr:
        return d | s;
    case jcoAnd:
        return d & s;
    case jcoXor:
        return d ^ s;
    case jcoXNor:
        return 1 - (d ^ s);
    case jcoReplace:
        return s;
    }
    return 0;
}

// Byte-wise composition agrees with composing pixel by pixel, at every alignment and
// with the source cut off on every side.
TEST(JBIG2ImageTest, CompositeMatchesPixelByPixelComposition)
{
    uint32_t state = 99;
    for (int op = 0; op <= 6; ++op) {
        for (int round = 0; round < 60; ++round) {
            const TJBIG2Image destination = RandomImage(37, 11, state);
            const TJBIG2Image source = RandomImage(1 + round % 23, 1 + round % 7, state);
            // Over 60 rounds x takes every value from -12 to 37 and y every value from -4 to 10,
            // so some sources miss the destination wholly. In round 20, x is 28 and the source 21
            // wide, so only 9 of its columns fit into the 37.
            const int64_t x = int64_t(round * 7 % 50) - 12;
            const int64_t y = int64_t(round % 15) - 4;
            TJBIG2Image result = destination;
            result.Composite(source, x, y, TJBIG2ComposeOperator(op));
            for (int32_t py = 0; py < 11; ++py)
                for (int32_t px = 0; px < 37; ++px) {
                    int expected = destination.GetPixel(px, py);
                    const int64_t sx = px - x, sy = py - y;
                    // Pixels outside the source must keep their old value under every operator.
                    // Under the source, operator values past jcoReplace are expected to leave 0.
                    if (sx >= 0 && sy >= 0 && sx < source.GetWidth() && sy < source.GetHeight())
                        expected = op <= jcoReplace
                                       ? Combine(expected, source.GetPixel(int32_t(sx), int32_t(sy)), TJBIG2ComposeOperator(op))
                                       : 0;
                    ASSERT_EQ(result.GetPixel(px, py), expected)
                        << "op " << op << " round " << round << " at " << px << "," << py;
                }
        }
    }
}

TEST(JBIG2ImageTest, SymbolLeftOfTheBitmapShowsItsLaterColumns)
{
    TJBIG2Image symbol(8, 1);
    for (int32_t x = 0; x < 8; x += 2)
        symbol.SetPixel(x, 0, 1); // 10101010
    TJBIG2Image page(8, 1);
    page.Composite(symbol, -3, 0, jcoOr);
    // Columns 3..7 of the symbol (0 1 0 1 0) land at 0..4.
    EXPECT_EQ(page.GetData()[0], 0x50);
}

TEST(JBIG2ImageTest, ReplaceAtTheOriginWithThePageSizeReplacesThePage)
{
    TJBIG2Image page(16, 2);
    // Starting all black makes any pixel that the replace misses visible.
    page.Clear(1);
    TJBIG2Image region(16, 2);
    region.SetPixel(3, 1, 1);
    page.Composite(region, 0, 0, jcoReplace);
    EXPECT_EQ(page.GetData(), region.GetData());
}

TEST(JBIG2ImageTest, SizesBeyondTheLimitAreRefused)
{
    EXPECT_THROW(TJBIG2Image(-1, 5), ECodecException);
    // This is 2^29 pixels, a product that still fits a signed 32-bit integer, so the size limit
    // has to refuse it rather than an overflow check.
    EXPECT_THROW(TJBIG2Image(1 << 16, 1 << 13), ECodecException);
    EXPECT_NO_THROW(TJBIG2Image(0, 0));
}

} // namespace
} // namespace quillan
