#pragma once

#include "PDFPreviewLayout.h"
#include "PDFViewerTypes.h"

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace quillan {

class TPDFPage;

// One page of the view: where it stands and how large it is at zoom 100.
struct TPreviewPage {
    // The page's place in client pixels, already shifted by the scroll position.
    TViewerRect FBounds;
    int Column = 0;
    int Row = 0;
    // The page's size in pixels at zoom 100.
    TViewerSize FPageSize;
    // False while FPageSize is only an estimate from the pages before it: a long document's
    // pages are read as they come near the view, not all at load.
    bool FSizeKnown = true;
    // The document page shown, made on first use (TPDFDocumentCustomViewer::GetDocumentPage);
    // not owned.
    mutable TPDFPage* FDocumentPage = nullptr;
    mutable bool FDocumentPageRead = false;
};

struct TPreviewPagesRow {
    int StartIndex = 0;
    int FinishIndex = 0;
    TViewerRect Bounds;
};

// A page-list view with no window behind it: the pages and their layout in rows, the zoom
// factor and zoom mode, the scroll position, the selected page and keyboard and wheel
// navigation. The window that shows it feeds it the client size and input and asks it where
// everything is; everything here runs on the UI thread.
class TCustomPreview {
public:
    static constexpr int DefaultMinZoomFactor = 10;
    static constexpr int DefaultMaxZoomFactor = 500;
    static constexpr int LineScrollStep = 30;
    static constexpr int WheelDelta = 120;
    // Rows on either side of the view whose pages are read before they show (as many as the
    // renderer draws ahead).
    static constexpr int NearRows = 2;

    TCustomPreview();
    virtual ~TCustomPreview() = default;
    TCustomPreview(const TCustomPreview&) = delete;
    TCustomPreview& operator=(const TCustomPreview&) = delete;

    // Pages.
    int GetPageCount() const { return static_cast<int>(FPages.size()); }
    const TPreviewPage& GetPage(int index) const { return FPages.at(static_cast<size_t>(index)); }
    const std::vector<TPreviewPagesRow>& GetRows() const { return FRows; }
    // The row that holds the page, or -1.
    int GetPageRow(int index) const;

    // Zoom.
    int GetZoomFactor() const { return FZoomFactor; }
    void SetZoomFactor(int value);
    // Sets the factor keeping the content under the client point where it is (the pointer
    // of a Ctrl+wheel or a pinch) rather than under the centre of the view.
    void SetZoomFactorAt(int value, TViewerPoint anchor);
    int GetPrevZoomFactor() const { return FPrevZoomFactor; }
    int GetMinZoomFactor() const { return FMinZoomFactor; }
    void SetMinZoomFactor(int value);
    int GetMaxZoomFactor() const { return FMaxZoomFactor; }
    void SetMaxZoomFactor(int value);
    int GetZoomStep() const { return FZoomStep; }
    void SetZoomStep(int value) { FZoomStep = value < 2 ? 1 : value; }
    TPDFZoomMode GetZoomMode() const { return FZoomMode; }
    void SetZoomMode(TPDFZoomMode mode);
    int GetPageXCount() const { return FPageXCount; }
    void SetPageXCount(int count);
    void ZoomIn() { SetZoomFactor(FZoomFactor + FZoomStep); }
    void ZoomOut() { SetZoomFactor(FZoomFactor - FZoomStep); }
    bool CanZoomIn() const { return FZoomFactor < FMaxZoomFactor; }
    bool CanZoomOut() const { return FMinZoomFactor < FZoomFactor; }

    // Continuous or single page, one page or two side by side. In single-page mode only the
    // row of the selected page is laid out; the others stand far outside the client area.
    const TPreviewLayout& GetLayout() const { return FLayout; }
    void SetLayout(const TPreviewLayout& layout);

    // The client area, in pixels. Resizing lays the pages out again (and recomputes the
    // factor of a fit mode).
    void SetClientSize(int width, int height);
    TViewerRect GetClientBounds() const { return {0, 0, FClientWidth, FClientHeight}; }
    // The area pages are laid out in: the client bounds less the gaps.
    TViewerRect GetPagesArea() const;
    int GetGap() const;
    int GetIndent() const { return FIndent; }

    // Scrolling. The content size is what the scroll bars show.
    TViewerPoint GetLeftTop() const { return {FLeft, FTop}; }
    // Clamps the point to the scroll range; a real change lays the rows out again and
    // tells ScrollPositionChanged.
    void SetLeftTop(TViewerPoint point);
    TViewerSize GetContentSize() const { return {FContentWidth, FContentHeight}; }
    int GetMaxLeft() const { return std::max(0, FContentWidth - FClientWidth); }
    int GetMaxTop() const { return std::max(0, FContentHeight - FClientHeight); }
    // Whether one step of scrolling in that direction is possible.
    bool CanScrollVertically() const;
    bool CanScrollHorizontally() const;
    void ScrollBy(int dx, int dy) { SetLeftTop({FLeft + dx, FTop + dy}); }
    // Scrolls by dy pixels; in the single-page layout a step from the page's top or bottom
    // edge turns the page instead, unless mayTurn is false. Returns whether it turned.
    bool ScrollVertically(int dy, bool mayTurn = true);

    // The selected (current) page.
    int GetSelPageIndex() const { return FSelPageIndex; }
    void SetSelPageIndex(int index);
    int GetCurrentPageIndex() const { return FSelPageIndex < 0 ? 0 : FSelPageIndex; }

    // Navigation.
    void MakeVisible(int index);
    // Brings the page's top edge to the top of the view (vertical scroll only).
    void ScrollToPage(int index);
    void GoToFirstPage();
    void GoToLastPage();
    void GoToNextPage();
    void GoToPrevPage();

    // Input. KeyDown returns whether the key was used.
    virtual bool KeyDown(TPreviewKey key, int shift);
    // One wheel event: an angle delta in eighths of a degree (120 per notch, a notch scrolling
    // FWheelScrollLines line steps, each part of a notch its share at once), or a pixel delta
    // from a touchpad that scrolls by itself. Ctrl zooms about the pointer, a step per notch.
    void MouseWheel(TViewerPoint angleDelta, TViewerPoint pixelDelta, int shift, TViewerPoint pointer);
    // Lines a wheel notch scrolls (the system's setting), and whether a notch scrolls a page.
    int FWheelScrollLines = 3;
    bool FWheelScrollsPages = false;

    // Updates: while one is open nothing is laid out, the scroll handler does nothing and no
    // view state is recorded; closing the last one lays the pages out once.
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    bool IsUpdating() const { return FUpdateCount > 0; }

    // Lays everything out again (zoom of the fit modes, gaps, rows, scroll range).
    void LayoutChanged();

    // The look and feel's page border widths.
    void SetPageBorders(int left, int top, int right, int bottom);
    TViewerRect GetPageBorders() const { return FPageBorders; }

    // Panning with the hand tool: the view follows the pointer, and one history entry is made
    // when the button is released.
    void Pan(int dx, int dy) { SetLeftTopLocked({FLeft - dx, FTop - dy}); }
    void PanFinished() { StoreViewState(vsctScrolling); }

    // The host sees every key first; returning true means it used the key.
    std::function<bool(TPreviewKey key, int shift)> FOnKeyDown;
    // Notifications for the host.
    std::function<void()> FOnZoomFactorChanged;
    std::function<void()> FOnZoomModeChanged;
    std::function<void()> FOnSelectedPageChanged;

protected:
    // Replaces the pages by ones of these sizes at zoom 100.
    void SetPages(std::vector<TPreviewPage> pages);
    // Called after every layout pass outside an update.
    virtual void LayoutDone() {}
    // Replaces the estimated sizes of the pages first..last by their own; true when any of
    // them changed.
    virtual bool LearnPageSizes(int /*first*/, int /*last*/) { return false; }
    // A real change of the scroll position outside an update.
    virtual void ScrollPositionChanged();
    // The factor changed (after the layout at the new factor).
    virtual void ZoomFactorChanged();
    virtual void ZoomModeChanged();
    virtual void SelectedPageChanged();
    virtual void StoreViewState(TPDFViewerViewStateChangeType) {}
    virtual bool HasContent() const { return !FPages.empty(); }
    virtual void RotateClockwise() {}
    virtual void RotateCounterclockwise() {}
    virtual void GoToPrevView() {}
    virtual void GoToNextView() {}
    // The first page, in document order, that is partly in the client rectangle and whose
    // bottom edge is at or below half the client height.
    void UpdateCurrentPageFromScroll();
    // Sets the position with the scroll handler held back, then updates the current page.
    void SetLeftTopLocked(TViewerPoint point);

    std::vector<TPreviewPage> FPages;
    int FUpdateCount = 0;

private:
    void SetZoomFactorCore(int value, const TViewerPoint* anchor);
    void ShowWholePage(int index);
    void Layout(bool scrollOnly);
    void CalculateZoomByMode();
    void LayoutRows();
    // Reads the sizes of the pages near the view that were only estimated, and lays the rows
    // out again with the first page in view kept where it stands on the screen.
    void CorrectEstimatedSizes();
    // The page under the point a zoom keeps in place, and where on it the point falls.
    void RememberZoomAnchor(double x, double y);
    // After the layout at the new factor: the remembered spot of that page under the point.
    void KeepZoomAnchor();
    // The pages whose bounds meet the client bounds: first and last, or -1 and -1.
    std::pair<int, int> VisiblePageRange() const;
    // Single page: the selected page's row moves to the top of the area, the others away.
    void ShowOnlySelectedRow(const TViewerRect& area);
    // The row after or before the current page's one, for paging by rows.
    int RowStepTarget(int step) const;
    bool PagesByRows() const { return FLayout.TwoPages || !FLayout.Continuous; }
    void ClampScrollPosition();
    void Wheel(int& accumulator, int delta, bool vertical);
    void WheelStep(bool vertical, int sign);
    void WheelScrollVertically(int dy);

    std::vector<TPreviewPagesRow> FRows;
    struct TZoomAnchor {
        int Page = -1;
        double X = 0;
        double Y = 0;
        double FractionX = 0;
        double FractionY = 0;
    };
    TZoomAnchor FZoomAnchor;
    TPreviewLayout FLayout;
    int FZoomFactor = 100;
    int FMinZoomFactor = DefaultMinZoomFactor;
    int FMaxZoomFactor = DefaultMaxZoomFactor;
    int FZoomStep = 10;
    TPDFZoomMode FZoomMode = pzmNone;
    int FPrevZoomFactor = 100;
    int FPageXCount = 1;
    int FSelPageIndex = -1;
    bool FCalculatingZoom = false;
    bool FInLayout = false;
    bool FLayoutPending = false;
    bool FScrollOnlyPending = false;
    bool FZoomChangedPending = false;
    bool FScrollLocked = false;
    int FIndent = 0;
    int FAbsoluteIndentLeft = 5;
    int FAbsoluteIndentRight = 7;
    TViewerRect FPageBorders{1, 1, 3, 3};
    int FClientWidth = 0;
    int FClientHeight = 0;
    int FLeft = 0;
    int FTop = 0;
    int FContentWidth = 0;
    int FContentHeight = 0;
    int FWheelAccumulatorY = 0;
    int FWheelAccumulatorX = 0;
    int FWheelZoomAccumulator = 0;
    // A touchpad fling keeps sending events long after the page's edge: one page turn per
    // burst of wheel events, a burst ending at a pause.
    static constexpr std::chrono::milliseconds WheelBurstPause{300};
    std::chrono::steady_clock::time_point FLastWheelTime;
    bool FWheelTurnedPage = false;
};

} // namespace quillan
