#include "PDFCatalog.h"

#include "pdf/base/PDFExceptions.h"

namespace quillan {

namespace {

[[maybe_unused]] const bool CatalogClassRegistered = [] {
    PDFRegisterDocumentObjectClass<TPDFCatalog>("Catalog");
    return true;
}();

} // namespace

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

} // namespace quillan
