/*
 * Reads the document's root dictionary and hands out what hangs from it. ReadProperties keeps the
 * dictionary and builds the page tree at once, while layers, named destinations and outlines wait
 * for their first request. Each of these has its own once flag, so that simultaneous first calls
 * read it one time and share the result. They work from FDictionary, so the catalog must be read
 * before they are asked: a getter called earlier settles on an empty result for good.
 */
#include "PDFCatalog.h"

#include "PDFAnnotation.h"

#include "PDFAction.h"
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

TPDFCustomDestination* TPDFCatalog::GetDestination(const std::string& name)
{
    std::call_once(FDestinationsRead, [this] {
        auto tree = std::make_unique<TPDFDestinationTree>();
        if (FDictionary) {
            try {
                if (TPDFReaderDictionary* names = FDictionary->GetDictionary("Names"))
                    tree->ReadNameTree(names->GetDictionary("Dests"));
            } catch (const EPDFException&) {
                // A damaged tree keeps the names read before the damage.
            }
            // A try of its own, so that damage in the Names tree does not cost the names listed
            // here.
            try {
                tree->ReadDictionary(FDictionary->GetDictionary("Dests"));
            } catch (const EPDFException&) {
            }
        }
        FDestinations = std::move(tree);
    });
    try {
        return FDestinations->Find(this, name);
    } catch (const EPDFException&) {
        return nullptr;
    }
}

TPDFOutlines* TPDFCatalog::GetOutlines()
{
    std::call_once(FOutlinesRead, [this] {
        if (!FDictionary)
            return;
        TPDFReaderDictionary* outlines = nullptr;
        try {
            outlines = FDictionary->GetDictionary("Outlines");
        } catch (const EPDFException&) {
        }
        if (!outlines)
            return;
        auto root = MakePDF<TPDFOutlines>();
        root->SetOwner(this);
        // Not caught here: an error reaches the caller and FOutlines stays empty. As call_once
        // counts only a normal return, the next call reads again.
        root->ReadTree(outlines, this);
        FOutlines = std::move(root);
    });
    return FOutlines.Get();
}

} // namespace quillan
