#pragma once

#include "PDFDestinationTree.h"
#include "PDFOptionalContent.h"
#include "PDFOutline.h"
#include "PDFPages.h"

#include <memory>
#include <mutex>

namespace quillan {

class TPDFInteractiveForm;

// The document catalog: the page tree, and the dictionary that the interactive parts (open
// action or destination, interactive form, names, outlines) are read from.
class TPDFCatalog : public TPDFObject {
public:
    std::string GetTypeName() const override { return "Catalog"; }

    // A missing dictionary or a missing Pages dictionary raises EPDFAbortException, and so
    // does a page tree that lists a page twice.
    void Read(TPDFReaderDictionary* dictionary) override;
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    TPDFPages* GetPages() const { return FPages.Get(); }
    TPDFReaderDictionary* GetDictionary() const { return FDictionary.Get(); }
    // The document's layers, read from OCProperties on first request (from any thread).
    TPDFOptionalContent* GetOptionalContent();
    // A named destination; the names are read on the first call. None when the name leads
    // nowhere.
    TPDFCustomDestination* GetDestination(const std::string& name);
    // The bookmarks, read on the first call; none without an outline.
    TPDFOutlines* GetOutlines();
    // The interactive form (AcroForm), read on the first call; none without one.
    TPDFInteractiveForm* GetInteractiveForm();

private:
    TPDFPtr<TPDFReaderDictionary> FDictionary;
    TPDFPtr<TPDFPages> FPages;
    std::once_flag FOptionalContentRead;
    std::once_flag FDestinationsRead;
    std::unique_ptr<TPDFDestinationTree> FDestinations;
    std::once_flag FOutlinesRead;
    TPDFPtr<TPDFOutlines> FOutlines;
    TPDFPtr<TPDFOptionalContent> FOptionalContent;
    std::once_flag FInteractiveFormRead;
    TPDFPtr<TPDFReferencedObject> FInteractiveForm;
};

// Registers the catalog class.
void PDFRegisterCatalogClasses();

} // namespace quillan
