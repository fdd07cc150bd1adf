#include "PDFFormFiller.h"

#include "PDFAppearanceForm.h"
#include "PDFAppearanceStream.h"
#include "PDFButtonAppearanceBuilder.h"
#include "PDFTextFieldAppearanceBuilder.h"
#include "PDFTextString.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFAnnotation.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/writer/PDFDocumentChanges.h"

#include <algorithm>
#include <mutex>

namespace quillan {

namespace {

std::string Quoted(const std::string& text)
{
    return "\"" + text + "\"";
}

// The option the value names: by export value first, then by its text.
const TPDFFormFieldOption* FindOption(const TPDFFormField& field, const std::string& value)
{
    for (const TPDFFormFieldOption& option : field.Options)
        if (option.ExportValue == value)
            return &option;
    for (const TPDFFormFieldOption& option : field.Options)
        if (option.Text == value)
            return &option;
    return nullptr;
}

std::string OfferedList(const TPDFFormField& field)
{
    std::string list;
    for (const TPDFFormFieldOption& option : field.Options)
        list += (list.empty() ? "" : ", ") + option.ExportValue;
    if (field.Kind == fkCheckBox || field.Kind == fkRadioButton)
        list += (list.empty() ? "" : ", ") + std::string("Off");
    return list;
}

size_t CharacterCount(const std::string& text)
{
    return std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
}

} // namespace

TPDFFormFiller::TPDFFormFiller(TPDFDocument& document, TPDFDocumentChanges& changes)
    : FDocument(document), FChanges(changes)
{
    Refresh();
    // Which page shows each widget: the pages' annotation lists, as stored. A document without
    // fields has no widget to place, and walking its pages would make every page of a long
    // document at once.
    if (TPDFPages* pages = FFields.empty() ? nullptr : document.GetPages()) {
        for (int i = 0; i < pages->GetCount(); ++i) {
            // A damaged page: its widgets get no new appearance.
            PDFAbsorbError("annotation list", [&] {
                TPDFReaderDictionary* page = pages->GetPage(i)->GetDictionary();
                TPDFArray* annots = page ? page->GetArray("Annots") : nullptr;
                for (int k = 0; annots && k < annots->Count(); ++k) {
                    TPDFBase* stored = annots->Elements(k);
                    if (stored && stored->GetObjectType() == otIndirectReference)
                        FWidgetPages.emplace(stored->FNumber, i);
                }
            });
        }
    }
}

void TPDFFormFiller::Refresh()
{
    FFields = PDFReadFormFields(FDocument);
}

std::vector<const TPDFFormField*> TPDFFormFiller::FindFields(const std::string& name) const
{
    std::vector<const TPDFFormField*> found;
    for (const TPDFFormField& field : FFields)
        if (field.FullName == name)
            found.push_back(&field);
    return found;
}

void TPDFFormFiller::Check(const std::string& name, const std::vector<std::string>& values) const
{
    const std::vector<const TPDFFormField*> fields = FindFields(name);
    if (fields.empty())
        throw EPDFFormFieldError("There is no field named " + Quoted(name) + ".");
    for (const TPDFFormField* field : fields)
        CheckField(*field, values);
}

void TPDFFormFiller::CheckField(const TPDFFormField& field, const std::vector<std::string>& values) const
{
    const std::string name = Quoted(field.FullName);
    if (field.IsReadOnly())
        throw EPDFFormFieldError("The field " + name + " is read-only.");
    if (field.Number <= 0)
        throw EPDFFormFieldError("The field " + name + " cannot be changed: it is not an object of its own.");
    switch (field.Kind) {
    case fkPushButton:
    case fkSignature:
    case fkUnknown:
        throw EPDFFormFieldError("The field " + name + " (" + field.GetKindName() + ") holds no value that can be set.");
    default:
        break;
    }
    const bool multiple = field.Kind == fkListBox && (field.Flags & ffMultiSelect);
    if (values.size() != 1 && !(multiple && !values.empty()))
        throw EPDFFormFieldError("The field " + name + " takes one value.");
    for (const std::string& value : values) {
        switch (field.Kind) {
        case fkText:
            if (field.MaxLength > 0 && CharacterCount(value) > size_t(field.MaxLength))
                throw EPDFFormFieldError("The value for the field " + name + " is longer than its " +
                                         std::to_string(field.MaxLength) + " characters.");
            break;
        case fkCheckBox:
        case fkRadioButton:
            if (value != "Off" && !std::any_of(field.Options.begin(), field.Options.end(),
                                               [&](const TPDFFormFieldOption& o) { return o.ExportValue == value; }))
                throw EPDFFormFieldError("The field " + name + " offers no value " + Quoted(value) + " (it offers " +
                                         OfferedList(field) + ").");
            break;
        case fkComboBox:
        case fkListBox:
            if (!(field.Kind == fkComboBox && (field.Flags & ffEdit)) && !FindOption(field, value))
                throw EPDFFormFieldError("The field " + name + " offers no value " + Quoted(value) + " (it offers " +
                                         OfferedList(field) + ").");
            break;
        default:
            break;
        }
    }
}

void TPDFFormFiller::SetValue(const std::string& name, const std::vector<std::string>& values)
{
    Check(name, values);
    std::lock_guard lock(FDocument.GetRepository()->GetLock());
    FChanges.BeginStep();
    // Copies: setting a field reads the fields again.
    std::vector<TPDFFormField> fields;
    for (const TPDFFormField* field : FindFields(name))
        fields.push_back(*field);
    for (const TPDFFormField& field : fields)
        SetField(field, values);
    Refresh();
}

std::set<std::string> TPDFFormFiller::GetWidgetStates(int32_t widgetNumber) const
{
    std::set<std::string> states;
    TPDFPtr<TPDFDictionary> widget = FDocument.GetRepository()->GetDictionary(widgetNumber);
    TPDFDictionary* appearance = widget ? widget->GetDictionary("AP") : nullptr;
    TPDFDictionary* normal = appearance ? appearance->GetDictionary("N") : nullptr;
    if (normal && normal->GetObjectType() == otDictionary)
        for (const auto& [state, form] : normal->GetObjects())
            states.insert(state);
    return states;
}

void TPDFFormFiller::NoteWidgetPage(int32_t widgetNumber)
{
    if (const int page = GetWidgetPage(widgetNumber); page >= 0)
        FChangedPages.insert(page);
}

void TPDFFormFiller::SetField(const TPDFFormField& field, const std::vector<std::string>& values)
{
    TPDFPtr<TPDFReaderDictionary> dictionary = FChanges.EditDictionary(field.Number);
    if (!dictionary)
        throw EPDFFormFieldError("The field " + Quoted(field.FullName) + " cannot be changed: it is not a dictionary.");
    switch (field.Kind) {
    case fkText:
        dictionary->Add("V", static_cast<TPDFBase*>(new TPDFString(PDFEncodeTextString(values[0]))));
        for (int32_t widget : field.Widgets)
            RebuildAppearance(widget);
        break;
    case fkCheckBox:
    case fkRadioButton: {
        dictionary->Add("V", static_cast<TPDFBase*>(new TPDFName(values[0])));
        for (size_t k = 0; k < field.Widgets.size(); ++k) {
            const int32_t widget = field.Widgets[k];
            if (k < field.WidgetOnStates.size() && !field.WidgetOnStates[k].empty())
                CompleteButtonAppearance(widget, field.WidgetOnStates[k]);
            const bool on = values[0] != "Off" && GetWidgetStates(widget).count(values[0]);
            if (TPDFPtr<TPDFReaderDictionary> copy = FChanges.EditDictionary(widget)) {
                copy->Add("AS", static_cast<TPDFBase*>(new TPDFName(on ? values[0] : "Off")));
                NoteWidgetPage(widget);
            }
        }
        break;
    }
    case fkComboBox:
    case fkListBox: {
        std::vector<std::string> exported;
        std::vector<int32_t> indices;
        for (const std::string& value : values) {
            const TPDFFormFieldOption* option = FindOption(field, value);
            exported.push_back(option ? option->ExportValue : value);
            if (option)
                indices.push_back(int32_t(option - field.Options.data()));
        }
        if (exported.size() == 1) {
            dictionary->Add("V", static_cast<TPDFBase*>(new TPDFString(PDFEncodeTextString(exported[0]))));
        } else {
            auto array = MakePDF<TPDFArray>();
            for (const std::string& value : exported)
                array->Add(TPDFBasePtr(MakePDF<TPDFString>(PDFEncodeTextString(value)).Get()));
            dictionary->Add("V", array);
        }
        // I lists the chosen options of a list by their places.
        dictionary->Remove("I");
        if (field.Kind == fkListBox && !indices.empty()) {
            std::sort(indices.begin(), indices.end());
            auto array = MakePDF<TPDFArray>();
            for (int32_t index : indices)
                array->Add(index);
            dictionary->Add("I", array);
        }
        for (int32_t widget : field.Widgets)
            RebuildAppearance(widget);
        break;
    }
    default:
        break;
    }
}

void TPDFFormFiller::RebuildAppearance(int32_t widgetNumber)
{
    TPDFDocumentRepository* repository = FDocument.GetRepository();
    const int pageIndex = GetWidgetPage(widgetNumber);
    TPDFPages* pages = FDocument.GetPages();
    if (pageIndex < 0 || !pages || pageIndex >= pages->GetCount())
        return;
    TPDFPage* page = pages->GetPage(pageIndex);
    auto dictionary = PDFCast<TPDFReaderDictionary>(repository->GetDictionary(widgetNumber));
    if (!dictionary)
        return;
    auto widget = PDFCast<TPDFWidgetAnnotation>(TPDFCustomAnnotation::Parse(dictionary.Get(), page));
    if (!widget)
        return;
    TPDFFormXObjectPtr existing;
    if (std::optional<TPDFAppearanceStream> stream = widget->GetNormalAppearanceStream())
        existing = PDFCreateAppearanceForm(repository, *stream);
    TPDFCatalog* catalog = FDocument.GetCatalog();
    TPDFFormXObjectPtr form =
        TPDFTextFormFieldAppearanceBuilder::Build(*widget, catalog ? catalog->GetInteractiveForm() : nullptr, existing.Get());

    TPDFPtr<TPDFStream> stream = form ? PDFCreateAppearanceStream(*form, repository) : nullptr;
    if (!stream)
        return;
    const int32_t formNumber = FChanges.AddObject(TPDFBasePtr(stream.Get()));

    TPDFPtr<TPDFReaderDictionary> copy = FChanges.EditDictionary(widgetNumber);
    if (!copy)
        return;
    auto appearance = MakePDF<TPDFReaderDictionary>(repository);
    appearance->Add("N", static_cast<TPDFBase*>(new TPDFReference(formNumber, 0)));
    copy->Add("AP", appearance);
    NoteWidgetPage(widgetNumber);
}

TPDFDocumentRepository* TPDFFormFiller::GetRepository() const
{
    return FDocument.GetRepository();
}

void TPDFFormFiller::CompleteButtonAppearance(int32_t widgetNumber, const std::string& onState)
{
    TPDFDocumentRepository* repository = FDocument.GetRepository();
    auto dictionary = PDFCast<TPDFReaderDictionary>(repository->GetDictionary(widgetNumber));
    TPDFDictionary* appearance = dictionary ? dictionary->GetDictionary("AP") : nullptr;
    TPDFDictionary* normal = appearance ? appearance->GetDictionary("N") : nullptr;
    TPDFBase* form = normal ? normal->GetObject(onState) : nullptr;
    const int pageIndex = GetWidgetPage(widgetNumber);
    TPDFPages* pages = FDocument.GetPages();
    if ((form && form->GetObjectType() == otStream) || pageIndex < 0 || !pages || pageIndex >= pages->GetCount())
        return;
    auto widget = PDFCast<TPDFWidgetAnnotation>(TPDFCustomAnnotation::Parse(dictionary.Get(), pages->GetPage(pageIndex)));
    if (!widget)
        return;
    TPDFCatalog* catalog = FDocument.GetCatalog();
    TPDFInteractiveForm* interactiveForm = catalog ? catalog->GetInteractiveForm() : nullptr;
    auto looks = MakePDF<TPDFReaderDictionary>(repository);
    if (normal)
        for (const auto& [state, entry] : normal->GetObjects())
            looks->Add(state, entry);
    for (const auto& [state, on] : {std::pair<std::string, bool>{onState, true}, std::pair<std::string, bool>{"Off", false}}) {
        TPDFBase* existing = looks->GetObject(state);
        if (existing && existing->GetObjectType() == otStream)
            continue;
        TPDFFormXObjectPtr built = TPDFButtonAppearanceBuilder::Build(*widget, interactiveForm, on);
        TPDFPtr<TPDFStream> stream = built ? PDFCreateAppearanceStream(*built, repository) : nullptr;
        if (!stream)
            return;
        looks->Add(state, static_cast<TPDFBase*>(new TPDFReference(FChanges.AddObject(TPDFBasePtr(stream.Get())), 0)));
    }
    TPDFPtr<TPDFReaderDictionary> copy = FChanges.EditDictionary(widgetNumber);
    if (!copy)
        return;
    auto newAppearance = MakePDF<TPDFReaderDictionary>(repository);
    if (appearance)
        for (const auto& [key, entry] : appearance->GetObjects())
            newAppearance->Add(key, entry);
    newAppearance->Add("N", looks);
    copy->Add("AP", newAppearance);
    NoteWidgetPage(widgetNumber);
}

int TPDFFormFiller::GetWidgetPage(int32_t widgetNumber) const
{
    auto found = FWidgetPages.find(widgetNumber);
    return found == FWidgetPages.end() ? -1 : found->second;
}

std::set<int> TPDFFormFiller::TakeChangedPages()
{
    std::set<int> pages;
    pages.swap(FChangedPages);
    return pages;
}

} // namespace quillan
