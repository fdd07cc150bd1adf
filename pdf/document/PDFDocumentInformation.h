#pragma once

#include "PDFObject.h"
#include "pdf/base/PDFDocumentParser.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quillan {

// The document's information dictionary, with the version and the file it came from.
class TPDFDocumentInformation : public TPDFObject {
public:
    std::string GetTypeName() const override { return "Info"; }
    void ReadProperties(TPDFReaderDictionary* dictionary) override;

    std::string FTitle;
    std::string FAuthor;
    std::string FSubject;
    std::string FKeywords;
    std::string FApplication;
    std::string FProducer;
    double FCreationDate = PDFInvalidDate;
    double FModificationDate = PDFInvalidDate;
    // The time-zone offsets the dates were written with, in minutes east of UTC; none when
    // the file gives none (the dates are then in an unknown zone).
    std::optional<int> FCreationDateOffset;
    std::optional<int> FModificationDateOffset;
    TPDFVersion FVersion = v1_7;
    std::string FFileName;
    int64_t FFileSize = 0;
};

} // namespace quillan
