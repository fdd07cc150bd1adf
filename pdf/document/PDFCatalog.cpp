#include "PDFCatalog.h"

#include "PDFOptionalContent.h"
#include "pdf/common/PDFExceptions.h"

namespace quillan {

void TPDFCatalog::Read(TPDFReaderDictionary* dictionary)
{
    if (!dictionary)
        TPDFUtils::Abort();
    TPDFObject::Read(dictionary);
}

void TPDFCatalog::ReadProperties(TPDFReaderDictionary* dictionary)
{
    FDictionary = dictionary;
    TPDFPtr<TPDFReaderDictionary> pages(dictionary->GetDictionary("Pages"));
    if (!pages)
        TPDFUtils::Abort();
    int32_t number = dictionary->GetObjectNumber("Pages");
    if (number != PDFInvalidValue && pages->FNumber != number)
        pages->FNumber = number;

    if (!FPages) {
        FPages = MakePDF<TPDFPages>();
        FPages->SetOwner(this);
    }
    FPages->SetRepository(FRepository);
    FPages->Clear();
    FPages->Read(pages.Get());

    // OpenAction (an array is the open destination, any other value an action), AcroForm,
    // and Names and Outlines on first request are read here by the interactivity layer, all
    // from FDictionary.
}

void PDFRegisterCatalogClasses()
{
    PDFRegisterDocumentObjectClass<TPDFCatalog>("Catalog");
}

TPDFOptionalContent* TPDFCatalog::GetOptionalContent()
{
    std::call_once(FOptionalContentRead, [this] {
        auto content = MakePDF<TPDFOptionalContent>();
        if (FDictionary) {
            try {
                content->Read(FDictionary->GetDictionary("OCProperties"));
            } catch (const EPDFException&) {
                // Unreadable layers: everything is shown.
            }
        }
        FOptionalContent = std::move(content);
    });
    return FOptionalContent.Get();
}

} // namespace quillan
