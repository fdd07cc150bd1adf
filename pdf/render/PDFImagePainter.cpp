#include "PDFImagePainter.h"

namespace quillan {

void TImagePainter::Draw(TCanvas& canvas, const TCanvasBitmap& bitmap, const TPDFTransformationMatrix& placement, double alpha,
                         TMode mode) const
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
        canvas.SetInterpolation(TCanvasInterpolation::NearestNeighbor);
        canvas.DrawImage(bitmap, FDestinationPoints, alpha);
        break;
    }
}

} // namespace quillan
