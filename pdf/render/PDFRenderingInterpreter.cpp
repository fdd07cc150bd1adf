/*
 * Turns page content operators into drawing on a canvas in device pixels. Export and Render store
 * the target, Initialize begins painting on it and sets the first clip and brushes, and Finalize
 * ends painting. In between, path operators collect figures in FPaths, TransformPaths maps them by
 * the CTM, FillPaths and StrokePaths draw them through PerformRendering, and RecreatePaths ends
 * the path. Brushes and the clip region are kept ready beside the graphics state, so changes of
 * colour, parameters or clip rebuild them, and SaveState and RestoreState carry them on a stack
 * parallel to the base class's own.
 */
#include "PDFRenderingInterpreter.h"

#include "pdf/common/PDFScopeGuard.h"

#include "pdf/content/colorspaces/PDFSpecialColorSpaces.h"
#include "pdf/document/PDFPage.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillan {

namespace {

TCanvasLineCap ToCanvasCap(TPDFLineCapStyle style)
{
    // There is no default label: butt caps, and a value outside the enumeration, both reach the
    // Flat return at the end.
    switch (style) {
    case lcsRound:
        return TCanvasLineCap::Round;
    case lcsProjectingSquare:
        return TCanvasLineCap::Square;
    case lcsButt:
        break;
    }
    return TCanvasLineCap::Flat;
}

TCanvasLineJoin ToCanvasJoin(TPDFLineJoinStyle style)
{
    switch (style) {
    case ljsRound:
        return TCanvasLineJoin::Round;
    case ljsBevel:
        return TCanvasLineJoin::Bevel;
    case ljsMiter:
        break;
    }
    return TCanvasLineJoin::Miter;
}

// A component as a byte, rounded half to even as the colour conversion rounds.
std::uint8_t ToByte(double component)
{
    // std::clamp lets NaN through, and converting NaN to an integer is undefined, so non-finite
    // components become 0 first. This makes positive infinity 0 as well, not 255.
    if (!std::isfinite(component))
        return 0;
    // Under the default rounding mode 0.5 gives 127.5 and so 128, while 0.3 gives 76.5 and so 76.
    return static_cast<std::uint8_t>(std::nearbyint(std::clamp(component, 0.0, 1.0) * 255));
}

double NormalizeAngle(double angle)
{
    constexpr double fullTurn = 2 * std::numbers::pi;
    // fmod keeps the sign of its argument, so a negative remainder needs one more turn: -π/2 stays
    // -π/2 here and is returned as 3π/2.
    angle = std::fmod(angle, fullTurn);
    return angle < 0 ? angle + fullTurn : angle;
}

// |M·v| for the linear part of the matrix.
double LinearLength(const TPDFTransformationMatrix& m, double x, double y)
{
    // The translation is left out because the vector is a direction, not a position. With a = 2, d
    // = 3 and b = c = 0, the vector (1, 0) has length 2 and (0, 1) has length 3.
    return std::hypot(m.a * x + m.c * y, m.b * x + m.d * y);
}

} // namespace

TPDFRenderingInterpreter::TPDFRenderingInterpreter() = default;
TPDFRenderingInterpreter::~TPDFRenderingInterpreter() = default;

// ---------------------------------------------------------------------------------------
// Entry points and set-up

void TPDFRenderingInterpreter::Export(TPDFPage* page, const TPDFExportParameters& parameters)
{
    // Parameters of another type reset all four fields, so the canvas of an earlier export is not
    // drawn on again.
    const auto* render = dynamic_cast<const TPDFRenderParameters*>(&parameters);
    FTargetCanvas = render ? render->Canvas : nullptr;
    FCanvasFactory = render ? render->CanvasFactory : nullptr;
    FTargetRect = render ? render->Rect : TCanvasRect{};
    FPosition = render ? render->Position : TPointF{};
    TPDFCustomCommandInterpreter::Export(page, parameters);
}

void TPDFRenderingInterpreter::Render(const TPDFCommandList& commands, const TPDFRenderParameters& parameters)
{
    // Stored before the base class starts, because CreateGraphics and GetBoundsOffset read these
    // fields.
    FTargetCanvas = parameters.Canvas;
    FCanvasFactory = parameters.CanvasFactory;
    FTargetRect = parameters.Rect;
    FPosition = parameters.Position;
    TPDFCustomCommandInterpreter::Export(commands, parameters);
}

std::unique_ptr<TCanvas> TPDFRenderingInterpreter::CreateOffscreenCanvas(std::shared_ptr<TCanvasBitmap> bitmap) const
{
    if (!FCanvasFactory)
        throw ECanvasException("No canvas factory was given for offscreen drawing.");
    return FCanvasFactory->CreateCanvas(std::move(bitmap));
}

void TPDFRenderingInterpreter::InheritFrom(TPDFRenderingInterpreter& outer)
{
    SetOuterInterpreter(&outer);
    // The depth is carried on instead of starting again at zero, so MaxType3Depth also bounds
    // glyphs that nest through offscreen drawings.
    FType3Depth = outer.FType3Depth;
}

void TPDFRenderingInterpreter::CreateGraphics()
{
    FGraphics = FTargetCanvas;
    if (FGraphics)
        FGraphics->BeginPaint(FTargetRect);
}

void TPDFRenderingInterpreter::DestroyGraphics()
{
    // The pointer is cleared after painting ends, so a second call does nothing and the drawing
    // methods that test FGraphics return early.
    if (FGraphics)
        FGraphics->EndPaint();
    FGraphics = nullptr;
}

void TPDFRenderingInterpreter::InitializeGraphics()
{
    if (!FGraphics)
        return;
    // Paths reach the canvas already mapped to device pixels; a transform left on the canvas would
    // be applied on top of that.
    FGraphics->ResetWorldTransform();
    FGraphics->SetSmoothing(true);
    FGraphics->SetInterpolation(TCanvasInterpolation::HighQuality);
}

void TPDFRenderingInterpreter::Initialize()
{
    // Path, clip, font and text layer state of an earlier drawing is dropped before the new canvas
    // is taken.
    ClearPaths();
    FPathClipped = false;
    FPendingClipRule.reset();
    FRegionStack.clear();
    FCurrentClipRegion.reset();
    FAppliedClipCanvas = nullptr;
    FCurrentFont = {};
    FSemitransparentTextBitmap.reset();
    FSemitransparentTextCanvas.reset();
    FPrevGraphics = nullptr;
    CreateGraphics();
    InitializeGraphics();
    // Read after painting has begun and before UpdateClip replaces the canvas's clip. UpdateClip
    // starts from this region each time, so it must not be read again later in the page.
    FInitialClipRegion = FGraphics ? FGraphics->GetClip() : TCanvasRegion();
    // The base class goes first: UpdateClip needs FClipBounds and UpdateBrushes needs
    // FGraphicsState.
    TPDFCustomCommandInterpreter::Initialize();
    UpdateClip();
    UpdateBrushes();
}

void TPDFRenderingInterpreter::Finalize()
{
    // A text layer that is still open is closed while the canvas is still painting, since
    // DestroyGraphics ends painting and drops the pointer.
    EndSemitransparentText();
    DestroyGraphics();
    ClearPaths();
    FRegionStack.clear();
}

// ---------------------------------------------------------------------------------------
// Path construction: points stay in user space until a painting operator.

TPDFGraphicsPath* TPDFRenderingInterpreter::GetLastPath()
{
    // Null means that no figure has been started; lines, curves and closes that come before one
    // are then ignored.
    return FPaths.empty() ? nullptr : FPaths.back().get();
}

void TPDFRenderingInterpreter::ForgetClippedPath()
{
    // A path already used by W and never painted or ended: content that starts another one
    // without n means a new path, not a longer one.
    if (FPathClipped) {
        ClearPaths();
        FPathClipped = false;
    }
}

bool TPDFRenderingInterpreter::AcceptPathElement()
{
    // Figures and segments share one count. Adding a figure calls ForgetClippedPath first, because
    // that may reset the count to zero.
    if (FPathElementCount < MaxPathElements) {
        ++FPathElementCount;
        return true;
    }
    // The count goes on rising past the cap, so the comparison is true once per path and the
    // warning is not repeated until ClearPaths resets the count.
    if (FPathElementCount++ == MaxPathElements)
        PDFWarn("path", "The path has more than " + std::to_string(MaxPathElements) + " segments; the rest is left out.");
    return false;
}

void TPDFRenderingInterpreter::ClearPaths()
{
    FPaths.clear();
    FPathElementCount = 0;
    FPathsTransformed = false;
}

void TPDFRenderingInterpreter::BeginPath(TPointF point)
{
    // When a figure is refused at the cap, its segments are refused too, since the count stays
    // past the cap until the path is cleared. They cannot attach themselves to the figure before
    // it.
    ForgetClippedPath();
    if (AcceptPathElement())
        FPaths.push_back(std::make_unique<TPDFGraphicsPath>(point));
}

void TPDFRenderingInterpreter::AppendPathLineSegment(TPointF point)
{
    TPDFGraphicsPath* path = GetLastPath();
    if (path && AcceptPathElement())
        path->AddSegment(std::make_unique<TPDFLineGraphicsPathSegment>(point));
}

void TPDFRenderingInterpreter::AppendPathBezierSegment(TPointF p2, TPointF p3)
{
    // The current end point serves as the curve's first control point, so it is read before the
    // segment is added.
    TPDFGraphicsPath* path = GetLastPath();
    if (path && AcceptPathElement())
        path->AddSegment(std::make_unique<TPDFBezierGraphicsPathSegment>(path->GetEndPoint(), p2, p3));
}

void TPDFRenderingInterpreter::AppendPathBezierSegment(TPointF p1, TPointF p2, TPointF p3)
{
    TPDFGraphicsPath* path = GetLastPath();
    if (path && AcceptPathElement())
        path->AddSegment(std::make_unique<TPDFBezierGraphicsPathSegment>(p1, p2, p3));
}

void TPDFRenderingInterpreter::AppendRectangle(float x, float y, float width, float height)
{
    ForgetClippedPath();
    if (AcceptPathElement())
        FPaths.push_back(std::make_unique<TPDFRectangularGraphicsPath>(x, y, width, height));
}

void TPDFRenderingInterpreter::ClosePath()
{
    if (TPDFGraphicsPath* path = GetLastPath())
        path->Close();
}

void TPDFRenderingInterpreter::TransformPaths()
{
    // The builder is given just the device matrix, so the CTM must be applied to the points before
    // FillPaths or StrokePaths. The points change in place, so this may run once per path; the
    // flag tells ClipByPaths not to map its copy a second time.
    const TPDFTransformationMatrix& ctm = FGraphicsState->FTransformMatrix;
    for (auto& path : FPaths)
        path->Transform(ctm);
    FPathsTransformed = true;
}

void TPDFRenderingInterpreter::RecreatePaths()
{
    // W written before its path (as some producers do) clips by the path that this painting
    // operator ends.
    if (FPendingClipRule && !FPaths.empty())
        ClipByPaths(*FPendingClipRule);
    // Dropped even when no path came, so that the rule does not clip by a later, unrelated path.
    // This and the clearing must follow ClipByPaths, which still needs FPaths and the transformed
    // flag.
    FPendingClipRule.reset();
    ClearPaths();
    FPathClipped = false;
}

TPDFGraphicsPathBuilder TPDFRenderingInterpreter::CreateBuilder() const
{
    const bool useRectangles = TPDFGraphicsPathBuilder::CanUseRectangles(FPaths, FGraphicsState->FTransformMatrix);
    return TPDFGraphicsPathBuilder(GetDeviceTransformationMatrix(), useRectangles, FAngle == 90 || FAngle == 270);
}

bool TPDFRenderingInterpreter::IsSmoothnessZero() const
{
    return FGraphicsState->FParameters->FSmoothnessTolerance == 0;
}

// ---------------------------------------------------------------------------------------
// Filling

void TPDFRenderingInterpreter::FillPaths(bool nonzero)
{
    if (!FGraphics || FPaths.empty())
        return;
    const TPDFGraphicsPathBuilder builder = CreateBuilder();
    const TCanvasPath path =
        builder.CreatePath(FPaths, nonzero ? TCanvasFillRule::Winding : TCanvasFillRule::Alternate);
    // The bounds are those of the device path, since a pattern brush is made for the area it must
    // cover. A null brush means that there is nothing to paint.
    const TBrush brush = GetPaintBrush(false, PDFGetPathBounds(path));
    if (!brush)
        return;
    // Axis-aligned edges are drawn without anti-aliasing so that rules and cells stay crisp.
    const bool crisp = builder.GetUseRectangularGraphicsPath() && IsSmoothnessZero() &&
                       std::all_of(FPaths.begin(), FPaths.end(), [](const auto& p) { return p->IsFlat(true); });
    // Both settings are read before either is changed, so that the guard can put them back for
    // later drawing, also when drawing throws.
    const bool smoothing = FGraphics->GetSmoothing();
    const TCanvasInterpolation interpolation = FGraphics->GetInterpolation();
    if (crisp)
        FGraphics->SetSmoothing(false);
    // Pattern pictures are made at the device's resolution: the finest filter would only
    // cost time.
    if (brush->IsTexture())
        FGraphics->SetInterpolation(TCanvasInterpolation::Bilinear);
    TPDFScopeGuard restore([&] {
        FGraphics->SetSmoothing(smoothing);
        FGraphics->SetInterpolation(interpolation);
    });
    PerformRendering(PDFGetPathBounds(path), [&] { FGraphics->FillPath(path, *brush); });
}

// ---------------------------------------------------------------------------------------
// Stroking

void TPDFRenderingInterpreter::StrokePaths()
{
    if (!FGraphics || FPaths.empty())
        return;
    const TPDFGraphicsPathBuilder builder = CreateBuilder();
    // Null when the stroking colour is a pattern; that brush depends on the area and is made for
    // each stroke.
    TBrush brush = FStrokingBrush;
    if (!brush) {
        // The pattern must cover the path and the pen around it, miters included.
        const TPDFGraphicsStateParameters& state = *FGraphicsState->FParameters;
        const TPDFTransformationMatrix& m = FGraphicsState->FTransformMatrix;
        // Estimates how far the pen can reach from the path, in pixels. A width of 2 at scale 1
        // under the identity matrix with miter limit 10 gives 20, and the bounds grow by 22 on
        // each side. A reach that is not finite falls back to a very large margin.
        const double reach = state.FLineWidth * FParameters.ScaleFactor *
                             std::max(std::fabs(m.a) + std::fabs(m.c), std::fabs(m.b) + std::fabs(m.d)) *
                             std::max(1.0, std::isfinite(state.FMiterLimit) ? state.FMiterLimit : 1.0);
        const TRectF bounds = PDFGetPathBounds(builder.CreatePath(FPaths, TCanvasFillRule::Winding));
        brush = CreatePatternBrush(true, PDFInflateRect(bounds, std::isfinite(reach) ? reach + 2 : 1e6));
    }
    if (!brush)
        return;
    // The original setting is also handed to StrokeSubpath, which returns to it for pens thinner
    // than a pixel.
    const bool smoothing = FGraphics->GetSmoothing();
    const bool crisp = builder.GetUseRectangularGraphicsPath() && IsSmoothnessZero() &&
                       std::all_of(FPaths.begin(), FPaths.end(), [](const auto& p) { return p->IsFlat(false); });
    if (crisp)
        FGraphics->SetSmoothing(false);
    TPDFScopeGuard restore([&] { FGraphics->SetSmoothing(smoothing); });
    // A lone point closed on itself shows as a dot under round caps only.
    const bool dots = FGraphicsState->FParameters->FLineCapStyle == lcsRound;
    for (const auto& subpath : FPaths)
        if (!subpath->FSegments.empty() || (dots && subpath->FIsClosed))
            StrokeSubpath(*subpath, builder, smoothing, *brush);
}

TCanvasPen TPDFRenderingInterpreter::CreatePen(const TCanvasBrush& brush, double width) const
{
    const TPDFGraphicsStateParameters& state = *FGraphicsState->FParameters;
    TCanvasPen pen;
    pen.Brush = brush;
    pen.Width = width;
    pen.Cap = ToCanvasCap(state.FLineCapStyle);
    pen.Join = ToCanvasJoin(state.FLineJoinStyle);
    pen.MiterLimit = state.FMiterLimit;
    return pen;
}

void TPDFRenderingInterpreter::StrokeSubpath(const TPDFGraphicsPath& subpath, const TPDFGraphicsPathBuilder& builder,
                                             bool smoothing, const TCanvasBrush& brush)
{
    const TPDFGraphicsStateParameters& state = *FGraphicsState->FParameters;
    const TPDFTransformationMatrix& m = FGraphicsState->FTransformMatrix;
    const double scale = FParameters.ScaleFactor;
    const double lineWidth = state.FLineWidth;

    // The direction of the first segment sets one pen width for the whole subpath. Without
    // segments both points coincide, atan2 gives 0, and the direction is the rotation angle alone.
    TPointF start = subpath.FStartPoint;
    TPointF firstEnd = subpath.FSegments.empty() ? start : subpath.FSegments.front()->FEndPoint;
    const double theta =
        NormalizeAngle(std::atan2(double(firstEnd.Y) - start.Y, double(firstEnd.X) - start.X) + GetRotationAngle());
    auto lengthAt = [&](double angle) { return LinearLength(m, std::cos(angle), std::sin(angle)); };
    const double length = lengthAt(theta);
    // Widths below 0.1, zero included, become a pen of exactly one pixel. The test is on the
    // unscaled width, so 0.09 stays one pixel at high magnification. Otherwise a width of 1.5 with
    // length 2 and scale 1 gives 3 pixels.
    auto penWidthAt = [&](double l) { return lineWidth < 0.1 ? 1.0 : l * lineWidth * scale; };
    const double penWidth = penWidthAt(length);
    // Dash lengths are multiples of this width, in user units.
    const double referenceWidth = lineWidth < 0.1 ? 1 / (length * scale) : lineWidth;

    TCanvasPen pen = CreatePen(brush, penWidth);
    if (state.FLineStyle && state.FLineStyle->IsDashed()) {
        // A copy, because the entries may be adjusted below while the line style stays in the
        // graphics state.
        std::vector<double> pattern = state.FLineStyle->FPattern;
        // With round or square caps a zero dash is drawn one pen width long, and the gap gives up
        // one unit for it. At width 1, [0 5] becomes a dash of 1 and a gap of 4, so the period
        // stays 5.
        if (pattern.size() == 2 && pattern[0] == 0)
            pattern[1] -= 1;
        std::vector<double> dashes;
        for (double entry : pattern) {
            // The pen measures dashes in pen widths. With width 2, length 1 and scale 1, an entry
            // of 6 becomes 3, which the 2 pixel pen draws as 6 pixels. For a hairline with length
            // times scale equal to 4, the reference is 0.25, and 6 becomes 24 widths of one pixel.
            if (entry > 0)
                dashes.push_back(entry / referenceWidth);
            else if (state.FLineCapStyle != lcsButt)
                dashes.push_back(1);
        }
        // A single entry stands for both dash and gap: [3] means 3 on and 3 off.
        if (dashes.size() == 1)
            dashes.push_back(dashes[0]);
        // A pattern repeating within a pixel looks solid, and drawing its millions of dashes
        // along a long line would take for ever.
        double period = 0;
        for (double dash : dashes)
            period += dash;
        // The period is in pen widths, so the product is in pixels: dashes of 0.2 and 0.2 under a
        // 1 pixel pen repeat every 0.4 pixels, and the line is drawn solid. An empty list has
        // period 0 and is solid too.
        const bool usable = std::isfinite(period) && period * penWidth >= 1;
        if (usable) {
            pen.DashPattern = std::move(dashes);
            pen.DashOffset = state.FLineStyle->FPhase;
        }
    }

    // Round and square caps of open lines under a strongly anisotropic matrix are drawn by
    // lengthening the line, since the pen's caps follow the narrow direction.
    std::unique_ptr<TPDFGraphicsPath> adjusted;
    // A figure that returns to its starting point counts as closed even without a close operator,
    // since it has no free ends to lengthen.
    const bool open = !subpath.FIsClosed && !(subpath.GetEndPoint() == subpath.FStartPoint);
    const double across = LinearLength(m, std::sin(theta), std::cos(theta));
    // A matrix that flattens the first segment's direction gives length 0, so the ratio is not
    // formed. With a = 1, d = 3 and a horizontal first segment the factor is 3, enough for the cap
    // adjustment below.
    const double widthFactor = length == 0 ? across : across / length;
    TCanvasPath path(TCanvasFillRule::Winding);
    if (open && (state.FLineCapStyle == lcsRound || state.FLineCapStyle == lcsProjectingSquare)) {
        if (widthFactor > 2) {
            // A copy is lengthened, so the points in FPaths stay as they are for a clip made later
            // from the same path.
            adjusted = subpath.Clone();
            // Half the line width, stretched by the factor: width 1 and factor 3 move each end
            // outward by 1.5 units.
            const double extension = referenceWidth * widthFactor * 0.5;
            auto extend = [&](TPointF& moved, TPointF fixed) {
                double dx = double(moved.X) - fixed.X, dy = double(moved.Y) - fixed.Y;
                double d = std::hypot(dx, dy);
                // Coinciding points have no direction, and dividing by their distance would give
                // NaN.
                if (d > 0)
                    moved = {static_cast<float>(moved.X + dx / d * extension), static_cast<float>(moved.Y + dy / d * extension)};
            };
            // There is at least one segment here, because StrokePaths passes a figure without
            // segments only when it is closed. Only flat end segments are lengthened; a curve at
            // either end keeps its end point.
            auto& segments = adjusted->FSegments;
            if (segments.front()->GetFlat())
                extend(adjusted->FStartPoint, segments.front()->FEndPoint);
            if (segments.back()->GetFlat()) {
                // With a single segment the start may have been moved already, but outward along
                // the same line, so the direction still holds.
                TPointF from = segments.size() > 1 ? segments[segments.size() - 2]->FEndPoint : adjusted->FStartPoint;
                extend(segments.back()->FEndPoint, from);
            }
        }
    } else if (subpath.IsRectangular() && (widthFactor <= 0.5 || widthFactor >= 2)) {
        // Each edge of a rectangle is as thick as the line width mapped across it: horizontal
        // edges by the vertical scale, vertical edges by the horizontal one. Each pair is
        // lengthened by half the other's thickness so that the corners are filled.
        const auto& rect = static_cast<const TPDFRectangularGraphicsPath&>(subpath).FRectangle;
        // With a = 4, d = 1, width 1, scale 1 and no rotation, horizontal edges are 1 pixel thick
        // and vertical ones 4. The horizontal edges then grow by 2 at each end and the vertical
        // ones by 0.5.
        const double horizontal = penWidthAt(lengthAt(GetRotationAngle() + std::numbers::pi / 2));
        const double vertical = penWidthAt(lengthAt(GetRotationAngle()));
        // Divided by the scale because these offsets are added to points that the device matrix
        // has yet to map.
        const float dx = static_cast<float>(vertical / (2 * scale));
        const float dy = static_cast<float>(horizontal / (2 * scale));
        const TPDFTransformationMatrix device = GetDeviceTransformationMatrix();
        auto line = [&](TPointF a, TPointF b, double width) {
            TPointF da = device.TransformPoint(a), db = device.TransformPoint(b);
            TCanvasPen edge = pen;
            edge.Width = width;
            // The edges already reach over the corners, so a cap of the state's own style would
            // stick out beyond them.
            edge.Cap = TCanvasLineCap::Flat;
            FGraphics->DrawLine({da.X, da.Y}, {db.X, db.Y}, edge);
        };
        // Built for its bounds only; the edges are drawn one by one instead of stroking this path.
        builder.AppendPath(path, subpath);
        const TRectF bounds = PDFGetPathBounds(path);
        const double margin = std::max(horizontal, vertical);
        PerformRendering(PDFInflateRect(bounds, margin), [&] {
            line({rect.Left - dx, rect.Bottom}, {rect.Right + dx, rect.Bottom}, horizontal);
            line({rect.Left - dx, rect.Top}, {rect.Right + dx, rect.Top}, horizontal);
            line({rect.Left, rect.Bottom - dy}, {rect.Left, rect.Top + dy}, vertical);
            line({rect.Right, rect.Bottom - dy}, {rect.Right, rect.Top + dy}, vertical);
        });
        // Stroking the whole rectangle as well would give every edge the wider pen.
        return;
    }

    if (path.IsEmpty())
        builder.AppendPath(path, adjusted ? *adjusted : subpath);
    const TRectF bounds = PDFGetPathBounds(path);
    // Both extents must be tiny for the figure to be left out, so a long horizontal or vertical
    // line, with no extent one way, is still drawn.
    if (bounds.Right - bounds.Left < 0.08f && bounds.Bottom - bounds.Top < 0.08f)
        return;
    // A pen below one pixel goes back to the caller's smoothing even among crisp edges. Hairlines
    // are exactly 1 wide and keep the crisp setting. The setting is put back afterwards for the
    // next subpath.
    const bool current = FGraphics->GetSmoothing();
    if (penWidth < 1)
        FGraphics->SetSmoothing(smoothing);
    PerformRendering(PDFInflateRect(bounds, penWidth), [&] { FGraphics->StrokePath(path, pen); });
    FGraphics->SetSmoothing(current);
}

// ---------------------------------------------------------------------------------------
// Clipping

void TPDFRenderingInterpreter::ClipPaths(bool nonzero)
{
    if (FPaths.empty()) {
        // Kept until RecreatePaths, which applies it if a path has been built by then.
        FPendingClipRule = nonzero;
        return;
    }
    ClipByPaths(nonzero);
}

void TPDFRenderingInterpreter::ClipByPaths(bool nonzero)
{
    // The clip is made from a mapped copy: a painting operator that follows W in the same
    // path (W f) still fills the path itself.
    TPDFGraphicsPaths mapped;
    mapped.reserve(FPaths.size());
    for (const auto& path : FPaths) {
        mapped.push_back(path->Clone());
        if (!FPathsTransformed)
            mapped.back()->Transform(FGraphicsState->FTransformMatrix);
    }
    const TPDFGraphicsPathBuilder builder = CreateBuilder();
    TCanvasRegion region;
    // A lone rectangle that can stay axis-aligned becomes a rectangular region directly, without
    // going through a path.
    if (builder.GetUseRectangularGraphicsPath() && mapped.size() == 1 && mapped[0]->IsRectangular())
        region = TCanvasRegion::FromRect(builder.GetDeviceRectangle(static_cast<const TPDFRectangularGraphicsPath&>(*mapped[0])));
    else
        region = TCanvasRegion::FromPath(builder.CreatePath(mapped, nonzero ? TCanvasFillRule::Winding : TCanvasFillRule::Alternate));
    // The intersection goes into a new region because saved states share the old one; changing it
    // in place would also change the clip that Q brings back.
    if (FCurrentClipRegion) {
        auto intersection = std::make_shared<TCanvasRegion>(*FCurrentClipRegion);
        intersection->Intersect(region);
        FCurrentClipRegion = std::move(intersection);
    } else {
        FCurrentClipRegion = std::make_shared<const TCanvasRegion>(std::move(region));
    }
    FPathClipped = true;
    UpdateClip();
}

void TPDFRenderingInterpreter::UpdateClip()
{
    if (!FGraphics)
        return;
    // Built from the initial clip each time, not from the canvas's present clip, because
    // intersecting can only shrink a region and a restore must be able to widen it again.
    TCanvasRegion region = FInitialClipRegion;
    region.Intersect(TCanvasRegion::FromRect(FClipBounds));
    if (FCurrentClipRegion)
        region.Intersect(*FCurrentClipRegion);
    FGraphics->SetClip(region);
    FClipRegion = std::move(region);
    // These three record what the canvas now has; RestoreState compares them to decide whether the
    // clip must be set again.
    FAppliedClipRegion = FCurrentClipRegion;
    FAppliedClipBounds = GetClipBounds();
    FAppliedClipCanvas = FGraphics;
}

// ---------------------------------------------------------------------------------------
// Save and restore

void TPDFRenderingInterpreter::SaveState()
{
    // The base class decides whether the save takes place. Pushing only when its depth grew keeps
    // both stacks paired.
    const int depth = GetStateStackDepth();
    TPDFCustomCommandInterpreter::SaveState();
    if (GetStateStackDepth() > depth)
        FRegionStack.push_back({FNonStrokingBrush, FStrokingBrush, FCurrentClipRegion});
}

void TPDFRenderingInterpreter::RestoreState()
{
    const int depth = GetStateStackDepth();
    TPDFCustomCommandInterpreter::RestoreState();
    // A Q without a matching q leaves the depth unchanged, and then the current brushes and clip
    // stay in force.
    if (GetStateStackDepth() >= depth || FRegionStack.empty())
        return;
    TSavedRenderState saved = std::move(FRegionStack.back());
    FRegionStack.pop_back();
    FNonStrokingBrush = std::move(saved.NonStrokingBrush);
    FStrokingBrush = std::move(saved.StrokingBrush);
    FCurrentClipRegion = std::move(saved.ClipRegion);
    // A q ... Q that set no clip leaves the canvas's clip as it is.
    if (FAppliedClipCanvas != FGraphics || FAppliedClipRegion != FCurrentClipRegion ||
        !(FAppliedClipBounds == GetClipBounds()))
        UpdateClip();
}

// ---------------------------------------------------------------------------------------
// Brushes

void TPDFRenderingInterpreter::SetColorForNonStrokingOperations(TPDFColor* color)
{
    if (FInUncolouredGlyph)
        return;
    TPDFCustomCommandInterpreter::SetColorForNonStrokingOperations(color);
    UpdateBrushes();
}

void TPDFRenderingInterpreter::SetColorForStrokingOperations(TPDFColor* color)
{
    if (FInUncolouredGlyph)
        return;
    TPDFCustomCommandInterpreter::SetColorForStrokingOperations(color);
    UpdateBrushes();
}

void TPDFRenderingInterpreter::SetColorSpaceForNonStrokingOperations(TPDFCustomColorSpace* space)
{
    if (!FInUncolouredGlyph)
        TPDFCustomCommandInterpreter::SetColorSpaceForNonStrokingOperations(space);
}

void TPDFRenderingInterpreter::SetColorSpaceForStrokingOperations(TPDFCustomColorSpace* space)
{
    if (!FInUncolouredGlyph)
        TPDFCustomCommandInterpreter::SetColorSpaceForStrokingOperations(space);
}

void TPDFRenderingInterpreter::ApplyGraphicsStateParameters(TPDFObject* parameters)
{
    // Compared as a byte, so an alpha change too small to alter the byte keeps the open text
    // layer.
    const uint8_t alpha = GetFillAlphaByte();
    TPDFCustomCommandInterpreter::ApplyGraphicsStateParameters(parameters);
    // Alpha and the transfer function are built into the brushes, so new parameters take effect
    // only after a rebuild.
    UpdateBrushes();
    // A new fill alpha inside a text object starts a new semitransparent layer.
    if (FPrevGraphics && alpha != GetFillAlphaByte()) {
        // There is one set of layer fields, so the open layer must end before the next one begins.
        EndSemitransparentText();
        BeginSemitransparentText();
    }
}

void TPDFRenderingInterpreter::UpdateBrushes()
{
    const TPDFGraphicsStateParameters& state = *FGraphicsState->FParameters;
    FNonStrokingBrush = CreateBrush(FGraphicsState->FNonStrokingColorSpace.Get(), FGraphicsState->FNonStrokingColor.Get(),
                                    state.FNonStrokingColorAlpha);
    FStrokingBrush = CreateBrush(FGraphicsState->FStrokingColorSpace.Get(), FGraphicsState->FStrokingColor.Get(),
                                 state.FStrokingColorAlpha);
}

TPDFRenderingInterpreter::TBrush TPDFRenderingInterpreter::CreateBrush(const TPDFCustomColorSpace* space,
                                                                       const TPDFColor* color, double alpha)
{
    // Pattern colours are painted by pattern brushes, which need the pattern's cell or
    // shading drawn first; until a pattern can be drawn it paints nothing. A pattern name
    // the resources lack is no colour either.
    if ((color && color->FPattern) || dynamic_cast<const TPDFPatternColorSpace*>(space))
        return nullptr;
    // Without a colour the paint is opaque black.
    if (!color)
        return GetSolidBrush({255, 0, 0, 0});
    // Colours arrive in their device family (grey, RGB or CMYK components).
    const TPDFARGBColor rgb(*color);
    // Alpha is cut off where colour components are rounded: an alpha of 0.5 gives 127, a component
    // of 0.5 gives 128. An alpha that is not finite counts as opaque.
    const double a = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    TCanvasColor device{static_cast<std::uint8_t>(std::trunc(a * 255)), ToByte(rgb.FRed), ToByte(rgb.FGreen),
                        ToByte(rgb.FBlue)};
    // The transfer function maps the three colour channels by index and leaves alpha alone.
    if (const TPDFTransfer* transfer = FGraphicsState->FParameters->FTransfer.get())
        device = {device.A, transfer->Map(0, device.R), transfer->Map(1, device.G), transfer->Map(2, device.B)};
    return GetSolidBrush(device);
}

TPDFRenderingInterpreter::TBrush TPDFRenderingInterpreter::GetSolidBrush(TCanvasColor color)
{
    // A new key starts with a null pointer, which is filled in at once. Later requests for the
    // same ARGB value share that brush, so frequent rebuilds with unchanged colours create no new
    // ones.
    auto [entry, added] = FSolidBrushCache.try_emplace(color.ToARGB());
    if (added)
        entry->second = std::make_shared<const TCanvasBrush>(TCanvasBrush::Solid(color));
    return entry->second;
}

} // namespace quillan
