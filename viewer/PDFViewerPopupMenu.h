#pragma once

#include <QMenu>
#include <QPoint>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillan {

class TPDFCustomViewer;
class TPDFViewer;
class TPDFViewerNavigationPane;

// The platform's pop-up menu, as the viewer's menus use it: items with a command tag, a
// checked and an enabled state and a picture from an image list; submenus and separators.
class TCustomBuiltInPopupMenuAdapter {
public:
    using TClick = std::function<void(std::uint32_t tag)>;

    void Clear();
    // parent: a submenu made by AddSubmenu, or none for the menu itself.
    QAction* AddItem(const QString& caption, std::uint32_t tag, QMenu* parent, std::optional<bool> checked,
                     bool enabled, const QIcon& image, TClick click);
    QMenu* AddSubmenu(const QString& caption, QMenu* parent);
    void AddSeparator(QMenu* parent);
    void SetChecked(std::uint32_t tag, bool checked);
    void Popup(QPoint screenPoint);
    QMenu& GetMenu() { return FMenu; }

private:
    QMenu FMenu;
};

// The base of the viewer's context menus. Each item carries its command and a parameter packed
// into one tag; a click hands both back to the menu that made the item.
class TPDFViewerCustomPopupMenu {
public:
    virtual ~TPDFViewerCustomPopupMenu() = default;

    // Fills the menu afresh and shows it at the screen point.
    void Popup(QPoint screenPoint);
    // Fills the menu afresh without showing it.
    void Populate();
    QMenu& GetMenu() { return FAdapter.GetMenu(); }
    // Runs the command as a click on its item would.
    void Click(int command, int parameter = 0) { ProcessClick(command, parameter); }
    // Adds items of another layer (marking up) after the menu's own, each time it is filled.
    std::function<void(QMenu& menu)> FOnPopulated;

protected:
    virtual void PopulateMenuItems() = 0;
    virtual void ProcessClick(int command, int parameter) = 0;

    // checked: none for an item that cannot be checked. glyph: a picture's resource name.
    void AddItem(const QString& caption, int command, bool enabled = true, std::optional<bool> checked = {},
                 const char* glyph = nullptr, QMenu* parent = nullptr);
    void AddSeparator(QMenu* parent = nullptr) { FAdapter.AddSeparator(parent); }
    QMenu* AddSubmenu(const QString& caption) { return FAdapter.AddSubmenu(caption, nullptr); }

private:
    TCustomBuiltInPopupMenuAdapter FAdapter;
};

// The menu of the page area: tools, zoom, history, rotation, printing, search, selection and
// the document's properties.
class TPDFViewerPagePopupMenu : public TPDFViewerCustomPopupMenu {
public:
    explicit TPDFViewerPagePopupMenu(TPDFViewer& viewer) : FViewer(viewer) {}

protected:
    void PopulateMenuItems() override;
    void ProcessClick(int command, int parameter) override;

private:
    bool CanPrint() const;
    bool CanToggleFindPanel() const;
    TPDFViewer& FViewer;
};

// The menu of a selected image: copy it.
class TPDFViewerImagePopupMenu : public TPDFViewerCustomPopupMenu {
public:
    explicit TPDFViewerImagePopupMenu(TPDFCustomViewer& viewer) : FViewer(viewer) {}

protected:
    void PopulateMenuItems() override;
    void ProcessClick(int command, int parameter) override;
    virtual QString CopyCaption() const;

    TPDFCustomViewer& FViewer;
};

// The menu of selected text: the same command, named for text.
class TPDFViewerTextPopupMenu : public TPDFViewerImagePopupMenu {
public:
    using TPDFViewerImagePopupMenu::TPDFViewerImagePopupMenu;

protected:
    QString CopyCaption() const override;
};

// The find panel's options: case and whole words.
class TPDFViewerFindPanelOptionsPopupMenu : public TPDFViewerCustomPopupMenu {
public:
    explicit TPDFViewerFindPanelOptionsPopupMenu(TPDFCustomViewer& viewer) : FViewer(viewer) {}

protected:
    void PopulateMenuItems() override;
    void ProcessClick(int command, int parameter) override;

private:
    TPDFCustomViewer& FViewer;
};

// The bookmark tree's menu: go to the selected bookmark, print its pages or its section.
class TPDFViewerBookmarkPopupMenu : public TPDFViewerCustomPopupMenu {
public:
    explicit TPDFViewerBookmarkPopupMenu(TPDFViewerNavigationPane& pane) : FPane(pane) {}

protected:
    void PopulateMenuItems() override;
    void ProcessClick(int command, int parameter) override;

    TPDFViewerNavigationPane& FPane;
};

// The options button of the bookmarks page: expanding, hiding after use, the text size, and
// the bookmark menu's items.
class TPDFViewerBookmarksPageOptionsPopupMenu : public TPDFViewerBookmarkPopupMenu {
public:
    using TPDFViewerBookmarkPopupMenu::TPDFViewerBookmarkPopupMenu;

protected:
    void PopulateMenuItems() override;
    void ProcessClick(int command, int parameter) override;
};

// The thumbnail pane's menu: print the selected pages, enlarge or reduce the thumbnails.
class TPDFViewerThumbnailsPopupMenu : public TPDFViewerCustomPopupMenu {
public:
    explicit TPDFViewerThumbnailsPopupMenu(TPDFViewerNavigationPane& pane) : FPane(pane) {}

protected:
    void PopulateMenuItems() override;
    void ProcessClick(int command, int parameter) override;

private:
    TPDFViewerNavigationPane& FPane;
};

} // namespace quillan
