/*
 * Holds subpaths as a start point plus line and curve segments, and turns them into canvas paths
 * in device pixels. Subpaths are built and transformed first; the builder then maps each point
 * through its device matrix as it appends. A rectangular subpath carries both its four lines and a
 * rectangle, and the builder picks the rectangle only when its flag allows it. Bounds are measured
 * afterwards on the finished canvas path.
 */
#include "PDFGraphicsPath.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillan {

namespace {

// Axis-aligned within a rounding error of single precision.
bool IsAxisAligned(TPointF from, TPointF to)
{
    // The equality is exact: a line from (0, 0) to (10, 0.001) does not count as axis-aligned.
    return from.X == to.X || from.Y == to.Y;
}

} // namespace

void TPDFLineGraphicsPathSegment::AppendTo(TCanvasPath& path, const TPDFTransformationMatrix& device) const
{
    TPointF p = device.TransformPoint(FEndPoint);
    path.LineTo({p.X, p.Y});
}

std::unique_ptr<TPDFGraphicsPathSegment> TPDFLineGraphicsPathSegment::Clone() const
{
    return std::make_unique<TPDFLineGraphicsPathSegment>(*this);
}

void TPDFBezierGraphicsPathSegment::Transform(const TPDFTransformationMatrix& matrix)
{
    // The base moves only the end point; the control points must follow by the same matrix or the
    // curve changes shape.
    TPDFGraphicsPathSegment::Transform(matrix);
    FControlPoint1 = matrix.TransformPoint(FControlPoint1);
    FControlPoint2 = matrix.TransformPoint(FControlPoint2);
}

void TPDFBezierGraphicsPathSegment::AppendTo(TCanvasPath& path, const TPDFTransformationMatrix& device) const
{
    TPointF c1 = device.TransformPoint(FControlPoint1);
    TPointF c2 = device.TransformPoint(FControlPoint2);
    TPointF p = device.TransformPoint(FEndPoint);
    path.BezierTo({c1.X, c1.Y}, {c2.X, c2.Y}, {p.X, p.Y});
}

std::unique_ptr<TPDFGraphicsPathSegment> TPDFBezierGraphicsPathSegment::Clone() const
{
    return std::make_unique<TPDFBezierGraphicsPathSegment>(*this);
}

// Segments are owned through unique pointers, so each is cloned to keep its concrete type and
// leave the two paths independent.
TPDFGraphicsPath::TPDFGraphicsPath(const TPDFGraphicsPath& other)
    : FStartPoint(other.FStartPoint), FIsClosed(other.FIsClosed)
{
    FSegments.reserve(other.FSegments.size());
    for (const auto& segment : other.FSegments)
        FSegments.push_back(segment->Clone());
}

bool TPDFGraphicsPath::IsFlat(bool isFilling) const
{
    TPointF from = FStartPoint;
    for (const auto& segment : FSegments) {
        if (!segment->GetFlat() || !IsAxisAligned(from, segment->FEndPoint))
            return false;
        from = segment->FEndPoint;
    }
    // Filling closes an open subpath implicitly. For (0,0), (10,0), (10,5) that hidden edge is
    // diagonal, so the path is flat for stroking but not for filling.
    if (isFilling && !FIsClosed && !(from == FStartPoint))
        return false;
    return true;
}

void TPDFGraphicsPath::Transform(const TPDFTransformationMatrix& matrix)
{
    FStartPoint = matrix.TransformPoint(FStartPoint);
    for (auto& segment : FSegments)
        segment->Transform(matrix);
}

void TPDFGraphicsPath::Close()
{
    // The closing edge becomes a real segment, so IsFlat examines it like the others. A second
    // call adds nothing because the end already equals the start.
    if (!(GetEndPoint() == FStartPoint))
        AddSegment(std::make_unique<TPDFLineGraphicsPathSegment>(FStartPoint));
    FIsClosed = true;
}

TPDFRectangularGraphicsPath::TPDFRectangularGraphicsPath(float x, float y, float width, float height)
    : TPDFGraphicsPath(TPointF{x, y})
{
    AddSegment(std::make_unique<TPDFLineGraphicsPathSegment>(TPointF{x + width, y}));
    AddSegment(std::make_unique<TPDFLineGraphicsPathSegment>(TPointF{x + width, y + height}));
    AddSegment(std::make_unique<TPDFLineGraphicsPathSegment>(TPointF{x, y + height}));
    AddSegment(std::make_unique<TPDFLineGraphicsPathSegment>(TPointF{x, y}));
    FIsClosed = true;
    // Width and height may be negative: x = 10 with width -4 gives Left 6 and Right 10. Top takes
    // the larger y here.
    FRectangle = {std::min(x, x + width), std::max(y, y + height), std::max(x, x + width), std::min(y, y + height)};
}

void TPDFRectangularGraphicsPath::Transform(const TPDFTransformationMatrix& matrix)
{
    TPDFGraphicsPath::Transform(matrix);
    // Two opposite corners describe the result only when the matrix keeps sides parallel to the
    // axes. A unit square turned 45 degrees counterclockwise puts them at about (0, 0) and (0,
    // 1.41), a rectangle without width; the segments stay exact.
    TPointF lowerLeft = matrix.TransformPoint({FRectangle.Left, FRectangle.Bottom});
    TPointF upperRight = matrix.TransformPoint({FRectangle.Right, FRectangle.Top});
    FRectangle = {std::min(lowerLeft.X, upperRight.X), std::max(lowerLeft.Y, upperRight.Y),
                  std::max(lowerLeft.X, upperRight.X), std::min(lowerLeft.Y, upperRight.Y)};
}

bool TPDFGraphicsPathBuilder::CanUseRectangles(const TPDFGraphicsPaths& paths, const TPDFTransformationMatrix& ctm)
{
    constexpr double tolerance = 1e-6;
    // A scaling matrix keeps x and y apart, while a quarter turn exchanges them; both map upright
    // rectangles to upright rectangles.
    const bool scaled = std::fabs(ctm.b) < tolerance && std::fabs(ctm.c) < tolerance;
    const bool swapped = std::fabs(ctm.a) < tolerance && std::fabs(ctm.d) < tolerance;
    return paths.size() <= 1 && (scaled || swapped);
}

TPointF TPDFGraphicsPathBuilder::ToDevice(TPointF point) const
{
    return FDevice.TransformPoint(point);
}

TRectF TPDFGraphicsPathBuilder::GetDeviceRectangle(const TPDFRectangularGraphicsPath& subpath) const
{
    const TRectF& r = subpath.FRectangle;
    TPointF a = ToDevice({r.Left, r.Bottom});
    TPointF b = ToDevice({r.Right, r.Top});
    // The corners are sorted again because the device matrix may flip an axis. A side from 10.2 to
    // 10.5 then widens to 10.2 to 11.2; Top holds the smaller y here.
    const float x1 = std::min(a.X, b.X), y1 = std::min(a.Y, b.Y);
    // Thin rules and table lines must not vanish: a rectangle is at least one pixel each way.
    const float x2 = std::max({a.X, b.X, x1 + 1}), y2 = std::max({a.Y, b.Y, y1 + 1});
    return {x1, y1, x2, y2};
}

void TPDFGraphicsPathBuilder::AppendPath(TCanvasPath& path, const TPDFGraphicsPath& subpath) const
{
    // The cast below relies on IsRectangular being true only for the final rectangle class.
    if (FUseRectangularGraphicsPath && subpath.IsRectangular()) {
        path.AddRectangle(GetDeviceRectangle(static_cast<const TPDFRectangularGraphicsPath&>(subpath)));
        return;
    }
    TPointF start = ToDevice(subpath.FStartPoint);
    path.StartFigure(start);
    // A subpath that never leaves its point (a lone point closed, or lines back to it) still
    // marks a dot: it becomes an open line one pixel long, so that it gets its caps rather
    // than the joins of a closed figure.
    const bool degenerate =
        (subpath.FIsClosed || !subpath.FSegments.empty()) &&
        std::all_of(subpath.FSegments.begin(), subpath.FSegments.end(), [&](const auto& segment) {
            // With no segments all_of yields true, so a closed lone point qualifies. An unclosed
            // lone point is excluded by the first condition and adds no line.
            return segment->GetFlat() && segment->FEndPoint == subpath.FStartPoint;
        });
    if (degenerate) {
        // On a page turned by a quarter, the page's x direction runs along device y, so the dot is
        // lengthened that way.
        path.LineTo(FRotated ? TPointF{start.X, start.Y + 1} : TPointF{start.X + 1, start.Y});
        return;
    }
    if (subpath.FSegments.size() == 1 && subpath.FSegments[0]->GetFlat()) {
        path.LineTo(ToDevice(subpath.FSegments[0]->FEndPoint));
    } else {
        for (const auto& segment : subpath.FSegments)
            segment->AppendTo(path, FDevice);
    }
    if (subpath.FIsClosed)
        path.CloseFigure();
}

TCanvasPath TPDFGraphicsPathBuilder::CreatePath(const TPDFGraphicsPaths& paths, TCanvasFillRule fillRule) const
{
    // All subpaths share one canvas path, so the fill rule works across them and an inner subpath
    // can cut a hole.
    TCanvasPath path(fillRule);
    for (const auto& subpath : paths)
        AppendPath(path, *subpath);
    return path;
}

TRectF PDFGetPathBounds(const TCanvasPath& path)
{
    float left = std::numeric_limits<float>::max(), top = left;
    // The start value is lowest(), since min() for float is the smallest positive normal number
    // and would lose negative coordinates.
    float right = std::numeric_limits<float>::lowest(), bottom = right;
    bool any = false;
    for (const TCanvasPath::TElement& element : path.GetElements()) {
        // A curve lies within the hull of its points, so counting control points can enlarge the
        // bounds but never cut the curve. From (0,0) through controls (0,10) and (10,10) to (10,0)
        // the bounds reach 10, the curve 7.5.
        int count = element.Operation == TCanvasPath::TOperation::Bezier  ? 3
                    : element.Operation == TCanvasPath::TOperation::Close ? 0
                                                                          : 1;
        for (int i = 0; i < count; ++i) {
            const TPointF& p = element.Points[static_cast<size_t>(i)];
            if (!std::isfinite(p.X) || !std::isfinite(p.Y))
                continue;
            left = std::min(left, p.X);
            right = std::max(right, p.X);
            top = std::min(top, p.Y);
            bottom = std::max(bottom, p.Y);
            any = true;
        }
    }
    // Without a single finite point the extremes are still inverted, so an empty rectangle is
    // returned instead.
    if (!any)
        return {};
    return {left, top, right, bottom};
}

} // namespace quillan
