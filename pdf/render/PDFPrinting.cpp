/*
 * Places a page on a printed sheet and draws it there, either directly or by way of a bitmap. Both
 * ways first go through PlacePage, which turns layout units into device pixels with
 * PDFPrintFinalParameters, and then export the page through a TPDFPrinting. Its Export works out
 * the clip to the paint rectangle and InitializeGraphics applies it. The bitmap way renders just
 * the visible part of the page in PDFRenderPrintImage, and PDFDrawPrintImage copies that to the
 * sheet.
 */
#include "PDFPrinting.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFViewRotation.h"
#include "platform/PDFCairoCanvas.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

TRectF ScaleRect(const TPDFPrintRect& rect, double factor)
{
    return {float(rect.Left * factor), float(rect.Top * factor), float(rect.Right * factor),
            float(rect.Bottom * factor)};
}

} // namespace

TPDFPrintPlacement PDFPrintFinalParameters(const TPDFPrintParameters& parameters, TSizeF pageSize)
{
    // Written as a negated comparison so that a NaN resolution is refused too. The units are
    // checked because they are the divisor below.
    if (!(parameters.DPI > 0) || !std::isfinite(parameters.DPI) || parameters.UnitsPerInch <= 0)
        throw EPDFException("The printer resolution must be a positive number.");
    TPDFPrintPlacement placement;
    TPDFPrintParameters& result = placement.Parameters;
    result = parameters;
    // Units are the screen's pixels: z turns them into the printer's device pixels.
    const double z = parameters.DPI / parameters.UnitsPerInch;
    const double scale = parameters.ScaleFactor;
    const TPDFPrintRect& content = parameters.ContentBounds;
    // At 600 DPI and 96 units to the inch z is 6.25, so 4/3 units per point become about 8.33
    // device pixels per point. ContentBounds, DPI and UnitsPerInch stay as given;
    // TPDFPrinting::Export converts them again for its clip.
    result.ScaleFactor = float(scale * z);
    result.Position = {float(content.Left * z), float(content.Top * z)};

    // The centred rectangle in whole units, as the layout of the sheet is.
    const int cx = (content.Left + content.Right) >> 1;
    // The shift rounds odd sums down, below zero too: edges 0 and 793 give 396, edges -3 and 0
    // give -2.
    const int cy = (content.Top + content.Bottom) >> 1;
    // Each half is cut to whole units, so PageRect can be up to two units smaller than the scaled
    // page: 595 points at 4/3 are 793.3 units, which give halves of 396 and a width of 792.
    const double halfWidth = std::trunc(double(pageSize.Width) * scale / 2);
    const double halfHeight = std::trunc(double(pageSize.Height) * scale / 2);
    placement.PageRect = {float((cx - halfWidth) * z), float((cy - halfHeight) * z), float((cx + halfWidth) * z),
                          float((cy + halfHeight) * z)};
    // PageRect is centred in any case; the flags only decide, for each axis, whether the page
    // starts at its corner.
    if (parameters.CenterOnPageH)
        result.Position.X = placement.PageRect.Left;
    if (parameters.CenterOnPageV)
        result.Position.Y = placement.PageRect.Top;
    placement.ContentRect = ScaleRect(content, z);
    return placement;
}

void TPDFPrinting::Export(TPDFPage* page, const TPDFExportParameters& parameters)
{
    // A clip left from an earlier export must not reach parameters that are not for printing.
    FContentClip.reset();
    const auto* print = dynamic_cast<const TPDFPrintParameters*>(&parameters);
    if (print && print->UnitsPerInch > 0 && print->DPI > 0 && std::isfinite(print->DPI)) {
        TRectF bounds = ScaleRect(print->ContentBounds, print->DPI / print->UnitsPerInch);
        // Moves the rectangle from the sheet's pixels to the canvas's: a left edge at 312.5 on a
        // canvas whose origin is at 312 becomes 0.5.
        bounds.Left -= print->DeviceOrigin.X;
        bounds.Right -= print->DeviceOrigin.X;
        bounds.Top -= print->DeviceOrigin.Y;
        bounds.Bottom -= print->DeviceOrigin.Y;
        FContentClip = bounds;
    }
    // The clip has to be stored before this call, since InitializeGraphics reads it.
    TPDFRenderingInterpreter::Export(page, parameters);
}

void TPDFPrinting::InitializeGraphics()
{
    // The base class goes first, because FGraphics and its current clip are used right after.
    TPDFRenderingInterpreter::InitializeGraphics();
    if (!FGraphics || !FContentClip)
        return;
    // Intersecting, rather than replacing, keeps whatever limit the canvas already had.
    TCanvasRegion clip = FGraphics->GetClip();
    clip.Intersect(TCanvasRegion::FromRect(*FContentClip));
    FGraphics->SetClip(clip);
}

namespace {

// The parameters with the page placed on the sheet, and the placement.
TPDFPrintParameters PlacePage(TPDFPage& page, const TPDFPrintParameters& parameters, TSizeF& size, TPDFPrintPlacement& placement)
{
    size = page.GetSize();
    const int32_t rotation = PDFViewRotationDegrees(parameters.Angle);
    // On a quarter turn the page lies on its side, and the placement expects the size as turned.
    if (rotation == 90 || rotation == -90)
        std::swap(size.Width, size.Height);
    placement = PDFPrintFinalParameters(parameters, size);
    TPDFPrintParameters placed = placement.Parameters;
    // The placement is in points; the content is in user units, which may be larger.
    placed.ScaleFactor = float(placed.ScaleFactor * std::max(1, page.GetUserUnit()));
    // PDFRenderPrintImage uses the factory without testing it, so one must be set here.
    if (!placed.CanvasFactory)
        placed.CanvasFactory = &TCairoCanvasFactory::Instance();
    return placed;
}

} // namespace

void PDFPrintPage(TPDFPage& page, const TPDFPrintParameters& parameters, bool asImage)
{
    if (!parameters.Canvas)
        return;
    TCanvas& sheet = *parameters.Canvas;
    if (asImage) {
        PDFDrawPrintImage(sheet, PDFRenderPrintImage(page, parameters, sheet.GetWidth(), sheet.GetHeight()));
        return;
    }
    TSizeF size;
    TPDFPrintPlacement placement;
    TPDFPrintParameters placed = PlacePage(page, parameters, size, placement);
    // The whole sheet is offered for drawing; the limit to the paint rectangle comes from the clip
    // in TPDFPrinting.
    placed.Rect = {0, 0, sheet.GetWidth(), sheet.GetHeight()};
    TPDFPrinting printing;
    page.Export(printing, placed);
}

TPDFPrintImage PDFRenderPrintImage(TPDFPage& page, const TPDFPrintParameters& parameters, int sheetWidth, int sheetHeight)
{
    TSizeF size;
    TPDFPrintPlacement placement;
    TPDFPrintParameters placed = PlacePage(page, parameters, size, placement);
    // The bitmap covers the part of the page that lies in the paint rectangle and on the sheet,
    // so that its size is bounded by the sheet's whatever the scale.
    const double width = double(size.Width) * placed.ScaleFactor / std::max(1, page.GetUserUnit());
    // ScaleFactor already contains the user unit while size is in points, so the unit is divided
    // out again: 792 points at 8.33 pixels with a user unit of 2 make 792 × 16.67 / 2 = 6600
    // pixels.
    const double height = double(size.Height) * placed.ScaleFactor / std::max(1, page.GetUserUnit());
    const TRectF& content = placement.ContentRect;
    const double left = std::max({double(placed.Position.X), double(content.Left), 0.0});
    const double top = std::max({double(placed.Position.Y), double(content.Top), 0.0});
    const double right = std::min({placed.Position.X + width, double(content.Right), double(sheetWidth)});
    const double bottom = std::min({placed.Position.Y + height, double(content.Bottom), double(sheetHeight)});
    // The edges are rounded outwards so that partly covered pixels are kept: 312.5 to 4950.2 gives
    // x = 312 and a width of 4639.
    const int x = int(std::floor(left));
    const int y = int(std::floor(top));
    const int bitmapWidth = int(std::ceil(right)) - x;
    const int bitmapHeight = int(std::ceil(bottom)) - y;
    // The unrounded edges are tested as well, because rounding outwards can hide an empty overlap:
    // left 5.5 and right 5.3 would still give a width of 1.
    if (!(right > left) || !(bottom > top) || bitmapWidth < 1 || bitmapHeight < 1)
        return {};
    auto bitmap = std::make_shared<TCanvasBitmap>(bitmapWidth, bitmapHeight);
    {
        std::unique_ptr<TCanvas> canvas = placed.CanvasFactory->CreateCanvas(bitmap);
        // The printing interpreter draws no background, so the white of the paper has to be put
        // here.
        canvas->Clear({255, 255, 255, 255});
        placed.Canvas = canvas.get();
        placed.Rect = {0, 0, bitmapWidth, bitmapHeight};
        // The clip and the page are moved by the same whole pixels, so the page keeps its position
        // within the pixel grid of the sheet.
        placed.DeviceOrigin = {float(x), float(y)};
        placed.Position = {float(placed.Position.X - x), float(placed.Position.Y - y)};
        TPDFPrinting printing;
        page.Export(printing, placed);
        // Pending drawing must reach the bitmap, and the canvas be gone, before the pixels are
        // read below.
        canvas->Flush();
    }
    if (parameters.Grayscale) {
        // Luminance with the weights of video (ITU-R BT.601), on premultiplied pixels.
        for (int row = 0; row < bitmap->GetHeight(); ++row) {
            std::uint8_t* pixel = bitmap->GetScanline(row);
            for (int column = 0; column < bitmap->GetWidth(); ++column, pixel += 4) {
                // The bytes are blue, green, red and alpha, and alpha stays as it is. The weights
                // add up to 1000 and 500 rounds to nearest, so pure red gives 76 and white stays
                // 255; no channel can exceed an alpha that bounded all three before.
                const auto grey = std::uint8_t((pixel[2] * 299 + pixel[1] * 587 + pixel[0] * 114 + 500) / 1000);
                pixel[0] = pixel[1] = pixel[2] = grey;
            }
        }
    }
    return {bitmap, x, y};
}

void PDFDrawPrintImage(TCanvas& sheet, const TPDFPrintImage& image)
{
    if (!image.Bitmap)
        return;
    sheet.BeginPaint({0, 0, sheet.GetWidth(), sheet.GetHeight()});
    // Without a transform X and Y are device pixels, and with nearest neighbours each bitmap pixel
    // lands unblended on one sheet pixel.
    sheet.ResetWorldTransform();
    sheet.SetInterpolation(TCanvasInterpolation::NearestNeighbor);
    sheet.DrawImage(*image.Bitmap, image.X, image.Y);
    sheet.EndPaint();
}

} // namespace quillan
