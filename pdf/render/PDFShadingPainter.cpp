/*
 * Draws a shading into a bitmap of premultiplied pixels for one device rectangle. CreateBitmap
 * sets up the raster, lays down the background, picks one painter by the shading's dynamic type
 * and then makes a last pass for the bounding box and the alpha. The painters here work backwards:
 * they ask which shading coordinate lies under a pixel centre and leave the pixel alone when the
 * shading does not reach it, so that the background shows. A cancelled painter simply returns, and
 * CreateBitmap asks the callback once more to drop the unfinished bitmap.
 */
#include "PDFShadingPainter.h"

#include "PDFShadingColorTable.h"

#include "pdf/content/shadings/PDFMeshShading.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// An affine map in double precision: x' = a·x + c·y + e, y' = b·x + d·y + f.
struct TAffine {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    static TAffine From(const TPDFTransformationMatrix& m) { return {m.a, m.b, m.c, m.d, m.e, m.f}; }
    void Map(double x, double y, double& ox, double& oy) const
    {
        ox = a * x + c * y + e;
        oy = b * x + d * y + f;
    }
    // Returns false and leaves the result untouched when the matrix flattens the plane. The result
    // must be another object than this one, because its a is written before this a is read for its
    // d.
    bool Invert(TAffine& inverse) const
    {
        const double det = a * d - b * c;
        const double scale = std::max({std::fabs(a), std::fabs(b), std::fabs(c), std::fabs(d)});
        // The determinant is weighed against the square of the largest entry, so a small scale
        // alone does not count as flat: a uniform scale of 1e-7 has the determinant 1e-14, well
        // above the limit of 1e-26, while a matrix of zeros fails because 0 is not greater than 0.
        if (!std::isfinite(det) || !(std::fabs(det) > 1e-12 * scale * scale) || !std::isfinite(e) || !std::isfinite(f))
            return false;
        inverse.a = d / det;
        inverse.b = -b / det;
        inverse.c = -c / det;
        inverse.d = a / det;
        inverse.e = -(inverse.a * e + inverse.c * f);
        inverse.f = -(inverse.b * e + inverse.d * f);
        return true;
    }
};

std::uint32_t PackRGB(double red, double green, double blue)
{
    // The test for finite values comes first, since converting NaN to an integer is undefined; an
    // infinite channel also becomes 0. Otherwise adding a half rounds: 0.5 gives 127.5 + 0.5 =
    // 128.
    auto byte = [](double value) {
        return static_cast<std::uint32_t>(std::isfinite(value) ? std::clamp(value, 0.0, 1.0) * 255 + 0.5 : 0);
    };
    return 0xFF000000u | (byte(red) << 16) | (byte(green) << 8) | byte(blue);
}

// Checked every this many rows, so that a cancelled page stops soon.
bool IsCancelled(const TPDFShadingRaster& raster, int row)
{
    return (row & 31) == 0 && raster.Cancel && raster.Cancel();
}

} // namespace

// ---------------------------------------------------------------------------------------
// The bitmap

std::shared_ptr<TCanvasBitmap> TPDFShadingPainter::CreateBitmap(const TPDFCustomShading& shading,
                                                                const TPDFTransformationMatrix& toDevice,
                                                                const TCanvasRect& rect, bool drawBackground,
                                                                double alpha, const std::function<bool()>& cancel)
{
    if (rect.Width <= 0 || rect.Height <= 0 || !(alpha > 0))
        return nullptr;
    TPDFShadingRaster raster;
    raster.ToPixels = TPDFTransformationMatrix::MultiplyMatrix(
        toDevice, TPDFTransformationMatrix(1, 0, 0, 1, -double(rect.X), -double(rect.Y)));
    TAffine fromPixels;
    if (!TAffine::From(raster.ToPixels).Invert(fromPixels))
        return nullptr;
    auto bitmap = std::make_shared<TCanvasBitmap>(rect.Width, rect.Height);
    // Row and the fill below step by Width words from here, which requires scanlines that follow
    // one another downwards without padding.
    raster.Pixels = reinterpret_cast<std::uint32_t*>(bitmap->GetScanline(0));
    raster.Width = rect.Width;
    raster.Height = rect.Height;
    raster.Cancel = cancel;

    std::uint32_t background = 0;
    if (drawBackground && shading.GetBackground(background))
        std::fill(raster.Pixels, raster.Pixels + std::size_t(raster.Width) * std::size_t(raster.Height), background);

    // A shading of none of these types leaves just the background. Paint's answer is not looked
    // at, so a mesh that ran out of budget still yields its bitmap.
    if (auto* axial = dynamic_cast<const TPDFAxialShading*>(&shading))
        PaintAxial(*axial, raster);
    else if (auto* radial = dynamic_cast<const TPDFRadialShading*>(&shading))
        PaintRadial(*radial, raster);
    else if (auto* function = dynamic_cast<const TPDFFunctionBasedShading*>(&shading))
        PaintFunctionBased(*function, raster);
    else if (auto* mesh = dynamic_cast<const TPDFMeshShading*>(&shading))
        TPDFMeshShadingPainter::Paint(*mesh, raster);
    // The painters do not report a cancel, so the callback must keep answering true once it has
    // done so.
    if (cancel && cancel())
        return nullptr;

    // The box clips, and the alpha scales what stays.
    const bool clip = shading.FHasBoundingBox;
    const TRectF& box = shading.FBoundingBox;
    const std::uint32_t scale = static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 1.0) * 256 + 0.5);
    if (!clip && scale >= 256)
        return bitmap;
    for (int y = 0; y < raster.Height; ++y) {
        std::uint32_t* row = raster.Row(y);
        for (int x = 0; x < raster.Width; ++x) {
            if (clip) {
                double sx = 0, sy = 0;
                // The test is made in shading space, so under a rotated matrix the box clips as a
                // rotated rectangle and not by its upright extent on the device.
                fromPixels.Map(x + 0.5, y + 0.5, sx, sy);
                if (!(sx >= box.Left && sx <= box.Right && sy >= box.Bottom && sy <= box.Top)) {
                    row[x] = 0;
                    continue;
                }
            }
            if (scale < 256) {
                const std::uint32_t p = row[x];
                // Two channels are scaled in one multiplication, each in its own 16-bit lane: 200
                // * 128 >> 8 = 100. The alpha byte is scaled with the colours, which keeps the
                // pixel premultiplied.
                const std::uint32_t rb = ((p & 0x00FF00FFu) * scale >> 8) & 0x00FF00FFu;
                const std::uint32_t ag = (((p >> 8) & 0x00FF00FFu) * scale) & 0xFF00FF00u;
                row[x] = ag | rb;
            }
        }
    }
    return bitmap;
}

// ---------------------------------------------------------------------------------------
// Axial: t follows the projection of the point on the axis.

void TPDFShadingPainter::PaintAxial(const TPDFAxialShading& shading, const TPDFShadingRaster& raster)
{
    const auto& c = shading.FCoords;
    const double dx = c[2] - c[0], dy = c[3] - c[1];
    const double length2 = dx * dx + dy * dy;
    // An axis without length has no direction to shade along.
    if (!(length2 > 0) || !std::isfinite(length2))
        return;
    TAffine fromPixels;
    if (!TAffine::From(raster.ToPixels).Invert(fromPixels))
        return;
    const TPDFShadingColorTable table(shading, shading.FDomainStart, shading.FDomainEnd);
    // s is affine in the pixel position: s = s0 + x·step along a row.
    const double step = (fromPixels.a * dx + fromPixels.b * dy) / length2;
    for (int y = 0; y < raster.Height; ++y) {
        if (IsCancelled(raster, y))
            return;
        double sx = 0, sy = 0;
        fromPixels.Map(0.5, y + 0.5, sx, sy);
        const double s0 = ((sx - c[0]) * dx + (sy - c[1]) * dy) / length2;
        std::uint32_t* row = raster.Row(y);
        for (int x = 0; x < raster.Width; ++x) {
            double s = s0 + x * step;
            if (s < 0) {
                if (!shading.FExtendX)
                    continue;
                s = 0;
            } else if (s > 1) {
                if (!shading.FExtendY)
                    continue;
                s = 1;
            } else if (!(s >= 0)) {
                // Reached by NaN alone, which fails both comparisons above.
                continue;
            }
            row[x] = table.At(s);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Radial: the point takes the largest s whose circle (centre and radius interpolated
// between the two circles, radius not negative) passes through it.

void TPDFShadingPainter::PaintRadial(const TPDFRadialShading& shading, const TPDFShadingRaster& raster)
{
    const auto& c = shading.FCoords;
    const double x0 = c[0], y0 = c[1], r0 = c[2];
    const double cdx = c[3] - c[0], cdy = c[4] - c[1], dr = c[5] - c[2];
    if (r0 == 0 && c[5] == 0)
        return;
    TAffine fromPixels;
    if (!TAffine::From(raster.ToPixels).Invert(fromPixels))
        return;
    // A point p, taken from the first centre, lies on circle s when |p - s·cd|² = (r0 + s·dr)².
    // Sorted by powers of s this is a·s² - 2b·s + k = 0, with b and k computed for each pixel
    // below.
    const double a = cdx * cdx + cdy * cdy - dr * dr;
    const double magnitude = std::max(cdx * cdx + cdy * cdy, dr * dr);
    // A starting circle that touches the ending one from inside (a = 0) has one root. Written
    // with six decimals, such coordinates leave a a few millionths off zero, and the second
    // root it then has, far out on a huge circle, would paint the whole extended side.
    const bool linear = std::fabs(a) <= 1e-5 * magnitude;
    const TPDFShadingColorTable table(shading, shading.FDomainStart, shading.FDomainEnd);
    // Rejects a root whose circle would have a negative radius, and a root before 0 or past 1 on a
    // side that is not extended.
    auto accept = [&](double s) {
        return std::isfinite(s) && r0 + s * dr >= 0 && (s >= 0 || shading.FExtendX) && (s <= 1 || shading.FExtendY);
    };
    for (int y = 0; y < raster.Height; ++y) {
        if (IsCancelled(raster, y))
            return;
        std::uint32_t* row = raster.Row(y);
        for (int x = 0; x < raster.Width; ++x) {
            double px = 0, py = 0;
            fromPixels.Map(x + 0.5, y + 0.5, px, py);
            px -= x0;
            py -= y0;
            const double b = px * cdx + py * cdy + r0 * dr;
            const double k = px * px + py * py - r0 * r0;
            double s = 0;
            if (linear) {
                // With b = 0 the equation has no single solution. Two identical circles end here
                // and paint nothing.
                if (b == 0)
                    continue;
                s = k / (2 * b);
                if (!accept(s))
                    continue;
            } else {
                const double discriminant = b * b - a * k;
                if (!(discriminant >= 0))
                    continue;
                const double root = std::sqrt(discriminant);
                const double s1 = (b + root) / a, s2 = (b - root) / a;
                // Sorted because a may be negative: for concentric radii 0 and 10 and a point 5
                // away, a = -100, b = 0 and k = 25 give s1 = -0.5 and s2 = 0.5, and 0.5 is taken.
                const double high = std::max(s1, s2), low = std::min(s1, s2);
                if (accept(high))
                    s = high;
                else if (accept(low))
                    s = low;
                else
                    continue;
            }
            // On an extended side s is handed over unclamped, below 0 or above 1, unlike in
            // PaintAxial.
            row[x] = table.At(s);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Function-based: the colour of every point of the domain rectangle, evaluated on a grid of
// pixels and interpolated between its nodes.

void TPDFShadingPainter::PaintFunctionBased(const TPDFFunctionBasedShading& shading, const TPDFShadingRaster& raster)
{
    const TPDFTransformationMatrix toPixels = TPDFTransformationMatrix::MultiplyMatrix(shading.FMatrix, raster.ToPixels);
    TAffine fromPixels;
    if (!TAffine::From(toPixels).Invert(fromPixels))
        return;
    const auto& domain = shading.FDomain;
    // Only the pixels of the domain rectangle are painted, and only they are sampled.
    const TAffine forward = TAffine::From(toPixels);
    double left = 1e300, right = -1e300, top = 1e300, bottom = -1e300;
    for (auto [u, v] : {std::pair{domain[0], domain[2]}, std::pair{domain[1], domain[2]}, std::pair{domain[0], domain[3]},
                        std::pair{domain[1], domain[3]}}) {
        double x = 0, y = 0;
        forward.Map(u, v, x, y);
        left = std::min(left, x), right = std::max(right, x), top = std::min(top, y), bottom = std::max(bottom, y);
    }
    const int x0 = static_cast<int>(std::clamp(std::floor(left), 0.0, double(raster.Width)));
    const int x1 = static_cast<int>(std::clamp(std::ceil(right), 0.0, double(raster.Width)));
    const int y0 = static_cast<int>(std::clamp(std::floor(top), 0.0, double(raster.Height)));
    const int y1 = static_cast<int>(std::clamp(std::ceil(bottom), 0.0, double(raster.Height)));
    if (x1 <= x0 || y1 <= y0)
        return;
    const int width = x1 - x0, height = y1 - y0;
    const double pixels = double(width) * height;
    // An area of 1024 by 1024 pixels gives sqrt(1048576 / 16384) = 8, one node every 8 pixels; up
    // to 16384 pixels the step is 1 and each pixel has its own node.
    const int step = std::max(1, static_cast<int>(std::ceil(std::sqrt(pixels / MaxFunctionSamples))));
    // One node more than there are cells, as the last pixel also reads a node to its right: for
    // width 1024 and step 8, pixel 1023 lies in cell 127 and needs node 128, so there are 129
    // columns.
    const int columns = (width - 1) / step + 2;
    const int rows = (height - 1) / step + 2;
    std::vector<float> grid(std::size_t(columns) * std::size_t(rows) * 3);
    for (int j = 0; j < rows; ++j) {
        if (IsCancelled(raster, j))
            return;
        for (int i = 0; i < columns; ++i) {
            double u = 0, v = 0;
            fromPixels.Map(x0 + i * step + 0.5, y0 + j * step + 0.5, u, v);
            // Nodes can lie outside the domain, at the far edge or beside a rotated one; they take
            // the colour of the nearest domain value, so GetColor is not asked beyond its range.
            u = std::clamp(std::isfinite(u) ? u : domain[0], domain[0], domain[1]);
            v = std::clamp(std::isfinite(v) ? v : domain[2], domain[2], domain[3]);
            const std::uint32_t color = shading.GetColor({u, v});
            float* node = &grid[(std::size_t(j) * std::size_t(columns) + std::size_t(i)) * 3];
            node[0] = float((color >> 16) & 0xFF);
            node[1] = float((color >> 8) & 0xFF);
            node[2] = float(color & 0xFF);
        }
    }
    // Lets a pixel centre that lies exactly on the domain's edge pass in spite of the rounding in
    // the inverse.
    const double tolerance = 1e-9 * std::max({1.0, std::fabs(domain[1] - domain[0]), std::fabs(domain[3] - domain[2])});
    for (int y = y0; y < y1; ++y) {
        if (IsCancelled(raster, y))
            return;
        std::uint32_t* row = raster.Row(y);
        const int j = (y - y0) / step;
        const float fy = float(y - y0 - j * step) / float(step);
        for (int x = x0; x < x1; ++x) {
            double u = 0, v = 0;
            fromPixels.Map(x + 0.5, y + 0.5, u, v);
            if (!(u >= domain[0] - tolerance && u <= domain[1] + tolerance && v >= domain[2] - tolerance &&
                  v <= domain[3] + tolerance))
                continue;
            const int i = (x - x0) / step;
            const float fx = float(x - x0 - i * step) / float(step);
            const float* n00 = &grid[(std::size_t(j) * std::size_t(columns) + std::size_t(i)) * 3];
            const float* n10 = n00 + 3;
            const float* n01 = n00 + std::size_t(columns) * 3;
            const float* n11 = n01 + 3;
            float channel[3];
            for (int k = 0; k < 3; ++k) {
                const float upper = n00[k] + (n10[k] - n00[k]) * fx;
                const float lower = n01[k] + (n11[k] - n01[k]) * fx;
                channel[k] = upper + (lower - upper) * fy;
            }
            row[x] = PackRGB(channel[0] / 255, channel[1] / 255, channel[2] / 255);
        }
    }
}

} // namespace quillan
