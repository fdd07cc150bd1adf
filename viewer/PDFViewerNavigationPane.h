#pragma once

#include "PDFBackgroundService.h"
#include "PDFViewerInteractivityController.h"
#include "pdf/document/PDFOutline.h"

#include <QIcon>
#include <QTabWidget>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class QListView;
class QTreeWidget;
class QTreeWidgetItem;

namespace quillan {

class TPDFCustomViewer;
class TPDFViewerCustomPopupMenu;
class TPDFViewerThumbnailModel;

enum TPDFViewerBookmarksTextSize { btsSmall = 0, btsMedium = 1, btsLarge = 2 };

// The pane beside the pages: the document's bookmarks as a tree and its pages as thumbnails
// rendered in the background. It follows the viewer (the section and the page being read)
// and moves it (a click on a bookmark or a thumbnail).
class TPDFViewerNavigationPane : public QTabWidget {
public:
    static constexpr int MinThumbnailSize = 160;
    static constexpr int MaxThumbnailSize = 1000;
    static constexpr int ThumbnailSizeStep = 50;

    TPDFViewerNavigationPane(TPDFCustomViewer& viewer, const TPDFViewerDesktop& desktop, QWidget* parent = nullptr);
    ~TPDFViewerNavigationPane() override;

    // The viewer loaded or dropped its document: the tree and the thumbnails are made anew.
    void DocumentChanged();
    // Marks the bookmark of the section that holds the current page, and its thumbnail.
    void CurrentPageChanged();

    QTreeWidget* GetBookmarkTree() const { return FBookmarks; }
    // One row per page (TPDFViewerThumbnailModel).
    QListView* GetThumbnailList() const { return FThumbnails; }

    // Goes where the selected bookmark leads; with HideAfterUse the pane then asks to be hidden.
    void GoToSelectedBookmark();
    // The pages the selected bookmarks lead to, or with sections, every page up to the next
    // bookmark at the same or a higher level; sorted, each once.
    std::vector<int> GetSelectedBookmarkPages(bool sections) const;
    bool CanExpandCurrentBookmark() const;
    void ExpandCurrentBookmark();
    bool AreTopLevelBookmarksExpanded() const;
    void SetTopLevelBookmarksExpanded(bool expanded);
    bool GetHideAfterUse() const { return FHideAfterUse; }
    void SetHideAfterUse(bool value) { FHideAfterUse = value; }
    TPDFViewerBookmarksTextSize GetBookmarksTextSize() const { return FTextSize; }
    void SetBookmarksTextSize(TPDFViewerBookmarksTextSize size);

    int GetThumbnailSize() const { return FThumbnailSize; }
    // Sizes outside the limits are refused (false).
    bool SetThumbnailSize(int size);
    std::vector<int> GetSelectedThumbnailPages() const;

    // Whether pages can be printed from the pane: a printer is connected and the document
    // allows printing.
    bool CanPrint() const;
    void PrintPages(const std::vector<int>& pages);
    // Prints the given pages (0-based); the printing layer plugs in here.
    std::function<void(const std::vector<int>& pages)> FOnPrintPages;

    // Asked after a bookmark was used while HideAfterUse is on.
    std::function<void()> FOnHideRequest;
    TPDFViewerCustomPopupMenu& GetBookmarkMenu() const { return *FBookmarkMenu; }
    TPDFViewerCustomPopupMenu& GetBookmarksOptionsMenu() const { return *FBookmarksOptionsMenu; }
    TPDFViewerCustomPopupMenu& GetThumbnailsMenu() const { return *FThumbnailsMenu; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildBookmarks();
    void BuildThumbnails();
    // The white sheet a thumbnail shows while its page renders.
    QIcon BlankThumbnail(int page);
    void RequestVisibleThumbnails();
    void ThumbnailRendered(int page, const QImage& image);
    // The page's size in points as the view shows it (sides exchanged when it is turned).
    TSizeF ViewedPageSize(int page) const;
    QSize ThumbnailImageSize(int page) const;
    int BookmarkPage(int item) const;

    TPDFCustomViewer& FViewer;
    const TPDFViewerDesktop& FDesktop;
    QTreeWidget* FBookmarks;
    QListView* FThumbnails;
    TPDFViewerThumbnailModel* FThumbnailModel;
    std::map<std::pair<int, int>, QIcon> FBlankThumbnails;
    TPDFOutlineTree FOutline;
    // The tree's items in the outline's depth-first order, and their depths.
    std::vector<QTreeWidgetItem*> FBookmarkItems;
    std::vector<int> FBookmarkDepths;
    TPDFBackgroundService FService{2};
    // Asks again for the thumbnails in view while the viewer's own pages are being drawn.
    static constexpr int HoldBackInterval = 30;
    QTimer FHoldBack;
    // Pages whose thumbnail is being drawn, and those drawn or being drawn: only these are
    // looked at when the list scrolls, never every page.
    std::set<int> FQueued;
    std::set<int> FShown;
    std::function<void()> FPreviousOnClearing;
    int FThumbnailSize = MinThumbnailSize;
    bool FHideAfterUse = false;
    TPDFViewerBookmarksTextSize FTextSize = btsMedium;
    bool FFollowing = false;
    std::unique_ptr<TPDFViewerCustomPopupMenu> FBookmarkMenu;
    std::unique_ptr<TPDFViewerCustomPopupMenu> FBookmarksOptionsMenu;
    std::unique_ptr<TPDFViewerCustomPopupMenu> FThumbnailsMenu;
};

} // namespace quillan
