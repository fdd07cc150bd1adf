/*
 * Checks the viewer's popup menus by populating each one, comparing its entries as text, then
 * clicking items by number and looking at the state that changed. Items flattens a menu into
 * strings, so one comparison covers order, tick marks and disabled entries. What a menu lists
 * depends on the state when Populate runs, so the tests populate again after a change before
 * reading it. The numbers passed to Click are the menus' own and need not match positions in the
 * list.
 */
#include "viewer/PDFViewerPopupMenu.h"

#include "PDFViewerTesting.h"
#include "pdf/text/TextTestDocument.h"
#include "support/PDFQpdf.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerNavigationPane.h"
#include "pdf/text/PDFSelection.h"
#include "viewer/PDFViewerSelectionController.h"

#include <QApplication>
#include <QListView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillan {
namespace {

using test::TTemporaryPDF;

// The menu as text: "-" for a separator, "[x] " or "[ ] " before checkable items, " (off)"
// after disabled ones, submenus as "Name >".
std::vector<std::string> Items(const QMenu& menu)
{
    std::vector<std::string> items;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            items.push_back("-");
            continue;
        }
        // The marks are added around the text, so a checked but disabled submenu named Size would
        // read "[x] Size > (off)".
        std::string text = action->menu() ? action->text().toStdString() + " >" : action->text().toStdString();
        if (action->isCheckable())
            text = (action->isChecked() ? "[x] " : "[ ] ") + text;
        if (!action->isEnabled())
            text += " (off)";
        items.push_back(text);
    }
    return items;
}

TEST(PopupMenus, PageMenuWithoutADocument)
{
    TPDFViewer viewer;
    TPDFViewerPagePopupMenu menu(viewer);
    menu.Populate();
    const std::vector<std::string> expected = {
        "[x] Select Tool", "[ ] Hand Tool", "-", "Zoom In", "Zoom Out", "[x] Actual Size", "[ ] Zoom to Page Level",
        "[ ] Fit Width", "-", "Rotate Clockwise", "Rotate Counterclockwise", "-", "Document Properties..."};
    EXPECT_EQ(Items(menu.GetMenu()), expected);
    menu.Click(7); // the properties of no document: nothing happens
    // Number 12 picks the hand tool, although index 12 of the list above is Document Properties.
    menu.Click(12);
    EXPECT_TRUE(viewer.Viewer().GetHandTool());
    menu.Populate();
    EXPECT_EQ(Items(menu.GetMenu())[1], "[x] Hand Tool");
}

TEST(PopupMenus, PageMenuFollowsZoomHistoryAndPrinting)
{
    TTemporaryPDF file({{612, 792}, {612, 792}});
    TPDFViewer viewer;
    viewer.resize(800, 600);
    viewer.LoadFromFile(file.Path());
    TPDFViewerPagePopupMenu menu(viewer);
    TPDFCustomViewer& logic = viewer.Viewer();

    logic.SetZoomFactor(logic.GetMaxZoomFactor());
    menu.Populate();
    // At the largest factor the entry stays listed but is disabled. It is at index 3 because the
    // two tools and a separator come first.
    EXPECT_EQ(Items(menu.GetMenu())[3], "Zoom In (off)");
    menu.Click(5);
    EXPECT_EQ(logic.GetZoomMode(), pzmPageWidth);
    // Number 3 is the actual size, a factor of 100, whatever factor fitting the width had chosen.
    menu.Click(3);
    EXPECT_EQ(logic.GetZoomFactor(), 100);
    menu.Populate();
    std::vector<std::string> items = Items(menu.GetMenu());
    EXPECT_NE(std::find(items.begin(), items.end(), "Previous View"), items.end()) << "after zooming";
    EXPECT_EQ(std::find(items.begin(), items.end(), "Print..."), items.end()) << "no printer is connected";

    int printed = 0;
    // Connecting a handler is what brings the print entry in: the same search found nothing just
    // above.
    viewer.FOnPrintRequest = [&] { ++printed; };
    menu.Populate();
    items = Items(menu.GetMenu());
    ASSERT_NE(std::find(items.begin(), items.end(), "Print..."), items.end());
    menu.Click(6);
    EXPECT_EQ(printed, 1);
}

TEST(PopupMenus, ADocumentThatForbidsPrintingHasNoPrintItem)
{
    if (!test::QpdfPath())
        GTEST_SKIP() << "qpdf is not installed";
    const std::string locked =
        test::RunQpdf(test::LetterDocument(1), {"--encrypt", "", "owner", "256", "--print=none", "--"});
    ASSERT_FALSE(locked.empty());
    TTemporaryPDF file({}, locked);
    TPDFViewer viewer;
    viewer.LoadFromFile(file.Path());
    // With a handler connected, the missing entry comes from the document's permissions and not
    // from a viewer that has nowhere to print.
    viewer.FOnPrintRequest = [] {};
    TPDFViewerPagePopupMenu menu(viewer);
    menu.Populate();
    const std::vector<std::string> items = Items(menu.GetMenu());
    EXPECT_EQ(std::find(items.begin(), items.end(), "Print..."), items.end());
}

TEST(PopupMenus, AContextClickOnTheSelectionOpensItsMenu)
{
    test::TTextDocument layout;
    layout.Pages = {"BT /F1 12 Tf 72 700 Td (Hello world) Tj ET"};
    TTemporaryPDF file({}, layout.Make());
    TPDFViewer viewer;
    viewer.resize(900, 1000);
    viewer.show();
    viewer.LoadFromFile(file.Path());
    QApplication::processEvents();
    viewer.Viewer().GetSelectionController().SelectAll();
    // The middle of the first word, once the page's text is recognised.
    TPDFRecognizedContentPtr content = PDFGetPageContent(viewer.Viewer().GetDocument(), 0);
    // The lines below take front() of the word list, which is undefined for an empty one, so both
    // content and words are checked first.
    ASSERT_TRUE(content && !content->GetWords().empty());
    const TRectF word = content->GetWords().front()->FWordPartList.front()->FBounds.GetBounds();
    // The word's box is in page coordinates while MenuAt takes viewport pixels, so the centre is
    // converted through page 0.
    const TPointF onText =
        viewer.Viewer().DocumentToViewer(0, TPointF{(word.Left + word.Right) / 2, (word.Top + word.Bottom) / 2});
    TPDFViewerCustomPopupMenu& text = viewer.MenuAt(QPoint(int(onText.X), int(onText.Y)));
    text.Populate();
    EXPECT_EQ(Items(text.GetMenu()), (std::vector<std::string>{"Copy"}));
    // The only line of text is drawn at height 700, so (300, 300) is well off it. Even with
    // everything selected, bare paper gets the page menu.
    const TPointF elsewhere = viewer.Viewer().DocumentToViewer(0, TPointF{300, 300});
    TPDFViewerCustomPopupMenu& page = viewer.MenuAt(QPoint(int(elsewhere.X), int(elsewhere.Y)));
    page.Populate();
    EXPECT_EQ(Items(page.GetMenu()).front(), "[x] Select Tool");
    const std::vector<std::string> items = Items(page.GetMenu());
    // The brackets are part of the comparison, so the entry must also be checkable and unticked
    // while the panel is closed.
    EXPECT_NE(std::find(items.begin(), items.end(), "[ ] Find"), items.end());
    page.Click(15);
    EXPECT_TRUE(viewer.IsFindPanelVisible());
}

TEST(PopupMenus, TheFindOptionsMenuTogglesEachOption)
{
    TPDFViewer viewer;
    TPDFViewerFindPanelOptionsPopupMenu menu(viewer.Viewer());
    menu.Populate();
    EXPECT_EQ(Items(menu.GetMenu()), (std::vector<std::string>{"[ ] Case Sensitive", "[ ] Whole Words Only", "[ ] Ignore Accents"}));
    menu.Click(2);
    // This is a copy that later clicks do not alter, so the last check asks the viewer again.
    TPDFDocumentTextSearchOptions options = viewer.Viewer().GetOptionsFindPanel().GetSearchOptions();
    EXPECT_TRUE(options.IgnoreAccents);
    EXPECT_FALSE(options.CaseSensitive);
    EXPECT_FALSE(options.WholeWords);
    menu.Populate();
    EXPECT_EQ(Items(menu.GetMenu())[2], "[x] Ignore Accents");
    menu.Click(2);
    EXPECT_FALSE(viewer.Viewer().GetOptionsFindPanel().GetSearchOptions().IgnoreAccents);
}

TEST(PopupMenus, ThumbnailAndBookmarkMenus)
{
    TTemporaryPDF file({{612, 792}, {612, 792}, {612, 792}});
    TPDFViewer viewer;
    viewer.LoadFromFile(file.Path());
    TPDFViewerDesktop desktop;
    TPDFViewerNavigationPane pane(viewer.Viewer(), desktop);
    // The file was loaded before the pane existed, so the pane is told of the document by hand.
    pane.DocumentChanged();

    TPDFViewerCustomPopupMenu& thumbnails = pane.GetThumbnailsMenu();
    thumbnails.Populate();
    EXPECT_EQ(Items(thumbnails.GetMenu()),
              (std::vector<std::string>{"Enlarge Page Thumbnails", "Reduce Page Thumbnails (off)"}));
    thumbnails.Click(0);
    // Reducing was disabled, so the thumbnails started at the smallest size, and one enlargement
    // adds 50.
    EXPECT_EQ(pane.GetThumbnailSize(), TPDFViewerNavigationPane::MinThumbnailSize + 50);

    std::vector<int> printed;
    pane.FOnPrintPages = [&](const std::vector<int>& pages) { printed = pages; };
    thumbnails.Populate();
    EXPECT_EQ(Items(thumbnails.GetMenu()).front(), "Print Page(s)");
    // Select adds to what is already selected, so clearing first leaves just the third row,
    // reported as page index 2.
    pane.GetThumbnailList()->clearSelection();
    pane.GetThumbnailList()->selectionModel()->select(pane.GetThumbnailList()->model()->index(2, 0),
                                                      QItemSelectionModel::Select);
    // Number 1 prints although the entry now stands at index 0; number 0 still belongs to
    // enlarging.
    thumbnails.Click(1);
    EXPECT_EQ(printed, (std::vector<int>{2}));

    // A document without bookmarks: nothing to go to, nothing to expand.
    TPDFViewerCustomPopupMenu& options = pane.GetBookmarksOptionsMenu();
    options.Populate();
    const std::vector<std::string> expected = {
        "Expand Current Bookmark (off)", "-", "Expand Top-Level Bookmarks (off)", "-", "[ ] Hide After Use", "-",
        "Text Size >", "-", "Go to Bookmark (off)"};
    EXPECT_EQ(Items(options.GetMenu()), expected);
    // The list has nine entries, yet 12 and 13 are valid: 12 is Hide After Use, and 13 is a size
    // from the Text Size submenu, reached without opening it.
    options.Click(12);
    EXPECT_TRUE(pane.GetHideAfterUse());
    options.Click(13);
    EXPECT_EQ(pane.GetBookmarksTextSize(), btsLarge);
}

} // namespace
} // namespace quillan
