#pragma once

#include "PDFBackgroundService.h"
#include "PDFDocumentViewerCache.h"
#include "PDFViewerTypes.h"

#include <deque>
#include <memory>
#include <vector>

class QPainter;

namespace quillan {

class TPDFDocumentCustomViewer;

struct TPDFRenderTaskInfo {
    float Factor = 0;
    int PageIndex = 0;
};

// Decides which pages are rendered next (the visible pages first, then those of the two rows on
// each side nearest first, as far as the bitmap budget allows, each only when it has no bitmap
// at the current size), keeps their bitmaps, and paints a page from the best bitmap it has.
// Everything here runs on the UI thread.
class TPDFDocumentViewerCustomRenderer {
public:
    explicit TPDFDocumentViewerCustomRenderer(TPDFDocumentCustomViewer& viewer);
    virtual ~TPDFDocumentViewerCustomRenderer() = default;
    TPDFDocumentViewerCustomRenderer(const TPDFDocumentViewerCustomRenderer&) = delete;
    TPDFDocumentViewerCustomRenderer& operator=(const TPDFDocumentViewerCustomRenderer&) = delete;

    // The scale of the page's older bitmap relative to the page at zoom 100.
    virtual float GetPreRenderPageScale(int page) const;
    // One step of the render timer: starts the next queued page, or, with the queue empty,
    // releases the document's parsed page data once nothing renders.
    virtual void RenderNextPage();
    virtual int GetRenderingPageRowDelta() const { return 2; }
    // Forgets every bitmap, the queue and the visible range.
    virtual void Clear();
    void DrawPage(QPainter& painter, int page, const TViewerRect& bounds);
    virtual void Start() {}
    virtual void Stop() {}
    // Rebuilds the set of pages of interest and the queue; without force only when the range
    // of visible pages changed.
    void UpdateRenderQueue(bool force);

    // Whether the render timer has anything to do.
    virtual bool HasWork() const { return !FQueue.empty() || FNeedPackDocumentContent; }
    // Whether a visible page waits for its bitmap at the current factor: other drawing (the
    // thumbnails) holds back meanwhile, so that what the reader looks at comes first.
    virtual bool IsDrawingVisiblePages() const { return false; }
    const std::deque<TPDFRenderTaskInfo>& GetQueue() const { return FQueue; }
    TPDFDocumentViewerCacheStorage& GetStorage() { return FStorage; }
    const TPDFDocumentViewerCacheStorage& GetStorage() const { return FStorage; }
    int GetStartVisiblePageIndex() const { return FStartVisiblePageIndex; }
    int GetEndVisiblePageIndex() const { return FEndVisiblePageIndex; }

protected:
    // Whether the page is in the visible range seen last.
    bool IsVisible(int page) const;
    virtual bool NeedProcessRenderTask(const TPDFRenderTaskInfo& task);
    virtual bool TryPackDocumentContent();
    virtual void CancelRendering(const std::vector<int>&) {}
    virtual void DoDrawPage(QPainter& painter, int page, const TViewerRect& bounds);
    virtual void Render(int page, float factor) = 0;
    // Draws the page's older bitmap stretched, or white when there is none.
    void DrawPreview(QPainter& painter, int page, const TViewerRect& bounds);

    TPDFDocumentCustomViewer& FViewer;
    std::deque<TPDFRenderTaskInfo> FQueue;
    TPDFDocumentViewerCacheStorage FStorage;
    int FStartVisiblePageIndex = -1;
    int FEndVisiblePageIndex = -1;
    bool FNeedPackDocumentContent = false;
};

// Renders while painting, on the UI thread: used when background rendering is off.
class TDefaultRenderer : public TPDFDocumentViewerCustomRenderer {
public:
    using TPDFDocumentViewerCustomRenderer::TPDFDocumentViewerCustomRenderer;

protected:
    bool NeedProcessRenderTask(const TPDFRenderTaskInfo& task) override;
    void Render(int page, float factor) override;
    void DoDrawPage(QPainter& painter, int page, const TViewerRect& bounds) override;
};

// Renders on worker threads; while stopped (the user is zooming) it starts nothing.
class TPDFDocumentViewerAsyncRenderer : public TPDFDocumentViewerCustomRenderer {
public:
    explicit TPDFDocumentViewerAsyncRenderer(TPDFDocumentCustomViewer& viewer, int maxThreads = 0);
    ~TPDFDocumentViewerAsyncRenderer() override;

    void RenderNextPage() override;
    void Clear() override;
    void Start() override;
    void Stop() override;
    bool IsStopped() const { return FStopped; }
    bool HasWork() const override;
    bool IsDrawingVisiblePages() const override;
    TPDFBackgroundService& GetService() { return *FService; }

protected:
    bool NeedProcessRenderTask(const TPDFRenderTaskInfo& task) override;
    bool TryPackDocumentContent() override;
    void CancelRendering(const std::vector<int>& pages) override;
    void Render(int page, float factor) override;

private:
    void RenderingComplete(int page, const QImage& bitmap, float factor);

    bool FStopped = false;
    std::unique_ptr<TPDFBackgroundService> FService;
};

} // namespace quillan
