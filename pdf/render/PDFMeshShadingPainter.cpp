/*
 * Paints a mesh shading, made of loose triangles and of patches with sixteen control points, into
 * a pixel raster. Paint first finds the range of the colour parameter for the lookup, then maps
 * vertices to pixels and fills the triangles, and after them the patches, each cut into a grid of
 * small triangles. FillTriangle does all the pixel writing, and whatever is filled later replaces
 * what lies under it. One budget is shared by the whole mesh, and once it is spent the painting
 * stops with the pixels so far left in place.
 */
#include "PDFShadingPainter.h"

#include "PDFShadingColorTable.h"

#include "pdf/common/PDFWarnings.h"
#include "pdf/content/shadings/PDFMeshShading.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quillan {

namespace {

// A vertex in the bitmap's pixels with its colour values (t, or red, green and blue).
struct TPixelVertex {
    double X = 0;
    double Y = 0;
    std::array<float, 3> Color{};
};

// Turns interpolated colour values into pixels.
class TColorLookup {
public:
    // Without a function, low and high arrive still in their inverted starting state, and the
    // lookup then reads neither of them.
    TColorLookup(const TPDFMeshShading& shading, double low, double high)
        : FUseTable(shading.GetHasFunction()), FLow(low), FHigh(high), FTable(shading, low, high)
    {
    }

    std::uint32_t operator()(const float* values) const
    {
        // The table is addressed by the position of t in the range: with a range of 2 to 6, t = 3
        // looks up 0.25. When all vertices share one t the range is empty, and 0 is used instead
        // of dividing by zero.
        if (FUseTable)
            return FTable.At(FHigh > FLow ? (values[0] - FLow) / (FHigh - FLow) : 0);
        // The finite test comes before the clamp because a NaN passes through std::clamp, and
        // converting it to an integer is undefined. Adding 0.5 rounds to nearest, so 0.5 gives
        // 128.
        auto byte = [](float value) {
            return static_cast<std::uint32_t>(std::isfinite(value) ? std::clamp(value, 0.0f, 1.0f) * 255 + 0.5f : 0);
        };
        return 0xFF000000u | (byte(values[0]) << 16) | (byte(values[1]) << 8) | byte(values[2]);
    }

private:
    bool FUseTable;
    double FLow;
    double FHigh;
    TPDFShadingColorTable FTable;
};

// Fills the pixels whose centres lie in the triangle (its edges included, so that triangles
// sharing an edge leave no gap), each with the colour values interpolated at its centre.
// Returns the rows and pixels it went through.
std::int64_t FillTriangle(const TPDFShadingRaster& raster, const TPixelVertex (&v)[3], const TColorLookup& lookup)
{
    // Twice the signed area. The weights below are divided by it with its sign, so they come out
    // positive inside the triangle for either winding.
    const double area = (v[1].X - v[0].X) * (v[2].Y - v[0].Y) - (v[2].X - v[0].X) * (v[1].Y - v[0].Y);
    // A triangle without area would divide by nearly zero below. It covers nothing and costs
    // nothing.
    if (!std::isfinite(area) || !(std::fabs(area) > 1e-12))
        return 0;
    std::int64_t work = 0;
    const double top = std::min({v[0].Y, v[1].Y, v[2].Y});
    const double bottom = std::max({v[0].Y, v[1].Y, v[2].Y});
    // Rows count when their centre y + 0.5 lies in the range: a triangle from 2.3 to 5.6 gets rows
    // 2 to 5. Clamping comes before the cast because a double outside the range of int has no
    // defined conversion; -1 and Height are both outside the raster, so a triangle wholly above or
    // below it gets no row.
    const int firstRow = static_cast<int>(std::ceil(std::clamp(top - 0.5, -1.0, double(raster.Height))));
    const int lastRow = static_cast<int>(std::floor(std::clamp(bottom - 0.5, -1.0, double(raster.Height))));
    // The weight of vertex k is alpha + beta·x along a row, from the edge opposite to it.
    constexpr int opposite[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    // A centre exactly on an edge may get a weight a little below zero through rounding. Without
    // this allowance both neighbours could reject it and leave a hole.
    constexpr double tolerance = 1e-9;
    for (int y = std::max(firstRow, 0); y <= std::min(lastRow, raster.Height - 1); ++y) {
        // Rows are charged even if no pixel centre falls in them, so tall slivers also use up the
        // budget.
        ++work;
        const double py = y + 0.5;
        double alpha[3], beta[3];
        // Starting from the raster's own width keeps both bounds small enough for the integer
        // casts once left <= right holds.
        double left = -1, right = raster.Width;
        bool empty = false;
        for (int k = 0; k < 3; ++k) {
            const TPixelVertex& a = v[opposite[k][0]];
            const TPixelVertex& b = v[opposite[k][1]];
            // For the triangle (0, 0), (4, 0), (0, 4) area is 16, and in row 0 vertex 0 gets alpha
            // 0.875 and beta -0.25, which puts right at just over 3.5. Vertex 1 puts left at about
            // 0, so pixels 0 to 3 are filled, the last with its centre on the slanted edge.
            alpha[k] = (a.X * (b.Y - py) - b.X * (a.Y - py)) / area;
            beta[k] = (a.Y - b.Y) / area;
            // alpha + beta·x >= -tolerance
            if (beta[k] > 0)
                left = std::max(left, (-tolerance - alpha[k]) / beta[k]);
            else if (beta[k] < 0)
                right = std::min(right, (-tolerance - alpha[k]) / beta[k]);
            else if (alpha[k] < -tolerance)
                empty = true;
        }
        if (empty || !(left <= right))
            continue;
        const int first = std::max(0, static_cast<int>(std::ceil(left - 0.5)));
        const int last = std::min(raster.Width - 1, static_cast<int>(std::floor(right - 0.5)));
        std::uint32_t* row = raster.Row(y);
        work += std::max(0, last - first + 1);
        for (int x = first; x <= last; ++x) {
            const double px = x + 0.5;
            float values[3];
            const double w0 = alpha[0] + beta[0] * px, w1 = alpha[1] + beta[1] * px, w2 = alpha[2] + beta[2] * px;
            for (int c = 0; c < 3; ++c)
                values[c] = static_cast<float>(w0 * v[0].Color[size_t(c)] + w1 * v[1].Color[size_t(c)] +
                                               w2 * v[2].Color[size_t(c)]);
            row[x] = lookup(values);
        }
    }
    return work;
}

// Counts the work of the triangles painted; false once the raster's budget is spent.
class TMeshBudget {
public:
    explicit TMeshBudget(const TPDFShadingRaster& raster) : FLeft(raster.MeshPixelBudget) {}

    // Work is charged after it was drawn, so the triangle that overruns the budget is still
    // painted. Using it up exactly is allowed. Paint returns on the first false, so a mesh warns
    // once.
    bool Spend(std::int64_t work)
    {
        FLeft -= work;
        if (FLeft >= 0)
            return true;
        PDFWarn("Shading", "The mesh needs more drawing than the limit of " +
                               std::to_string(TPDFShadingRaster::MaxMeshPixels) +
                               " pixels allows; the rest of it is left out.");
        return false;
    }

private:
    // Rows and pixels that may still be spent; negative once the budget is overrun.
    std::int64_t FLeft;
};

double Bernstein(int i, double t)
{
    const double s = 1 - t;
    switch (i) {
    case 0:
        return s * s * s;
    case 1:
        return 3 * t * s * s;
    case 2:
        return 3 * t * t * s;
    default:
        return t * t * t;
    }
}

} // namespace

// Returns false only when the budget ran out. A cancelled painting returns true, as does a mesh
// with nothing to draw, so true does not prove that everything was painted.
bool TPDFMeshShadingPainter::Paint(const TPDFMeshShading& shading, const TPDFShadingRaster& raster)
{
    // The range of t the table must cover.
    double low = std::numeric_limits<double>::max(), high = std::numeric_limits<double>::lowest();
    if (shading.GetHasFunction()) {
        for (const TPDFMeshTriangle& triangle : shading.FTriangles)
            for (const TPDFMeshVertex& vertex : triangle)
                low = std::min(low, double(vertex.Color[0])), high = std::max(high, double(vertex.Color[0]));
        for (const TPDFMeshPatch& patch : shading.FPatches)
            for (const auto& color : patch.Colors)
                low = std::min(low, double(color[0])), high = std::max(high, double(color[0]));
        // The range is still inverted when there was no vertex, or none whose t is a number, since
        // a NaN never replaces low or high in these comparisons.
        if (!(low <= high))
            return true;
    }
    const TColorLookup lookup(shading, low, high);
    auto toPixel = [&](double x, double y, const std::array<float, 3>& color) {
        TPixelVertex vertex;
        vertex.X = raster.ToPixels.a * x + raster.ToPixels.c * y + raster.ToPixels.e;
        vertex.Y = raster.ToPixels.b * x + raster.ToPixels.d * y + raster.ToPixels.f;
        vertex.Color = color;
        return vertex;
    };

    TMeshBudget budget(raster);
    size_t drawn = 0;
    for (const TPDFMeshTriangle& triangle : shading.FTriangles) {
        // Cancel is asked at every 1024th triangle only, to keep the call out of the common path.
        if ((++drawn & 1023) == 0 && raster.Cancel && raster.Cancel())
            return true;
        const TPixelVertex vertices[3] = {toPixel(triangle[0].X, triangle[0].Y, triangle[0].Color),
                                          toPixel(triangle[1].X, triangle[1].Y, triangle[1].Color),
                                          toPixel(triangle[2].X, triangle[2].Y, triangle[2].Color)};
        if (!budget.Spend(FillTriangle(raster, vertices, lookup)))
            return false;
    }

    // This also keeps the division by the number of patches below from dividing by zero.
    if (shading.FPatches.empty())
        return true;
    // The cut of every patch is bounded so that all of them together stay within the budget.
    const int finest = std::max(
        1, static_cast<int>(std::sqrt(double(MaxPatchCells) / double(shading.FPatches.size()))));
    // Kept outside the loop so that its memory is reused from patch to patch.
    std::vector<TPixelVertex> grid;
    for (const TPDFMeshPatch& patch : shading.FPatches) {
        if (raster.Cancel && raster.Cancel())
            return true;
        TPixelVertex points[16];
        double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
        // At this point left and right still hold the extreme starting values, which suit top and
        // bottom as well.
        double top = left, bottom = right;
        for (int i = 0; i < 16; ++i) {
            // Control points only carry a position; the colours come from the patch's four
            // corners.
            points[i] = toPixel(patch.Points[size_t(i)].X, patch.Points[size_t(i)].Y, {});
            left = std::min(left, points[i].X), right = std::max(right, points[i].X);
            top = std::min(top, points[i].Y), bottom = std::max(bottom, points[i].Y);
        }
        // The patch lies within the hull of its control points.
        if (!(right >= 0 && left <= raster.Width && bottom >= 0 && top <= raster.Height))
            continue;
        // The longest of the four rows and four columns of the control net. A Bézier curve is
        // never longer than its control polygon, so this bounds the curves of the patch in both
        // directions.
        double length = 0;
        for (int i = 0; i < 4; ++i) {
            double along = 0, across = 0;
            for (int j = 0; j < 3; ++j) {
                along += std::hypot(points[4 * i + j + 1].X - points[4 * i + j].X, points[4 * i + j + 1].Y - points[4 * i + j].Y);
                across += std::hypot(points[4 * (j + 1) + i].X - points[4 * j + i].X, points[4 * (j + 1) + i].Y - points[4 * j + i].Y);
            }
            length = std::max({length, along, across});
        }
        // An infinite length cannot be turned into a number of cells.
        if (!std::isfinite(length))
            continue;
        // Cells are aimed at four pixels or less along a side: a length of 90 gives 23 cells each
        // way. The caps win over this, so large patches may get coarser cells.
        const int cut = std::clamp(static_cast<int>(std::ceil(length / 4)), 1, std::min(MaxPatchDivisions, finest));
        grid.resize(std::size_t(cut + 1) * std::size_t(cut + 1));
        // grid[(cut + 1)·iv + iu] is the point at u = iu / cut, v = iv / cut.
        for (int iv = 0; iv <= cut; ++iv) {
            // The weights in v are the same for the whole grid row and are computed once for it.
            const double v = double(iv) / cut;
            double bv[4];
            for (int j = 0; j < 4; ++j)
                bv[j] = Bernstein(j, v);
            for (int iu = 0; iu <= cut; ++iu) {
                const double u = double(iu) / cut;
                TPixelVertex& vertex = grid[std::size_t(cut + 1) * std::size_t(iv) + std::size_t(iu)];
                // The grid may still hold the previous patch's points, so the sums have to start
                // from zero.
                vertex.X = vertex.Y = 0;
                for (int i = 0; i < 4; ++i) {
                    const double bu = Bernstein(i, u);
                    for (int j = 0; j < 4; ++j) {
                        vertex.X += bu * bv[j] * points[4 * i + j].X;
                        vertex.Y += bu * bv[j] * points[4 * i + j].Y;
                    }
                }
                // Corners: (0, 0), (0, 1), (1, 1), (1, 0) in (u, v).
                for (int c = 0; c < 3; ++c)
                    vertex.Color[size_t(c)] = static_cast<float>(
                        (1 - u) * (1 - v) * patch.Colors[0][size_t(c)] + (1 - u) * v * patch.Colors[1][size_t(c)] +
                        u * v * patch.Colors[2][size_t(c)] + u * (1 - v) * patch.Colors[3][size_t(c)]);
            }
        }
        // Later cells (larger v, then larger u) cover earlier ones where the patch folds.
        for (int iv = 0; iv < cut; ++iv) {
            // Each cell is split along the diagonal from p00 to p11, which both triangles share.
            // Their winding may flip where the patch folds, which FillTriangle accepts.
            for (int iu = 0; iu < cut; ++iu) {
                const TPixelVertex& p00 = grid[std::size_t(cut + 1) * std::size_t(iv) + std::size_t(iu)];
                const TPixelVertex& p10 = grid[std::size_t(cut + 1) * std::size_t(iv) + std::size_t(iu + 1)];
                const TPixelVertex& p01 = grid[std::size_t(cut + 1) * std::size_t(iv + 1) + std::size_t(iu)];
                const TPixelVertex& p11 = grid[std::size_t(cut + 1) * std::size_t(iv + 1) + std::size_t(iu + 1)];
                const TPixelVertex first[3] = {p00, p10, p11};
                const TPixelVertex second[3] = {p00, p11, p01};
                if (!budget.Spend(FillTriangle(raster, first, lookup) + FillTriangle(raster, second, lookup)))
                    return false;
            }
        }
    }
    return true;
}

} // namespace quillan
