#pragma once

#include "pdf/base/PDFStreamFilter.h"
#include "platform/PDFCanvasBitmap.h"

#include <cstdint>
#include <memory>

namespace quillan {

// An image decoded for drawing: its pixels as a canvas bitmap, with the transparency of a
// colour key, a stencil mask or a soft mask already in the alpha channel.
struct TPDFDocumentImageData {
    std::shared_ptr<const TCanvasBitmap> FBitmap;
    // The layout of the samples the bitmap was made from.
    TPDFPixelFormat FPixelFormat = pfUnknown;
    int32_t FBitsPerComponent = 8;
    // Some pixels are not opaque.
    bool FHasAlpha = false;
    // An image mask: only the alpha channel counts; the fill colour paints through it.
    bool FIsStencil = false;
    // The image was reduced by this factor while decoding because it is drawn small.
    uint32_t FReduction = 1;

    int32_t GetWidth() const { return FBitmap ? FBitmap->GetWidth() : 0; }
    int32_t GetHeight() const { return FBitmap ? FBitmap->GetHeight() : 0; }
    // The bytes the bitmap holds: what the cache counts.
    int64_t GetByteCount() const;
};

using TPDFDocumentImageDataPtr = std::shared_ptr<const TPDFDocumentImageData>;

} // namespace quillan
