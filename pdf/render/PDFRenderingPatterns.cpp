#include "PDFGraphicsDevice.h"
#include "PDFRenderingInterpreter.h"
#include "PDFShadingPainter.h"

#include "pdf/content/commands/PDFCommandsColor.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/content/shadings/PDFPattern.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// Tiling patterns whose cells meet the painted area this few times are drawn tile by tile
// straight at device resolution; more tiles are drawn once into a cell that the canvas
// repeats.
constexpr double MaxDirectTiles = 16;
// Copies of the content a cell gathers from overlapping neighbours: steps far smaller than
// the box only repeat what is drawn already.
constexpr int MaxCellCopiesPerSide = 8;
// A cell bitmap is at most this wide or high, and this large: a larger one is drawn at a
// coarser resolution and stretched.
constexpr int MaxCellSide = 4096;
constexpr std::int64_t MaxCellPixels = std::int64_t(1) << 22;
// A cell is made at least this many device pixels wide and high, from as many steps as it
// takes, but never from more than this many steps a side.
constexpr double MinCellSide = 8;
constexpr double MaxStepsPerCellSide = 64;

// Upright cells of steps up to this size are made a whole number of pixels.
constexpr double MaxAlignedCellSide = 1024;

// The number of steps, from the least one, whose length in pixels is closest to a whole
// number (within a fiftieth of a pixel is close enough), keeping the cell within the size
// above.
double NearlyWholeMultiple(double step, double least)
{
    double best = least, error = 1;
    for (double k = least; k <= MaxStepsPerCellSide && k * step <= MaxAlignedCellSide; ++k) {
        const double e = std::fabs(k * step - std::round(k * step)) / k;
        if (e < error)
            best = k, error = e;
        if (std::fabs(k * step - std::round(k * step)) < 0.02)
            break;
    }
    return best;
}

double LinearLength(const TPDFTransformationMatrix& m, double x, double y)
{
    return std::hypot(m.a * x + m.c * y, m.b * x + m.d * y);
}

// The smallest pixel rectangle holding the bounds and a pixel around them for the edges'
// anti-aliasing, within the limits.
TCanvasRect ToPixelRect(const TRectF& bounds, const TRectF& limits)
{
    const double left = std::max(double(limits.Left), std::floor(double(bounds.Left)) - 1);
    const double top = std::max(double(limits.Top), std::floor(double(bounds.Top)) - 1);
    const double right = std::min(double(limits.Right), std::ceil(double(bounds.Right)) + 1);
    const double bottom = std::min(double(limits.Bottom), std::ceil(double(bounds.Bottom)) + 1);
    if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) || !std::isfinite(bottom) ||
        !(right > left) || !(bottom > top))
        return {};
    const double l = std::floor(left), t = std::floor(top);
    return {int(l), int(t), int(std::ceil(right) - l), int(std::ceil(bottom) - t)};
}

// Multiplies every pixel, colour and alpha alike (the pixels are premultiplied).
void ScaleAlpha(TCanvasBitmap& bitmap, double alpha)
{
    const std::uint32_t scale = static_cast<std::uint32_t>(std::clamp(alpha, 0.0, 1.0) * 256 + 0.5);
    if (scale >= 256)
        return;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bitmap.GetScanline(y));
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const std::uint32_t p = row[x];
            row[x] = ((((p >> 8) & 0x00FF00FFu) * scale) & 0xFF00FF00u) | ((((p & 0x00FF00FFu) * scale) >> 8) & 0x00FF00FFu);
        }
    }
}

} // namespace

// Draws a tiling pattern's cell content once for each offset, clipped to its box, with the
// colour of an uncoloured pattern imposed on everything the content paints.
class TPDFTilingCellDevice final : public TPDFGraphicsDevice {
public:
    TPDFTilingCellDevice(TPDFTilingPattern& pattern, std::vector<TPointF> offsets, const std::vector<double>* color)
        : FPattern(pattern), FOffsets(std::move(offsets))
    {
        if (color)
            FColor = *color;
        FUncolored = color != nullptr;
    }

    void SetColorForNonStrokingOperations(TPDFColor* color) override
    {
        if (!FColorLocked)
            TPDFGraphicsDevice::SetColorForNonStrokingOperations(color);
    }
    void SetColorForStrokingOperations(TPDFColor* color) override
    {
        if (!FColorLocked)
            TPDFGraphicsDevice::SetColorForStrokingOperations(color);
    }
    void SetColorSpaceForNonStrokingOperations(TPDFCustomColorSpace* space) override
    {
        if (!FColorLocked)
            TPDFGraphicsDevice::SetColorSpaceForNonStrokingOperations(space);
    }
    void SetColorSpaceForStrokingOperations(TPDFCustomColorSpace* space) override
    {
        if (!FColorLocked)
            TPDFGraphicsDevice::SetColorSpaceForStrokingOperations(space);
    }

protected:
    void DoExport(const TPDFCommandList& /*commands*/) override
    {
        if (FUncolored) {
            TPDFCustomColorSpace* space = FColor.size() == 4   ? PDFDeviceCMYKColorSpace()
                                          : FColor.size() == 3 ? PDFDeviceRGBColorSpace()
                                                               : PDFDeviceGrayColorSpace();
            if (FColor.size() != 1 && FColor.size() != 3 && FColor.size() != 4)
                FColor = {0};
            SetColorSpaceForNonStrokingOperations(space);
            SetColorSpaceForStrokingOperations(space);
            auto color = MakePDF<TPDFColor>(FColor);
            SetColorForNonStrokingOperations(color.Get());
            SetColorForStrokingOperations(color.Get());
            FColorLocked = true;
        }
        const TPDFTransformationMatrix base = FGraphicsState->FTransformMatrix;
        const TRectF& box = FPattern.FBoundingBox;
        for (TPointF offset : FOffsets) {
            if (IsCancelled())
                return;
            SaveState();
            FGraphicsState->FTransformMatrix =
                TPDFTransformationMatrix::MultiplyMatrix(TPDFTransformationMatrix(1, 0, 0, 1, offset.X, offset.Y), base);
            AppendRectangle(box.Left, box.Bottom, box.Right - box.Left, box.Top - box.Bottom);
            Clip(true);
            RecreatePaths();
            DrawFormContent(FPattern.FForm.Get(), nullptr, false);
            RestoreState();
        }
    }

private:
    TPDFTilingPattern& FPattern;
    std::vector<TPointF> FOffsets;
    std::vector<double> FColor;
    bool FUncolored = false;
    bool FColorLocked = false;
};

// ---------------------------------------------------------------------------------------
// Pattern brushes

TCanvasRect TPDFRenderingInterpreter::GetPatternRect(const TRectF& bounds)
{
    if (!FGraphics)
        return {};
    return ToPixelRect(bounds, FGraphics->GetClipBounds());
}

TPDFRenderingInterpreter::TBrush TPDFRenderingInterpreter::CreatePatternBrush(bool stroking, const TRectF& bounds)
{
    const TPDFColor* color = stroking ? FGraphicsState->FStrokingColor.Get() : FGraphicsState->FNonStrokingColor.Get();
    auto* pattern = color ? dynamic_cast<TPDFCustomPattern*>(color->FPattern.Get()) : nullptr;
    if (!pattern || !FGraphics || FPatternDepth >= MaxPatternDepth || IsCancelled())
        return nullptr;
    const TCanvasRect rect = GetPatternRect(bounds);
    if (rect.Width <= 0 || rect.Height <= 0)
        return nullptr;
    const TPDFGraphicsStateParameters& state = *FGraphicsState->FParameters;
    const double alpha = stroking ? state.FStrokingColorAlpha : state.FNonStrokingColorAlpha;
    const double opacity = std::isfinite(alpha) ? std::clamp(alpha, 0.0, 1.0) : 1.0;
    try {
        if (auto* shading = dynamic_cast<TPDFShadingPattern*>(pattern))
            return CreateShadingPatternBrush(*shading, rect, opacity);
        if (auto* tiling = dynamic_cast<TPDFTilingPattern*>(pattern))
            return CreateTilingPatternBrush(*tiling, *color, rect, opacity);
    } catch (const ECanvasException& error) {
        PDFWarn("pattern", error);
    }
    return nullptr;
}

TPDFRenderingInterpreter::TBrush TPDFRenderingInterpreter::CreateShadingPatternBrush(TPDFShadingPattern& pattern,
                                                                                     const TCanvasRect& rect,
                                                                                     double alpha)
{
    if (!pattern.FShading)
        return nullptr;
    const TPDFTransformationMatrix toDevice = TPDFTransformationMatrix::MultiplyMatrix(
        TPDFTransformationMatrix::MultiplyMatrix(pattern.FMatrix, FTilingTransformMatrix), GetDeviceTransformationMatrix());
    std::shared_ptr<TCanvasBitmap> bitmap =
        TPDFShadingPainter::CreateBitmap(*pattern.FShading, toDevice, rect, true, alpha, [this] { return IsCancelled(); });
    if (!bitmap)
        return nullptr;
    if (const TPDFTransfer* transfer = FGraphicsState->FParameters->FTransfer.get())
        PDFApplyTransfer(*transfer, *bitmap);
    return std::make_shared<const TCanvasBrush>(
        TCanvasBrush::Texture(std::move(bitmap), TPDFTransformationMatrix(1, 0, 0, 1, rect.X, rect.Y)));
}

TPDFRenderingInterpreter::TBrush TPDFRenderingInterpreter::CreateTilingPatternBrush(TPDFTilingPattern& pattern,
                                                                                    const TPDFColor& color,
                                                                                    const TCanvasRect& rect, double alpha)
{
    const double xStep = std::fabs(pattern.FXStep), yStep = std::fabs(pattern.FYStep);
    const TRectF& box = pattern.FBoundingBox;
    // A step of nothing repeats nowhere; a box of nothing shows nothing.
    if (!pattern.FForm || !(xStep > 0) || !(yStep > 0) || !std::isfinite(xStep) || !std::isfinite(yStep) ||
        !(box.Right > box.Left) || !(box.Top > box.Bottom))
        return nullptr;
    const TPDFTransformationMatrix toDevice = TPDFTransformationMatrix::MultiplyMatrix(
        TPDFTransformationMatrix::MultiplyMatrix(pattern.FMatrix, FTilingTransformMatrix), GetDeviceTransformationMatrix());
    if (!toDevice.GetIsInvertable())
        return nullptr;

    // The area in pattern space, and the tiles whose box meets it.
    const TPDFTransformationMatrix fromDevice = TPDFTransformationMatrix::Invert(toDevice);
    double left = 1e300, right = -1e300, bottom = 1e300, top = -1e300;
    const TPointF corners[4] = {{float(rect.X), float(rect.Y)},
                                {float(rect.X + rect.Width), float(rect.Y)},
                                {float(rect.X), float(rect.Y + rect.Height)},
                                {float(rect.X + rect.Width), float(rect.Y + rect.Height)}};
    for (TPointF corner : corners) {
        const TPointF p = fromDevice.TransformPoint(corner);
        left = std::min(left, double(p.X)), right = std::max(right, double(p.X));
        bottom = std::min(bottom, double(p.Y)), top = std::max(top, double(p.Y));
    }
    const double firstColumn = std::ceil((left - box.Right) / xStep), lastColumn = std::floor((right - box.Left) / xStep);
    const double firstRow = std::ceil((bottom - box.Top) / yStep), lastRow = std::floor((top - box.Bottom) / yStep);
    const double tiles = (lastColumn - firstColumn + 1) * (lastRow - firstRow + 1);
    if (!std::isfinite(tiles) || !(lastColumn >= firstColumn) || !(lastRow >= firstRow))
        return nullptr;

    const std::vector<double>* uncolored = pattern.FColored ? nullptr : &color.FComponents;
    auto draw = [&](const std::shared_ptr<TCanvasBitmap>& bitmap, const TPDFTransformationMatrix& ctm,
                    std::vector<TPointF> offsets) {
        const TCanvasBitmap& target = *bitmap;
        std::unique_ptr<TCanvas> canvas = CreateOffscreenCanvas(bitmap);
        TPDFRenderParameters parameters;
        parameters.FDocumentState = FParameters.FDocumentState;
        parameters.ScaleFactor = 1;
        parameters.Bounds = {0, static_cast<float>(target.GetHeight()), static_cast<float>(target.GetWidth()), 0};
        parameters.Canvas = canvas.get();
        parameters.CanvasFactory = FCanvasFactory;
        parameters.Rect = {0, 0, target.GetWidth(), target.GetHeight()};
        TPDFTilingCellDevice device(pattern, std::move(offsets), uncolored);
        static_cast<TPDFRenderingInterpreter&>(device).FPatternDepth = FPatternDepth + 1;
        device.ExportContent(pattern.FForm.Get(), nullptr, parameters, ctm, nullptr, this);
        canvas->Flush();
    };

    if (tiles <= MaxDirectTiles) {
        // Few tiles: each drawn where it lies, at the device's own resolution.
        std::vector<TPointF> offsets;
        for (double i = firstColumn; i <= lastColumn; ++i)
            for (double j = firstRow; j <= lastRow; ++j)
                offsets.push_back({float(i * xStep), float(j * yStep)});
        auto bitmap = std::make_shared<TCanvasBitmap>(rect.Width, rect.Height);
        // Device pixels to the bitmap's own space, whose y grows upwards from its bottom.
        const TPDFTransformationMatrix ctm = TPDFTransformationMatrix::MultiplyMatrix(
            toDevice, TPDFTransformationMatrix(1, 0, 0, -1, -double(rect.X), double(rect.Y) + rect.Height));
        draw(bitmap, ctm, std::move(offsets));
        ScaleAlpha(*bitmap, alpha);
        return std::make_shared<const TCanvasBrush>(
            TCanvasBrush::Texture(std::move(bitmap), TPDFTransformationMatrix(1, 0, 0, 1, rect.X, rect.Y)));
    }

    // Many tiles: one cell gathers the content of every tile that reaches into it, and the
    // canvas repeats it. Steps smaller than a few pixels are gathered several to a cell, so
    // that the canvas never repeats a picture of less than a pixel; steps so small that
    // even that would take thousands of tiles paint nothing.
    if (TBrush cached = FTilingBrushes.Find(pattern, toDevice, uncolored, alpha))
        return cached;
    const double stepWidth = LinearLength(toDevice, xStep, 0), stepHeight = LinearLength(toDevice, 0, yStep);
    if (!std::isfinite(stepWidth) || !std::isfinite(stepHeight) || !(stepWidth > 0) || !(stepHeight > 0))
        return nullptr;
    double across = std::ceil(MinCellSide / std::min(stepWidth, double(MinCellSide)));
    double down = std::ceil(MinCellSide / std::min(stepHeight, double(MinCellSide)));
    if (across > MaxStepsPerCellSide || down > MaxStepsPerCellSide)
        return nullptr;
    const bool aligned = std::fabs(toDevice.b) <= 1e-6 * std::fabs(toDevice.a) &&
                         std::fabs(toDevice.c) <= 1e-6 * std::fabs(toDevice.d) && stepWidth < MaxAlignedCellSide &&
                         stepHeight < MaxAlignedCellSide;
    if (aligned) {
        across = NearlyWholeMultiple(stepWidth, across);
        down = NearlyWholeMultiple(stepHeight, down);
    }
    const double cellStepX = across * xStep, cellStepY = down * yStep;
    const double width = std::max(1.0, std::ceil(across * stepWidth));
    const double height = std::max(1.0, std::ceil(down * stepHeight));
    const double reduction = std::min({1.0, MaxCellSide / width, MaxCellSide / height,
                                       std::sqrt(double(MaxCellPixels) / (width * height))});
    const int cellWidth = std::max(1, static_cast<int>(width * reduction));
    const int cellHeight = std::max(1, static_cast<int>(height * reduction));
    // Where the cell lies: its pixels back in pattern space (its top row at the top of the
    // cell), then on the device.
    TPDFTransformationMatrix placement = TPDFTransformationMatrix::MultiplyMatrix(
        TPDFTransformationMatrix(cellStepX / cellWidth, 0, 0, -cellStepY / cellHeight, 0, cellStepY), toDevice);
    int finalWidth = cellWidth, finalHeight = cellHeight;
    if (aligned) {
        // An upright pattern: the cell is a whole number of device pixels placed on whole
        // pixels, so that the canvas repeats it pixel for pixel, crisp and fast; the content
        // keeps its exact place within it.
        finalWidth = static_cast<int>(std::lround(across * stepWidth));
        finalHeight = static_cast<int>(std::lround(down * stepHeight));
        placement = TPDFTransformationMatrix(placement.a < 0 ? -1 : 1, 0, 0, placement.d < 0 ? -1 : 1,
                                             std::round(placement.e), std::round(placement.f));
    }
    // The cell's own space, y upwards from its bottom, as the content is drawn in it.
    const TPDFTransformationMatrix ctm = TPDFTransformationMatrix::MultiplyMatrix(
        TPDFTransformationMatrix::MultiplyMatrix(toDevice, TPDFTransformationMatrix::Invert(placement)),
        TPDFTransformationMatrix(1, 0, 0, -1, 0, finalHeight));
    // The tiles whose box reaches into the cell.
    const TPDFTransformationMatrix cellToPattern = TPDFTransformationMatrix::Invert(ctm);
    double cellLeft = 1e300, cellRight = -1e300, cellBottom = 1e300, cellTop = -1e300;
    const TPointF cellCorners[4] = {{0, 0}, {float(finalWidth), 0}, {0, float(finalHeight)}, {float(finalWidth), float(finalHeight)}};
    for (TPointF corner : cellCorners) {
        const TPointF p = cellToPattern.TransformPoint(corner);
        cellLeft = std::min(cellLeft, double(p.X)), cellRight = std::max(cellRight, double(p.X));
        cellBottom = std::min(cellBottom, double(p.Y)), cellTop = std::max(cellTop, double(p.Y));
    }
    std::vector<TPointF> offsets;
    const double i0 = std::ceil((cellLeft - box.Right) / xStep), i1 = std::floor((cellRight - box.Left) / xStep);
    const double j0 = std::ceil((cellBottom - box.Top) / yStep), j1 = std::floor((cellTop - box.Bottom) / yStep);
    for (double i = i0; i <= std::min(i1, i0 + across + MaxCellCopiesPerSide); ++i)
        for (double j = j0; j <= std::min(j1, j0 + down + MaxCellCopiesPerSide); ++j)
            offsets.push_back({float(i * xStep), float(j * yStep)});
    auto cell = std::make_shared<TCanvasBitmap>(finalWidth, finalHeight);
    draw(cell, ctm, std::move(offsets));
    ScaleAlpha(*cell, alpha);
    auto brush = std::make_shared<const TCanvasBrush>(TCanvasBrush::Texture(std::move(cell), placement));
    if (!IsCancelled())
        FTilingBrushes.Add(pattern, toDevice, uncolored, alpha, brush);
    return brush;
}

TPDFRenderingInterpreter::TBrush TPDFRenderingInterpreter::GetPaintBrush(bool stroking, const TRectF& bounds)
{
    const TBrush& solid = stroking ? FStrokingBrush : FNonStrokingBrush;
    return solid ? solid : CreatePatternBrush(stroking, bounds);
}

void TPDFRenderingInterpreter::DrawGlyphRunWithBrush(const TCanvasGlyphRun& run, const TRectF& bounds,
                                                     const TCanvasBrush& brush)
{
    const TCanvasRect rect = GetPatternRect(bounds);
    if (rect.Width <= 0 || rect.Height <= 0)
        return;
    auto mask = std::make_shared<TCanvasBitmap>(rect.Width, rect.Height);
    {
        std::unique_ptr<TCanvas> canvas = CreateOffscreenCanvas(mask);
        TCanvasGlyphRun shifted = run;
        shifted.Color = {255, 0, 0, 0};
        const TPDFTransformationMatrix shift(1, 0, 0, 1, -double(rect.X), -double(rect.Y));
        shifted.Transform = run.Transform ? TPDFTransformationMatrix::MultiplyMatrix(*run.Transform, shift) : shift;
        canvas->DrawGlyphRun(shifted);
        canvas->Flush();
    }
    const float left = float(rect.X), top = float(rect.Y);
    FGraphics->FillMask(*mask,
                        {TPointF{left, top}, TPointF{left + float(rect.Width), top}, TPointF{left, top + float(rect.Height)}},
                        brush);
}

// ---------------------------------------------------------------------------------------
// sh: the shading over the whole clip, in user space.

void TPDFRenderingInterpreter::DrawShading(TPDFObject* object)
{
    auto* shading = dynamic_cast<TPDFCustomShading*>(object);
    if (!shading || !FGraphics || IsCancelled())
        return;
    const TPDFTransformationMatrix toDevice =
        TPDFTransformationMatrix::MultiplyMatrix(FGraphicsState->FTransformMatrix, GetDeviceTransformationMatrix());
    TRectF bounds = FGraphics->GetClipBounds();
    if (shading->FHasBoundingBox) {
        // Only the box's device rectangle can be painted.
        const TRectF& box = shading->FBoundingBox;
        const TPointF corners[4] = {toDevice.TransformPoint({box.Left, box.Bottom}), toDevice.TransformPoint({box.Right, box.Bottom}),
                                    toDevice.TransformPoint({box.Left, box.Top}), toDevice.TransformPoint({box.Right, box.Top})};
        float left = corners[0].X, right = left, top = corners[0].Y, bottom = top;
        for (TPointF p : corners)
            left = std::min(left, p.X), right = std::max(right, p.X), top = std::min(top, p.Y), bottom = std::max(bottom, p.Y);
        bounds = {std::max(bounds.Left, left), std::max(bounds.Top, top), std::min(bounds.Right, right),
                  std::min(bounds.Bottom, bottom)};
    }
    const TCanvasRect rect = GetPatternRect(bounds);
    if (rect.Width <= 0 || rect.Height <= 0)
        return;
    const double alpha = FGraphicsState->FParameters->FNonStrokingColorAlpha;
    std::shared_ptr<TCanvasBitmap> bitmap = TPDFShadingPainter::CreateBitmap(
        *shading, toDevice, rect, false, std::isfinite(alpha) ? alpha : 1.0, [this] { return IsCancelled(); });
    if (!bitmap)
        return;
    if (const TPDFTransfer* transfer = FGraphicsState->FParameters->FTransfer.get())
        PDFApplyTransfer(*transfer, *bitmap);
    const TCanvasBrush brush = TCanvasBrush::Texture(std::move(bitmap), TPDFTransformationMatrix(1, 0, 0, 1, rect.X, rect.Y));
    TCanvasPath area;
    const TRectF pixels{float(rect.X), float(rect.Y), float(rect.X + rect.Width), float(rect.Y + rect.Height)};
    area.AddRectangle(pixels);
    const bool smoothing = FGraphics->GetSmoothing();
    FGraphics->SetSmoothing(false);
    PerformRendering(pixels, [&] { FGraphics->FillPath(area, brush); });
    FGraphics->SetSmoothing(smoothing);
}

} // namespace quillan
