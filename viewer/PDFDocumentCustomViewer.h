#pragma once

#include "PDFBackgroundService.h"
#include "PDFCustomPreview.h"
#include "PDFViewerHost.h"
#include "pdf/document/PDFViewRotation.h"

#include <cstdint>
#include <functional>
#include <memory>

class QImage;
class QPainter;

namespace quillan {

class TPDFDocument;
class TPDFDocumentViewerCustomRenderer;
class TPDFPage;

// The page list with a document behind it: the rendering service, the render-content delay
// that holds rendering back while the user zooms, and the screen's pixel ratio.
class TPDFDocumentCustomViewer : public TCustomPreview {
public:
    static constexpr int DefaultRenderContentDelay = 100;

    explicit TPDFDocumentCustomViewer(IPDFViewerHost* host = nullptr);
    ~TPDFDocumentCustomViewer() override;

    void SetHost(IPDFViewerHost* host) { FHost = host; }
    IPDFViewerHost* GetHost() const { return FHost; }
    TPDFDocument& GetDocument() const { return *FDocument; }
    virtual bool IsDocumentLoaded() const;
    // The document page shown at the index, made on first use; none when the index is out of
    // range or the page cannot be read.
    TPDFPage* GetDocumentPage(int index) const;

    // The factor a page's bitmap is made at: the zoom as a fraction, times the screen's
    // pixel ratio so that pages stay crisp on high-density screens.
    virtual float GetPageRenderFactor(int page) const;
    double GetDevicePixelRatio() const { return FDevicePixelRatio; }
    // A change drops every bitmap and renders the pages again.
    void SetDevicePixelRatio(double ratio);
    TPDFViewRotation GetRotationAngle() const { return FRotationAngle; }

    int GetRenderContentDelay() const { return FRenderContentDelay; }
    void SetRenderContentDelay(int milliseconds);
    bool GetRenderContentInBackground() const { return FRenderContentInBackground; }
    // Replaces the renderer; takes effect only when more than one processor is available.
    void SetRenderContentInBackground(bool value);
    bool IsZooming() const { return FIsZooming; }

    TPDFDocumentViewerCustomRenderer& GetRenderer() const { return *FRenderer; }
    // The end of the render-content delay.
    void RenderDelayElapsed();
    // One step of the render timer; returns whether the timer should keep running.
    bool RenderTick();

    // The bytes of the page's bitmap at the current zoom (its pixels, four bytes each).
    virtual int64_t GetPageBitmapSize(int page) const;
    // What a worker runs to draw the page at the factor: captured now, on the UI thread, so
    // that the worker reads nothing the UI thread changes.
    virtual TPDFRenderJob CreateRenderJob(int page, float factor);
    // Releases the parsed data of every page (rebuilt on demand).
    virtual void PackDocumentContent();
    // Releases the parsed data of one page.
    void PackPage(int page);

    void InvalidateAll();
    void InvalidatePage(int page);
    void RenderWorkPending();

    // Set when a form field changed its value: every queued page is drawn again.
    bool FForceUpdate = false;
    // May draw a page that has no current bitmap; returns true when it did.
    std::function<bool(QPainter& painter, const TViewerRect& bounds, int page, float scale, const QImage* older)>
        FOnCustomDrawPreRenderPage;

protected:
    void LayoutDone() override;
    void ZoomFactorChanged() override;
    bool HasContent() const override { return IsDocumentLoaded() && !FPages.empty(); }
    // Makes one viewer page per document page at the view rotation. Only the first pages are
    // read now; the others take the size of the last page read until they come near the view.
    void RecreatePages();
    bool LearnPageSizes(int first, int last) override;
    TPDFPage* ReadDocumentPage(int index) const;
    // The pixel size of the page's bitmap at the current zoom, and the screen's pixel ratio it
    // is made at (lower than the screen's for a page beyond the largest bitmap).
    void GetPageBitmapExtent(int page, int& width, int& height, double& ratio) const;
    void RestartRenderDelay();
    void CreateRenderer(bool background);

    IPDFViewerHost* FHost;
    std::unique_ptr<TPDFDocument> FDocument;
    std::unique_ptr<TPDFDocumentViewerCustomRenderer> FRenderer;
    TPDFViewRotation FRotationAngle = ra0;
    double FDevicePixelRatio = 1;
    int FRenderContentDelay = DefaultRenderContentDelay;
    bool FRenderContentInBackground = true;
    bool FIsZooming = false;
    bool FClearing = false;
};

// The largest bitmap one page is rendered into; beyond it the page is rendered at a lower
// resolution and drawn stretched, so that a page at the highest zoom on a dense screen does
// not take hundreds of megabytes.
inline constexpr long long PDFViewerMaxPageBitmapPixels = 24LL * 1024 * 1024;

} // namespace quillan
