#pragma once

#include "pdf/base/PDFDocumentRepository.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/document/PDFCatalog.h"
#include "support/PDFTestFile.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace quillan {

inline void PrintTo(const TRectF& rect, std::ostream* os)
{
    *os << "{L " << rect.Left << " T " << rect.Top << " R " << rect.Right << " B " << rect.Bottom << "}";
}

inline void PrintTo(const TSizeF& size, std::ostream* os)
{
    *os << size.Width << " x " << size.Height;
}

namespace test {

// One object of a test document: a plain object, a stream, or a Flate-compressed stream.
struct TTestObject {
    int32_t Number;
    std::string Body;
    std::string StreamData = {};
    enum { Plain, Stream, FlateStream } Kind = Plain;
};

inline TTestObject Object(int32_t number, std::string body)
{
    return {number, std::move(body)};
}

inline TTestObject Stream(int32_t number, std::string dictionary, std::string data, bool flate = false)
{
    return {number, std::move(dictionary), std::move(data), flate ? TTestObject::FlateStream : TTestObject::Stream};
}

// A file written with the objects (object 1 is the catalog), read the way the document reads
// one: header, cross-reference chain, then the catalog's dictionary.
struct TTestDocument {
    TPDFPtr<TPDFDocumentRepository> Repository;
    TPDFPtr<TPDFReaderDictionary> CatalogDictionary;

    explicit TTestDocument(const std::vector<TTestObject>& objects)
    {
        TPDFTestFile file;
        int32_t size = 1;
        for (const TTestObject& object : objects) {
            size = std::max(size, object.Number + 1);
            switch (object.Kind) {
            case TTestObject::Plain:
                file.AddObject(object.Number, object.Body);
                break;
            case TTestObject::Stream:
                file.AddStream(object.Number, object.Body, object.StreamData);
                break;
            case TTestObject::FlateStream:
                file.AddFlateStream(object.Number, object.Body, object.StreamData);
                break;
            }
        }
        file.AddXrefTable("/Size " + std::to_string(size) + " /Root 1 0 R");
        Repository = MakePDF<TPDFDocumentRepository>(file.Data());
        TPDFDocumentParser& parser = Repository->GetParser();
        parser.ReadVersion();
        parser.SaveStartPosition();
        TPDFPtr<TPDFReaderDictionary> trailer = parser.ReadCrossReferenceChain();
        CatalogDictionary = PDFCast<TPDFReaderDictionary>(Repository->GetDictionary(trailer->GetObjectNumber("Root")));
    }

    // Reads the catalog and the page tree.
    TPDFPtr<TPDFCatalog> ReadCatalog() const
    {
        auto catalog = MakePDF<TPDFCatalog>();
        catalog->Read(CatalogDictionary.Get());
        return catalog;
    }
};

// The object numbers of the pages in order.
inline std::vector<int32_t> PageNumbers(const TPDFPages& pages)
{
    std::vector<int32_t> numbers;
    for (int i = 0; i < pages.GetCount(); ++i)
        numbers.push_back(pages.GetPage(i)->FNumber);
    return numbers;
}

} // namespace test
} // namespace quillan
