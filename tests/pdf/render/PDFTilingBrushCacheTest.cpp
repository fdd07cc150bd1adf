/*
 * Checks that a rendered pattern cell is found again only under the exact key it was added with,
 * and that the cells kept stay within a fixed number of pixels. Each test fills a cache of its own
 * with Add and probes it with Find, where a miss gives null. Brushes are compared as shared
 * pointers, so a hit must return the very object added.
 */
#include "pdf/render/PDFTilingBrushCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quillan {
namespace {

using TBrush = TPDFTilingBrushCache::TBrush;

TBrush CellBrush(int width, int height)
{
    return std::make_shared<const TCanvasBrush>(
        TCanvasBrush::Texture(std::make_shared<TCanvasBitmap>(width, height), TPDFTransformationMatrix()));
}

TEST(TilingBrushCache, FindsACellOnlyForTheSamePatternPlaceColourAndAlpha)
{
    auto pattern = MakePDF<TPDFTilingPattern>(), other = MakePDF<TPDFTilingPattern>();
    // Only the x offset differs, by half a unit, and that already makes it another place.
    const TPDFTransformationMatrix place(2, 0, 0, -2, 10, 20), moved(2, 0, 0, -2, 10.5, 20);
    const std::vector<double> red{1, 0, 0}, blue{0, 0, 1};
    TPDFTilingBrushCache cache;
    const TBrush coloured = CellBrush(8, 8), redCell = CellBrush(8, 8);
    cache.Add(*pattern, place, nullptr, 1, coloured);
    // Only the colour differs from the entry above, so this must add a second entry and not
    // replace the first.
    cache.Add(*pattern, place, &red, 1, redCell);

    struct {
        TPDFTilingPattern* Pattern;
        const TPDFTransformationMatrix* Place;
        const std::vector<double>* Color;
        double Alpha;
        TBrush Expected;
    } cases[] = {
        {pattern.Get(), &place, nullptr, 1, coloured}, {pattern.Get(), &place, &red, 1, redCell},
        {pattern.Get(), &place, &blue, 1, nullptr},    {pattern.Get(), &moved, nullptr, 1, nullptr},
        {pattern.Get(), &place, nullptr, 0.5, nullptr}, {other.Get(), &place, nullptr, 1, nullptr},
    };
    for (const auto& testCase : cases)
        EXPECT_EQ(cache.Find(*testCase.Pattern, *testCase.Place, testCase.Color, testCase.Alpha), testCase.Expected);
}

TEST(TilingBrushCache, KeepsNoMoreThanItsPixelsOldestGoingFirst)
{
    auto pattern = MakePDF<TPDFTilingPattern>();
    const int side = 1024; // a quarter of what the cache keeps
    TPDFTilingBrushCache cache;
    std::vector<TBrush> cells;
    for (int i = 0; i < 5; ++i) {
        cells.push_back(CellBrush(side, side));
        cache.Add(*pattern, TPDFTransformationMatrix(1, 0, 0, 1, i, 0), nullptr, 1, cells.back());
    }
    // The checks below depend on this limit: four cells fill it exactly, so the fifth Add has to
    // push out the cell at offset 0.
    ASSERT_EQ(std::int64_t(side) * side * 4, TPDFTilingBrushCache::MaxPixels);
    EXPECT_EQ(cache.Find(*pattern, TPDFTransformationMatrix(1, 0, 0, 1, 0, 0), nullptr, 1), nullptr);
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(cache.Find(*pattern, TPDFTransformationMatrix(1, 0, 0, 1, i, 0), nullptr, 1), cells[size_t(i)]);
    // A cell larger than the whole cache is not kept, and costs the others nothing.
    cache.Add(*pattern, TPDFTransformationMatrix(), nullptr, 1, CellBrush(side * 4, side + 1));
    // 4096 × 1025 is 4,198,400 pixels, 4096 over the limit of 4,194,304.
    EXPECT_EQ(cache.Find(*pattern, TPDFTransformationMatrix(), nullptr, 1), nullptr);
    EXPECT_EQ(cache.Find(*pattern, TPDFTransformationMatrix(1, 0, 0, 1, 4, 0), nullptr, 1), cells[4]);
}

} // namespace
} // namespace quillan
