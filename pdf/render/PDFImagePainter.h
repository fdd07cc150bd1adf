#pragma once

#include "platform/PDFCanvas.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>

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
    // The same, for a picture that may be drawn again: once it has been drawn upright at one
    // device size and place, it is scaled once and the scaled picture is kept (a few at a
    // time, by FIFO), so that later draws there only copy it. The place is part of the key
    // because the canvas's fixed-point sample positions depend on it: a picture scaled
    // elsewhere may differ by a level in a row. The factory makes the canvases it is scaled
    // on; without one every draw scales.
    void Draw(TCanvas& canvas, ICanvasFactory* factory, const std::shared_ptr<const TCanvasBitmap>& bitmap,
              const TPDFTransformationMatrix& placement, double alpha, TMode mode);

    // What the scaled pictures kept may take at most, in bytes and in number; one picture
    // larger than an eighth of the bytes is never kept.
    static constexpr int64_t MaxScaledBytes = int64_t{64} << 20;
    static constexpr size_t MaxScaledPictures = 128;
    // Paints the brush through the mask's alpha channel, the mask in the unit square under
    // the placement matrix.
    void Fill(TCanvas& canvas, const TCanvasBitmap& mask, const TPDFTransformationMatrix& placement,
              const TCanvasBrush& brush, TMode mode) const;

private:
    // A picture drawn upright at a device size and place: Width and Height are the device
    // extents of the image's sides (negative when flipped), Left and Top its first pixel.
    struct TScaledKey {
        std::weak_ptr<const TCanvasBitmap> Source;
        const TCanvasBitmap* SourceAddress = nullptr;
        int32_t Width = 0;
        int32_t Height = 0;
        int32_t Left = 0;
        int32_t Top = 0;
        TCanvasInterpolation Interpolation = TCanvasInterpolation::Default;
        bool Matches(const TScaledKey& other) const;
    };
    struct TScaled {
        TScaledKey Key;
        std::shared_ptr<TCanvasBitmap> Picture;
    };
    // The kept picture for the key, made now when the key was asked for before; none when it
    // is not kept.
    const TCanvasBitmap* GetScaled(ICanvasFactory& factory, const std::shared_ptr<const TCanvasBitmap>& bitmap,
                                   const TScaledKey& key);

    // Draws the bitmap into the unit square under the canvas's world transform.
    void DrawPainted(TCanvas& canvas, const TCanvasBitmap& bitmap, double alpha, TMode mode) const;
    // Runs paint with the placement multiplied into the canvas's world transform; the
    // transform and interpolation are restored after.
    template <class TPaint>
    void Paint(TCanvas& canvas, const TPDFTransformationMatrix& placement, TPaint&& paint) const;

public:
    std::array<TPointF, 3> FDestinationPoints{TPointF{0, 0}, TPointF{1, 0}, TPointF{0, 1}};
    std::array<TPointF, 3> FCorrectedDestinationPoints{TPointF{-0.0008, -0.0008},
                                                             TPointF{1.000037, -0.0008},
                                                             TPointF{-0.0008, 1.000037}};

private:
    std::deque<TScaled> FScaled;
    int64_t FScaledBytes = 0;
    // Keys asked for once: a picture is scaled ahead only when it is drawn again.
    std::deque<TScaledKey> FAsked;
};

} // namespace quillan
