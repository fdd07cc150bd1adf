/*
 * Draws a page, or the content of one form, on a canvas. The page functions turn a resolution and
 * options into render parameters and hand a new device to the page's Export. ExportContent instead
 * stores a form, a matrix and a clip in the device and calls Render with an empty command list;
 * the overrides read those fields, so they must be set before Render.
 */
#include "PDFGraphicsDevice.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFPage.h"
#include "platform/PDFCairoCanvas.h"

#include <cmath>

namespace quillan {

void TPDFGraphicsDevice::CreateGraphics()
{
    // The base goes first because the clear below tests and uses FGraphics.
    TPDFRenderingInterpreter::CreateGraphics();
    if (FGraphics && FFillBackground)
        FGraphics->Clear({255, 255, 255, 255});
}

void TPDFGraphicsDevice::InitializeTransformMatrix()
{
    if (FInitialTransformMatrix)
        FGraphicsState->FTransformMatrix = *FInitialTransformMatrix;
    else
        TPDFRenderingInterpreter::InitializeTransformMatrix();
}

void TPDFGraphicsDevice::ExportContent(TPDFFormXObject* form, TPDFResources* resources,
                                       const TPDFRenderParameters& parameters, const TPDFTransformationMatrix& ctm,
                                       const TRectF* clip, TPDFRenderingInterpreter* outer)
{
    // The form and its resources are kept as plain pointers, not owned, so the caller must keep
    // both alive while Render runs.
    FFillBackground = false;
    FInitialTransformMatrix = ctm;
    FContentForm = form;
    FContentResources = resources;
    FContentClip = clip ? std::optional<TRectF>(*clip) : std::nullopt;
    if (outer)
        InheritFrom(*outer);
    const TPDFCommandList none;
    Render(none, parameters);
}

void TPDFGraphicsDevice::DoExport(const TPDFCommandList& commands)
{
    if (!FContentForm) {
        TPDFRenderingInterpreter::DoExport(commands);
        return;
    }
    // The box is in form space, which is why it is added under the starting matrix and before any
    // content is drawn.
    if (FContentClip) {
        const TRectF& box = *FContentClip;
        AppendRectangle(box.Left, box.Bottom, box.Right - box.Left, box.Top - box.Bottom);
        Clip(true);
        RecreatePaths();
    }
    DrawFormContent(FContentForm, FContentResources, false);
}

namespace {

void CheckBitmapSize(double width, double height)
{
    // Finiteness is tested first because every comparison with NaN is false, so a NaN side would
    // slip past the limits.
    if (!std::isfinite(width) || !std::isfinite(height) || width > CanvasMaxBitmapSide || height > CanvasMaxBitmapSide ||
        width * height > double(CanvasMaxBitmapPixels))
        throw EPDFException("The page is too large to be drawn at this resolution.");
}

} // namespace

TCanvasRect PDFPagePixelBounds(TPDFPage& page, double dpi, TPDFViewRotation angle)
{
    // Written as a negation so that NaN is refused too.
    if (!(dpi > 0) || !std::isfinite(dpi))
        throw EPDFException("The resolution must be a positive number.");
    const TPointF factor = page.UserSpaceFactor({static_cast<float>(dpi), static_cast<float>(dpi)});
    const TRectF bounds = page.GetBounds();
    const int32_t rotation = page.CalculateRotationAngle(angle);
    // A quarter turn swaps the sides: a 612 by 792 page at factor 1 becomes 792 wide and 612 high.
    const bool turned = rotation == 90 || rotation == 270;
    const double boundsWidth = std::fabs(double(bounds.Right) - bounds.Left);
    const double boundsHeight = std::fabs(double(bounds.Top) - bounds.Bottom);
    const double width = (turned ? boundsHeight : boundsWidth) * factor.X;
    const double height = (turned ? boundsWidth : boundsHeight) * factor.Y;
    CheckBitmapSize(width, height);
    // The casts follow the size check, since converting an out-of-range double to int is
    // undefined. Fractions are cut off, so 612.7 gives 612, while 0.4 is raised to 1.
    return {0, 0, std::max(1, static_cast<int>(width)), std::max(1, static_cast<int>(height))};
}

std::shared_ptr<TCanvasBitmap> PDFRenderPage(TPDFPage& page, double dpi, TPDFViewRotation angle,
                                             std::function<bool()> cancel, ICanvasFactory* factory)
{
    TPDFPageRenderOptions options;
    options.Angle = angle;
    options.Cancel = std::move(cancel);
    options.Factory = factory;
    return PDFRenderPage(page, dpi, options);
}

std::shared_ptr<TCanvasBitmap> PDFRenderPage(TPDFPage& page, double dpi, const TPDFPageRenderOptions& options)
{
    // The argument of value_or is evaluated even when an area is given, so the resolution is
    // checked in both cases.
    const TCanvasRect area = options.Area.value_or(PDFPagePixelBounds(page, dpi, options.Angle));
    if (area.Width < 1 || area.Height < 1)
        throw EPDFException("The area to draw is empty.");
    CheckBitmapSize(area.Width, area.Height);
    auto bitmap = std::make_shared<TCanvasBitmap>(area.Width, area.Height);
    ICanvasFactory* factory = options.Factory ? options.Factory : &TCairoCanvasFactory::Instance();
    std::unique_ptr<TCanvas> canvas = factory->CreateCanvas(bitmap);
    PDFRenderPageOn(page, dpi, *canvas, options);
    canvas->Flush();
    return bitmap;
}

void PDFRenderPageOn(TPDFPage& page, double dpi, TCanvas& canvas, const TPDFPageRenderOptions& options)
{
    const TCanvasRect area = options.Area.value_or(PDFPagePixelBounds(page, dpi, options.Angle));
    TPDFRenderParameters parameters;
    parameters.Angle = options.Angle;
    parameters.ScaleFactor = page.UserSpaceFactor({static_cast<float>(dpi), static_cast<float>(dpi)}).X;
    parameters.CancelCallback = options.Cancel;
    parameters.Canvas = &canvas;
    parameters.CanvasFactory = options.Factory ? options.Factory : &TCairoCanvasFactory::Instance();
    // For an area at (100, 50) the position is (-100, -50), which puts page pixel (100, 50) on
    // canvas pixel (0, 0).
    parameters.Rect = {0, 0, area.Width, area.Height};
    // The page is placed so that the area's corner falls on the canvas's.
    parameters.Position = {static_cast<float>(-area.X), static_cast<float>(-area.Y)};
    TPDFGraphicsDevice device;
    device.SetFillBackground(options.FillBackground);
    page.Export(device, parameters);
}

} // namespace quillan
