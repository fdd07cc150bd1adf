#include "viewer/PDFCustomPreview.h"
#include "viewer/PDFCustomViewer.h"
#include "viewer/PDFViewerTesting.h"
#include "viewer/PDFPreviewLayout.h"

#include <gtest/gtest.h>

#include <climits>

namespace quillan {
namespace {

TEST(PDFPreviewLayout, TwoPageRowsPutTheCoverAloneOnTheRightOrPairOddPagesFromTheStart)
{
    using TRows = std::vector<TPreviewRowPlan>;
    struct TCase {
        int Count;
        bool CoverAlone;
        TRows Rows;
    };
    const TCase cases[] = {
        {0, true, {}},
        {1, true, {{0, 0, 1}}},
        {4, true, {{0, 0, 1}, {1, 2, 0}, {3, 3, 0}}},
        {5, true, {{0, 0, 1}, {1, 2, 0}, {3, 4, 0}}},
        {1, false, {{0, 0, 0}}},
        {4, false, {{0, 1, 0}, {2, 3, 0}}},
        {5, false, {{0, 1, 0}, {2, 3, 0}, {4, 4, 0}}},
    };
    for (const TCase& c : cases) {
        const TRows rows = PreviewTwoPageRows(c.Count, c.CoverAlone);
        EXPECT_EQ(rows, c.Rows) << c.Count << " " << c.CoverAlone;
        for (size_t row = 0; row < rows.size(); ++row)
            for (int page = rows[row].StartIndex; page <= rows[row].FinishIndex; ++page)
                EXPECT_EQ(PreviewTwoPageRowOf(page, c.CoverAlone), static_cast<int>(row)) << page;
    }
}

TEST(PDFPreviewLayout, APageStepFromTheEdgeTurnsThePageAndOneLandingOnItDoesNot)
{
    struct TCase {
        int Top, MaxTop, Delta;
        bool CanNext, CanPrev;
        TPreviewPageStep Step;
    };
    const TCase cases[] = {
        {0, 268, 90, true, true, {pptNone, 90}},
        {200, 268, 68, true, true, {pptNone, 268}},
        {200, 268, 90, true, true, {pptNone, 268}},
        {268, 268, 1, true, true, {pptNext, 0}},
        {268, 268, 1, false, true, {pptNone, 268}},
        {90, 268, -90, true, true, {pptNone, 0}},
        {0, 268, -1, true, true, {pptPrev, INT_MAX}},
        {0, 268, -1, true, false, {pptNone, 0}},
        {0, 268, 0, true, true, {pptNone, 0}},
        // A page that fits whole turns at every step.
        {0, 0, 30, true, true, {pptNext, 0}},
        {0, 0, -30, true, true, {pptPrev, INT_MAX}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PreviewPageStep(c.Top, c.MaxTop, c.Delta, c.CanNext, c.CanPrev), c.Step)
            << c.Top << " " << c.MaxTop << " " << c.Delta << " " << c.CanNext << c.CanPrev;
}

// Five Letter pages at 96 dpi in a client of 2000 x 800.
class TLayoutPreview : public TCustomPreview {
public:
    TLayoutPreview(int count = 5, int width = 2000, int height = 800)
    {
        std::vector<TPreviewPage> pages(static_cast<size_t>(count));
        for (TPreviewPage& page : pages)
            page.FPageSize = {816, 1056};
        SetPages(std::move(pages));
        SetClientSize(width, height);
    }
};

TEST(PDFPreviewLayout, TwoPagesStandSideBySideWithTheCoverInTheRightHandSlot)
{
    TLayoutPreview preview;
    preview.SetZoomFactor(50);
    // At 50 four pages fit side by side in 2000 pixels; two pages keep the rows at two.
    ASSERT_EQ(preview.GetRows().size(), 2u);
    preview.SetLayout({true, true, true});
    ASSERT_EQ(preview.GetRows().size(), 3u);
    const TViewerRect cover = preview.GetPage(0).FBounds;
    const TViewerRect left = preview.GetPage(1).FBounds;
    const TViewerRect right = preview.GetPage(2).FBounds;
    EXPECT_EQ(cover.Left, right.Left) << "the cover stands where right-hand pages stand";
    EXPECT_LT(left.Right, right.Left);
    EXPECT_EQ(left.Top, right.Top);
    EXPECT_EQ(preview.GetPage(2).Column, 1);
    // The rows are centred as pairs: the middle of the view falls in the gap.
    EXPECT_LT(left.Right, 1000);
    EXPECT_GT(right.Left, 1000);

    preview.SetLayout({true, true, false});
    EXPECT_EQ(preview.GetPage(0).FBounds.Top, preview.GetPage(1).FBounds.Top);
    EXPECT_LT(preview.GetPage(0).FBounds.Left, preview.GetPage(1).FBounds.Left);
    EXPECT_EQ(preview.GetPage(4).Row, 2);
}

TEST(PDFPreviewLayout, TwoPagesFitTheWidthOfAPairAndPageByRows)
{
    TLayoutPreview preview(5, 1000, 800);
    preview.SetLayout({true, true, true});
    preview.SetZoomMode(pzmPageWidth);
    const TViewerRect left = preview.GetPage(1).FBounds;
    const TViewerRect right = preview.GetPage(2).FBounds;
    // Two pages and their gap fill the pages area (5 to 993) within a zoom step's pixels.
    EXPECT_GE(left.Left, 5);
    EXPECT_LE(right.Right, 993);
    EXPECT_GT(right.Right - left.Left, 988 - 20);

    // Page Down goes from row to row: the cover, then pages 2-3, then 4-5.
    EXPECT_EQ(preview.GetCurrentPageIndex(), 0);
    preview.GoToNextPage();
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1);
    preview.GoToNextPage();
    EXPECT_EQ(preview.GetCurrentPageIndex(), 3);
    preview.GoToPrevPage();
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1);
}

TEST(PDFPreviewLayout, SinglePageShowsOnlyTheCurrentRowAndScrollingStaysInIt)
{
    TLayoutPreview preview(5, 1000, 800);
    preview.SetLayout({false, false, true});
    const TViewerRect client = preview.GetClientBounds();
    auto shown = [&] {
        std::vector<int> pages;
        for (int i = 0; i < preview.GetPageCount(); ++i)
            if (preview.GetPage(i).FBounds.Intersects(client))
                pages.push_back(i);
        return pages;
    };
    EXPECT_EQ(shown(), std::vector<int>{0});
    // The scroll range is the one page's.
    EXPECT_EQ(preview.GetContentSize().Height, 5 + 1056 + 7);
    preview.SetLeftTop({0, 10000});
    EXPECT_EQ(preview.GetLeftTop().Y, 1068 - 800);
    EXPECT_EQ(preview.GetCurrentPageIndex(), 0);
    EXPECT_EQ(shown(), std::vector<int>{0});

    // Space at the page's end reads on to the next page, shown from its top.
    preview.KeyDown(TPreviewKey::Space, ssNone);
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1);
    EXPECT_EQ(shown(), std::vector<int>{1});
    EXPECT_EQ(preview.GetLeftTop().Y, 0) << "another page is shown from its top";
    preview.KeyDown(TPreviewKey::Space, ssNone);
    EXPECT_EQ(preview.GetLeftTop().Y, 1068 - 800);
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1);
    preview.GoToLastPage();
    EXPECT_EQ(shown(), std::vector<int>{4});

    // One page even where several would fit side by side.
    preview.SetZoomFactor(20);
    EXPECT_EQ(shown(), std::vector<int>{4});
    preview.SetZoomFactor(100);

    // Two pages, one row at a time.
    preview.SetLayout({false, true, true});
    EXPECT_EQ(shown(), (std::vector<int>{3, 4}));
    preview.GoToFirstPage();
    EXPECT_EQ(shown(), std::vector<int>{0});
    // Back to continuous: every page has its place again, the current one kept.
    preview.SetLayout({true, false, true});
    EXPECT_EQ(preview.GetCurrentPageIndex(), 0);
    EXPECT_EQ(preview.GetPage(1).FBounds.Top, preview.GetPage(0).FBounds.Bottom + preview.GetGap());
}

TEST(PDFPreviewLayout, SinglePageWheelAndShiftSpaceTurnOnePageFromItsEdge)
{
    TLayoutPreview preview(3, 1000, 800);
    preview.SetLayout({false, false, true});
    const int bottom = 1068 - 800;
    // Three notches of 90 pixels land on the page's end; the fourth turns the page, and the
    // notches after it in the same burst scroll the new page without turning another.
    for (int notch = 0; notch < 3; ++notch)
        preview.MouseWheel({0, -120}, {}, ssNone, {});
    EXPECT_EQ(preview.GetLeftTop().Y, bottom);
    EXPECT_EQ(preview.GetCurrentPageIndex(), 0);
    preview.MouseWheel({0, -120}, {}, ssNone, {});
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1);
    EXPECT_EQ(preview.GetLeftTop().Y, 0);
    for (int event = 0; event < 40; ++event)
        preview.MouseWheel({}, {0, -40}, ssNone, {});
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1) << "one page per burst";
    EXPECT_EQ(preview.GetLeftTop().Y, bottom);

    // Back from the top: the previous page from its bottom, by Shift+Space as by the wheel.
    preview.GoToLastPage();
    preview.SetLeftTop({0, 0});
    preview.KeyDown(TPreviewKey::Space, ssShift);
    EXPECT_EQ(preview.GetCurrentPageIndex(), 1);
    EXPECT_EQ(preview.GetLeftTop().Y, bottom);
    preview.KeyDown(TPreviewKey::Up, ssNone);
    EXPECT_EQ(preview.GetLeftTop().Y, bottom - TCustomPreview::LineScrollStep);

    // A one-page document stays on its page.
    TLayoutPreview single(1, 1000, 800);
    single.SetLayout({false, false, true});
    single.MouseWheel({0, 120}, {}, ssNone, {});
    single.KeyDown(TPreviewKey::Space, ssNone);
    EXPECT_EQ(single.GetCurrentPageIndex(), 0);
    EXPECT_EQ(single.GetLeftTop().Y, 1068 - 800);
}

TEST(PDFPreviewLayout, SinglePageFitsTheShownPageWholeInPageMode)
{
    TLayoutPreview preview(3, 1000, 580);
    preview.SetLayout({false, false, true});
    preview.SetZoomMode(pzmPages);
    const int zoom = preview.GetZoomFactor();
    EXPECT_EQ(zoom, PreviewMulDiv(100, 580 - 12, 1056));
    preview.GoToNextPage();
    const TViewerRect page = preview.GetPage(1).FBounds;
    EXPECT_TRUE(preview.GetClientBounds().Contains(page));
    EXPECT_EQ(preview.GetZoomFactor(), zoom);
}

TEST(PDFPreviewLayout, OnePageAtATimeAFoundPlaceOnAnotherPageShowsThatPage)
{
    test::TTemporaryPDF file(std::vector<std::pair<int, int>>(4, {612, 792}));
    test::TRecordingHost host;
    TPDFCustomViewer viewer(&host);
    viewer.SetClientSize(1000, 800);
    viewer.LoadFromFile(file.Path());
    viewer.SetLayout({false, false, true});
    // A search result or a selection near the bottom of page 3.
    viewer.MakeDocumentRectVisible(2, TRectF{100, 120, 200, 100}, true);
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 2);
    const TRectF onScreen = viewer.DocumentToViewer(2, TRectF{100, 120, 200, 100});
    EXPECT_TRUE(viewer.GetClientBounds().Contains(TViewerPoint{int(onScreen.Left), int(onScreen.Bottom)}));
}

} // namespace
} // namespace quillan
