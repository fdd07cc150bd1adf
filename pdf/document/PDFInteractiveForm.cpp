/*
 * Reads the form entries that fields fall back on, and builds the form object for the catalog on
 * first request. An entry that cannot be read keeps its default from the class.
 */
#include "PDFInteractiveForm.h"

#include "PDFCatalog.h"
#include "pdf/common/PDFExceptions.h"

#include <algorithm>

namespace quillan {

void TPDFInteractiveForm::ReadProperties(TPDFReaderDictionary* dictionary)
{
    if (!dictionary)
        return;
    // Each entry on its own: a damaged one leaves the others.
    try {
        FResources = dictionary->GetDictionary("DR");
    } catch (const EPDFException&) {
    }
    try {
        FNeedAppearances = dictionary->GetBoolean("NeedAppearances", false);
    } catch (const EPDFException&) {
    }
    try {
        FSignatureFlags = std::max(0, dictionary->GetInteger("SigFlags", 0));
    } catch (const EPDFException&) {
    }
    try {
        FDefaultAppearance = dictionary->GetBytes("DA");
    } catch (const EPDFException&) {
    }
    try {
        // Limits the value to 0 through 2: 5 becomes 2 and -1 becomes 0.
        FQuadding = std::clamp(dictionary->GetInteger("Q", 0), 0, 2);
    } catch (const EPDFException&) {
    }
}

TPDFInteractiveForm* TPDFCatalog::GetInteractiveForm()
{
    // Concurrent first calls wait for one reading. A missing form also counts as done, so later
    // calls return null without looking again.
    std::call_once(FInteractiveFormRead, [this] {
        if (!FDictionary)
            return;
        TPDFReaderDictionary* form = nullptr;
        try {
            // An AcroForm entry that cannot be read is treated as no form, and the document stays
            // usable.
            form = FDictionary->GetDictionary("AcroForm");
        } catch (const EPDFException&) {
        }
        if (!form)
            return;
        auto result = MakePDF<TPDFInteractiveForm>();
        result->SetOwner(this);
        result->SetRepository(GetRepository());
        result->ReadProperties(form);
        FInteractiveForm = result;
    });
    return static_cast<TPDFInteractiveForm*>(FInteractiveForm.Get());
}

} // namespace quillan
