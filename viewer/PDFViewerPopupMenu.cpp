/*
 * Builds the viewer's context menus and carries out the commands chosen in them. Populate empties
 * the adapter, lets the concrete menu add its items from the current state of the viewer or pane,
 * and then calls FOnPopulated. A click unpacks the item's tag and goes to ProcessClick of the same
 * menu object, which acts on the viewer or pane. Command numbers have meaning only within their
 * own menu, or within a menu and the base it extends.
 */
#include "PDFViewerPopupMenu.h"

#include "PDFViewer.h"
#include "PDFViewerDocumentPropertiesDialog.h"
#include "PDFViewerNavigationPane.h"
#include "PDFViewerSelectionController.h"
#include "PDFViewerTextSearch.h"
#include "PDFViewerPopupMenuGlyphs.h"
#include "PDFViewerStrings.h"

#include <QTreeWidget>

namespace quillan {

namespace {

// The command goes into the upper 16 bits and the parameter into the lower 16. Command 11 with
// parameter 0 gives 0x000B0000, and shifting right by 16 gives 11 again. Both are cut to 16 bits,
// so a parameter of -1 would come back as 65535.
std::uint32_t PackTag(int command, int parameter)
{
    return (static_cast<std::uint32_t>(command & 0xFFFF) << 16) | static_cast<std::uint32_t>(parameter & 0xFFFF);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TCustomBuiltInPopupMenuAdapter

void TCustomBuiltInPopupMenuAdapter::Clear()
{
    // The menu owns its actions and deletes them here, so a QAction pointer returned by AddItem
    // must not be kept across a refill.
    FMenu.clear();
}

// An absent checked value differs from false: absent makes a plain item, false makes a checkable
// item that is currently off.
QAction* TCustomBuiltInPopupMenuAdapter::AddItem(const QString& caption, std::uint32_t tag, QMenu* parent,
                                                 std::optional<bool> checked, bool enabled, const QIcon& image,
                                                 TClick click)
{
    QMenu* menu = parent ? parent : &FMenu;
    QAction* action = menu->addAction(image, caption);
    action->setData(tag);
    // Checkable is set first, because a checked state has an effect only on a checkable action.
    action->setCheckable(checked.has_value());
    action->setChecked(checked.value_or(false));
    action->setEnabled(enabled);
    // The lambda holds copies of the callback and the tag, so it does not depend on this call's
    // arguments. With the action as context object, the connection ends when the action is
    // deleted.
    QObject::connect(action, &QAction::triggered, action, [click, tag] {
        if (click)
            click(tag);
    });
    return action;
}

// The new submenu is owned by the menu it is added to, which is the root menu when no parent is
// given.
QMenu* TCustomBuiltInPopupMenuAdapter::AddSubmenu(const QString& caption, QMenu* parent)
{
    return (parent ? parent : &FMenu)->addMenu(caption);
}

void TCustomBuiltInPopupMenuAdapter::AddSeparator(QMenu* parent)
{
    (parent ? parent : &FMenu)->addSeparator();
}

void TCustomBuiltInPopupMenuAdapter::SetChecked(std::uint32_t tag, bool checked)
{
    for (QAction* action : FMenu.actions())
        if (action->data().toUInt() == tag && !action->isSeparator())
            action->setChecked(checked);
}

void TCustomBuiltInPopupMenuAdapter::Popup(QPoint screenPoint)
{
    // exec runs its own event loop and returns once the menu has closed, so a chosen command has
    // normally been carried out by then.
    FMenu.exec(screenPoint);
}

// ---------------------------------------------------------------------------------------
// TPDFViewerCustomPopupMenu

void TPDFViewerCustomPopupMenu::Populate()
{
    // The order matters: clearing first prevents duplicate items from the last fill, and the
    // callback comes last so that its additions stand below the menu's own.
    FAdapter.Clear();
    PopulateMenuItems();
    if (FOnPopulated)
        FOnPopulated(FAdapter.GetMenu());
}

void TPDFViewerCustomPopupMenu::Popup(QPoint screenPoint)
{
    // Refilling before every showing keeps the enabled and checked states current; nothing updates
    // them while the menu is closed.
    Populate();
    FAdapter.Popup(screenPoint);
}

// Items are made with parameter 0, so that is what ProcessClick receives from a click. The
// callback captures this, which holds because the adapter and its actions are members of the menu
// object and go with it.
void TPDFViewerCustomPopupMenu::AddItem(const QString& caption, int command, bool enabled, std::optional<bool> checked,
                                        const char* glyph, QMenu* parent)
{
    // Without a glyph name the item gets a null icon and shows only its caption.
    const QIcon image = glyph ? PDFViewerPopupMenuGlyph(QString::fromLatin1(glyph)) : QIcon();
    FAdapter.AddItem(caption, PackTag(command, 0), parent, checked, enabled, image, [this](std::uint32_t tag) {
        ProcessClick(static_cast<int>(tag >> 16), static_cast<int>(tag & 0xFFFF));
    });
}

// ---------------------------------------------------------------------------------------
// The page menu

namespace PageCommand {
// These numbers travel in the item tags and are also what callers pass to Click. They must be
// unique within this menu and fit in 16 bits; their order has no bearing on the order of the
// items.
enum {
    ZoomIn = 1,
    ZoomOut = 2,
    ActualSize = 3,
    ZoomToPageLevel = 4,
    FitWidth = 5,
    Print = 6,
    DocumentProperties = 7,
    RotateClockwise = 8,
    RotateCounterclockwise = 9,
    PreviousView = 10,
    NextView = 11,
    HandTool = 12,
    SelectTool = 13,
    SelectAll = 14,
    Find = 15,
};
}

// The find panel can be opened from here only when its display mode is manual, a document is
// loaded and no search holds the lock.
bool TPDFViewerPagePopupMenu::CanToggleFindPanel() const
{
    TPDFCustomViewer& viewer = FViewer.Viewer();
    return viewer.IsDocumentLoaded() && viewer.GetOptionsFindPanel().DisplayMode == fpdmManual &&
           !viewer.GetTextSearch().IsLocked();
}

// Printing needs a handler in FOnPrintRequest as well as a loaded document that the viewer lets
// print. The tests stop at the first failure, so the viewer's CanPrint is asked only with a
// document loaded.
bool TPDFViewerPagePopupMenu::CanPrint() const
{
    return FViewer.FOnPrintRequest && FViewer.Viewer().IsDocumentLoaded() && FViewer.Viewer().CanPrint();
}

void TPDFViewerPagePopupMenu::PopulateMenuItems()
{
    const TPDFCustomViewer& viewer = FViewer.Viewer();
    const bool hand = viewer.GetHandTool();
    // The two tools are the two values of one flag, so exactly one of these items is checked.
    AddItem(PDFViewerString(sPDFViewerMenuSelectTool), PageCommand::SelectTool, true, !hand,
            "PDFVIEWER_POPUPMENU_GLYPH_SELECTTOOL");
    AddItem(PDFViewerString(sPDFViewerMenuHandTool), PageCommand::HandTool, true, hand, "PDFVIEWER_POPUPMENU_GLYPH_HANDTOOL");
    AddSeparator();
    AddItem(PDFViewerString(sPDFViewerMenuZoomIn), PageCommand::ZoomIn, viewer.CanZoomIn(), {},
            "PDFVIEWER_POPUPMENU_GLYPH_ZOOMIN");
    AddItem(PDFViewerString(sPDFViewerMenuZoomOut), PageCommand::ZoomOut, viewer.CanZoomOut(), {},
            "PDFVIEWER_POPUPMENU_GLYPH_ZOOMOUT");
    // Checked whenever the zoom is exactly 100, whichever way it was reached; the two items below
    // follow the zoom mode instead.
    AddItem(PDFViewerString(sPDFViewerMenuActualSize), PageCommand::ActualSize, true, viewer.GetZoomFactor() == 100,
            "PDFVIEWER_POPUPMENU_GLYPH_ACTUALSIZE");
    AddItem(PDFViewerString(sPDFViewerMenuZoomToPageLevel), PageCommand::ZoomToPageLevel, true,
            viewer.GetZoomMode() == pzmPages);
    AddItem(PDFViewerString(sPDFViewerMenuFitWidth), PageCommand::FitWidth, true, viewer.GetZoomMode() == pzmPageWidth);
    // The history items are left out, not disabled, when there is nowhere to go, and the separator
    // appears only if at least one of them follows.
    if (viewer.CanGoToPrevView() || viewer.CanGoToNextView()) {
        AddSeparator();
        if (viewer.CanGoToPrevView())
            AddItem(PDFViewerString(sPDFViewerMenuPreviousView), PageCommand::PreviousView, true, {},
                    "PDFVIEWER_POPUPMENU_GLYPH_PREVIOUSVIEW");
        if (viewer.CanGoToNextView())
            AddItem(PDFViewerString(sPDFViewerMenuNextView), PageCommand::NextView, true, {},
                    "PDFVIEWER_POPUPMENU_GLYPH_NEXTVIEW");
    }
    AddSeparator();
    AddItem(PDFViewerString(sPDFViewerMenuRotateClockwise), PageCommand::RotateClockwise, true, {},
            "PDFVIEWER_POPUPMENU_GLYPH_ROTATECLOCKWISE");
    AddItem(PDFViewerString(sPDFViewerMenuRotateCounterclockwise), PageCommand::RotateCounterclockwise, true, {},
            "PDFVIEWER_POPUPMENU_GLYPH_ROTATECOUNTERCLOCKWISE");
    const bool find = CanToggleFindPanel();
    if (CanPrint()) {
        AddSeparator();
        AddItem(PDFViewerString(sPDFViewerMenuPrint), PageCommand::Print, true, {}, "PDFVIEWER_POPUPMENU_GLYPH_PRINT");
    } else if (!find) {
        AddSeparator();
    }
    if (find)
        AddItem(PDFViewerString(sPDFViewerMenuFind), PageCommand::Find, true, FViewer.IsFindPanelVisible(),
                "PDFVIEWER_POPUPMENU_GLYPH_FIND");
    if (viewer.IsDocumentLoaded())
        AddItem(PDFViewerString(sPDFViewerMenuSelectAll), PageCommand::SelectAll, true, {},
                "PDFVIEWER_POPUPMENU_GLYPH_SELECTALL");
    AddItem(PDFViewerString(sPDFViewerMenuDocumentProperties), PageCommand::DocumentProperties);
}

// Click can run a command without any item being shown or enabled, so the commands that depend on
// a condition test it again here. Numbers outside the enum are ignored.
void TPDFViewerPagePopupMenu::ProcessClick(int command, int)
{
    TPDFCustomViewer& viewer = FViewer.Viewer();
    switch (command) {
    case PageCommand::ZoomIn:
        viewer.ZoomIn();
        break;
    case PageCommand::ZoomOut:
        viewer.ZoomOut();
        break;
    case PageCommand::ActualSize:
        viewer.SetZoomFactor(100);
        break;
    case PageCommand::ZoomToPageLevel:
        viewer.SetZoomMode(pzmPages);
        break;
    case PageCommand::FitWidth:
        viewer.SetZoomMode(pzmPageWidth);
        break;
    case PageCommand::Print:
        // Calling an empty std::function throws, so the handler's presence is checked again
        // through CanPrint.
        if (CanPrint())
            FViewer.FOnPrintRequest();
        break;
    case PageCommand::DocumentProperties:
        ShowDocumentPropertiesDialog(FViewer);
        break;
    case PageCommand::RotateClockwise:
        viewer.RotateClockwise();
        break;
    case PageCommand::RotateCounterclockwise:
        viewer.RotateCounterclockwise();
        break;
    case PageCommand::PreviousView:
        viewer.GoToPrevView();
        break;
    case PageCommand::NextView:
        viewer.GoToNextView();
        break;
    case PageCommand::HandTool:
        viewer.SetHandTool(true);
        break;
    case PageCommand::SelectTool:
        viewer.SetHandTool(false);
        break;
    case PageCommand::SelectAll:
        viewer.GetSelectionController().SelectAll();
        break;
    case PageCommand::Find:
        // Hiding is tested first and needs no further condition, so a visible panel can be closed
        // even while a search is locked. Only showing it has to pass CanToggleFindPanel.
        if (FViewer.IsFindPanelVisible())
            FViewer.HideFindPanel();
        else if (CanToggleFindPanel())
            FViewer.ShowFindPanel();
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------
// The selection's and the find panel's menus

void TPDFViewerImagePopupMenu::PopulateMenuItems()
{
    // The caption comes from a virtual method, so the text menu reuses this item, its command
    // number 1 and its enabling rule, and changes only the wording.
    AddItem(CopyCaption(), 1, FViewer.IsDocumentLoaded() && FViewer.CanExtractContent(), {},
            "PDFVIEWER_POPUPMENU_GLYPH_COPY");
}

void TPDFViewerImagePopupMenu::ProcessClick(int command, int)
{
    // The selection controller decides by the kind of selection whether an image or text is
    // copied, and checks the extraction permission itself.
    if (command == 1)
        FViewer.GetSelectionController().CopyToClipboard();
}

QString TPDFViewerImagePopupMenu::CopyCaption() const
{
    return PDFViewerString(sPDFViewerMenuCopyImage);
}

QString TPDFViewerTextPopupMenu::CopyCaption() const
{
    return PDFViewerString(sPDFViewerMenuCopy);
}

void TPDFViewerFindPanelOptionsPopupMenu::PopulateMenuItems()
{
    // The check marks are read from the live options at each fill; the numbers 0, 1 and 2 must
    // match those tested in ProcessClick.
    const TPDFViewerOptionsFindPanel& options = FViewer.GetOptionsFindPanel();
    AddItem(PDFViewerString(sPDFViewerFindPanelCaseSensitive), 0, true, options.GetCaseSensitive());
    AddItem(PDFViewerString(sPDFViewerFindPanelWholeWords), 1, true, options.GetWholeWords());
    AddItem(PDFViewerString(sPDFViewerFindPanelIgnoreAccents), 2, true, options.GetIgnoreAccents());
}

void TPDFViewerFindPanelOptionsPopupMenu::ProcessClick(int command, int)
{
    // Each command inverts the stored option and does not read the item's check mark, so Click
    // works the same without a visible menu. With case sensitivity on, command 0 turns it off.
    TPDFViewerOptionsFindPanel& options = FViewer.GetOptionsFindPanel();
    if (command == 0)
        options.SetCaseSensitive(!options.GetCaseSensitive());
    else if (command == 1)
        options.SetWholeWords(!options.GetWholeWords());
    else if (command == 2)
        options.SetIgnoreAccents(!options.GetIgnoreAccents());
}

// ---------------------------------------------------------------------------------------
// The navigation pane's menus

namespace BookmarkCommand {
// Both bookmark menus share this list. The options menu handles 10 to 15 itself and passes the
// rest on to its base class, which knows 1 to 3, so the two groups must not overlap.
enum {
    GoToBookmark = 1,
    PrintPages = 2,
    PrintSections = 3,
    ToggleTopLevel = 10,
    ExpandCurrent = 11,
    HideAfterUse = 12,
    TextLarge = 13,
    TextMedium = 14,
    TextSmall = 15,
};
}

void TPDFViewerBookmarkPopupMenu::PopulateMenuItems()
{
    // Without a current item in the tree, going to a bookmark is shown disabled, while the two
    // print commands are left out altogether.
    const bool selected = FPane.GetBookmarkTree()->currentItem() != nullptr;
    AddItem(PDFViewerString(sPDFViewerMenuGoToBookmark), BookmarkCommand::GoToBookmark, selected);
    if (FPane.CanPrint() && selected) {
        AddItem(PDFViewerString(sPDFViewerMenuPrintPages), BookmarkCommand::PrintPages);
        AddItem(PDFViewerString(sPDFViewerMenuPrintSections), BookmarkCommand::PrintSections);
    }
}

void TPDFViewerBookmarkPopupMenu::ProcessClick(int command, int)
{
    switch (command) {
    case BookmarkCommand::GoToBookmark:
        FPane.GoToSelectedBookmark();
        break;
    // The two print commands differ only in the flag given to GetSelectedBookmarkPages.
    case BookmarkCommand::PrintPages:
        FPane.PrintPages(FPane.GetSelectedBookmarkPages(false));
        break;
    case BookmarkCommand::PrintSections:
        FPane.PrintPages(FPane.GetSelectedBookmarkPages(true));
        break;
    default:
        break;
    }
}

void TPDFViewerBookmarksPageOptionsPopupMenu::PopulateMenuItems()
{
    AddItem(PDFViewerString(sPDFViewerMenuExpandCurrentBookmark), BookmarkCommand::ExpandCurrent,
            FPane.CanExpandCurrentBookmark());
    AddSeparator();
    // One command serves both directions: the caption names the opposite of the present state, and
    // ProcessClick asks for that state again before inverting it. With no top-level bookmarks the
    // item is disabled.
    const bool expanded = FPane.AreTopLevelBookmarksExpanded();
    AddItem(PDFViewerString(expanded ? sPDFViewerMenuCollapseTopLevelBookmarks : sPDFViewerMenuExpandTopLevelBookmarks),
            BookmarkCommand::ToggleTopLevel, FPane.GetBookmarkTree()->topLevelItemCount() > 0);
    AddSeparator();
    AddItem(PDFViewerString(sPDFViewerMenuHideAfterUse), BookmarkCommand::HideAfterUse, true, FPane.GetHideAfterUse());
    AddSeparator();
    // Items given this submenu as parent still send their clicks through the same ProcessClick.
    // Each compares one size with the current one, so at most one is checked.
    QMenu* textSize = AddSubmenu(PDFViewerString(sPDFViewerMenuTextSize));
    const TPDFViewerBookmarksTextSize size = FPane.GetBookmarksTextSize();
    AddItem(PDFViewerString(sPDFViewerMenuSmall), BookmarkCommand::TextSmall, true, size == btsSmall, nullptr, textSize);
    AddItem(PDFViewerString(sPDFViewerMenuMedium), BookmarkCommand::TextMedium, true, size == btsMedium, nullptr, textSize);
    AddItem(PDFViewerString(sPDFViewerMenuLarge), BookmarkCommand::TextLarge, true, size == btsLarge, nullptr, textSize);
    AddSeparator();
    // The qualified call adds the base menu's items at the end; an unqualified one would call this
    // override again without end.
    TPDFViewerBookmarkPopupMenu::PopulateMenuItems();
}

void TPDFViewerBookmarksPageOptionsPopupMenu::ProcessClick(int command, int parameter)
{
    switch (command) {
    case BookmarkCommand::ToggleTopLevel:
        FPane.SetTopLevelBookmarksExpanded(!FPane.AreTopLevelBookmarksExpanded());
        break;
    case BookmarkCommand::ExpandCurrent:
        FPane.ExpandCurrentBookmark();
        break;
    case BookmarkCommand::HideAfterUse:
        FPane.SetHideAfterUse(!FPane.GetHideAfterUse());
        break;
    case BookmarkCommand::TextLarge:
        FPane.SetBookmarksTextSize(btsLarge);
        break;
    case BookmarkCommand::TextMedium:
        FPane.SetBookmarksTextSize(btsMedium);
        break;
    case BookmarkCommand::TextSmall:
        FPane.SetBookmarksTextSize(btsSmall);
        break;
    default:
        // Commands this menu does not know go to the base class. Without this the bookmark items
        // appended in PopulateMenuItems would do nothing.
        TPDFViewerBookmarkPopupMenu::ProcessClick(command, parameter);
        break;
    }
}

namespace ThumbnailCommand {
enum { Enlarge = 0, PrintPages = 1, Reduce = 2 };
}

void TPDFViewerThumbnailsPopupMenu::PopulateMenuItems()
{
    // The separator is added together with the print item, so the menu never begins with a stray
    // line.
    if (FPane.CanPrint()) {
        AddItem(PDFViewerString(sPDFViewerMenuPrintPages), ThumbnailCommand::PrintPages);
        AddSeparator();
    }
    // The comparisons are strict, so at the largest size Enlarge is disabled and at the smallest
    // size Reduce is.
    const int size = FPane.GetThumbnailSize();
    AddItem(PDFViewerString(sPDFViewerMenuEnlargeThumbnails), ThumbnailCommand::Enlarge,
            size < TPDFViewerNavigationPane::MaxThumbnailSize);
    AddItem(PDFViewerString(sPDFViewerMenuReduceThumbnails), ThumbnailCommand::Reduce,
            size > TPDFViewerNavigationPane::MinThumbnailSize);
}

void TPDFViewerThumbnailsPopupMenu::ProcessClick(int command, int)
{
    switch (command) {
    case ThumbnailCommand::Enlarge:
        // One click changes the size by one step from the pane's present value, not from the value
        // seen when the menu was filled.
        FPane.SetThumbnailSize(FPane.GetThumbnailSize() + TPDFViewerNavigationPane::ThumbnailSizeStep);
        break;
    case ThumbnailCommand::Reduce:
        FPane.SetThumbnailSize(FPane.GetThumbnailSize() - TPDFViewerNavigationPane::ThumbnailSizeStep);
        break;
    case ThumbnailCommand::PrintPages:
        FPane.PrintPages(FPane.GetSelectedThumbnailPages());
        break;
    default:
        break;
    }
}

} // namespace quillan
