#include "PDFDocumentInformation.h"

#include "pdf/common/PDFWarnings.h"
#include "pdf/base/PDFReaderDictionary.h"
#include "pdf/base/PDFUtils.h"

namespace quillan {

namespace {

// A value of the wrong kind reads as absent: a damaged information dictionary must not keep
// the document from opening.
std::string ReadText(const TPDFReaderDictionary& dictionary, std::string_view key)
{
    return PDFAbsorbError("document information", [&] { return dictionary.GetTextString(key); }, std::string());
}

} // namespace

void TPDFDocumentInformation::ReadProperties(TPDFReaderDictionary* dictionary)
{
    FTitle = ReadText(*dictionary, "Title");
    FAuthor = ReadText(*dictionary, "Author");
    FSubject = ReadText(*dictionary, "Subject");
    FKeywords = ReadText(*dictionary, "Keywords");
    FApplication = ReadText(*dictionary, "Creator");
    FProducer = ReadText(*dictionary, "Producer");
    FCreationDate = dictionary->GetDate("CreationDate");
    FModificationDate = dictionary->GetDate("ModDate");
    FCreationDateOffset = TPDFUtils::ConvertToDateOffset(ReadText(*dictionary, "CreationDate"));
    FModificationDateOffset = TPDFUtils::ConvertToDateOffset(ReadText(*dictionary, "ModDate"));
}

} // namespace quillan
