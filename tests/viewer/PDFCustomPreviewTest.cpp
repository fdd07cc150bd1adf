#include "viewer/PDFCustomPreview.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

// A page list without a document: pages of the given sizes at zoom 100.
class TTestPreview : public TCustomPreview {
public:
    TTestPreview(int count, TViewerSize size, int clientWidth, int clientHeight)
    {
        std::vector<TPreviewPage> pages(static_cast<size_t>(count));
        for (TPreviewPage& page : pages)
            page.FPageSize = size;
        SetPages(std::move(pages));
        SetClientSize(clientWidth, clientHeight);
    }
    // Counts the notification and passes it on, so that the base class still does its own work.
    void ZoomFactorChanged() override
    {
        ++ZoomChanges;
        TCustomPreview::ZoomFactorChanged();
    }
    int ZoomChanges = 0;
};

// Letter at 96 dpi.
constexpr TViewerSize Letter{816, 1056};

TEST(TCustomPreview, TwoLetterPagesAtZoom100StandInSeparateCentredRows)
{
    TTestPreview preview(2, Letter, 1000, 800);
    ASSERT_EQ(preview.GetRows().size(), 2u);
    // The pages area runs from 5 to 993; a page of 816 leaves (988 - 816) / 2 on each side.
    EXPECT_EQ(preview.GetPage(0).FBounds, (TViewerRect{91, 5, 907, 1061}));
    EXPECT_EQ(preview.GetPage(1).FBounds, (TViewerRect{91, 1073, 907, 2129}));
    EXPECT_EQ(preview.GetPage(1).Row, 1);
    // Each page adds 12 pixels to its size: 816 + 12 across, 2 × (1056 + 12) down.
    EXPECT_EQ(preview.GetContentSize(), (TViewerSize{828, 2136}));
}

TEST(TCustomPreview, AtZoom50PagesShareARowOnceTwoPagesAndAGapFit)
{
    struct TCase {
        int ClientWidth;
        size_t Rows;
    };
    // Two 408-pixel pages and a 12-pixel gap need a pages area of 828, a client of 840.
    for (const TCase& c : {TCase{840, 1}, TCase{839, 2}, TCase{1000, 1}}) {
        TTestPreview preview(2, Letter, c.ClientWidth, 2000);
        preview.SetZoomFactor(50);
        EXPECT_EQ(preview.GetRows().size(), c.Rows) << c.ClientWidth;
        EXPECT_EQ(preview.GetPage(0).FBounds.Width(), 408);
        EXPECT_EQ(preview.GetPage(0).FBounds.Height(), 528);
    }
    TTestPreview preview(2, Letter, 1000, 2000);
    preview.SetZoomFactor(50);
    // Centred: (988 - 828) / 2 = 80 on the left; vertically in the middle of the area.
    EXPECT_EQ(preview.GetPage(0).FBounds.Left, 85);
    EXPECT_EQ(preview.GetPage(1).FBounds.Left, 505);
    // The height of 2000 leaves 1988 for the pages, so the top is 5 + 730 = 735.
    EXPECT_EQ(preview.GetPage(0).FBounds.Top, 5 + (1988 - 528) / 2);
}

TEST(TCustomPreview, PagesModeFitsTheSelectedPageHeightAndZoomInLeavesIt)
{
    TTestPreview preview(3, Letter, 1000, 580);
    preview.SetZoomMode(pzmPages);
    // 100 × (580 - 12) / 1056 = 53.8.
    EXPECT_EQ(preview.GetZoomFactor(), 54);
    EXPECT_EQ(preview.GetZoomMode(), pzmPages);
    // At 54 percent two pages of 441 pixels and a gap would fit into 988, yet this mode keeps one
    // page in each row.
    EXPECT_EQ(preview.GetRows().size(), 3u);
    // The step of 10 is added to the fitted factor as it is, 54 + 10, without going to a multiple
    // of ten first.
    preview.ZoomIn();
    EXPECT_EQ(preview.GetZoomMode(), pzmNone);
    EXPECT_EQ(preview.GetZoomFactor(), 64);
}

TEST(TCustomPreview, PageWidthModeFollowsTheClientWidth)
{
    TTestPreview preview(3, Letter, 1000, 580);
    preview.SetZoomMode(pzmPageWidth);
    // 100 × 988 / 816 = 121.1; a narrower window recomputes it: 100 × 488 / 816 = 59.8, but
    // at 60 the page would be 490 pixels in an area of 488 and scroll sideways: 59.
    EXPECT_EQ(preview.GetZoomFactor(), 121);
    EXPECT_EQ(preview.GetMaxLeft(), 0);
    preview.SetClientSize(500, 580);
    EXPECT_EQ(preview.GetZoomFactor(), 59);
    EXPECT_EQ(preview.GetMaxLeft(), 0);
}

TEST(TCustomPreview, FittingWholePagesShowsTheCurrentPageFromItsTop)
{
    // Mid-document, then in a resized window.
    TTestPreview preview(3, Letter, 1000, 580);
    preview.SetLeftTop({0, 1056 + 300});
    ASSERT_EQ(preview.GetCurrentPageIndex(), 1);
    preview.SetZoomMode(pzmPages);
    for (const int height : {580, 700}) {
        preview.SetClientSize(1000, height);
        EXPECT_EQ(preview.GetCurrentPageIndex(), 1) << height;
        const TViewerRect& page = preview.GetPage(1).FBounds;
        EXPECT_GE(page.Top, 0) << height;
        EXPECT_LE(page.Bottom, height) << height;
    }
}

TEST(TCustomPreview, ZoomClampsAtTheMaximumWithoutAFurtherChange)
{
    TTestPreview preview(1, Letter, 600, 400);
    preview.SetZoomFactor(495);
    // Taken after the factor is set, so that only the two calls of ZoomIn are counted. The first
    // goes from 495 to 500 instead of 505, the second changes nothing and must not notify.
    const int changes = preview.ZoomChanges;
    preview.ZoomIn();
    EXPECT_EQ(preview.GetZoomFactor(), 500);
    EXPECT_FALSE(preview.CanZoomIn());
    preview.ZoomIn();
    EXPECT_EQ(preview.ZoomChanges, changes + 1);
    preview.SetZoomFactor(3);
    EXPECT_EQ(preview.GetZoomFactor(), 10);
}

TEST(TCustomPreview, ZoomKeepsTheCentreOrThePointerWhereItWas)
{
    {
        TTestPreview preview(4, Letter, 600, 400);
        preview.SetZoomFactor(200);
        // The view's centre, 300 and 200, lies at twice that distance after the zoom: 2 × 300 -
        // 300 = 300 and 2 × 200 - 200 = 200.
        EXPECT_EQ(preview.GetLeftTop(), (TViewerPoint{300, 200}));
        EXPECT_EQ(preview.GetPrevZoomFactor(), 100);
    }
    {
        TTestPreview preview(4, Letter, 600, 400);
        preview.SetZoomFactorAt(200, {100, 50});
        // The same sum with the pointer as the fixed point: 2 × 100 - 100 and 2 × 50 - 50.
        EXPECT_EQ(preview.GetLeftTop(), (TViewerPoint{100, 50}));
    }
    {
        // Past the end of the new range the position is clamped.
        TTestPreview preview(1, Letter, 600, 400);
        preview.SetLeftTop({0, 100000});
        preview.SetZoomFactor(50);
        EXPECT_EQ(preview.GetLeftTop().Y, preview.GetMaxTop());
    }
}

TEST(TCustomPreview, ZoomingWhileThePagesFlowIntoOtherRowsKeepsThePageUnderThePoint)
{
    // Small pages stand several to a row; at each zoom step fewer fit, and scaling the
    // position alone would land thousands of pages away from where the reader was.
    struct TCase {
        int Page;
        int From;
        int To;
    };
    for (const TCase& c : {TCase{9990, 100, 150}, TCase{5000, 100, 60}, TCase{9999, 50, 200}}) {
        TTestPreview preview(10000, TViewerSize{267, 133}, 1200, 800);
        preview.SetZoomFactor(c.From);
        preview.ScrollToPage(c.Page);
        const TViewerRect before = preview.GetPage(c.Page).FBounds;
        const TViewerPoint pointer{before.Left + 10, before.Top + 10};
        preview.SetZoomFactorAt(c.To, pointer);
        // The row holding the page stays under the point; sideways the rows are centred and
        // may not scroll.
        const TViewerRect after = preview.GetPage(c.Page).FBounds;
        EXPECT_TRUE(after.Top <= pointer.Y && pointer.Y < after.Bottom)
            << "page " << c.Page << " from " << c.From << " to " << c.To << ": now page " << preview.GetCurrentPageIndex();
    }
}

TEST(TCustomPreview, ADocumentTallerThanPixelsCanCountIsLaidOutWithoutOverflowing)
{
    // 600,000 Letter pages at zoom 500 stand 3.2 billion pixels high: more than an int holds.
    TTestPreview preview(600000, Letter, 1000, 800);
    preview.SetZoomFactor(500);
    EXPECT_GT(preview.GetContentSize().Height, 0);
    EXPECT_GE(preview.GetMaxTop(), 0);
    preview.GoToLastPage();
    EXPECT_EQ(preview.GetCurrentPageIndex(), 599999);
    EXPECT_GE(preview.GetLeftTop().Y, 0);
    preview.GoToFirstPage();
    EXPECT_TRUE(preview.GetPage(0).FBounds.Intersects(preview.GetClientBounds()));
    // Within the range pixels can count, pages keep their places one below the other.
    EXPECT_LT(preview.GetPage(1000).FBounds.Bottom, preview.GetPage(1001).FBounds.Top);
}

TEST(TCustomPreview, CurrentPageIsTheFirstWhoseBottomReachesHalfTheView)
{
    TTestPreview preview(5, Letter, 1000, 800);
    EXPECT_EQ(preview.GetCurrentPageIndex(), 0);
    // Page 0's bottom is at 1061 - top: above 400 once top passes 661.
    preview.SetLeftTop({0, 661});
    EXPECT_EQ(preview.GetCurrentPageIndex(), 0);
    preview.SetLeftTop({0, 662});
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1);
}

TEST(TCustomPreview, NavigationBringsPagesToTheTopAndStopsAtTheEnds)
{
    TTestPreview preview(3, Letter, 1000, 800);
    preview.GoToNextPage();
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1);
    // Unscrolled, page 1 starts at 1073; scrolling by 1067 brings it to 6, one pixel below the
    // area's edge.
    EXPECT_EQ(preview.GetPage(1).FBounds.Top, 5 + 1);
    preview.GoToLastPage();
    EXPECT_EQ(preview.GetCurrentPageIndex(), 2);
    // With no page left to go to, the view ends up at the bottom of the last page.
    preview.GoToNextPage();
    EXPECT_EQ(preview.GetCurrentPageIndex(), 2);
    EXPECT_EQ(preview.GetLeftTop().Y, preview.GetMaxTop());
    preview.GoToFirstPage();
    preview.SetLeftTop({0, 100});
    ASSERT_EQ(preview.GetCurrentPageIndex(), 0);
    // The current page is already the first, but the call must still scroll back to its start.
    preview.GoToFirstPage();
    EXPECT_EQ(preview.GetLeftTop(), (TViewerPoint{0, 0}));
}

TEST(TCustomPreview, KeysPageAtSmallZoomAndScrollAtLargeZoom)
{
    TTestPreview preview(3, Letter, 600, 400);
    preview.GoToNextPage();
    EXPECT_TRUE(preview.KeyDown(TPreviewKey::Left, ssNone));
    EXPECT_EQ(preview.GetCurrentPageIndex(), 0);

    // From here Left scrolls by a line of 30 pixels instead of turning the page.
    preview.SetZoomFactor(150);
    preview.SetLeftTop({100, 0});
    preview.KeyDown(TPreviewKey::Left, ssNone);
    EXPECT_EQ(preview.GetLeftTop().X, 70);

    preview.KeyDown(TPreviewKey::Down, ssNone);
    EXPECT_EQ(preview.GetLeftTop().Y, 30);
    // With Ctrl, PageDown moves 60 pixels, from 30 to 90.
    preview.KeyDown(TPreviewKey::PageDown, ssCtrl);
    EXPECT_EQ(preview.GetLeftTop().Y, 90);
    // Space moves by the client height less one line, 400 - 30 = 370, and Shift turns the
    // direction round.
    preview.KeyDown(TPreviewKey::Space, ssNone);
    EXPECT_EQ(preview.GetLeftTop().Y, 90 + 370);
    preview.KeyDown(TPreviewKey::Space, ssShift);
    EXPECT_EQ(preview.GetLeftTop().Y, 90);
    preview.KeyDown(TPreviewKey::End, ssNone);
    EXPECT_EQ(preview.GetCurrentPageIndex(), 2);
    preview.KeyDown(TPreviewKey::Home, ssNone);
    EXPECT_EQ(preview.GetCurrentPageIndex(), 0);
    preview.KeyDown(TPreviewKey::Plus, ssCtrl);
    EXPECT_EQ(preview.GetZoomFactor(), 160);
    preview.KeyDown(TPreviewKey::Minus, ssCtrl);
    EXPECT_EQ(preview.GetZoomFactor(), 150);
    // Plus without Ctrl is not handled, which the result reports to the caller.
    EXPECT_FALSE(preview.KeyDown(TPreviewKey::Plus, ssNone));
}

TEST(TCustomPreview, WheelScrollsItsShareOfANotchAndTouchpadsScrollByPixels)
{
    TTestPreview preview(3, Letter, 600, 400);
    // A notch scrolls three lines of 30 pixels; a third of a notch a third of that, at once.
    preview.MouseWheel({0, -40}, {}, ssNone, {});
    EXPECT_EQ(preview.GetLeftTop().Y, 30);
    preview.MouseWheel({0, -40}, {}, ssNone, {});
    preview.MouseWheel({0, -40}, {}, ssNone, {});
    EXPECT_EQ(preview.GetLeftTop().Y, 90);
    // Parts below a pixel add up; a delta above a notch counts as one notch.
    for (int i = 0; i < 4; ++i)
        preview.MouseWheel({0, -1}, {}, ssNone, {});
    // One unit is 90 / 120 = 0.75 pixels, so four of them make 3.
    EXPECT_EQ(preview.GetLeftTop().Y, 93);
    preview.MouseWheel({0, 500}, {}, ssNone, {});
    // The delta of 500 is cut to 120, which scrolls up by 90.
    EXPECT_EQ(preview.GetLeftTop().Y, 3);
    // When a pixel delta is given it wins: 7 pixels here, where the angle alone would give 9.
    preview.MouseWheel({0, -12}, {0, -7}, ssNone, {});
    EXPECT_EQ(preview.GetLeftTop().Y, 10);
    // With page scrolling a whole notch is needed, then it moves a client height.
    preview.FWheelScrollsPages = true;
    preview.MouseWheel({0, -60}, {}, ssNone, {});
    EXPECT_EQ(preview.GetLeftTop().Y, 10);
    preview.MouseWheel({0, -60}, {}, ssNone, {});
    // The two halves add up to a notch, which moves 400 pixels.
    EXPECT_EQ(preview.GetLeftTop().Y, 410);
    // Ctrl zooms a step per notch about the pointer.
    preview.MouseWheel({0, 60}, {}, ssCtrl, {0, 0});
    EXPECT_EQ(preview.GetZoomFactor(), 100);
    preview.MouseWheel({0, 60}, {}, ssCtrl, {0, 0});
    EXPECT_EQ(preview.GetZoomFactor(), 110);
    // The sum is about 451.5, which rounds to 452.
    EXPECT_EQ(preview.GetLeftTop().Y, PreviewRound(410 * 1.1 + 0.5));
}

TEST(TCustomPreview, RoundingIsHalfToEvenAndMulDivRoundsHalfAway)
{
    EXPECT_EQ(PreviewRound(300.5), 300);
    EXPECT_EQ(PreviewRound(301.5), 302);
    EXPECT_EQ(PreviewMulDiv(816, 50, 100), 408);
    // A half goes up to 1 here, where rounding to even would give 0.
    EXPECT_EQ(PreviewMulDiv(1, 1, 2), 1);
    EXPECT_EQ(PreviewMulDiv(100, 988, 816), 121);
    // A zero divisor gives -1 instead of a division fault.
    EXPECT_EQ(PreviewMulDiv(5, 1, 0), -1);
}

} // namespace
} // namespace quillan
