/*
 * Shows a PDF document in a Qt scroll area. The widget turns Qt events into calls on FViewer,
 * which holds the layout, zoom, selection and search, and FViewer calls back through its host
 * pointer to repaint, set the scroll bars or start the render timers. A repeating timer drives
 * rendering in small steps until FViewer reports nothing left to do. A text search handles window
 * events between its pages, so handlers here can run in the middle of one; those that would
 * disturb it ask IsLocked first.
 */
#include "PDFViewer.h"

#include "PDFDocumentViewerRenderer.h"
#include "PDFViewerDisplayText.h"
#include "PDFViewerFindPanel.h"
#include "PDFViewerHighlights.h"
#include "PDFViewerLookAndFeelPainter.h"
#include "PDFViewerNightReading.h"
#include "PDFViewerPasswordDialog.h"
#include "PDFViewerPopupMenu.h"
#include "PDFViewerSelectionController.h"
#include "PDFViewerStrings.h"
#include "PDFViewerTextSearch.h"
#include "pdf/common/PDFExceptions.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyleHints>
#include <QContextMenuEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// Modifiers other than Shift, Ctrl and Alt are dropped, the keypad flag among them, so callers can
// compare the result exactly: shift == ssCtrl also holds for a keypad key pressed with Ctrl.
int ShiftState(Qt::KeyboardModifiers modifiers)
{
    int shift = ssNone;
    if (modifiers & Qt::ShiftModifier)
        shift |= ssShift;
    if (modifiers & Qt::ControlModifier)
        shift |= ssCtrl;
    if (modifiers & Qt::AltModifier)
        shift |= ssAlt;
    return shift;
}

TPreviewKey MapKey(const QKeyEvent& event)
{
    // Qt gives the same key code for a keypad key and its twin on the main keyboard; only this
    // modifier tells them apart, and only plus and minus are treated differently here.
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    switch (event.key()) {
    case Qt::Key_Left:
        return TPreviewKey::Left;
    case Qt::Key_Right:
        return TPreviewKey::Right;
    case Qt::Key_Up:
        return TPreviewKey::Up;
    case Qt::Key_Down:
        return TPreviewKey::Down;
    case Qt::Key_PageUp:
        return TPreviewKey::PageUp;
    case Qt::Key_PageDown:
        return TPreviewKey::PageDown;
    case Qt::Key_Home:
        return TPreviewKey::Home;
    case Qt::Key_End:
        return TPreviewKey::End;
    case Qt::Key_Space:
        return TPreviewKey::Space;
    // Which character a key gives depends on the layout and on Shift (plus is Shift+equals
    // on a US keyboard, Shift+minus gives the underscore): the main keyboard's keys are known
    // by either of their characters.
    case Qt::Key_Plus:
        return keypad ? TPreviewKey::KeypadPlus : TPreviewKey::Plus;
    case Qt::Key_Equal:
        return TPreviewKey::Plus;
    case Qt::Key_Minus:
        return keypad ? TPreviewKey::KeypadMinus : TPreviewKey::Minus;
    case Qt::Key_Underscore:
        return TPreviewKey::Minus;
    case Qt::Key_A:
        return TPreviewKey::A;
    case Qt::Key_C:
        return TPreviewKey::C;
    case Qt::Key_F:
        return TPreviewKey::F;
    case Qt::Key_P:
        return TPreviewKey::P;
    case Qt::Key_F3:
        return TPreviewKey::F3;
    default:
        return TPreviewKey::Other;
    }
}

TPDFMouseButton MouseButton(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton:
        return mbRight;
    case Qt::MiddleButton:
        return mbMiddle;
    default:
        return mbLeft;
    }
}

// An ARGB value of a selection or highlight, or the fallback for the look and feel's own.
QColor SelectionColor(uint32_t value, const QColor& fallback)
{
    if (value == PDFDefaultSelectionColor)
        return fallback;
    // fromRgba keeps the alpha byte of the value; the QColor constructor that takes a QRgb would
    // make the colour opaque and hide the text under the mark.
    return QColor::fromRgba(value);
}

QColor WithAlpha(QColor color, int alpha)
{
    color.setAlpha(alpha);
    return color;
}

// The primary selection takes the text of at most this many pages: a select-all of a long
// document is not converted to text just because it was selected.
constexpr size_t PrimarySelectionPageLimit = 50;

} // namespace

TPDFViewer::TPDFViewer(QWidget* parent)
    : QAbstractScrollArea(parent), FDesktop(TPDFViewerDesktop::Default(this)), FViewer(this)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    // Qt no longer erases the viewport before a paint, which avoids flicker, so paintEvent has to
    // cover the whole exposed area itself. It does so by filling the background first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    // Without tracking, move events arrive only while a button is held, and the cursor shape and
    // link tips would not follow a free pointer.
    viewport()->setMouseTracking(true);
    const TViewerRect borders = TPDFViewerLookAndFeelPainter::PageBorders();
    FViewer.SetPageBorders(borders.Left, borders.Top, borders.Right, borders.Bottom);
    FViewer.FWheelScrollLines = QApplication::wheelScrollLines();

    // A tick every ten milliseconds while there is work. RenderTick returns false once nothing is
    // left, which stops the timer, and RenderWorkPending starts it again.
    FRenderTimer.setInterval(10);
    connect(&FRenderTimer, &QTimer::timeout, this, [this] {
        if (!FViewer.RenderTick())
            FRenderTimer.stop();
    });
    FRenderDelayTimer.setSingleShot(true);
    connect(&FRenderDelayTimer, &QTimer::timeout, this, [this] { FViewer.RenderDelayElapsed(); });

    verticalScrollBar()->setSingleStep(TCustomPreview::LineScrollStep);
    horizontalScrollBar()->setSingleStep(TCustomPreview::LineScrollStep);
    // The slider tells of the thumb's move before the view follows it: the view is moved
    // first, so that the hint names the page now under the thumb.
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this](int value) {
        FViewer.SetLeftTop({FViewer.GetLeftTop().X, value});
        ShowPageHint();
    });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [] { QToolTip::hideText(); });

    FFindPanel = new TPDFViewerFindPanel(this, FViewer);
    FFindPanel->hide();
    FFindPanel->FOnClose = [this] { HideFindPanel(); };
    TPDFViewerTextSearch& search = FViewer.GetTextSearch();
    search.OnProgress = [this](int, int percent) { SearchProgress(percent); };
    search.OnFinished = [this](TPDFDocumentTextSearchStatus status) { SearchFinished(status); };
    // Called when a search starts and when it ends. At the end the negative value takes the
    // progress display away.
    search.OnLockChanged = [this] {
        FFindPanel->UpdateState();
        if (!FViewer.GetTextSearch().IsLocked())
            FFindPanel->SetProgress(-1);
    };
    connect(&FCountTimer, &QTimer::timeout, this, [this] {
        if (!FViewer.GetTextSearch().CountStep())
            FCountTimer.stop();
    });
    // Counting goes on in the background with a zero interval: Qt runs one CountStep each time the
    // event loop has nothing more urgent, so the window stays responsive. The isActive test keeps
    // a running timer from being started again at every change of the count.
    search.OnCountChanged = [this] {
        FFindPanel->UpdateCount();
        const TPDFViewerTextSearch& search = FViewer.GetTextSearch();
        if (search.IsCounting() && !search.IsCountComplete() && !FCountTimer.isActive())
            FCountTimer.start(0);
    };
    FPrimarySelectionTimer.setSingleShot(true);
    FPrimarySelectionTimer.setInterval(150);
    connect(&FPrimarySelectionTimer, &QTimer::timeout, this, [this] { UpdatePrimarySelection(); });
    // Each change restarts the single-shot timer, so while the user drags a selection the text is
    // extracted only once, 150 ms after the last change. Platforms without a primary selection
    // never start it.
    FViewer.FOnSelectionChanged = [this] {
        if (QGuiApplication::clipboard()->supportsSelection())
            FPrimarySelectionTimer.start();
    };
}

// The callbacks capture this and use the find panel and the timers, so they are cleared before
// FViewer lets go of the document. The panel is a child widget and is deleted later, by the base
// class destructor, when the members of this class are already gone.
TPDFViewer::~TPDFViewer()
{
    FCancelSearch = true;
    FPrimarySelectionTimer.stop();
    FViewer.FOnSelectionChanged = nullptr;
    FViewer.GetTextSearch().OnProgress = nullptr;
    FViewer.GetTextSearch().OnFinished = nullptr;
    FViewer.GetTextSearch().OnLockChanged = nullptr;
    FViewer.GetTextSearch().OnCountChanged = nullptr;
    FCountTimer.stop();
    FRenderTimer.stop();
    FRenderDelayTimer.stop();
    // The widget is going: the logic no longer calls back into it while it lets go of the
    // document (the workers stop first).
    FViewer.SetHost(nullptr);
    FViewer.Clear();
}

// The client size is passed on first, so that the document is laid out for the viewport as it is
// now. Override cursors form a stack: each path out, the failing one too, has to restore exactly
// once, or the wait cursor would stay. An error is passed on to the caller after a repaint.
void TPDFViewer::LoadFromFile(const std::string& fileName)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        SyncClientSize();
        FViewer.LoadFromFile(fileName);
    } catch (...) {
        QGuiApplication::restoreOverrideCursor();
        viewport()->update();
        throw;
    }
    QGuiApplication::restoreOverrideCursor();
    FFindPanel->UpdateState();
    // The load can also return without an exception and without a document. A panel that is always
    // shown opens only for a loaded document, and without one the panel closes, unless the options
    // rule it out altogether.
    const TPDFViewerFindPanelDisplayMode mode = FViewer.GetOptionsFindPanel().DisplayMode;
    if (mode == fpdmAlways && FViewer.IsDocumentLoaded())
        ShowFindPanel();
    else if (!FViewer.IsDocumentLoaded() && mode != fpdmNever)
        HideFindPanel();
    viewport()->update();
}

bool TPDFViewer::IsFindPanelVisible() const
{
    // isVisible is false while a parent window is hidden, even if the panel is open in it. The
    // flag kept by FViewer covers that case.
    return FFindPanel->isVisible() || FViewer.GetFindPanelVisible();
}

// The panel lies outside the scroll area's own layout, in a strip freed by the top viewport
// margin: with a height hint of 40 the viewport starts 40 pixels lower. Changing the margin
// resizes the viewport, and resizeEvent then tells FViewer the new client size.
void TPDFViewer::LayoutFindPanel()
{
    if (!FViewer.GetFindPanelVisible()) {
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    const int height = FFindPanel->sizeHint().height();
    setViewportMargins(0, height, 0, 0);
    FFindPanel->setGeometry(0, 0, width(), height);
}

void TPDFViewer::ShowFindPanel()
{
    if (FViewer.GetOptionsFindPanel().DisplayMode == fpdmNever || !FViewer.IsDocumentLoaded())
        return;
    // The flag is set before LayoutFindPanel runs, because that method reads it to choose between
    // reserving the strip and giving it back.
    FViewer.SetFindPanelVisible(true);
    FFindPanel->show();
    LayoutFindPanel();
    FFindPanel->UpdateState();
    FFindPanel->FocusEdit();
}

void TPDFViewer::HideFindPanel()
{
    // Closing the panel stops a search that is still running.
    if (FViewer.GetTextSearch().IsLocked())
        FCancelSearch = true;
    if (!FViewer.GetFindPanelVisible())
        return;
    FViewer.SetFindPanelVisible(false);
    FFindPanel->hide();
    if (FViewer.GetOptionsFindPanel().ClearSearchStringOnClose)
        FFindPanel->GetEdit()->clear();
    LayoutFindPanel();
    setFocus(Qt::OtherFocusReason);
}

void TPDFViewer::FindNext(bool forward)
{
    // SearchProgress handles key presses in the middle of a search, so F3 can arrive here while
    // one runs; the lock test keeps a second search from starting inside the first.
    if (!FViewer.IsDocumentLoaded() || FViewer.GetTextSearch().IsLocked())
        return;
    if (!FViewer.GetFindPanelVisible())
        ShowFindPanel();
    // With nothing to look for, the call only puts the cursor into the edit field. Text made of
    // spaces counts as nothing.
    if (FFindPanel->GetEdit()->text().trimmed().isEmpty()) {
        FFindPanel->FocusEdit();
        return;
    }
    FFindPanel->FindInDirection(forward);
}

void TPDFViewer::SearchProgress(int percent)
{
    // The search runs on this thread, page by page: between pages the window stays alive
    // (it paints, Esc and the close button reach it) and a cancel stops the search.
    FFindPanel->SetProgress(percent);
    // A few times a second is enough to stay responsive; more would slow the search down.
    if (!FSearchEventClock.isValid() || FSearchEventClock.elapsed() >= 40) {
        // The first call handles events at once because the clock is not yet valid. Later passes
        // come at least 40 ms after the end of the one before, since the clock restarts only after
        // the events are handled, and each is asked to last no longer than about 20 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        FSearchEventClock.start();
    }
    if (FCancelSearch) {
        // The request is cleared before the throw; left set, it would abort the next search at its
        // first progress report. The exception is what carries the cancel out through the search
        // code.
        FCancelSearch = false;
        throw EPDFAbortException();
    }
}

void TPDFViewer::SearchFinished(int status)
{
    // Only tssFinished gives the text about no further matches; every other status gives the one
    // for no matches at all. A handler in FOnShowMessage replaces the modal box.
    const QString text = PDFViewerString(status == tssFinished ? sPDFViewerFindNoMoreMatches : sPDFViewerFindNoMatches);
    if (FOnShowMessage)
        FOnShowMessage(text);
    else
        QMessageBox::information(this, QGuiApplication::applicationDisplayName(), text);
    if (FViewer.GetFindPanelVisible())
        FFindPanel->FocusEdit();
}

// Offers the selected text for pasting with the middle button. The number of ranges stands in for
// the number of pages: 50 are still converted, 51 are not. An image selection, no selection or
// empty text leaves the clipboard as it is, so text selected in another program is not wiped out.
void TPDFViewer::UpdatePrimarySelection()
{
    const TPDFViewerSelectionController& controller = FViewer.GetSelectionController();
    const auto* text = dynamic_cast<const TPDFTextSelection*>(controller.GetSelection());
    if (!text || text->GetRanges().size() > PrimarySelectionPageLimit)
        return;
    const QString value = controller.AsText();
    if (!value.isEmpty())
        QGuiApplication::clipboard()->setText(PDFClipboardText(value), QClipboard::Selection);
}

void TPDFViewer::hideEvent(QHideEvent* event)
{
    // A window that goes away ends its search.
    FCancelSearch = FViewer.GetTextSearch().IsLocked();
    QAbstractScrollArea::hideEvent(event);
}

// Width and height are in Qt's device-independent pixels; the ratio passed beside them says how
// many screen pixels each one stands for. Call this whenever the viewport's size may have changed
// and before a layout depends on it.
void TPDFViewer::SyncClientSize()
{
    FViewer.SetDevicePixelRatio(viewport()->devicePixelRatioF());
    FViewer.SetClientSize(viewport()->width(), viewport()->height());
}

void TPDFViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (FViewer.GetFindPanelVisible())
        FFindPanel->setGeometry(0, 0, width(), FFindPanel->sizeHint().height());
    SyncClientSize();
}

void TPDFViewer::paintEvent(QPaintEvent* event)
{
    QElapsedTimer clock;
    clock.start();
    // The screen may have changed (a window moved to a denser screen): bitmaps follow.
    if (viewport()->devicePixelRatioF() != FViewer.GetDevicePixelRatio())
        FViewer.SetDevicePixelRatio(viewport()->devicePixelRatioF());
    QPainter painter(viewport());
    const QRect area = event->rect();
    if (FPresentation)
        painter.fillRect(area, Qt::black);
    else
        TPDFViewerLookAndFeelPainter::DrawBackground(painter, area);
    // While an update is in progress the page layout may be half changed, so only the background
    // is drawn, and FOnPainted is not called for this paint.
    if (FViewer.IsUpdating())
        return;
    if (FViewer.GetPageCount() == 0 || !FViewer.IsDocumentLoaded()) {
        TPDFViewerLookAndFeelPainter::DrawBackgroundText(painter, viewport()->rect(),
                                                         PDFViewerString(sPDFViewerNoPages));
    } else {
        // QRect's right and bottom are the last pixels inside, while TViewerRect ends one past
        // them, hence the added one: an area 100 wide from 0 has right() 99 and becomes 0 to 100.
        const TViewerRect repaint{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        const TViewerRect borders = FViewer.GetPageBorders();
        for (int i = 0; i < FViewer.GetPageCount(); ++i) {
            const TViewerRect& bounds = FViewer.GetPage(i).FBounds;
            // The bounds are widened by the borders, so that a page whose frame alone reaches into
            // the exposed area is still painted.
            if (!bounds.Inflated(borders.Left, borders.Top, borders.Right, borders.Bottom).Intersects(repaint))
                continue;
            if (!FPresentation)
                TPDFViewerLookAndFeelPainter::DrawPageFrame(painter, bounds);
            if (FNightReading)
                DrawNightPage(painter, i, bounds, area);
            else
                FViewer.GetRenderer().DrawPage(painter, i, bounds);
            // Selections and highlights go on after the page, and so after the night filter too,
            // which leaves their colours unchanged.
            PaintSelection(painter, i, bounds);
            if (FOnPaintPageOverlay)
                FOnPaintPageOverlay(painter, i, bounds);
        }
        PaintCaret(painter);
    }
    // The painter is ended before the callback, so that the nanoseconds reported include finishing
    // the drawing and the callback may paint on the viewport itself.
    painter.end();
    if (FOnPainted)
        FOnPainted(clock.nsecsElapsed());
}

// Draws the page into an image of its own, recolours that pixel by pixel, and copies it to the
// screen. Only the part of the page inside the exposed area is handled, so the filter's cost
// follows the size of the repaint and not that of the page.
void TPDFViewer::DrawNightPage(QPainter& painter, int page, const TViewerRect& bounds, const QRect& area)
{
    const QRect visible = QRect(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()) & area & viewport()->rect();
    if (visible.isEmpty())
        return;
    const qreal ratio = viewport()->devicePixelRatioF();
    // The image is in screen pixels, so a visible part of 200 by 100 at ratio 2 takes 400 by 200.
    // The format stores 32 bits per pixel, which the cast to uint32_t below relies on. A new
    // QImage holds undefined pixels, hence the white fill.
    QImage image(visible.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    {
        // The inner block ends this painter before the pixels are read and changed directly; a
        // QImage should not be modified through scanLine while a painter is active on it.
        QPainter offscreen(&image);
        offscreen.translate(-visible.topLeft());
        FViewer.GetRenderer().DrawPage(offscreen, page, bounds);
    }
    // Keeps the unfiltered pixels, from which the image areas are put back after the filter.
    // Without that option the copy is skipped.
    const QImage original = FNightKeepsImages ? image.copy() : QImage();
    for (int y = 0; y < image.height(); ++y)
        PDFNightReadingFilter(reinterpret_cast<uint32_t*>(image.scanLine(y)), static_cast<size_t>(image.width()));
    if (FNightKeepsImages) {
        QPainter restore(&image);
        for (const TRectF& area : FViewer.ImageAreas(page)) {
            const QRectF onScreen = QRectF(QPointF(area.Left, area.Top), QPointF(area.Right, area.Bottom)).normalized();
            // Moves the area from viewport to image coordinates and cuts it to the visible part.
            // The target is in device-independent pixels but the source rectangle in real ones: at
            // ratio 2 a target at (10, 20) of 100 by 50 reads from (20, 40), 200 by 100.
            const QRectF target = onScreen.translated(-visible.topLeft()) & QRectF(QPointF(0, 0), visible.size());
            if (!target.isEmpty())
                restore.drawImage(target, original, QRectF(target.topLeft() * ratio, target.size() * ratio));
        }
    }
    painter.drawImage(visible.topLeft(), image);
}

void TPDFViewer::SetNightKeepsImages(bool value)
{
    if (value == FNightKeepsImages)
        return;
    FNightKeepsImages = value;
    if (FNightReading)
        viewport()->update();
}

void TPDFViewer::SetNightReading(bool value)
{
    if (value == FNightReading)
        return;
    FNightReading = value;
    viewport()->update();
}

void TPDFViewer::SetPresentation(bool value)
{
    if (value == FPresentation)
        return;
    FPresentation = value;
    viewport()->update();
}

// Marks are drawn from page rectangles, converted at each paint, so they follow scrolling and
// zoom. Highlights come first and the selection over them, all clipped to the page.
void TPDFViewer::PaintSelection(QPainter& painter, int page, const TViewerRect& bounds)
{
    const TPDFViewerHighlights& highlights = FViewer.GetHighlights();
    const TPDFCustomSelection* selection = FViewer.GetSelectionController().GetSelection();
    const auto* textSelection = dynamic_cast<const TPDFTextSelection*>(selection);
    const std::vector<TRectF> noRects;
    const std::vector<TRectF>& selected = textSelection ? textSelection->GetPageRects(page) : noRects;
    // Below 100 percent each mark grows on every side by the missing part of the scale: 0.75 pixel
    // at 25 percent, nothing at 100 or above.
    const double scale = FViewer.GetZoomFactor() / 100.0;
    // Thin marks stay visible when the page is shown small.
    const double grow = scale <= 1 ? 1 - scale : 0;
    const QColor base = TPDFViewerLookAndFeelPainter::SelectionColor();
    painter.save();
    painter.setClipRect(QRect(bounds.Left, bounds.Top, bounds.Width(), bounds.Height()));
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto draw = [&](const std::vector<TRectF>& rects, const std::vector<TRectF>* skip, const QColor& back, const QColor& frame) {
        QPainterPath path;
        // All rectangles go into one path and are filled once, so overlapping ones do not darken
        // each other. Winding fill matters here: the default odd-even rule would leave holes where
        // two overlap.
        path.setFillRule(Qt::WindingFill);
        for (const TRectF& rect : rects) {
            // A highlight rectangle equal to a selected one is left out, because two translucent
            // layers on the same text would make it look darker than the rest of the selection.
            if (skip && std::find(skip->begin(), skip->end(), rect) != skip->end())
                continue;
            const TRectF r = FViewer.DocumentToViewer(page, rect);
            // The conversion can swap top and bottom or left and right, so the corners are put in
            // order before the rectangle is built.
            path.addRect(QRectF(QPointF(std::min(r.Left, r.Right), std::min(r.Top, r.Bottom)),
                                QPointF(std::max(r.Left, r.Right), std::max(r.Top, r.Bottom)))
                             .adjusted(-grow, -grow, grow, grow));
        }
        if (path.isEmpty())
            return;
        painter.fillPath(path, back);
        if (frame.alpha() > 0)
            painter.strokePath(path, QPen(frame, 1));
    };
    if (highlights.IsDrawn(FViewer.GetFindPanelVisible()))
        for (const auto& highlight : highlights.GetItems())
            draw(highlight->GetPageRects(page), textSelection ? &selected : nullptr,
                 SelectionColor(highlight->FBackColor, WithAlpha(base, 30)),
                 SelectionColor(highlight->FFrameColor, WithAlpha(base, 127)));
    if (textSelection) {
        draw(selected, nullptr, SelectionColor(textSelection->FBackColor, WithAlpha(base, 127)),
             SelectionColor(textSelection->FFrameColor, QColor(0, 0, 0, 0)));
    } else if (const auto* image = dynamic_cast<const TPDFImageSelection*>(selection); image && image->FPageIndex == page) {
        draw({image->GetBounds()}, nullptr, SelectionColor(image->FBackColor, WithAlpha(base, 127)),
             SelectionColor(image->FFrameColor, QColor(0, 0, 0, 0)));
    }
    painter.restore();
}

void TPDFViewer::PaintCaret(QPainter& painter)
{
    // The caret is left out while the find panel's edit field has the focus, so that only the
    // field that takes the typing shows one.
    const TPDFDocumentCaret& caret = FViewer.GetSelectionController().GetCaret();
    if (!FViewer.GetSelectionController().IsCaretShown() ||
        (FViewer.GetFindPanelVisible() && FFindPanel->GetEdit()->hasFocus()))
        return;
    const TPointF top = caret.ViewData.TopLeft;
    const double angle = caret.ViewData.Angle;
    // The caret runs down from its top across the line, square to the text's direction.
    const TPointF bottom{float(top.X + caret.ViewData.Height * std::sin(angle)),
                         float(top.Y - caret.ViewData.Height * std::cos(angle))};
    const TPointF a = FViewer.DocumentToViewer(caret.Position.PageIndex, top);
    const TPointF b = FViewer.DocumentToViewer(caret.Position.PageIndex, bottom);
    if (!viewport()->rect().contains(QPoint(int(a.X), int(a.Y))))
        return;
    painter.save();
    painter.setPen(QPen(QColor(0, 0, 0), 1));
    painter.drawLine(QPointF(a.X, a.Y), QPointF(b.X, b.Y));
    painter.restore();
}

// The deltas are ignored and the scroll bars' absolute values are used instead. While
// ScrollRangeChanged sets the bars from the view, nothing may flow back the other way.
void TPDFViewer::scrollContentsBy(int, int)
{
    if (FSyncingScrollBars)
        return;
    FViewer.SetLeftTop({horizontalScrollBar()->value(), verticalScrollBar()->value()});
}

// Keys are tried in order: Esc, caret browsing, the find shortcuts, FViewer's own keys, printing,
// then Qt's default. Esc undoes one thing at a time: it stops a running search, else closes the
// find panel, else hides the caret.
void TPDFViewer::keyPressEvent(QKeyEvent* event)
{
    const int shift = ShiftState(event->modifiers());
    if (event->key() == Qt::Key_Escape) {
        if (FViewer.GetTextSearch().IsLocked())
            FCancelSearch = true;
        else if (FViewer.GetFindPanelVisible())
            HideFindPanel();
        else
            FViewer.GetSelectionController().HideCaret();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_F7 && shift == ssNone && FViewer.IsDocumentLoaded()) {
        TPDFViewerSelectionController& selection = FViewer.GetSelectionController();
        selection.SetCaretBrowsing(!selection.GetCaretBrowsing());
        event->accept();
        return;
    }
    if (!FViewer.GetTextSearch().IsLocked() && FViewer.IsDocumentLoaded()) {
        if (event->key() == Qt::Key_F && shift == ssCtrl) {
            ShowFindPanel();
            event->accept();
            return;
        }
        // The mask lets both F3 and Shift+F3 through, the second searching backward, and leaves
        // combinations with Ctrl or Alt to the code below.
        if (event->key() == Qt::Key_F3 && (shift & ~ssShift) == 0) {
            FindNext(!(shift & ssShift));
            event->accept();
            return;
        }
    }
    if (FViewer.KeyDown(MapKey(*event), shift))
        event->accept();
    else if (event->key() == Qt::Key_P && shift == ssCtrl && FOnPrintRequest && FViewer.IsDocumentLoaded()) {
        event->accept();
        FOnPrintRequest();
    } else
        QAbstractScrollArea::keyPressEvent(event);
}

void TPDFViewer::wheelEvent(QWheelEvent* event)
{
    const QPoint angle = event->angleDelta();
    QPoint pixels = event->pixelDelta();
    // Shift turns a vertical wheel into a horizontal one, as elsewhere on the desktop.
    QPoint angleDelta = angle;
    // Only a purely vertical turn is swapped; an event that already carries sideways movement, as
    // when the system has swapped the axes itself, is kept as it is.
    if ((event->modifiers() & Qt::ShiftModifier) && angle.x() == 0) {
        angleDelta = QPoint(angle.y(), 0);
        pixels = QPoint(pixels.y(), 0);
    }
    const QPoint position = event->position().toPoint();
    FViewer.MouseWheel({angleDelta.x(), angleDelta.y()}, {pixels.x(), pixels.y()}, ShiftState(event->modifiers()),
                       {position.x(), position.y()});
    event->accept();
}

bool TPDFViewer::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::NativeGesture) {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        if (gesture->gestureType() == Qt::BeginNativeGesture) {
            FPinchScale = 1;
            FPinchStartZoom = FViewer.GetZoomFactor();
        } else if (gesture->gestureType() == Qt::ZoomNativeGesture) {
            // Touchpad pinch: the zoom follows the fingers about the pointer.
            FPinchScale *= 1 + gesture->value();
            const QPoint position = gesture->position().toPoint();
            const int zoom = static_cast<int>(std::lround(FPinchStartZoom * FPinchScale));
            if (FViewer.IsDocumentLoaded())
                FViewer.SetZoomFactorAt(zoom, {position.x(), position.y()});
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

// Notes where a hand-tool drag starts and which link lies under the pointer. The link is not
// followed until mouseReleaseEvent finds the same one, so a press can still turn into a drag.
void TPDFViewer::mousePressEvent(QMouseEvent* event)
{
    FHandAnchor = event->position().toPoint();
    FPanning = false;
    FPressedLink = {};
    if (event->button() == Qt::LeftButton && !FViewer.GetTextSearch().IsLocked()) {
        const TPDFViewerHitTest hit = FViewer.HitTest({FHandAnchor.x(), FHandAnchor.y()});
        if (hit.HitCodes & hcHyperlink)
            FPressedLink = FViewer.FindLinkAt(hit.PageIndex, hit.PagePoint);
    }
    setFocus(Qt::MouseFocusReason);
    if (!FViewer.GetTextSearch().IsLocked())
        FViewer.GetSelectionController().MouseDown(MouseButton(event->button()), ShiftState(event->modifiers()),
                                                   {FHandAnchor.x(), FHandAnchor.y()});
    UpdateCursor(FHandAnchor, true);
}

// Qt sends a double click in place of the second press. Passing it on as a press keeps the link
// and drag state right and lets the selection controller see every press.
void TPDFViewer::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TPDFViewer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && FViewer.GetHandTool() && FViewer.IsDocumentLoaded()) {
        const QPoint delta = position - FHandAnchor;
        // The anchor moves along with the pointer, so each pan covers just the distance since the
        // last event: from 100 to 110 and then to 115 pans by 10 and by 5.
        FHandAnchor = position;
        FViewer.Pan(delta.x(), delta.y());
        FPanning = true;
    } else if (!FViewer.GetHandTool() && !FViewer.GetTextSearch().IsLocked()) {
        FViewer.GetSelectionController().MouseMove(event->buttons() & Qt::LeftButton, ShiftState(event->modifiers()),
                                                   {position.x(), position.y()});
    }
    UpdateCursor(position, event->buttons() & Qt::LeftButton);
}

void TPDFViewer::mouseReleaseEvent(QMouseEvent* event)
{
    // A click that starts and ends on one link follows it; a drag away from it does not.
    if (!FPanning && event->button() == Qt::LeftButton && FPressedLink.IsValid()) {
        const QPoint position = event->position().toPoint();
        const TPDFViewerHitTest hit = FViewer.HitTest({position.x(), position.y()});
        const TPDFAnnotationHit released = (hit.HitCodes & hcHyperlink) ? FViewer.FindLinkAt(hit.PageIndex, hit.PagePoint)
                                                                         : TPDFAnnotationHit{};
        const TPDFAnnotationHit link = FPressedLink;
        // The link is copied and the member cleared before it is followed, so that whatever the
        // link sets off finds no press still pending.
        FPressedLink = {};
        if (released.Annotation.Get() == link.Annotation.Get()) {
            FollowLink(link);
            UpdateCursor(position, false);
            return;
        }
    }
    FPressedLink = {};
    // A drag with the hand tool ends here without reaching the selection controller. FPanning is
    // reset only after this test, since it decides which of the two is told of the release.
    if (FPanning)
        FViewer.PanFinished();
    else if (!FViewer.GetTextSearch().IsLocked()) {
        const QPoint position = event->position().toPoint();
        FViewer.GetSelectionController().MouseUp(MouseButton(event->button()), ShiftState(event->modifiers()),
                                                 {position.x(), position.y()});
    }
    FPanning = false;
    UpdateCursor(event->position().toPoint(), false);
}

// Hit codes are flags and several can be set for one point, so the order of the tests is the order
// of precedence: a link inside selected text shows the pointing hand, not the move cursor. The
// hand tool is asked before any of them.
void TPDFViewer::UpdateCursor(QPoint position, bool pressed)
{
    const TPDFViewerHitTest hit = FViewer.HitTest({position.x(), position.y()});
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (FViewer.GetHandTool()) {
        if (pressed)
            shape = Qt::ClosedHandCursor;
        else if (hit.HitCodes & hcPageArea)
            shape = Qt::OpenHandCursor;
    } else if (hit.HitCodes & hcNavigationPaneSplitter) {
        shape = Qt::SplitHCursor;
    } else if (hit.HitCodes & hcHyperlink) {
        shape = Qt::PointingHandCursor;
        // The tip names where the link leads.
        const QString tip = PDFDescribeOperation(FViewer.FindLinkAt(hit.PageIndex, hit.PagePoint).Operation);
        if (!tip.isEmpty() && !pressed)
            QToolTip::showText(viewport()->mapToGlobal(position), PDFViewerToolTipText(tip), viewport());
    } else if (hit.HitCodes & hcSelectionFrame) {
        shape = Qt::SizeAllCursor;
    } else if (hit.HitCodes & hcImage) {
        shape = Qt::CrossCursor;
    } else if (hit.HitCodes & hcText) {
        shape = Qt::IBeamCursor;
    }
    viewport()->setCursor(shape);
}

TPDFViewerCustomPopupMenu& TPDFViewer::MenuAt(QPoint clientPoint)
{
    // The three menus are made together at first use, so the page menu stands for all of them. The
    // callbacks look up the FOnPopulate members when a menu is filled, so these can be set or
    // changed after the menus exist.
    if (!FPageMenu) {
        FPageMenu = std::make_unique<TPDFViewerPagePopupMenu>(*this);
        FImageMenu = std::make_unique<TPDFViewerImagePopupMenu>(FViewer);
        FTextMenu = std::make_unique<TPDFViewerTextPopupMenu>(FViewer);
        FTextMenu->FOnPopulated = [this](QMenu& menu) { if (FOnPopulateTextMenu) FOnPopulateTextMenu(menu); };
        FPageMenu->FOnPopulated = [this](QMenu& menu) { if (FOnPopulatePageMenu) FOnPopulatePageMenu(menu); };
    }
    const TPDFViewerHitTest hit = FViewer.HitTest({clientPoint.x(), clientPoint.y()});
    // Inside a selection frame an image selection gets its own menu, and text or an image under
    // the pointer gets the text menu. Everything else falls back to the page menu. The viewer
    // keeps ownership of the menu returned.
    if (hit.HitCodes & hcSelectionFrame) {
        if (FViewer.GetSelectionController().IsImageSelection())
            return *FImageMenu;
        if (hit.HitCodes & (hcText | hcImage))
            return *FTextMenu;
    }
    return *FPageMenu;
}

void TPDFViewer::contextMenuEvent(QContextMenuEvent* event)
{
    QPoint client = viewport()->mapFrom(this, event->pos());
    if (event->reason() != QContextMenuEvent::Mouse) {
        // From the keyboard the menu opens at the caret, or on the current page.
        const TPDFDocumentCaret& caret = FViewer.GetSelectionController().GetCaret();
        const TPointF at = caret.IsValid() ? FViewer.DocumentToViewer(caret.Position.PageIndex, caret.ViewData.TopLeft)
                                           : TPointF{float(PDFInvalidValue), float(PDFInvalidValue)};
        if (caret.IsValid() && viewport()->rect().contains(QPoint(int(at.X), int(at.Y))))
            client = QPoint(int(at.X), int(at.Y));
        else if (FViewer.IsDocumentLoaded() && FViewer.GetPageCount() > 0) {
            const TViewerRect& page = FViewer.GetPage(FViewer.GetCurrentPageIndex()).FBounds;
            // The menu opens 16 pixels in from the corner of the part of the page that shows: a
            // page at (-50, 30) has its visible corner at (0, 30), giving (16, 46). With no part
            // in view, Qt's empty intersection gives (0, 0) and the menu opens at (16, 16).
            client = QRect(0, 0, viewport()->width(), viewport()->height())
                         .intersected(QRect(page.Left, page.Top, page.Width(), page.Height()))
                         .topLeft() + QPoint(16, 16);
        } else {
            client = QPoint(16, 16);
        }
    }
    MenuAt(client).Popup(viewport()->mapToGlobal(client));
    event->accept();
}

void TPDFViewer::FollowLink(const TPDFAnnotationHit& link)
{
    if (link.IsValid())
        TPDFViewerInteractivityController(FViewer, FDesktop).Execute(link.Operation);
}

void TPDFViewer::ShowPageHint()
{
    QString caption = PDFViewerString(sPDFViewerPage);
    // The ampersand marks a shortcut letter in menus and labels; a tooltip would show it as it is.
    // The page index starts at zero, so index 4 is shown as 5.
    caption.remove(QLatin1Char('&'));
    const QString text = caption + QStringLiteral(":  ") + QString::number(FViewer.GetCurrentPageIndex() + 1);
    QToolTip::showText(QCursor::pos(), text, this);
}

void TPDFViewer::Invalidate()
{
    viewport()->update();
}

void TPDFViewer::InvalidateRect(const TViewerRect& rect)
{
    // The area repainted reaches one pixel before the rectangle and four past it: from 10, 100
    // wide, it runs from 9 to 114.
    viewport()->update(QRect(rect.Left - 1, rect.Top - 1, rect.Width() + 5, rect.Height() + 5));
}

void TPDFViewer::ScrollRangeChanged()
{
    // Setting a range can clamp a bar's value and so call scrollContentsBy at once, with the other
    // bar not yet updated. Without this flag that stale pair would be written back into the view
    // and move it.
    FSyncingScrollBars = true;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    h->setRange(0, FViewer.GetMaxLeft());
    h->setPageStep(std::max(1, viewport()->width()));
    v->setRange(0, FViewer.GetMaxTop());
    v->setPageStep(std::max(1, viewport()->height()));
    const TViewerPoint leftTop = FViewer.GetLeftTop();
    h->setValue(leftTop.X);
    v->setValue(leftTop.Y);
    FSyncingScrollBars = false;
}

void TPDFViewer::StartRenderDelay(int milliseconds)
{
    // Starting a running timer begins its wait again, so repeated calls put off RenderDelayElapsed
    // until the given time has passed since the last of them.
    FRenderDelayTimer.start(milliseconds);
}

void TPDFViewer::StopRenderDelay()
{
    FRenderDelayTimer.stop();
}

void TPDFViewer::RenderWorkPending()
{
    // Starting an active QTimer would restart its interval, so frequent calls could keep putting
    // the next tick off; while it runs there is nothing to do.
    if (FRenderTimer.isActive())
        return;
    FRenderTimer.start();
    // The first step runs as soon as the event loop is free rather than a tick later, so a
    // freshly loaded page starts rendering at once.
    QTimer::singleShot(0, this, [this] {
        // The timer may have been stopped between the request and this call, in which case the
        // step is skipped.
        if (FRenderTimer.isActive() && !FViewer.RenderTick())
            FRenderTimer.stop();
    });
}

bool TPDFViewer::ShowPasswordDialog(std::string& password)
{
    // The namespace is needed: within the class the plain name finds this method and not the free
    // function. The last argument is true once more than one prompt has been counted.
    return quillan::ShowPasswordDialog(this, password, FViewer.GetPasswordPrompts() > 1);
}

} // namespace quillan
