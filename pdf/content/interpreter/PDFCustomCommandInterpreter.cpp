/*
 * Runs the drawing commands of a page against a current graphics state and hands text, images and
 * paths to drawing methods that put them on a target. Export on a page locks it, ExportAndPack
 * gathers bounds, rotation, layers and annotations, and Export on a command list resets the shared
 * state, executes the commands and then draws the annotations. Commands call back into the
 * interpreter to change FGraphicsState, the stack behind it or the text matrices, or to paint
 * forms, whose own commands run through the same loop. Forms must leave the state stack as they
 * found it, so the stack lock, skipped-save count and form stack are changed and put back
 * together. Page geometry uses two steps: a matrix turns the page and moves it to the origin, then
 * a device matrix scales it and flips the y axis.
 */
#include "PDFCustomCommandInterpreter.h"

#include "pdf/common/PDFScopeGuard.h"

#include "pdf/content/commands/PDFCommandStreamParser.h"

#include "pdf/content/images/PDFDocumentImage.h"
#include "pdf/document/PDFDocumentState.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFOptionalContent.h"
#include "pdf/document/PDFPage.h"
#include "pdf/fonts/PDFFont.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quillan {

namespace {

// trunc for a size in pixels; a value outside the range (or not a number) cannot be a size.
int32_t TruncateToPixels(double value)
{
    // Casting a double that does not fit int32_t is undefined behaviour, so every case outside the
    // range is answered before the cast. 612.9 gives 612, while -3, infinity and NaN give 0.
    if (!std::isfinite(value) || value <= 0)
        return 0;
    if (value >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

bool IsFinite(const TPDFTransformationMatrix& m)
{
    return std::isfinite(m.a) && std::isfinite(m.b) && std::isfinite(m.c) && std::isfinite(m.d) && std::isfinite(m.e) &&
           std::isfinite(m.f);
}

// Widens to double before subtracting, so that close float coordinates lose no further precision
// in the difference.
double Distance(TPointF a, TPointF b)
{
    return std::hypot(double(a.X) - b.X, double(a.Y) - b.Y);
}

} // namespace

// The document state supplies the starting rotation; without one, Angle keeps its default value.
TPDFExportParameters::TPDFExportParameters(TPDFDocumentState* state) : FDocumentState(state)
{
    if (state)
        Angle = state->GetRotationAngle();
}

TPDFCustomCommandInterpreter::TPDFCustomCommandInterpreter() : FGraphicsState(std::make_unique<TPDFGraphicsState>())
{
}

TPDFCustomCommandInterpreter::~TPDFCustomCommandInterpreter() = default;

// ---------------------------------------------------------------------------------------
// Entry points

void TPDFCustomCommandInterpreter::Export(TPDFPage* page, const TPDFExportParameters& parameters)
{
    // Opened before the page is locked, so warnings raised while its data is being read are
    // collected too, not just those from drawing.
    TPDFWarningScope warnings(parameters.Warnings);
    if (page)
        page->LockAndExecute([&] { ExportAndPack(page, parameters); }, false);
}

// Prepares what the command run needs from the page. FAngle and FOptionalContent are set here and
// survive the reset in Export on the command list, which replaces FParameters and the graphics
// state.
void TPDFCustomCommandInterpreter::ExportAndPack(TPDFPage* page, const TPDFExportParameters& parameters)
{
    if (!page)
        return;
    FParameters = parameters;
    FParameters.Bounds = page->GetBounds();
    // A page without a repository, or a catalog of another type, leaves FOptionalContent null, and
    // then IsOptionalContentVisible treats all layers as visible.
    auto* catalog = page->GetRepository() ? dynamic_cast<TPDFCatalog*>(page->GetRepository()->GetCatalog()) : nullptr;
    FOptionalContent = catalog ? catalog->GetOptionalContent() : nullptr;
    FAngle = page->CalculateRotationAngle(parameters.Angle);
    FCancelled = false;
    if (IsCancelled())
        return;
    TPDFPtr<TPDFPageData> data = page->GetData();
    if (!data)
        return;
    if (!IsCancelled()) {
        TPDFCommandListPtr commands = PDFGetPageCommands(*data);
        TPDFExportParameters pageParameters = FParameters;
        // Annotations given by the caller take precedence; the page's own are loaded just when
        // that list is empty and this interpreter draws annotations.
        if (pageParameters.Annotations.empty() && GetDrawsAnnotations()) {
            try {
                // A failure here costs the annotations but not the page: the list stays empty and
                // DoExport runs the content alone.
                pageParameters.Annotations = data->GetAnnotations();
            } catch (const EPDFException& error) {
                PDFWarn("annotations", error);
            }
        }
        Export(*commands, pageParameters);
    }
    // Reached after a cancelled run as well, because cancellation makes Export return early
    // instead of throwing.
    AfterExportPage(page);
}

void TPDFCustomCommandInterpreter::Export(const TPDFCommandList& commands, const TPDFExportParameters& parameters)
{
    FParameters = parameters;
    // Cancellation is asked for afresh in every run; a latched value from an earlier export would
    // stop this one before its first command.
    FCancelled = false;
    FFormCount = 0;
    FFormStack.clear();
    FMarkedContentHidden.clear();
    FHiddenDepth = 0;
    // Every export starts from the initial state: what an unbalanced page left behind (an
    // odd colour, a clip, saved states) must not leak into the next page.
    FGraphicsState = std::make_unique<TPDFGraphicsState>();
    FGraphicsStateStack.clear();
    FGraphicsStateStackLock = 0;
    FSkippedSaves = 0;
    FTilingTransformMatrixStack.clear();
    FFormCommands.clear();
    TPDFWarningScope warnings(parameters.Warnings);
    // Declared after the warning scope and therefore destroyed before it, so AfterExport can still
    // report warnings. It is in place before BeforeExport, so AfterExport runs even if that call
    // or a command throws. The parsed form lists are dropped first.
    TPDFScopeGuard finish([this] {
        FFormCommands.clear();
        AfterExport();
    });
    BeforeExport();
    DoExport(commands);
}

void TPDFCustomCommandInterpreter::DoExport(const TPDFCommandList& commands)
{
    if (FParameters.Annotations.empty()) {
        ExecuteCommand(commands);
        return;
    }
    // Annotations are drawn in the page's initial state: a clip, colour or matrix that the
    // content set without q, or left saved, must not reach them (pages often end with a clip).
    const size_t depth = FGraphicsStateStack.size();
    // This save sits beneath whatever the content pushes. Content that ends with two open q leaves
    // three states above depth, and the loop below pops all three before the annotations are
    // drawn.
    SaveState();
    ExecuteCommand(commands);
    while (FGraphicsStateStack.size() > depth) {
        const size_t before = FGraphicsStateStack.size();
        const int skipped = FSkippedSaves;
        RestoreState();
        // RestoreState does nothing once the stack is down to its lock. When neither the stack nor
        // the skipped count has moved, another turn would change nothing and the loop would never
        // end.
        if (FGraphicsStateStack.size() == before && FSkippedSaves == skipped)
            break;
    }
    ExportAnnotation();
}

// The answer is latched: after the first true, the callback is not asked again and the run stays
// cancelled until the next export. A nested interpreter also stops when its outer one does.
bool TPDFCustomCommandInterpreter::IsCancelled()
{
    if (!FCancelled && ((FParameters.CancelCallback && FParameters.CancelCallback()) ||
                        (FOuterInterpreter && FOuterInterpreter->IsCancelled())))
        FCancelled = true;
    return FCancelled;
}

// ---------------------------------------------------------------------------------------
// Page set-up and geometry

void TPDFCustomCommandInterpreter::Initialize()
{
    const double s = FParameters.ScaleFactor;
    const TRectF& bounds = FParameters.Bounds;
    const double w = std::fabs(double(bounds.Right) - bounds.Left);
    const double h = std::fabs(double(bounds.Top) - bounds.Bottom);
    FBoundsOffset = GetBoundsOffset();
    TPointF corner1, corner2;
    // A quarter turn swaps width and height. For bounds 0, 0, 200, 100 at scale 2 and a zero
    // bounds offset, the size is 200 by 400 pixels. The turned page lies below the x axis, from y
    // = 0 down to -200, so the y flip alone brings it to 0 to 400.
    if (FAngle == 90 || FAngle == 270) {
        FActualSize = {TruncateToPixels(h * s), TruncateToPixels(w * s)};
        corner1 = {0, 0};
        corner2 = {static_cast<float>(h), static_cast<float>(-w)};
    } else {
        FActualSize = {TruncateToPixels(w * s), TruncateToPixels(h * s)};
        // Here the page lies above the x axis, so the flipped y needs the page height added. With
        // the same 200 by 100 page at scale 2, y = 100 maps to -200 + 200 = 0 and y = 0 maps to
        // 200. This must precede InitializeClipBounds, which reads the offset through
        // ToDevicePoint.
        FBoundsOffset.Y = static_cast<float>(FBoundsOffset.Y + h * s);
        corner1 = {0, static_cast<float>(h)};
        corner2 = {static_cast<float>(w), 0};
    }
    InitializeClipBounds(corner1, corner2);
    InitializeTransformMatrix();

    const TPDFTransformationMatrix& ctm = FGraphicsState->FTransformMatrix;
    TPointF lowerLeft = ctm.TransformPoint({bounds.Left, bounds.Bottom});
    TPointF upperRight = ctm.TransformPoint({bounds.Right, bounds.Top});
    // The page matrix may turn the box over, so the transformed corners are sorted before the four
    // points are built from them.
    float left = std::min(lowerLeft.X, upperRight.X), right = std::max(lowerLeft.X, upperRight.X);
    float bottom = std::min(lowerLeft.Y, upperRight.Y), top = std::max(lowerLeft.Y, upperRight.Y);
    FTransformedBoundingBox = {TPointF{left, bottom}, TPointF{right, bottom}, TPointF{right, top}, TPointF{left, top}};
    FTilingTransformMatrix = ctm;
}

void TPDFCustomCommandInterpreter::InitializeClipBounds(TPointF topLeft, TPointF bottomRight)
{
    // The corners are already in turned page space, so the device matrix alone is applied to them.
    // The y flip can exchange upper and lower, hence the minimum and maximum below.
    TPointF a = ToDevicePoint(topLeft);
    TPointF b = ToDevicePoint(bottomRight);
    FClipBounds = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
}

// Replaces the current matrix instead of multiplying into it, so ExportAnnotation can call it for
// one annotation after another and begin from the same page matrix.
void TPDFCustomCommandInterpreter::InitializeTransformMatrix()
{
    const TRectF& bounds = FParameters.Bounds;
    const double l = bounds.Left, r = bounds.Right, b = bounds.Bottom, t = bounds.Top;
    TPDFTransformationMatrix& ctm = FGraphicsState->FTransformMatrix;
    switch (FAngle) {
    case 90:
        // Subtracts the page corner as part of the turn. A point (x, y) becomes (y - b, l - x), so
        // on a page with l = 0, b = 0 and r = 200 the corner (200, 0) goes to (0, -200). The other
        // cases move the turned page to an axis in the same way.
        ctm = TPDFTransformationMatrix(0, -1, 1, 0, -b, l);
        break;
    case 180:
        ctm = TPDFTransformationMatrix(-1, 0, 0, -1, r, t);
        break;
    case 270:
        ctm = TPDFTransformationMatrix(0, 1, -1, 0, t, -r);
        break;
    default:
        ctm = TPDFTransformationMatrix(1, 0, 0, 1, -l, -b);
        break;
    }
}

TPDFTransformationMatrix TPDFCustomCommandInterpreter::GetDeviceTransformationMatrix() const
{
    // The negative d turns the upward y axis of the page into the downward one of the device.
    // FBoundsOffset carries the shift that Initialize worked out for the angle.
    const double s = FParameters.ScaleFactor;
    return TPDFTransformationMatrix(s, 0, 0, -s, FBoundsOffset.X, FBoundsOffset.Y);
}

double TPDFCustomCommandInterpreter::GetRotationAngle() const
{
    return FAngle * std::numbers::pi / 180;
}

TPointF TPDFCustomCommandInterpreter::ToDevicePoint(TPointF point) const
{
    return GetDeviceTransformationMatrix().TransformPoint(point);
}

// Measures a box in device pixels after the given matrix. Edge lengths are used instead of a
// bounding rectangle, so a rotated box keeps its own width and height.
TSizeF TPDFCustomCommandInterpreter::TransformSize(const TPDFTransformationMatrix& matrix, const TRectF& box) const
{
    if (box.Right == box.Left || box.Top == box.Bottom)
        return {};
    TPointF corners[4] = {{box.Left, box.Top}, {box.Right, box.Top}, {box.Right, box.Bottom}, {box.Left, box.Bottom}};
    for (TPointF& corner : corners)
        corner = ToDevicePoint(matrix.TransformPoint(corner));
    double width = std::max(Distance(corners[0], corners[1]), Distance(corners[3], corners[2]));
    double height = std::max(Distance(corners[0], corners[3]), Distance(corners[1], corners[2]));
    // A very thin box still gets one pixel: 10 by 0.2 at scale 2 under an identity matrix gives 20
    // by 1. The upper limit keeps the value within float range.
    auto atLeastOne = [](double value) { return static_cast<float>(std::isfinite(value) ? std::clamp(value, 1.0, 1e30) : 1.0); };
    return {atLeastOne(width), atLeastOne(height)};
}

// ---------------------------------------------------------------------------------------
// Command execution

void TPDFCustomCommandInterpreter::ExecuteCommand(const TPDFCommandList& commands)
{
    for (const TPDFCommandPtr& command : commands) {
        // Asked before each command, so a cancelled run stops between commands and not inside one,
        // unless the command itself runs a form, whose loop asks as well.
        if (IsCancelled())
            return;
        // Just EPDFException is absorbed here; any other exception leaves the loop and unwinds
        // through the scope guards.
        try {
            command->Execute(*this);
        } catch (const EPDFException& error) {
            // One broken operator must not cost the rest of the page.
            PDFWarn(std::string("operator ") + std::string(command->GetName()), error);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Graphics state

void TPDFCustomCommandInterpreter::SaveState()
{
    // Saves past the limit are counted, not stored, so that q and Q still pair up. After three
    // skipped saves, the next three restores lower the count and the fourth pops a real state. A
    // non-zero count thus means that the stack is full.
    if (FGraphicsStateStack.size() >= MaxStateStackDepth) {
        ++FSkippedSaves;
        return;
    }
    auto saved = std::make_unique<TPDFGraphicsState>(*FGraphicsState);
    // RestoreState overwrites both text matrices with the current ones, so the saved copy does not
    // need to carry them.
    saved->FTextState.FTextMatrix = TPDFTransformationMatrix();
    saved->FTextState.FTextLineMatrix = TPDFTransformationMatrix();
    FGraphicsStateStack.push_back(std::move(saved));
}

void TPDFCustomCommandInterpreter::RestoreState()
{
    // States at or below the lock belong to whoever is running the form. A surplus Q inside a form
    // is ignored here instead of popping the caller's state.
    if (FGraphicsStateStack.size() <= FGraphicsStateStackLock)
        return;
    if (FSkippedSaves > 0) {
        --FSkippedSaves;
        return;
    }
    // The text matrices belong to the text object, not to the graphics state: a q ... Q
    // inside BT ... ET must not send the following text back to the origin.
    TPDFTransformationMatrix textMatrix = FGraphicsState->FTextState.FTextMatrix;
    TPDFTransformationMatrix textLineMatrix = FGraphicsState->FTextState.FTextLineMatrix;
    // The old state object is destroyed by this assignment, so a reference into FGraphicsState
    // held across a restore is dangling afterwards.
    FGraphicsState = std::move(FGraphicsStateStack.back());
    FGraphicsStateStack.pop_back();
    FGraphicsState->FTextState.FTextMatrix = textMatrix;
    FGraphicsState->FTextState.FTextLineMatrix = textLineMatrix;
}

void TPDFCustomCommandInterpreter::ModifyTransformationMatrix(const TPDFTransformationMatrix& matrix)
{
    // The new matrix comes first, so it acts on coordinates before the current one. With a current
    // shift of 10, a scale by 2 takes x = 3 to 6 and then to 16.
    TPDFTransformationMatrix result = TPDFTransformationMatrix::MultiplyMatrix(matrix, FGraphicsState->FTransformMatrix);
    // A matrix with a value that is not a number would poison every coordinate after it.
    if (IsFinite(result))
        FGraphicsState->FTransformMatrix = result;
}

void TPDFCustomCommandInterpreter::ApplyGraphicsStateParameters(TPDFObject* parameters)
{
    // Merges a parameter set into the current state. Just the values marked as assigned are
    // copied, so those the set does not mention keep what earlier commands gave them.
    auto* source = dynamic_cast<TPDFGraphicsStateParameters*>(parameters);
    if (!source)
        return;
    using P = TPDFGraphicsStateParameters;
    const P::TAssignedValues& assigned = source->FAssignedValues;
    P& target = *FGraphicsState->FParameters;
    if (assigned.Contains(P::gspStrokingColorAlpha))
        target.FStrokingColorAlpha = source->FStrokingColorAlpha;
    if (assigned.Contains(P::gspNonStrokingColorAlpha))
        target.FNonStrokingColorAlpha = source->FNonStrokingColorAlpha;
    if (assigned.Contains(P::gspLineCapStyle))
        target.FLineCapStyle = source->FLineCapStyle;
    if (assigned.Contains(P::gspLineJoinStyle))
        target.FLineJoinStyle = source->FLineJoinStyle;
    if (assigned.Contains(P::gspLineStyle))
        target.FLineStyle = source->FLineStyle;
    if (assigned.Contains(P::gspLineWidth))
        target.FLineWidth = source->FLineWidth;
    if (assigned.Contains(P::gspMiterLimit))
        target.FMiterLimit = source->FMiterLimit;
    if (assigned.Contains(P::gspSmoothnessTolerance))
        target.FSmoothnessTolerance = source->FSmoothnessTolerance;
    if (assigned.Contains(P::gspTextKnockout))
        target.FTextKnockout = source->FTextKnockout;
    if (assigned.Contains(P::gspRenderingIntent))
        target.FRenderingIntent = source->FRenderingIntent;
    if (assigned.Contains(P::gspSoftMask)) {
        target.FSoftMask = source->FSoftMask;
        // The mask is tied to the matrix in force when it is set. Later matrix changes move what
        // is painted but must not move the mask.
        target.FSoftMaskMatrix = FGraphicsState->FTransformMatrix;
    }
    if (assigned.Contains(P::gspBlendMode))
        target.FBlendMode = source->FBlendMode;
    if (assigned.Contains(P::gspTransfer))
        target.FTransfer = source->FTransfer;
    // The font has no assigned flag; its presence is the sign. Resources left from an earlier
    // SetTextFont belong to another font and are cleared.
    if (source->FFont) {
        TPDFTextState& text = FGraphicsState->FTextState;
        text.FFont = source->FFont;
        text.FFontSize = source->FFontSize;
        text.FFontResources = nullptr;
    }
}

void TPDFCustomCommandInterpreter::SetRenderingIntent(TPDFRenderingIntent intent)
{
    FGraphicsState->FParameters->FRenderingIntent = intent;
}

void TPDFCustomCommandInterpreter::SetFlatnessTolerance(double value)
{
    FGraphicsState->FParameters->FFlatnessTolerance = value;
}

void TPDFCustomCommandInterpreter::SetLineCapStyle(TPDFLineCapStyle style)
{
    FGraphicsState->FParameters->FLineCapStyle = style;
}

void TPDFCustomCommandInterpreter::SetLineJoinStyle(TPDFLineJoinStyle style)
{
    FGraphicsState->FParameters->FLineJoinStyle = style;
}

void TPDFCustomCommandInterpreter::SetLineStyle(TPDFLineStyle* style)
{
    // A solid style is kept as none, as the initial state has it.
    FGraphicsState->FParameters->FLineStyle = style && style->IsDashed() ? style : nullptr;
}

void TPDFCustomCommandInterpreter::SetLineWidth(double value)
{
    FGraphicsState->FParameters->FLineWidth = value;
}

void TPDFCustomCommandInterpreter::SetMiterLimit(double value)
{
    FGraphicsState->FParameters->FMiterLimit = value;
}

// ---------------------------------------------------------------------------------------
// Colour

void TPDFCustomCommandInterpreter::SetColorForNonStrokingOperations(TPDFColor* color)
{
    // Components mean nothing without a space, so the space must be set first. With no colour or
    // no space, the previous colour stays.
    if (color && FGraphicsState->FNonStrokingColorSpace)
        FGraphicsState->FNonStrokingColor = FGraphicsState->FNonStrokingColorSpace->Transform(*color);
}

void TPDFCustomCommandInterpreter::SetColorForStrokingOperations(TPDFColor* color)
{
    if (color && FGraphicsState->FStrokingColorSpace)
        FGraphicsState->FStrokingColor = FGraphicsState->FStrokingColorSpace->Transform(*color);
}

void TPDFCustomCommandInterpreter::SetColorSpaceForNonStrokingOperations(TPDFCustomColorSpace* space)
{
    FGraphicsState->FNonStrokingColorSpace = space;
}

void TPDFCustomCommandInterpreter::SetColorSpaceForStrokingOperations(TPDFCustomColorSpace* space)
{
    FGraphicsState->FStrokingColorSpace = space;
}

// ---------------------------------------------------------------------------------------
// Text state and positioning

void TPDFCustomCommandInterpreter::BeginText()
{
    TPDFTextState& text = FGraphicsState->FTextState;
    text.FTextMatrix = TPDFTransformationMatrix();
    text.FTextLineMatrix = TPDFTransformationMatrix();
}

void TPDFCustomCommandInterpreter::SetCharacterSpacing(double value)
{
    FGraphicsState->FTextState.FCharacterSpacing = value;
}

void TPDFCustomCommandInterpreter::SetWordSpacing(double value)
{
    FGraphicsState->FTextState.FWordSpacing = value;
}

void TPDFCustomCommandInterpreter::SetTextHorizontalScaling(double value)
{
    FGraphicsState->FTextState.FHorizontalScaling = value;
}

void TPDFCustomCommandInterpreter::SetTextLeading(double value)
{
    FGraphicsState->FTextState.FLeading = value;
}

void TPDFCustomCommandInterpreter::SetTextRise(double value)
{
    FGraphicsState->FTextState.FRise = value;
}

void TPDFCustomCommandInterpreter::SetTextRenderingMode(TPDFTextRenderingMode mode)
{
    FGraphicsState->FTextState.FRenderingMode = mode;
}

void TPDFCustomCommandInterpreter::SetTextFont(TPDFObject* font, double size, TPDFResources* resources)
{
    TPDFTextState& text = FGraphicsState->FTextState;
    text.FFont = font;
    text.FFontSize = size;
    text.FFontResources = resources;
}

void TPDFCustomCommandInterpreter::SetTextMatrix(TPointF offset)
{
    TPDFTextState& text = FGraphicsState->FTextState;
    // The move starts from the beginning of the line, not from where the last string ended. If the
    // line began at (100, 700) and text has run to (150, 700), an offset of (0, -12) sets both
    // matrices to (100, 688).
    TPDFTransformationMatrix moved =
        TPDFTransformationMatrix::MultiplyMatrix(TPDFTransformationMatrix(1, 0, 0, 1, offset.X, offset.Y), text.FTextLineMatrix);
    text.FTextMatrix = moved;
    text.FTextLineMatrix = moved;
}

void TPDFCustomCommandInterpreter::SetTextMatrix(const TPDFTransformationMatrix& matrix)
{
    TPDFTextState& text = FGraphicsState->FTextState;
    text.FTextMatrix = matrix;
    text.FTextLineMatrix = matrix;
}

void TPDFCustomCommandInterpreter::MoveToNextLine()
{
    // Leading is a distance downwards and text space has y upwards, hence the minus: a leading of
    // 12 moves by (0, -12).
    SetTextMatrix(TPointF{0, static_cast<float>(-FGraphicsState->FTextState.FLeading)});
}

bool TPDFCustomCommandInterpreter::CheckRenderingMode()
{
    return FGraphicsState->FTextState.FRenderingMode != trmInvisible;
}

void TPDFCustomCommandInterpreter::DrawString(const TPDFBytes& bytes)
{
    DrawString(bytes, {});
}

// Works out direction, scale and glyph positions for a string, draws it if it is to be seen, and
// moves the text matrix past it. The FActual fields set on the way describe this string and are
// read by the column helpers below.
void TPDFCustomCommandInterpreter::DrawString(const TPDFBytes& bytes, const std::vector<double>& offsets)
{
    TPDFTextState& text = FGraphicsState->FTextState;
    auto* font = dynamic_cast<TPDFCustomFont*>(text.FFont.Get());
    if (!font || !font->GetEncoding())
        return;
    std::vector<double> glyphOffsets = offsets;
    TPDFStringData stringData = font->GetEncoding()->GetStringData(bytes, glyphOffsets);
    // Guards the reading of Offsets[0] further down.
    if (stringData.Offsets.empty())
        return;

    const TPDFTransformationMatrix& ctm = FGraphicsState->FTransformMatrix;
    TPDFTransformationMatrix actual = TPDFTransformationMatrix::MultiplyMatrix(text.FTextMatrix, ctm);
    // Only direction and scale are wanted from this matrix; the place of the string comes from the
    // rendering matrix below.
    actual.e = 0;
    actual.f = 0;
    // A negative font size turns the glyphs half round and runs the text backwards: the
    // glyphs are drawn at the absolute size in text space turned by 180 degrees, where the
    // spacings, which the size does not scale, change sign.
    const double turn = text.FFontSize < 0 ? -1 : 1;
    if (turn < 0) {
        actual.a = -actual.a;
        actual.b = -actual.b;
        actual.c = -actual.c;
        actual.d = -actual.d;
    }
    FActualTextMatrix = actual;
    FActualTextAngle = std::atan2(double(actual.b), double(actual.a));
    // The skew is the tangent of how far the glyph's upright axis departs from a right angle to
    // the baseline. For (1, 0, 1, 1) the axis stands at 45 degrees, 45 short of upright, giving
    // -1, with a height factor of the square root of 2 and a width factor of 1.
    FActualTextSkewAngle = std::tan(std::atan2(double(actual.d), double(actual.c)) - FActualTextAngle - std::numbers::pi / 2);
    FActualTextHeightFactor = std::hypot(double(actual.c), double(actual.d));
    FActualTextWidthFactor = std::hypot(double(actual.a), double(actual.b));

    // Vertical writing runs down the column by the vertical metrics; the size and the
    // spacings scale it as they scale the advance along the baseline, the horizontal scaling
    // does not.
    auto* vertical = font->GetIsVertical() ? dynamic_cast<TPDFCompositeFont*>(font) : nullptr;
    FActualTextVertical = vertical != nullptr;
    // Offsets are in thousandths of the font size: 500 at size 12 is 6 units. The first one comes
    // before any glyph, so it moves the start of the string.
    const double firstOffset = text.GetAbsoluteFontSize() * stringData.Offsets[0] * 0.001;
    std::vector<double> positions;
    if (vertical)
        vertical->GetVerticalGlyphPositions(stringData, positions, FActualTextHeightFactor, turn * text.FWordSpacing,
                                            turn * text.FCharacterSpacing, text.GetAbsoluteFontSize());
    else
        font->GetGlyphPositions(stringData, positions, FActualTextWidthFactor * text.FHorizontalScaling / 100,
                                turn * text.FWordSpacing, turn * text.FCharacterSpacing, text.GetAbsoluteFontSize());

    // Invisible text and text in a hidden layer skip the drawing alone. The advance below still
    // happens, or the visible text after it would start too far back.
    if (CheckRenderingMode() && !GetIsContentHidden()) {
        TPDFTransformationMatrix rendering = TPDFTransformationMatrix::MultiplyMatrix(text.CreateTextRenderingMatrix(), ctm);
        TPointF location{static_cast<float>(rendering.e), static_cast<float>(rendering.f)};
        if (vertical) {
            // An adjustment before the first glyph moves it down the column.
            location.X = static_cast<float>(rendering.e - actual.c * firstOffset);
            location.Y = static_cast<float>(rendering.f - actual.d * firstOffset);
        } else {
            // Brings the offset from text space to the scale of the transformed baseline, then
            // takes it off along that baseline, so a positive offset moves the start backwards.
            const double back = firstOffset * FActualTextWidthFactor;
            location.X = static_cast<float>(rendering.e - std::cos(FActualTextAngle) * back);
            location.Y = static_cast<float>(rendering.f - std::sin(FActualTextAngle) * back);
        }
        DrawString(location, stringData, positions);
    }

    TPointF advance;
    if (vertical) {
        // Positions include the matrix scale and the advance must be in text space, so the factor
        // is divided out again. A zero factor has no inverse and leaves the text matrix where it
        // was. The column runs towards negative y, hence the sign.
        if (FActualTextHeightFactor > 0 && !positions.empty())
            advance.Y = static_cast<float>(-turn * (positions.back() / FActualTextHeightFactor + firstOffset));
    } else if (FActualTextWidthFactor > 0 && !positions.empty()) {
        // With a last position of 30, a width factor of 2, a first offset of 6 and a positive
        // size, the text moves on by 30 / 2 - 6 = 9.
        advance.X = static_cast<float>(turn * (positions.back() / FActualTextWidthFactor - firstOffset));
    }
    // An advance that is not a number would move every later glyph off the page. Drawing may
    // have saved and restored states (Type 3 glyphs), so the text state is looked up afresh.
    TPDFTextState& current = FGraphicsState->FTextState;
    // The shift is put in front of the text matrix, so it runs along the text's own axes. The line
    // matrix is left alone, because the next line is measured from the start of this one.
    if (std::isfinite(advance.X) && std::isfinite(advance.Y) && (advance.X != 0 || advance.Y != 0))
        current.FTextMatrix = TPDFTransformationMatrix::MultiplyMatrix(
            TPDFTransformationMatrix(1, 0, 0, 1, advance.X, advance.Y), current.FTextMatrix);
}

TPointF TPDFCustomCommandInterpreter::GetActualColumnDirection() const
{
    const TPDFTransformationMatrix& actual = FActualTextMatrix;
    // Written as a negated comparison so that NaN takes the fallback too. Otherwise the result is
    // a unit vector against the glyphs' upright axis, which for unrotated text is (0, -1).
    if (!(FActualTextHeightFactor > 0))
        return {0, -1};
    return {static_cast<float>(-actual.c / FActualTextHeightFactor), static_cast<float>(-actual.d / FActualTextHeightFactor)};
}

TPointF TPDFCustomCommandInterpreter::GetVerticalOriginShift(const TPDFVerticalMetrics& metrics) const
{
    const TPDFTextState& text = FGraphicsState->FTextState;
    const double size = text.GetAbsoluteFontSize() / 1000;
    // Metrics are in thousandths of the font size. For an origin of (500, 880), size 10, full
    // horizontal scaling and an identity text matrix, the shift is (-5, -8.8). The horizontal
    // scaling affects x alone.
    const double x = -metrics.OriginX * size * text.GetAbsoluteHorizontalScaling() / 100;
    const double y = -metrics.OriginY * size;
    const TPDFTransformationMatrix& actual = FActualTextMatrix;
    return {static_cast<float>(actual.a * x + actual.c * y), static_cast<float>(actual.b * x + actual.d * y)};
}

// ---------------------------------------------------------------------------------------
// Marked content and optional content

void TPDFCustomCommandInterpreter::BeginMarkedContent(std::string_view tag, TPDFDictionary* properties)
{
    // Every begin pushes an entry, hidden or not, so that each end finds its own. With a plain
    // sequence inside a hidden layer, the entries are true, false and the depth is 1; ending the
    // inner one leaves the content hidden.
    const bool hidden = tag == "OC" && properties && !IsOptionalContentVisible(properties);
    FMarkedContentHidden.push_back(hidden);
    FHiddenDepth += hidden ? 1 : 0;
}

void TPDFCustomCommandInterpreter::EndMarkedContent()
{
    // An end without a begin is ignored, which also keeps FHiddenDepth from going below zero.
    if (FMarkedContentHidden.empty())
        return;
    FHiddenDepth -= FMarkedContentHidden.back() ? 1 : 0;
    FMarkedContentHidden.pop_back();
}

bool TPDFCustomCommandInterpreter::IsOptionalContentVisible(const TPDFBase* optionalContent)
{
    // Layers are looked up on the outermost interpreter, so that nested ones show and hide the
    // same content as the page.
    TPDFOptionalContent* layers = GetOutermostInterpreter().FOptionalContent;
    return !layers || layers->IsVisible(optionalContent);
}

// ---------------------------------------------------------------------------------------
// XObjects and forms

void TPDFCustomCommandInterpreter::PaintXObject(TPDFObject* xobject, TPDFResources* resources)
{
    if (GetIsContentHidden())
        return;
    // The object may name a layer in its own dictionary, apart from any marked content around it,
    // and both have to be visible.
    const TPDFDictionary* dictionary = nullptr;
    if (auto* form = dynamic_cast<TPDFFormXObject*>(xobject))
        dictionary = form->FDictionary.Get();
    else if (auto* image = dynamic_cast<TPDFDocumentImage*>(xobject))
        dictionary = image->GetDictionary();
    if (dictionary && !IsOptionalContentVisible(dictionary->GetObject("OC")))
        return;
    // A group is also a form, so it has to be tested first; in the other order a group would never
    // reach DrawTransparencyGroup.
    if (auto* group = dynamic_cast<TPDFGroupForm*>(xobject))
        DrawTransparencyGroup(group, resources);
    else if (auto* form = dynamic_cast<TPDFFormXObject*>(xobject))
        DrawForm(form, resources);
    else if (auto* image = dynamic_cast<TPDFDocumentImage*>(xobject))
        DrawImage(image);
}

void TPDFCustomCommandInterpreter::DrawTransparencyGroup(TPDFGroupForm* form, TPDFResources* resources)
{
    DrawForm(form, resources);
}

bool TPDFCustomCommandInterpreter::IsFormBeingDrawn(const TPDFFormXObject* form) const
{
    // One form object can be held by two instances, so a pointer comparison alone would miss a
    // form that paints itself through a second instance. Two forms with the same valid number in
    // the same repository count as one; unnumbered forms are matched by pointer.
    const bool numbered = form->FNumber != PDFInvalidValue && form->FNumber > 0;
    for (const TPDFFormXObject* drawn : FFormStack)
        if (drawn == form || (numbered && drawn->FNumber == form->FNumber && drawn->GetRepository() == form->GetRepository()))
            return true;
    return FOuterInterpreter && FOuterInterpreter->IsFormBeingDrawn(form);
}

size_t TPDFCustomCommandInterpreter::GetFormDepth() const
{
    // Nested interpreters have form stacks of their own, so the depths are added up; otherwise
    // each nesting would start again with the full limit.
    return FFormStack.size() + (FOuterInterpreter ? FOuterInterpreter->GetFormDepth() : 0);
}

TPDFCustomCommandInterpreter& TPDFCustomCommandInterpreter::GetOutermostInterpreter()
{
    return FOuterInterpreter ? FOuterInterpreter->GetOutermostInterpreter() : *this;
}

TPDFCommandListPtr TPDFCustomCommandInterpreter::GetFormCommands(TPDFFormXObject* form, TPDFResources* resources)
{
    TPDFResourcesPtr own = form->GetResources();
    // The key uses the resources that apply: the form's own if it has them, else the caller's. A
    // form with its own is thus parsed once per export for all callers, while one without is
    // parsed once for each set of resources it is painted with.
    TPDFResources* used = own ? own.Get() : resources;
    auto key = std::make_pair(static_cast<const void*>(form), static_cast<const void*>(used));
    auto found = FFormCommands.find(key);
    if (found != FFormCommands.end())
        return found->second.Commands;
    TPDFCommandListPtr commands = form->CreateCommands(resources);
    FFormCommands.emplace(key, TFormCommands{form, used, commands});
    return commands;
}

void TPDFCustomCommandInterpreter::DrawForm(TPDFFormXObject* form, TPDFResources* resources)
{
    DrawFormContent(form, resources, true);
}

// Runs the commands of a form in a state of its own and puts everything back afterwards. With
// applyMatrix false, the form matrix is left out and the content is drawn under the current
// matrix.
void TPDFCustomCommandInterpreter::DrawFormContent(TPDFFormXObject* form, TPDFResources* resources, bool applyMatrix)
{
    if (!form || IsCancelled())
        return;
    // Depth alone does not bound the work: six levels of forms that each paint the next ten times
    // make a million paintings. The total is therefore counted on the outermost interpreter,
    // shared by the nested ones.
    int& formCount = GetOutermostInterpreter().FFormCount;
    if (GetFormDepth() >= MaxFormDepth || formCount >= MaxFormCount || IsFormBeingDrawn(form))
        return;
    // Parsed before anything changes, so that a damaged stream leaves the state untouched.
    TPDFCommandListPtr commands = GetFormCommands(form, resources);
    ++formCount;
    FFormStack.push_back(form);

    // Saved before the lock is set, so this state lies beneath the lock and the form's own Q
    // cannot remove it.
    SaveState();
    if (applyMatrix)
        FGraphicsState->FTransformMatrix =
            TPDFTransformationMatrix::MultiplyMatrix(form->GetMatrix(), FGraphicsState->FTransformMatrix);
    FTilingTransformMatrixStack.push_back(FTilingTransformMatrix);
    const size_t savedLock = FGraphicsStateStackLock;
    const int savedSkippedSaves = FSkippedSaves;
    // From here on the form can pop just what it has pushed itself.
    FGraphicsStateStackLock = FGraphicsStateStack.size();
    FTilingTransformMatrix = FGraphicsState->FTransformMatrix;

    auto leave = [&] {
        // Saves skipped inside the form end with it. A count left over would swallow the restores
        // that belong to the caller.
        FSkippedSaves = std::min(FSkippedSaves, savedSkippedSaves);
        while (FGraphicsStateStack.size() > FGraphicsStateStackLock)
            RestoreState();
        // The form's leftovers are popped while its lock still marks where to stop. The lock then
        // has to be lifted before the last restore, which would otherwise refuse to pop the state
        // saved at entry.
        FGraphicsStateStackLock = savedLock;
        FTilingTransformMatrix = FTilingTransformMatrixStack.back();
        FTilingTransformMatrixStack.pop_back();
        RestoreState();
        FFormStack.pop_back();
    };
    // From this point the caller's state comes back however the form ends, including by an
    // exception from the clip or a command.
    TPDFScopeGuard guard(leave);
    // The box is given in form space, so it is clipped after the form matrix has been applied and
    // before any content runs.
    if (form->GetHasBBox()) {
        const TRectF& box = form->GetBBox();
        AppendRectangle(box.Left, box.Bottom, box.Right - box.Left, box.Top - box.Bottom);
        Clip(true);
        RecreatePaths();
    }
    ExecuteCommand(*commands);
}

// ---------------------------------------------------------------------------------------
// Annotations

TPDFTransformationMatrix TPDFCustomCommandInterpreter::CalculateAnnotationMatrix(const TPDFFormXObject& form,
                                                                                const TRectF& rect)
{
    const TRectF& box = form.GetBBox();
    TPointF corners[4] = {{box.Left, box.Bottom}, {box.Right, box.Bottom}, {box.Right, box.Top}, {box.Left, box.Top}};
    double xmin = std::numeric_limits<double>::max(), ymin = xmin;
    double xmax = std::numeric_limits<double>::lowest(), ymax = xmax;
    for (TPointF corner : corners) {
        TPointF p = form.GetMatrix().TransformPoint(corner);
        xmin = std::min(xmin, double(p.X));
        xmax = std::max(xmax, double(p.X));
        ymin = std::min(ymin, double(p.Y));
        ymax = std::max(ymax, double(p.Y));
    }
    double sx = 1, dx = 0, sy = 1, dy = 0;
    // A box without extent on an axis cannot be scaled, so that axis keeps scale 1 and shift 0 and
    // no division by zero occurs. Otherwise, a box from 0 to 100 on a rectangle from 200 to 400
    // gives scale 2 and shift 200, so 100 lands on 400.
    if (xmax - xmin != 0) {
        sx = (double(rect.Right) - rect.Left) / (xmax - xmin);
        dx = rect.Left - xmin * sx;
    }
    if (ymax - ymin != 0) {
        sy = std::fabs(double(rect.Top) - rect.Bottom) / (ymax - ymin);
        dy = rect.Bottom - ymin * sy;
    }
    return TPDFTransformationMatrix(sx, 0, 0, sy, dx, dy);
}

void TPDFCustomCommandInterpreter::ExportAnnotation()
{
    if (FParameters.Annotations.empty() || IsCancelled())
        return;
    FGraphicsState->FTransformMatrix = TPDFTransformationMatrix();
    // Font, spacings and rendering mode left by the page must not reach an appearance that does
    // not set its own.
    FGraphicsState->FTextState = TPDFTextState();
    for (const TPDFObjectPtr& object : FParameters.Annotations) {
        if (IsCancelled())
            return;
        auto* annotation = dynamic_cast<IPDFAnnotationAppearance*>(object.Get());
        // Visibility depends on the purpose too: an annotation may be meant for the screen and not
        // for print, or the reverse.
        if (!annotation || !annotation->GetIsVisible() || !annotation->GetIsVisibleFor(GetIsPrinting()))
            continue;
        if (const TPDFBase* layer = annotation->GetOptionalContent(); layer && !IsOptionalContentVisible(layer))
            continue;
        TPDFFormXObjectPtr form;
        try {
            form = annotation->GetAppearanceForm(FParameters.FDocumentState);
        } catch (const EPDFException& error) {
            // An appearance that cannot be read or built draws nothing; the others still do.
            PDFWarn("annotation appearance", error);
        }
        if (!form)
            continue;
        const size_t depth = FGraphicsStateStack.size();
        SaveState();
        auto restore = [&] {
            // The second condition stops the loop at the lock, where RestoreState no longer pops
            // and the loop would not end.
            while (FGraphicsStateStack.size() > depth && FGraphicsStateStack.size() > FGraphicsStateStackLock)
                RestoreState();
        };
        // Lives for one turn of the loop, so the state is back in place before the next annotation
        // is handled, whether this one was drawn or threw.
        TPDFScopeGuard guard(restore);
        // The order builds the chain from the outside in: the page matrix first, then the fit to
        // the annotation rectangle, then the form matrix in DrawForm. A point of the appearance
        // passes through them in reverse.
        InitializeTransformMatrix();
        ModifyTransformationMatrix(CalculateAnnotationMatrix(*form, annotation->GetRect()));
        DrawForm(form.Get(), form->GetResources().Get());
    }
}

} // namespace quillan
