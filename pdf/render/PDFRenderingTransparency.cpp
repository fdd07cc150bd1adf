/*
 * Draws images and transparency groups onto the canvas, and takes paint through blend modes, soft
 * masks and knockout. PerformRendering is the gate: it sets the blend mode, then runs a paint
 * callback on the canvas itself or diverts it through DrawApart onto a bitmap that is masked or
 * blended before it meets the page. DrawTransparencyGroup builds its picture with
 * DrawFormOffscreen and places it without the gate. Both read the CTM and parameters of the
 * current graphics state, the mask cached by GetSoftMask and a shared pixel budget. Once that
 * budget is spent, masked paint is left out.
 */
#include "PDFGraphicsDevice.h"
#include "PDFImageBlender.h"
#include "pdf/content/images/PDFDocumentImageDataStorage.h"
#include "PDFRenderingInterpreter.h"

#include "pdf/common/PDFScopeGuard.h"
#include "pdf/common/PDFWarnings.h"

#include "pdf/base/PDFDocumentRepository.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace quillan {

namespace {

// Modes past bmLuminosity fall back to Normal, so the cast below stays within the modes both lists
// share.
TCanvasBlendMode ToCanvasBlendMode(TPDFBlendMode mode)
{
    // The canvas's modes are PDF's in order, without Compatible (which is Normal).
    if (mode == bmNormal || mode == bmCompatible || mode > bmLuminosity)
        return TCanvasBlendMode::Normal;
    // Taking one off closes the gap that Compatible leaves in the numbering.
    return static_cast<TCanvasBlendMode>(mode - 1);
}

// The smallest pixel rectangle holding the bounds, within the canvas.
TCanvasRect ToPixelRect(const TRectF& bounds, const TCanvas& canvas)
{
    // Infinite or NaN bounds give an empty rectangle, since converting them to int would be
    // undefined.
    if (!std::isfinite(bounds.Left) || !std::isfinite(bounds.Top) || !std::isfinite(bounds.Right) ||
        !std::isfinite(bounds.Bottom))
        return {};
    // Edges move outwards to whole pixels: 10.2 to 20.7 becomes 10 to 21, a width of 11. Clamping
    // happens in double, so huge bounds are cut to the canvas before the conversion to int.
    const double left = std::max(0.0, std::floor(double(bounds.Left)));
    const double top = std::max(0.0, std::floor(double(bounds.Top)));
    const double right = std::min(double(canvas.GetWidth()), std::ceil(double(bounds.Right)));
    const double bottom = std::min(double(canvas.GetHeight()), std::ceil(double(bounds.Bottom)));
    if (right <= left || bottom <= top)
        return {};
    return {int(left), int(top), int(right - left), int(bottom - top)};
}

// Takes boxes with y pointing up, where Top is the larger value, unlike the pixel bounds above.
// The negated comparisons make a box with a NaN edge count as empty.
bool IsEmptyBox(const TRectF& box)
{
    return !(box.Right > box.Left) || !(box.Top > box.Bottom);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Geometry shared by images, groups and shadings

TPDFTransformationMatrix TPDFRenderingInterpreter::GetImageMatrix() const
{
    // Maps the unit square of a picture, whose row 0 is at the top, to device pixels with y
    // pointing down. The shift by -1 comes first, so picture point (0, 0) lands on the CTM's (0,
    // 1) and (0, 1) lands on its origin. With an unrotated CTM 50 units high and a scale of 1, the
    // top edge is 50 pixels above the origin.
    const TPDFTransformationMatrix& ctm = FGraphicsState->FTransformMatrix;
    const double s = FParameters.ScaleFactor;
    const TPointF origin = ToDevicePoint({ctm.e, ctm.f});
    const TPDFTransformationMatrix placement(s * ctm.a, -s * ctm.b, -s * ctm.c, s * ctm.d, origin.X, origin.Y);
    return TPDFTransformationMatrix::MultiplyMatrix(TPDFTransformationMatrix(1, 0, 0, 1, 0, -1), placement);
}

bool TPDFRenderingInterpreter::GetIsAxisAligned() const
{
    return !FGraphicsState->FTransformMatrix.GetIsRotated();
}

// Cuts a box, given in the space of ctm, to the part the page can show, which keeps offscreen
// bitmaps small. Under rotation the page becomes the bounding box of its four mapped corners, so
// the result may be larger than the visible part. The box comes back untrimmed when ctm has no
// inverse.
TRectF TPDFRenderingInterpreter::TrimToPage(const TRectF& box, const TPDFTransformationMatrix& ctm) const
{
    TRectF result = PDFNormalizedRect(box);
    if (!ctm.GetIsInvertable())
        return result;
    // The page's corners come from its device rectangle, which is right for offscreen
    // devices too, whose CTM starts in a form's space rather than in the page's.
    const TPDFTransformationMatrix inverse = TPDFTransformationMatrix::Invert(
        TPDFTransformationMatrix::MultiplyMatrix(ctm, GetDeviceTransformationMatrix()));
    const TRectF& page = FClipBounds;
    const TPointF corners[4] = {{page.Left, page.Top}, {page.Right, page.Top}, {page.Right, page.Bottom},
                                {page.Left, page.Bottom}};
    // Each edge starts at the opposite extreme so that the first corner replaces it. The right and
    // top need lowest(), because min() is the smallest positive float.
    float left = std::numeric_limits<float>::max(), bottom = left;
    float right = std::numeric_limits<float>::lowest(), top = right;
    for (const TPointF& corner : corners) {
        TPointF p = inverse.TransformPoint(corner);
        left = std::min(left, p.X), right = std::max(right, p.X);
        bottom = std::min(bottom, p.Y), top = std::max(top, p.Y);
    }
    return PDFIntersectRect(result, {left, top, right, bottom});
}

// ---------------------------------------------------------------------------------------
// Offscreen drawing

std::shared_ptr<TCanvasBitmap> TPDFRenderingInterpreter::DrawFormOffscreen(TPDFFormXObject* form,
                                                                           TPDFResources* resources, const TSizeF& size,
                                                                           const TPDFTransformationMatrix& ctm,
                                                                           const TRectF* clip, TCanvasColor background,
                                                                           bool knockout,
                                                                           std::shared_ptr<const TCanvasBitmap> knockoutBackdrop)
{
    // The size is rounded to whole pixels, and the result is null whenever DrawOffscreen refuses
    // that size. The knockout settings go onto the device before ExportContent runs the form's
    // content.
    return DrawOffscreen(static_cast<int>(std::lround(size.Width)), static_cast<int>(std::lround(size.Height)),
                         background, [&](TPDFGraphicsDevice& device, const TPDFRenderParameters& parameters) {
                             device.FKnockout = knockout;
                             device.FKnockoutBackdrop = knockout ? knockoutBackdrop : nullptr;
                             device.ExportContent(form, resources, parameters, ctm, clip, this);
                         });
}

std::shared_ptr<TCanvasBitmap> TPDFRenderingInterpreter::DrawOffscreen(
    int width, int height, TCanvasColor background,
    const std::function<void(TPDFGraphicsDevice& device, const TPDFRenderParameters& parameters)>& draw)
{
    // The product is taken in 64 bits: 70000 by 70000 is 4.9 billion and would overflow an int.
    // Callers must expect null for an empty or oversized picture.
    if (width <= 0 || height <= 0 || int64_t(width) * height > CanvasMaxBitmapPixels)
        return nullptr;
    auto bitmap = std::make_shared<TCanvasBitmap>(width, height);
    // A transparent background skips the fill, which relies on a new bitmap starting out as zeros.
    if (background.A != 0) {
        const std::uint32_t pixel = background.ToARGB();
        for (int y = 0; y < height; ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(bitmap->GetScanline(y));
            std::fill(row, row + width, pixel);
        }
    }
    std::unique_ptr<TCanvas> canvas = CreateOffscreenCanvas(bitmap);
    TPDFRenderParameters parameters;
    parameters.FDocumentState = FParameters.FDocumentState;
    // One unit is one pixel here, with y pointing up from 0 at the bottom to height at the top.
    // All scaling must therefore come in through the matrix the caller passes along.
    parameters.ScaleFactor = 1;
    parameters.Bounds = {0, static_cast<float>(height), static_cast<float>(width), 0};
    parameters.Canvas = canvas.get();
    parameters.CanvasFactory = FCanvasFactory;
    parameters.Rect = {0, 0, width, height};
    TPDFGraphicsDevice device;
    device.FFontQuality = false;
    draw(device, parameters);
    // Flushed before the bitmap is handed out, because the canvas goes away on return while the
    // bitmap lives on.
    canvas->Flush();
    return bitmap;
}

// Clears the canvas wherever the picture has any paint at all. The shape is full coverage for
// every alpha above 0, so a pixel of alpha 1 erases as much as one of 255, and a translucent
// picture does not mix with what it knocks out. The callback must place the shape exactly as the
// picture will be placed afterwards.
void TPDFRenderingInterpreter::EraseUnder(const TCanvasBitmap& picture,
                                          const std::function<void(const TCanvasBitmap& shape)>& draw)
{
    TCanvasBitmap shape(picture.GetWidth(), picture.GetHeight());
    for (int y = 0; y < picture.GetHeight(); ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(picture.GetScanline(y));
        auto* to = reinterpret_cast<std::uint32_t*>(shape.GetScanline(y));
        for (int x = 0; x < picture.GetWidth(); ++x)
            to[x] = (from[x] >> 24) != 0 ? 0xFFFFFFFFu : 0u;
    }
    const TCanvasBlendMode saved = FGraphics->GetBlendMode();
    FGraphics->SetBlendMode(TCanvasBlendMode::Erase);
    TPDFScopeGuard restore([&] { FGraphics->SetBlendMode(saved); });
    draw(shape);
}

// Returns null when the state's soft mask is not a dictionary or could not be read. The pointer
// refers to the interpreter's single cached mask, so it holds only until a different mask is read.
const TPDFSoftMask* TPDFRenderingInterpreter::GetSoftMask()
{
    TPDFBase* source = FGraphicsState->FParameters->FSoftMask.Get();
    auto* dictionary = dynamic_cast<TPDFReaderDictionary*>(source);
    if (!dictionary)
        return nullptr;
    // Every paint under one mask asks for it: the last one read is kept.
    if (FSoftMaskSource.Get() != source) {
        // The source is remembered even if reading yields nothing, so an unreadable mask is not
        // parsed again for every paint.
        FSoftMaskSource = source;
        FSoftMask = PDFReadSoftMask(*dictionary);
    }
    return FSoftMask ? &*FSoftMask : nullptr;
}

// Charges a mask drawing to the budget held by FBudgetRoot and tells whether it may go ahead.
// Small masks are charged a minimum, so a great many tiny ones still use the budget up.
bool TPDFRenderingInterpreter::SpendSoftMaskPixels(std::int64_t pixels)
{
    std::int64_t& left = FBudgetRoot->FSoftMaskPixelsLeft;
    if (left < 0)
        return false;
    // The count goes below 0 once and stays there: with 100 left, a charge of 150 leaves -50 and
    // warns, and later calls return at the test above without another warning. A charge that
    // leaves exactly 0 is still accepted.
    left -= std::max(pixels, MinSoftMaskPixels);
    if (left >= 0)
        return true;
    PDFWarn("Soft mask", "The page's soft masks need more drawing than the limit of " +
                             std::to_string(MaxSoftMaskPixels) + " pixels allows; the rest of the masked paint is left out.");
    return false;
}

// Draws the mask's group at the bitmap's own size, then scales the bitmap by it in place. toImage
// leads from the mask's space to the bitmap's pixels with y pointing up. On false the caller must
// drop the paint rather than show it.
bool TPDFRenderingInterpreter::ApplySoftMask(const TPDFSoftMask& mask, TCanvasBitmap& bitmap,
                                             const TPDFTransformationMatrix& toImage, const TRectF* clip)
{
    if (!SpendSoftMaskPixels(std::int64_t(bitmap.GetWidth()) * bitmap.GetHeight()))
        return false;
    // A mask taken from alpha starts on a transparent picture, since an opaque backdrop would give
    // every pixel full alpha.
    const TCanvasColor backdrop = mask.FromAlpha ? TCanvasColor{} : mask.Backdrop;
    std::shared_ptr<TCanvasBitmap> picture =
        DrawFormOffscreen(mask.Group.Get(), nullptr, {float(bitmap.GetWidth()), float(bitmap.GetHeight())},
                          TPDFTransformationMatrix::MultiplyMatrix(mask.Group->GetMatrix(), toImage), clip, backdrop);
    if (picture)
        TPDFLuminosityMaskBlender(mask).Blend(bitmap, *picture);
    // Checked again because drawing the mask's group can itself use up the budget, which leaves
    // the mask incomplete.
    return !IsSoftMaskBudgetSpent();
}

// ---------------------------------------------------------------------------------------
// The rendering gate

void TPDFRenderingInterpreter::PerformRendering(const TRectF& bounds, const std::function<void()>& draw)
{
    // The bounds are in canvas pixels. The callback must draw through FGraphics, read at the time
    // of the call, because that pointer may be switched to an offscreen canvas. It must also stand
    // being run twice, as DrawKnockoutBlended does.
    if (!FGraphics)
        return;
    // The state's blend mode combines what is drawn with the backdrop on the canvas; the
    // common Normal costs nothing. In a knockout group each object replaces what it covers.
    const TCanvasBlendMode mode =
        FKnockout ? TCanvasBlendMode::Replace : ToCanvasBlendMode(FGraphicsState->FParameters->FBlendMode);
    const TCanvasBlendMode saved = FGraphics->GetBlendMode();
    if (mode != saved)
        FGraphics->SetBlendMode(mode);
    TPDFScopeGuard restoreBlendMode([&] {
        if (mode != saved)
            FGraphics->SetBlendMode(saved);
    });
    const TPDFSoftMask* mask = GetSoftMask();
    // Worked out separately, since in a knockout group the mode above is Replace and hides the
    // blend mode the object asked for.
    const TCanvasBlendMode blend = ToCanvasBlendMode(FGraphicsState->FParameters->FBlendMode);
    // The backdrop is indexed with the canvas's own pixel coordinates, so it is used only if both
    // have the same size and no offset applies. Otherwise the object simply replaces what it
    // covers.
    if (!mask && FKnockout && FKnockoutBackdrop && blend != TCanvasBlendMode::Normal && !FPrevGraphics &&
        FGateOffset.X == 0 && FGateOffset.Y == 0 && FKnockoutBackdrop->GetWidth() == FGraphics->GetWidth() &&
        FKnockoutBackdrop->GetHeight() == FGraphics->GetHeight()) {
        DrawKnockoutBlended(ToPixelRect(bounds, *FGraphics), blend, draw);
        return;
    }
    if (!mask) {
        draw();
        return;
    }
    // Masked paint is drawn apart, scaled by the mask, and then meets the page.
    const TCanvasRect rect = ToPixelRect(bounds, *FGraphics);
    // With the budget spent the paint is skipped, not drawn unmasked, which would reveal what the
    // mask should hide.
    if (rect.Width <= 0 || rect.Height <= 0 || IsSoftMaskBudgetSpent())
        return;
    auto bitmap = std::make_shared<TCanvasBitmap>(rect.Width, rect.Height);
    TCanvas* page = FGraphics;
    // Drawn in Normal onto an empty bitmap: the state's blend mode must act only once, when the
    // masked picture meets the page.
    DrawApart(bitmap, rect, TCanvasBlendMode::Normal, draw);

    // The mask's space (the CTM when it was set) in the offscreen image's pixels.
    const TPDFTransformationMatrix toImage = TPDFTransformationMatrix::MultiplyMatrix(
        FGraphicsState->FParameters->FSoftMaskMatrix,
        TPDFTransformationMatrix::MultiplyMatrix(GetDeviceTransformationMatrix(),
                                                 TPDFTransformationMatrix(1, 0, 0, -1, -rect.X, rect.Height + rect.Y)));
    // The last matrix in toImage flips y, because offscreen content has y pointing up. For rect.Y
    // = 20 and a height of 10, device y 20 becomes 10 and device y 30 becomes 0.
    if (!ApplySoftMask(*mask, *bitmap, toImage, nullptr))
        return;
    // The rectangle is already in device pixels, so the canvas's own transform must not move it a
    // second time.
    const TPDFTransformationMatrix transform = page->GetWorldTransform();
    page->ResetWorldTransform();
    TPDFScopeGuard restoreTransform([&] { page->SetWorldTransform(transform); });
    // Only the pixels the masked picture touches are cleared, and Normal then lays it into the
    // hole. The rest of the rectangle keeps what the group already holds.
    if (FKnockout) {
        EraseUnder(*bitmap, [&](const TCanvasBitmap& shape) { page->DrawImage(shape, rect.X, rect.Y); });
        page->SetBlendMode(TCanvasBlendMode::Normal);
    }
    page->DrawImage(*bitmap, rect.X, rect.Y);
}

// Runs the callback with FGraphics pointing at a canvas over the bitmap. The translation lets the
// callback keep using page coordinates: with rect at (30, 40), device point (35, 42) lands on
// bitmap pixel (5, 2).
void TPDFRenderingInterpreter::DrawApart(const std::shared_ptr<TCanvasBitmap>& bitmap, const TCanvasRect& rect,
                                         TCanvasBlendMode blend, const std::function<void()>& draw)
{
    std::unique_ptr<TCanvas> offscreen = CreateOffscreenCanvas(bitmap);
    offscreen->SetSmoothing(FGraphics->GetSmoothing());
    offscreen->TranslateWorldTransform(-rect.X, -rect.Y);
    offscreen->SetBlendMode(blend);
    TCanvas* page = FGraphics;
    FGraphics = offscreen.get();
    FGateOffset = {rect.X, rect.Y, 0, 0};
    {
        // The inner scope puts the page canvas back before the offscreen one is destroyed, even if
        // the callback throws.
        TPDFScopeGuard restore([&] {
            FGraphics = page;
            FGateOffset = {};
        });
        draw();
    }
    offscreen->Flush();
}

// Gives an object in a knockout group its blend mode against the group's initial backdrop instead
// of against the objects drawn before it. The rectangle must lie within FKnockoutBackdrop, which
// the caller ensures by clipping to a canvas of the same size.
void TPDFRenderingInterpreter::DrawKnockoutBlended(const TCanvasRect& rect, TCanvasBlendMode mode,
                                                   const std::function<void()>& draw)
{
    if (rect.Width <= 0 || rect.Height <= 0)
        return;
    // Drawn apart twice: blended onto a copy of the backdrop, and alone for its shape.
    auto blended = std::make_shared<TCanvasBitmap>(rect.Width, rect.Height);
    auto shape = std::make_shared<TCanvasBitmap>(rect.Width, rect.Height);
    for (int y = 0; y < rect.Height; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(FKnockoutBackdrop->GetScanline(rect.Y + y)) + rect.X;
        std::copy(from, from + rect.Width, reinterpret_cast<std::uint32_t*>(blended->GetScanline(y)));
    }
    DrawApart(blended, rect, mode, draw);
    // The blended bitmap holds backdrop everywhere, so it cannot tell where the object painted;
    // this second pass onto an empty bitmap can.
    DrawApart(shape, rect, TCanvasBlendMode::Normal, draw);
    // Where the paint lies, the group holds the backdrop as the paint left it.
    for (int y = 0; y < rect.Height; ++y) {
        // Pixels the object left alone are emptied, or the copied backdrop would be painted into
        // the group all around it.
        const auto* covered = reinterpret_cast<const std::uint32_t*>(shape->GetScanline(y));
        auto* row = reinterpret_cast<std::uint32_t*>(blended->GetScanline(y));
        for (int x = 0; x < rect.Width; ++x)
            if ((covered[x] >> 24) == 0)
                row[x] = 0;
    }
    const TPDFTransformationMatrix transform = FGraphics->GetWorldTransform();
    FGraphics->ResetWorldTransform();
    TPDFScopeGuard restoreTransform([&] { FGraphics->SetWorldTransform(transform); });
    EraseUnder(*shape, [&](const TCanvasBitmap& erased) { FGraphics->DrawImage(erased, rect.X, rect.Y); });
    FGraphics->SetBlendMode(TCanvasBlendMode::Normal);
    FGraphics->DrawImage(*blended, rect.X, rect.Y);
}

// Copies the page as seen through a picture's placement, so that backdrop and picture can be
// compared pixel by pixel. Null means that no matrix could be found for the corners.
std::shared_ptr<TCanvasBitmap> TPDFRenderingInterpreter::CopyBackdrop(const TPDFTransformationMatrix& placement,
                                                                      int width, int height)
{
    // Three pairs of corners fix an affine map. It runs from page to picture, the reverse of
    // placement: where (1, 0) falls on the page becomes (width, 0) in the copy.
    const TPointF corners[3] = {placement.TransformPoint({0, 0}), placement.TransformPoint({1, 0}),
                                placement.TransformPoint({0, 1})};
    auto matrix = TPDFBackdropMatrixCalculator::Calculate(
        {corners[0], corners[1], corners[2]},
        {TPointF{0, 0}, TPointF{float(width), 0}, TPointF{0, float(height)}});
    if (!matrix)
        return nullptr;
    auto backdrop = std::make_shared<TCanvasBitmap>(width, height);
    std::unique_ptr<TCanvas> backdropCanvas = CreateOffscreenCanvas(backdrop);
    std::shared_ptr<TCanvasBitmap> page = FGraphics->CopyPixels({0, 0, FGraphics->GetWidth(), FGraphics->GetHeight()});
    // Nearest sampling keeps the page's own colours instead of mixing neighbouring pixels.
    backdropCanvas->SetInterpolation(TCanvasInterpolation::NearestNeighbor);
    backdropCanvas->SetWorldTransform(*matrix);
    backdropCanvas->DrawImage(*page, 0, 0);
    backdropCanvas->Flush();
    return backdrop;
}

// ---------------------------------------------------------------------------------------
// Transparency groups

void TPDFRenderingInterpreter::DrawTransparencyGroup(TPDFGroupForm* form, TPDFResources* resources)
{
    // Draws a group as one picture: its box is trimmed to the page, its content is drawn
    // offscreen, the soft mask is applied, and the result is placed with the state's blend mode
    // and alpha.
    if (!form || !FGraphics || IsCancelled())
        return;
    const TPDFTransparencyGroup* group = form->GetGroup();
    const TPDFGraphicsStateParameters& state = *FGraphicsState->FParameters;
    // A group that is not isolated and meets the page unchanged (opaque, Normal, unmasked) makes
    // the same picture as its content drawn straight onto the page, where content in a blend
    // mode meets the page's own backdrop as it should.
    if (group && !group->FIsolated && !group->FKnockout && !FKnockout && state.FNonStrokingColorAlpha == 1 &&
        state.FStrokingColorAlpha == 1 && ToCanvasBlendMode(state.FBlendMode) == TCanvasBlendMode::Normal &&
        !GetSoftMask()) {
        DrawForm(form, resources);
        return;
    }
    // The restoring object covers every early return below, so the changed CTM cannot leak to the
    // caller.
    SaveState();
    struct TRestore {
        TPDFRenderingInterpreter& Interpreter;
        ~TRestore() { Interpreter.RestoreState(); }
    } restore{*this};
    FGraphicsState->FTransformMatrix =
        TPDFTransformationMatrix::MultiplyMatrix(form->GetMatrix(), FGraphicsState->FTransformMatrix);
    const TPDFTransformationMatrix ctm = FGraphicsState->FTransformMatrix;
    // A form without a box gets one of two million units a side, which trimming then brings down
    // to the page.
    const TRectF box = form->GetHasBBox() ? TrimToPage(form->GetBBox(), ctm) : TrimToPage({-1e6f, 1e6f, 1e6f, -1e6f}, ctm);
    if (IsEmptyBox(box))
        return;
    const TSizeF size = TransformSize(ctm, box);
    // Rounding changes the scale slightly, so sx and sy are taken from the rounded size: a box 100
    // units wide that covers 150.4 pixels gets 150 pixels and a scale of 1.5, and its edges meet
    // the bitmap's edges. A side of 0.4 pixels rounds to 0 and draws nothing.
    const float width = std::round(size.Width), height = std::round(size.Height);
    if (width < 1 || height < 1 || double(width) * height > double(CanvasMaxBitmapPixels))
        return;
    const double sx = width / (double(box.Right) - box.Left), sy = height / (double(box.Top) - box.Bottom);
    const TPDFTransformationMatrix toImage(sx, 0, 0, sy, -box.Left * sx, -box.Bottom * sy);

    const TPDFSoftMask* mask = GetSoftMask();
    // Leaving here saves drawing the whole group only to discard it at the mask.
    if (mask && IsSoftMaskBudgetSpent())
        return;
    // The image covers the box: the unit square placed by the image matrix of the box.
    TPDFTransformationMatrix boxMatrix =
        TPDFTransformationMatrix::MultiplyMatrix(TPDFTransformationMatrix(double(box.Right) - box.Left, 0, 0,
                                                                          double(box.Top) - box.Bottom, box.Left, box.Bottom),
                                                 ctm);
    // GetImageMatrix reads the CTM from the state, so the box's matrix is put there for the call
    // and taken out again before the content is drawn.
    FGraphicsState->FTransformMatrix = boxMatrix;
    const TPDFTransformationMatrix placement = GetImageMatrix();
    FGraphicsState->FTransformMatrix = ctm;
    const bool knockout = group && group->FKnockout;
    std::shared_ptr<const TCanvasBitmap> knockoutBackdrop;
    // Only a knockout group that is not isolated sees the page below it. The copy has the bitmap's
    // pixel size, which PerformRendering requires before it uses a backdrop.
    if (knockout && !group->FIsolated)
        knockoutBackdrop = CopyBackdrop(placement, int(width), int(height));
    std::shared_ptr<TCanvasBitmap> bitmap =
        DrawFormOffscreen(form, resources, {width, height}, toImage, nullptr, {}, knockout, std::move(knockoutBackdrop));
    if (!bitmap)
        return;
    if (mask) {
        // The mask's space (the CTM when it was set) in the group image's pixels.
        const TPDFTransformationMatrix maskToImage = TPDFTransformationMatrix::MultiplyMatrix(
            TPDFTransformationMatrix::MultiplyMatrix(FGraphicsState->FParameters->FSoftMaskMatrix,
                                                     TPDFTransformationMatrix::Invert(ctm)),
            toImage);
        // maskToImage goes from the mask's space back through the inverse of the group's CTM into
        // the form's space, and from there to pixels.
        if (!ApplySoftMask(*mask, *bitmap, maskToImage, nullptr))
            return;
    }

    FGraphicsState->FTransformMatrix = boxMatrix;
    // Unmasked Multiply is worked out here in the bitmap's pixels, so the drawing below must use
    // Normal or the backdrop would be multiplied in twice.
    if (!mask && !FKnockout && FGraphicsState->FParameters->FBlendMode == bmMultiply) {
        // The backdrop under the group, mapped into the group image's pixels.
        if (std::shared_ptr<TCanvasBitmap> backdrop = CopyBackdrop(placement, bitmap->GetWidth(), bitmap->GetHeight()))
            TPDFBackdropImageBlender::Blend(*bitmap, *backdrop);
    }
    // The group's picture meets the backdrop in the state's blend mode; unmasked Multiply was
    // blended with the backdrop above already. Inside a knockout group it replaces what lies
    // under it.
    const TPDFBlendMode mode = FGraphicsState->FParameters->FBlendMode;
    const TCanvasBlendMode saved = FGraphics->GetBlendMode();
    TPDFScopeGuard restoreBlendMode([&] { FGraphics->SetBlendMode(saved); });
    // The picture was made at its device size, so an upright one can be copied by nearest pixel,
    // while a rotated one needs smoothing.
    const TImagePainter::TMode sampling = GetIsAxisAligned() ? TImagePainter::TMode::Nearest : TImagePainter::TMode::Smooth;
    // The shape is drawn with the picture's placement and sampling so that the hole fits it, but
    // at alpha 1, because even a translucent group fully replaces what it covers.
    if (FKnockout)
        EraseUnder(*bitmap, [&](const TCanvasBitmap& shape) { FImagePainter.Draw(*FGraphics, shape, placement, 1, sampling); });
    FGraphics->SetBlendMode(FKnockout || (mode == bmMultiply && !mask) ? TCanvasBlendMode::Normal : ToCanvasBlendMode(mode));
    // The alpha acts once on the finished picture, so overlapping objects inside the group do not
    // show through each other.
    FImagePainter.Draw(*FGraphics, *bitmap, placement, FGraphicsState->FParameters->FNonStrokingColorAlpha, sampling);
}

// ---------------------------------------------------------------------------------------
// Images and shadings

std::optional<TPDFRenderingInterpreter::TPDFDecodedImage> TPDFRenderingInterpreter::GetDecodedImage(
    TPDFDocumentImage* image, const TPDFTransformationMatrix& placement)
{
    // The size the unit square covers on the device: an image drawn much smaller than its
    // pixel size is decoded reduced.
    auto side = [](TPointF a, TPointF b) {
        // A side of 300.2 pixels counts as 301. Zero, NaN and lengths of a million or more give 0,
        // meaning unknown.
        const double length = std::ceil(std::hypot(double(b.X) - a.X, double(b.Y) - a.Y));
        return length > 0 && length < 1e6 ? static_cast<uint32_t>(length) : 0u;
    };
    // An image that covers nothing, or reaches beyond any device, is never drawn: it is not
    // decoded either.
    const double determinant = double(placement.a) * placement.d - double(placement.b) * placement.c;
    // Written as a negated test so that a NaN determinant is turned away too; the corner test
    // below does the same.
    if (!(std::fabs(determinant) > 0))
        return std::nullopt;
    for (TPointF corner : {TPointF{0, 0}, TPointF{1, 0}, TPointF{0, 1}, TPointF{1, 1}}) {
        const TPointF device = placement.TransformPoint(corner);
        if (!(std::fabs(device.X) <= CanvasMaxDeviceCoordinate && std::fabs(device.Y) <= CanvasMaxDeviceCoordinate))
            return std::nullopt;
    }
    const TPointF origin = placement.TransformPoint({0, 0});
    TPDFImageDecodeHints target{side(origin, placement.TransformPoint({1, 0})), side(origin, placement.TransformPoint({0, 1}))};
    // One unknown side drops the whole hint, so the decoder is never given half a size.
    if (target.Width == 0 || target.Height == 0)
        target = {};
    TPDFDocumentImageDataStorage* storage = TPDFDocumentImageDataStorage::Get(image->GetRepository());
    TPDFDocumentImageDataPtr data;
    if (storage) {
        data = storage->GetImageData(image, target);
    } else {
        // Without a storage the image is decoded for this drawing alone, holding the image's lock
        // so that threads take turns.
        std::lock_guard lock(image->GetLock());
        data = image->CreateImageData(target);
    }
    if (!data || !data->FBitmap)
        return std::nullopt;
    // The bitmap lives as long as the cache entry or this drawing, whichever is longer.
    std::shared_ptr<const TCanvasBitmap> bitmap(data, data->FBitmap.get());
    return TPDFDecodedImage{std::move(bitmap), data->FBitsPerComponent, data->FHasAlpha, data->FIsStencil};
}

void TPDFRenderingInterpreter::DrawImage(TPDFDocumentImage* image)
{
    if (!image || !FGraphics || IsCancelled())
        return;
    const TPDFTransformationMatrix placement = GetImageMatrix();
    std::optional<TPDFDecodedImage> decoded = GetDecodedImage(image, placement);
    if (!decoded || !decoded->Bitmap)
        return;
    const double alpha = FGraphicsState->FParameters->FNonStrokingColorAlpha;
    // The image's outline on the device, a parallelogram if the CTM rotates or skews; its bounds
    // serve the brush and the gate.
    TCanvasPath area;
    area.StartFigure(placement.TransformPoint({0, 0}));
    area.LineTo(placement.TransformPoint({1, 0}));
    area.LineTo(placement.TransformPoint({1, 1}));
    area.LineTo(placement.TransformPoint({0, 1}));
    // An image drawn larger than its pixels shows them as the sharp squares they are, unless
    // the document asks for interpolation: smoothing them blurs scanned text and the edges of
    // small pictures that every other reader draws crisp.
    const auto covers = [&](TPointF corner, uint32_t pixels) {
        const TPointF origin = placement.TransformPoint({0, 0});
        return std::hypot(double(corner.X) - origin.X, double(corner.Y) - origin.Y) >= pixels;
    };
    // Both sides must reach the decoded bitmap's size: 200 pixels shown across 200 or more count
    // as enlarged, across 199 they do not.
    const bool enlarged = covers(placement.TransformPoint({1, 0}), decoded->Bitmap->GetWidth()) &&
                          covers(placement.TransformPoint({0, 1}), decoded->Bitmap->GetHeight());
    // Left empty for reduced images, so that the stencil and picture branches each choose their
    // own sampling.
    const std::optional<TImagePainter::TMode> enlargedMode =
        enlarged ? std::optional(image->FNeedInterpolate ? TImagePainter::TMode::Interpolated : TImagePainter::TMode::Nearest)
                 : std::nullopt;
    if (decoded->IsStencil) {
        // A stencil paints the current fill colour or pattern; a colour nothing can paint
        // paints nothing.
        TBrush brush = GetPaintBrush(false, PDFGetPathBounds(area));
        if (!brush)
            return;
        // The mask is painted in its own unit square: a pattern's picture, placed on the
        // device, is moved into that space first.
        if (brush->IsTexture())
            brush = std::make_shared<const TCanvasBrush>(TCanvasBrush::Texture(
                brush->GetTexture(),
                TPDFTransformationMatrix::MultiplyMatrix(brush->GetTransform(), TPDFTransformationMatrix::Invert(placement))));
        PerformRendering(PDFGetPathBounds(area), [&] {
            FImagePainter.Fill(*FGraphics, *decoded->Bitmap, placement, *brush,
                               enlargedMode.value_or(TImagePainter::TMode::Smooth));
        });
        return;
    }
    if (const TPDFTransfer* transfer = FGraphicsState->FParameters->FTransfer.get())
    {
        // The decoded bitmap may be shared with the cache, so the transfer function works on a
        // copy; changing the original would affect later drawings.
        auto mapped = std::make_shared<TCanvasBitmap>(*decoded->Bitmap);
        PDFApplyTransfer(*transfer, *mapped);
        decoded->Bitmap = std::move(mapped);
    }
    // Reduced opaque pictures are drawn twice so that images tiling a picture leave no seams;
    // nearest sampling leaves none by itself.
    const bool smooth = decoded->BitsPerComponent < 2 || alpha != 1 || decoded->HasAlpha;
    // Tiled is kept for opaque pictures because it draws twice: at alpha 0.5 two passes would add
    // up to 0.75.
    const TImagePainter::TMode mode =
        enlargedMode.value_or(smooth ? TImagePainter::TMode::Smooth : TImagePainter::TMode::Tiled);
    PerformRendering(PDFGetPathBounds(area), [&] {
        FImagePainter.Draw(*FGraphics, FCanvasFactory, decoded->Bitmap, placement, alpha, mode);
    });
}

} // namespace quillan
