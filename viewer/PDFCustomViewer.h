#pragma once

#include "PDFDocumentCustomViewer.h"
#include "pdf/document/PDFTarget.h"
#include "PDFViewerViewStateHistory.h"
#include "pdf/common/PDFGeometry.h"

#include <chrono>
#include <functional>
#include <string>

namespace quillan {

struct TPDFLoadInfo;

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
    void LoadFromFile(const std::string& fileName);
    void Clear();

    void SetCurrentPageIndex(int index);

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

    // Shows where a link or bookmark leads: its point (XYZ) or its whole page, placed at the
    // client area's top-left, at its zoom when it gives one. One step of the view history, so
    // that Back returns. Invalid targets and pages outside the document do nothing.
    void ShowDocumentPosition(const TPDFTarget& target);

    bool CanPrint() const;
    bool CanExtractContent() const;

    // The host's password event; without one the host's password dialog asks.
    std::function<bool(std::string& password)> FOnGetPassword;
    std::function<void(const TPDFLoadInfo&)> FOnDocumentLoaded;
    std::function<void()> FOnDocumentUnloaded;
    // Called before the document's pages are dropped (on Clear and before another file loads),
    // so that whatever reads them in the background stops first.
    std::function<void()> FOnClearing;
    // The clock of the history, in milliseconds since the epoch (tests set their own).
    std::function<int64_t()> FClock;

protected:
    void StoreViewState(TPDFViewerViewStateChangeType changeType) override;
    // Links and recognised objects under a page point: the hit codes they add. Nothing is
    // recognised yet; text and link layers plug in here.
    virtual int HitTestObjects(int, TPointF) const { return 0; }

private:
    void DocumentLoaded(const TPDFLoadInfo& info);
    void DocumentUnloaded();
    void RestoreViewState(const TPDFViewerViewState& state);
    TPDFViewerViewState CurrentViewState(TPDFViewerViewStateChangeType changeType) const;
    TRectF PageScreenBounds(int page) const;
    TPointF DocumentScale() const;

    TPDFViewerViewStateHistory FHistory;
    bool FHandTool = false;
    bool FLoading = false;
};

} // namespace quillan
