#pragma once

#include "PDFViewerTypes.h"
#include "pdf/common/PDFGeometry.h"
#include "pdf/text/PDFDocumentCaret.h"
#include "pdf/text/PDFSelection.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace quillan {

class TPDFCustomViewer;

// Text as the system clipboard takes it: lines end as the platform's text files do (a CR LF
// pasted into a terminal or an editor on Linux shows as ^M).
QString PDFClipboardText(QString text);

enum TPDFMouseButton : uint8_t { mbLeft, mbRight, mbMiddle };

// Counts the presses of one series: the same button at the same pixel within one double-click
// time of the series' first press. The fifth press starts a new series.
class TPDFViewerClickController {
public:
    // The press's count in its series.
    int Click(TPDFMouseButton button, TViewerPoint point, int64_t milliseconds);
    int GetClickCount() const { return FClickCount; }

    int FInterval = 400;

private:
    int FClickCount = 0;
    TPDFMouseButton FLastButton = mbLeft;
    TViewerPoint FLastClickPoint{-1, -1};
    int64_t FSeriesStart = -1;
};

// Selecting text and images with the mouse and the keyboard, the text caret, and copying
// the selection. It works in the viewer's client pixels and the pages' user space, through
// the viewer's hit test and transforms.
class TPDFViewerSelectionController {
public:
    explicit TPDFViewerSelectionController(TPDFCustomViewer& viewer);
    ~TPDFViewerSelectionController();

    void MouseDown(TPDFMouseButton button, int shift, TViewerPoint point);
    void MouseMove(bool leftHeld, int shift, TViewerPoint point);
    void MouseUp(TPDFMouseButton button, int shift, TViewerPoint point);
    // The caret's keys; false for a key it leaves alone.
    bool KeyDown(TPreviewKey key, int shift);

    bool IsEmpty() const { return !FSelection; }
    bool IsImageSelection() const;
    // No selection, no caret, nothing in progress.
    void Clear();
    void HideCaret();
    // The text under a client rectangle, or failing that an image under it.
    void Select(const TViewerRect& clientRect, bool makeVisible);
    void SelectText(const TPDFPageTextRange& range, bool makeVisible);
    void SelectAll();
    void MakeVisible();
    // Copies the selection when the document allows it; false when nothing was copied.
    bool CopyToClipboard();
    // Empty (or a null image) when the document forbids extraction or the selection is of
    // the other kind.
    QString AsText() const;
    QImage AsBitmap() const;
    bool HitAtSelection(const TPDFPosition& position) const;

    const TPDFCustomSelection* GetSelection() const { return FSelection.get(); }
    const TPDFDocumentCaret& GetCaret() const { return FCaret; }
    // Whether the caret is drawn and the plain arrow keys move it. A click on text places the
    // caret (Shift+click and Shift with the caret keys extend from it) but shows it only with
    // caret browsing on; extending with the keys shows it too.
    bool IsCaretShown() const { return FCaretShown && FCaret.IsValid(); }
    // Caret browsing (F7): the caret is shown wherever it is placed and Home and End move it
    // too instead of going to the first and last page.
    bool GetCaretBrowsing() const { return FCaretBrowsing; }
    void SetCaretBrowsing(bool value);
    TPDFViewerClickController& GetClickController() { return FClickController; }

    std::function<void()> OnSelectionChanged;
    // Milliseconds of a steady clock (tests set their own).
    std::function<int64_t()> FClock;

private:
    TPDFDocument& Document() const;
    TPDFPosition PositionAt(TViewerPoint point, int* hitCodes = nullptr) const;
    float Scale() const;
    void SetSelection(std::unique_ptr<TPDFCustomSelection> selection);
    void SetTextSelection(const std::vector<TPDFPageTextRange>& ranges);
    void SelectionChanged();
    void Gesture(const TPDFPosition& position, int hitCodes, int shift, int clickCount);
    void NewSelection(const TPDFPosition& position);
    bool StartTextSelector(const TPDFPosition& position);
    void UpdateSelection(const TPDFPosition& position);
    bool UpdateImageSelector(const TPDFPosition& position);
    void UpdateTextSelector(const TPDFPosition& position);
    void FixAnchor();
    // Whether the image fills most of its page (a scanned page).
    bool CoversPage(const TPDFImage& image, int32_t pageIndex) const;
    void SetCaret(const TPDFDocumentCaret& caret);
    void MoveCaretTo(const TPDFTextPosition& position);
    void MoveCaret(TPDFMovementDirection direction);
    void MakeCaretVisible();
    void SelectWordLinePage(const TPDFPosition& position, int clickCount);

    TPDFCustomViewer& FViewer;
    std::unique_ptr<TPDFCustomSelection> FSelection;
    TPDFDocumentCaret FCaret;
    bool FCaretShown = false;
    bool FCaretBrowsing = false;
    TPDFPosition FStartSelectionPosition;
    int FGestureClickCount = 0;
    TPDFViewerClickController FClickController;
    // Text selector.
    bool FTextInProgress = false;
    int32_t FStartPageIndex = -1;
    TPointF FStartPoint;
    TPDFTextPosition FStartTextPosition;
    // Image selector.
    bool FImageInProgress = false;
    TPDFImagePtr FSelectedImage;
    int32_t FSelectedImagePageIndex = -1;
    TPDFPosition FImageStartPosition;
};

} // namespace quillan
