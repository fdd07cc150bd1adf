#pragma once

#include "platform/PDFCanvas.h"

#include <array>

namespace quillan {

// Draws decoded images into their place on the page: the unit square of the image, mapped
// onto the device by a placement matrix.
class TImagePainter {
public:
    // How an image is drawn: smoothly once, or first slightly enlarged with nearest
    // neighbours (covering the seams between images that tile a picture) and then over
    // that at its exact place.
    enum class TMode { Smooth, Tiled, Nearest };

    // Draws the bitmap into the unit square under the placement matrix, with its alpha
    // scaled by alpha. The canvas's world transform and interpolation are restored after.
    void Draw(TCanvas& canvas, const TCanvasBitmap& bitmap, const TCanvasMatrix& placement, double alpha,
              TMode mode) const;

    std::array<TCanvasPointF, 3> FDestinationPoints{TCanvasPointF{0, 0}, TCanvasPointF{1, 0}, TCanvasPointF{0, 1}};
    std::array<TCanvasPointF, 3> FCorrectedDestinationPoints{TCanvasPointF{-0.0008, -0.0008},
                                                             TCanvasPointF{1.000037, -0.0008},
                                                             TCanvasPointF{-0.0008, 1.000037}};
};

} // namespace quillan
