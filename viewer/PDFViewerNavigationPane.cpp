/*
 * Fills a tabbed pane with the document's outline as a tree and its pages as thumbnails, and keeps
 * both in step with the viewer. DocumentChanged rebuilds everything; scrolling, resizing, showing
 * or switching tabs leads to RequestVisibleThumbnails, which queues drawing tasks for the cells in
 * view, and their results come back through ThumbnailRendered. The tasks hold raw page pointers,
 * so they are cancelled before the viewer clears its document and before the pane goes. FFollowing
 * is set while the pane itself moves the viewer, so that CurrentPageChanged leaves the bookmark
 * tree alone.
 */
#include "PDFViewerNavigationPane.h"

#include "PDFCustomViewer.h"
#include "PDFViewerDisplayText.h"
#include "PDFViewerPageRenderer.h"
#include "PDFViewerPopupMenu.h"
#include "PDFViewerStrings.h"
#include "PDFViewerThumbnailModel.h"
#include "PDFDocumentViewerRenderer.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"

#include <QEvent>
#include <QHeaderView>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace quillan {

namespace {

// Holds the item's index in the outline's list, which is also its index in FBookmarkItems and
// FBookmarkDepths.
constexpr int BookmarkRole = Qt::UserRole;
// The room around a thumbnail's picture inside its cell.
constexpr int ThumbnailMargin = 20;

// The picture of a thumbnail: the page, or a white sheet while it renders, in a thin frame.
QIcon FramedIcon(const QSize& size, const QImage* page)
{
    // One pixel of frame on each side: a 108 x 140 picture gets a 110 x 142 pixmap.
    QPixmap pixmap(size + QSize(2, 2));
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(Qt::white);
    // A one-pixel pen draws the right and bottom edges at x + width and y + height, so the page
    // size plus 1 lands exactly on the pixmap's last column and row.
    painter.drawRect(0, 0, size.width() + 1, size.height() + 1);
    if (page)
        painter.drawImage(QRect(QPoint(1, 1), size), *page);
    return QIcon(pixmap);
}

} // namespace

TPDFViewerNavigationPane::TPDFViewerNavigationPane(TPDFCustomViewer& viewer, const TPDFViewerDesktop& desktop,
                                                   QWidget* parent)
    : QTabWidget(parent), FViewer(viewer), FDesktop(desktop), FBookmarks(new QTreeWidget(this)),
      FThumbnails(new QListView(this)),
      FThumbnailModel(new TPDFViewerThumbnailModel([this](int page) { return BlankThumbnail(page); }, this))
{
    FBookmarks->setHeaderHidden(true);
    FBookmarks->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FBookmarks->setContextMenuPolicy(Qt::CustomContextMenu);
    FBookmarks->setTextElideMode(Qt::ElideRight);
    connect(FBookmarks, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem*, int) { GoToSelectedBookmark(); });
    // Activation brings in the keyboard, such as Enter on the current item.
    connect(FBookmarks, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem*, int) { GoToSelectedBookmark(); });
    // The point comes in viewport coordinates, because the tree is a scroll area. The menu is
    // looked up when the signal arrives, so it can be created further down.
    connect(FBookmarks, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        FBookmarkMenu->Popup(FBookmarks->viewport()->mapToGlobal(point));
    });

    FThumbnails->setModel(FThumbnailModel);
    FThumbnails->setViewMode(QListView::IconMode);
    FThumbnails->setMovement(QListView::Static);
    FThumbnails->setResizeMode(QListView::Adjust);
    FThumbnails->setUniformItemSizes(true);
    FThumbnails->setSelectionMode(QAbstractItemView::ExtendedSelection);
    FThumbnails->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FThumbnails, &QListView::clicked, this, [this](const QModelIndex& index) {
        // If the viewer reports its new page from within this call, CurrentPageChanged still marks
        // the thumbnail but does not move the bookmark mark.
        FFollowing = true;
        FViewer.SetCurrentPageIndex(index.row());
        FFollowing = false;
    });
    connect(FThumbnails, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        FThumbnailsMenu->Popup(FThumbnails->viewport()->mapToGlobal(point));
    });
    connect(FThumbnails->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { RequestVisibleThumbnails(); });
    // The viewport gets its own resize and show events, which the pane would not see without a
    // filter.
    FThumbnails->viewport()->installEventFilter(this);
    // Fires once per start: RequestVisibleThumbnails starts it again as long as it finds the
    // viewer busy, so the polling ends by itself.
    FHoldBack.setSingleShot(true);
    FHoldBack.setInterval(HoldBackInterval);
    connect(&FHoldBack, &QTimer::timeout, this, [this] { RequestVisibleThumbnails(); });

    addTab(FBookmarks, PDFViewerString(sPDFViewerBookmarks));
    addTab(FThumbnails, PDFViewerString(sPDFViewerPageThumbnails));
    FBookmarkMenu = std::make_unique<TPDFViewerBookmarkPopupMenu>(*this);
    FBookmarksOptionsMenu = std::make_unique<TPDFViewerBookmarksPageOptionsPopupMenu>(*this);
    FThumbnailsMenu = std::make_unique<TPDFViewerThumbnailsPopupMenu>(*this);
    // The bookmarks page's options button sits in the tab bar's corner while that page shows.
    auto* options = new QToolButton(this);
    options->setText(PDFViewerString(sPDFViewerBookmarkOptions));
    options->setAutoRaise(true);
    connect(options, &QToolButton::clicked, this, [this, options] {
        FBookmarksOptionsMenu->Popup(options->mapToGlobal(QPoint(0, options->height())));
    });
    setCornerWidget(options, Qt::TopRightCorner);
    // Requests made while the bookmarks show return without doing anything, so the switch to the
    // thumbnails has to ask again.
    connect(this, &QTabWidget::currentChanged, this, [this, options] {
        options->setVisible(currentWidget() == FBookmarks);
        RequestVisibleThumbnails();
    });

    // Each task carries the thumbnail size it was queued for as its factor. After a change from
    // 160 to 210, a late result with factor 160 is ignored.
    FService.OnRenderingComplete = [this](int page, const QImage& image, float factor) {
        if (static_cast<int>(factor) == FThumbnailSize)
            ThumbnailRendered(page, image);
    };
    // The thumbnails read the document's pages on workers: they stop before the pages go.
    FPreviousOnClearing = FViewer.FOnClearing;
    // The earlier handler is kept and called second, once the thumbnail tasks are cancelled.
    FViewer.FOnClearing = [this] {
        FService.CancelAll(true);
        if (FPreviousOnClearing)
            FPreviousOnClearing();
    };
    // Comes last, when the menus and handlers are in place; if the viewer already holds a
    // document, the pane fills at once.
    DocumentChanged();
}

TPDFViewerNavigationPane::~TPDFViewerNavigationPane()
{
    FHoldBack.stop();
    // This lambda captured the pane, so it must not outlive it. The saved handler replaces
    // whatever is set now, so handlers chained onto FOnClearing have to come off in the reverse
    // order of their installation.
    FViewer.FOnClearing = FPreviousOnClearing;
    FService.CancelAll(true);
}

void TPDFViewerNavigationPane::DocumentChanged()
{
    // Cancelling goes first because queued tasks still point to pages. CurrentPageChanged goes
    // last because it marks items and rows that the two builders create.
    FService.CancelAll(true);
    BuildBookmarks();
    BuildThumbnails();
    CurrentPageChanged();
}

// ---------------------------------------------------------------------------------------
// Bookmarks

void TPDFViewerNavigationPane::BuildBookmarks()
{
    // Clearing deletes the tree's items, so the pointers in FBookmarkItems have to go with them.
    FBookmarks->clear();
    FBookmarkItems.clear();
    FBookmarkDepths.clear();
    FOutline.Read(FViewer.IsDocumentLoaded() ? FViewer.GetDocument().GetCatalog() : nullptr);
    const auto& items = FOutline.GetItems();
    // Maps an outline ID to its place in the list. A parent has to come before its children to be
    // found; an item whose parent ID has not been met becomes a top-level one with depth 0.
    std::unordered_map<int, size_t> indexOfId;
    for (size_t i = 0; i < items.size(); ++i) {
        const TPDFOutlineTree::TItem& item = items[i];
        const auto parent = indexOfId.find(item.FParentID);
        QTreeWidgetItem* node = parent == indexOfId.end() ? new QTreeWidgetItem(FBookmarks)
                                                          : new QTreeWidgetItem(FBookmarkItems[parent->second]);
        const QString title = QString::fromUtf8(item.FTitle.data(), static_cast<qsizetype>(item.FTitle.size()));
        node->setText(0, PDFViewerDisplayText(title));
        node->setToolTip(0, PDFViewerToolTipText(title));
        node->setData(0, BookmarkRole, static_cast<int>(i));
        // Black counts as no colour of its own: the item keeps the tree's text colour, which also
        // suits a dark palette.
        if (item.FColor && (*item.FColor & 0xFFFFFF) != 0)
            node->setForeground(0, QColor::fromRgb(*item.FColor));
        if (item.FIsBold || item.FIsItalic) {
            // Only weight and slant are set here. The size still comes from the tree's font, so
            // SetBookmarksTextSize reaches these items too.
            QFont font = node->font(0);
            font.setBold(item.FIsBold);
            font.setItalic(item.FIsItalic);
            node->setFont(0, font);
        }
        FBookmarkItems.push_back(node);
        FBookmarkDepths.push_back(parent == indexOfId.end() ? 0 : FBookmarkDepths[parent->second] + 1);
        indexOfId[item.FID] = i;
    }
    // Open bookmarks show their children, as the document asks.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].FHasChildren && items[i].FOutline && !items[i].FOutline->FClosed)
            FBookmarkItems[i]->setExpanded(true);
}

// Gives -1 for an index out of range, an item without an outline entry, an invalid target or a
// page the document does not have. Callers take a negative result as "leads to no page".
int TPDFViewerNavigationPane::BookmarkPage(int item) const
{
    const auto& items = FOutline.GetItems();
    if (item < 0 || item >= static_cast<int>(items.size()) || !items[static_cast<size_t>(item)].FOutline)
        return -1;
    const TPDFTarget target = items[static_cast<size_t>(item)].FOutline->GetOperation().GetTarget();
    return target.IsValid() && target.FPageIndex >= 0 && target.FPageIndex < FViewer.GetPageCount() ? target.FPageIndex
                                                                                                      : -1;
}

void TPDFViewerNavigationPane::GoToSelectedBookmark()
{
    // The current item counts, not the selection, which may hold several bookmarks.
    QTreeWidgetItem* current = FBookmarks->currentItem();
    if (!current)
        return;
    const auto& items = FOutline.GetItems();
    const int index = current->data(0, BookmarkRole).toInt();
    if (index < 0 || index >= static_cast<int>(items.size()) || !items[static_cast<size_t>(index)].FOutline)
        return;
    FFollowing = true;
    TPDFViewerInteractivityController(FViewer, FDesktop).Execute(items[static_cast<size_t>(index)].FOutline->GetOperation());
    FFollowing = false;
    // Any executed operation counts as use, whether or not it led to a page.
    if (FHideAfterUse && FOnHideRequest)
        FOnHideRequest();
}

std::vector<int> TPDFViewerNavigationPane::GetSelectedBookmarkPages(bool sections) const
{
    // The set merges overlapping sections, as when a chapter and its own subsection are both
    // selected, and leaves the pages sorted.
    std::set<int> pages;
    for (const QTreeWidgetItem* selected : FBookmarks->selectedItems()) {
        const int index = selected->data(0, BookmarkRole).toInt();
        const int first = BookmarkPage(index);
        if (first < 0)
            continue;
        int last = first;
        if (sections) {
            // A section runs to the page before the next bookmark at its level or above.
            last = FViewer.GetPageCount() - 1;
            // With depths 0, 1, 1, 0 starting on pages 2, 3, 5, 8 of a 10-page document, the first
            // section is 2 to 7, the second 3 to 4 and the last 8 to 9. The deeper items that
            // follow belong to the section and are passed over.
            for (size_t next = static_cast<size_t>(index) + 1; next < FBookmarkDepths.size(); ++next) {
                if (FBookmarkDepths[next] > FBookmarkDepths[static_cast<size_t>(index)])
                    continue;
                const int page = BookmarkPage(static_cast<int>(next));
                // A bookmark that leads to no page cannot end the section, so the search goes on
                // to the next one.
                if (page >= 0) {
                    // When the next bookmark starts on the same page or an earlier one, the
                    // section still keeps its first page.
                    last = std::max(first, page - 1);
                    break;
                }
            }
        }
        for (int page = first; page <= last; ++page)
            pages.insert(page);
    }
    return {pages.begin(), pages.end()};
}

bool TPDFViewerNavigationPane::CanExpandCurrentBookmark() const
{
    const QTreeWidgetItem* current = FBookmarks->currentItem();
    // Also true when the bookmark is already open, since levels below it may still be closed.
    return current && current->childCount() > 0;
}

void TPDFViewerNavigationPane::ExpandCurrentBookmark()
{
    if (QTreeWidgetItem* current = FBookmarks->currentItem())
        FBookmarks->expandRecursively(FBookmarks->indexFromItem(current));
}

bool TPDFViewerNavigationPane::AreTopLevelBookmarksExpanded() const
{
    // Childless bookmarks have nothing to open and do not count; if no top-level bookmark has
    // children, the answer is false.
    bool any = false;
    for (int i = 0; i < FBookmarks->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = FBookmarks->topLevelItem(i);
        if (item->childCount() == 0)
            continue;
        if (!item->isExpanded())
            return false;
        any = true;
    }
    return any;
}

void TPDFViewerNavigationPane::SetTopLevelBookmarksExpanded(bool expanded)
{
    for (int i = 0; i < FBookmarks->topLevelItemCount(); ++i)
        FBookmarks->topLevelItem(i)->setExpanded(expanded);
}

void TPDFViewerNavigationPane::SetBookmarksTextSize(TPDFViewerBookmarksTextSize size)
{
    FTextSize = size;
    QFont font = FBookmarks->font();
    font.setPointSizeF(size == btsSmall ? 8 : size == btsLarge ? 12 : 10);
    FBookmarks->setFont(font);
}

// ---------------------------------------------------------------------------------------
// Thumbnails

void TPDFViewerNavigationPane::BuildThumbnails()
{
    const int count = FViewer.IsDocumentLoaded() ? FViewer.GetPageCount() : 0;
    // Both callers cancel the service first. With FQueued empty, ThumbnailRendered turns away a
    // result that still arrives; with FShown empty, the pages in view are asked for again.
    FQueued.clear();
    FShown.clear();
    const int caption = FThumbnails->fontMetrics().height();
    // At size 160 the picture gets at most 140 x 140 and its frame makes that 142 x 142, inside a
    // cell 160 wide and 160 plus one text line high.
    FThumbnails->setIconSize(QSize(FThumbnailSize - ThumbnailMargin, FThumbnailSize - ThumbnailMargin) + QSize(2, 2));
    FThumbnails->setGridSize(QSize(FThumbnailSize, FThumbnailSize + caption));
    // Entries are keyed by pixel size and would not be wrong after a resize, but they would pile
    // up with each new thumbnail size.
    FBlankThumbnails.clear();
    FThumbnailModel->Reset(count);
    RequestVisibleThumbnails();
}

QIcon TPDFViewerNavigationPane::BlankThumbnail(int page)
{
    // One picture for every page of a size, shared by their items: a long document's pages
    // are mostly of a few sizes, and a picture each would take gigabytes.
    const QSize size = ThumbnailImageSize(page);
    // The key is the scaled size, so A4 and A3 pages, which have the same proportions, share one
    // 99 x 140 sheet at thumbnail size 160.
    auto found = FBlankThumbnails.find({size.width(), size.height()});
    if (found == FBlankThumbnails.end())
        found = FBlankThumbnails.emplace(std::make_pair(size.width(), size.height()), FramedIcon(size, nullptr)).first;
    return found->second;
}

TSizeF TPDFViewerNavigationPane::ViewedPageSize(int page) const
{
    // The viewer's size of the page (turned with the view), so that a thumbnail not yet drawn
    // does not make its page: a long document's pages are read only as they come into view.
    if (page < 0 || page >= FViewer.GetPageCount())
        return {};
    const TViewerSize pixels = FViewer.GetPage(page).FPageSize;
    // From 96 pixels to 72 points per inch: 816 x 1056 pixels become 612 x 792 points.
    return {static_cast<float>(pixels.Width * 72.0 / 96.0), static_cast<float>(pixels.Height * 72.0 / 96.0)};
}

QSize TPDFViewerNavigationPane::ThumbnailImageSize(int page) const
{
    const TSizeF size = ViewedPageSize(page);
    // Written as a negation so that NaN is caught along with zero and negative sizes before the
    // divisions below.
    if (!(size.Width > 0) || !(size.Height > 0))
        return {1, 1};
    const double available = FThumbnailSize - ThumbnailMargin;
    // The tighter side decides. For 612 x 792 points in 140 pixels the height gives 0.177, so the
    // picture is 108 x 140. A very narrow page could round to 0, hence the minimum of 1.
    const double scale = std::min(available / size.Width, available / size.Height);
    return {std::max(1, static_cast<int>(std::lround(size.Width * scale))),
            std::max(1, static_cast<int>(std::lround(size.Height * scale)))};
}

bool TPDFViewerNavigationPane::SetThumbnailSize(int size)
{
    if (size < MinThumbnailSize || size > MaxThumbnailSize)
        return false;
    if (size != FThumbnailSize) {
        FThumbnailSize = size;
        // The pages stay alive here; a result that still arrives carries the old size and is
        // ignored.
        FService.CancelAll(false);
        BuildThumbnails();
        CurrentPageChanged();
    }
    return true;
}

// Finds the cells in view, drops the pictures that left it, gives way to the viewer's own drawing
// and then queues what is missing. It can be called as often as needed, since a page in FShown is
// not queued twice.
void TPDFViewerNavigationPane::RequestVisibleThumbnails()
{
    // Nothing is lost by leaving early: the tab change or the viewport's show event calls this
    // again.
    if (!FViewer.IsDocumentLoaded() || currentWidget() != FThumbnails || !isVisible())
        return;
    const QRect view = FThumbnails->viewport()->rect();
    const int count = FThumbnailModel->rowCount();
    // The rectangles are in viewport coordinates, so cells scrolled off the top have a negative
    // bottom edge.
    auto rect = [this](int page) { return FThumbnails->visualRect(FThumbnailModel->index(page)); };
    // Thumbnails stand in rows in page order: the first one in view is found by halving.
    int low = 0;
    int high = count;
    // Cells before low end above the view, and those from high on do not. If all lie above it, low
    // ends at count and the loop below does not run.
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (rect(middle).bottom() < view.top())
            low = middle + 1;
        else
            high = middle;
    }
    std::set<int> visible;
    for (int page = low; page < count; ++page) {
        const QRect cell = rect(page);
        if (cell.top() > view.bottom())
            break;
        if (cell.intersects(view))
            visible.insert(page);
    }
    // Pictures that scroll away are dropped: a long document keeps only a screenful.
    std::vector<int> gone;
    for (auto shown = FShown.begin(); shown != FShown.end();) {
        if (visible.count(*shown)) {
            ++shown;
            continue;
        }
        FThumbnailModel->DropPicture(*shown);
        // Out of FQueued, a late result for the page is ignored; out of FShown, the page is queued
        // again when it scrolls back.
        FQueued.erase(*shown);
        gone.push_back(*shown);
        shown = FShown.erase(shown);
    }
    if (!gone.empty())
        FService.CancelPages(gone, false);
    // The pages in the viewer come first: thumbnails wait until they are drawn.
    if (FViewer.GetRenderer().IsDrawingVisiblePages()) {
        // The pages still missing are not in FShown yet, so the call made by the timer picks them
        // up.
        FHoldBack.start();
        return;
    }
    for (const int page : visible) {
        if (FShown.count(page))
            continue;
        // A page that cannot be had stays out of FShown and is tried again on the next call.
        TPDFPage* documentPage = FViewer.GetDocumentPage(page);
        if (!documentPage)
            continue;
        const QSize size = ThumbnailImageSize(page);
        const TSizeF points = ViewedPageSize(page);
        // Pixels per point: 108 pixels for 612 points give about 0.176.
        const double scale = points.Width > 0 ? size.width() / double(points.Width) : 1;
        // Read here and captured by value, so the worker does not have to ask the viewer.
        const TPDFViewRotation angle = FViewer.GetRotationAngle();
        // Entered before the task is added, so that its result finds the page waiting however soon
        // it comes.
        FQueued.insert(page);
        FShown.insert(page);
        FService.AddTask(page, static_cast<float>(FThumbnailSize),
                         [documentPage, size, scale, angle](const std::function<bool()>& cancelled) {
                             QImage image = PDFViewerRenderPage(*documentPage, size.width(), size.height(), scale,
                                                                angle, cancelled);
                             // The page lets its parsed content go at once, drawn or cancelled:
                             // pages sharing one large content stream would each keep a parsed
                             // copy while the list scrolls.
                             documentPage->Pack();
                             return image;
                         });
    }
}

void TPDFViewerNavigationPane::ThumbnailRendered(int page, const QImage& image)
{
    // The page was scrolled away or the list rebuilt in the meantime. A page accepted here stays
    // in FShown, which keeps it from being drawn again while in view.
    if (!FQueued.erase(page))
        return;
    FThumbnailModel->SetPicture(page, FramedIcon(ThumbnailImageSize(page), &image));
}

std::vector<int> TPDFViewerNavigationPane::GetSelectedThumbnailPages() const
{
    std::vector<int> pages;
    for (const QModelIndex& index : FThumbnails->selectionModel()->selectedIndexes())
        pages.push_back(index.row());
    // The selection model gives its indexes in no useful order.
    std::sort(pages.begin(), pages.end());
    return pages;
}

bool TPDFViewerNavigationPane::CanPrint() const
{
    return FOnPrintPages && FViewer.IsDocumentLoaded() && FViewer.CanPrint();
}

void TPDFViewerNavigationPane::PrintPages(const std::vector<int>& pages)
{
    // Checked again here, so a command that arrives after the document has gone does nothing.
    if (CanPrint() && !pages.empty())
        FOnPrintPages(pages);
}

// ---------------------------------------------------------------------------------------
// Following the viewer

void TPDFViewerNavigationPane::CurrentPageChanged()
{
    if (!FViewer.IsDocumentLoaded())
        return;
    const int page = FViewer.GetCurrentPageIndex();
    if (page < FThumbnailModel->rowCount()) {
        // Only the list's own signals are held back. Its scroll bar is a separate object, so
        // scrollTo still leads to a request for the thumbnails it brings into view.
        const QSignalBlocker blocker(FThumbnails);
        const QModelIndex index = FThumbnailModel->index(page);
        FThumbnails->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
        FThumbnails->scrollTo(index);
    }
    // A bookmark the reader just used stays marked even if its page starts lower down.
    if (FFollowing)
        return;
    // The section being read: the last bookmark, in reading order, that starts on or before
    // the page; inside a closed bookmark, the closed one stands for it.
    int section = -1;
    // The greatest start not after the page wins, and among equals the later item: starts 0, 4, 4,
    // 9 give the third bookmark for page 5. Items out of page order work too: starts 0, 7, 3 give
    // the second for page 8.
    for (int i = 0; i < static_cast<int>(FBookmarkItems.size()); ++i) {
        const int start = BookmarkPage(i);
        if (start >= 0 && start <= page && (section < 0 || start >= BookmarkPage(section)))
            section = i;
    }
    if (section < 0)
        return;
    QTreeWidgetItem* shown = FBookmarkItems[static_cast<size_t>(section)];
    // Climbs to the root without stopping, so the outermost closed ancestor is marked; an inner
    // one would itself be hidden.
    for (QTreeWidgetItem* parent = shown->parent(); parent; parent = parent->parent())
        if (!parent->isExpanded())
            shown = parent;
    // Keeps the tree from announcing this mark as a choice made by the reader.
    const QSignalBlocker blocker(FBookmarks);
    FBookmarks->setCurrentItem(shown);
    FBookmarks->scrollToItem(shown);
}

bool TPDFViewerNavigationPane::eventFilter(QObject* watched, QEvent* event)
{
    // The event is only observed and still goes on to the base class.
    if (watched == FThumbnails->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        RequestVisibleThumbnails();
    return QTabWidget::eventFilter(watched, event);
}

} // namespace quillan
