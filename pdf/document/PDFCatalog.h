#pragma once

#include "PDFOptionalContent.h"
#include "PDFPages.h"

#include <mutex>

namespace quillan {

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

private:
    TPDFPtr<TPDFReaderDictionary> FDictionary;
    TPDFPtr<TPDFPages> FPages;
    std::once_flag FOptionalContentRead;
    TPDFPtr<TPDFOptionalContent> FOptionalContent;
};

// Registers the catalog class.
void PDFRegisterCatalogClasses();

} // namespace quillan
