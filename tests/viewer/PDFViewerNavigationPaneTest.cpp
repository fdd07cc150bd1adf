/*
 * Checks the pane beside the pages, with its bookmark tree and its list of thumbnails. In the
 * fixture the viewer's callbacks tell the pane of a loaded document and of a new current page,
 * while a chosen bookmark moves the viewer, so control runs both ways. Thumbnails are drawn by a
 * worker and arrive through the event loop, so the tests that need one run the loop until it is
 * there or ten seconds have passed.
 */
#include "viewer/PDFViewerNavigationPane.h"

#include "PDFViewerTesting.h"
#include "support/PDFTestFile.h"
#include "pdf/document/PDFPage.h"
#include "viewer/PDFCustomViewer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QListView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <set>

namespace quillan {
namespace {

using test::TRecordingHost;
using test::TTemporaryPDF;

// Four red Letter pages; bookmarks A (page 1) holding A.1 (page 2), then B (page 4).
std::string DocumentWithOutline(bool closed)
{
    test::TPDFTestFile file;
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R /Outlines 20 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R 6 0 R] /Count 4 >>");
    for (int page = 3; page <= 6; ++page)
        file.AddObject(page, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 7 0 R >>");
    // All four pages share this stream, which fills the page with red; the thumbnail test looks
    // for that colour.
    file.AddStream(7, "<< >>", "1 0 0 rg 0 0 612 792 re f\n");
    file.AddObject(20, "<< /Type /Outlines /First 21 0 R /Last 23 0 R /Count 3 >>");
    // A negative Count marks a bookmark as closed, a positive one as open, so only the sign
    // decides whether A starts expanded.
    file.AddObject(21, std::string("<< /Title (A) /Parent 20 0 R /Next 23 0 R /First 22 0 R /Last 22 0 R /Count ") +
                           (closed ? "-1" : "1") + " /Dest [3 0 R /XYZ 0 792 0] >>");
    file.AddObject(22, "<< /Title (A.1) /Parent 21 0 R /Dest [4 0 R /Fit] >>");
    // B reaches its page through an action where the others have a destination, so both ways are
    // covered.
    file.AddObject(23, "<< /Title (B) /Parent 20 0 R /Prev 21 0 R /A << /S /GoTo /D [6 0 R /Fit] >> >>");
    file.AddXrefTable("/Root 1 0 R /Size 24");
    return file.Data();
}

// The pane refers to the viewer and the desktop, so it is declared after them and destroyed before
// them.
struct TPaneFixture {
    explicit TPaneFixture(bool closed = false)
        : File({}, DocumentWithOutline(closed)), Viewer(&Host), Pane(Viewer, Desktop)
    {
        Viewer.SetRenderContentInBackground(false);
        Viewer.SetClientSize(1000, 800);
        // Both callbacks are set before the load; otherwise the pane would miss the document and
        // its tree would stay empty.
        Viewer.FOnDocumentLoaded = [this](const TPDFLoadInfo&) { Pane.DocumentChanged(); };
        Viewer.FOnSelectedPageChanged = [this] { Pane.CurrentPageChanged(); };
        Viewer.LoadFromFile(File.Path());
    }
    // Looks at every depth for the exact title and gives null when there is none. Titles in the
    // test document are unique, so the first match is the only one.
    QTreeWidgetItem* Bookmark(const char* title) const
    {
        const auto found = Pane.GetBookmarkTree()->findItems(QString::fromUtf8(title), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    TTemporaryPDF File;
    TRecordingHost Host;
    TPDFCustomViewer Viewer;
    TPDFViewerDesktop Desktop;
    TPDFViewerNavigationPane Pane;
};

TEST(NavigationPane, ThumbnailsNotYetDrawnShareOnePicturePerPageSize)
{
    // 300 pages of two sizes: a picture each would grow with the page count.
    std::vector<std::pair<int, int>> sizes;
    // Rows 0, 3, 6 and so on are landscape and the others Letter, so rows 0 and 1 differ in size.
    for (int i = 0; i < 300; ++i)
        sizes.push_back(i % 3 == 0 ? std::pair{842, 595} : std::pair{612, 792});
    TTemporaryPDF file(sizes);
    TRecordingHost host;
    TPDFCustomViewer viewer(&host);
    TPDFViewerDesktop desktop;
    TPDFViewerNavigationPane pane(viewer, desktop);
    viewer.SetClientSize(1000, 800);
    viewer.LoadFromFile(file.Path());
    // No callback is connected in this test, so the pane has to be told by hand.
    pane.DocumentChanged();
    QAbstractItemModel* list = pane.GetThumbnailList()->model();
    ASSERT_EQ(list->rowCount(), 300);
    auto icon = [&](int row) { return qvariant_cast<QIcon>(list->index(row, 0).data(Qt::DecorationRole)); };
    // Icons that share one picture have the same cache key, so the set's size is the number of
    // different pictures. The pane is not shown and the event loop does not run, so no drawn
    // thumbnail takes a placeholder's place.
    std::set<qint64> pictures;
    for (int i = 0; i < list->rowCount(); ++i)
        pictures.insert(icon(i).cacheKey());
    EXPECT_EQ(pictures.size(), 2u);
    EXPECT_NE(icon(0).cacheKey(), icon(1).cacheKey());
}

TEST(NavigationPane, BookmarksLeadToTheirPagesAndFollowTheReader)
{
    TPaneFixture fixture;
    QTreeWidget* tree = fixture.Pane.GetBookmarkTree();
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    ASSERT_NE(fixture.Bookmark("A.1"), nullptr);
    EXPECT_EQ(fixture.Bookmark("A.1")->parent(), fixture.Bookmark("A"));
    EXPECT_TRUE(fixture.Bookmark("A")->isExpanded()) << "an open bookmark shows its children";

    tree->setCurrentItem(fixture.Bookmark("B"));
    fixture.Pane.GoToSelectedBookmark();
    EXPECT_EQ(fixture.Viewer.GetCurrentPageIndex(), 3) << "through a GoTo action";

    // Index 2 is the third page, which no bookmark names. A.1 starts on the second page and B on
    // the fourth, so A.1 is the nearest one before it.
    fixture.Viewer.SetCurrentPageIndex(2);
    EXPECT_EQ(tree->currentItem(), fixture.Bookmark("A.1")) << "page 3 lies in A.1's section";
    fixture.Viewer.SetCurrentPageIndex(0);
    EXPECT_EQ(tree->currentItem(), fixture.Bookmark("A"));

    TPaneFixture closed(true);
    EXPECT_FALSE(closed.Bookmark("A")->isExpanded());
    closed.Viewer.SetCurrentPageIndex(2);
    EXPECT_EQ(closed.Pane.GetBookmarkTree()->currentItem(), closed.Bookmark("A")) << "a closed bookmark stands for its children";
    EXPECT_TRUE(closed.Pane.CanExpandCurrentBookmark());
    closed.Pane.ExpandCurrentBookmark();
    EXPECT_TRUE(closed.Bookmark("A")->isExpanded());
    // B has no children to show, so expanding A is enough for the top level to count as expanded.
    EXPECT_TRUE(closed.Pane.AreTopLevelBookmarksExpanded());
    closed.Pane.SetTopLevelBookmarksExpanded(false);
    EXPECT_FALSE(closed.Pane.AreTopLevelBookmarksExpanded());
}

TEST(NavigationPane, SelectedBookmarksGiveTheirPagesOrTheirSections)
{
    TPaneFixture fixture;
    fixture.Bookmark("A")->setSelected(true);
    // False gives just the page a bookmark points to. True runs on to the page before the next
    // bookmark of its level: A starts at 0 and B at 3, so A covers 0 to 2, A.1's pages included.
    EXPECT_EQ(fixture.Pane.GetSelectedBookmarkPages(false), (std::vector<int>{0}));
    EXPECT_EQ(fixture.Pane.GetSelectedBookmarkPages(true), (std::vector<int>{0, 1, 2}));
    fixture.Bookmark("A")->setSelected(false);
    fixture.Bookmark("A.1")->setSelected(true);
    fixture.Bookmark("B")->setSelected(true);
    // A.1 covers 1 and 2, and B, the last bookmark, runs from 3 to the document's end.
    EXPECT_EQ(fixture.Pane.GetSelectedBookmarkPages(true), (std::vector<int>{1, 2, 3}));
}

TEST(NavigationPane, ADrawnThumbnailLetsItsPagesParsedContentGo)
{
    // Pages sharing one large content stream would each keep a parsed copy of it.
    TPaneFixture fixture;
    // Set before any thumbnail is asked for; shared, since the page outlives this scope's end.
    auto packed = std::make_shared<std::atomic<bool>>(false);
    // The flag is atomic because the hook may run on another thread than the loop that reads it.
    fixture.Viewer.GetDocumentPage(0)->FOnPack = [packed](TPDFPage*) { *packed = true; };
    fixture.Pane.resize(260, 600);
    // The thumbnail list must be the visible tab, so that its pictures are asked for.
    fixture.Pane.setCurrentWidget(fixture.Pane.GetThumbnailList());
    fixture.Pane.show();
    QElapsedTimer waited;
    waited.start();
    // Ends as soon as the hook has run. The ten seconds only keep a failure from hanging the test.
    while (!*packed && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(*packed);
}

TEST(NavigationPane, ThumbnailsRenderInTheBackgroundWithinTheirSizeLimits)
{
    TPaneFixture fixture;
    QListView* list = fixture.Pane.GetThumbnailList();
    ASSERT_EQ(list->model()->rowCount(), 4);
    // Labels count from 1 while rows count from 0.
    EXPECT_EQ(list->model()->index(3, 0).data().toString().toStdString(), "4");
    // One step outside either limit is refused, not clamped.
    EXPECT_FALSE(fixture.Pane.SetThumbnailSize(TPDFViewerNavigationPane::MinThumbnailSize - 1));
    EXPECT_FALSE(fixture.Pane.SetThumbnailSize(TPDFViewerNavigationPane::MaxThumbnailSize + 1));
    EXPECT_TRUE(fixture.Pane.SetThumbnailSize(210));
    EXPECT_EQ(fixture.Pane.GetThumbnailSize(), 210);

    fixture.Pane.resize(260, 600);
    fixture.Pane.setCurrentWidget(list);
    fixture.Pane.show();
    // The first page's picture arrives from a worker: its middle turns red.
    auto middleIsRed = [&] {
        const QImage icon =
            qvariant_cast<QIcon>(list->model()->index(0, 0).data(Qt::DecorationRole)).pixmap(list->iconSize()).toImage();
        const QColor middle = icon.pixelColor(icon.width() / 2, icon.height() / 2);
        // White or grey has as much green as red and fails here, so a placeholder cannot pass for
        // the drawn page. The margins allow for small changes of colour in scaling.
        return middle.red() > 200 && middle.green() < 60;
    };
    QElapsedTimer waited;
    waited.start();
    while (!middleIsRed() && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(middleIsRed());

    // Drops a selection the pane may have made itself, for example for the current page, so only
    // the two rows below count.
    list->clearSelection();
    list->selectionModel()->select(list->model()->index(1, 0), QItemSelectionModel::Select);
    list->selectionModel()->select(list->model()->index(3, 0), QItemSelectionModel::Select);
    EXPECT_EQ(fixture.Pane.GetSelectedThumbnailPages(), (std::vector<int>{1, 3}));
}

} // namespace
} // namespace quillan
