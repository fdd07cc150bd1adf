/*
 * Holds the form widgets that can be edited, which one has the focus, and the text being typed.
 * Reset builds the list and the tab order from the filler; Click and FocusNext commit the old
 * field and focus another, KeyPress changes just the FText buffer, and Commit sends it through
 * SetValue to the document editor. FFocused is an index into FWidgets, with -1 for none; FCaret
 * and FAnchor are positions in FText, with anchor -1 for no selection. FOnFocusChanged also fires
 * after typing, so a listener can repaint.
 */
#include "PDFViewerFormEditor.h"

#include "PDFViewerDocumentEditor.h"
#include "pdf/document/PDFAnnotation.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace quillan {

TPDFViewerFormEditor::TPDFViewerFormEditor(TPDFViewerDocumentEditor& editor) : FEditor(editor) {}

// Drops typed text without committing it, then reads the fields afresh. Without a filler or
// changes the list stays empty, so clicks and Tab find nothing. The document editor must be up to
// date before this call.
void TPDFViewerFormEditor::Reset()
{
    FWidgets.clear();
    FTabOrder.clear();
    FFocused = -1;
    FText.clear();
    FOriginalText.clear();
    FCaret = 0;
    FAnchor = -1;
    TPDFFormFiller* filler = FEditor.GetFiller();
    TPDFDocumentChanges* changes = FEditor.GetChanges();
    if (!filler || !changes)
        return;
    std::map<int, std::string> tabs;
    for (const TPDFFormField& field : filler->GetFields()) {
        if (field.Kind == fkPushButton || field.Kind == fkSignature || field.Kind == fkUnknown)
            continue;
        // One field can have several widgets, and k also picks the on state of each: a radio group
        // of three boxes gives three entries with the same name.
        for (size_t k = 0; k < field.Widgets.size(); ++k) {
            const int32_t number = field.Widgets[k];
            const int page = filler->GetWidgetPage(number);
            TPDFPtr<TPDFDictionary> dictionary = filler->GetRepository()->GetDictionary(number);
            if (page < 0 || !dictionary)
                continue;
            TPDFEditableWidget widget;
            try {
                if ((dictionary->GetInteger("F", 0) & afHidden) != 0)
                    continue;
                TRectF rect = dictionary->GetRectangle("Rect");
                if (rect.Left > rect.Right)
                    std::swap(rect.Left, rect.Right);
                widget.Rect = rect;
                if (field.Kind == fkCheckBox || field.Kind == fkRadioButton) {
                    // A box without an on state cannot be ticked.
                    if (k >= field.WidgetOnStates.size() || field.WidgetOnStates[k].empty())
                        continue;
                    widget.OnState = field.WidgetOnStates[k];
                }
            } catch (const EPDFException&) {
                // A widget with malformed entries is left out; the rest of the form stays usable.
                continue;
            }
            widget.FieldName = field.FullName;
            widget.Widget = number;
            widget.Page = page;
            widget.Kind = field.Kind;
            widget.Flags = field.Flags;
            widget.MaxLength = field.MaxLength;
            FWidgets.push_back(std::move(widget));
        }
    }
    // Tab order: page by page; within a page by rows or columns when its Tabs says so, else
    // in the order of the form's fields.
    for (int i = 0; i < int(FWidgets.size()); ++i)
        FTabOrder.push_back(i);
    // Looks up a page's Tabs name once and caches it, since the sort asks repeatedly. A missing or
    // unreadable value is cached as empty. References into a std::map stay valid as pages are
    // added.
    auto tabsOf = [&](int page) -> const std::string& {
        auto found = tabs.find(page);
        if (found != tabs.end())
            return found->second;
        std::string order;
        try {
            if (TPDFPages* pages = FEditor.GetFiller()->GetDocument().GetPages(); pages && page < pages->GetCount())
                if (TPDFReaderDictionary* dictionary = pages->GetPage(page)->GetDictionary())
                    if (TPDFBase* value = dictionary->GetObject("Tabs"); value && value->GetObjectType() == otName)
                        order = static_cast<TPDFName*>(value)->FValue;
        } catch (const EPDFException&) {
        }
        return tabs.emplace(page, order).first->second;
    };
    std::stable_sort(FTabOrder.begin(), FTabOrder.end(), [&](int a, int b) {
        const TPDFEditableWidget& wa = FWidgets[size_t(a)];
        const TPDFEditableWidget& wb = FWidgets[size_t(b)];
        if (wa.Page != wb.Page)
            return wa.Page < wb.Page;
        const std::string& order = tabsOf(wa.Page);
        const double ta = std::round(wa.Rect.Top), tb = std::round(wb.Rect.Top);
        const double la = std::round(wa.Rect.Left), lb = std::round(wb.Rect.Left);
        // Y grows upwards, so the larger Top comes first. Rounding joins boxes that are slightly
        // out of line: tops 700.2 and 699.8 both become 700, and Left decides. Returning false
        // below calls two widgets equal, and the stable sort then keeps the fields' order.
        if (order == "R")
            return ta != tb ? ta > tb : la < lb;
        if (order == "C")
            return la != lb ? la < lb : ta > tb;
        return false;
    });
    FocusChanged();
}

// Searches the filler's present fields by name and widget number together, so two fields of one
// name are told apart. The pointer leads into the filler's list; callers use it at once and don't
// keep it.
const TPDFFormField* TPDFViewerFormEditor::FieldOf(const TPDFEditableWidget& widget) const
{
    TPDFFormFiller* filler = FEditor.GetFiller();
    if (!filler)
        return nullptr;
    for (const TPDFFormField& field : filler->GetFields())
        if (field.FullName == widget.FieldName &&
            std::find(field.Widgets.begin(), field.Widgets.end(), widget.Widget) != field.Widgets.end())
            return &field;
    return nullptr;
}

const TPDFEditableWidget* TPDFViewerFormEditor::WidgetAt(int page, TPointF point) const
{
    // The last one listed is drawn on top.
    for (auto it = FWidgets.rbegin(); it != FWidgets.rend(); ++it)
        if (it->Page == page && point.X >= it->Rect.Left && point.X <= it->Rect.Right && point.Y >= it->Rect.Bottom &&
            point.Y <= it->Rect.Top)
            return &*it;
    return nullptr;
}

const TPDFEditableWidget* TPDFViewerFormEditor::GetFocused() const
{
    return FFocused >= 0 && FFocused < int(FWidgets.size()) ? &FWidgets[size_t(FFocused)] : nullptr;
}

bool TPDFViewerFormEditor::IsEditingText() const
{
    const TPDFEditableWidget* widget = GetFocused();
    return widget && (widget->Kind == fkText || (widget->Kind == fkComboBox && (widget->Flags & ffEdit)));
}

QString TPDFViewerFormEditor::GetDisplayText() const
{
    const TPDFEditableWidget* widget = GetFocused();
    if (widget && widget->Kind == fkText && (widget->Flags & ffPassword))
        return QString(FText.size(), QChar('*'));
    return FText;
}

void TPDFViewerFormEditor::FocusChanged()
{
    if (FOnFocusChanged)
        FOnFocusChanged();
}

// Loads the field's first value as the text, with the caret at its end, and remembers it so Commit
// can see a change. Does not commit the previous field: callers do that first.
void TPDFViewerFormEditor::Focus(int index)
{
    FFocused = index;
    FText.clear();
    FAnchor = -1;
    if (const TPDFEditableWidget* widget = GetFocused(); widget && IsEditingText()) {
        if (const TPDFFormField* field = FieldOf(*widget); field && !field->Values.empty())
            FText = QString::fromStdString(field->Values[0]);
    }
    FOriginalText = FText;
    FCaret = int(FText.size());
    FocusChanged();
}

void TPDFViewerFormEditor::SetValue(const TPDFEditableWidget& widget, const std::vector<std::string>& values)
{
    // The widget may move in the list when the fields are read again; its name stays.
    const std::string name = widget.FieldName;
    std::string reason;
    if (!FEditor.SetFieldValue(name, values, &reason) && FOnRefused)
        FOnRefused(reason);
}

// Returns whether the click hit a listed widget. A miss commits the focused field and returns
// false; a read-only field is reported and counts as a hit, but leaves the focus where it was.
bool TPDFViewerFormEditor::Click(int page, TPointF point)
{
    const TPDFEditableWidget* hit = WidgetAt(page, point);
    if (!hit) {
        if (GetFocused())
            Commit();
        return false;
    }
    // The index is kept instead of the pointer, because the Commit below can have the list rebuilt
    // and leave hit dangling.
    const int index = int(hit - FWidgets.data());
    if (hit->Flags & ffReadOnly) {
        if (FOnRefused)
            FOnRefused("The field \"" + hit->FieldName + "\" is read-only.");
        return true;
    }
    if (index != FFocused) {
        Commit();
        Focus(index);
    }
    const TPDFEditableWidget widget = FWidgets[size_t(index)];
    if (widget.Kind == fkCheckBox || widget.Kind == fkRadioButton) {
        const TPDFFormField* field = FieldOf(widget);
        const bool on = field && !field->Values.empty() && field->Values[0] == widget.OnState;
        // A check box flips between its on state and Off; a radio button that is already on stays
        // on.
        if (widget.Kind == fkCheckBox || !on)
            SetValue(widget, {on ? std::string("Off") : widget.OnState});
        FocusChanged();
    }
    return true;
}

// Walks the tab order with wrap-around, passing read-only fields. It takes at most count steps,
// the last one back to the start, so a sole editable field gets the focus again. With none
// editable it returns false, the old field already committed.
bool TPDFViewerFormEditor::FocusNext(bool backwards)
{
    const int count = int(FTabOrder.size());
    if (count == 0)
        return false;
    // Looked up before Commit, which sets FFocused to -1.
    const int current = int(std::find(FTabOrder.begin(), FTabOrder.end(), FFocused) - FTabOrder.begin());
    Commit();
    // Without a focus the start is chosen so that the first step lands on an end: with 5 fields,
    // forwards 4 becomes 0 and backwards 0 becomes 4.
    int position = current < count ? current : (backwards ? 0 : count - 1);
    for (int step = 0; step < count; ++step) {
        position = backwards ? (position - 1 + count) % count : (position + 1) % count;
        const int index = FTabOrder[size_t(position)];
        if (!(FWidgets[size_t(index)].Flags & ffReadOnly)) {
            Focus(index);
            return true;
        }
    }
    return false;
}

// Gives the two ends in ascending order; without a selection both are the caret.
std::pair<int, int> TPDFViewerFormEditor::GetSelection() const
{
    if (FAnchor < 0 || !IsEditingText())
        return {FCaret, FCaret};
    return {std::min(FAnchor, FCaret), std::max(FAnchor, FCaret)};
}

QString TPDFViewerFormEditor::GetSelectedText() const
{
    const TPDFEditableWidget* widget = GetFocused();
    // A password is never handed out, not even to the clipboard.
    if (!widget || (widget->Flags & ffPassword))
        return {};
    const auto [start, end] = GetSelection();
    return FText.mid(start, end - start);
}

void TPDFViewerFormEditor::SelectAll()
{
    if (!IsEditingText())
        return;
    FAnchor = 0;
    FCaret = int(FText.size());
    FocusChanged();
}

// The result tells Backspace and Delete whether a selection was removed, so they don't take one
// more character. The anchor is cleared either way.
bool TPDFViewerFormEditor::RemoveSelection()
{
    const auto [start, end] = GetSelection();
    FAnchor = -1;
    if (start == end)
        return false;
    FText.remove(start, end - start);
    FCaret = start;
    return true;
}

bool TPDFViewerFormEditor::Insert(const QString& text)
{
    const TPDFEditableWidget* widget = GetFocused();
    // The selection goes first, so the room it frees counts towards MaxLength: with a limit of 10
    // and 8 characters left, "abc" is cut to "ab".
    RemoveSelection();
    QString clean;
    for (QChar c : text)
        if (c == QChar('\n') ? (widget->Flags & ffMultiline) != 0 : c.isPrint())
            clean += c;
    if (widget->MaxLength > 0)
        clean.truncate(std::max<qsizetype>(0, widget->MaxLength - FText.size()));
    if (clean.isEmpty())
        return false;
    FText.insert(FCaret, clean);
    FCaret += int(clean.size());
    return true;
}

// Returns true for a key sent to a text field even if nothing changes, such as Left at position 0,
// so the viewer does not act on it.
bool TPDFViewerFormEditor::KeyPress(TPDFFormKey key, const QString& text, bool ctrl)
{
    if (!IsEditingText())
        return false;
    const TPDFEditableWidget* widget = GetFocused();
    switch (key) {
    case fkeyCharacters:
        Insert(text);
        break;
    case fkeyLeft:
    case fkeyRight: {
        // A selection collapses to the side the arrow points to.
        const auto [start, end] = GetSelection();
        FAnchor = -1;
        if (start != end)
            FCaret = key == fkeyLeft ? start : end;
        else
            FCaret = std::clamp(FCaret + (key == fkeyLeft ? -1 : 1), 0, int(FText.size()));
        break;
    }
    case fkeyHome:
        FAnchor = -1;
        FCaret = 0;
        break;
    case fkeyEnd:
        FAnchor = -1;
        FCaret = int(FText.size());
        break;
    case fkeyBackspace:
        // The caret moves back before the removal: in "abc" with the caret at 2, the b goes and
        // the caret is at 1.
        if (!RemoveSelection() && FCaret > 0)
            FText.remove(--FCaret, 1);
        break;
    case fkeyDelete:
        if (!RemoveSelection() && FCaret < FText.size())
            FText.remove(FCaret, 1);
        break;
    case fkeyEnter:
        if ((widget->Flags & ffMultiline) && !ctrl)
            Insert(QStringLiteral("\n"));
        else
            Commit();
        break;
    case fkeyEscape:
        Cancel();
        break;
    }
    FocusChanged();
    return true;
}

// Ends the editing and writes the text only if it differs from what Focus loaded, so passing
// through a field changes nothing in the document.
void TPDFViewerFormEditor::Commit()
{
    const TPDFEditableWidget* widget = GetFocused();
    if (!widget)
        return;
    const bool changed = IsEditingText() && FText != FOriginalText;
    // Widget and text are copied and the focus cleared before SetValue, which can rebuild the list
    // or show a message; a Commit called meanwhile finds no focus and returns.
    const TPDFEditableWidget copy = *widget;
    const QString text = FText;
    FFocused = -1;
    FText.clear();
    FAnchor = -1;
    if (changed)
        SetValue(copy, {text.toStdString()});
    FocusChanged();
}

// Returns false when there is nothing to give back, which lets the caller's undo go on to the
// document.
bool TPDFViewerFormEditor::RevertText()
{
    if (!IsEditingText() || FText == FOriginalText)
        return false;
    FText = FOriginalText;
    FCaret = int(FText.size());
    FAnchor = -1;
    FocusChanged();
    return true;
}

void TPDFViewerFormEditor::Cancel()
{
    FFocused = -1;
    FText.clear();
    FAnchor = -1;
    FocusChanged();
}

std::vector<TPDFFormFieldOption> TPDFViewerFormEditor::GetOptions() const
{
    const TPDFEditableWidget* widget = GetFocused();
    const TPDFFormField* field = widget ? FieldOf(*widget) : nullptr;
    if (!field || (field->Kind != fkComboBox && field->Kind != fkListBox))
        return {};
    return field->Options;
}

bool TPDFViewerFormEditor::ChooseOption(size_t index)
{
    const std::vector<TPDFFormFieldOption> options = GetOptions();
    const TPDFEditableWidget* widget = GetFocused();
    if (!widget || index >= options.size())
        return false;
    const TPDFEditableWidget copy = *widget;
    SetValue(copy, {options[index].ExportValue});
    // An editable combo box keeps the focus, so the choice becomes both the text and the original;
    // Commit then sees no change and doesn't write it again.
    if (IsEditingText()) {
        FText = FOriginalText = QString::fromStdString(options[index].ExportValue);
        FCaret = int(FText.size());
        FAnchor = -1;
    }
    FocusChanged();
    return true;
}

bool TPDFViewerFormEditor::IsMultipleChoice() const
{
    const TPDFEditableWidget* widget = GetFocused();
    return widget && widget->Kind == fkListBox && (widget->Flags & ffMultiSelect);
}

bool TPDFViewerFormEditor::IsOptionChosen(size_t index) const
{
    const TPDFEditableWidget* widget = GetFocused();
    const TPDFFormField* field = widget ? FieldOf(*widget) : nullptr;
    if (!field || index >= field->Options.size())
        return false;
    return std::find(field->Values.begin(), field->Values.end(), field->Options[index].ExportValue) != field->Values.end();
}

bool TPDFViewerFormEditor::ToggleOption(size_t index)
{
    const TPDFEditableWidget* widget = GetFocused();
    const TPDFFormField* field = widget ? FieldOf(*widget) : nullptr;
    if (!field || !IsMultipleChoice() || index >= field->Options.size())
        return false;
    // The chosen options in the list's order, this one added or taken away.
    std::vector<std::string> values;
    // The inequality flips just the entry at index: with A and C chosen, toggling B gives A, B, C,
    // and toggling A gives C alone.
    for (size_t i = 0; i < field->Options.size(); ++i)
        if (IsOptionChosen(i) != (i == index))
            values.push_back(field->Options[i].ExportValue);
    // The last chosen entry cannot be taken away; the value stays as it was.
    if (values.empty())
        return false;
    const TPDFEditableWidget copy = *widget;
    SetValue(copy, values);
    FocusChanged();
    return true;
}

} // namespace quillan
