#pragma once

#include "pdf/base/PDFReaderDictionary.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quillan {

class TPDFDocument;

enum TPDFFormFieldKind : uint8_t { fkText, fkCheckBox, fkRadioButton, fkPushButton, fkComboBox, fkListBox, fkSignature, fkUnknown };

// The field flags (Ff) beyond those the layout reads.
enum TPDFFieldFlagBits : int32_t {
    ffReadOnly = 1,
    ffNoToggleToOff = 1 << 14,
    ffRadio = 1 << 15,
    ffCombo = 1 << 17,
    ffEdit = 1 << 18,
    ffMultiSelect = 1 << 21,
};

// One choice of a choice field (Opt), or one state of a check box or radio group.
struct TPDFFormFieldOption {
    // What V holds when the option is chosen.
    std::string ExportValue;
    // What the reader sees; the export value when the option has no text of its own.
    std::string Text;
};

// A terminal field of the interactive form: the dictionary that holds its value, and the
// widgets that show it.
struct TPDFFormField {
    // The partial names of the field and its ancestors joined by dots (UTF-8).
    std::string FullName;
    int32_t Number = 0;
    TPDFFormFieldKind Kind = fkUnknown;
    // FT, inherited.
    std::string Type;
    int32_t Flags = 0;
    // V as text: a text, a state name, or the chosen options (several for a multiple-choice
    // list); empty when the field has none.
    std::vector<std::string> Values;
    std::vector<TPDFFormFieldOption> Options;
    // MaxLen of a text field, 0 when it has none.
    int32_t MaxLength = 0;
    // The widget annotations' object numbers (the field's own when field and widget are one).
    std::vector<int32_t> Widgets;
    // For check boxes and radio buttons: each widget's state when on (its first appearance
    // state other than Off), empty when it has none.
    std::vector<std::string> WidgetOnStates;

    bool IsReadOnly() const { return (Flags & ffReadOnly) != 0; }
    // "text", "checkbox", "radio", "button", "combo", "list", "signature" or "unknown".
    const char* GetKindName() const;
};

// The document's terminal fields in the order of the form's field tree (depth first). A
// damaged tree yields what can be read; a tree that leads back into itself is cut.
std::vector<TPDFFormField> PDFReadFormFields(TPDFDocument& document);

// The catalog's dictionary as it stands now (changed or not): the one the trailer's Root
// names in the repository.
TPDFPtr<TPDFReaderDictionary> PDFGetCatalogDictionary(TPDFDocument& document);

} // namespace quillan
