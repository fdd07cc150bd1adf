#pragma once

#include "pdf/common/PDFGeometry.h"
#include "pdf/common/PDFTransformationMatrix.h"
#include "platform/PDFCanvas.h"

#include <array>
#include <cstdint>
#include <optional>

namespace quillan {

// Combines a source bitmap into a target bitmap of the same size, pixel by pixel, on the
// bytes of each pixel in memory order B, G, R, A.
class TPDFImageBlender {
public:
    virtual ~TPDFImageBlender() = default;
    // Bitmaps of different sizes are left as they are.
    void Blend(TCanvasBitmap& target, const TCanvasBitmap& source) const;

protected:
    virtual void BlendPixel(std::uint8_t* target, const std::uint8_t* source) const = 0;
};

// The multiply blend: each byte of the target becomes target × source ÷ 255 where the source
// (the backdrop) is not transparent.
class TPDFMultiplyImageBlender final : public TPDFImageBlender {
protected:
    void BlendPixel(std::uint8_t* target, const std::uint8_t* source) const override;
};

// Blend modes realised against the backdrop read back from the canvas.
class TPDFBackdropImageBlender {
public:
    static bool Supports(std::uint8_t blendMode);
    static void Blend(TCanvasBitmap& target, const TCanvasBitmap& backdrop);
};

// The affine map taking three points to three others, found by solving the 6×6 system with
// Gaussian elimination and partial pivoting. None when the points are degenerate.
class TPDFBackdropMatrixCalculator {
public:
    static std::optional<TPDFTransformationMatrix> Calculate(const std::array<TPointF, 3>& from,
                                                  const std::array<TPointF, 3>& to);
};

} // namespace quillan
