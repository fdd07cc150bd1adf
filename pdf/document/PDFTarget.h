#pragma once

#include "pdf/base/PDFUtils.h"

#include <cstdint>

namespace quillan {

// How a target shows its page.
enum TPDFTargetMode {
    tmXYZ = 0,
    tmFit = 1,
    tmFitHorizontally = 2,
    tmFitVertically = 3,
    tmFitRectangle = 4,
    tmFitBBox = 5,
    tmFitBBoxHorizontally = 6,
    tmFitBBoxVertically = 7,
};

// Where a link or bookmark leads: a page and the part of it to show. Missing numbers hold
// the invalid value.
struct TPDFTarget {
    TPDFTargetMode FMode = tmXYZ;
    int32_t FPageIndex = PDFInvalidValue;
    double FX = PDFInvalidValue;
    double FY = PDFInvalidValue;
    double FWidth = PDFInvalidValue;
    double FHeight = PDFInvalidValue;
    double FZoom = PDFInvalidValue;

    bool IsValid() const { return FPageIndex != PDFInvalidValue; }
    static TPDFTarget Invalid() { return {}; }
};

// Whether a number read from the file is present.
inline bool PDFIsValidNumber(double value)
{
    return value != PDFInvalidValue;
}

} // namespace quillan
