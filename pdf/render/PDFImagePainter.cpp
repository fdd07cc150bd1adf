#include "PDFImagePainter.h"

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
