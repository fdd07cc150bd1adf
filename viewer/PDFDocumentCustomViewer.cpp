/*
 * Ties a document to a list of viewer pages and to a renderer that draws those pages into bitmaps.
 * RecreatePages builds the list, reading the first pages and estimating the sizes of the rest,
 * which LearnPageSizes corrects later. A zoom change stops the renderer and starts a delay through
 * the host; RenderDelayElapsed starts it again. CreateRenderJob hands out the drawing as a
 * function that holds a raw pointer to a document page, so the renderer has to let go of its jobs
 * before the pages disappear.
 */
#include "PDFDocumentCustomViewer.h"

#include "PDFDocumentViewerRenderer.h"
#include "PDFViewerPageRenderer.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/common/PDFExceptions.h"

#include <QThread>

#include <cmath>

namespace quillan {

TPDFDocumentCustomViewer::TPDFDocumentCustomViewer(IPDFViewerHost* host)
    : FHost(host), FDocument(std::make_unique<TPDFDocument>())
{
    CreateRenderer(FRenderContentInBackground);
}

TPDFDocumentCustomViewer::~TPDFDocumentCustomViewer()
{
    // The renderer goes first: it cancels and waits for the workers that read the document.
    FRenderer.reset();
}

bool TPDFDocumentCustomViewer::IsDocumentLoaded() const
{
    // While FClearing is set this answers false even if the document still reports itself loaded,
    // so the handlers below queue no rendering.
    return FDocument->GetIsLoaded() && !FClearing;
}

void TPDFDocumentCustomViewer::CreateRenderer(bool background)
{
    if (FRenderer)
        FRenderer->Clear();
    FRenderer.reset();
    // With a single processor the default renderer serves even when background rendering was asked
    // for.
    if (background && QThread::idealThreadCount() > 1)
        FRenderer = std::make_unique<TPDFDocumentViewerAsyncRenderer>(*this);
    else
        FRenderer = std::make_unique<TDefaultRenderer>(*this);
}

void TPDFDocumentCustomViewer::SetRenderContentInBackground(bool value)
{
    if (value == FRenderContentInBackground)
        return;
    FRenderContentInBackground = value;
    // The wish is remembered, but the renderer in place stays, since CreateRenderer would pick the
    // same kind again.
    if (QThread::idealThreadCount() <= 1)
        return;
    CreateRenderer(value);
    RestartRenderDelay();
    if (IsDocumentLoaded() && !IsUpdating())
        FRenderer->UpdateRenderQueue(true);
}

void TPDFDocumentCustomViewer::SetRenderContentDelay(int milliseconds)
{
    // Values outside the range are moved to its ends: 20 becomes 50 and 5000 becomes 1000.
    FRenderContentDelay = std::clamp(milliseconds, 50, 1000);
}

float TPDFDocumentCustomViewer::GetPageRenderFactor(int) const
{
    // Zoom 150 on a screen of pixel ratio 2 gives 3.0.
    return static_cast<float>(GetZoomFactor() / 100.0 * FDevicePixelRatio);
}

void TPDFDocumentCustomViewer::SetDevicePixelRatio(double ratio)
{
    // Written as a negation so that NaN, which fails every comparison, also falls back to 1.
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = 1;
    if (ratio == FDevicePixelRatio)
        return;
    FDevicePixelRatio = ratio;
    FRenderer->Clear();
    if (IsDocumentLoaded() && !IsUpdating())
        FRenderer->UpdateRenderQueue(true);
    InvalidateAll();
}

namespace {

// The page's size in screen pixels at zoom 100 (96 per inch), sides exchanged when the view is
// turned by a quarter. A page too small to see still gets 2 × 2; a page that cannot be read
// stands as a Letter page.
TViewerSize ViewerPageSize(const TPDFPage* page, bool turned)
{
    TSizeF size = page ? page->GetSize() : TSizeF{612, 792};
    if (turned)
        std::swap(size.Width, size.Height);
    // Points become pixels at 96/72, so a Letter page of 612 × 792 gives 816 × 1056. The cap of
    // 1e6 is applied before rounding to keep a huge page size within the range of an int.
    return {std::max(2, PreviewRound(std::min(size.Width * 96.0 / 72.0, 1e6))),
            std::max(2, PreviewRound(std::min(size.Height * 96.0 / 72.0, 1e6)))};
}

} // namespace

void TPDFDocumentCustomViewer::RecreatePages()
{
    // Render jobs point at the document's pages and work is addressed by page index, so the
    // renderer is stopped and emptied before the list is replaced.
    FRenderer->Stop();
    FRenderer->Clear();
    const int count = FDocument->GetIsLoaded() ? FDocument->GetPageCount() : 0;
    // A long document's pages are made as they come near the view: making every page (and
    // reading every page object) at load would take memory in proportion to the pages, not
    // to what is shown.
    std::vector<TPreviewPage> pages(static_cast<size_t>(std::max(0, count)));
    const bool turned = FRotationAngle == raPlus90 || FRotationAngle == raMinus90;
    // The estimate starts as a Letter page and is replaced by each page read, so the pages left
    // unread take the size of the last one read.
    TViewerSize estimate = ViewerPageSize(nullptr, turned);
    for (int i = 0; i < count; ++i) {
        TPreviewPage& page = pages[static_cast<size_t>(i)];
        // A short document's page tree is read whole by the engine anyway.
        if (i < TPDFPages::LazyTreeMinimum) {
            page.FDocumentPage = ReadDocumentPage(i);
            page.FDocumentPageRead = true;
            estimate = ViewerPageSize(page.FDocumentPage, turned);
        } else {
            page.FSizeKnown = false;
        }
        page.FPageSize = estimate;
    }
    SetPages(std::move(pages));
    FRenderer->Start();
}

TPDFPage* TPDFDocumentCustomViewer::ReadDocumentPage(int index) const
{
    try {
        TPDFPages* pages = FDocument->GetPages();
        return pages ? pages->GetPage(index) : nullptr;
    } catch (const EPDFException&) {
        // A page tree that does not hold what its counts promised: the page stays empty.
        return nullptr;
    }
}

TPDFPage* TPDFDocumentCustomViewer::GetDocumentPage(int index) const
{
    if (index < 0 || index >= GetPageCount() || !FDocument->GetIsLoaded())
        return nullptr;
    const TPreviewPage& page = FPages[static_cast<size_t>(index)];
    // A failed read is remembered too: the pointer stays null with the flag set, and the page tree
    // is not asked again.
    if (!page.FDocumentPageRead) {
        page.FDocumentPage = ReadDocumentPage(index);
        page.FDocumentPageRead = true;
    }
    return page.FDocumentPage;
}

// Reads the real sizes of the pages first to last, clamped to the list, and returns whether any
// size in the list changed.
bool TPDFDocumentCustomViewer::LearnPageSizes(int first, int last)
{
    const int count = GetPageCount();
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    const bool turned = FRotationAngle == raPlus90 || FRotationAngle == raMinus90;
    bool changed = false;
    for (int i = first; i <= last; ++i) {
        TPreviewPage& page = FPages[static_cast<size_t>(i)];
        if (page.FSizeKnown)
            continue;
        const TViewerSize size = ViewerPageSize(GetDocumentPage(i), turned);
        page.FSizeKnown = true;
        if (size.Width == page.FPageSize.Width && size.Height == page.FPageSize.Height)
            continue;
        // If page 60 turns out to be 1056 × 816, that size goes to page 60 and to the pages after
        // it, up to the next one whose size is known. The test j == i lets the page itself
        // through, as it was marked known just above.
        changed = true;
        // The pages after it that are not read yet are most likely of its size.
        for (int j = i; j < count && (j == i || !FPages[static_cast<size_t>(j)].FSizeKnown); ++j)
            FPages[static_cast<size_t>(j)].FPageSize = size;
    }
    return changed;
}

void TPDFDocumentCustomViewer::LayoutDone()
{
    if (FHost)
        FHost->ScrollRangeChanged();
    if (!IsUpdating() && IsDocumentLoaded())
        FRenderer->UpdateRenderQueue(false);
    InvalidateAll();
}

void TPDFDocumentCustomViewer::ZoomFactorChanged()
{
    TCustomPreview::ZoomFactorChanged();
    // The delay stops the renderer first, so the queue is rebuilt for the new zoom while nothing
    // new is started from it.
    RestartRenderDelay();
    if (IsDocumentLoaded())
        FRenderer->UpdateRenderQueue(true);
    StoreViewState(vsctZooming);
}

void TPDFDocumentCustomViewer::RestartRenderDelay()
{
    if (FRenderContentDelay <= 0)
        return;
    // Each further zoom step comes through here again and asks the host for a new delay; IsZooming
    // stays true until RenderDelayElapsed.
    FRenderer->Stop();
    FIsZooming = true;
    if (FHost)
        FHost->StartRenderDelay(FRenderContentDelay);
}

void TPDFDocumentCustomViewer::RenderDelayElapsed()
{
    if (FHost)
        FHost->StopRenderDelay();
    // The flag is cleared before the repaint is requested, so painting that asks IsZooming already
    // sees the zoom as finished.
    FIsZooming = false;
    InvalidateAll();
    FRenderer->Start();
}

bool TPDFDocumentCustomViewer::RenderTick()
{
    FRenderer->RenderNextPage();
    return FRenderer->HasWork();
}

void TPDFDocumentCustomViewer::GetPageBitmapExtent(int page, int& width, int& height, double& ratio) const
{
    const TViewerRect& bounds = GetPage(page).FBounds;
    // The bitmap covers the page's rectangle at the screen's pixel density; the page's scale
    // follows from the bitmap's width so that the page fills it exactly.
    ratio = FDevicePixelRatio;
    // Bounds of 8000 × 6000 at ratio 2 would need 192 million pixels. The ratio acts on both
    // sides, hence the square root: it drops to about 0.724, and the bitmap to about 5793 × 4344.
    const double pixels = double(bounds.Width()) * bounds.Height() * ratio * ratio;
    if (pixels > PDFViewerMaxPageBitmapPixels)
        ratio *= std::sqrt(PDFViewerMaxPageBitmapPixels / pixels);
    width = std::max(1, PreviewRound(bounds.Width() * ratio));
    height = std::max(1, PreviewRound(bounds.Height() * ratio));
}

int64_t TPDFDocumentCustomViewer::GetPageBitmapSize(int page) const
{
    if (page < 0 || page >= GetPageCount())
        return 0;
    int width = 0;
    int height = 0;
    double ratio = 1;
    GetPageBitmapExtent(page, width, height, ratio);
    // Widening the first factor makes the whole product 64-bit.
    return int64_t(width) * height * 4;
}

// The factor argument is not used: size and resolution come from the current zoom and the page's
// bounds. An index out of range gives a job that returns a null image.
TPDFRenderJob TPDFDocumentCustomViewer::CreateRenderJob(int page, float)
{
    if (page < 0 || page >= GetPageCount())
        return [](const std::function<bool()>&) { return QImage(); };
    // Looked up here and not inside the job, because GetDocumentPage may write to the page list.
    TPDFPage* documentPage = GetDocumentPage(page);
    int width = 0;
    int height = 0;
    double ratio = 1;
    GetPageBitmapExtent(page, width, height, ratio);
    // Zoom 150 at ratio 2 gives 288 dpi.
    const double dpi = 96.0 * GetZoomFactor() / 100.0 * ratio;
    const TPDFViewRotation angle = FRotationAngle;
    const double devicePixelRatio = ratio;
    return [documentPage, width, height, dpi, angle, devicePixelRatio](const std::function<bool()>& cancelled) {
        if (!documentPage)
            return QImage();
        const TPointF scale = documentPage->UserSpaceFactor({static_cast<float>(dpi), static_cast<float>(dpi)});
        QImage image = PDFViewerRenderPage(*documentPage, width, height, scale.X, angle, cancelled);
        // The ratio is the one the bitmap was made at, possibly reduced, so the image still
        // measures the page's bounds when Qt draws it.
        if (!image.isNull())
            image.setDevicePixelRatio(devicePixelRatio);
        return image;
    };
}

void TPDFDocumentCustomViewer::PackDocumentContent()
{
    // Goes through the list directly, since GetDocumentPage would read the pages not made yet just
    // to pack them.
    for (const TPreviewPage& page : FPages)
        if (page.FDocumentPage)
            page.FDocumentPage->Pack();
}

void TPDFDocumentCustomViewer::PackPage(int page)
{
    if (page >= 0 && page < GetPageCount() && FPages[static_cast<size_t>(page)].FDocumentPage)
        FPages[static_cast<size_t>(page)].FDocumentPage->Pack();
}

void TPDFDocumentCustomViewer::InvalidateAll()
{
    if (FHost)
        FHost->Invalidate();
}

void TPDFDocumentCustomViewer::InvalidatePage(int page)
{
    if (FHost && page >= 0 && page < GetPageCount())
        FHost->InvalidateRect(GetPage(page).FBounds);
}

void TPDFDocumentCustomViewer::RenderWorkPending()
{
    if (FHost)
        FHost->RenderWorkPending();
}

} // namespace quillan
