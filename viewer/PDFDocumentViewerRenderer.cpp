#include "PDFDocumentViewerRenderer.h"

#include "PDFDocumentCustomViewer.h"

#include <QPainter>

#include <algorithm>

namespace quillan {

namespace {

// Passes a size rather than right and bottom edges, because QRect's own right() is left + width -
// 1.
QRect ToQRect(const TViewerRect& rect)
{
    return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}

} // namespace

TPDFDocumentViewerCustomRenderer::TPDFDocumentViewerCustomRenderer(TPDFDocumentCustomViewer& viewer)
    : FViewer(viewer)
{
    // The call is virtual, so the asynchronous renderer's override receives the pages; the base
    // version ignores them.
    FStorage.OnCancelRendering = [this](const std::vector<int>& pages) { CancelRendering(pages); };
}

float TPDFDocumentViewerCustomRenderer::GetPreRenderPageScale(int) const
{
    // Zoom 150 gives 1.5, the same for every page.
    return static_cast<float>(FViewer.GetZoomFactor()) / 100.0f;
}

void TPDFDocumentViewerCustomRenderer::UpdateRenderQueue(bool force)
{
    const int count = FViewer.GetPageCount();
    if (count < 1)
        return;
    const TViewerRect client = FViewer.GetClientBounds();
    int first = -1;
    int last = -1;
    for (int i = 0; i < count; ++i) {
        if (FViewer.GetPage(i).FBounds.Intersects(client)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    if (!force && first == FStartVisiblePageIndex && last == FEndVisiblePageIndex)
        return;
    FStartVisiblePageIndex = first;
    FEndVisiblePageIndex = last;

    // The visible pages first, then the neighbours nearest to them (below before above, the
    // way reading goes), as long as their bitmaps fit the budget with the visible ones.
    std::vector<TPDFDocumentViewerCachePageInfo> pages;
    const std::vector<TPreviewPagesRow>& rows = FViewer.GetRows();
    if (first >= 0 && !rows.empty()) {
        const int lastRow = static_cast<int>(rows.size()) - 1;
        const int delta = GetRenderingPageRowDelta();
        const int fromRow = std::clamp(FViewer.GetPageRow(first) - delta, 0, lastRow);
        const int toRow = std::clamp(FViewer.GetPageRow(last) + delta, 0, lastRow);
        // Rows hold consecutive pages, so the pages of interest are one run in page order.
        const int fromPage = rows[static_cast<size_t>(fromRow)].StartIndex;
        const int toPage = rows[static_cast<size_t>(toRow)].FinishIndex;
        int64_t size = 0;
        for (int i = first; i <= last; ++i) {
            pages.push_back({i, FViewer.GetPageRenderFactor(i)});
            size += FViewer.GetPageBitmapSize(i);
        }
        for (int step = 1; first - step >= fromPage || last + step <= toPage; ++step) {
            for (const int i : {last + step, first - step}) {
                if (i < fromPage || i > toPage)
                    continue;
                size += FViewer.GetPageBitmapSize(i);
                if (size > FStorage.GetBudget())
                    break;
                pages.push_back({i, FViewer.GetPageRenderFactor(i)});
            }
            if (size > FStorage.GetBudget())
                break;
        }
    }
    FStorage.SetPagesOfInterest(pages);

    FQueue.clear();
    for (const TPDFDocumentViewerCachePageInfo& info : pages) {
        if (force || !FStorage.Find(info.Index, info.Factor)) {
            FStorage.MoveToThumbnails(info.Index);
            FQueue.push_back({info.Factor, info.Index});
        }
    }
    if (!FQueue.empty())
        FViewer.RenderWorkPending();
}

bool TPDFDocumentViewerCustomRenderer::IsVisible(int page) const
{
    return page >= FStartVisiblePageIndex && page <= FEndVisiblePageIndex;
}

// Without a forced update the base class renders nothing; both derived renderers replace this
// test.
bool TPDFDocumentViewerCustomRenderer::NeedProcessRenderTask(const TPDFRenderTaskInfo&)
{
    return FViewer.FForceUpdate;
}

bool TPDFDocumentViewerCustomRenderer::TryPackDocumentContent()
{
    FViewer.PackDocumentContent();
    return true;
}

// Each call does one thing, either one queued page or one packing attempt, so a timer step stays
// short.
void TPDFDocumentViewerCustomRenderer::RenderNextPage()
{
    if (!FQueue.empty()) {
        // Copied, since pop_front ends the life of the element that front() refers to.
        const TPDFRenderTaskInfo task = FQueue.front();
        FQueue.pop_front();
        if (NeedProcessRenderTask(task)) {
            Render(task.PageIndex, task.Factor);
            FNeedPackDocumentContent = true;
            // The forced state lasts until the last queued page has been handed to Render;
            // clearing it earlier would let the rest be satisfied by stored bitmaps.
            if (FQueue.empty())
                FViewer.FForceUpdate = false;
        }
        // Repaints even when Render was skipped, because the asynchronous check may just have
        // restored a bitmap.
        FViewer.InvalidateAll();
    } else if (FNeedPackDocumentContent) {
        // A refused attempt leaves the flag set, so the next timer step tries again.
        if (TryPackDocumentContent())
            FNeedPackDocumentContent = false;
    }
}

// With the range back at -1, the next unforced UpdateRenderQueue rebuilds as soon as a page is
// visible.
void TPDFDocumentViewerCustomRenderer::Clear()
{
    FQueue.clear();
    FStorage.Clear();
    FStartVisiblePageIndex = -1;
    FEndVisiblePageIndex = -1;
}

void TPDFDocumentViewerCustomRenderer::DrawPage(QPainter& painter, int page, const TViewerRect& bounds)
{
    DoDrawPage(painter, page, bounds);
}

// The lookup passes no factor; drawImage scales the bitmap it finds to the bounds.
void TPDFDocumentViewerCustomRenderer::DoDrawPage(QPainter& painter, int page, const TViewerRect& bounds)
{
    if (const TCacheItem* item = FStorage.Find(page)) {
        // The bitmap carries the screen's pixel ratio, so at its own factor it covers the
        // page rectangle pixel for pixel.
        painter.drawImage(ToQRect(bounds), item->Bitmap);
        return;
    }
    DrawPreview(painter, page, bounds);
}

void TPDFDocumentViewerCustomRenderer::DrawPreview(QPainter& painter, int page, const TViewerRect& bounds)
{
    // May be null; the handler then gets a null image, and returning true from it suppresses the
    // default drawing.
    const TCacheItem* older = FStorage.GetThumbnails().Find(page);
    if (FViewer.FOnCustomDrawPreRenderPage &&
        FViewer.FOnCustomDrawPreRenderPage(painter, bounds, page, GetPreRenderPageScale(page),
                                           older ? &older->Bitmap : nullptr))
        return;
    if (older) {
        // Save and restore keep the smoothing hint from affecting what is painted next with the
        // same painter.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(ToQRect(bounds), older->Bitmap);
        painter.restore();
    } else {
        painter.fillRect(ToQRect(bounds), Qt::white);
    }
}

bool TDefaultRenderer::NeedProcessRenderTask(const TPDFRenderTaskInfo&)
{
    // Queued pages are drawn when they are painted.
    return true;
}

// The factor is not needed here, as DoDrawPage asks the viewer for the current one when the
// repaint comes.
void TDefaultRenderer::Render(int page, float)
{
    FViewer.InvalidatePage(page);
}

// Accepts only a bitmap of the exact factor; otherwise it renders within the paint call and stores
// the result for later paints.
void TDefaultRenderer::DoDrawPage(QPainter& painter, int page, const TViewerRect& bounds)
{
    const float factor = FViewer.GetPageRenderFactor(page);
    if (const TCacheItem* item = FStorage.Find(page, factor)) {
        painter.drawImage(QRect(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()), item->Bitmap);
        return;
    }
    // Rendering blocks the UI thread, so it is skipped while the zoom is changing and for pages
    // outside the set of interest.
    if (FViewer.IsZooming() || !FStorage.IsOfInterest(page)) {
        DrawPreview(painter, page, bounds);
        return;
    }
    // An error propagates to the paint call; the page shows its preview until then.
    DrawPreview(painter, page, bounds);
    const QImage bitmap = FViewer.CreateRenderJob(page, factor)([] { return false; });
    FStorage.Add(page, bitmap, factor);
    FViewer.PackPage(page);
    // A null image leaves the preview drawn above in place.
    if (!bitmap.isNull())
        painter.drawImage(QRect(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()), bitmap);
}

TPDFDocumentViewerAsyncRenderer::TPDFDocumentViewerAsyncRenderer(TPDFDocumentCustomViewer& viewer, int maxThreads)
    : TPDFDocumentViewerCustomRenderer(viewer), FService(std::make_unique<TPDFBackgroundService>(maxThreads))
{
    FService->OnRenderingComplete = [this](int page, const QImage& bitmap, float factor) {
        RenderingComplete(page, bitmap, factor);
    };
}

// The callback goes first, so no completion reaches this object while the service shuts down.
TPDFDocumentViewerAsyncRenderer::~TPDFDocumentViewerAsyncRenderer()
{
    FService->OnRenderingComplete = nullptr;
    FService.reset();
}

// A stopped renderer reports no work even with a filled queue, which lets the timer stop; the
// queue stays for Start.
bool TPDFDocumentViewerAsyncRenderer::HasWork() const
{
    return !FStopped && TPDFDocumentViewerCustomRenderer::HasWork();
}

bool TPDFDocumentViewerAsyncRenderer::IsDrawingVisiblePages() const
{
    if (FStopped)
        return false;
    for (const TPDFRenderTaskInfo& task : FQueue)
        if (IsVisible(task.PageIndex))
            return true;
    for (int page : FService->GetTaskPages())
        if (IsVisible(page))
            return true;
    return false;
}

void TPDFDocumentViewerAsyncRenderer::RenderNextPage()
{
    if (FStopped)
        return;
    // The visible pages render alone: a neighbour starts only once none of them is still being
    // drawn, so that what the reader looks at has the machine to itself.
    if (!FQueue.empty() && !IsVisible(FQueue.front().PageIndex) && IsDrawingVisiblePages())
        return;
    TPDFDocumentViewerCustomRenderer::RenderNextPage();
}

// A successful Restore makes the answer false, and RenderNextPage then only repaints. A forced
// update skips Restore, so old bitmaps are not reused.
bool TPDFDocumentViewerAsyncRenderer::NeedProcessRenderTask(const TPDFRenderTaskInfo& task)
{
    if (FViewer.FForceUpdate)
        return true;
    // Coming back to a zoom the page was already drawn at needs no rendering.
    return !FStorage.Restore(task.PageIndex, task.Factor);
}

bool TPDFDocumentViewerAsyncRenderer::TryPackDocumentContent()
{
    // The document's parsed data must stay while tasks remain in the service.
    if (FService->GetTaskCount() > 0)
        return false;
    return TPDFDocumentViewerCustomRenderer::TryPackDocumentContent();
}

void TPDFDocumentViewerAsyncRenderer::CancelRendering(const std::vector<int>& pages)
{
    FService->CancelPages(pages, false);
}

void TPDFDocumentViewerAsyncRenderer::Render(int page, float factor)
{
    if (!FViewer.IsDocumentLoaded())
        return;
    FService->AddTask(page, factor, FViewer.CreateRenderJob(page, factor));
}

void TPDFDocumentViewerAsyncRenderer::RenderingComplete(int page, const QImage& bitmap, float factor)
{
    // A drawn page lets its parsed content go at once, as the synchronous renderer does: while
    // the reader pages on, the queue never empties and nothing else would release it, and
    // pages that share one large content stream each hold a parsed copy of it.
    FViewer.PackPage(page);
    if (FStorage.Add(page, bitmap, factor))
        FViewer.InvalidatePage(page);
    // The queue may be empty and the timer idle: packing waits for the last task.
    if (FNeedPackDocumentContent)
        FViewer.RenderWorkPending();
}

// The base class knows only the queue and the bitmaps; tasks already handed to the service are
// cancelled here.
void TPDFDocumentViewerAsyncRenderer::Clear()
{
    TPDFDocumentViewerCustomRenderer::Clear();
    FService->CancelAll(true);
}

void TPDFDocumentViewerAsyncRenderer::Start()
{
    // Must come before HasWork, which answers false while the flag is set.
    FStopped = false;
    if (HasWork())
        FViewer.RenderWorkPending();
}

void TPDFDocumentViewerAsyncRenderer::Stop()
{
    // Set before cancelling, so that no later timer step hands the service a new task.
    FStopped = true;
    FService->CancelAll(false);
}

} // namespace quillan
