#pragma once

#include "PDFFormField.h"
#include "pdf/common/PDFExceptions.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace quillan {

class TPDFDocument;
class TPDFDocumentChanges;
class TPDFDocumentRepository;

// A value a field refuses, or a field that is not there; the message names the field.
class EPDFFormFieldError : public EPDFException {
public:
    using EPDFException::EPDFException;
};

// Sets the values of a document's form fields as a reader fills them in: text by its
// characters, check boxes and radio buttons by an export value or Off, choices by an option's
// export value or text. Every field of the name takes the value (fields that share a name
// share it). The widgets' states and appearances follow the value: text and choice
// appearances are built anew from it. Scripts are not run, so formatting and calculation
// actions do not take part. Every change goes through the change list, one undo step per
// value.
class TPDFFormFiller {
public:
    TPDFFormFiller(TPDFDocument& document, TPDFDocumentChanges& changes);

    // The fields as they stand now.
    const std::vector<TPDFFormField>& GetFields() const { return FFields; }
    // The fields of the name; empty when there are none.
    std::vector<const TPDFFormField*> FindFields(const std::string& name) const;

    // Raises EPDFFormFieldError when a field of the name refuses the values (read-only, a
    // value a choice does not offer...) or when there is none. Changes nothing.
    void Check(const std::string& name, const std::vector<std::string>& values) const;
    // Checks, then sets the values as one undo step.
    void SetValue(const std::string& name, const std::vector<std::string>& values);
    // The indices of the pages whose annotations changed since the last call: their cached
    // annotations must be dropped (TPDFPage::Pack) to show the new ones.
    std::set<int> TakeChangedPages();
    // Reads the fields again (after an undo).
    void Refresh();
    // The index of the page that shows the widget, -1 when no page lists it.
    int GetWidgetPage(int32_t widgetNumber) const;
    TPDFDocument& GetDocument() const { return FDocument; }
    TPDFDocumentRepository* GetRepository() const;

private:
    void CheckField(const TPDFFormField& field, const std::vector<std::string>& values) const;
    void SetField(const TPDFFormField& field, const std::vector<std::string>& values);
    // Builds the widget's appearance from the field's current value and installs it.
    void RebuildAppearance(int32_t widgetNumber);
    // Gives a check box or radio button widget looks for the state when its appearance holds
    // no stream for it (and for Off).
    void CompleteButtonAppearance(int32_t widgetNumber, const std::string& onState);
    // The states of the widget's normal appearance.
    std::set<std::string> GetWidgetStates(int32_t widgetNumber) const;
    void NoteWidgetPage(int32_t widgetNumber);

    TPDFDocument& FDocument;
    TPDFDocumentChanges& FChanges;
    std::vector<TPDFFormField> FFields;
    // Widget object number -> page index.
    std::map<int32_t, int> FWidgetPages;
    std::set<int> FChangedPages;
};

} // namespace quillan
