#pragma once

#include "pdf/common/PDFTransformationMatrix.h"

#include <cairo.h>

#include <cmath>

namespace quillan {

// Only for the platform's cairo code: this header includes cairo's.

inline cairo_matrix_t ToCairo(const TPDFTransformationMatrix& m)
{
    cairo_matrix_t result;
    cairo_matrix_init(&result, m.a, m.b, m.c, m.d, m.e, m.f);
    return result;
}

inline bool IsFinite(const cairo_matrix_t& m)
{
    return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
           std::isfinite(m.x0) && std::isfinite(m.y0);
}

// The test cairo applies when a matrix is set, made beforehand because a refused matrix puts
// the context in error; cairo_matrix_invert alone lets entries that are not numbers through.
inline bool IsCairoInvertible(const cairo_matrix_t& m)
{
    const double determinant = m.xx * m.yy - m.yx * m.xy;
    if (!IsFinite(m) || determinant == 0 || !std::isfinite(determinant))
        return false;
    cairo_matrix_t copy = m;
    return cairo_matrix_invert(&copy) == CAIRO_STATUS_SUCCESS && IsFinite(copy);
}

} // namespace quillan
