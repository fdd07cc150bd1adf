/*
 * Checks glyph runs as glyphs are appended, prepended and removed: their order, total width,
 * two-byte text data and offsets. Indices reduces a run to its glyph indices, so that order can be
 * compared with a plain vector.
 */
#include "pdf/fonts/PDFGlyphRun.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

std::vector<int32_t> Indices(const TPDFGlyphRun& run)
{
    std::vector<int32_t> indices;
    for (const TPDFGlyph& glyph : run.GetGlyphs())
        indices.push_back(glyph.FIndex);
    return indices;
}

TEST(PDFGlyphRunTest, WidthsFollowTheGlyphsActualWidths)
{
    // A glyph is index, offset, width, and the offset is taken off the width: 500 + (600 - 100) =
    // 1000.
    TPDFCompositeFontGlyphRun run({{1, 0, 500}, {2, 100, 600}});
    EXPECT_DOUBLE_EQ(run.GetWidth(), 1000);
    run.Append({3, -50, 250});
    EXPECT_DOUBLE_EQ(run.GetWidth(), 1300);
    run.Prepend({4, 0, 10});
    EXPECT_DOUBLE_EQ(run.GetWidth(), 1310);
    EXPECT_EQ(Indices(run), (std::vector<int32_t>{4, 1, 2, 3}));
    run.RemoveLast();
    EXPECT_DOUBLE_EQ(run.GetWidth(), 1010);
    // The run is its own source here, so growing it must not disturb the glyphs still to be
    // copied.
    run.Append(run);
    EXPECT_EQ(Indices(run), (std::vector<int32_t>{4, 1, 2, 4, 1, 2}));
    EXPECT_DOUBLE_EQ(run.GetWidth(), 2020);
}

TEST(PDFGlyphRunTest, PrependingARunKeepsSpacesAfterTheOtherGlyphs)
{
    TPDFCompositeFontGlyphRun run({{9, 0, 1}});
    const TPDFCompositeFontGlyphRun other({{1, 0, 1}, {3, 0, 1}, {2, 0, 1}, {3, 0, 1}});
    // Glyph 3 counts as the space: 1 and 2 come first, then both 3s, then the old 9.
    run.Prepend(other, 3);
    EXPECT_EQ(Indices(run), (std::vector<int32_t>{1, 2, 3, 3, 9}));
    EXPECT_DOUBLE_EQ(run.GetWidth(), 5);
}

TEST(PDFGlyphRunTest, TextDataAndOffsetsHaveTwoBytesPerGlyph)
{
    const TPDFCompositeFontGlyphRun run({{0x0102, 0, 500}, {0x00FF, 25, 500}});
    // The explicit length 4 keeps the zero byte from ending the string.
    EXPECT_EQ(run.GetTextData(), std::string("\x01\x02\x00\xFF", 4));
    EXPECT_EQ(run.GetGlyphOffsets(), (std::vector<double>{0, 0, 25, 0, 0, 0}));
    EXPECT_EQ(run.GetByteCountPerGlyph(), 2u);
    std::unique_ptr<TPDFGlyphRun> empty = run.CreateCompatible();
    EXPECT_TRUE(empty->GetEmpty());
    EXPECT_TRUE(empty->GetGlyphOffsets().empty());
    EXPECT_NE(dynamic_cast<TPDFCompositeFontGlyphRun*>(empty.get()), nullptr);
}

} // namespace
} // namespace quillan
