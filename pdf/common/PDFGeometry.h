#pragma once

#include <algorithm>
#include <cstdint>

namespace quillan {

struct TPointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TPointF&, const TPointF&) = default;
};

struct TSizeF {
    float Width = 0;
    float Height = 0;
    friend bool operator==(const TSizeF&, const TSizeF&) = default;
};

// In PDF user space Top is the larger y once normalised; on a device (canvas pixels, y
// downwards) Top is the smaller.
struct TRectF {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;

    bool IsEmpty() const { return Left == 0 && Top == 0 && Right == 0 && Bottom == 0; }
    friend bool operator==(const TRectF&, const TRectF&) = default;
};

} // namespace quillan

namespace quillan {

// Whether two reals are equal within the ordinary relative tolerance: 1e-12 of the larger
// magnitude (so only exactly equal values are the same when one of them is 0).
bool PDFSameValue(double a, double b);

// A device rectangle (Top the smaller y, as the canvas has it) grown by the margin on every
// side.
inline TRectF PDFInflateRect(const TRectF& rect, double margin)
{
    const float m = static_cast<float>(margin);
    return {rect.Left - m, rect.Top - m, rect.Right + m, rect.Bottom + m};
}

// In user space terms: Left the smaller x, Top the larger y.
inline TRectF PDFNormalizedRect(const TRectF& r)
{
    return {std::min(r.Left, r.Right), std::max(r.Top, r.Bottom), std::max(r.Left, r.Right), std::min(r.Top, r.Bottom)};
}

// The overlap of two normalised user-space rectangles; Right <= Left or Top <= Bottom when
// they do not meet.
inline TRectF PDFIntersectRect(const TRectF& a, const TRectF& b)
{
    return {std::max(a.Left, b.Left), std::min(a.Top, b.Top), std::min(a.Right, b.Right), std::max(a.Bottom, b.Bottom)};
}

// A rectangle turned by Angle (radians, counter-clockwise in user space) about its top-left
// corner (Left, Top); Width runs along the turned x axis, Height downwards from Top.
struct TPDFOrientedRect {
    float Angle = 0;
    float Left = 0;
    float Top = 0;
    float Width = 0;
    float Height = 0;

    TPDFOrientedRect() = default;
    // The angle is brought into [0, 2π); an angle that is not finite becomes 0.
    TPDFOrientedRect(float angle, float left, float top, float width, float height);

    // Every field -1.
    static TPDFOrientedRect Invalid();
    bool IsValid() const;

    static float NormalizeAngle(double angle);

    // The bounding box of the four turned corners.
    TRectF GetBounds() const;
    // The point turned back by the angle about the corner must lie within the rectangle
    // widened by marginX on the left and right and by marginY at the top and bottom.
    bool Contains(TPointF point, float marginX = 0, float marginY = 0) const;
    // The same place on the page: equal angles and Left, Top, Width, Height each within 1.
    bool Overlaps(const TPDFOrientedRect& other) const;

    friend bool operator==(const TPDFOrientedRect&, const TPDFOrientedRect&) = default;
};

// A point on a page; PageIndex -1 marks no position.
struct TPDFPosition {
    int32_t PageIndex = -1;
    TPointF Point;

    bool IsValid() const { return PageIndex != -1; }
    // On the same page (a valid one) and at most 3 units apart in x and in y.
    bool IsNear(const TPDFPosition& other) const;
};

// A rectangle on a page.
struct TPDFDocumentArea {
    TRectF Rect;
    int32_t PageIndex = -1;
};

// An interval of reals; both ends at the invalid value mark no range.
struct TPDFRange {
    // The same number as PDFInvalidValue.
    static constexpr double InvalidValue = -2147483647.0;

    double Min = InvalidValue;
    double Max = InvalidValue;

    static TPDFRange Invalid() { return {}; }
    bool IsValid() const;
    // Both ends equal within the ordinary tolerance.
    bool IsSame(const TPDFRange& other) const;
};

} // namespace quillan
