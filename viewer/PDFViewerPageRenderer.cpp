#include "PDFViewerPageRenderer.h"

#include "PDFViewerBitmapPool.h"
#include "pdf/document/PDFPage.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "platform/PDFCairoCanvas.h"
#include "platform/PDFCanvas.h"

#include <memory>

namespace quillan {

QImage PDFViewerRenderPage(TPDFPage& page, int width, int height, double scale, TPDFViewRotation angle,
                           const std::function<bool()>& cancelled)
{
    if (cancelled && cancelled())
        return {};
    std::shared_ptr<TCanvasBitmap> bitmap = TPDFViewerBitmapPool::Instance().Acquire(width, height);
    TCairoCanvasFactory& factory = TCairoCanvasFactory::Instance();
    {
        std::unique_ptr<TCanvas> canvas = factory.CreateCanvas(bitmap);
        TPDFRenderParameters parameters;
        parameters.Angle = angle;
        parameters.ScaleFactor = static_cast<float>(scale);
        parameters.CancelCallback = cancelled;
        parameters.Canvas = canvas.get();
        parameters.CanvasFactory = &factory;
        parameters.Rect = {0, 0, width, height};
        TPDFGraphicsDevice device;
        page.Export(device, parameters);
        canvas->Flush();
    }
    // A cancelled export leaves a half-drawn bitmap, which must never be shown.
    if (cancelled && cancelled()) {
        TPDFViewerBitmapPool::Instance().Release(std::move(bitmap));
        return {};
    }
    // The canvas bitmap holds premultiplied native-endian ARGB, which is QImage's
    // ARGB32_Premultiplied; the image shares the pixels and keeps the bitmap alive, and when
    // its last copy goes the bitmap serves a later page.
    auto* holder = new std::shared_ptr<TCanvasBitmap>(bitmap);
    bitmap.reset();
    return QImage(
        (*holder)->GetScanline(0), width, height, (*holder)->GetStride(), QImage::Format_ARGB32_Premultiplied,
        [](void* data) {
            auto* kept = static_cast<std::shared_ptr<TCanvasBitmap>*>(data);
            TPDFViewerBitmapPool::Instance().Release(std::move(*kept));
            delete kept;
        },
        holder);
}

} // namespace quillan
