#include "PDFImagePainter.h"

#include <cmath>
#include <utility>
#include <optional>

namespace quillan {

namespace {

TCanvasInterpolation Interpolation(TImagePainter::TMode mode)
{
    switch (mode) {
    case TImagePainter::TMode::Nearest:
        return TCanvasInterpolation::NearestNeighbor;
    case TImagePainter::TMode::Interpolated:
        return TCanvasInterpolation::Bilinear;
    default:
        return TCanvasInterpolation::HighQuality;
    }
}

// The placement moved so that the image's edges fall on whole device pixels, when the image
// stands upright or lies on its side: its edges then need no anti-aliasing, images that
// tile a picture meet without seams, and one drawing suffices. Each edge goes to the nearest
// pixel boundary; an image thinner than a pixel keeps one whole pixel, as thin rules do.
// The device extents of the unit square's two sides, x first, when it stands upright (or
// lies on its side, then `onSide` is set).
std::optional<std::pair<double, double>> UprightSides(const TPDFTransformationMatrix& device, bool& onSide)
{
    constexpr double Tolerance = 1e-6;
    const bool upright = std::abs(device.b) < Tolerance && std::abs(device.c) < Tolerance;
    onSide = !upright && std::abs(device.a) < Tolerance && std::abs(device.d) < Tolerance;
    if (!upright && !onSide)
        return std::nullopt;
    return std::pair<double, double>{upright ? device.a : device.c, upright ? device.d : device.b};
}

std::optional<TPDFTransformationMatrix> PixelAligned(const TPDFTransformationMatrix& device)
{
    bool onSide = false;
    const auto sides = UprightSides(device, onSide);
    if (!sides)
        return std::nullopt;
    const auto [dx, dy] = *sides;
    if (dx == 0 || dy == 0 || !std::isfinite(dx) || !std::isfinite(dy))
        return std::nullopt;
    // The edges of one side of the image: start and end, in the side's own direction.
    auto edges = [](double start, double extent) {
        double from = std::round(start), to = std::round(start + extent);
        if (from == to) {
            // The pixel that holds the middle of the thin side.
            const double pixel = std::floor(start + extent / 2);
            from = extent > 0 ? pixel : pixel + 1;
            to = extent > 0 ? pixel + 1 : pixel;
        }
        return std::pair{from, to};
    };
    const auto [x0, x1] = edges(device.e, dx);
    const auto [y0, y1] = edges(device.f, dy);
    if (!std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return std::nullopt;
    if (!onSide)
        return TPDFTransformationMatrix(x1 - x0, 0, 0, y1 - y0, x0, y0);
    return TPDFTransformationMatrix(0, y1 - y0, x1 - x0, 0, x0, y0);
}

} // namespace

template <class TPaint>
void TImagePainter::Paint(TCanvas& canvas, const TPDFTransformationMatrix& placement, TPaint&& paint) const
{
    if (!placement.GetIsInvertable())
        return;
    const TPDFTransformationMatrix savedTransform = canvas.GetWorldTransform();
    const TCanvasInterpolation savedInterpolation = canvas.GetInterpolation();
    struct TRestore {
        TCanvas& Canvas;
        TPDFTransformationMatrix Transform;
        TCanvasInterpolation Interpolation;
        // The saved transform was accepted before, so setting it again cannot fail.
        ~TRestore()
        {
            try {
                Canvas.SetWorldTransform(Transform);
            } catch (const ECanvasException&) {
            }
            Canvas.SetInterpolation(Interpolation);
        }
    } restore{canvas, savedTransform, savedInterpolation};

    canvas.MultiplyWorldTransform(placement);
    paint();
}

void TImagePainter::Draw(TCanvas& canvas, const TCanvasBitmap& bitmap, const TPDFTransformationMatrix& placement, double alpha,
                         TMode mode) const
{
    Paint(canvas, placement, [&] {
        if (const auto aligned = PixelAligned(canvas.GetWorldTransform())) {
            canvas.SetWorldTransform(*aligned);
            canvas.SetInterpolation(mode == TMode::Tiled ? TCanvasInterpolation::Default : Interpolation(mode));
            canvas.DrawImage(bitmap, FDestinationPoints, alpha);
            return;
        }
        switch (mode) {
        case TMode::Smooth:
            canvas.SetInterpolation(TCanvasInterpolation::HighQuality);
            canvas.DrawImage(bitmap, FDestinationPoints, alpha);
            break;
        case TMode::Tiled:
            canvas.SetInterpolation(TCanvasInterpolation::NearestNeighbor);
            canvas.DrawImage(bitmap, FCorrectedDestinationPoints, alpha);
            canvas.SetInterpolation(TCanvasInterpolation::Default);
            canvas.DrawImage(bitmap, FDestinationPoints, alpha);
            break;
        case TMode::Nearest:
        case TMode::Interpolated:
            canvas.SetInterpolation(Interpolation(mode));
            canvas.DrawImage(bitmap, FDestinationPoints, alpha);
            break;
        }
    });
}

void TImagePainter::Fill(TCanvas& canvas, const TCanvasBitmap& mask, const TPDFTransformationMatrix& placement,
                         const TCanvasBrush& brush, TMode mode) const
{
    Paint(canvas, placement, [&] {
        // A stencil thinner than a pixel is a rule: it keeps one whole pixel.
        bool onSide = false;
        const auto sides = UprightSides(canvas.GetWorldTransform(), onSide);
        if (sides && (std::abs(sides->first) < 1 || std::abs(sides->second) < 1))
            if (const auto aligned = PixelAligned(canvas.GetWorldTransform()))
                canvas.SetWorldTransform(*aligned);
        canvas.SetInterpolation(Interpolation(mode));
        canvas.FillMask(mask, FDestinationPoints, brush);
    });
}

} // namespace quillan
