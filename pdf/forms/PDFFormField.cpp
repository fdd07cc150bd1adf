#include "PDFFormField.h"

#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/base/PDFUtils.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFAnnotation.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFDocument.h"

#include <algorithm>
#include <set>

namespace quillan {

namespace {

// Field trees deeper than this, or with more fields, are cut.
constexpr int MaxDepth = 64;
constexpr size_t MaxFieldCount = 100000;

// What a field takes over from its ancestors.
struct TInherited {
    std::string Name;
    std::string Type;
    int32_t Flags = 0;
    TPDFBasePtr Value;
    TPDFBasePtr Options;
    int32_t MaxLength = 0;
};

std::string TextOf(const TPDFBase* value)
{
    if (!value)
        return {};
    if (value->GetObjectType() == otName)
        return static_cast<const TPDFName*>(value)->FValue;
    if (value->GetObjectType() == otString)
        return TPDFUtils::ConvertToText(static_cast<const TPDFString*>(value)->FValue);
    return {};
}

struct TFieldReader {
    TPDFCustomRepository* Repository;
    std::set<int32_t> Visited;
    std::vector<TPDFFormField> Fields;

    TPDFBase* Resolve(TPDFBase* value) const
    {
        if (value && value->GetObjectType() == otIndirectReference)
            return Repository->ResolveObject(value->FNumber).Get();
        return value;
    }

    // Adds the widget's appearance states other than Off to the options, in order, without
    // repeats; the widget's own on state is the first of them.
    void AddStates(TPDFReaderDictionary* widget, TPDFFormField& field) const
    {
        field.WidgetOnStates.emplace_back();
        auto* appearance = dynamic_cast<TPDFDictionary*>(Resolve(widget->GetObject("AP")));
        auto* normal = appearance ? dynamic_cast<TPDFDictionary*>(Resolve(appearance->GetObject("N"))) : nullptr;
        if (!normal || normal->GetObjectType() != otDictionary)
            return;
        for (const auto& entry : normal->GetObjects()) {
            // A name of its own: some compilers cannot capture a structured binding.
            const std::string& state = entry.first;
            if (state == "Off")
                continue;
            if (field.WidgetOnStates.back().empty())
                field.WidgetOnStates.back() = state;
            auto same = [&](const TPDFFormFieldOption& option) { return option.ExportValue == state; };
            if (std::none_of(field.Options.begin(), field.Options.end(), same))
                field.Options.push_back({state, state});
        }
    }

    void Finish(int32_t number, const TInherited& inherited,
                const std::vector<std::pair<int32_t, TPDFReaderDictionary*>>& widgets)
    {
        TPDFFormField field;
        field.FullName = inherited.Name;
        field.Number = number;
        field.Type = inherited.Type;
        field.Flags = inherited.Flags;
        field.MaxLength = inherited.MaxLength;
        if (field.Type == "Tx")
            field.Kind = fkText;
        else if (field.Type == "Btn")
            field.Kind = (field.Flags & ffPushButton) ? fkPushButton : (field.Flags & ffRadio) ? fkRadioButton : fkCheckBox;
        else if (field.Type == "Ch")
            field.Kind = (field.Flags & ffCombo) ? fkComboBox : fkListBox;
        else if (field.Type == "Sig")
            field.Kind = fkSignature;

        if (TPDFBase* value = Resolve(inherited.Value.Get())) {
            if (auto* array = dynamic_cast<TPDFArray*>(value)) {
                for (int i = 0; i < array->Count(); ++i)
                    field.Values.push_back(TextOf(Resolve(array->Elements(i))));
            } else if (value->GetObjectType() == otName || value->GetObjectType() == otString) {
                field.Values.push_back(TextOf(value));
            }
        }
        if (field.Kind == fkComboBox || field.Kind == fkListBox) {
            if (auto* options = dynamic_cast<TPDFArray*>(Resolve(inherited.Options.Get()))) {
                for (int i = 0; i < options->Count(); ++i) {
                    TPDFBase* option = Resolve(options->Elements(i));
                    if (auto* pair = dynamic_cast<TPDFArray*>(option); pair && pair->Count() >= 2) {
                        field.Options.push_back({TextOf(Resolve(pair->Elements(0))), TextOf(Resolve(pair->Elements(1)))});
                    } else if (option) {
                        const std::string text = TextOf(option);
                        field.Options.push_back({text, text});
                    }
                }
            }
        }
        for (const auto& [widgetNumber, widget] : widgets) {
            field.Widgets.push_back(widgetNumber);
            if (field.Kind == fkCheckBox || field.Kind == fkRadioButton)
                AddStates(widget, field);
        }
        Fields.push_back(std::move(field));
    }

    void Walk(TPDFReaderDictionary* node, int32_t number, TInherited inherited, int depth)
    {
        if (!node || depth > MaxDepth || Fields.size() >= MaxFieldCount)
            return;
        if (number > 0 && !Visited.insert(number).second)
            return;
        TPDFBase* value = nullptr;
        if (node->TryGetObject("T", value)) {
            const std::string partial = TextOf(Resolve(value));
            inherited.Name = inherited.Name.empty() ? partial : inherited.Name + "." + partial;
        }
        if (TPDFBase* type = node->GetObject("FT"); type && type->GetObjectType() == otName)
            inherited.Type = static_cast<TPDFName*>(type)->FValue;
        if (TPDFBase* flags = node->GetObject("Ff"); flags && (flags->GetObjectType() == otInteger || flags->GetObjectType() == otDouble))
            inherited.Flags = flags->GetIntegerValue();
        if (node->TryGetObject("V", value) && value)
            inherited.Value = value;
        if (node->TryGetObject("Opt", value) && value)
            inherited.Options = value;
        if (TPDFBase* maxLength = node->GetObject("MaxLen"); maxLength && maxLength->GetObjectType() == otInteger)
            inherited.MaxLength = std::max(0, maxLength->GetIntegerValue());

        std::vector<std::pair<int32_t, TPDFReaderDictionary*>> widgets;
        std::vector<std::pair<int32_t, TPDFReaderDictionary*>> children;
        TPDFArray* kids = node->GetArray("Kids");
        if (kids) {
            for (int i = 0; i < kids->Count(); ++i) {
                TPDFBase* stored = kids->Elements(i);
                auto* kid = dynamic_cast<TPDFReaderDictionary*>(Resolve(stored));
                if (!kid)
                    continue;
                const int32_t kidNumber = stored && stored->GetObjectType() == otIndirectReference ? stored->FNumber : 0;
                // A kid without a name of its own and without kids is one of this field's widgets.
                if (kid->Contains("T") || kid->Contains("Kids"))
                    children.emplace_back(kidNumber, kid);
                else
                    widgets.emplace_back(kidNumber, kid);
            }
        } else {
            widgets.emplace_back(number, node);
        }
        if (!widgets.empty() || children.empty())
            Finish(number, inherited, widgets);
        for (const auto& [childNumber, child] : children)
            Walk(child, childNumber, inherited, depth + 1);
    }
};

} // namespace

TPDFPtr<TPDFReaderDictionary> PDFGetCatalogDictionary(TPDFDocument& document)
{
    TPDFDocumentRepository* repository = document.GetRepository();
    int32_t root = PDFInvalidValue;
    if (repository && document.GetTrailer() && document.GetTrailer()->TryGetReference("Root", root))
        if (auto current = PDFCast<TPDFReaderDictionary>(repository->GetDictionary(root)))
            return current;
    TPDFCatalog* catalog = document.GetCatalog();
    return TPDFPtr<TPDFReaderDictionary>(catalog ? catalog->GetDictionary() : nullptr);
}

const char* TPDFFormField::GetKindName() const
{
    switch (Kind) {
    case fkText: return "text";
    case fkCheckBox: return "checkbox";
    case fkRadioButton: return "radio";
    case fkPushButton: return "button";
    case fkComboBox: return "combo";
    case fkListBox: return "list";
    case fkSignature: return "signature";
    default: return "unknown";
    }
}

std::vector<TPDFFormField> PDFReadFormFields(TPDFDocument& document)
{
    TPDFDocumentRepository* repository = document.GetRepository();
    if (!repository)
        return {};
    TFieldReader reader{repository, {}, {}};
    std::lock_guard lock(repository->GetLock());
    // A damaged tree: the fields read so far stand.
    PDFAbsorbError("form field", [&] {
        TPDFPtr<TPDFReaderDictionary> catalog = PDFGetCatalogDictionary(document);
        auto* form = catalog ? catalog->GetDictionary("AcroForm") : nullptr;
        TPDFArray* fields = form ? form->GetArray("Fields") : nullptr;
        for (int i = 0; fields && i < fields->Count(); ++i) {
            TPDFBase* stored = fields->Elements(i);
            auto* field = dynamic_cast<TPDFReaderDictionary*>(reader.Resolve(stored));
            const int32_t number = stored && stored->GetObjectType() == otIndirectReference ? stored->FNumber : 0;
            reader.Walk(field, number, {}, 0);
        }
    });
    return std::move(reader.Fields);
}

} // namespace quillan
