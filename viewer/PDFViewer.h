#pragma once

#include "PDFCustomViewer.h"
#include "PDFViewerHost.h"
#include "PDFViewerInteractivityController.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QTimer>

#include <memory>
#include <string>

class QMenu;

namespace quillan {

class TPDFViewerCustomPopupMenu;
class TPDFViewerFindPanel;

// The viewer control placed on a window: a thin Qt shell over TPDFCustomViewer, which holds
// all of the logic. It feeds the logic the client size, the scroll bars, keys, wheel, pinch
// and mouse input, runs its timers, and paints the pages it is told about.
class TPDFViewer : public QAbstractScrollArea, private IPDFViewerHost {
public:
    explicit TPDFViewer(QWidget* parent = nullptr);
    ~TPDFViewer() override;

    TPDFCustomViewer& Viewer() { return FViewer; }
    const TPDFCustomViewer& Viewer() const { return FViewer; }
    // Loads with an hourglass cursor; errors pass on to the caller with the view left empty.
    void LoadFromFile(const std::string& fileName);

    // The find panel across the top of the view (Ctrl+F shows it, Esc hides it).
    void ShowFindPanel();
    void HideFindPanel();
    bool IsFindPanelVisible() const;
    TPDFViewerFindPanel* GetFindPanel() const { return FFindPanel; }
    // F3 and Shift+F3: the next or previous match of the panel's text (showing the panel
    // first when it is hidden).
    void FindNext(bool forward = true);
    // Stops a running search at the next page.
    void CancelSearch() { FCancelSearch = true; }
    // Tells the user a search found nothing (more); a message box unless replaced.
    std::function<void(const QString& text)> FOnShowMessage;

    // Draws over a page after its contents (search highlights, the selection); the layers
    // that make them plug in here.
    std::function<void(QPainter& painter, int page, const TViewerRect& bounds)> FOnPaintPageOverlay;
    // Ctrl+P with a document loaded: printing sits above the viewer and plugs in here.
    std::function<void()> FOnPrintRequest;
    // Night reading: the pages are shown with their lightness turned over (white pages dark).
    bool GetNightReading() const { return FNightReading; }
    void SetNightReading(bool value);
    // With night reading, the page's images keep their own colours.
    bool GetNightKeepsImages() const { return FNightKeepsImages; }
    void SetNightKeepsImages(bool value);
    // Presentation: black around the pages, no frames.
    bool GetPresentation() const { return FPresentation; }
    void SetPresentation(bool value);
    // Called after each paint of the viewport, with the time it took (for measurements).
    std::function<void(qint64 nanoseconds)> FOnPainted;
    // How followed links reach the desktop (questions, opening addresses); hosts and tests
    // replace the parts.
    TPDFViewerDesktop FDesktop;
    // Runs what a clicked link does.
    void FollowLink(const TPDFAnnotationHit& link);
    // The menu a context click at a client point opens: the image or text menu on the
    // selection, the page menu elsewhere.
    TPDFViewerCustomPopupMenu& MenuAt(QPoint clientPoint);
    // Items another layer adds to the text selection's menu and to the page menu.
    std::function<void(QMenu& menu)> FOnPopulateTextMenu;
    std::function<void(QMenu& menu)> FOnPopulatePageMenu;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Qt turns the second press of a series into a double-click event; the selection counts
    // it as the press it is.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // The right button, the menu key and Shift+F10: the selection's menu on a selection, the
    // page menu elsewhere.
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void Invalidate() override;
    void InvalidateRect(const TViewerRect& rect) override;
    void ScrollRangeChanged() override;
    void StartRenderDelay(int milliseconds) override;
    void StopRenderDelay() override;
    void RenderWorkPending() override;
    bool ShowPasswordDialog(std::string& password) override;

    void SyncClientSize();
    void UpdateCursor(QPoint position, bool pressed);
    void ShowPageHint();
    void PaintSelection(QPainter& painter, int page, const TViewerRect& bounds);
    void PaintCaret(QPainter& painter);
    void SearchProgress(int percent);
    void SearchFinished(int status);
    void UpdatePrimarySelection();
    void LayoutFindPanel();
    // The page's contents through the night-reading filter, for the part inside the area.
    void DrawNightPage(QPainter& painter, int page, const TViewerRect& bounds, const QRect& area);

    TPDFCustomViewer FViewer;
    QTimer FRenderTimer;
    QTimer FRenderDelayTimer;
    bool FSyncingScrollBars = false;
    bool FPanning = false;
    std::unique_ptr<TPDFViewerCustomPopupMenu> FPageMenu;
    std::unique_ptr<TPDFViewerCustomPopupMenu> FImageMenu;
    std::unique_ptr<TPDFViewerCustomPopupMenu> FTextMenu;
    // The link the left button went down on; a release on the same link follows it.
    TPDFAnnotationHit FPressedLink;
    QPoint FHandAnchor;
    double FPinchScale = 1;
    int FPinchStartZoom = 100;
    TPDFViewerFindPanel* FFindPanel = nullptr;
    QTimer FPrimarySelectionTimer;
    // Counts the matches of the last search while the window is idle.
    QTimer FCountTimer;
    QElapsedTimer FSearchEventClock;
    bool FCancelSearch = false;
    bool FNightReading = false;
    bool FNightKeepsImages = false;
    bool FPresentation = false;
};

} // namespace quillan
