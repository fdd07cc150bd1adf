/*
 * Keeps the viewer's single selection, of text or of an image, together with the text caret, and
 * changes them on mouse, keyboard and program commands. A press records the anchors and
 * in-progress flags, moves recompute the selection from anchor to pointer, and the release
 * finishes the gesture and resets that state. The selection is replaced only through SetSelection,
 * which skips repeats, repaints and notifies. Copying reads the selection back as text, or renders
 * the page again and cuts out the image.
 */
#include "PDFViewerSelectionController.h"

#include "PDFCustomViewer.h"
#include "PDFViewerPageRenderer.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace quillan {

namespace {

// A steady clock is not moved by changes to the system time. Its starting point is arbitrary, so
// only differences between two readings mean anything.
int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Page space has y pointing up, so Top becomes the larger y. In the order left, top, right,
// bottom, {10, 5, 2, 20} becomes {2, 20, 10, 5}.
TRectF Normalized(const TRectF& r)
{
    return {std::min(r.Left, r.Right), std::max(r.Top, r.Bottom), std::max(r.Left, r.Right), std::min(r.Top, r.Bottom)};
}

// Device rectangles: Top the smaller y.
TRectF DeviceNormalized(const TRectF& r)
{
    return {std::min(r.Left, r.Right), std::min(r.Top, r.Bottom), std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)};
}

// Both inputs must already be ordered as device rectangles. Edges that merely touch do not count:
// x ranges 0 to 10 and 10 to 20 give left 10 and right 10, hence false. The result is written even
// then, so it is usable only after true.
bool Intersect(const TRectF& a, const TRectF& b, TRectF& result)
{
    result = {std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right), std::min(a.Bottom, b.Bottom)};
    return result.Left < result.Right && result.Top < result.Bottom;
}

// Works in page space and orders both rectangles itself. Unlike Intersect it counts touching
// edges, so a rectangle without width can still meet a character's box.
bool Intersects(const TRectF& userA, const TRectF& userB)
{
    const TRectF a = Normalized(userA), b = Normalized(userB);
    return a.Left <= b.Right && b.Left <= a.Right && a.Bottom <= b.Top && b.Bottom <= a.Top;
}

} // namespace

QString PDFClipboardText(QString text)
{
#ifndef Q_OS_WIN
    // Windows keeps the CR LF pairs; on other platforms each pair becomes a single line feed.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
#endif
    return text;
}

// ---------------------------------------------------------------------------------------
// TPDFViewerClickController

int TPDFViewerClickController::Click(TPDFMouseButton button, TViewerPoint point, int64_t milliseconds)
{
    // The series ends one double-click time after its first press.
    if (FSeriesStart >= 0 && milliseconds - FSeriesStart > FInterval) {
        // A start of -1 means no series is running. With an interval of 500, presses at 0, 200 and
        // 400 count 1, 2, 3, and one at 600 starts again at 1, although only 200 passed since the
        // last.
        FClickCount = 0;
        FSeriesStart = -1;
    }
    FClickCount = button == FLastButton ? FClickCount + 1 : 1;
    // The pointer must not have moved at all between presses. A fifth press counts as a new single
    // click, so the result runs from 1 to 4.
    if (!(point == FLastClickPoint) || FClickCount >= 5)
        FClickCount = 1;
    // Only the first press sets the start, which is why the interval covers the whole series and
    // not the gap between two presses.
    if (FClickCount == 1)
        FSeriesStart = milliseconds;
    FLastButton = button;
    FLastClickPoint = point;
    return FClickCount;
}

// ---------------------------------------------------------------------------------------
// TPDFViewerSelectionController

TPDFViewerSelectionController::TPDFViewerSelectionController(TPDFCustomViewer& viewer)
    : FClock(SteadyMilliseconds), FViewer(viewer)
{
}

TPDFViewerSelectionController::~TPDFViewerSelectionController() = default;

TPDFDocument& TPDFViewerSelectionController::Document() const
{
    return FViewer.GetDocument();
}

// The zoom is a percentage, so 150 gives 1.5. The text hit tests receive this factor along with
// the point.
float TPDFViewerSelectionController::Scale() const
{
    return static_cast<float>(FViewer.GetZoomFactor()) / 100.0f;
}

TPDFPosition TPDFViewerSelectionController::PositionAt(TViewerPoint point, int* hitCodes) const
{
    const TPDFViewerHitTest hit = FViewer.HitTest(point);
    if (hitCodes)
        *hitCodes = hit.HitCodes;
    return {hit.PageIndex, hit.PagePoint};
}

bool TPDFViewerSelectionController::IsImageSelection() const
{
    return FSelection && FSelection->GetHitCode() == PDFImageSelectionHitCode;
}

bool TPDFViewerSelectionController::HitAtSelection(const TPDFPosition& position) const
{
    return FSelection && FSelection->Contains(position);
}

// No notification goes out while the hand tool is active, although the selection itself may still
// change.
void TPDFViewerSelectionController::SelectionChanged()
{
    if (OnSelectionChanged && !FViewer.GetHandTool())
        OnSelectionChanged();
}

void TPDFViewerSelectionController::SetSelection(std::unique_ptr<TPDFCustomSelection> selection)
{
    // Dropping an equal selection avoids a repaint and a notification for every mouse move that
    // ends on the same character.
    if (selection && selection->Same(FSelection.get()))
        return;
    if (!selection && !FSelection)
        return;
    // The previous selection is destroyed here, so pointers obtained from FSelection earlier must
    // not be used after this call.
    FSelection = std::move(selection);
    FViewer.InvalidateAll();
    SelectionChanged();
}

void TPDFViewerSelectionController::SetTextSelection(const std::vector<TPDFPageTextRange>& ranges)
{
    // A single invalid range rejects the whole list. An empty or rejected list clears the
    // selection, which Select relies on when it finds no text.
    const bool valid = !ranges.empty() &&
                       std::all_of(ranges.begin(), ranges.end(), [](const TPDFPageTextRange& r) { return r.IsValid(); });
    if (!valid) {
        SetSelection(nullptr);
        return;
    }
    SetSelection(std::make_unique<TPDFTextSelection>(&Document(), ranges));
}

// Ends any drag and removes caret and selection, but leaves FStartSelectionPosition and
// FSelectedImage alone; NewSelection and MouseUp count on that.
void TPDFViewerSelectionController::Clear()
{
    FTextInProgress = false;
    FImageInProgress = false;
    HideCaret();
    SetSelection(nullptr);
}

void TPDFViewerSelectionController::SetCaretBrowsing(bool value)
{
    if (value == FCaretBrowsing)
        return;
    FCaretBrowsing = value;
    FCaretShown = value;
    // Turned on without a caret, browsing starts at the current page's first character.
    if (value && !FCaret.IsValid() && FViewer.IsDocumentLoaded())
        MoveCaretTo({FViewer.GetCurrentPageIndex(), {1, 0}});
    if (IsCaretShown())
        MakeCaretVisible();
    FViewer.InvalidateAll();
}

void TPDFViewerSelectionController::HideCaret()
{
    FCaretShown = false;
    // The caret is dropped and the view repainted only if there was something to remove.
    if (FCaret.Position.IsValid() || FCaret.ViewData.Height > 0) {
        FCaret = TPDFDocumentCaret::Invalid();
        FViewer.InvalidateAll();
    }
}

void TPDFViewerSelectionController::SetCaret(const TPDFDocumentCaret& caret)
{
    // An unchanged caret causes no repaint, so callers may set it freely during a drag.
    if (caret.Same(FCaret))
        return;
    FCaret = caret;
    FViewer.InvalidateAll();
}

void TPDFViewerSelectionController::MoveCaretTo(const TPDFTextPosition& position)
{
    SetCaret(TPDFDocumentCaret::Create(Document(), position));
}

// ---- mouse ------------------------------------------------------------------------------

void TPDFViewerSelectionController::MouseDown(TPDFMouseButton button, int shift, TViewerPoint point)
{
    if (!FViewer.IsDocumentLoaded())
        return;
    // The press is counted before its place is examined, so presses outside the page area belong
    // to the series too. A clock set in FClock takes precedence over the system's steady clock.
    const int clickCount = FClickController.Click(button, point, FClock ? FClock() : SteadyMilliseconds());
    int hitCodes = 0;
    const TPDFPosition position = PositionAt(point, &hitCodes);
    const bool onSelection = HitAtSelection(position);
    // Only a left press on the page area, off any link and without the hand tool, starts a
    // selection gesture. Any other press clears the selection unless it falls on it, so a right
    // press on selected text leaves it there for a menu.
    if (button == mbLeft && (hitCodes & hcPageArea) && !(hitCodes & hcHyperlink) && !FViewer.GetHandTool()) {
        FGestureClickCount = clickCount;
        Gesture(position, hitCodes, shift, clickCount);
    } else if (!onSelection) {
        Clear();
    }
}

void TPDFViewerSelectionController::Gesture(const TPDFPosition& position, int hitCodes, int shift, int clickCount)
{
    const bool onSelection = HitAtSelection(position);
    // Text lying over an image wins: the press counts as on the image only where no text was hit.
    const bool onImage = (hitCodes & hcImage) && !(hitCodes & hcText);
    // Multiple clicks are handled before the test for an existing selection, since the second
    // press of a double click may fall on what is already selected.
    if (!onImage && clickCount >= 2) {
        SelectWordLinePage(position, clickCount);
        return;
    }
    // A press on the selection changes nothing yet. MouseUp starts a new selection if the pointer
    // stayed near the press; after a longer drag the old one remains.
    if (onSelection) {
        FStartSelectionPosition = position;
        return;
    }
    // With Shift the anchor in FStartTextPosition is kept and the text between it and the pointer
    // is selected at once.
    if (!onImage && (shift & ssShift)) {
        FStartSelectionPosition = position;
        FTextInProgress = true;
        UpdateTextSelector(position);
        return;
    }
    NewSelection(position);
}

void TPDFViewerSelectionController::NewSelection(const TPDFPosition& position)
{
    FStartSelectionPosition = position;
    Clear();
    // Text is tried first. Only when no text position is found near the press does the search for
    // an image begin.
    if (!position.IsValid() || StartTextSelector(position))
        return;
    FImageStartPosition = position;
    // The old image is forgotten before the lookup, so a press on an empty place cannot go on with
    // the previous one.
    FSelectedImage = nullptr;
    FSelectedImagePageIndex = -1;
    if (TPDFRecognizedContentPtr content = PDFGetPageContent(Document(), position.PageIndex)) {
        FSelectedImage = content->FindImage(position.Point);
        if (FSelectedImage)
            FSelectedImagePageIndex = position.PageIndex;
    }
    FImageInProgress = FSelectedImage != nullptr;
}

// Returns true when the press found a text position, which then becomes both anchor and caret.
// Otherwise it resets the starting point, removes the caret and returns false, so that
// NewSelection can look for an image.
bool TPDFViewerSelectionController::StartTextSelector(const TPDFPosition& position)
{
    TPDFRecognizedContentPtr content = PDFGetPageContent(Document(), position.PageIndex);
    const TPDFPageTextPosition start =
        content ? TPDFSelectionUtils::FindStartTextPosition(*content, position.Point, Scale()) : TPDFPageTextPosition::Invalid();
    if (!start.IsValid()) {
        FTextInProgress = false;
        FStartPageIndex = -1;
        FStartPoint = {};
        if (FCaret.IsValid())
            SetCaret(TPDFDocumentCaret::Invalid());
        return false;
    }
    FTextInProgress = true;
    FStartPageIndex = position.PageIndex;
    FStartPoint = position.Point;
    FStartTextPosition = {position.PageIndex, start};
    MoveCaretTo(FStartTextPosition);
    // Clear has switched the caret off before this. Outside caret browsing it stays hidden, but
    // its position is kept so that Shift with an arrow key can extend from it.
    FCaretShown = FCaretBrowsing;
    SetSelection(nullptr);
    return true;
}

// Two clicks select the word, three the line and four the whole page, the last only when the
// pointer is at text.
void TPDFViewerSelectionController::SelectWordLinePage(const TPDFPosition& position, int clickCount)
{
    if (!position.IsValid() || position.PageIndex >= Document().GetPageCount())
        return;
    TPDFPage* page = FViewer.GetDocumentPage(position.PageIndex);
    if (!page)
        return;
    TPDFPageTextRange range;
    bool clear = false;
    // The page's lock is waited for: a worker drawing the page finishes first.
    page->LockAndExecute(
        [&] {
            // The function run under the lock only fills range and clear; the selection is changed
            // after LockAndExecute has returned.
            TPDFRecognizedContentPtr content = PDFGetPageContent(Document(), position.PageIndex);
            if (!content)
                return;
            if (clickCount == 2) {
                range = TPDFSelectionUtils::GetWordRange(*content, position.PageIndex, position.Point, Scale());
            } else if (clickCount == 3) {
                range = TPDFSelectionUtils::GetLineRange(*content, position.PageIndex, position.Point, Scale());
                // Only a triple click that finds no line clears the selection; a double or fourth
                // click that finds nothing leaves it unchanged.
                clear = !range.IsValid();
            } else if (TPDFSelectionUtils::FindStartTextPosition(*content, position.Point, Scale()).IsValid()) {
                range = TPDFPageTextRange::CreateWholePage(position.PageIndex);
            }
        },
        false);
    if (range.IsValid()) {
        // The anchor moves to the start of the new range, so a later Shift click or Shift key
        // extends from there.
        FStartTextPosition = {range.PageIndex, range.StartPosition};
        SetTextSelection({range});
    } else if (clear) {
        SetSelection(nullptr);
    }
}

void TPDFViewerSelectionController::MouseMove(bool leftHeld, int, TViewerPoint point)
{
    // An invalid start position means no gesture is running: either no press began one, or MouseUp
    // has already ended it.
    if (!leftHeld || !FViewer.IsDocumentLoaded() || !FStartSelectionPosition.IsValid())
        return;
    int hitCodes = 0;
    const TPDFPosition position = PositionAt(point, &hitCodes);
    // After a double click a slight movement must not replace the selected word by a drag range,
    // so the update runs only over an image or during an image drag.
    if (FGestureClickCount < 2 || (hitCodes & hcImage) || FImageInProgress)
        UpdateSelection(position);
}

void TPDFViewerSelectionController::UpdateSelection(const TPDFPosition& position)
{
    // The image selector returns true whenever an image was pressed, even if it changed nothing,
    // which keeps the text selector out of image drags.
    if (!UpdateImageSelector(position))
        UpdateTextSelector(position);
}

// Selects the whole image or the part inside the dragged rectangle, depending on FImageInProgress
// and on whether the drag has any area.
bool TPDFViewerSelectionController::UpdateImageSelector(const TPDFPosition& position)
{
    if (!FSelectedImage)
        return false;
    const TPDFPosition& start = FImageStartPosition;
    const TPointF pointer = FViewer.DocumentToViewer(FSelectedImagePageIndex, position.Point);
    const TPointF press = FViewer.DocumentToViewer(FSelectedImagePageIndex, start.Point);
    // If pointer and press agree in either direction the drag has no area. During a running drag
    // nothing changes; after MouseUp has dropped FImageInProgress this case selects the whole
    // image.
    if (std::fabs(double(pointer.X) - press.X) < 0.001 || std::fabs(double(pointer.Y) - press.Y) < 0.001) {
        if (!FImageInProgress)
            SetSelection(std::make_unique<TPDFImageSelection>(FSelectedImage, FSelectedImagePageIndex));
        return true;
    }
    if (!FImageInProgress)
        return true;
    // The overlap is computed in view coordinates, where the user draws the rectangle. A drag from
    // (50, 50) to (200, 120) over an image from (100, 100) to (300, 300) leaves (100, 100) to
    // (200, 120).
    const TRectF drag = DeviceNormalized({press.X, press.Y, pointer.X, pointer.Y});
    const TRectF image = DeviceNormalized(FViewer.DocumentToViewer(FSelectedImagePageIndex, FSelectedImage->FBounds));
    TRectF clip;
    // A drag that misses the image keeps the last selection and still counts as handled.
    if (!Intersect(drag, image, clip))
        return true;
    // Converting back can swap the sides, because y runs the other way in page space and the view
    // may be turned, so the rectangle is ordered again.
    const TRectF user = Normalized(FViewer.ViewerToDocument(FSelectedImagePageIndex, clip));
    SetSelection(std::make_unique<TPDFImageSelection>(FSelectedImage, FSelectedImagePageIndex, user));
    return true;
}

bool TPDFViewerSelectionController::CoversPage(const TPDFImage& image, int32_t pageIndex) const
{
    // A scan fills its page, give or take a margin.
    constexpr double ScannedPageShare = 0.8;
    // A page index of -1, or a page that cannot be had, counts as not covered.
    if (pageIndex < 0 || pageIndex >= FViewer.GetPageCount() || !FViewer.GetDocumentPage(pageIndex))
        return false;
    const TSizeF size = FViewer.GetDocumentPage(pageIndex)->GetSize();
    const TRectF bounds = Normalized(image.FBounds);
    // On a page of 600 by 800 the limit is 384000 square units: an image of 580 by 780 has 452400
    // and covers it, one of 400 by 800 has 320000 and does not. A page without area is never
    // covered.
    const double area = (double(bounds.Right) - bounds.Left) * (double(bounds.Top) - bounds.Bottom);
    return double(size.Width) * size.Height > 0 && area >= ScannedPageShare * double(size.Width) * size.Height;
}

// Without a selection the next extension starts at the caret; with one the anchor stays where it
// is, so the selection can grow and shrink around it.
void TPDFViewerSelectionController::FixAnchor()
{
    if (!FSelection && FCaret.Position.IsValid())
        FStartTextPosition = FCaret.Position;
}

void TPDFViewerSelectionController::UpdateTextSelector(const TPDFPosition& position)
{
    if (!FTextInProgress)
        return;
    // As long as the pointer is still at the pressed point an existing selection is left alone.
    if (position.PageIndex == FStartPageIndex && position.Point == FStartPoint && FSelection)
        return;
    // The anchor has to be settled first, since both the nearest position and the range list are
    // computed from it.
    FixAnchor();
    const TPDFTextPosition nearest = TPDFSelectionUtils::FindNearestTextPosition(Document(), position, FStartTextPosition);
    const std::vector<TPDFPageTextRange> ranges = TPDFSelectionUtils::MakeRangeList(FStartTextPosition, nearest);
    if (ranges.empty())
        return;
    MoveCaretTo(nearest);
    // Coming back to the anchor leaves nothing between the two ends, so the selection is removed
    // and only the caret remains.
    if (nearest == FStartTextPosition)
        SetSelection(nullptr);
    else
        SetTextSelection(ranges);
}

void TPDFViewerSelectionController::MouseUp(TPDFMouseButton button, int shift, TViewerPoint point)
{
    if (!FViewer.IsDocumentLoaded() || button != mbLeft || !FStartSelectionPosition.IsValid())
        return;
    int hitCodes = 0;
    const TPDFPosition position = PositionAt(point, &hitCodes);
    // A release near the press after a single click is treated as a click; anything else is the
    // end of a drag or of a multiple click.
    if (position.IsNear(FStartSelectionPosition) && FGestureClickCount < 2) {
        if (FImageInProgress || ((hitCodes & hcImage) && !(hitCodes & hcText))) {
            // A click on an image: the whole image, made below; but not on a scanned page,
            // where it would tint the whole page at every click.
            TPDFImagePtr image = FSelectedImage;
            const int32_t page = FSelectedImagePageIndex;
            // Besides emptying the selection this drops FImageInProgress, and that lets
            // UpdateSelection below take the whole image instead of a dragged part.
            Clear();
            const bool scan = image && CoversPage(*image, page);
            FSelectedImage = scan ? nullptr : image;
            FSelectedImagePageIndex = scan ? -1 : page;
        } else if (shift & ssShift) {
            // The flag is raised just for this update, because UpdateTextSelector does nothing
            // without it; it is lowered again below.
            FTextInProgress = true;
            UpdateTextSelector(position);
        } else {
            NewSelection(position);
        }
    }
    // Lowered before the last update, so that update can act on an image only. The text range has
    // already been set by the presses and moves before.
    FTextInProgress = false;
    if (FGestureClickCount < 2)
        UpdateSelection(position);
    // Reports the end of the gesture even if the last update changed nothing.
    SelectionChanged();
    FImageInProgress = false;
    FSelectedImage = nullptr;
    FSelectedImagePageIndex = -1;
    // An invalid start makes MouseMove and MouseUp ignore the mouse until the next gesture begins.
    FStartSelectionPosition = TPDFPosition();
}

// ---- keyboard ---------------------------------------------------------------------------

bool TPDFViewerSelectionController::KeyDown(TPreviewKey key, int shift)
{
    // A false result means the key was not used here, so the caller may do something else with it.
    if (!FCaret.Position.IsValid() || !FViewer.IsDocumentLoaded())
        return false;
    // Unless the reader asked for a caret the keys move the view: the plain arrows move the
    // caret only while it is shown, Home and End only in caret browsing. With Shift the keys
    // extend the selection from the caret.
    const bool homeOrEnd = key == TPreviewKey::Home || key == TPreviewKey::End;
    if (!(shift & ssShift) && (!IsCaretShown() || (homeOrEnd && !FCaretBrowsing)))
        return false;
    const bool ctrl = shift & ssCtrl;
    TPDFMovementDirection direction;
    // Ctrl widens a step to a word, and Home and End to the document. Up and Down are the same
    // with and without it.
    switch (key) {
    case TPreviewKey::End:
        direction = ctrl ? mdDocumentEnd : mdLineEnd;
        break;
    case TPreviewKey::Home:
        direction = ctrl ? mdDocumentStart : mdLineStart;
        break;
    case TPreviewKey::Left:
        direction = ctrl ? mdPreviousWord : mdLeft;
        break;
    case TPreviewKey::Right:
        direction = ctrl ? mdNextWord : mdRight;
        break;
    case TPreviewKey::Up:
        direction = mdUp;
        break;
    case TPreviewKey::Down:
        direction = mdDown;
        break;
    default:
        return false;
    }
    // The arrow is translated by the view's rotation, so that the caret follows the direction seen
    // on the screen and not the one on the unturned page.
    direction = TPDFDocumentCaret::RotateDirection(direction, FViewer.GetRotationAngle());
    if (shift & ssShift) {
        FCaretShown = true;
        // The anchor is fixed before the caret moves. In the other order the moved caret would
        // become the anchor and the first step would select nothing.
        FixAnchor();
        MoveCaret(direction);
        if (FCaret.IsValid()) {
            if (FCaret.Position == FStartTextPosition)
                SetSelection(nullptr);
            else
                SetTextSelection(TPDFSelectionUtils::MakeRangeList(FStartTextPosition, FCaret.Position));
            MakeCaretVisible();
        }
        SelectionChanged();
        return true;
    }
    // Without Shift a selection collapses to the side the key points to first.
    const auto* text = dynamic_cast<const TPDFTextSelection*>(FSelection.get());
    // The comparison rests on the order in which TPDFMovementDirection is declared: only
    // directions up to mdUp collapse the selection. Reordering the enum would change which keys do
    // so.
    if (text && !text->GetRanges().empty() && direction <= mdUp) {
        const bool toStart = direction == mdLeft || direction == mdUp;
        TPDFPageTextPosition start, end;
        // Left and Up use the start of the first range, the other directions the end of the last,
        // so a selection over several pages collapses to its outer edge.
        const TPDFPageTextRange& range = toStart ? text->GetRanges().front() : text->GetRanges().back();
        if (TPDFRecognizedContentPtr content = PDFGetPageContent(Document(), range.PageIndex);
            content && content->GetTextLines().ResolveRange(range, start, end))
            MoveCaretTo({range.PageIndex, toStart ? start : end});
        SetSelection(nullptr);
        // Left and Right stop at the edge of the old selection. Up and Down fall through and move
        // on from there.
        if (direction == mdLeft || direction == mdRight) {
            MakeCaretVisible();
            SelectionChanged();
            return true;
        }
    }
    MoveCaret(direction);
    SetSelection(nullptr);
    SelectionChanged();
    return true;
}

void TPDFViewerSelectionController::MoveCaret(TPDFMovementDirection direction)
{
    const std::optional<TPDFTextPosition> target = TPDFDocumentCaret::Move(Document(), FCaret, direction);
    // With no target the caret is rebuilt at its present position and still scrolled into view.
    if (!target) {
        MoveCaretTo(FCaret.Position);
    } else if (direction == mdUp || direction == mdDown) {
        // A vertical move keeps aiming at the column where the first one started.
        TPDFDocumentCaret caret = TPDFDocumentCaret::Create(Document(), *target);
        caret.StartCoordinates = FCaret.StartCoordinates;
        SetCaret(caret);
    } else {
        MoveCaretTo(*target);
    }
    MakeCaretVisible();
}

void TPDFViewerSelectionController::MakeCaretVisible()
{
    if (!FCaret.IsValid())
        return;
    const TPointF top = FCaret.ViewData.TopLeft;
    // The caret is taken as one unit wide and reaches down from its top point; y points up, so a
    // top at 700 with height 12 has its bottom at 688.
    const TRectF rect{top.X, top.Y, top.X + 1, top.Y - FCaret.ViewData.Height};
    FViewer.MakeDocumentRectVisible(FCaret.Position.PageIndex, rect, false);
}

// ---- commands ---------------------------------------------------------------------------

void TPDFViewerSelectionController::Select(const TViewerRect& clientRect, bool makeVisible)
{
    // Works in two passes over the rectangle given in view coordinates: it collects the text of
    // all pages it meets and, only if there is none, looks for an image.
    if (!FViewer.IsDocumentLoaded())
        return;
    std::vector<TPDFPageTextRange> ranges;
    std::vector<TPDFDocumentArea> areas;
    for (int i = 0; i < FViewer.GetPageCount(); ++i) {
        const TViewerRect& bounds = FViewer.GetPage(i).FBounds;
        const TViewerRect area{std::max(bounds.Left, clientRect.Left), std::max(bounds.Top, clientRect.Top),
                               std::min(bounds.Right, clientRect.Right), std::min(bounds.Bottom, clientRect.Bottom)};
        if (area.IsEmpty())
            continue;
        const TRectF user = Normalized(FViewer.ViewerToDocument(
            i, TRectF{float(area.Left), float(area.Top), float(area.Right), float(area.Bottom)}));
        // The part of each page is remembered even when the page has no content, as the image pass
        // below goes through these areas.
        areas.push_back({user, i});
        TPDFRecognizedContentPtr content = PDFGetPageContent(Document(), i);
        if (!content)
            continue;
        for (const TPDFTextLinePtr& line : content->GetTextLines().GetLines()) {
            // Whole lines are ruled out first, so characters are compared only in lines that meet
            // the area.
            if (!Intersects(line->FBounds.GetBounds(), user))
                continue;
            // The characters whose boxes meet the area.
            TPDFPageTextPosition first, last;
            for (const TPDFTextWordPartPtr& part : line->GetOrderedParts())
                for (size_t c = 0; c < part->FCharacters.size(); ++c)
                    if (Intersects(part->FCharacters[c].Bounds.GetBounds(), user)) {
                        // A word can be split into several parts; FWrapOffset is where the part
                        // begins within its word. The third character of a part that begins at 6
                        // gets offset 8.
                        const TPDFPageTextPosition at{part->FWordIndex, part->FWrapOffset + static_cast<int32_t>(c)};
                        if (!first.IsValid() || at < first)
                            first = at;
                        // The end is exclusive: if characters 2 to 4 of a word are hit, first has
                        // offset 2 and last has offset 5.
                        if (!last.IsValid() || at >= last)
                            last = {at.WordIndex, at.Offset + 1};
                    }
            // Each line gives at most one range, from its first to its last character hit. The end
            // position is passed before the start.
            if (first.IsValid())
                ranges.push_back({i, last, first, false});
        }
    }
    Clear();
    SetTextSelection(ranges);
    // Reached with no selection only if no text was met. The first page with a fitting image wins,
    // and on that page the last fitting image in the list.
    if (!FSelection) {
        for (const TPDFDocumentArea& area : areas) {
            TPDFRecognizedContentPtr content = PDFGetPageContent(Document(), area.PageIndex);
            if (!content)
                continue;
            TPDFImagePtr found;
            for (const TPDFImagePtr& image : content->GetImages())
                if (Intersects(image->FBounds, area.Rect))
                    found = image;
            if (found) {
                SetSelection(std::make_unique<TPDFImageSelection>(found, area.PageIndex));
                break;
            }
        }
    }
    if (makeVisible)
        MakeVisible();
}

void TPDFViewerSelectionController::SelectText(const TPDFPageTextRange& range, bool makeVisible)
{
    // An invalid range is ignored and the present selection stays, whereas SetTextSelection would
    // clear it.
    if (!FViewer.IsDocumentLoaded() || !range.IsValid())
        return;
    SetTextSelection({range});
    if (makeVisible)
        MakeVisible();
}

void TPDFViewerSelectionController::SelectAll()
{
    if (!FViewer.IsDocumentLoaded())
        return;
    // Whole-page ranges are built from page numbers alone, without reading any page's content
    // here.
    std::vector<TPDFPageTextRange> ranges;
    for (int i = 0; i < Document().GetPageCount(); ++i)
        ranges.push_back(TPDFPageTextRange::CreateWholePage(i));
    SetTextSelection(ranges);
}

void TPDFViewerSelectionController::MakeVisible()
{
    if (const auto* image = dynamic_cast<const TPDFImageSelection*>(FSelection.get())) {
        FViewer.MakeDocumentRectVisible(std::max(0, image->FPageIndex), image->GetBounds(), true);
    } else if (const auto* text = dynamic_cast<const TPDFTextHighlight*>(FSelection.get())) {
        // Only the first rectangle on the first selected page is scrolled to. Taking front is
        // possible because SetTextSelection never stores an empty list.
        const int page = std::max(0, text->GetRanges().front().PageIndex);
        const std::vector<TRectF>& rects = text->GetPageRects(page);
        if (!rects.empty())
            FViewer.MakeDocumentRectVisible(page, rects.front(), true);
    }
}

QString TPDFViewerSelectionController::AsText() const
{
    const auto* text = dynamic_cast<const TPDFTextSelection*>(FSelection.get());
    // Gives an empty string without a text selection, and also when the document does not permit
    // extraction.
    if (!text || !FViewer.CanExtractContent())
        return {};
    const std::u16string& value = text->GetText();
    return QString::fromUtf16(value.data(), static_cast<qsizetype>(value.size()));
}

// Renders the whole page at a scale suited to the image and cuts out the selected area, so
// whatever the page draws over the image appears in the copy. A null image is returned on failure.
QImage TPDFViewerSelectionController::AsBitmap() const
{
    const auto* selection = dynamic_cast<const TPDFImageSelection*>(FSelection.get());
    if (!selection || !FViewer.CanExtractContent() || !selection->FImage || selection->FPageIndex < 0 ||
        selection->FPageIndex >= FViewer.GetPageCount())
        return {};
    TPDFPage* page = FViewer.GetDocumentPage(selection->FPageIndex);
    const TRectF image = Normalized(selection->FImage->FBounds);
    const double boundsWidth = double(image.Right) - image.Left;
    // A width of zero has to be caught here, because the scale below divides by it.
    if (!page || boundsWidth <= 0)
        return {};
    // The image at its own resolution: as many pixels per unit as its bitmap has across its
    // bounds, within the viewer's limit for one page bitmap.
    const TPDFPtr<TPDFDocumentImage>& documentImage = selection->FImage->FDocumentImage;
    // An image 1200 pixels wide shown across 300 units gives a scale of 4. Without a known pixel
    // width the scale is 1.
    double scale = documentImage && documentImage->FWidth > 0 ? documentImage->FWidth / boundsWidth : 1.0;
    scale = std::clamp(scale, 0.01, 100.0);
    TSizeF size = page->GetSize();
    // A quarter turn exchanges the page's width and height in the rendered bitmap.
    if (PDFViewRotationDegrees(FViewer.GetRotationAngle()) % 180 != 0)
        std::swap(size.Width, size.Height);
    const double pixels = double(size.Width) * size.Height * scale * scale;
    // The pixel count grows with the square of the scale, hence the root: a page four times over
    // the limit is drawn at half the scale.
    if (pixels > PDFViewerMaxPageBitmapPixels)
        scale *= std::sqrt(PDFViewerMaxPageBitmapPixels / pixels);
    const int width = std::max(1, static_cast<int>(std::lround(size.Width * scale)));
    const int height = std::max(1, static_cast<int>(std::lround(size.Height * scale)));
    const TPointF dpi{float(72 * scale), float(72 * scale)};
    const TRectF screen{0, 0, float(width), float(height)};
    // The selected bounds are mapped with the same rotation, size and scale as the rendering, so
    // the rectangle fits the bitmap's pixels.
    const TRectF clip = DeviceNormalized(page->ToUserSpace(selection->GetBounds(), {72, 72}, FViewer.GetRotationAngle(), screen,
                                                           {float(scale), float(scale)}));
    QImage rendered;
    try {
        // No cancel function is passed, so the rendering runs to its end. Errors raised by the
        // engine end up as a null image.
        rendered = PDFViewerRenderPage(*page, width, height, page->UserSpaceFactor(dpi).X, FViewer.GetRotationAngle(), {});
    } catch (const std::exception&) {
        return {};
    }
    // The corners are cut to whole pixels and kept inside the bitmap. For a null rendering the
    // area is empty, which returns a null image as well.
    const QRect area = QRect(static_cast<int>(clip.Left), static_cast<int>(clip.Top), static_cast<int>(clip.Right - clip.Left),
                             static_cast<int>(clip.Bottom - clip.Top))
                           .intersected(rendered.rect());
    if (area.isEmpty())
        return {};
    // The copy has its own pixels, so the large page bitmap can go back to the pool when rendered
    // is destroyed.
    return rendered.copy(area);
}

// Returns false and leaves the clipboard untouched if there is no document, no permission, no
// selection or no image could be made.
bool TPDFViewerSelectionController::CopyToClipboard()
{
    if (!FViewer.IsDocumentLoaded() || !FViewer.CanExtractContent() || !FSelection)
        return false;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (IsImageSelection()) {
        const QImage bitmap = AsBitmap();
        if (bitmap.isNull())
            return false;
        clipboard->setImage(bitmap);
        return true;
    }
    clipboard->setText(PDFClipboardText(AsText()));
    return true;
}

} // namespace quillan
