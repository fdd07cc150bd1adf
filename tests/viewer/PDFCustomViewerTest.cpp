/*
 * Checks a viewer control through its public methods: a test loads a small generated PDF, drives
 * the viewer with zoom, scroll, rotation, pan, key and wheel calls, then reads back page sizes,
 * bounds and history. Most tests build a fixture that paints without a worker and owns the
 * viewer's clock, so history entries that depend on elapsed time come out the same on each run.
 * The client size has to be set before positions are compared, because bounds and scroll ranges
 * follow from it. The numbers come from points turned into pixels at 96 dpi, so a 612 x 792 page
 * is 816 x 1056 at zoom 100.
 */
#include "PDFViewerTesting.h"
#include "support/PDFQpdf.h"
#include "viewer/PDFCustomViewer.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/base/PDFUtils.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>

namespace quillan {
namespace {

using test::TRecordingHost;
using test::TTemporaryPDF;

// A viewer that renders while painting, so that no worker runs behind the test's back.
struct TViewerFixture {
    explicit TViewerFixture(const std::string& path, int clientWidth = 1000, int clientHeight = 800) : Viewer(&Host)
    {
        // Background rendering goes off before the load, so that no worker can start on the new
        // document.
        Viewer.SetRenderContentInBackground(false);
        // The lambda keeps the fixture's address, so a fixture must stay where it was built. Now
        // is declared after Viewer but has its value before this body runs.
        Viewer.FClock = [this] { return Now; };
        Viewer.SetClientSize(clientWidth, clientHeight);
        Viewer.LoadFromFile(path);
    }
    // Declared before Viewer, which holds a pointer to it, so the host is built first and
    // destroyed last.
    TRecordingHost Host;
    TPDFCustomViewer Viewer;
    int64_t Now = 1000LL * 86400000 + 3600000; // one o'clock on some day
};

TEST(TPDFCustomViewer, LoadMakesOneViewerPagePerDocumentPageAndKeepsTheZoom)
{
    TTemporaryPDF file({{612, 792}, {300, 200}});
    TRecordingHost host;
    TPDFCustomViewer viewer(&host);
    viewer.SetClientSize(1000, 800);
    viewer.SetZoomFactor(80);
    viewer.LoadFromFile(file.Path());
    ASSERT_TRUE(viewer.IsDocumentLoaded());
    ASSERT_EQ(viewer.GetPageCount(), 2);
    // FPageSize is the size at zoom 100, whatever the zoom: 612 * 96 / 72 = 816. The second page's
    // height, 200 * 96 / 72 = 266.67, rounds to 267.
    EXPECT_EQ(viewer.GetPage(0).FPageSize, (TViewerSize{816, 1056}));
    EXPECT_EQ(viewer.GetPage(1).FPageSize, (TViewerSize{400, 267}));
    EXPECT_EQ(viewer.GetZoomFactor(), 80);
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 0);
    // Loading itself leaves one history entry, which the counts in the history tests below
    // include.
    EXPECT_EQ(viewer.GetHistory().GetCount(), 1);
}

TEST(TPDFCustomViewer, ALongDocumentReadsOnlyThePagesNearTheViewAndCorrectsTheOthersAsTheyCome)
{
    // Letter pages, then from page 1,200 on landscape pages the load does not read: they stand
    // as Letter pages until the view reaches them.
    std::vector<std::pair<int, int>> sizes(1300, {612, 792});
    for (size_t i = 1200; i < sizes.size(); ++i)
        sizes[i] = {792, 612};
    TTemporaryPDF file(sizes);
    TViewerFixture fixture(file.Path());
    TPDFCustomViewer& viewer = fixture.Viewer;
    ASSERT_EQ(viewer.GetPageCount(), 1300);
    // Counts the pages whose document page has been read, so that the cost of a load and of a jump
    // can be compared.
    auto pagesRead = [&] {
        int read = 0;
        for (int i = 0; i < viewer.GetPageCount(); ++i)
            read += viewer.GetPage(i).FDocumentPageRead ? 1 : 0;
        return read;
    };
    const int readAtLoad = pagesRead();
    EXPECT_LT(readAtLoad, 1300);
    EXPECT_FALSE(viewer.GetPage(1250).FSizeKnown);
    // The wrong size is expected here: page 1250 is really landscape, but nothing has read it yet.
    EXPECT_EQ(viewer.GetPage(1250).FPageSize, (TViewerSize{816, 1056})) << "estimated from the pages before";

    viewer.SetCurrentPageIndex(1250);
    const TViewerSize landscape{1056, 816};
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 1250);
    EXPECT_TRUE(viewer.GetPage(1250).FSizeKnown);
    EXPECT_EQ(viewer.GetPage(1250).FPageSize, landscape);
    // At zoom 100 the width on screen equals the page size, so this proves the layout was redone
    // with the corrected size and not just the stored size.
    EXPECT_EQ(viewer.GetPage(1250).FBounds.Width(), 1056);
    EXPECT_TRUE(viewer.GetPage(1250).FBounds.Intersects(viewer.GetClientBounds())) << "the page asked for is in view";
    EXPECT_EQ(viewer.GetPage(1299).FPageSize, landscape) << "the pages after it are now estimated from it";
    EXPECT_FALSE(viewer.GetPage(1299).FSizeKnown);
    EXPECT_LT(pagesRead() - readAtLoad, 20) << "only the pages near the view are made";

    // Scrolling up reads the pages that come into view; the page in view stays where it was
    // on the screen while the ones above change.
    const int top = viewer.GetPage(1250).FBounds.Top;
    viewer.ScrollBy(0, -30);
    EXPECT_EQ(viewer.GetPage(1250).FBounds.Top, top + 30);
    viewer.ScrollBy(0, -3000);
    const int current = viewer.GetCurrentPageIndex();
    // After a long scroll the current page and both its neighbours must have real sizes, as any of
    // them may reach into the view.
    for (int i = current - 1; i <= current + 1; ++i)
        EXPECT_TRUE(viewer.GetPage(i).FSizeKnown) << i;

    viewer.GoToLastPage();
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 1299);
    EXPECT_TRUE(viewer.GetPage(1299).FSizeKnown);
    EXPECT_EQ(viewer.GetPage(1299).FPageSize, landscape);
    const TViewerRect lastPage = viewer.GetPage(1299).FBounds;
    // The last page is 816 pixels high in a view of 800. The first call shows its top, which
    // leaves a little to scroll for the second call to reach the end.
    EXPECT_TRUE(lastPage.Top >= 0 && lastPage.Top < viewer.GetGap() + 2) << "shown from its top: " << lastPage.Top;
    viewer.GoToLastPage();
    EXPECT_EQ(viewer.GetLeftTop().Y, viewer.GetMaxTop()) << "a second End goes to the very end";
    EXPECT_LE(viewer.GetPage(1299).FBounds.Bottom, viewer.GetClientBounds().Bottom);
}

TEST(TPDFCustomViewer, AFailedLoadLeavesTheControlEmptyAndPassesTheErrorOn)
{
    TTemporaryPDF good({{612, 792}});
    // The second argument is written as the file's content in place of generated pages.
    TTemporaryPDF bad({}, "this is not a PDF file at all");
    TRecordingHost host;
    TPDFCustomViewer viewer(&host);
    viewer.SetClientSize(1000, 800);
    viewer.LoadFromFile(good.Path());
    ASSERT_EQ(viewer.GetPageCount(), 1);
    // The good document is loaded first, so this also proves that a failed load doesn't leave the
    // earlier document in place.
    EXPECT_THROW(viewer.LoadFromFile(bad.Path()), std::exception);
    EXPECT_FALSE(viewer.IsDocumentLoaded());
    EXPECT_EQ(viewer.GetPageCount(), 0);
    EXPECT_THROW(viewer.LoadFromFile(good.Path() + ".missing"), std::exception);
    EXPECT_EQ(viewer.GetPageCount(), 0);
}

TEST(TPDFCustomViewer, PasswordsAreAskedThroughTheHostUnlessTheViewerHasAnEvent)
{
    if (!test::QpdfPath())
        GTEST_SKIP() << "qpdf is not installed";
    // Encrypts a two-page document with a user and an owner password. Either one must open it, as
    // the first two cases below expect.
    const std::string encrypted =
        test::RunQpdf(test::LetterDocument(2), {"--encrypt", "user", "owner", "256", "--"});
    ASSERT_FALSE(encrypted.empty());
    TTemporaryPDF file({}, encrypted);
    struct TCase {
        std::vector<std::string> Answers;
        bool Loaded;
        bool Raises;
    };
    // Cancelling and failing differ: a cancelled prompt ends the load quietly, while three wrong
    // answers raise. In the last case the fourth answer is right but is never asked for.
    const TCase cases[] = {
        {{"wrong", "user"}, true, false},
        {{"owner"}, true, false},
        {{}, false, false},                    // cancel on the first prompt
        {{"a", "b", "c", "user"}, false, true}, // three wrong answers
    };
    for (const TCase& c : cases) {
        TRecordingHost host;
        host.Answers = c.Answers;
        TPDFCustomViewer viewer(&host);
        viewer.SetClientSize(800, 600);
        bool raised = false;
        // Just the encryption error is caught; another exception escapes and fails the test
        // instead of counting as a wrong password.
        try {
            viewer.LoadFromFile(file.Path());
        } catch (const EPDFEncryptionException&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.Raises);
        EXPECT_EQ(viewer.IsDocumentLoaded(), c.Loaded);
        EXPECT_EQ(viewer.GetPageCount(), c.Loaded ? 2 : 0);
        EXPECT_LE(host.PasswordPrompts, 3);
    }
    // The viewer's own event replaces the dialog.
    TRecordingHost host;
    TPDFCustomViewer viewer(&host);
    viewer.FOnGetPassword = [](std::string& password) {
        password = "user";
        return true;
    };
    viewer.LoadFromFile(file.Path());
    EXPECT_TRUE(viewer.IsDocumentLoaded());
    // No prompt may reach the host once the event has supplied the password.
    EXPECT_EQ(host.PasswordPrompts, 0);
}

TEST(TPDFCustomViewer, RotationStepsSwapPageSizes)
{
    TTemporaryPDF file({{612, 792}});
    TViewerFixture f(file.Path());
    f.Viewer.RotateClockwise();
    // Clockwise steps count downwards: from ra0 to raMinus90, then ra180. Quarter turns swap width
    // and height, and the half turn swaps them back.
    EXPECT_EQ(f.Viewer.GetRotationAngle(), raMinus90);
    EXPECT_EQ(f.Viewer.GetPage(0).FPageSize, (TViewerSize{1056, 816}));
    f.Viewer.RotateClockwise();
    EXPECT_EQ(f.Viewer.GetRotationAngle(), ra180);
    EXPECT_EQ(f.Viewer.GetPage(0).FPageSize, (TViewerSize{816, 1056}));
    f.Viewer.RotateClockwise();
    // The fourth clockwise turn in all, which has to wrap round to ra0.
    f.Viewer.RotateClockwise();
    EXPECT_EQ(f.Viewer.GetRotationAngle(), ra0);
    f.Viewer.RotateCounterclockwise();
    EXPECT_EQ(f.Viewer.GetRotationAngle(), raPlus90);
    // The current entry carries the kind of change that made it, here the last rotation.
    EXPECT_EQ(f.Viewer.GetHistory().GetState(f.Viewer.GetHistory().GetCurrentIndex()).FChangeType, vsctRotation);
}

TEST(TPDFCustomViewer, QuickZoomStepsMakeOneHistoryEntryAndBackRestoresTheLast)
{
    TTemporaryPDF file({{612, 792}, {612, 792}, {612, 792}});
    TViewerFixture f(file.Path(), 600, 400);
    TPDFCustomViewer& viewer = f.Viewer;
    for (int i = 0; i < 3; ++i) {
        // Steps 500 ms apart fall into one entry, so three zoom steps and the load make two
        // entries.
        f.Now += 500;
        viewer.ZoomIn();
    }
    EXPECT_EQ(viewer.GetHistory().GetCount(), 2);
    // A pause of 2500 ms ends the run of zoom steps, and the scroll gets an entry of its own.
    f.Now += 2500;
    viewer.SetLeftTop({0, 700});
    EXPECT_EQ(viewer.GetHistory().GetCount(), 3);
    viewer.GoToPrevView();
    // The zoom entry holds the last of its merged steps: 100, 110, 120, then 130. Going back never
    // stops at 110 or 120.
    EXPECT_EQ(viewer.GetZoomFactor(), 130);
    EXPECT_TRUE(viewer.CanGoToNextView());
    viewer.GoToNextView();
    EXPECT_EQ(viewer.GetLeftTop().Y, 700);
    viewer.GoToPrevView();
    viewer.GoToPrevView();
    // Two steps back from the scroll entry pass the zoom entry and reach the state left by the
    // load.
    EXPECT_EQ(viewer.GetZoomFactor(), 100);
    EXPECT_FALSE(viewer.CanGoToPrevView());
    // A new step cuts the forward history off.
    f.Now += 2500;
    viewer.ZoomOut();
    EXPECT_FALSE(viewer.CanGoToNextView());
    // The view stood at the load's entry, so the zoom and scroll entries are dropped: the load and
    // the new zoom remain.
    EXPECT_EQ(viewer.GetHistory().GetCount(), 2);
}

TEST(TPDFCustomViewer, ScrollsMoreThanTwoSecondsApartAreSeparateEntries)
{
    TTemporaryPDF file({{612, 792}, {612, 792}});
    TViewerFixture f(file.Path(), 600, 400);
    f.Viewer.SetLeftTop({0, 100});
    // Exactly 2000 ms still joins the entry before; the 2001 ms further down is the first gap that
    // starts a new one.
    f.Now += 2000;
    f.Viewer.SetLeftTop({0, 200});
    EXPECT_EQ(f.Viewer.GetHistory().GetCount(), 2);
    f.Now += 2001;
    f.Viewer.SetLeftTop({0, 300});
    EXPECT_EQ(f.Viewer.GetHistory().GetCount(), 3);
}

TEST(TPDFCustomViewer, PanningFollowsThePointerAndMakesOneHistoryEntry)
{
    TTemporaryPDF file({{612, 792}, {612, 792}});
    TViewerFixture f(file.Path(), 600, 400);
    for (int i = 0; i < 5; ++i)
        f.Viewer.Pan(-3, -40);
    // The content follows the pointer, so the view's corner moves the other way: five pans of (-3,
    // -40) give (15, 200). The page is 816 wide in a client of 600, which leaves room to scroll
    // sideways.
    EXPECT_EQ(f.Viewer.GetLeftTop(), (TViewerPoint{15, 200}));
    // No entry is made while the pan goes on; PanFinished records the whole movement once.
    EXPECT_EQ(f.Viewer.GetHistory().GetCount(), 1);
    f.Viewer.PanFinished();
    EXPECT_EQ(f.Viewer.GetHistory().GetCount(), 2);
}

TEST(TPDFCustomViewer, TheHostSeesKeysFirst)
{
    TTemporaryPDF file({{612, 792}, {612, 792}});
    TViewerFixture f(file.Path(), 600, 400);
    std::vector<TPreviewKey> seen;
    f.Viewer.FOnKeyDown = [&](TPreviewKey key, int) {
        seen.push_back(key);
        // Returning true keeps the key from the viewer. End therefore leaves page 0 in place,
        // while PageDown passes through and moves on.
        return key == TPreviewKey::End;
    };
    EXPECT_TRUE(f.Viewer.KeyDown(TPreviewKey::End, ssNone));
    EXPECT_EQ(f.Viewer.GetCurrentPageIndex(), 0);
    EXPECT_TRUE(f.Viewer.KeyDown(TPreviewKey::PageDown, ssNone));
    EXPECT_EQ(f.Viewer.GetCurrentPageIndex(), 1);
    EXPECT_EQ(seen, (std::vector<TPreviewKey>{TPreviewKey::End, TPreviewKey::PageDown}));
}

TEST(TPDFCustomViewer, TransformsMapPageCornersToTheBoundsAndBack)
{
    TTemporaryPDF file({{612, 792}});
    TViewerFixture f(file.Path());
    const TViewerRect bounds = f.Viewer.GetPage(0).FBounds;
    for (TPDFViewRotation rotation : {ra0, raPlus90, ra180, raMinus90}) {
        f.Viewer.SetRotationAngle(rotation);
        const TViewerRect b = f.Viewer.GetPage(0).FBounds;
        // PDF's top-left corner is the screen's top-left only without rotation.
        const TPointF topLeft = f.Viewer.DocumentToViewer(0, TPointF{0, 792});
        if (rotation == ra0) {
            EXPECT_NEAR(topLeft.X, b.Left, 0.5);
            EXPECT_NEAR(topLeft.Y, b.Top, 0.5);
        }
        // The point lies within the page in all four rotations, since the shorter side is 816
        // pixels. Unrotated it maps to x = 37 * 0.75 = 27.75 and y = 792 - 91 * 0.75 = 723.75,
        // because PDF's y axis points up.
        const TPointF inside{float(b.Left + 37), float(b.Top + 91)};
        const TPointF page = f.Viewer.ViewerToDocument(0, inside);
        EXPECT_GE(page.X, 0);
        EXPECT_LE(page.X, 612);
        EXPECT_GE(page.Y, 0);
        EXPECT_LE(page.Y, 792);
        const TPointF back = f.Viewer.DocumentToViewer(0, page);
        EXPECT_NEAR(back.X, inside.X, 0.01);
        EXPECT_NEAR(back.Y, inside.Y, 0.01);
    }
    f.Viewer.SetRotationAngle(ra0);
    // After all the turns the bounds must be exactly the first ones, so rounding doesn't build up.
    EXPECT_EQ(f.Viewer.GetPage(0).FBounds, bounds);
    // The document has one page. An index out of range gives the invalid value instead of raising.
    EXPECT_EQ(f.Viewer.DocumentToViewer(5, TPointF{0, 0}).X, float(PDFInvalidValue));
}

TEST(TPDFCustomViewer, HitTestFindsThePageOrTheNearestOne)
{
    TTemporaryPDF file({{612, 792}, {612, 792}});
    TViewerFixture f(file.Path(), 1000, 800);
    const TViewerRect b0 = f.Viewer.GetPage(0).FBounds;
    TPDFViewerHitTest hit = f.Viewer.HitTest({b0.Left + 10, b0.Top + 10});
    // The mask leaves out other hit codes and checks that exactly one of the two is set.
    EXPECT_EQ(hit.HitCodes & (hcPageArea | hcBackground), hcPageArea);
    EXPECT_EQ(hit.PageIndex, 0);
    // Ten pixels are 7.5 points, so the hit is at (7.5, 784.5) on the page.
    EXPECT_NEAR(hit.PagePoint.X, 10 * 72.0 / 96, 0.5);
    EXPECT_NEAR(hit.PagePoint.Y, 792 - 10 * 72.0 / 96, 0.5);
    // In the gap under page 0, nearer to page 0 than to page 1.
    hit = f.Viewer.HitTest({b0.Left + 10, b0.Bottom + 2});
    EXPECT_EQ(hit.HitCodes & (hcPageArea | hcBackground), hcBackground);
    EXPECT_EQ(hit.PageIndex, 0);
    // This point is left of page 1 and below the visible 800 pixels; the hit test still names the
    // nearest page.
    hit = f.Viewer.HitTest({2, f.Viewer.GetPage(1).FBounds.Top + 5});
    EXPECT_EQ(hit.PageIndex, 1);
    f.Viewer.Clear();
    EXPECT_EQ(f.Viewer.HitTest({10, 10}).PageIndex, -1);
}

TEST(TPDFCustomViewer, PagesAreRenderedAtTheScreensPixelRatio)
{
    TTemporaryPDF file({{612, 792}});
    TViewerFixture f(file.Path());
    f.Viewer.SetDevicePixelRatio(2);
    f.Viewer.SetZoomFactor(50);
    // The factor joins zoom and pixel ratio: 0.5 * 2 = 1. The bounds stay in logical pixels, so a
    // page about 408 wide gets a bitmap of about 816.
    EXPECT_FLOAT_EQ(f.Viewer.GetPageRenderFactor(0), 1.0f);
    const TViewerRect bounds = f.Viewer.GetPage(0).FBounds;
    // The job is called directly on the test's thread, with a cancel check that always says no.
    const QImage image = f.Viewer.CreateRenderJob(0, 1.0f)([] { return false; });
    ASSERT_EQ(image.width(), 2 * bounds.Width());
    ASSERT_EQ(image.height(), 2 * bounds.Height());
    EXPECT_DOUBLE_EQ(image.devicePixelRatio(), 2.0);
    // The red fill covers the page to its last pixel.
    EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(image.width() - 1, image.height() - 1), QColor(Qt::red));
    // A job cancelled before it ends gives nothing.
    EXPECT_TRUE(f.Viewer.CreateRenderJob(0, 1.0f)([] { return true; }).isNull());
}

TEST(TPDFCustomViewer, KeysAndWheelDoNothingWithoutADocument)
{
    TRecordingHost host;
    TPDFCustomViewer viewer(&host);
    viewer.SetClientSize(600, 400);
    EXPECT_FALSE(viewer.KeyDown(TPreviewKey::PageDown, ssNone));
    // A wheel turn with Ctrl held must leave the zoom at its default of 100 when there is nothing
    // to show.
    viewer.MouseWheel({0, 120}, {}, ssCtrl, {});
    EXPECT_EQ(viewer.GetZoomFactor(), 100);
}

} // namespace
} // namespace quillan
