#pragma once

#include "platform/PDFCanvas.h"

#include <array>

namespace quillan {

// Draws decoded images into their place on the page: the unit square of the image, mapped
// onto the device by a placement matrix.
class TImagePainter {
public:
    // How an image is drawn: smoothly once; or first slightly enlarged with nearest
    // neighbours (covering the seams between images that tile a picture) and then over
    // that at its exact place; with nearest neighbours (enlarged pixels kept sharp); or
    // interpolated linearly between the pixels (enlarged pixels the document asks to smooth).
    enum class TMode { Smooth, Tiled, Nearest, Interpolated };

    // Draws the bitmap into the unit square under the placement matrix, with its alpha
    // scaled by alpha. The canvas's world transform and interpolation are restored after.
    void Draw(TCanvas& canvas, const TCanvasBitmap& bitmap, const TPDFTransformationMatrix& placement, double alpha,
              TMode mode) const;
    // Paints the brush through the mask's alpha channel, the mask in the unit square under
    // the placement matrix.
    void Fill(TCanvas& canvas, const TCanvasBitmap& mask, const TPDFTransformationMatrix& placement,
              const TCanvasBrush& brush, TMode mode) const;

private:
    // Runs paint with the placement multiplied into the canvas's world transform; the
    // transform and interpolation are restored after.
    template <class TPaint>
    void Paint(TCanvas& canvas, const TPDFTransformationMatrix& placement, TPaint&& paint) const;

public:
    std::array<TPointF, 3> FDestinationPoints{TPointF{0, 0}, TPointF{1, 0}, TPointF{0, 1}};
    std::array<TPointF, 3> FCorrectedDestinationPoints{TPointF{-0.0008, -0.0008},
                                                             TPointF{1.000037, -0.0008},
                                                             TPointF{-0.0008, 1.000037}};
};

} // namespace quillan
