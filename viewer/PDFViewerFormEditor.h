#pragma once

#include "pdf/common/PDFGeometry.h"
#include "pdf/forms/PDFFormField.h"

#include <QString>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace quillan {

class TPDFViewerDocumentEditor;

// One widget a reader can fill: where it is and which field it shows.
struct TPDFEditableWidget {
    std::string FieldName;
    int32_t Widget = 0;
    int Page = -1;
    // In the page's user space.
    TRectF Rect;
    TPDFFormFieldKind Kind = fkUnknown;
    int32_t Flags = 0;
    int32_t MaxLength = 0;
    // The state a check box or radio button shows when on.
    std::string OnState;
};

// The keys a focused field understands.
enum TPDFFormKey { fkeyCharacters, fkeyLeft, fkeyRight, fkeyHome, fkeyEnd, fkeyBackspace, fkeyDelete, fkeyEnter, fkeyEscape };

// Filling in the form in the viewer, without a window: a click or Tab gives a field the
// focus; typing edits a text field's text with the usual keys; Enter (Ctrl+Enter in a
// multi-line field) or leaving the field commits it; Escape gives the text back. A click on
// a check box toggles it, on a radio button chooses it; a choice offers its options. Read-only
// fields take no focus. Tab follows the page's Tabs order (rows, columns), else the order of
// the form's fields. No scripts run.
class TPDFViewerFormEditor {
public:
    explicit TPDFViewerFormEditor(TPDFViewerDocumentEditor& editor);

    // Reads the widgets of the document anew (after loading, or after an undo).
    void Reset();
    const std::vector<TPDFEditableWidget>& GetWidgets() const { return FWidgets; }

    // A click at a point of a page: true when it was on a field, which then has the focus (a
    // check box or radio button also changes at once).
    bool Click(int page, TPointF point);
    // The widget at the point, or none.
    const TPDFEditableWidget* WidgetAt(int page, TPointF point) const;
    // Tab and Shift+Tab: the next or previous field takes the focus (the current one is
    // committed first). False when the document has no field to fill.
    bool FocusNext(bool backwards);
    // Keys while a text field has the focus; true when the key was used.
    bool KeyPress(TPDFFormKey key, const QString& text = {}, bool ctrl = false);
    // Commits the focused field's text and lets it go.
    void Commit();
    // Gives the focused field's text back and lets it go.
    void Cancel();
    // Gives the text back, keeping the focus; false when it was not changed.
    bool RevertText();

    const TPDFEditableWidget* GetFocused() const;
    bool IsEditingText() const;
    const QString& GetText() const { return FText; }
    // What the reader sees: a password as asterisks.
    QString GetDisplayText() const;
    int GetCaret() const { return FCaret; }
    // Ctrl+A in a text field: the field's whole text, never the page's. Typing replaces the
    // selection, Backspace and Delete remove it, the arrows and Home and End let it go.
    void SelectAll();
    // The selected part of the text being edited as [start, end); empty when none.
    std::pair<int, int> GetSelection() const;
    // What Ctrl+C copies from the field: nothing from a password field.
    QString GetSelectedText() const;

    // The options of the focused choice field; choosing one sets it.
    std::vector<TPDFFormFieldOption> GetOptions() const;
    bool ChooseOption(size_t index);
    // A list that takes several options: whether the option is chosen, and choosing it or
    // giving it up.
    bool IsMultipleChoice() const;
    bool IsOptionChosen(size_t index) const;
    bool ToggleOption(size_t index);

    // Told when a field refused a value (the reason names it).
    std::function<void(const std::string&)> FOnRefused;
    // Told when the focus or the text being edited changed (to repaint).
    std::function<void()> FOnFocusChanged;

private:
    const TPDFFormField* FieldOf(const TPDFEditableWidget& widget) const;
    void Focus(int index);
    void SetValue(const TPDFEditableWidget& widget, const std::vector<std::string>& values);
    void FocusChanged();
    bool Insert(const QString& text);
    // Removes the selected text; false when nothing was selected.
    bool RemoveSelection();

    TPDFViewerDocumentEditor& FEditor;
    std::vector<TPDFEditableWidget> FWidgets;
    // Indices into FWidgets in Tab order.
    std::vector<int> FTabOrder;
    int FFocused = -1;
    QString FText;
    QString FOriginalText;
    int FCaret = 0;
    // The other end of the selection, -1 when there is none.
    int FAnchor = -1;
};

} // namespace quillan
