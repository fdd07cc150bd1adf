#include "PDFGraphicsDevice.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFPage.h"
#include "platform/PDFCairoCanvas.h"

#include <cmath>

namespace quillan {

void TPDFGraphicsDevice::CreateGraphics()
{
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

void TPDFGraphicsDevice::ExportCommands(const TPDFCommandList& commands, const TPDFRenderParameters& parameters,
                                        const TPDFTransformationMatrix& ctm, TPDFRenderingInterpreter* outer)
{
    FFillBackground = false;
    FInitialTransformMatrix = ctm;
    FContentForm = nullptr;
    if (outer)
        InheritFrom(*outer);
    Render(commands, parameters);
}

void TPDFGraphicsDevice::DoExport(const TPDFCommandList& commands)
{
    if (!FContentForm) {
        TPDFRenderingInterpreter::DoExport(commands);
        return;
    }
    if (FContentClip) {
        const TRectF& box = *FContentClip;
        AppendRectangle(box.Left, box.Bottom, box.Right - box.Left, box.Top - box.Bottom);
        Clip(true);
        RecreatePaths();
    }
    DrawFormContent(FContentForm, FContentResources, false);
}

std::shared_ptr<TCanvasBitmap> PDFRenderPage(TPDFPage& page, double dpi, TPDFViewRotation angle,
                                             std::function<bool()> cancel, ICanvasFactory* factory)
{
    if (!(dpi > 0) || !std::isfinite(dpi))
        throw EPDFException("The resolution must be a positive number.");
    const TPointF factor = page.UserSpaceFactor({static_cast<float>(dpi), static_cast<float>(dpi)});
    const TRectF bounds = page.GetBounds();
    const int32_t rotation = page.CalculateRotationAngle(angle);
    const bool turned = rotation == 90 || rotation == 270;
    const double boundsWidth = std::fabs(double(bounds.Right) - bounds.Left);
    const double boundsHeight = std::fabs(double(bounds.Top) - bounds.Bottom);
    const double width = (turned ? boundsHeight : boundsWidth) * factor.X;
    const double height = (turned ? boundsWidth : boundsHeight) * factor.Y;
    if (!std::isfinite(width) || !std::isfinite(height) || width > CanvasMaxBitmapSide || height > CanvasMaxBitmapSide ||
        width * height > double(CanvasMaxBitmapPixels))
        throw EPDFException("The page is too large to be drawn at this resolution.");
    const int pixelWidth = std::max(1, static_cast<int>(width));
    const int pixelHeight = std::max(1, static_cast<int>(height));
    auto bitmap = std::make_shared<TCanvasBitmap>(pixelWidth, pixelHeight);
    if (!factory)
        factory = &TCairoCanvasFactory::Instance();
    std::unique_ptr<TCanvas> canvas = factory->CreateCanvas(bitmap);
    TPDFRenderParameters parameters;
    parameters.Angle = angle;
    parameters.ScaleFactor = factor.X;
    parameters.CancelCallback = std::move(cancel);
    parameters.Canvas = canvas.get();
    parameters.CanvasFactory = factory;
    parameters.Rect = {0, 0, pixelWidth, pixelHeight};
    TPDFGraphicsDevice device;
    page.Export(device, parameters);
    canvas->Flush();
    return bitmap;
}

} // namespace quillan
