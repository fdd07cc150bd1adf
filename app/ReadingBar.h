#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace quillan {

class TPDFCustomViewer;

// The slim bar under the viewer: the current page and the page count ("12 / 117") and the
// zoom ("100 %"), both editable, the zoom modes in a menu, and a place for a short notice
// (a file that went away, a reload that keeps failing). It follows the viewer through
// Update, which the window calls whenever the page, the zoom or the document changes.
class TReadingBar : public QWidget {
public:
    TReadingBar(TPDFCustomViewer& viewer, QWidget* parent = nullptr);

    // Shows whether the night reading leaves images alone (the menu's check mark).
    void SetNightKeepsImages(bool value);

    // Shows the viewer's page, page count and zoom, unless the reader is typing in a box.
    void Update();
    // Ctrl+G and Ctrl+L: the cursor goes into the page box, its number selected.
    void FocusPageBox();
    void ShowNotice(const QString& text);
    // Whether the keyboard is in one of the bar's boxes (Esc then belongs to the box).
    bool HasFocusWithin() const;
    // Leaves the boxes (Enter, Esc or a menu choice): the keyboard goes back to the viewer
    // and the boxes show the viewer's values.
    void Leave();

    QLineEdit* PageEdit = nullptr;
    QLabel* PageCountLabel = nullptr;
    QLineEdit* ZoomEdit = nullptr;
    QToolButton* ZoomModeButton = nullptr;
    QMenu* ZoomMenu = nullptr;
    QAction* ContinuousAction = nullptr;
    QAction* TwoPagesAction = nullptr;
    QAction* CoverAloneAction = nullptr;
    QAction* NightKeepsImagesAction = nullptr;
    QLabel* NoticeLabel = nullptr;
    // The layout entries of the menu; the window's controller answers them.
    std::function<void()> FOnToggleContinuous;
    std::function<void()> FOnToggleTwoPages;
    std::function<void()> FOnToggleCoverAlone;
    std::function<void()> FOnToggleNightKeepsImages;
    // How the keyboard goes back to the viewer.
    std::function<void()> FOnDone;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PageEntered();
    void ZoomEntered();

    TPDFCustomViewer& FViewer;
};

} // namespace quillan
