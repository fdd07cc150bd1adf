#include "PDFImagePainter.h"

#include <cmath>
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
// pixel boundary; an image that would shrink to nothing keeps its exact place.
std::optional<TPDFTransformationMatrix> PixelAligned(const TPDFTransformationMatrix& device)
{
    constexpr double Tolerance = 1e-6;
    const bool upright = std::abs(device.b) < Tolerance && std::abs(device.c) < Tolerance;
    const bool onSide = std::abs(device.a) < Tolerance && std::abs(device.d) < Tolerance;
    if (!upright && !onSide)
        return std::nullopt;
    // The device extents of the unit square's two sides, x first.
    const double dx = upright ? device.a : device.c;
    const double dy = upright ? device.d : device.b;
    const double x0 = std::round(device.e), x1 = std::round(device.e + dx);
    const double y0 = std::round(device.f), y1 = std::round(device.f + dy);
    if (x0 == x1 || y0 == y1 || !std::isfinite(x1 - x0) || !std::isfinite(y1 - y0))
        return std::nullopt;
    if (upright)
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
        canvas.SetInterpolation(Interpolation(mode));
        canvas.FillMask(mask, FDestinationPoints, brush);
    });
}

} // namespace quillan
