#pragma once

#include "PDFViewerAnnotationEditor.h"
#include "PDFViewerDocumentEditor.h"
#include "PDFViewerFormEditor.h"

#include <QObject>
#include <QPoint>

#include <functional>
#include <memory>

class QMenu;
class QPlainTextEdit;
class QWidget;

class QKeyEvent;

namespace quillan {

class TPDFViewer;

// Form filling and marking up on a viewer widget: it watches the viewer's clicks and keys
// ahead of the viewer (a click on a field, Tab, typing into the focused field, a click on a
// mark and Delete), shows the choices of a choice field as a menu, adds the markup commands to
// the text selection's menu and "Add Note" to the page menu, edits a note's text in place,
// and draws the focused field, the text being typed and the selected mark over the page. The
// editing logic is TPDFViewerFormEditor's and TPDFViewerAnnotationEditor's; the changes and
// saving are TPDFViewerDocumentEditor's.
class TPDFViewerEditing : public QObject {
public:
    explicit TPDFViewerEditing(TPDFViewer& viewer);
    ~TPDFViewerEditing() override;

    TPDFViewerDocumentEditor& GetDocumentEditor() { return FDocumentEditor; }
    TPDFViewerFormEditor& GetFormEditor() { return FFormEditor; }
    TPDFViewerAnnotationEditor& GetAnnotationEditor() { return FMarkup; }

    // Call after the viewer loaded or cleared its document.
    void DocumentChanged();
    // Ctrl+Z: undoes the last change; false when there is none.
    bool Undo();
    // Commits the field being edited (before saving or closing).
    void CommitField() { FFormEditor.Commit(); }
    // Whether a field has the focus, a note's text is being typed or a mark is selected: Esc
    // is theirs then.
    bool IsEditing() const;

    // Tells the reader why a field refused a value; a message box unless replaced.
    std::function<void(const std::string&)> FOnShowRefusal;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MousePress(QObject* watched, QEvent* event);
    bool KeyPress(QEvent* event);
    // Ctrl+A and Ctrl+C, which a text field being typed in takes for its own text.
    static bool IsFieldTextKey(const QKeyEvent& key);
    void ShowOptions();
    void PaintOverlay(QWidget& overlay);
    void AddMarkupItems(QMenu& menu);
    void AddNoteItem(QMenu& menu);
    // Opens the in-place editor of a note: a new one at the page point (annotation 0), or an
    // existing one.
    void EditNote(int page, TPointF point, int32_t annotation);
    void FinishNote(bool keep);
    // The client rectangle of a page rectangle.
    QRectF ToClient(int page, const TRectF& rect) const;

    TPDFViewer& FViewer;
    TPDFViewerDocumentEditor FDocumentEditor;
    TPDFViewerFormEditor FFormEditor;
    TPDFViewerAnnotationEditor FMarkup;
    QWidget* FOverlay = nullptr;
    QPlainTextEdit* FNoteEdit = nullptr;
    // What the note editor edits: the page and point of a new note, or the note's number.
    int FNotePage = -1;
    TPointF FNotePoint;
    int32_t FNote = 0;
    // Where the last context menu was asked for (client pixels).
    QPoint FContextPoint;
};

} // namespace quillan
