#include "pdf/content/images/PDFImageInterpolator.h"
#include "pdf/content/images/PDFSampleReducer.h"
#include "pdf/content/colorspaces/PDFColorSpaceTransformation.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using namespace std::string_literals;

std::string Bytes(std::initializer_list<int> values)
{
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

TEST(ImageInterpolator, EnlargesLinearlyAndHoldsTheLastSample)
{
    EXPECT_EQ(TPDFImageInterpolator::Enlarge(Bytes({0, 200}), 2, 1, 1, 4, 1), Bytes({0, 100, 200, 200}));
    // One sample is repeated; pixels of several components move together.
    EXPECT_EQ(TPDFImageInterpolator::Enlarge(Bytes({7}), 1, 1, 1, 3, 1), Bytes({7, 7, 7}));
    EXPECT_EQ(TPDFImageInterpolator::Enlarge(Bytes({0, 10, 200, 210}), 2, 1, 2, 4, 1),
              Bytes({0, 10, 100, 110, 200, 210, 200, 210}));
    // Columns are enlarged the same way as rows.
    EXPECT_EQ(TPDFImageInterpolator::Enlarge(Bytes({0, 200}), 1, 2, 1, 1, 4), Bytes({0, 100, 200, 200}));
}

TEST(ImageInterpolator, OpacityKeepsHardEdges)
{
    EXPECT_EQ(TPDFOpacityInterpolator::Enlarge(Bytes({0, 255}), 2, 1, 4, 1), Bytes({0, 0, 255, 255}));
    // Where a source sample falls inside a cell, that one cell is blended.
    EXPECT_EQ(TPDFOpacityInterpolator::Enlarge(Bytes({0, 255}), 2, 1, 3, 1), Bytes({0, 128, 255}));
    EXPECT_EQ(TPDFOpacityInterpolator::Enlarge(Bytes({0, 255}), 1, 2, 1, 4), Bytes({0, 0, 255, 255}));
}

TEST(ImageInterpolator, ReducesByAveragingBoxes)
{
    // 3 × 2 samples halved: one full box and one partial box on the right.
    EXPECT_EQ(PDFReduceSamples(Bytes({0, 100, 50, 200, 255, 51}), 3, 2, 1, 2), Bytes({139, 51}));
    EXPECT_EQ(PDFReduceSamples(Bytes({10, 20, 30, 40}), 2, 1, 2, 1), Bytes({10, 20, 30, 40}));
}

TEST(ImageInterpolator, RowsReducedAsTheyComeMatchTheWidenedWhole)
{
    // Packed rows handed over in pieces of a few bytes, reduced as they come, against the
    // same rows widened to bytes at once and then reduced.
    struct TCase {
        int Depth;
        int Components;
        int Width;
        int Height;
        uint32_t Factor;
    } cases[] = {{1, 1, 21, 19, 8}, {1, 1, 21, 5, 2}, {1, 1, 70, 9, 16}, {1, 3, 7, 5, 2}, {2, 1, 13, 6, 4},
                 {4, 3, 9, 9, 2},   {8, 3, 10, 7, 4}, {16, 1, 5, 5, 2},  {2, 1, 3, 3, 1}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Depth << " bits, " << c.Components << " components, factor " << c.Factor);
        TPDFImageInfo info;
        info.Width = c.Width;
        info.Height = c.Height;
        info.BitsPerComponent = c.Depth;
        const size_t rowSize = (size_t(c.Width) * c.Components * c.Depth + 7) / 8;
        uint32_t seed = 99;
        for (size_t i = 0; i < rowSize * size_t(c.Height); ++i) {
            seed = seed * 1103515245 + 12345;
            info.Data.push_back(static_cast<char>(seed >> 16));
        }
        const std::string wide = TPDFCustomColorSpaceTransformation::UnpackData(info.Data, info, c.Components);
        TPDFSampleReducer reducer(c.Width, c.Height, c.Components, c.Depth, c.Factor);
        const auto* bytes = reinterpret_cast<const uint8_t*>(info.Data.data());
        for (size_t at = 0; at < info.Data.size(); at += 5)
            reducer.Write(bytes + at, std::min<size_t>(5, info.Data.size() - at));
        EXPECT_EQ(reducer.GetRowCount(), c.Height);
        EXPECT_EQ(reducer.TakeResult(), PDFReduceSamples(wide, c.Width, c.Height, c.Components, c.Factor));
    }
}

TEST(ImageInterpolator, ReducerTakesNoMoreRowsThanTheImageHasAndFillsMissingOnes)
{
    TPDFSampleReducer reducer(2, 2, 1, 8, 2);
    const uint8_t first[] = {40, 80, 120};
    EXPECT_TRUE(reducer.Write(first, 3));
    EXPECT_EQ(reducer.GetRowCount(), 1);
    // The missing last sample counts as zero: (40 + 80 + 120 + 0) / 4.
    reducer.FillMissingRows();
    EXPECT_EQ(reducer.TakeResult(), Bytes({60}));

    TPDFSampleReducer full(2, 1, 1, 8, 2);
    const uint8_t more[] = {10, 30, 99, 99};
    EXPECT_FALSE(full.Write(more, 4)) << "the rows past the image's height are not wanted";
    EXPECT_EQ(full.TakeResult(), Bytes({20}));
}

} // namespace
} // namespace quillan
