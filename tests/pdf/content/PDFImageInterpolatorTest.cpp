#include "pdf/content/images/PDFImageInterpolator.h"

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

} // namespace
} // namespace quillan
