#include "PDFDrawnAnnotation.h"

#include "PDFAppearanceForm.h"
#include "PDFMarkupAppearanceBuilder.h"
#include "PDFTextFieldAppearanceBuilder.h"
#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"
#include "pdf/document/PDFCatalog.h"
#include "pdf/document/PDFInteractiveForm.h"

namespace quillan {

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
    PDFRegisterAnnotationClasses();
    PDFRegisterDocumentObjectClass<TPDFDrawnAnnotation<TPDFLinkAnnotation>>("Annot.Link");
    PDFRegisterDocumentObjectClass<TPDFDrawnAnnotation<TPDFWidgetAnnotation>>("Annot.Widget");
    PDFRegisterDocumentObjectClass<TPDFDrawnAnnotation<TPDFMarkupAnnotation>>("Annot.");
}

} // namespace quillan
