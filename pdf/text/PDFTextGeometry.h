#pragma once

#include "pdf/common/PDFGeometry.h"

#include <cmath>

namespace quillan {

// The point turned by angle (radians, counter-clockwise) about the origin. Recognition turns
// points by minus a text's angle to reach the text's own frame, where the baseline runs along
// x and y grows upwards.
inline TPointF PDFRotateTextPoint(TPointF point, double angle)
{
    // Most text runs along x: its points need no sine and cosine.
    if (angle == 0)
        return point;
    const double c = std::cos(angle), s = std::sin(angle);
    return {static_cast<float>(point.X * c - point.Y * s), static_cast<float>(point.X * s + point.Y * c)};
}

// The cosine and sine of a text's angle; most text runs along x and needs no computing.
struct TPDFTextDirection {
    double Cos = 1;
    double Sin = 0;
};

inline TPDFTextDirection PDFGetTextDirection(double angle)
{
    if (angle == 0)
        return {};
    return {std::cos(angle), std::sin(angle)};
}

// The rectangle's top-left corner and width/height in the frame turned by minus the angle:
// x from Left to Right, y from Top down to Top - Height.
struct TPDFTextFrameBox {
    double Left = 0;
    double Top = 0;
    double Right = 0;
    double Bottom = 0;
};

inline TPDFTextFrameBox PDFGetTextFrameBox(const TPDFOrientedRect& rect, double angle)
{
    TPointF corner = PDFRotateTextPoint({rect.Left, rect.Top}, -angle);
    return {corner.X, corner.Y, double(corner.X) + rect.Width, double(corner.Y) - rect.Height};
}

} // namespace quillan
