#pragma once

#include "PDFViewerDocumentEditor.h"
#include "PDFViewerFormEditor.h"

#include <QObject>

#include <functional>
#include <memory>

class QWidget;

namespace quillan {

class TPDFViewer;

// Form filling on a viewer widget: it watches the viewer's clicks and keys ahead of the
// viewer (a click on a field, Tab, typing into the focused field), shows the choices of a
// choice field as a menu, and draws the focused field and the text being typed over the
// page. The editing logic is TPDFViewerFormEditor's; the changes and saving are
// TPDFViewerDocumentEditor's.
class TPDFViewerEditing : public QObject {
public:
    explicit TPDFViewerEditing(TPDFViewer& viewer);
    ~TPDFViewerEditing() override;

    TPDFViewerDocumentEditor& GetDocumentEditor() { return FDocumentEditor; }
    TPDFViewerFormEditor& GetFormEditor() { return FFormEditor; }

    // Call after the viewer loaded or cleared its document.
    void DocumentChanged();
    // Ctrl+Z: undoes the last change; false when there is none.
    bool Undo();
    // Commits the field being edited (before saving or closing).
    void CommitField() { FFormEditor.Commit(); }

    // Tells the reader why a field refused a value; a message box unless replaced.
    std::function<void(const std::string&)> FOnShowRefusal;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool MousePress(QObject* watched, QEvent* event);
    bool KeyPress(QEvent* event);
    void ShowOptions();
    void PaintOverlay(QWidget& overlay);

    TPDFViewer& FViewer;
    TPDFViewerDocumentEditor FDocumentEditor;
    TPDFViewerFormEditor FFormEditor;
    QWidget* FOverlay = nullptr;
};

} // namespace quillan
