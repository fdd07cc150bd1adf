/*
 * Checks which pages a viewer renders, in what order, and which bitmaps it keeps. Most tests use a
 * viewer whose render jobs make plain coloured bitmaps, so that jobs can be counted, held, failed
 * or cancelled. Scrolling and zooming fill a queue, render ticks start jobs from it, and the event
 * loop brings the results back to the test's thread, where the storage takes or drops them. A test
 * must therefore keep ticking and processing events until both the queue and the service are
 * empty. The last tests check the bitmap cache and the comparison of render factors alone.
 */
#include "PDFViewerTesting.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "viewer/PDFCustomViewer.h"
#include "viewer/PDFDocumentViewerRenderer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <stdexcept>

namespace quillan {
namespace {

using test::TRecordingHost;
using test::TTemporaryPDF;

// A viewer whose pages are "rendered" by the test: each job makes a bitmap of the page's size
// in a colour of its own, and can be told to fail or to run until it is cancelled.
class TFakeRenderViewer : public TPDFCustomViewer {
public:
    explicit TFakeRenderViewer(IPDFViewerHost* host) : TPDFCustomViewer(host) {}

    // Records the page when the job is made, not when it runs. The returned job may run on a
    // worker, so it takes copies of the bounds, the failure flag and the factor; it also uses
    // this, so the viewer has to outlive it.
    TPDFRenderJob CreateRenderJob(int page, float factor) override
    {
        ++JobsCreated;
        JobPages.push_back(page);
        const TViewerRect bounds = GetPage(page).FBounds;
        // Looked up here, so a change to FailingPages affects just the jobs made afterwards.
        const bool fail = FailingPages.count(page) != 0;
        return [this, bounds, fail, factor](const std::function<bool()>& cancelled) {
            if (fail)
                throw std::runtime_error("damaged page");
            // A held job doesn't look at the cancel check and ends only after Hold is cleared.
            while (Hold)
                QThread::msleep(1);
            if (RunUntilCancelled) {
                ++Running;
                // Bounded: a test that never cancels fails instead of hanging.
                for (int i = 0; i < 20000 && !cancelled(); ++i)
                    QThread::msleep(1);
                // Tells a real cancel from a loop that ran out of its 20000 rounds.
                SawCancel = cancelled();
                return QImage();
            }
            // A QImage with a zero side is null, so at least one pixel is kept each way.
            QImage image(std::max(1, bounds.Width()), std::max(1, bounds.Height()), QImage::Format_ARGB32_Premultiplied);
            // The colour tells the zoom a bitmap was made for: green at factor 1.0, blue at 1.5.
            image.fill(factor > 1.2f ? Qt::blue : Qt::green);
            return image;
        };
    }
    // Counts the calls and does nothing else, so the base class's packing doesn't take place in
    // this viewer.
    void PackDocumentContent() override { ++Packs; }

    std::atomic<int> JobsCreated{0};
    std::vector<int> JobPages;
    std::set<int> FailingPages;
    // A plain bool read by the workers, so it is set before the first job starts.
    bool RunUntilCancelled = false;
    // Jobs wait while it is set.
    std::atomic<bool> Hold{false};
    // Atomic, like the other values the workers and the test's thread share while jobs run.
    std::atomic<int> Running{0};
    std::atomic<bool> SawCancel{false};
    int Packs = 0;
};

struct TRenderFixture {
    // Background rendering stays on here. No job starts until a test calls RenderTick, so tests
    // can still change the viewer's flags after the load.
    explicit TRenderFixture(int pages, int width = 1000, int height = 800)
        : File(std::vector<std::pair<int, int>>(static_cast<size_t>(pages), {612, 792})), Viewer(&Host)
    {
        Viewer.SetClientSize(width, height);
        Viewer.LoadFromFile(File.Path());
    }
    TPDFDocumentViewerAsyncRenderer& Renderer()
    {
        // The cast to a reference throws std::bad_cast if the viewer has another renderer.
        return dynamic_cast<TPDFDocumentViewerAsyncRenderer&>(Viewer.GetRenderer());
    }
    std::vector<int> QueuedPages()
    {
        std::vector<int> pages;
        for (const TPDFRenderTaskInfo& task : Viewer.GetRenderer().GetQueue())
            pages.push_back(task.PageIndex);
        return pages;
    }
    // Runs the render timer and the event loop until nothing is queued or rendering.
    void RenderAll()
    {
        for (int i = 0; i < 20000; ++i) {
            Viewer.RenderTick();
            QCoreApplication::processEvents();
            // Both checks are needed: a job may have left the queue and still be running in the
            // service.
            if (!Viewer.GetRenderer().HasWork() && Renderer().GetService().GetTaskCount() == 0)
                return;
            QThread::msleep(1);
        }
        // FAIL returns from this helper alone, and the calling test goes on.
        FAIL() << "rendering did not finish";
    }

    // The viewer is declared last and so destroyed first, while its host and file still exist.
    TTemporaryPDF File;
    TRecordingHost Host;
    TFakeRenderViewer Viewer;
};

TEST(TPDFDocumentViewerRenderer, PagesOfInterestAreTheVisiblePagesAndTwoRowsAround)
{
    TRenderFixture f(20);
    // Only page 0 is visible at zoom 100 in a window 800 pixels high.
    EXPECT_EQ(f.QueuedPages(), (std::vector<int>{0, 1, 2}));
    f.Viewer.GoToNextPage();
    f.Viewer.ScrollToPage(10);
    // The visible page first, then its neighbours nearest first, below before above.
    EXPECT_EQ(f.QueuedPages(), (std::vector<int>{10, 11, 9, 12, 8}));
    // The storage describes each page of interest once, whether or not its bitmap exists yet:
    // pages 8 to 12.
    EXPECT_EQ(f.Viewer.GetRenderer().GetStorage().GetCacheInfos().size(), 5u);
    // At zoom 20 pages stand several to a row: two whole rows each side.
    f.Viewer.SetZoomFactor(20);
    const int row = f.Viewer.GetPageRow(f.Renderer().GetStartVisiblePageIndex());
    // Near the start there may be fewer than two rows above, so the row is cut off at 0.
    const int firstRow = std::max(0, row - 2);
    const std::vector<int> queued = f.QueuedPages();
    EXPECT_EQ(queued.front(), f.Renderer().GetStartVisiblePageIndex());
    // The lowest queued page must be the first of its row, which shows that whole rows are taken
    // and not a fixed number of pages.
    EXPECT_EQ(*std::min_element(queued.begin(), queued.end()),
              f.Viewer.GetRows()[static_cast<size_t>(firstRow)].StartIndex);
}

TEST(TPDFDocumentViewerRenderer, ScrollingQueuesOnlyPagesThatEnteredWithoutABitmap)
{
    TRenderFixture f(20);
    f.RenderAll();
    EXPECT_EQ(f.Viewer.GetRenderer().GetStorage().GetContainerCount(), 3);
    const int jobs = f.Viewer.JobsCreated;
    f.Viewer.ScrollBy(0, 10);
    // After 10 pixels page 0 is still the only one visible, so pages 0 to 2 remain wanted and
    // already have bitmaps.
    EXPECT_TRUE(f.QueuedPages().empty());
    // Page 1 comes into view: page 3 enters the set of interest.
    f.Viewer.ScrollBy(0, 500);
    EXPECT_EQ(f.QueuedPages(), (std::vector<int>{3}));
    f.RenderAll();
    EXPECT_EQ(f.Viewer.JobsCreated, jobs + 1);
    EXPECT_GT(f.Viewer.Packs, 0);
}

TEST(TPDFDocumentViewerRenderer, ZoomingHoldsRenderingBackAndOlderBitmapsComeBackAtTheirZoom)
{
    TRenderFixture f(5);
    f.RenderAll();
    const int jobs = f.Viewer.JobsCreated;
    f.Viewer.SetZoomFactor(150);
    EXPECT_TRUE(f.Viewer.IsZooming());
    EXPECT_TRUE(f.Host.DelayRunning);
    // The host just records the delay, so the test itself calls RenderDelayElapsed when the wait
    // should end.
    EXPECT_EQ(f.Host.LastDelay, 100);
    for (int i = 0; i < 5; ++i)
        f.Viewer.RenderTick();
    EXPECT_EQ(f.Viewer.JobsCreated, jobs);

    // Meanwhile page 0 shows its old bitmap stretched over the whole page.
    const TViewerRect bounds = f.Viewer.GetPage(0).FBounds;
    QImage screen(bounds.Width(), bounds.Height(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    {
        QPainter painter(&screen);
        // Moves the page's corner to the image's origin, so the image needs to be no larger than
        // the page.
        painter.translate(-bounds.Left, -bounds.Top);
        f.Viewer.GetRenderer().DrawPage(painter, 0, bounds);
    }
    // The page is now 1224 x 1584 and the old bitmap 816 x 1056. A pixel this near the far corner
    // is green only if the bitmap was stretched; drawn at its own size it would leave black here.
    EXPECT_EQ(screen.pixelColor(bounds.Width() - 2, bounds.Height() - 2), QColor(Qt::green));

    f.Viewer.SetZoomFactor(100);
    f.Viewer.RenderDelayElapsed();
    EXPECT_FALSE(f.Viewer.IsZooming());
    f.RenderAll();
    // Zoom 150 was left before its delay ended, so it made no jobs, and the bitmaps for 100 are
    // found again.
    EXPECT_EQ(f.Viewer.JobsCreated, jobs);
    EXPECT_NE(f.Viewer.GetRenderer().GetStorage().Find(0, 1.0f), nullptr);

    f.Viewer.SetZoomFactor(150);
    f.Viewer.RenderDelayElapsed();
    f.RenderAll();
    EXPECT_GT(f.Viewer.JobsCreated, jobs);
    EXPECT_NE(f.Viewer.GetRenderer().GetStorage().Find(0, 1.5f), nullptr);
}

TEST(TPDFDocumentViewerRenderer, AFailingPageStaysWhiteWhileTheOthersRender)
{
    // A view 3000 high shows all three pages, so the failing one lies between two that render.
    TRenderFixture f(3, 1000, 3000);
    f.Viewer.FailingPages = {1};
    // Returning at all proves that a failed page leaves the queue and isn't tried again without
    // end.
    f.RenderAll();
    const TPDFDocumentViewerCacheStorage& storage = f.Viewer.GetRenderer().GetStorage();
    EXPECT_NE(storage.Find(0), nullptr);
    EXPECT_EQ(storage.Find(1), nullptr);
    EXPECT_NE(storage.Find(2), nullptr);
    const TViewerRect bounds = f.Viewer.GetPage(1).FBounds;
    QImage screen(bounds.Right + 10, bounds.Bottom + 10, QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::black);
    {
        QPainter painter(&screen);
        f.Viewer.GetRenderer().DrawPage(painter, 1, bounds);
    }
    // The image was filled with black, so white here was painted by DrawPage.
    EXPECT_EQ(screen.pixelColor(bounds.Left + 5, bounds.Top + 5), QColor(Qt::white));
}

TEST(TPDFDocumentViewerRenderer, ClearingCancelsRunningWorkAndDeliversNothing)
{
    TRenderFixture f(3);
    f.Viewer.RunUntilCancelled = true;
    // Waits for a job to be really running. Clearing earlier would test nothing but emptying the
    // queue.
    for (int i = 0; i < 20000 && f.Viewer.Running == 0; ++i) {
        f.Viewer.RenderTick();
        QThread::msleep(1);
    }
    ASSERT_GT(f.Viewer.Running, 0);
    f.Viewer.Clear();
    // Read right after Clear, so Clear must have waited for the running job to notice the cancel.
    EXPECT_TRUE(f.Viewer.SawCancel);
    EXPECT_FALSE(f.Viewer.IsDocumentLoaded());
    // Gives a late result the chance to arrive before the storage is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(f.Viewer.GetRenderer().GetStorage().GetContainerCount(), 0);
    EXPECT_EQ(f.Renderer().GetService().GetTaskCount(), 0);
}

TEST(TPDFDocumentViewerRenderer, ResultsForPagesThatLeftTheSetOfInterestAreDropped)
{
    TRenderFixture f(20);
    TPDFDocumentViewerCacheStorage& storage = f.Viewer.GetRenderer().GetStorage();
    QImage bitmap(10, 10, QImage::Format_ARGB32_Premultiplied);
    // A bitmap is accepted for a wanted page at the current factor. Page 15 isn't wanted yet, and
    // 1.5 isn't the factor of zoom 100, so the next two are refused.
    EXPECT_TRUE(storage.Add(1, bitmap, 1.0f));
    EXPECT_FALSE(storage.Add(15, bitmap, 1.0f));
    EXPECT_FALSE(storage.Add(1, bitmap, 1.5f));
    // A page whose task was started, then scrolled away before the bitmap came back.
    f.Viewer.RenderTick();
    f.Viewer.ScrollToPage(15);
    f.RenderAll();
    EXPECT_EQ(storage.Find(0), nullptr);
    // Page 1 had a bitmap before the scroll, so it moves to the thumbnails when the page leaves
    // the set; page 0 had none to keep.
    EXPECT_NE(storage.GetThumbnails().Find(1), nullptr);
}

TEST(TPDFDocumentViewerRenderer, TheVisiblePageRendersAloneAndItsNeighboursAfter)
{
    TRenderFixture f(20);
    f.Viewer.ScrollToPage(10);
    f.RenderAll();
    f.Viewer.SetZoomFactor(90);
    // Ends the zoom delay by hand; without this the ticks below would start no jobs.
    f.Viewer.RenderDelayElapsed();
    f.Viewer.JobPages.clear();
    f.Viewer.Hold = true;
    // Whatever fails below, the held jobs end before the fixture does.
    const std::unique_ptr<TFakeRenderViewer, void (*)(TFakeRenderViewer*)> release(
        &f.Viewer, [](TFakeRenderViewer* viewer) { viewer->Hold = false; });
    // Fifty rounds give a neighbour ample chance to start wrongly while the visible pages are
    // held.
    for (int i = 0; i < 50; ++i) {
        f.Viewer.RenderTick();
        QCoreApplication::processEvents();
    }
    const int first = f.Renderer().GetStartVisiblePageIndex();
    const int last = f.Renderer().GetEndVisiblePageIndex();
    std::vector<int> expected;
    for (int page = first; page <= last; ++page)
        expected.push_back(page);
    EXPECT_EQ(f.Viewer.JobPages, expected) << "no neighbour competes with what is visible";
    EXPECT_TRUE(f.Viewer.GetRenderer().HasWork());
    EXPECT_TRUE(f.Viewer.GetRenderer().IsDrawingVisiblePages()) << "the thumbnails hold back meanwhile";
    f.Viewer.Hold = false;
    f.RenderAll();
    // Neighbours follow nearest first, the one below before the one above, two rows each way.
    expected.insert(expected.end(), {last + 1, first - 1, last + 2, first - 2});
    EXPECT_EQ(f.Viewer.JobPages, expected);
    EXPECT_FALSE(f.Viewer.GetRenderer().IsDrawingVisiblePages());
}

TEST(TPDFDocumentViewerRenderer, PageBitmapsStayWithinTheBudget)
{
    EXPECT_EQ(TPDFDocumentViewerCacheStorage::DefaultBudget, 150LL * 1024 * 1024);
    // A Letter page at zoom 100 is 816 x 1056 pixels, some 3.3 MiB: a budget of 12 pages.
    TRenderFixture f(40);
    TPDFDocumentViewerCacheStorage& storage = f.Viewer.GetRenderer().GetStorage();
    const int64_t page = f.Viewer.GetPageBitmapSize(0);
    // At 816 * 1056 * 4 bytes a page, 12 pages take about 39 MiB, so the document's 40 pages can't
    // all stay.
    storage.SetBudget(12 * page);
    // The second pass starts with the storage already filled by the first, so the limit is also
    // tested while old bitmaps are being replaced.
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 40; i += 3) {
            f.Viewer.ScrollToPage(i);
            f.RenderAll();
            EXPECT_LE(storage.GetContainerSize() + storage.GetThumbnails().GetTotalSize(), storage.GetBudget());
        }
    }
    // At most five pages or so are current at a time, which leaves room for about seven older ones
    // in a budget of 12.
    EXPECT_GT(storage.GetThumbnails().GetCount(), 3) << "older bitmaps get what the current ones leave";

    // At zoom 500 one page is some 82 MiB: within the default budget only the visible one is
    // kept rendered, not two more rows each side.
    storage.SetBudget(TPDFDocumentViewerCacheStorage::DefaultBudget);
    f.Viewer.SetZoomFactor(500);
    const TPDFDocumentViewerCustomRenderer& renderer = f.Viewer.GetRenderer();
    // A page is 4080 x 5280 * 4 bytes, so two need some 164 MiB, more than the 150 allowed; the
    // set of interest shrinks to what is visible.
    EXPECT_EQ(static_cast<int>(storage.GetCacheInfos().size()),
              renderer.GetEndVisiblePageIndex() - renderer.GetStartVisiblePageIndex() + 1);
}

TEST(TPDFDocumentViewerRenderer, ADrawnPageLetsItsParsedContentGoWhileOthersAreStillQueued)
{
    TTemporaryPDF file(std::vector<std::pair<int, int>>(20, {612, 792}));
    std::set<int> packed;
    TRecordingHost host;
    // Uses the real viewer, because the fake one overrides both the rendering and the packing this
    // test watches.
    TPDFCustomViewer viewer(&host);
    viewer.SetClientSize(1000, 800);
    viewer.LoadFromFile(file.Path());
    viewer.ScrollToPage(10);
    for (int i = 0; i < viewer.GetPageCount(); ++i)
        viewer.GetDocument().GetPages()->GetPage(i)->FOnPack = [&packed, i](TPDFPage*) { packed.insert(i); };
    const int visible = viewer.GetRenderer().GetStartVisiblePageIndex();
    // Stops as soon as the visible page has its bitmap, while its neighbours still wait.
    for (int i = 0; i < 20000 && !viewer.GetRenderer().GetStorage().Find(visible); ++i) {
        viewer.RenderTick();
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    ASSERT_NE(viewer.GetRenderer().GetStorage().Find(visible), nullptr);
    EXPECT_FALSE(viewer.GetRenderer().GetQueue().empty()) << "the neighbours are still to come";
    // With the queue not yet empty, the release can't come from a clean-up at the end of all work.
    EXPECT_TRUE(packed.count(visible)) << "released without waiting for the queue to empty";
}

TEST(TCache, EvictsTheOldestAddedBeyondTheLimit)
{
    TCache cache;
    QImage bitmap(100, 100, QImage::Format_ARGB32_Premultiplied);
    // An item counts as 4 bytes a pixel plus 54, here 40054 bytes, so the limit of three is met
    // exactly and nothing is evicted yet.
    const int64_t itemSize = 54 + 100 * 100 * 4;
    cache.SetSizeLimit(3 * itemSize);
    for (int page : {4, 2, 7})
        cache.Add(page, TCacheItem{bitmap, 1.0f});
    EXPECT_EQ(cache.GetTotalSize(), 3 * itemSize);
    cache.Add(2, TCacheItem{bitmap, 2.0f}); // replacing moves page 2 to the end
    // The order is now 4, 7, 2. Adding 9 goes over the limit and evicts 4, the oldest, which
    // leaves 7, 2, 9.
    cache.Add(9, TCacheItem{bitmap, 1.0f});
    EXPECT_EQ(cache.Find(4), nullptr);
    EXPECT_NE(cache.Find(7), nullptr);
    EXPECT_NE(cache.Find(2, 2.0f), nullptr);
    // A page has one item, so the bitmap at factor 2.0 replaced the one at 1.0.
    EXPECT_EQ(cache.Find(2, 1.0f), nullptr);
    EXPECT_EQ(cache.GetTotalSize(), 3 * itemSize);
    EXPECT_EQ(TCache::DefaultSizeLimit, 200LL * 1024 * 1024);
}

TEST(TCache, FactorsAreEqualWithinATenThousandth)
{
    EXPECT_TRUE(PDFRenderFactorsEqual(1.0f, 1.00009f));
    EXPECT_FALSE(PDFRenderFactorsEqual(1.0f, 1.0002f));
    // Near zero the tolerance is a fixed 0.0001.
    EXPECT_TRUE(PDFRenderFactorsEqual(0.0f, 0.0001f));
    // For larger factors it grows with the value: at 5.0 a difference of 0.0004 is within 5 *
    // 0.0001 = 0.0005.
    EXPECT_TRUE(PDFRenderFactorsEqual(5.0f, 5.0004f));
}

} // namespace
} // namespace quillan
