#pragma once

#include "pdf/content/interpreter/PDFCustomCommandInterpreter.h"
#include "pdf/document/PDFAnnotation.h"

#include <mutex>
#include <optional>

namespace quillan {

// The form an annotation is drawn with: its appearance stream, or one built for it (a text
// field's value, a markup annotation without appearance). Made on the first request, then
// kept with the annotation.
TPDFFormXObjectPtr PDFGetAnnotationAppearanceForm(TPDFCustomAnnotation& annotation);

// An annotation kind of the document layer that the interpreter can draw.
template <class TBase>
class TPDFDrawnAnnotation : public TBase, public IPDFAnnotationAppearance {
public:
    bool GetIsVisible() const override { return this->GetVisible(); }
    bool GetIsVisibleFor(bool printing) const override { return this->GetVisibleFor(printing); }
    const TPDFBase* GetOptionalContent() const override { return this->FOptionalContent.Get(); }
    TRectF GetRect() const override { return TBase::GetRect(); }
    TPDFFormXObjectPtr GetAppearanceForm(TPDFDocumentState* /*state*/) override
    {
        std::lock_guard lock(FFormLock);
        if (!FForm)
            FForm = PDFGetAnnotationAppearanceForm(*this);
        return *FForm;
    }

private:
    std::mutex FFormLock;
    std::optional<TPDFFormXObjectPtr> FForm;
};

// Registers the drawn annotation classes in place of the document layer's.
void PDFRegisterDrawnAnnotationClasses();

} // namespace quillan
