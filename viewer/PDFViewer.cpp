#include "PDFViewer.h"

#include "PDFDocumentViewerRenderer.h"
#include "PDFViewerLookAndFeelPainter.h"
#include "PDFViewerPasswordDialog.h"
#include "PDFViewerStrings.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>

namespace quillan {

namespace {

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

TPreviewKey MapKey(int key)
{
    switch (key) {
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
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        return TPreviewKey::Plus;
    case Qt::Key_Minus:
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

} // namespace

TPDFViewer::TPDFViewer(QWidget* parent) : QAbstractScrollArea(parent), FViewer(this)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, true);
    viewport()->setMouseTracking(true);
    const TViewerRect borders = TPDFViewerLookAndFeelPainter::PageBorders();
    FViewer.SetPageBorders(borders.Left, borders.Top, borders.Right, borders.Bottom);
    FViewer.FWheelScrollLines = QApplication::wheelScrollLines();

    FRenderTimer.setInterval(10);
    connect(&FRenderTimer, &QTimer::timeout, this, [this] {
        if (!FViewer.RenderTick())
            FRenderTimer.stop();
    });
    FRenderDelayTimer.setSingleShot(true);
    connect(&FRenderDelayTimer, &QTimer::timeout, this, [this] { FViewer.RenderDelayElapsed(); });

    verticalScrollBar()->setSingleStep(TCustomPreview::LineScrollStep);
    horizontalScrollBar()->setSingleStep(TCustomPreview::LineScrollStep);
    connect(verticalScrollBar(), &QScrollBar::sliderMoved, this, [this] { ShowPageHint(); });
    connect(verticalScrollBar(), &QScrollBar::sliderReleased, this, [] { QToolTip::hideText(); });
}

TPDFViewer::~TPDFViewer()
{
    FRenderTimer.stop();
    FRenderDelayTimer.stop();
    // The widget is going: the logic no longer calls back into it while it lets go of the
    // document (the workers stop first).
    FViewer.SetHost(nullptr);
    FViewer.Clear();
}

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
    viewport()->update();
}

void TPDFViewer::SyncClientSize()
{
    FViewer.SetDevicePixelRatio(viewport()->devicePixelRatioF());
    FViewer.SetClientSize(viewport()->width(), viewport()->height());
}

void TPDFViewer::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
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
    TPDFViewerLookAndFeelPainter::DrawBackground(painter, area);
    if (FViewer.IsUpdating())
        return;
    if (FViewer.GetPageCount() == 0 || !FViewer.IsDocumentLoaded()) {
        TPDFViewerLookAndFeelPainter::DrawBackgroundText(painter, viewport()->rect(),
                                                         PDFViewerString(sPDFViewerNoPages));
    } else {
        const TViewerRect repaint{area.left(), area.top(), area.right() + 1, area.bottom() + 1};
        const TViewerRect borders = FViewer.GetPageBorders();
        for (int i = 0; i < FViewer.GetPageCount(); ++i) {
            const TViewerRect& bounds = FViewer.GetPage(i).FBounds;
            if (!bounds.Inflated(borders.Left, borders.Top, borders.Right, borders.Bottom).Intersects(repaint))
                continue;
            TPDFViewerLookAndFeelPainter::DrawPageFrame(painter, bounds);
            FViewer.GetRenderer().DrawPage(painter, i, bounds);
            if (FOnPaintPageOverlay)
                FOnPaintPageOverlay(painter, i, bounds);
        }
    }
    painter.end();
    if (FOnPainted)
        FOnPainted(clock.nsecsElapsed());
}

void TPDFViewer::scrollContentsBy(int, int)
{
    if (FSyncingScrollBars)
        return;
    FViewer.SetLeftTop({horizontalScrollBar()->value(), verticalScrollBar()->value()});
}

void TPDFViewer::keyPressEvent(QKeyEvent* event)
{
    const int shift = ShiftState(event->modifiers());
    if (FViewer.KeyDown(MapKey(event->key()), shift))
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

void TPDFViewer::mousePressEvent(QMouseEvent* event)
{
    FHandAnchor = event->position().toPoint();
    FPanning = false;
    setFocus(Qt::MouseFocusReason);
    UpdateCursor(FHandAnchor, true);
}

void TPDFViewer::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint position = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && FViewer.GetHandTool() && FViewer.IsDocumentLoaded()) {
        const QPoint delta = position - FHandAnchor;
        FHandAnchor = position;
        FViewer.Pan(delta.x(), delta.y());
        FPanning = true;
    }
    UpdateCursor(position, event->buttons() & Qt::LeftButton);
}

void TPDFViewer::mouseReleaseEvent(QMouseEvent* event)
{
    if (FPanning)
        FViewer.PanFinished();
    FPanning = false;
    UpdateCursor(event->position().toPoint(), false);
}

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
    } else if (hit.HitCodes & hcSelectionFrame) {
        shape = Qt::SizeAllCursor;
    } else if (hit.HitCodes & hcImage) {
        shape = Qt::CrossCursor;
    } else if (hit.HitCodes & hcText) {
        shape = Qt::IBeamCursor;
    }
    viewport()->setCursor(shape);
}

void TPDFViewer::ShowPageHint()
{
    QString caption = PDFViewerString(sPDFViewerPage);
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
    viewport()->update(QRect(rect.Left - 1, rect.Top - 1, rect.Width() + 5, rect.Height() + 5));
}

void TPDFViewer::ScrollRangeChanged()
{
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
    FRenderDelayTimer.start(milliseconds);
}

void TPDFViewer::StopRenderDelay()
{
    FRenderDelayTimer.stop();
}

void TPDFViewer::RenderWorkPending()
{
    if (FRenderTimer.isActive())
        return;
    FRenderTimer.start();
    // The first step runs as soon as the event loop is free rather than a tick later, so a
    // freshly loaded page starts rendering at once.
    QTimer::singleShot(0, this, [this] {
        if (FRenderTimer.isActive() && !FViewer.RenderTick())
            FRenderTimer.stop();
    });
}

bool TPDFViewer::ShowPasswordDialog(std::string& password)
{
    return quillan::ShowPasswordDialog(this, password);
}

} // namespace quillan
