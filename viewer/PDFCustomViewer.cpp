/*
 * Keeps one PDF document on show in the page view: it loads and clears the document, moves between
 * its pages and positions, rotates the view, and converts points between page space and client
 * pixels. The document reports loading and unloading through callbacks set in the constructor, and
 * those rebuild the page list. Several changes at once go between BeginUpdate and EndUpdate so
 * that the pages are laid out once, and whatever needs final page bounds runs after EndUpdate.
 * User moves end in StoreViewState, while replays and compound jumps lock the history so that
 * their inner steps leave no entries. Background drawing is stopped before the document or the
 * rotation changes.
 */
#include "PDFCustomViewer.h"

#include "PDFDocumentViewerRenderer.h"
#include "PDFViewerHighlights.h"
#include "PDFViewerSelectionController.h"
#include "PDFViewerTextSearch.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentState.h"
#include "pdf/document/PDFPage.h"
#include "pdf/text/PDFSelection.h"

#include <cmath>
#include <limits>

namespace quillan {

namespace {

// The resolution handed to each page conversion; the zoom is not in it but travels separately
// through DocumentScale.
constexpr float ViewerDpi = 96;

// Wall-clock time, which can step backwards when the system time is set. It is the initial FClock
// and also the fallback when FClock is empty.
int64_t SystemMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The squared distance from the point to the rectangle (0 inside).
long long DistanceSquared(const TViewerRect& rect, TViewerPoint point)
{
    // Right and Bottom lie just outside the rectangle, hence the + 1: with Left 10 and Right 20, X
    // 19 gives 0, X 20 gives 1 and X 7 gives 3.
    const long long dx = point.X < rect.Left ? rect.Left - point.X : (point.X >= rect.Right ? point.X - rect.Right + 1 : 0);
    const long long dy = point.Y < rect.Top ? rect.Top - point.Y : (point.Y >= rect.Bottom ? point.Y - rect.Bottom + 1 : 0);
    // Multiplied as long long, because a difference above 46340 squared no longer fits a 32-bit
    // int and pages can stand far from the client area.
    return dx * dx + dy * dy;
}

} // namespace

TPDFCustomViewer::TPDFCustomViewer(IPDFViewerHost* host) : TPDFDocumentCustomViewer(host), FClock(SystemMilliseconds)
{
    // The callbacks below capture this, so they must not be called once the viewer is being
    // destroyed.
    FDocument->FOnGetPassword = [this](TPDFDocument&, std::string& password) {
        // Counts requests, not successes: a prompt that is refused counts too. LoadFromFile starts
        // the count again at 0.
        ++FPasswordPrompts;
        // A handler set here replaces the host's dialog altogether. With neither handler nor host
        // the answer is false.
        if (FOnGetPassword)
            return FOnGetPassword(password);
        return FHost && FHost->ShowPasswordDialog(password);
    };
    FDocument->FOnLoaded = [this](const TPDFLoadInfo& info) { DocumentLoaded(info); };
    FDocument->FOnUnloaded = [this] { DocumentUnloaded(); };
    FHighlights = std::make_unique<TPDFViewerHighlights>(FDocument.get());
    FHighlights->OnChanged = [this] { InvalidateAll(); };
    FSelectionController = std::make_unique<TPDFViewerSelectionController>(*this);
    FSelectionController->OnSelectionChanged = [this] {
        if (FOnSelectionChanged)
            FOnSelectionChanged();
    };
    FTextSearch = std::make_unique<TPDFViewerTextSearch>(*this);
    FOptionsFindPanel.FOnClearSearch = [this] { FTextSearch->Clear(); };
    // Comes last because it takes a snapshot of the view, with the clock set in the initializer
    // list.
    ClearViewStateHistory();
}

// Detaches the callbacks and stops the renderer while all members still exist. A document
// unloading later, during member destruction, would otherwise call DocumentUnloaded on a viewer
// that is partly gone.
TPDFCustomViewer::~TPDFCustomViewer()
{
    FSelectionController->OnSelectionChanged = nullptr;
    FHighlights->OnChanged = nullptr;
    FRenderer->Clear();
    FDocument->FOnUnloaded = nullptr;
    FDocument->FOnLoaded = nullptr;
}

void TPDFCustomViewer::LoadFromFile(const std::string& fileName)
{
    // A running search reads the document; it is left to finish or be cancelled first.
    if (FTextSearch->IsLocked())
        return;
    // Set before Clear, so that replacing one document by another does not reach
    // FOnDocumentUnloaded.
    FLoading = true;
    FPasswordPrompts = 0;
    Clear();
    // Encloses the update that DocumentLoaded opens, so the pages are laid out once, at the outer
    // EndUpdate.
    BeginUpdate();
    try {
        FDocument->LoadFromFile(fileName);
    } catch (...) {
        EndUpdate();
        // Reset before this Clear, unlike above: after a failed load the host does hear of an
        // unload, since no new document takes the old one's place.
        FLoading = false;
        Clear();
        throw;
    }
    EndUpdate();
    FLoading = false;
    // Returning without an exception is not taken as success; the document itself is asked. By now
    // the update is closed, so the handler finds the pages laid out.
    if (FDocument->GetIsLoaded() && FOnDocumentLoaded)
        FOnDocumentLoaded(TPDFLoadInfo{fileName});
}

void TPDFCustomViewer::DocumentLoaded(const TPDFLoadInfo&)
{
    BeginUpdate();
    // Assigned directly, since SetRotationAngle would rebuild the pages and scroll, which the
    // steps below do anyway.
    FRotationAngle = ra0;
    if (FDocument->GetState())
        FDocument->GetState()->SetRotationAngle(ra0);
    // A new document: the last one's searches, selection and highlights go.
    FSelectionController->Clear();
    FTextSearch->Clear();
    FHighlights->Clear();
    // The pages must exist before the position and the selected page are set, as both refer to the
    // new page list.
    RecreatePages();
    SetLeftTop({0, 0});
    SetSelPageIndex(0);
    EndUpdate();
    // Works even while LoadFromFile's update is still open, because unlike StoreViewState it does
    // not test IsUpdating.
    ClearViewStateHistory();
}

void TPDFCustomViewer::Clear()
{
    if (FTextSearch->IsLocked())
        return;
    // The workers read the document: they stop before it goes.
    FClearing = true;
    FSelectionController->Clear();
    FTextSearch->Clear();
    FHighlights->Clear();
    FRenderer->Clear();
    // The host's last moment with the document still in place, after the viewer's own users of it
    // have been cleared.
    if (FOnClearing)
        FOnClearing();
    FDocument->Clear();
    FClearing = false;
}

void TPDFCustomViewer::DocumentUnloaded()
{
    // The page list keeps unowned pointers to document pages, so it is rebuilt at once, whether or
    // not the host is told.
    RecreatePages();
    if (!FLoading && FOnDocumentUnloaded)
        FOnDocumentUnloaded();
}

void TPDFCustomViewer::SetCurrentPageIndex(int index)
{
    // The inner max keeps the upper bound from being -1 in an empty view, as std::clamp needs low
    // <= high. With 10 pages, 25 becomes 9 and -3 becomes 0.
    SetSelPageIndex(std::clamp(index, 0, std::max(0, GetPageCount() - 1)));
    MakeVisible(GetSelPageIndex());
    StoreViewState(vsctScrolling);
}

void TPDFCustomViewer::GoToPage(int index)
{
    if (!IsDocumentLoaded() || GetPageCount() == 0)
        return;
    index = std::clamp(index, 0, GetPageCount() - 1);
    ScrollToPage(index);
    // Selected after scrolling, so the requested page wins even if the scroll picked another, as
    // it could near the end of a document where the last page cannot reach the top.
    SetSelPageIndex(index);
    StoreViewState(vsctScrolling);
}

void TPDFCustomViewer::SetRotationAngle(TPDFViewRotation angle)
{
    if (angle == FRotationAngle)
        return;
    // Noted before the pages are rebuilt, so that the reader stays on the same page in the new
    // rotation.
    const int page = GetCurrentPageIndex();
    // Workers draw with the rotation they were given; they stop before it changes.
    FRenderer->Clear();
    BeginUpdate();
    FRotationAngle = angle;
    if (FDocument->GetState())
        FDocument->GetState()->SetRotationAngle(angle);
    RecreatePages();
    // Selected inside the update for the layout at EndUpdate, which in single-page mode places
    // only this page's row, and again below, after the scroll.
    SetSelPageIndex(page);
    EndUpdate();
    ScrollToPage(page);
    SetSelPageIndex(page);
    // Called from RestoreViewState this records nothing, because that update is still open.
    StoreViewState(vsctRotation);
}

namespace {

// Folds an angle into the four rotations: -90 becomes 270 and gives raMinus90, 450 becomes 90, and
// 360 becomes 0. Anything that is not a multiple of 90 ends as ra0.
TPDFViewRotation RotationFromDegrees(int degrees)
{
    while (degrees < 0)
        degrees += 360;
    while (degrees > 270)
        degrees -= 360;
    switch (degrees) {
    case 90:
        return raPlus90;
    case 180:
        return ra180;
    case 270:
        return raMinus90;
    default:
        return ra0;
    }
}

} // namespace

void TPDFCustomViewer::RotateClockwise()
{
    // Positive angles turn counterclockwise, so a clockwise turn subtracts: 0 - 90 is folded to
    // 270, which is raMinus90.
    SetRotationAngle(RotationFromDegrees(PDFViewRotationDegrees(FRotationAngle) - 90));
}

void TPDFCustomViewer::RotateCounterclockwise()
{
    SetRotationAngle(RotationFromDegrees(PDFViewRotationDegrees(FRotationAngle) + 90));
}

TPDFViewerViewState TPDFCustomViewer::CurrentViewState(TPDFViewerViewStateChangeType changeType) const
{
    TPDFViewerViewState state;
    state.FChangeType = changeType;
    // Never negative: with no page selected it is 0, so an empty view can be recorded as well.
    state.FCurrentPageIndex = GetCurrentPageIndex();
    state.FRotationAngle = FRotationAngle;
    state.FScrollPosition = GetLeftTop();
    state.FTimeStamp = FClock ? FClock() : SystemMilliseconds();
    state.FZoomFactor = GetZoomFactor();
    state.FZoomMode = GetZoomMode();
    return state;
}

void TPDFCustomViewer::StoreViewState(TPDFViewerViewStateChangeType changeType)
{
    if (IsUpdating())
        return;
    FHistory.Add(CurrentViewState(changeType));
}

void TPDFCustomViewer::ClearViewStateHistory()
{
    FHistory.Clear(CurrentViewState(vsctNone));
}

// Replays a recorded view with the history locked, so that going back does not itself add entries.
// Rotation, zoom and page share one update and hence one layout.
void TPDFCustomViewer::RestoreViewState(const TPDFViewerViewState& state)
{
    FHistory.Lock();
    BeginUpdate();
    SetRotationAngle(state.FRotationAngle);
    SetZoomFactor(state.FZoomFactor);
    SetSelPageIndex(state.FCurrentPageIndex);
    EndUpdate();
    // Must follow EndUpdate: the position is clamped to the scroll range, and a place far down at
    // zoom 400 would be cut short by the range of a smaller zoom.
    SetLeftTop(state.FScrollPosition);
    SetZoomMode(state.FZoomMode);
    // Repeated because the scroll and the zoom mode can change the current page after it was first
    // set.
    SetSelPageIndex(state.FCurrentPageIndex);
    FHistory.Unlock();
}

void TPDFCustomViewer::GoToPrevView()
{
    if (FHistory.GoBack())
        RestoreViewState(*FHistory.GetCurrent());
}

void TPDFCustomViewer::GoToNextView()
{
    if (FHistory.GoForward())
        RestoreViewState(*FHistory.GetCurrent());
}

void TPDFCustomViewer::ShowDocumentPosition(const TPDFTarget& target)
{
    if (!IsDocumentLoaded() || !target.IsValid() || target.FPageIndex < 0 || target.FPageIndex >= GetPageCount() ||
        !GetDocumentPage(target.FPageIndex))
        return;
    const int page = target.FPageIndex;
    // Where the reader was is kept apart from the jump, however recent the last scroll,
    // unless the history holds it already.
    TPDFViewerViewState origin = CurrentViewState(vsctNone);
    const TPDFViewerViewState* recorded = FHistory.GetCurrent();
    // Takes over the recorded type so that a difference in type alone does not count as having
    // moved.
    if (recorded)
        origin.FChangeType = recorded->FChangeType;
    if (!recorded || !origin.IsEqual(*recorded)) {
        origin.FChangeType = vsctNone;
        FHistory.Add(origin);
    }
    FHistory.Lock();
    BeginUpdate();
    // The target's zoom is a ratio: 1.5 sets 150. The limit is applied before the cast, since a
    // huge value would not fit an int. A zero, negative, infinite or invalid zoom keeps the
    // present factor.
    if (PDFIsValidNumber(target.FZoom) && target.FZoom > 0 && std::isfinite(target.FZoom))
        SetZoomFactor(static_cast<int>(std::trunc(std::min(target.FZoom * 100, double(GetMaxZoomFactor())))));
    SetSelPageIndex(page);
    EndUpdate();

    // The place in the page's space, whose origin is the crop box's lower-left corner.
    const TRectF crop = GetDocumentPage(page)->GetBounds();
    // The box's corners may come in either order, hence the absolute sizes here and the minima
    // below.
    const float width = std::fabs(crop.Right - crop.Left), height = std::fabs(crop.Top - crop.Bottom);
    const float left = std::min(crop.Left, crop.Right), bottom = std::min(crop.Top, crop.Bottom);
    const bool hasX = target.FMode == tmXYZ && PDFIsValidNumber(target.FX);
    const bool hasY = target.FMode == tmXYZ && PDFIsValidNumber(target.FY);
    // With the crop corner at (20, 30), a target of (120, 730) becomes (100, 700). A missing Y
    // becomes the page height, which is the top edge because Y grows upwards.
    const float x = hasX ? float(target.FX) - left : 0;
    const float y = hasY ? float(target.FY) - bottom : height;
    // Modes other than tmXYZ take the whole page, so the view goes to its top-left corner.
    const TRectF area = target.FMode == tmXYZ ? TRectF{x, y, x + 1, y - 1} : TRectF{0, height, width, 0};
    // Needs the layout done by EndUpdate, as it reads the page's bounds at the new zoom.
    const TRectF onScreen = DocumentToViewer(page, area);
    const TViewerPoint now = GetLeftTop();
    // An XYZ target without a left keeps the horizontal position.
    const int newLeft = target.FMode == tmXYZ && !hasX ? now.X : now.X + static_cast<int>(std::floor(onScreen.Left));
    // The converted place is relative to the client area, so the present scroll position is added:
    // at 500, a top of 240.7 leads to 740. SetLeftTop clamps the result.
    SetLeftTop({newLeft, now.Y + static_cast<int>(std::floor(onScreen.Top))});
    // Unlocked before storing, so that the destination becomes an entry of its own after the
    // origin.
    FHistory.Unlock();
    StoreViewState(vsctScrolling);
}

TPointF TPDFCustomViewer::DocumentScale() const
{
    const float s = static_cast<float>(GetZoomFactor()) / 100.0f;
    return {s, s};
}

// The bounds already include the scroll position, so whatever is converted with them holds only
// until the next scroll, zoom or layout.
TRectF TPDFCustomViewer::PageScreenBounds(int page) const
{
    const TViewerRect& b = GetPage(page).FBounds;
    return {float(b.Left), float(b.Top), float(b.Right), float(b.Bottom)};
}

TPointF TPDFCustomViewer::DocumentToViewer(int page, TPointF point) const
{
    // The index is tested first because GetPage throws on one out of range; callers get
    // PDFInvalidValue coordinates instead.
    if (page < 0 || page >= GetPageCount() || !GetDocumentPage(page))
        return {float(PDFInvalidValue), float(PDFInvalidValue)};
    return GetDocumentPage(page)->ToUserSpace(point, {ViewerDpi, ViewerDpi}, FRotationAngle,
                                                      PageScreenBounds(page), DocumentScale());
}

TRectF TPDFCustomViewer::DocumentToViewer(int page, const TRectF& rect) const
{
    const float invalid = float(PDFInvalidValue);
    if (page < 0 || page >= GetPageCount() || !GetDocumentPage(page))
        return {invalid, invalid, invalid, invalid};
    return GetDocumentPage(page)->ToUserSpace(rect, {ViewerDpi, ViewerDpi}, FRotationAngle,
                                                      PageScreenBounds(page), DocumentScale());
}

TPointF TPDFCustomViewer::ViewerToDocument(int page, TPointF point) const
{
    if (page < 0 || page >= GetPageCount() || !GetDocumentPage(page))
        return {float(PDFInvalidValue), float(PDFInvalidValue)};
    return GetDocumentPage(page)->FromUserSpace(point, {ViewerDpi, ViewerDpi}, FRotationAngle,
                                                    PageScreenBounds(page), DocumentScale());
}

TRectF TPDFCustomViewer::ViewerToDocument(int page, const TRectF& rect) const
{
    const float invalid = float(PDFInvalidValue);
    if (page < 0 || page >= GetPageCount() || !GetDocumentPage(page))
        return {invalid, invalid, invalid, invalid};
    return GetDocumentPage(page)->FromUserSpace(rect, {ViewerDpi, ViewerDpi}, FRotationAngle,
                                                    PageScreenBounds(page), DocumentScale());
}

// Off the pages the result still names the nearest page, with hcBackground set and a PagePoint
// that may lie outside that page. PageIndex alone therefore does not tell that a page was hit;
// hcPageArea does.
TPDFViewerHitTest TPDFCustomViewer::HitTest(TViewerPoint point) const
{
    TPDFViewerHitTest result;
    if (!IsDocumentLoaded() || GetPageCount() == 0)
        return result;
    int page = -1;
    for (int i = 0; i < GetPageCount(); ++i) {
        if (GetPage(i).FBounds.Contains(point)) {
            page = i;
            break;
        }
    }
    const bool onPage = page >= 0;
    if (!onPage) {
        result.HitCodes |= hcBackground;
        long long best = std::numeric_limits<long long>::max();
        page = 0;
        for (int i = 0; i < GetPageCount(); ++i) {
            const long long distance = DistanceSquared(GetPage(i).FBounds, point);
            // Strictly less, so of two equally near pages the earlier one is taken.
            if (distance < best) {
                best = distance;
                page = i;
            }
        }
    }
    result.PageIndex = page;
    result.PagePoint = ViewerToDocument(page, TPointF{float(point.X), float(point.Y)});
    if (onPage) {
        result.HitCodes |= hcPageArea;
        // While zooming the page bitmaps are stretched previews: no objects are looked for.
        if (!IsZooming())
            result.HitCodes |= HitTestObjects(page, result.PagePoint);
    }
    // Tested off the pages too, with the nearest page's coordinates.
    if (FSelectionController->HitAtSelection({page, result.PagePoint}))
        result.HitCodes |= hcSelectionFrame;
    return result;
}

TPDFAnnotationHit TPDFCustomViewer::FindLinkAt(int page, TPointF pagePoint) const
{
    if (!IsDocumentLoaded() || page < 0 || page >= GetPageCount() || !GetDocumentPage(page))
        return {};
    TPDFPage& documentPage = *GetDocumentPage(page);
    // Page space starts at the crop box's corner; annotations are placed in the page's user space.
    const TRectF crop = documentPage.GetBounds();
    // The reverse of the shift in ShowDocumentPosition: with the crop corner at (20, 30), page
    // point (100, 700) is looked up at (120, 730).
    const TPointF user{pagePoint.X + std::min(crop.Left, crop.Right), pagePoint.Y + std::min(crop.Top, crop.Bottom)};
    TPDFAnnotationHit hit = PDFFindAnnotationAt(documentPage, user);
    // Judges only the one annotation found: if that is of another kind or has no operation, the
    // result is empty.
    return hit.HitCode == hcHyperlink && hit.GetHasOperation() ? hit : TPDFAnnotationHit{};
}

// Gives a single code, the first that fits: a link wins over text and text over an image. While
// the page's content is not available only links are found, so the same point may give a different
// answer later.
int TPDFCustomViewer::HitTestObjects(int page, TPointF point) const
{
    if (FindLinkAt(page, point).IsValid())
        return hcHyperlink;
    // The lookup never waits for a page that a worker is drawing.
    TPDFRecognizedContentPtr content = PDFGetPageContent(*FDocument, page, false);
    if (!content)
        return 0;
    if (TPDFSelectionUtils::FindLineAt(*content, point, static_cast<float>(GetZoomFactor()) / 100.0f))
        return hcText;
    return content->FindImage(point) ? hcImage : 0;
}

// The areas are in client pixels for the present scroll position and zoom. The list is empty when
// the content cannot be had without waiting.
std::vector<TRectF> TPDFCustomViewer::ImageAreas(int page) const
{
    std::vector<TRectF> areas;
    if (!IsDocumentLoaded() || page < 0 || page >= GetPageCount())
        return areas;
    if (TPDFRecognizedContentPtr content = PDFGetPageContent(*FDocument, page, false))
        for (const TPDFImagePtr& image : content->GetImages())
            areas.push_back(DocumentToViewer(page, image->FBounds));
    return areas;
}

bool TPDFCustomViewer::KeyDown(TPreviewKey key, int shift)
{
    // Keys are swallowed, not passed on, while a search holds the viewer.
    if (FTextSearch->IsLocked())
        return true;
    if (!IsDocumentLoaded())
        return TPDFDocumentCustomViewer::KeyDown(key, shift);
    if (FOnKeyDown && FOnKeyDown(key, shift))
        return true;
    // The selection sees the key before the base class does, so a key it uses does not also
    // navigate.
    if (FSelectionController->KeyDown(key, shift))
        return true;
    // An exact comparison: Ctrl+Shift+A is not taken here and goes on to the base class.
    if (shift == ssCtrl && key == TPreviewKey::A) {
        FSelectionController->SelectAll();
        return true;
    }
    if (shift == ssCtrl && key == TPreviewKey::C) {
        FSelectionController->CopyToClipboard();
        return true;
    }
    // The host has seen the key already.
    auto host = std::move(FOnKeyDown);
    const bool used = TPDFDocumentCustomViewer::KeyDown(key, shift);
    FOnKeyDown = std::move(host);
    return used;
}

bool TPDFCustomViewer::FindNext()
{
    const std::string& text = FOptionsFindPanel.GetSearchString();
    if (!IsDocumentLoaded() || text.find_first_not_of(" \t\r\n") == std::string::npos || FTextSearch->IsLocked())
        return false;
    FTextSearch->Find(text, FOptionsFindPanel.GetSearchOptions(), FOptionsFindPanel.GetHighlightSearchResults());
    // True means that a search was handed over, not that anything was found; blank text gives
    // false.
    return true;
}

void TPDFCustomViewer::SetFindPanelVisible(bool value)
{
    if (value == FFindPanelVisible)
        return;
    FFindPanelVisible = value;
    if (!FHighlights->IsEmpty())
        InvalidateAll();
}

void TPDFCustomViewer::MakeDocumentRectVisible(int page, const TRectF& rect, bool centered)
{
    if (page < 0 || page >= GetPageCount())
        return;
    // One page at a time: the page is shown first.
    if (!GetLayout().Continuous)
        SetSelPageIndex(page);
    // Converted after the page is selected, since in single-page mode the rows of other pages
    // stand far outside the client area.
    const TRectF r = DocumentToViewer(page, rect);
    const float left = std::min(r.Left, r.Right), right = std::max(r.Left, r.Right);
    const float top = std::min(r.Top, r.Bottom), bottom = std::max(r.Top, r.Bottom);
    const TViewerRect client = GetClientBounds();
    // The small tolerance absorbs float rounding, so a rectangle flush with an edge causes no
    // scroll and no history entry.
    const bool inside = left >= client.Left - 0.001f && right <= client.Right + 0.001f && top >= client.Top - 0.001f &&
                        bottom <= client.Bottom + 0.001f;
    if (inside)
        return;
    int dx = 0, dy = 0;
    if (centered) {
        // Moves the rectangle's middle to the view's middle: 900 to 1000 in a view 800 wide gives
        // 950 - 400 = 550.
        dx = static_cast<int>(std::lround((left + right) / 2 - client.Width() / 2.0));
        dy = static_cast<int>(std::lround((top + bottom) / 2 - client.Height() / 2.0));
        // A rectangle already in view along one axis stays where it is on that axis.
        if (left >= client.Left && right <= client.Right)
            dx = 0;
        if (top >= client.Top && bottom <= client.Bottom)
            dy = 0;
    } else {
        // The smallest move that brings the edge in, rounded outwards: a right edge at 850.2 in a
        // view 800 wide gives 851 - 800 = 51. A rectangle sticking out on both sides is aligned by
        // its left edge, and likewise by its top.
        if (left < client.Left)
            dx = static_cast<int>(std::floor(left)) - client.Left;
        else if (right > client.Right)
            dx = static_cast<int>(std::ceil(right)) - client.Right;
        if (top < client.Top)
            dy = static_cast<int>(std::floor(top)) - client.Top;
        else if (bottom > client.Bottom)
            dy = static_cast<int>(std::ceil(bottom)) - client.Bottom;
    }
    const TViewerPoint leftTop = GetLeftTop();
    // Keeps the scroll itself out of the history; the move is recorded once below, as
    // vsctSelecting.
    FHistory.Lock();
    SetLeftTopLocked({leftTop.X + dx, leftTop.Y + dy});
    FHistory.Unlock();
    StoreViewState(vsctSelecting);
}

bool TPDFCustomViewer::CanPrint() const
{
    // The document's permission is asked only once one is loaded; without a document the answer is
    // false.
    return IsDocumentLoaded() && FDocument->GetAllowPrinting();
}

bool TPDFCustomViewer::CanExtractContent() const
{
    return IsDocumentLoaded() && FDocument->GetAllowContentExtraction();
}

} // namespace quillan
