#pragma once

#include "pdf/common/PDFGeometry.h"
#include "pdf/base/PDFStreamFilter.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillan {

// The samples of one image as a colour space converts them.
struct TPDFImageInfo {
    // Packed samples, rows starting on byte boundaries.
    std::string Data;
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t BitsPerComponent = 8;
    // One range of sample values per component (from a Mask array); empty when the image
    // has no colour key mask.
    std::vector<TPDFRange> ColorKeyMask;
};

// What a colour space makes of an image's samples.
struct TPDFColorSpaceTransformResult {
    // pfArgb24bpp: red, green, blue per pixel; pfGray8bit: one byte per pixel; pfGray1bit: the
    // packed rows as stored. Always exactly as long as the format needs for the image's size.
    std::string Data;
    // The image cannot be converted (unsupported depth, damaged parameters): draw nothing.
    bool IsInvalid = false;
    // One byte per pixel, 0 transparent and 255 opaque; empty when there is no mask.
    std::string MaskData;
    TPDFPixelFormat PixelFormat = pfUnknown;

    static TPDFColorSpaceTransformResult Invalid()
    {
        TPDFColorSpaceTransformResult result;
        result.IsInvalid = true;
        return result;
    }
};

} // namespace quillan
