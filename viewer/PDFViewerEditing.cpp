#include "PDFViewerEditing.h"

#include "PDFViewer.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

namespace quillan {

namespace {

// A transparent sheet over the viewport that the editing draws on; clicks pass through it.
class TEditingOverlay : public QWidget {
public:
    TEditingOverlay(QWidget* parent, std::function<void(QWidget&)> paint) : QWidget(parent), FPaint(std::move(paint))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        resize(parent->size());
        show();
    }

protected:
    void paintEvent(QPaintEvent*) override { FPaint(*this); }

private:
    std::function<void(QWidget&)> FPaint;
};

} // namespace

TPDFViewerEditing::TPDFViewerEditing(TPDFViewer& viewer)
    : QObject(&viewer), FViewer(viewer), FDocumentEditor(viewer.Viewer()), FFormEditor(FDocumentEditor)
{
    FOverlay = new TEditingOverlay(viewer.viewport(), [this](QWidget& overlay) { PaintOverlay(overlay); });
    viewer.installEventFilter(this);
    viewer.viewport()->installEventFilter(this);
    FFormEditor.FOnFocusChanged = [this] { FOverlay->update(); };
    FFormEditor.FOnRefused = [this](const std::string& reason) {
        if (FOnShowRefusal)
            FOnShowRefusal(reason);
        else
            QMessageBox::information(&FViewer, QStringLiteral("Quillan"), QString::fromStdString(reason));
    };
    DocumentChanged();
}

TPDFViewerEditing::~TPDFViewerEditing()
{
    FFormEditor.FOnFocusChanged = nullptr;
}

void TPDFViewerEditing::DocumentChanged()
{
    FDocumentEditor.Reset();
    FFormEditor.Reset();
}

bool TPDFViewerEditing::Undo()
{
    FFormEditor.Cancel();
    if (!FDocumentEditor.Undo())
        return false;
    FFormEditor.Reset();
    return true;
}

bool TPDFViewerEditing::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return watched == FViewer.viewport() && MousePress(watched, event);
    case QEvent::ShortcutOverride: {
        // Typed characters go into the field, not to the window's one-key shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        if (watched == &FViewer && FFormEditor.IsEditingText() && !(key->modifiers() & Qt::ControlModifier) &&
            (!key->text().isEmpty() || key->key() == Qt::Key_Escape)) {
            event->accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress:
        return watched == &FViewer && KeyPress(event);
    case QEvent::Resize:
        if (watched == FViewer.viewport())
            FOverlay->resize(FViewer.viewport()->size());
        return false;
    default:
        return false;
    }
}

bool TPDFViewerEditing::MousePress(QObject*, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !FViewer.Viewer().IsDocumentLoaded() || FViewer.Viewer().GetHandTool())
        return false;
    const QPoint point = mouse->position().toPoint();
    const TPDFViewerHitTest hit = FViewer.Viewer().HitTest(TViewerPoint{point.x(), point.y()});
    if (hit.PageIndex < 0 || !FFormEditor.Click(hit.PageIndex, hit.PagePoint))
        return false;
    FViewer.setFocus(Qt::MouseFocusReason);
    if (const TPDFEditableWidget* widget = FFormEditor.GetFocused();
        widget && (widget->Kind == fkComboBox || widget->Kind == fkListBox))
        ShowOptions();
    FOverlay->update();
    return true;
}

void TPDFViewerEditing::ShowOptions()
{
    const std::vector<TPDFFormFieldOption> options = FFormEditor.GetOptions();
    const TPDFEditableWidget* widget = FFormEditor.GetFocused();
    if (options.empty() || !widget)
        return;
    QMenu menu(&FViewer);
    for (size_t i = 0; i < options.size(); ++i)
        menu.addAction(QString::fromStdString(options[i].Text))->setData(int(i));
    const TRectF rect = FViewer.Viewer().DocumentToViewer(widget->Page, widget->Rect);
    const QPoint below(int(std::min(rect.Left, rect.Right)), int(std::max(rect.Top, rect.Bottom)));
    if (QAction* chosen = menu.exec(FViewer.viewport()->mapToGlobal(below)))
        FFormEditor.ChooseOption(size_t(chosen->data().toInt()));
    if (!FFormEditor.IsEditingText())
        FFormEditor.Commit();
}

bool TPDFViewerEditing::KeyPress(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !ctrl)
        return FFormEditor.FocusNext(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
    if (!FFormEditor.GetFocused())
        return false;
    if (!FFormEditor.IsEditingText()) {
        // A focused box or choice: Space toggles or opens it, Escape lets it go.
        if (key->key() == Qt::Key_Escape) {
            FFormEditor.Cancel();
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            const TPDFEditableWidget widget = *FFormEditor.GetFocused();
            if (widget.Kind == fkComboBox || widget.Kind == fkListBox)
                ShowOptions();
            else
                FFormEditor.Click(widget.Page, TPointF{(widget.Rect.Left + widget.Rect.Right) / 2, (widget.Rect.Top + widget.Rect.Bottom) / 2});
            return true;
        }
        return false;
    }
    switch (key->key()) {
    case Qt::Key_Left: return FFormEditor.KeyPress(fkeyLeft);
    case Qt::Key_Right: return FFormEditor.KeyPress(fkeyRight);
    case Qt::Key_Home: return FFormEditor.KeyPress(fkeyHome);
    case Qt::Key_End: return FFormEditor.KeyPress(fkeyEnd);
    case Qt::Key_Backspace: return FFormEditor.KeyPress(fkeyBackspace);
    case Qt::Key_Delete: return FFormEditor.KeyPress(fkeyDelete);
    case Qt::Key_Return:
    case Qt::Key_Enter: return FFormEditor.KeyPress(fkeyEnter, {}, ctrl);
    case Qt::Key_Escape: return FFormEditor.KeyPress(fkeyEscape);
    default:
        if (!ctrl && !key->text().isEmpty())
            return FFormEditor.KeyPress(fkeyCharacters, key->text());
        return false;
    }
}

void TPDFViewerEditing::PaintOverlay(QWidget& overlay)
{
    const TPDFEditableWidget* widget = FFormEditor.GetFocused();
    if (!widget || !FViewer.Viewer().IsDocumentLoaded())
        return;
    const TRectF r = FViewer.Viewer().DocumentToViewer(widget->Page, widget->Rect);
    const QRectF rect = QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
    QPainter painter(&overlay);
    painter.setRenderHint(QPainter::Antialiasing);
    if (FFormEditor.IsEditingText()) {
        painter.fillRect(rect, QColor(255, 255, 255, 235));
        const bool multiline = (widget->Flags & ffMultiline) != 0;
        QFont font = painter.font();
        const double zoom = FViewer.Viewer().GetZoomFactor() / 100.0 * 96 / 72;
        font.setPixelSize(std::max(6, int(multiline ? 10 * zoom : std::min(rect.height() * 0.62, 12 * zoom))));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetricsF metrics(font);
        const QString text = FFormEditor.GetDisplayText();
        const QRectF inner = rect.adjusted(2, 1, -2, -1);
        painter.save();
        painter.setClipRect(rect);
        QPointF caretTop;
        if (multiline) {
            painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
            const QStringList lines = text.left(FFormEditor.GetCaret()).split(QChar('\n'));
            caretTop = QPointF(inner.left() + metrics.horizontalAdvance(lines.back()), inner.top() + metrics.lineSpacing() * (lines.size() - 1));
        } else if ((widget->Flags & ffComb) && widget->MaxLength > 0) {
            // One character to a cell.
            const double step = rect.width() / widget->MaxLength;
            for (int i = 0; i < text.size(); ++i)
                painter.drawText(QRectF(rect.left() + step * i, rect.top(), step, rect.height()), Qt::AlignCenter, text.mid(i, 1));
            caretTop = QPointF(rect.left() + step * FFormEditor.GetCaret(), rect.center().y() - metrics.height() / 2);
        } else {
            painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
            caretTop = QPointF(inner.left() + metrics.horizontalAdvance(text.left(FFormEditor.GetCaret())),
                               inner.center().y() - metrics.height() / 2);
        }
        painter.drawLine(caretTop, caretTop + QPointF(0, metrics.height()));
        painter.restore();
    }
    painter.setPen(QPen(QColor(40, 110, 220), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(-1, -1, 1, 1));
}

} // namespace quillan
