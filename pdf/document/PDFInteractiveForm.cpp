/*
 * Creates the catalog's form object when it is first asked for and fills it from the AcroForm
 * dictionary. The object gets its owner and repository before it is read, and the catalog stores
 * it only after that.
 */
#include "PDFInteractiveForm.h"

#include "PDFCatalog.h"
#include "pdf/common/PDFWarnings.h"

#include <algorithm>

namespace quillan {

void TPDFInteractiveForm::ReadProperties(TPDFReaderDictionary* dictionary)
{
    if (!dictionary)
        return;
    // Each entry on its own: a damaged one leaves the others.
    constexpr std::string_view Kind = "interactive form";
    PDFAbsorbError(Kind, [&] { FResources = dictionary->GetDictionary("DR"); });
    PDFAbsorbError(Kind, [&] { FNeedAppearances = dictionary->GetBoolean("NeedAppearances", false); });
    PDFAbsorbError(Kind, [&] { FSignatureFlags = std::max(0, dictionary->GetInteger("SigFlags", 0)); });
    PDFAbsorbError(Kind, [&] { FDefaultAppearance = dictionary->GetBytes("DA"); });
    // A value outside 0 to 2 moves to the nearer end: 7 becomes 2, -1 becomes 0.
    PDFAbsorbError(Kind, [&] { FQuadding = std::clamp(dictionary->GetInteger("Q", 0), 0, 2); });
}

TPDFInteractiveForm* TPDFCatalog::GetInteractiveForm()
{
    // Concurrent first callers wait here for a single reading. A missing form counts as done too,
    // so later calls return null without looking again.
    std::call_once(FInteractiveFormRead, [this] {
        if (!FDictionary)
            return;
        TPDFReaderDictionary* form =
            PDFAbsorbError("interactive form", [&] { return FDictionary->GetDictionary("AcroForm"); }, nullptr);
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
