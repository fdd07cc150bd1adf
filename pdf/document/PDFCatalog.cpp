#include "PDFCatalog.h"

#include "PDFAnnotation.h"

#include "PDFAction.h"
#include "PDFOptionalContent.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/common/PDFWarnings.h"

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
    // The root of the tree takes the number of the reference that led to it; when the entry has
    // none, the number stays as it is.
    if (number != PDFInvalidValue && pages->FNumber != number)
        pages->FNumber = number;

    // The tree object is made once and then emptied and refilled, so a pointer from GetPages
    // survives a second read of the catalog.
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
    // What the catalog's links, bookmarks and actions are made of.
    PDFRegisterDestinationClasses();
    PDFRegisterActionClasses();
    PDFRegisterAnnotationClasses();
}

TPDFOptionalContent* TPDFCatalog::GetOptionalContent()
{
    std::call_once(FOptionalContentRead, [this] {
        auto content = MakePDF<TPDFOptionalContent>();
        if (FDictionary) {
            // Unreadable layers: everything is shown.
            PDFAbsorbError("optional content", [&] { content->Read(FDictionary->GetDictionary("OCProperties")); });
        }
        FOptionalContent = std::move(content);
    });
    return FOptionalContent.Get();
}

TPDFCustomDestination* TPDFCatalog::GetDestination(const std::string& name)
{
    std::call_once(FDestinationsRead, [this] {
        auto tree = std::make_unique<TPDFDestinationTree>();
        if (FDictionary) {
            // A damaged tree keeps the names read before the damage.
            PDFAbsorbError("destinations", [&] {
                if (TPDFReaderDictionary* names = FDictionary->GetDictionary("Names"))
                    tree->ReadNameTree(names->GetDictionary("Dests"));
            });
            PDFAbsorbError("destinations", [&] { tree->ReadDictionary(FDictionary->GetDictionary("Dests")); });
        }
        FDestinations = std::move(tree);
    });
    return PDFAbsorbError("destination", [&] { return FDestinations->Find(this, name); }, nullptr);
}

TPDFOutlines* TPDFCatalog::GetOutlines()
{
    std::call_once(FOutlinesRead, [this] {
        if (!FDictionary)
            return;
        TPDFReaderDictionary* outlines =
            PDFAbsorbError("bookmarks", [&] { return FDictionary->GetDictionary("Outlines"); }, nullptr);
        if (!outlines)
            return;
        auto root = MakePDF<TPDFOutlines>();
        root->SetOwner(this);
        root->ReadTree(outlines, this);
        FOutlines = std::move(root);
    });
    return FOutlines.Get();
}

} // namespace quillan
