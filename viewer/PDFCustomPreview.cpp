#include "PDFCustomPreview.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace quillan {

int PreviewRound(double value)
{
    // The default floating-point rounding mode rounds half to even.
    const double rounded = std::nearbyint(value);
    // The comparisons are negated so that NaN, which fails every comparison, is caught here and
    // gives INT_MIN instead of reaching the cast, where it would be undefined.
    if (!(rounded > INT_MIN))
        return INT_MIN;
    if (!(rounded < INT_MAX))
        return INT_MAX;
    return static_cast<int>(rounded);
}

// Computes value * numerator / denominator through a 64-bit product and rounds halves away from
// zero: 5 * 1 / 2 gives 3 and -5 * 1 / 2 gives -3. A zero denominator gives -1, and results beyond
// int stop at its limits.
int PreviewMulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const long long product = static_cast<long long>(value) * numerator;
    long long quotient = product / denominator;
    const long long remainder = product % denominator;
    // The division truncates toward zero, so a remainder of at least half the denominator moves
    // the quotient one further from zero. The sign comes from the operands because the quotient
    // may be 0: -1 / 2 must become -1.
    if (2 * std::llabs(remainder) >= std::llabs(static_cast<long long>(denominator)))
        quotient += ((product < 0) != (denominator < 0)) ? -1 : 1;
    if (quotient > INT_MAX)
        return INT_MAX;
    if (quotient < INT_MIN)
        return INT_MIN;
    return static_cast<int>(quotient);
}

TCustomPreview::TCustomPreview()
{
    SetPageBorders(1, 1, 3, 3);
}

int TCustomPreview::GetPageRow(int index) const
{
    if (index < 0 || index >= GetPageCount())
        return -1;
    return FPages[static_cast<size_t>(index)].Row;
}

void TCustomPreview::SetPageBorders(int left, int top, int right, int bottom)
{
    FPageBorders = {left, top, right, bottom};
    // The larger border of each pair serves both directions. With the constructor's 1, 1, 3, 3 the
    // indents are 5 and 7.
    FAbsoluteIndentLeft = std::max(left, top) + 4;
    FAbsoluteIndentRight = std::max(right, bottom) + 4;
    LayoutChanged();
}

int TCustomPreview::GetGap() const
{
    // Up to 100 percent the gap is fixed, 12 with the default borders; above that it grows with
    // the zoom, to 24 at 200 percent. FIndent must therefore be up to date when this is called.
    return FZoomFactor > 100 ? FIndent : FAbsoluteIndentLeft + FAbsoluteIndentRight;
}

TViewerRect TCustomPreview::GetPagesArea() const
{
    return {FAbsoluteIndentLeft, FAbsoluteIndentLeft, FClientWidth - FAbsoluteIndentRight,
            FClientHeight - FAbsoluteIndentRight};
}

void TCustomPreview::SetZoomFactor(int value)
{
    SetZoomFactorCore(value, nullptr);
}

void TCustomPreview::SetZoomFactorAt(int value, TViewerPoint anchor)
{
    SetZoomFactorCore(value, &anchor);
}

void TCustomPreview::SetZoomFactorCore(int value, const TViewerPoint* anchor)
{
    value = std::clamp(value, FMinZoomFactor, FMaxZoomFactor);
    if (value == FZoomFactor)
        return;
    BeginUpdate();
    FPrevZoomFactor = FZoomFactor;
    FZoomFactor = value;
    bool modeChanged = false;
    if (!FCalculatingZoom && FZoomMode != pzmNone) {
        FZoomMode = pzmNone;
        modeChanged = true;
    }
    // The content point under the anchor (the centre of the view unless the pointer is
    // given) stays under it. The position is clamped once the pages are laid out at the new
    // factor: clamping it to the old, smaller range first would pull the view away from the
    // anchor whenever the zoom grows.
    if (FPrevZoomFactor != 0) {
        const double hx = anchor ? anchor->X : FClientWidth / 2.0;
        const double hy = anchor ? anchor->Y : FClientHeight / 2.0;
        RememberZoomAnchor(hx, hy);
        const double s = static_cast<double>(FZoomFactor) / FPrevZoomFactor;
        FLeft = std::max(0, PreviewRound((FLeft + hx) * s - hx + 0.5));
        FTop = std::max(0, PreviewRound((FTop + hy) * s - hy + 0.5));
    } else {
        FLeft = 0;
        FTop = 0;
    }
    FZoomChangedPending = true;
    FLayoutPending = true;
    EndUpdate();
    if (modeChanged)
        ZoomModeChanged();
}

void TCustomPreview::SetMinZoomFactor(int value)
{
    // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
    // not allow.
    FMinZoomFactor = std::clamp(value, DefaultMinZoomFactor, std::max(DefaultMinZoomFactor, FMaxZoomFactor));
    if (FZoomFactor < FMinZoomFactor)
        SetZoomFactor(FMinZoomFactor);
}

void TCustomPreview::SetMaxZoomFactor(int value)
{
    FMaxZoomFactor = std::max(value, FMinZoomFactor);
    if (FZoomFactor > FMaxZoomFactor)
        SetZoomFactor(FMaxZoomFactor);
}

void TCustomPreview::SetZoomMode(TPDFZoomMode mode)
{
    if (mode == FZoomMode)
        return;
    const int page = GetCurrentPageIndex();
    FZoomMode = mode;
    LayoutChanged();
    ShowWholePage(page);
    ZoomModeChanged();
    if (FUpdateCount == 0)
        StoreViewState(vsctZooming);
}

void TCustomPreview::SetPageXCount(int count)
{
    count = std::max(1, count);
    if (count == FPageXCount)
        return;
    FPageXCount = count;
    LayoutChanged();
}

void TCustomPreview::SetLayout(const TPreviewLayout& layout)
{
    if (layout == FLayout)
        return;
    const int page = GetCurrentPageIndex();
    FLayout = layout;
    LayoutChanged();
    ScrollToPage(page);
    SetSelPageIndex(page);
}

void TCustomPreview::SetClientSize(int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    if (width == FClientWidth && height == FClientHeight)
        return;
    const int page = GetCurrentPageIndex();
    FClientWidth = width;
    FClientHeight = height;
    LayoutChanged();
    ShowWholePage(page);
}

void TCustomPreview::ShowWholePage(int index)
{
    // Fitting whole pages scales the current page to the view's height; the view is then
    // moved to show it from its top, not left about the old centre, which would cut the page
    // and show part of the next one.
    if (FZoomMode != pzmPages || FUpdateCount > 0 || index < 0 || index >= GetPageCount())
        return;
    ScrollToPage(index);
    SetSelPageIndex(index);
}

void TCustomPreview::SetPages(std::vector<TPreviewPage> pages)
{
    FPages = std::move(pages);
    FRows.clear();
    // The selection is carried over where the new document has such a page, otherwise moved to the
    // last one; -1 stands for no pages. SelectedPageChanged is not raised here.
    if (FSelPageIndex >= GetPageCount())
        FSelPageIndex = GetPageCount() - 1;
    if (FPages.empty())
        FSelPageIndex = -1;
    else if (FSelPageIndex < 0)
        FSelPageIndex = 0;
    LayoutChanged();
}

void TCustomPreview::EndUpdate()
{
    // Only the outermost call lays out, and one without a matching BeginUpdate is ignored.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Layout(false);
}

void TCustomPreview::LayoutChanged()
{
    Layout(false);
}

void TCustomPreview::Layout(bool scrollOnly)
{
    if (FUpdateCount > 0 || FInLayout) {
        FLayoutPending = true;
        return;
    }
    FInLayout = true;
    FLayoutPending = false;
    if (!scrollOnly)
        CalculateZoomByMode();
    LayoutRows();
    CorrectEstimatedSizes();
    if (FZoomChangedPending)
        KeepZoomAnchor();
    FInLayout = false;
    if (FZoomChangedPending) {
        FZoomChangedPending = false;
        UpdateCurrentPageFromScroll();
        ZoomFactorChanged();
    }
    LayoutDone();
}

void TCustomPreview::CalculateZoomByMode()
{
    if (FPages.empty() || FClientWidth <= 0 || FClientHeight <= 0 || FZoomMode == pzmNone)
        return;
    auto [first, last] = VisiblePageRange();
    // Before the first layout no page has a place yet; the selected page stands in.
    if (first < 0)
        first = last = GetCurrentPageIndex();
    // The factor follows the pages' own sizes, not estimates.
    LearnPageSizes(first, last);
    LearnPageSizes(GetCurrentPageIndex(), GetCurrentPageIndex());
    const TViewerRect area = GetPagesArea();
    int factor = FZoomFactor;
    if (FZoomMode == pzmPageWidth && FLayout.TwoPages) {
        // Two pages and the gap between them fill the width; a cover alone keeps the slot
        // of its missing neighbour.
        int widest = 0;
        for (const TPreviewRowPlan& row : PreviewTwoPageRows(GetPageCount(), FLayout.CoverAlone)) {
            if (row.FinishIndex < first || row.StartIndex > last)
                continue;
            int width = 0;
            for (int i = row.StartIndex; i <= row.FinishIndex; ++i)
                width += FPages[static_cast<size_t>(i)].FPageSize.Width;
            if (row.StartIndex == row.FinishIndex)
                width *= 2;
            widest = std::max(widest, width);
        }
        // Rounded down: each page rounds its own size, and the pair must not overflow.
        if (widest > 0)
            factor = static_cast<int>(100LL * std::max(1, area.Width() - GetGap()) / widest);
    } else if (FZoomMode == pzmPageWidth) {
        int widest = 0;
        for (int i = first; i <= last; ++i)
            widest = std::max(widest, FPages[static_cast<size_t>(i)].FPageSize.Width);
        if (widest > 0) {
            factor = PreviewMulDiv(100, area.Width(), widest);
            // A factor rounded up would make the page a few pixels wider than the area, and
            // the view would scroll sideways for nothing.
            while (factor > FMinZoomFactor && PreviewMulDiv(widest, factor, 100) > area.Width())
                --factor;
        }
    } else {
        const int height = FPages[static_cast<size_t>(GetCurrentPageIndex())].FPageSize.Height;
        if (height > 0)
            factor = PreviewMulDiv(100, area.Height(), height);
    }
    FCalculatingZoom = true;
    SetZoomFactorCore(factor, nullptr);
    FCalculatingZoom = false;
}

// Pages stand no further than this from the content's origin: a document taller than an int can
// count at a high zoom (hundreds of thousands of pages) has its last pages stacked there rather
// than wrapping to negative places. It leaves room for a page and the scroll offsets on top.
constexpr int MaxLayoutCoordinate = INT_MAX / 4;

void TCustomPreview::LayoutRows()
{
    FIndent = (FAbsoluteIndentLeft + FAbsoluteIndentRight) * FZoomFactor / 100;
    const int gap = GetGap();
    const TViewerRect area = GetPagesArea();
    FRows.clear();
    int x = area.Left;
    int y = area.Top;
    int rowBottom = area.Top;
    int firstOfRow = 0;
    int column = 0;
    const int count = GetPageCount();
    std::vector<TPreviewRowPlan> plan;
    if (FLayout.TwoPages)
        plan = PreviewTwoPageRows(count, FLayout.CoverAlone);
    size_t planRow = 0;
    for (int i = 0; i < count; ++i) {
        TPreviewPage& page = FPages[static_cast<size_t>(i)];
        const int width = std::max(1, PreviewMulDiv(page.FPageSize.Width, FZoomFactor, 100));
        const int height = std::max(1, PreviewMulDiv(page.FPageSize.Height, FZoomFactor, 100));
        if (i != firstOfRow) {
            bool close;
            if (FLayout.TwoPages)
                close = planRow + 1 < plan.size() && plan[planRow + 1].StartIndex == i;
            else if (FZoomMode == pzmPages)
                close = column == FPageXCount;
            else
                // Single page means one page, even where several would fit side by side.
                close = !FLayout.Continuous || x + width > area.Right;
            if (close) {
                FRows.push_back({firstOfRow, i - 1, {area.Left, y, x - gap, rowBottom}});
                y = std::min(rowBottom, MaxLayoutCoordinate) + gap;
                x = area.Left;
                firstOfRow = i;
                column = 0;
                ++planRow;
            }
        }
        // A cover alone stands on the right: the slot of its left neighbour stays empty.
        if (FLayout.TwoPages && i == firstOfRow && plan[planRow].FirstColumn == 1) {
            x += width + gap;
            column = 1;
        }
        page.FBounds = {x, y, x + width, y + height};
        page.Column = column;
        page.Row = static_cast<int>(FRows.size());
        rowBottom = std::max(rowBottom, page.FBounds.Bottom);
        x = std::min(page.FBounds.Right, MaxLayoutCoordinate) + gap;
        ++column;
    }
    if (count > 0)
        FRows.push_back({firstOfRow, count - 1, {area.Left, y, x - gap, rowBottom}});

    // The scroll range covers every row with the gaps around them.
    int contentRight = 0;
    for (const TPreviewPagesRow& row : FRows)
        contentRight = std::max(contentRight, row.Bounds.Right);
    FContentWidth = FRows.empty() ? 0 : contentRight + FAbsoluteIndentRight;
    FContentHeight = FRows.empty() ? 0 : FRows.back().Bounds.Bottom + FAbsoluteIndentRight;

    // Rows are centred horizontally, and the pages of a row on its middle line.
    for (TPreviewPagesRow& row : FRows) {
        const int spare = std::max(0, (area.Width() - row.Bounds.Width()) / 2);
        row.Bounds.Offset(spare, 0);
        for (int i = row.StartIndex; i <= row.FinishIndex; ++i) {
            TPreviewPage& page = FPages[static_cast<size_t>(i)];
            page.FBounds.Offset(spare, (row.Bounds.Height() - page.FBounds.Height()) / 2);
        }
    }
    if (!FLayout.Continuous && !FRows.empty()) {
        ShowOnlySelectedRow(area);
    } else if (!FRows.empty()) {
        // Content lower than the area stands in its middle.
        const int boxHeight = FRows.back().Bounds.Bottom - FRows.front().Bounds.Top;
        const int shift = (area.Height() - boxHeight) / 2;
        if (shift > 0) {
            for (TPreviewPagesRow& row : FRows)
                row.Bounds.Offset(0, shift);
            for (TPreviewPage& page : FPages)
                page.FBounds.Offset(0, shift);
        }
    }
    ClampScrollPosition();
    for (TPreviewPagesRow& row : FRows)
        row.Bounds.Offset(-FLeft, -FTop);
    for (TPreviewPage& page : FPages)
        page.FBounds.Offset(-FLeft, -FTop);
}

void TCustomPreview::RememberZoomAnchor(double x, double y)
{
    // The page under the point, or the nearest one when the point falls between pages.
    FZoomAnchor.Page = -1;
    double nearest = 0;
    const auto [first, last] = VisiblePageRange();
    for (int i = std::max(first, 0); i <= last; ++i) {
        const TViewerRect& bounds = FPages[static_cast<size_t>(i)].FBounds;
        const double dx = std::max({bounds.Left - x, 0.0, x - bounds.Right});
        const double dy = std::max({bounds.Top - y, 0.0, y - bounds.Bottom});
        if (FZoomAnchor.Page >= 0 && dx * dx + dy * dy >= nearest)
            continue;
        nearest = dx * dx + dy * dy;
        FZoomAnchor = {i, x, y, std::clamp((x - bounds.Left) / std::max(1, bounds.Width()), 0.0, 1.0),
                       std::clamp((y - bounds.Top) / std::max(1, bounds.Height()), 0.0, 1.0)};
    }
}

void TCustomPreview::KeepZoomAnchor()
{
    const TZoomAnchor anchor = FZoomAnchor;
    FZoomAnchor.Page = -1;
    if (anchor.Page < 0 || anchor.Page >= GetPageCount())
        return;
    // Scaling the position keeps the point under the anchor while the rows keep their pages
    // (give or take the gaps, which do not scale alike); when the new size puts more or fewer
    // pages in a row, the scaled position lands far away in a long document, and the spot of
    // the page that was under the anchor is brought back.
    const TViewerRect& bounds = FPages[static_cast<size_t>(anchor.Page)].FBounds;
    const int dx = PreviewRound(bounds.Left + anchor.FractionX * bounds.Width() - anchor.X);
    const int dy = PreviewRound(bounds.Top + anchor.FractionY * bounds.Height() - anchor.Y);
    const bool away = std::abs(dx) > bounds.Width() || std::abs(dy) > bounds.Height();
    if (!away)
        return;
    FLeft += dx;
    FTop += dy;
    LayoutRows();
}

std::pair<int, int> TCustomPreview::VisiblePageRange() const
{
    const TViewerRect client = GetClientBounds();
    int first = -1;
    int last = -1;
    for (int i = 0; i < GetPageCount(); ++i) {
        if (FPages[static_cast<size_t>(i)].FBounds.Intersects(client)) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    return {first, last};
}

void TCustomPreview::CorrectEstimatedSizes()
{
    // A page read may differ from its estimate and move the ones after it; the pages then near
    // the view are read in turn. Each round reads pages, so a few rounds settle any document.
    for (int round = 0; round < 4; ++round) {
        const auto [first, last] = VisiblePageRange();
        if (first < 0 || FRows.empty())
            return;
        const int lastRow = static_cast<int>(FRows.size()) - 1;
        const int fromRow = std::clamp(GetPageRow(first) - NearRows, 0, lastRow);
        const int toRow = std::clamp(GetPageRow(last) + NearRows, 0, lastRow);
        const int anchorTop = FPages[static_cast<size_t>(first)].FBounds.Top;
        if (!LearnPageSizes(FRows[static_cast<size_t>(fromRow)].StartIndex, FRows[static_cast<size_t>(toRow)].FinishIndex))
            return;
        // What the reader looks at stays where it is; the pages above it take up what changed.
        LayoutRows();
        const int shift = FPages[static_cast<size_t>(first)].FBounds.Top - anchorTop;
        if (shift != 0 && FLayout.Continuous) {
            FTop += shift;
            LayoutRows();
        }
    }
}

void TCustomPreview::ShowOnlySelectedRow(const TViewerRect& area)
{
    const int row = std::clamp(FPages[static_cast<size_t>(GetCurrentPageIndex())].Row, 0, int(FRows.size()) - 1);
    TPreviewPagesRow& shown = FRows[static_cast<size_t>(row)];
    // A row lower than the area stands in its middle.
    const int dy = area.Top - shown.Bounds.Top + std::max(0, (area.Height() - shown.Bounds.Height()) / 2);
    // Far enough away that no client rectangle, hit test or repaint ever reaches it.
    constexpr int Away = -(1 << 24);
    for (size_t r = 0; r < FRows.size(); ++r) {
        TPreviewPagesRow& each = FRows[r];
        const int shift = static_cast<int>(r) == row ? dy : Away - each.Bounds.Top;
        each.Bounds.Offset(0, shift);
        for (int i = each.StartIndex; i <= each.FinishIndex; ++i)
            FPages[static_cast<size_t>(i)].FBounds.Offset(0, shift);
    }
    FContentHeight = shown.Bounds.Bottom + FAbsoluteIndentRight;
    ClampScrollPosition();
}

int TCustomPreview::RowStepTarget(int step) const
{
    const int row = GetPageRow(GetCurrentPageIndex());
    const int target = row + step;
    if (row < 0 || target < 0 || target >= static_cast<int>(FRows.size()))
        return step > 0 ? GetPageCount() : -1;
    return FRows[static_cast<size_t>(target)].StartIndex;
}

void TCustomPreview::ClampScrollPosition()
{
    FLeft = std::clamp(FLeft, 0, GetMaxLeft());
    FTop = std::clamp(FTop, 0, GetMaxTop());
}

void TCustomPreview::SetLeftTop(TViewerPoint point)
{
    // Callers may pass positions outside the range; GoToLastPage relies on this when it asks for
    // INT_MAX.
    point.X = std::clamp(point.X, 0, GetMaxLeft());
    point.Y = std::clamp(point.Y, 0, GetMaxTop());
    if (point.X == FLeft && point.Y == FTop)
        return;
    FLeft = point.X;
    FTop = point.Y;
    if (FUpdateCount > 0) {
        FLayoutPending = true;
        return;
    }
    Layout(true);
    if (!FScrollLocked)
        ScrollPositionChanged();
}

// Moves the view without ScrollPositionChanged, so no scrolling view state is stored, yet the
// current page still follows the new position.
void TCustomPreview::SetLeftTopLocked(TViewerPoint point)
{
    FScrollLocked = true;
    SetLeftTop(point);
    FScrollLocked = false;
    UpdateCurrentPageFromScroll();
}

void TCustomPreview::ScrollPositionChanged()
{
    UpdateCurrentPageFromScroll();
    StoreViewState(vsctScrolling);
}

bool TCustomPreview::CanScrollVertically() const
{
    return FContentHeight > FClientHeight;
}

bool TCustomPreview::CanScrollHorizontally() const
{
    // A single column of whole pages does not scroll sideways, whatever the content width.
    if (FZoomMode == pzmPages && FPageXCount == 1)
        return false;
    return FContentWidth > FClientWidth;
}

void TCustomPreview::UpdateCurrentPageFromScroll()
{
    const TViewerRect client = GetClientBounds();
    int index = GetPageCount();
    for (int i = 0; i < GetPageCount(); ++i) {
        const TViewerRect& bounds = FPages[static_cast<size_t>(i)].FBounds;
        if (bounds.Intersects(client) && 2 * bounds.Bottom >= FClientHeight) {
            index = i;
            break;
        }
    }
    // Scrolling within the one row shown never leaves it.
    if (!FLayout.Continuous && (index >= GetPageCount() || GetPageRow(index) == GetPageRow(FSelPageIndex)))
        return;
    SetSelPageIndex(index);
}

void TCustomPreview::SetSelPageIndex(int index)
{
    index = std::clamp(index, -1, GetPageCount() - 1);
    if (index == FSelPageIndex)
        return;
    const bool otherRow = !FLayout.Continuous && index >= 0 && GetPageRow(index) != GetPageRow(FSelPageIndex);
    FSelPageIndex = index;
    if (otherRow) {
        // Single page: another row is shown, from its top.
        FTop = 0;
        LayoutChanged();
    }
    SelectedPageChanged();
}

void TCustomPreview::ZoomFactorChanged()
{
    if (FOnZoomFactorChanged)
        FOnZoomFactorChanged();
}

void TCustomPreview::ZoomModeChanged()
{
    if (FOnZoomModeChanged)
        FOnZoomModeChanged();
}

void TCustomPreview::SelectedPageChanged()
{
    if (FOnSelectedPageChanged)
        FOnSelectedPageChanged();
}

void TCustomPreview::MakeVisible(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    const TViewerRect bounds = FPages[static_cast<size_t>(index)].FBounds;
    const TViewerRect area = GetPagesArea();
    // A page that shows even in part is left where it is; only one wholly outside the area is
    // brought in.
    if (GetClientBounds().Contains(bounds) || bounds.Intersects(area))
        return;
    const TViewerRect framed =
        bounds.Inflated(FPageBorders.Left, FPageBorders.Top, FPageBorders.Right, FPageBorders.Bottom);
    int dy = 0;
    // Aligns the bottom first, then lets the top win if the page is too tall. With an area from 5
    // to 593, a frame from 700 to 1000 moves by 407; one from 700 to 1500 would by 907 end up with
    // its top at -207, so it moves by 695 and starts at 5.
    if (framed.Bottom > area.Bottom)
        dy = framed.Bottom - area.Bottom;
    if (framed.Top - dy < area.Top)
        dy = framed.Top - area.Top;
    // Only the vertical position moves; the horizontal one is kept.
    SetLeftTop({FLeft, FTop + dy});
}

void TCustomPreview::ScrollToPage(int index)
{
    if (index < 0 || index >= GetPageCount())
        return;
    // Single page: the page's row is laid out first.
    if (!FLayout.Continuous)
        SetSelPageIndex(index);
    const TViewerRect& bounds = FPages[static_cast<size_t>(index)].FBounds;
    SetLeftTop({FLeft, FTop + bounds.Top - FPageBorders.Top - GetPagesArea().Top});
}

// Moving to another page brings that page's top to the top of the view, so that paging
// through a document shows each page from its start. The selection is kept on the page asked
// for even when the view cannot scroll that far (the last pages of a document).
void TCustomPreview::GoToFirstPage()
{
    if (FPages.empty())
        return;
    if (GetCurrentPageIndex() == 0)
        SetLeftTop({0, 0});
    else
        ScrollToPage(0);
    // Has to come after the scroll, which picks a current page from the view and would otherwise
    // overwrite this one. The other page moves keep the same order.
    SetSelPageIndex(0);
}

void TCustomPreview::GoToLastPage()
{
    if (FPages.empty())
        return;
    const int last = GetPageCount() - 1;
    // Already on the last page, the view goes to the very end of the content, so that the rest of
    // a tall page can be reached.
    if (GetCurrentPageIndex() == last)
        SetLeftTop({FLeft, INT_MAX});
    else
        ScrollToPage(last);
    SetSelPageIndex(last);
}

void TCustomPreview::GoToNextPage()
{
    if (FPages.empty())
        return;
    const int target = PagesByRows() ? RowStepTarget(1) : GetCurrentPageIndex() + 1;
    if (target >= GetPageCount()) {
        GoToLastPage();
        return;
    }
    ScrollToPage(target);
    SetSelPageIndex(target);
}

void TCustomPreview::GoToPrevPage()
{
    if (FPages.empty())
        return;
    const int target = PagesByRows() ? RowStepTarget(-1) : GetCurrentPageIndex() - 1;
    if (target < 0) {
        GoToFirstPage();
        return;
    }
    ScrollToPage(target);
    SetSelPageIndex(target);
}

bool TCustomPreview::KeyDown(TPreviewKey key, int shift)
{
    if (!HasContent())
        return false;
    if (FOnKeyDown && FOnKeyDown(key, shift))
        return true;
    const bool ctrl = shift & ssCtrl;
    const bool alt = shift & ssAlt;
    const bool shifted = shift & ssShift;
    switch (key) {
    case TPreviewKey::Left:
    case TPreviewKey::Right: {
        const bool forward = key == TPreviewKey::Right;
        if (alt)
            forward ? GoToNextView() : GoToPrevView();
        else if (FZoomFactor <= 100)
            forward ? GoToNextPage() : GoToPrevPage();
        else if (CanScrollHorizontally())
            ScrollBy(forward ? LineScrollStep : -LineScrollStep, 0);
        break;
    }
    case TPreviewKey::Up:
    case TPreviewKey::Down: {
        const bool forward = key == TPreviewKey::Down;
        if (ctrl)
            forward ? GoToNextPage() : GoToPrevPage();
        else
            ScrollVertically(forward ? LineScrollStep : -LineScrollStep);
        break;
    }
    case TPreviewKey::PageUp:
    case TPreviewKey::PageDown: {
        const bool forward = key == TPreviewKey::PageDown;
        if (ctrl) {
            if (CanScrollVertically())
                ScrollBy(0, forward ? 2 * LineScrollStep : -2 * LineScrollStep);
        } else {
            forward ? GoToNextPage() : GoToPrevPage();
        }
        break;
    }
    case TPreviewKey::Home:
        GoToFirstPage();
        break;
    case TPreviewKey::End:
        GoToLastPage();
        break;
    case TPreviewKey::Space: {
        // A screenful less one line, so that the last line read stays in view.
        const int step = std::max(LineScrollStep, FClientHeight - LineScrollStep);
        ScrollVertically(shifted ? -step : step);
        break;
    }
    case TPreviewKey::Plus:
    case TPreviewKey::Minus:
        // The main keyboard's keys zoom whatever the Shift state: on many layouts the plus
        // itself needs Shift.
        if (!ctrl)
            return false;
        key == TPreviewKey::Plus ? ZoomIn() : ZoomOut();
        break;
    case TPreviewKey::KeypadPlus:
    case TPreviewKey::KeypadMinus: {
        const bool plus = key == TPreviewKey::KeypadPlus;
        if (ctrl && shifted)
            plus ? RotateClockwise() : RotateCounterclockwise();
        else if (ctrl)
            plus ? ZoomIn() : ZoomOut();
        else
            return false;
        break;
    }
    default:
        return false;
    }
    MakeVisible(GetCurrentPageIndex());
    return true;
}

void TCustomPreview::MouseWheel(TViewerPoint angleDelta, TViewerPoint pixelDelta, int shift, TViewerPoint pointer)
{
    if (!HasContent())
        return;
    if (shift & ssCtrl) {
        // High-resolution wheels send parts of a notch; a zoom step is made per whole notch.
        const int delta = std::clamp(angleDelta.Y != 0 ? angleDelta.Y : angleDelta.X, -WheelDelta, WheelDelta);
        if (delta == 0)
            return;
        if ((delta > 0) != (FWheelZoomAccumulator > 0) && FWheelZoomAccumulator != 0)
            FWheelZoomAccumulator = 0;
        FWheelZoomAccumulator += delta;
        if (std::abs(FWheelZoomAccumulator) >= WheelDelta) {
            const bool in = FWheelZoomAccumulator > 0;
            FWheelZoomAccumulator = 0;
            SetZoomFactorAt(FZoomFactor + (in ? FZoomStep : -FZoomStep), pointer);
        }
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now - FLastWheelTime > WheelBurstPause)
        FWheelTurnedPage = false;
    FLastWheelTime = now;
    if (pixelDelta.X != 0 || pixelDelta.Y != 0) {
        // A touchpad reports the distance itself: the content follows the fingers.
        ScrollBy(-pixelDelta.X, 0);
        WheelScrollVertically(-pixelDelta.Y);
        return;
    }
    Wheel(FWheelAccumulatorY, angleDelta.Y, true);
    Wheel(FWheelAccumulatorX, angleDelta.X, false);
}

void TCustomPreview::Wheel(int& accumulator, int delta, bool vertical)
{
    if (delta == 0)
        return;
    delta = std::clamp(delta, -WheelDelta, WheelDelta);
    if (accumulator != 0 && (delta > 0) != (accumulator > 0))
        accumulator = 0;
    if (FWheelScrollsPages) {
        // A page per whole notch.
        accumulator += delta;
        if (std::abs(accumulator) >= WheelDelta) {
            const int sign = accumulator > 0 ? 1 : -1;
            accumulator = 0;
            WheelStep(vertical, sign);
        }
        return;
    }
    // Touchpads and free-spinning wheels report small parts of a notch many times a second.
    // Each part scrolls its share of a notch's distance at once, so the view glides instead of
    // jumping a whole notch at a time; the remainder below a pixel is kept (in 1/120 pixel).
    accumulator += delta * FWheelScrollLines * LineScrollStep;
    const int pixels = accumulator / WheelDelta;
    accumulator -= pixels * WheelDelta;
    if (vertical)
        WheelScrollVertically(-pixels);
    else
        ScrollBy(-pixels, 0);
}

void TCustomPreview::WheelStep(bool vertical, int sign)
{
    // Turning the wheel away from the user (a positive delta) moves toward the start.
    const int page = vertical ? FClientHeight : FClientWidth;
    const int distance = FWheelScrollsPages ? page : FWheelScrollLines * LineScrollStep;
    if (vertical)
        WheelScrollVertically(-sign * distance);
    else
        ScrollBy(-sign * distance, 0);
}

void TCustomPreview::WheelScrollVertically(int dy)
{
    if (dy != 0 && ScrollVertically(dy, !FWheelTurnedPage))
        FWheelTurnedPage = true;
}

bool TCustomPreview::ScrollVertically(int dy, bool mayTurn)
{
    if (FLayout.Continuous || FRows.empty()) {
        ScrollBy(0, dy);
        return false;
    }
    const int row = GetPageRow(GetCurrentPageIndex());
    const int lastRow = static_cast<int>(FRows.size()) - 1;
    const TPreviewPageStep step =
        PreviewPageStep(FTop, GetMaxTop(), dy, mayTurn && row >= 0 && row < lastRow, mayTurn && row > 0);
    if (step.Turn == pptNext)
        GoToNextPage();
    else if (step.Turn == pptPrev)
        GoToPrevPage();
    SetLeftTop({FLeft, step.Top});
    return step.Turn != pptNone;
}

} // namespace quillan
