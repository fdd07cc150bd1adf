#include "PDFDrawnAnnotation.h"

#include "PDFAppearanceForm.h"
#include "PDFButtonAppearanceBuilder.h"
#include "PDFMarkupAppearanceBuilder.h"
#include "PDFTextFieldAppearanceBuilder.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFInteractiveForm.h"

#include <algorithm>

namespace quillan {

namespace {

bool IsToggleButton(const TPDFWidgetAnnotation& widget)
{
    return widget.GetFieldType() == "Btn" && (widget.GetFieldFlags() & ffPushButton) == 0;
}

// Whether the widget has a normal appearance stream for any state (or one for all).
bool HasAnyAppearanceStream(const TPDFWidgetAnnotation& widget)
{
    if (!widget.FAppearance || !widget.FAppearance->FNormal)
        return false;
    const TPDFAnnotationAppearance& normal = *widget.FAppearance->FNormal;
    if (normal.FDefaultForm)
        return true;
    return std::ranges::any_of(normal.FForms, [](const auto& state) { return state.second.has_value(); });
}

} // namespace

TPDFFormXObjectPtr PDFGetAnnotationAppearanceForm(TPDFCustomAnnotation& annotation)
{
    auto* repository = dynamic_cast<TPDFDocumentRepository*>(annotation.GetRepository());
    if (!repository)
        return nullptr;
    TPDFFormXObjectPtr form;
    if (std::optional<TPDFAppearanceStream> stream = annotation.GetNormalAppearanceStream())
        form = PDFCreateAppearanceForm(repository, *stream);
    TPDFCatalog* catalog = annotation.GetCatalog();
    TPDFInteractiveForm* interactiveForm = catalog ? catalog->GetInteractiveForm() : nullptr;

    if (auto* widget = dynamic_cast<TPDFWidgetAnnotation*>(&annotation)) {
        if (IsToggleButton(*widget) && !HasAnyAppearanceStream(*widget)) {
            // A check box or radio button whose appearances are all broken or missing is
            // drawn from its MK and state, as if the form asked for new appearances.
            const bool on = widget->FHasAppearanceName && widget->FAppearanceName != "Off";
            return PDFAbsorbError(
                "button appearance", [&] { return TPDFButtonAppearanceBuilder::Build(*widget, interactiveForm, on); },
                form);
        }
        if (!widget->IsTextField())
            return form;
        // Not knowing whether the form is good counts as needing one.
        const bool build = PDFAbsorbError(
            "text field appearance",
            [&] { return !form || PDFIsFormEmpty(*form) || (interactiveForm && interactiveForm->FNeedAppearances); }, true);
        if (!build)
            return form;
        try {
            if (TPDFFormXObjectPtr built = TPDFTextFormFieldAppearanceBuilder::Build(*widget, interactiveForm, form.Get()))
                return built;
        } catch (const EPDFException& error) {
            PDFWarn("text field appearance", error);
        }
        return form;
    }
    if (auto* markup = dynamic_cast<TPDFMarkupAnnotation*>(&annotation)) {
        // Only an annotation without any normal appearance is drawn from its entries.
        if (!annotation.FAppearance || !annotation.FAppearance->FNormal) {
            try {
                return TPDFMarkupAppearanceBuilder::Build(*markup, interactiveForm);
            } catch (const EPDFException& error) {
                PDFWarn("annotation drawing", error);
                return nullptr;
            }
        }
    }
    return form;
}

void PDFRegisterDrawnAnnotationClasses()
{
    // The plain classes are registered first, so that the drawn ones below can take their place.
    PDFRegisterAnnotationClasses();
    PDFRegisterDocumentObjectClass<TPDFDrawnAnnotation<TPDFLinkAnnotation>>("Annot.Link");
    PDFRegisterDocumentObjectClass<TPDFDrawnAnnotation<TPDFWidgetAnnotation>>("Annot.Widget");
    PDFRegisterDocumentObjectClass<TPDFDrawnAnnotation<TPDFMarkupAnnotation>>("Annot.");
}

} // namespace quillan
