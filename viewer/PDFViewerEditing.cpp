/*
 * Filters the events of the viewer and its viewport, turns them into calls on the form and
 * annotation editors, and paints the resulting state on a sheet above the page. Control enters at
 * eventFilter, which sends presses to MousePress and keys to KeyPress; a true result keeps the
 * event from the viewer. Both editors work through one shared FDocumentEditor. The form editor
 * asks for a repaint by a callback, while changes to the selected mark are followed by an explicit
 * update. Note text lives in FNoteEdit between EditNote and FinishNote.
 */
#include "PDFViewerEditing.h"

#include "PDFViewer.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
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

// FFormEditor and FMarkup are built on FDocumentEditor, so that member must stay declared before
// them: members are constructed in declaration order.
TPDFViewerEditing::TPDFViewerEditing(TPDFViewer& viewer)
    : QObject(&viewer), FViewer(viewer), FDocumentEditor(viewer.Viewer()), FFormEditor(FDocumentEditor),
      FMarkup(FDocumentEditor)
{
    // The overlay is created before the note editor because later siblings stack higher, so the
    // note lies above the drawing.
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
    FNoteEdit = new QPlainTextEdit(viewer.viewport());
    FNoteEdit->hide();
    FNoteEdit->installEventFilter(this);
    viewer.FOnPopulateTextMenu = [this](QMenu& menu) { AddMarkupItems(menu); };
    viewer.FOnPopulatePageMenu = [this](QMenu& menu) { AddNoteItem(menu); };
    // Comes last because resetting the form editor can fire FOnFocusChanged, which uses FOverlay,
    // and because it hides FNoteEdit.
    DocumentChanged();
}

TPDFViewerEditing::~TPDFViewerEditing()
{
    // The hooks capture this object, so they are taken back here; one left set would call into a
    // destroyed object.
    FFormEditor.FOnFocusChanged = nullptr;
    FViewer.FOnPopulateTextMenu = nullptr;
    FViewer.FOnPopulatePageMenu = nullptr;
}

void TPDFViewerEditing::DocumentChanged()
{
    // Hidden directly instead of through FinishNote: the text belongs to the previous document and
    // is not to be written into the new one.
    FNoteEdit->hide();
    FNotePage = -1;
    FNote = 0;
    // The form editor's Reset reads the filler and the changes from the document editor, so this
    // goes first.
    FDocumentEditor.Reset();
    FFormEditor.Reset();
    FMarkup.Reset();
}

bool TPDFViewerEditing::IsEditing() const
{
    return FFormEditor.GetFocused() || FNoteEdit->isVisible() || FMarkup.GetSelected();
}

// Undo works in stages: one call may just restore the focused field's typed text, and the next
// reaches the document's changes. Focus and an open note are dropped unsaved first, so no pending
// text lands on the undone state.
bool TPDFViewerEditing::Undo()
{
    // In a field whose text was changed, Ctrl+Z first gives that text back.
    if (FFormEditor.IsEditingText() && FFormEditor.RevertText())
        return true;
    FFormEditor.Cancel();
    FinishNote(false);
    if (!FDocumentEditor.Undo())
        return false;
    FFormEditor.Reset();
    FMarkup.Reset();
    FOverlay->update();
    return true;
}

QRectF TPDFViewerEditing::ToClient(int page, const TRectF& rect) const
{
    const TRectF r = FViewer.Viewer().DocumentToViewer(page, rect);
    // Page rectangles have Y growing upwards and client ones downwards; normalized() swaps sides
    // that come out reversed, so width and height are not negative.
    return QRectF(QPointF(r.Left, r.Top), QPointF(r.Right, r.Bottom)).normalized();
}

void TPDFViewerEditing::AddMarkupItems(QMenu& menu)
{
    if (!FDocumentEditor.HasDocument())
        return;
    menu.addSeparator();
    const std::pair<const char*, const char*> kinds[] = {
        {"Highlight", "Highlight"}, {"Underline", "Underline"}, {"Strike Out", "StrikeOut"}, {"Squiggly", "Squiggly"}};
    for (const auto& [caption, subtype] : kinds) {
        // Copied because the lambda may run after this function's local table is gone.
        const std::string kind = subtype;
        QObject::connect(menu.addAction(QString::fromLatin1(caption)), &QAction::triggered, &menu, [this, kind] {
            FMarkup.MarkSelection(kind);
        });
    }
    QMenu* colours = menu.addMenu(QStringLiteral("Markup Colour"));
    const std::tuple<const char*, double, double, double> choices[] = {
        {"Yellow", 1, 0.92, 0.23}, {"Green", 0.45, 0.85, 0.35}, {"Blue", 0.35, 0.65, 1}, {"Pink", 1, 0.5, 0.75}, {"Red", 0.95, 0.25, 0.2}};
    for (const auto& [caption, red, green, blue] : choices) {
        QAction* action = colours->addAction(QString::fromLatin1(caption));
        action->setCheckable(true);
        // Exact comparison of doubles works because a choice stores these same numbers; a style of
        // another colour leaves the entries unchecked.
        action->setChecked(FMarkup.FStyle.Red == red && FMarkup.FStyle.Green == green && FMarkup.FStyle.Blue == blue);
        const double r = red, g = green, b = blue;
        QObject::connect(action, &QAction::triggered, &menu, [this, r, g, b] {
            FMarkup.FStyle.Red = r;
            FMarkup.FStyle.Green = g;
            FMarkup.FStyle.Blue = b;
        });
    }
}

void TPDFViewerEditing::AddNoteItem(QMenu& menu)
{
    if (!FDocumentEditor.HasDocument())
        return;
    // eventFilter stored FContextPoint from the viewport's context menu event, so the note goes
    // where the menu was asked for, not where the pointer is later.
    const TPDFViewerHitTest hit = FViewer.Viewer().HitTest(TViewerPoint{FContextPoint.x(), FContextPoint.y()});
    if (hit.PageIndex < 0)
        return;
    menu.addSeparator();
    const int page = hit.PageIndex;
    const TPointF point = hit.PagePoint;
    QObject::connect(menu.addAction(QStringLiteral("Add Note")), &QAction::triggered, &menu,
                     [this, page, point] { EditNote(page, point, 0); });
}

void TPDFViewerEditing::EditNote(int page, TPointF point, int32_t annotation)
{
    // Stores a note still being edited before its page, point and number are overwritten below.
    FinishNote(true);
    FNotePage = page;
    FNotePoint = point;
    FNote = annotation;
    const TPointF corner = annotation ? TPointF{FMarkup.GetRect(annotation).Right, FMarkup.GetRect(annotation).Top} : point;
    const TPointF client = FViewer.Viewer().DocumentToViewer(page, corner);
    FNoteEdit->setPlainText(QString::fromStdString(annotation ? FMarkup.GetText(annotation) : std::string()));
    FNoteEdit->setGeometry(int(client.X) + 4, int(client.Y), 240, 120);
    FNoteEdit->show();
    FNoteEdit->raise();
    FNoteEdit->setFocus();
}

// With keep, an existing note gets the text even when it is empty, while a new one is added only
// if something was typed. Without keep the text is dropped.
void TPDFViewerEditing::FinishNote(bool keep)
{
    if (!FNoteEdit->isVisible())
        return;
    // Text, page and number are taken before hiding. Hiding a focused widget can send FocusOut,
    // which calls this method again; that call finds the editor hidden and returns, so the note is
    // not stored twice.
    const std::string text = FNoteEdit->toPlainText().toStdString();
    const int page = FNotePage;
    const int32_t note = FNote;
    FNoteEdit->hide();
    FNotePage = -1;
    FNote = 0;
    if (keep && note)
        FMarkup.SetText(note, text);
    else if (keep && page >= 0 && !text.empty())
        FMarkup.AddNote(page, FNotePoint, text);
    FViewer.setFocus();
    FOverlay->update();
}

bool TPDFViewerEditing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == FNoteEdit) {
        // The note's editor: Ctrl+Enter or leaving it keeps the text, Escape gives it up.
        if (event->type() == QEvent::FocusOut) {
            FinishNote(true);
        } else if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Escape) {
                FinishNote(false);
                return true;
            }
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && (key->modifiers() & Qt::ControlModifier)) {
                FinishNote(true);
                return true;
            }
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return watched == FViewer.viewport() && MousePress(watched, event);
    case QEvent::MouseButtonDblClick: {
        if (watched != FViewer.viewport() || !FDocumentEditor.HasDocument())
            return false;
        const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
        const TPDFViewerHitTest hit = FViewer.Viewer().HitTest(TViewerPoint{point.x(), point.y()});
        // Only a double-click on a note is taken. Select also makes that mark the selected one,
        // which supplies the number EditNote needs.
        if (hit.PageIndex < 0 || !FMarkup.Select(hit.PageIndex, hit.PagePoint) || !FMarkup.IsNote(FMarkup.GetSelected()))
            return false;
        EditNote(hit.PageIndex, hit.PagePoint, FMarkup.GetSelected());
        return true;
    }
    case QEvent::ContextMenu:
        if (watched == FViewer.viewport())
            FContextPoint = static_cast<QContextMenuEvent*>(event)->pos();
        return false;
    case QEvent::ShortcutOverride: {
        // Typed characters go into the field, not to the window's one-key shortcuts.
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary KeyPress, which
        // this filter then handles. Ctrl combinations other than the field's own, such as Ctrl+Z,
        // stay shortcuts.
        if (watched == &FViewer && FFormEditor.IsEditingText() &&
            ((!(key->modifiers() & Qt::ControlModifier) && (!key->text().isEmpty() || key->key() == Qt::Key_Escape)) ||
             IsFieldTextKey(*key))) {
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

// Decides who gets a left press: a form field first, then a note, then the viewer. With the hand
// tool, or off the pages, the viewer keeps it.
bool TPDFViewerEditing::MousePress(QObject*, QEvent* event)
{
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton || !FViewer.Viewer().IsDocumentLoaded() || FViewer.Viewer().GetHandTool())
        return false;
    const QPoint point = mouse->position().toPoint();
    const TPDFViewerHitTest hit = FViewer.Viewer().HitTest(TViewerPoint{point.x(), point.y()});
    if (hit.PageIndex < 0)
        return false;
    // Click also commits the focused field when the press misses the fields, so it has an effect
    // even when it returns false.
    if (!FFormEditor.Click(hit.PageIndex, hit.PagePoint)) {
        // A mark under the point is selected (for Delete); a click on a note is the note's,
        // one on a text mark still starts a text selection.
        const bool marked = FMarkup.Select(hit.PageIndex, hit.PagePoint);
        FOverlay->update();
        return marked && FMarkup.IsNote(FMarkup.GetSelected());
    }
    FMarkup.Reset();
    FViewer.setFocus(Qt::MouseFocusReason);
    if (const TPDFEditableWidget* widget = FFormEditor.GetFocused();
        widget && (widget->Kind == fkComboBox || widget->Kind == fkListBox))
        ShowOptions();
    FOverlay->update();
    return true;
}

// Offers the focused field's options in a menu below it. exec blocks until the menu closes and
// returns null when it is dismissed, which leaves the value as it is.
void TPDFViewerEditing::ShowOptions()
{
    const std::vector<TPDFFormFieldOption> options = FFormEditor.GetOptions();
    const TPDFEditableWidget* widget = FFormEditor.GetFocused();
    if (options.empty() || !widget)
        return;
    QMenu menu(&FViewer);
    const bool multiple = FFormEditor.IsMultipleChoice();
    for (size_t i = 0; i < options.size(); ++i) {
        QAction* action = menu.addAction(QString::fromStdString(options[i].Text));
        action->setData(int(i));
        action->setCheckable(multiple);
        action->setChecked(multiple && FFormEditor.IsOptionChosen(i));
    }
    const QRectF rect = ToClient(widget->Page, widget->Rect);
    const QPoint below(int(rect.left()), int(rect.bottom()));
    if (QAction* chosen = menu.exec(FViewer.viewport()->mapToGlobal(below))) {
        if (multiple)
            FFormEditor.ToggleOption(size_t(chosen->data().toInt()));
        else
            FFormEditor.ChooseOption(size_t(chosen->data().toInt()));
    }
    // A choice that takes no typing is finished now; with no text to write, Commit just drops the
    // focus. An editable combo box keeps it.
    if (!FFormEditor.IsEditingText())
        FFormEditor.Commit();
}

bool TPDFViewerEditing::IsFieldTextKey(const QKeyEvent& key)
{
    // An exact match apart from the keypad flag, so Ctrl+Shift+C, for example, is not taken.
    return (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
           (key.key() == Qt::Key_A || key.key() == Qt::Key_C);
}

// Offers the key by turns to Tab movement, a selected mark, a focused box or choice, and the text
// field. False leaves it to the viewer.
bool TPDFViewerEditing::KeyPress(QEvent* event)
{
    auto* key = static_cast<QKeyEvent*>(event);
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    // Qt reports Shift+Tab as Key_Backtab. FocusNext works without a focused field too, and
    // returns false when there is none to go to, so the viewer gets the key.
    if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && !ctrl)
        return FFormEditor.FocusNext(key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier));
    if (!FFormEditor.GetFocused()) {
        if (key->key() == Qt::Key_Delete && FMarkup.GetSelected()) {
            FMarkup.DeleteSelected();
            FOverlay->update();
            return true;
        }
        if (key->key() == Qt::Key_Escape && FMarkup.GetSelected()) {
            FMarkup.Reset();
            FOverlay->update();
            return true;
        }
        return false;
    }
    if (!FFormEditor.IsEditingText()) {
        // A focused box or choice: Space toggles or opens it, Escape lets it go.
        if (key->key() == Qt::Key_Escape) {
            FFormEditor.Cancel();
            return true;
        }
        if (key->key() == Qt::Key_Space) {
            // A copy, since setting a value can have the widget list rebuilt. The click lands in
            // the middle: a box 100 to 120 across and 680 to 700 up is clicked at (110, 690).
            const TPDFEditableWidget widget = *FFormEditor.GetFocused();
            if (widget.Kind == fkComboBox || widget.Kind == fkListBox)
                ShowOptions();
            else
                FFormEditor.Click(widget.Page, TPointF{(widget.Rect.Left + widget.Rect.Right) / 2, (widget.Rect.Top + widget.Rect.Bottom) / 2});
            return true;
        }
        return false;
    }
    // Must come before the switch, whose default lets Ctrl combinations go. An empty selection,
    // which a password field gives too, leaves the clipboard untouched but still uses up the key.
    if (IsFieldTextKey(*key)) {
        // Select all and copy act on the field being typed in, not on the page's text.
        if (key->key() == Qt::Key_A)
            FFormEditor.SelectAll();
        else if (const QString selected = FFormEditor.GetSelectedText(); !selected.isEmpty())
            QGuiApplication::clipboard()->setText(selected);
        return true;
    }
    switch (key->key()) {
    case Qt::Key_Left: return FFormEditor.KeyPress(fkeyLeft);
    case Qt::Key_Right: return FFormEditor.KeyPress(fkeyRight);
    case Qt::Key_Home: return FFormEditor.KeyPress(fkeyHome);
    case Qt::Key_End: return FFormEditor.KeyPress(fkeyEnd);
    case Qt::Key_Backspace: return FFormEditor.KeyPress(fkeyBackspace);
    case Qt::Key_Delete: return FFormEditor.KeyPress(fkeyDelete);
    case Qt::Key_Return:
    // Ctrl turns Enter in a multiline field from a line break into a commit.
    case Qt::Key_Enter: return FFormEditor.KeyPress(fkeyEnter, {}, ctrl);
    case Qt::Key_Escape: return FFormEditor.KeyPress(fkeyEscape);
    default:
        // Keys without text, such as a lone Shift, and unused Ctrl combinations go on to the
        // viewer.
        if (!ctrl && !key->text().isEmpty())
            return FFormEditor.KeyPress(fkeyCharacters, key->text());
        return false;
    }
}

void TPDFViewerEditing::PaintOverlay(QWidget& overlay)
{
    if (!FViewer.Viewer().IsDocumentLoaded())
        return;
    QPainter painter(&overlay);
    if (FMarkup.GetSelected()) {
        painter.setPen(QPen(QColor(40, 110, 220), 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(ToClient(FMarkup.GetSelectedPage(), FMarkup.GetRect(FMarkup.GetSelected())).adjusted(-2, -2, 2, 2));
    }
    const TPDFEditableWidget* widget = FFormEditor.GetFocused();
    if (!widget)
        return;
    const QRectF rect = ToClient(widget->Page, widget->Rect);
    painter.setRenderHint(QPainter::Antialiasing);
    if (FFormEditor.IsEditingText()) {
        // Nearly opaque white covers the value drawn on the page, so the typed text does not mix
        // with it.
        painter.fillRect(rect, QColor(255, 255, 255, 235));
        const bool multiline = (widget->Flags & ffMultiline) != 0;
        QFont font = painter.font();
        // Pixels per point at 96 dots per inch: a zoom of 150 gives 1.5 * 96 / 72 = 2.
        const double zoom = FViewer.Viewer().GetZoomFactor() / 100.0 * 96 / 72;
        // Single-line text is 12 points but at most 62% of the field's height: at 100% a field 20
        // pixels high gives min(12.4, 16), cut to 12. The floor of 6 keeps the size positive, as
        // setPixelSize requires.
        font.setPixelSize(std::max(6, int(multiline ? 10 * zoom : std::min(rect.height() * 0.62, 12 * zoom))));
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetricsF metrics(font);
        const QString text = FFormEditor.GetDisplayText();
        const QRectF inner = rect.adjusted(2, 1, -2, -1);
        painter.save();
        // Cuts off text longer than the field; restore() lifts the clip so the frame below, a
        // pixel outside, is drawn whole.
        painter.setClipRect(rect);
        QPointF caretTop;
        if (multiline) {
            if (const auto [start, end] = FFormEditor.GetSelection(); start != end)
                painter.fillRect(inner, QColor(153, 193, 241));
            painter.drawText(inner, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, text);
            const QStringList lines = text.left(FFormEditor.GetCaret()).split(QChar('\n'));
            caretTop = QPointF(inner.left() + metrics.horizontalAdvance(lines.back()), inner.top() + metrics.lineSpacing() * (lines.size() - 1));
        } else if ((widget->Flags & ffComb) && widget->MaxLength > 0) {
            // One character to a cell.
            const double step = rect.width() / widget->MaxLength;
            // Cells are step wide: a maximum of 8 in 160 pixels gives 20 each, and a caret at 3
            // stands 60 pixels from the left.
            for (int i = 0; i < text.size(); ++i)
                painter.drawText(QRectF(rect.left() + step * i, rect.top(), step, rect.height()), Qt::AlignCenter, text.mid(i, 1));
            caretTop = QPointF(rect.left() + step * FFormEditor.GetCaret(), rect.center().y() - metrics.height() / 2);
        } else {
            if (const auto [start, end] = FFormEditor.GetSelection(); start != end) {
                const double left = inner.left() + metrics.horizontalAdvance(text.left(start));
                const double right = inner.left() + metrics.horizontalAdvance(text.left(end));
                painter.fillRect(QRectF(left, inner.center().y() - metrics.height() / 2, right - left, metrics.height()),
                                 QColor(153, 193, 241));
            }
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
