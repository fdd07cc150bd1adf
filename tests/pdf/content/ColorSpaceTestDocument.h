#pragma once

#include "pdf/content/colorspaces/PDFColorSpace.h"
#include "pdf/document/DocumentTestFile.h"

#include <memory>
#include <string>
#include <vector>

namespace quillan::test {

// A document whose object 2 is the colour space under test; further objects come from the
// caller. Keeps the document alive for as long as the colour space is used.
struct TColorSpaceDocument {
    std::unique_ptr<TTestDocument> Document;

    explicit TColorSpaceDocument(const std::string& body, std::vector<TTestObject> objects = {})
    {
        objects.insert(objects.begin(), Object(2, body));
        objects.insert(objects.begin(), Object(1, "<< /Type /Catalog >>"));
        Document = std::make_unique<TTestDocument>(objects);
    }

    TPDFPtr<TPDFCustomColorSpace> Parse(int32_t number = 2, TPDFResources* resources = nullptr) const
    {
        TPDFBasePtr object = Document->Repository->GetObject(number);
        return TPDFCustomColorSpace::Parse(Document->Repository.Get(), object.Get(), resources);
    }
};

inline TPDFPtr<TPDFCustomColorSpace> ParseColorSpace(const std::string& body, std::vector<TTestObject> objects = {})
{
    TColorSpaceDocument document(body, std::move(objects));
    return document.Parse();
}

} // namespace quillan::test
