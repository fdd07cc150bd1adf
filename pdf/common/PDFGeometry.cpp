#include "PDFGeometry.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <numbers>

namespace quillan {

bool PDFSameValue(double a, double b)
{
    if (a == b)
        return true;
    return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

// ---- TPDFOrientedRect --------------------------------------------------------------------

TPDFOrientedRect::TPDFOrientedRect(float angle, float left, float top, float width, float height)
    : Angle(NormalizeAngle(angle)), Left(left), Top(top), Width(width), Height(height)
{
}

TPDFOrientedRect TPDFOrientedRect::Invalid()
{
    TPDFOrientedRect rect;
    rect.Angle = rect.Left = rect.Top = rect.Width = rect.Height = -1;
    return rect;
}

bool TPDFOrientedRect::IsValid() const
{
    return !(Angle == -1 && Left == -1 && Top == -1 && Width == -1 && Height == -1);
}

float TPDFOrientedRect::NormalizeAngle(double angle)
{
    constexpr double fullTurn = 2 * std::numbers::pi;
    // fmod instead of repeated steps of 2π: a huge angle would never change by such a step.
    if (!std::isfinite(angle))
        return 0;
    // An angle within the turn already is its own remainder (most text stands at 0).
    double normalized = angle >= 0 && angle < fullTurn ? angle : std::fmod(angle, fullTurn);
    if (normalized < 0)
        normalized += fullTurn;
    const float result = static_cast<float>(normalized);
    // Single precision may round a value just below 2π up to (or past) a full turn.
    return double(result) >= fullTurn ? 0.0f : result;
}

namespace {

float Saturate(double value)
{
    return static_cast<float>(std::clamp(value, double(-FLT_MAX), double(FLT_MAX)));
}

// The corner moved by the offset (dx, dy) turned by the angle.
TPointF TurnAbout(TPointF corner, double cosine, double sine, double dx, double dy)
{
    return {Saturate(corner.X + dx * cosine - dy * sine), Saturate(corner.Y + dx * sine + dy * cosine)};
}

} // namespace

TRectF TPDFOrientedRect::GetBounds() const
{
    const double cosine = std::cos(double(Angle)), sine = std::sin(double(Angle));
    const TPointF corner{Left, Top};
    const TPointF corners[4] = {
        corner,
        TurnAbout(corner, cosine, sine, Width, 0),
        TurnAbout(corner, cosine, sine, Width, -double(Height)),
        TurnAbout(corner, cosine, sine, 0, -double(Height)),
    };
    TRectF bounds{corner.X, corner.Y, corner.X, corner.Y};
    for (const TPointF& point : corners) {
        bounds.Left = std::min(bounds.Left, point.X);
        bounds.Right = std::max(bounds.Right, point.X);
        bounds.Bottom = std::min(bounds.Bottom, point.Y);
        bounds.Top = std::max(bounds.Top, point.Y);
    }
    return bounds;
}

bool TPDFOrientedRect::Contains(TPointF point, float marginX, float marginY) const
{
    // Turning the point and the corner by -Angle about the origin keeps their difference
    // turned the same way, so the difference is turned directly (it loses less precision).
    const double cosine = std::cos(double(Angle)), sine = std::sin(double(Angle));
    const double dx = double(point.X) - Left, dy = double(point.Y) - Top;
    const double x = dx * cosine + dy * sine;
    const double y = -dx * sine + dy * cosine;
    return -double(marginX) <= x && x <= double(Width) + marginX &&
           -double(Height) - marginY <= y && y <= double(marginY);
}

bool TPDFOrientedRect::Overlaps(const TPDFOrientedRect& other) const
{
    return Angle == other.Angle && std::fabs(double(Left) - other.Left) < 1 &&
           std::fabs(double(Top) - other.Top) < 1 && std::fabs(double(Width) - other.Width) < 1 &&
           std::fabs(double(Height) - other.Height) < 1;
}

// ---- TPDFPosition ------------------------------------------------------------------------

bool TPDFPosition::IsNear(const TPDFPosition& other) const
{
    return IsValid() && PageIndex == other.PageIndex && std::fabs(double(Point.X) - other.Point.X) <= 3 &&
           std::fabs(double(Point.Y) - other.Point.Y) <= 3;
}

// ---- TPDFRange ---------------------------------------------------------------------------

bool TPDFRange::IsValid() const
{
    return !(PDFSameValue(Min, InvalidValue) && PDFSameValue(Max, InvalidValue));
}

bool TPDFRange::IsSame(const TPDFRange& other) const
{
    return PDFSameValue(Min, other.Min) && PDFSameValue(Max, other.Max);
}

} // namespace quillan
