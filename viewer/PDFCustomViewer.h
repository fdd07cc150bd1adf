#pragma once

#include "PDFDocumentCustomViewer.h"
#include "pdf/document/PDFAnnotation.h"
#include "pdf/document/PDFTarget.h"
#include "PDFViewerViewStateHistory.h"
#include "pdf/common/PDFGeometry.h"

#include "PDFViewerOptionsFindPanel.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace quillan {

struct TPDFLoadInfo;
class TPDFViewerHighlights;
class TPDFViewerSelectionController;
class TPDFViewerTextSearch;

// What lies under a client point.
struct TPDFViewerHitTest {
    int HitCodes = 0;
    // The page under the point, or the nearest page; -1 without a document.
    int PageIndex = -1;
    // The point in that page's PDF user space.
    TPointF PagePoint;
};

// The viewer's logic complete: loading and clearing, rotation, the back/forward history,
// hit testing and the transforms between page space and the screen.
class TPDFCustomViewer : public TPDFDocumentCustomViewer {
public:
    explicit TPDFCustomViewer(IPDFViewerHost* host = nullptr);
    ~TPDFCustomViewer() override;

    // Loads the document. On any error the control is left empty and the error is raised
    // again. A cancelled password prompt leaves it empty without an error.
    // Both are ignored while a text search runs.
    void LoadFromFile(const std::string& fileName);
    void Clear();

    // Selection, caret and copying; the highlights drawn over the pages; the search.
    TPDFViewerSelectionController& GetSelectionController() const { return *FSelectionController; }
    TPDFViewerHighlights& GetHighlights() const { return *FHighlights; }
    TPDFViewerTextSearch& GetTextSearch() const { return *FTextSearch; }
    TPDFViewerOptionsFindPanel& GetOptionsFindPanel() { return FOptionsFindPanel; }
    // Searches with the find panel's options and text; false without a text.
    bool FindNext();
    // Whether the window shows the find panel (highlights follow it by default).
    bool GetFindPanelVisible() const { return FFindPanelVisible; }
    void SetFindPanelVisible(bool value);
    // Scrolls the rectangle (user space of the page) into view: centred, or just enough to
    // show it whole; records a selecting view state.
    void MakeDocumentRectVisible(int page, const TRectF& rect, bool centered);

    bool KeyDown(TPreviewKey key, int shift) override;

    void SetCurrentPageIndex(int index);
    // Shows the page from its top (a page number typed by the reader); one history step.
    void GoToPage(int index);

    void SetRotationAngle(TPDFViewRotation angle);
    void RotateClockwise() override;
    void RotateCounterclockwise() override;

    bool GetHandTool() const { return FHandTool; }
    void SetHandTool(bool value) { FHandTool = value; }

    // Back/forward.
    bool CanGoToPrevView() const { return FHistory.CanGoBack(); }
    bool CanGoToNextView() const { return FHistory.CanGoForward(); }
    void GoToPrevView() override;
    void GoToNextView() override;
    void ClearViewStateHistory();
    const TPDFViewerViewStateHistory& GetHistory() const { return FHistory; }

    // Page space and client pixels. A page index out of range gives the invalid value.
    TPointF DocumentToViewer(int page, TPointF point) const;
    TRectF DocumentToViewer(int page, const TRectF& rect) const;
    TPointF ViewerToDocument(int page, TPointF point) const;
    TRectF ViewerToDocument(int page, const TRectF& rect) const;

    TPDFViewerHitTest HitTest(TViewerPoint point) const;
    // Where the page's images stand on the screen, as far as the page is recognised (a page a
    // worker is drawing gives none until later).
    std::vector<TRectF> ImageAreas(int page) const;
    // The link (an annotation that does something) at a point of a page's space; invalid when
    // there is none.
    TPDFAnnotationHit FindLinkAt(int page, TPointF pagePoint) const;

    // Shows where a link or bookmark leads: its point (XYZ) or its whole page, placed at the
    // client area's top-left, at its zoom when it gives one. One step of the view history, so
    // that Back returns. Invalid targets and pages outside the document do nothing.
    void ShowDocumentPosition(const TPDFTarget& target);

    bool CanPrint() const;
    bool CanExtractContent() const;

    // The host's password event; without one the host's password dialog asks.
    std::function<bool(std::string& password)> FOnGetPassword;
    // How many times the load under way (or the last one) asked for the password: from the
    // second time on, the answer before was wrong.
    int GetPasswordPrompts() const { return FPasswordPrompts; }
    std::function<void(const TPDFLoadInfo&)> FOnDocumentLoaded;
    std::function<void()> FOnDocumentUnloaded;
    // Called before the document's pages are dropped (on Clear and before another file loads),
    // so that whatever reads them in the background stops first.
    std::function<void()> FOnClearing;
    std::function<void()> FOnSelectionChanged;
    // The clock of the history, in milliseconds since the epoch (tests set their own).
    std::function<int64_t()> FClock;

protected:
    void StoreViewState(TPDFViewerViewStateChangeType changeType) override;
    // Links and recognised objects under a page point: the hit codes they add (text or an
    // image from the page's recognised content, when it is at hand).
    virtual int HitTestObjects(int page, TPointF point) const;

private:
    void DocumentLoaded(const TPDFLoadInfo& info);
    void DocumentUnloaded();
    void RestoreViewState(const TPDFViewerViewState& state);
    TPDFViewerViewState CurrentViewState(TPDFViewerViewStateChangeType changeType) const;
    TRectF PageScreenBounds(int page) const;
    TPointF DocumentScale() const;

    TPDFViewerViewStateHistory FHistory;
    TPDFViewerOptionsFindPanel FOptionsFindPanel;
    std::unique_ptr<TPDFViewerHighlights> FHighlights;
    std::unique_ptr<TPDFViewerSelectionController> FSelectionController;
    std::unique_ptr<TPDFViewerTextSearch> FTextSearch;
    bool FFindPanelVisible = false;
    bool FHandTool = false;
    bool FLoading = false;
    int FPasswordPrompts = 0;
};

} // namespace quillan
