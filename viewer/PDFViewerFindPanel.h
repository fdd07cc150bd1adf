#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;
class QToolButton;

namespace quillan {

class TPDFCustomViewer;
class TPDFViewerFindPanelOptionsPopupMenu;

// The bar across the top of the viewer where the user types what to find: the text, the
// previous and next buttons, the options menu (case, whole words), a close button, and the
// progress of a search that takes a while.
class TPDFViewerFindPanel : public QWidget {
public:
    TPDFViewerFindPanel(QWidget* parent, TPDFCustomViewer& viewer);
    ~TPDFViewerFindPanel() override;

    // Runs the search with the edit's text, forward; nothing when it is blank or a search runs.
    void Find();
    // Previous and Next.
    void FindInDirection(bool forward);
    // Enables the commands for the viewer's present state.
    void UpdateState();
    // Shows the progress of a running search; a negative percent hides it.
    void SetProgress(int percent);
    // Shows which match is selected and how many there are, as far as they are counted.
    void UpdateCount();
    QString GetCountText() const;
    QLineEdit* GetEdit() const { return FEdit; }
    void FocusEdit();

    // Esc in the panel: hide it (and stop a running search).
    std::function<void()> FOnClose;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DoFindText();

    TPDFCustomViewer& FViewer;
    QLineEdit* FEdit;
    QToolButton* FPreviousButton;
    QToolButton* FNextButton;
    QToolButton* FOptionsButton;
    QToolButton* FCloseButton;
    std::unique_ptr<TPDFViewerFindPanelOptionsPopupMenu> FOptionsMenu;
    QProgressBar* FProgress;
    QLabel* FCount;
};

} // namespace quillan
