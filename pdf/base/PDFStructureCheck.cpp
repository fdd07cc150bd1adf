/*
 * Measures how much of a file can be read, in two stages. The first settles which objects exist,
 * from the cross-reference chain or, when reading that throws, from a rebuild by the same parser.
 * The second resolves each number the repository then lists, and an object that fails there is
 * counted without stopping the rest.
 */
#include "PDFStructureCheck.h"
#include "pdf/common/PDFWarnings.h"

#include "PDFDocumentRepository.h"
#include "pdf/common/PDFExceptions.h"

namespace quillan {

namespace {

// The chain is usable when its newest trailer leads to a catalog dictionary.
TPDFPtr<TPDFReaderDictionary> ReadChain(TPDFDocumentParser& parser, TPDFDocumentRepository& repository)
{
    TPDFPtr<TPDFReaderDictionary> trailer = parser.ReadCrossReferenceChain();
    int32_t root = trailer ? trailer->GetObjectNumber("Root") : PDFInvalidValue;
    if (root == PDFInvalidValue || !repository.GetDictionary(root))
        TPDFUtils::Abort();
    return trailer;
}

} // namespace

TPDFStructureReport PDFCheckStructure(std::string file)
{
    TPDFStructureReport report;
    auto repository = MakePDF<TPDFDocumentRepository>(std::move(file));
    TPDFDocumentParser& parser = repository->GetParser();
    TPDFPtr<TPDFReaderDictionary> trailer;
    try {
        report.Version = parser.ReadVersion();
        // Saved before the chain moves the parser, because the rebuild below starts from this
        // position.
        parser.SaveStartPosition();
        trailer = ReadChain(parser, *repository);
    } catch (const std::bad_alloc&) {
        // Running out of memory says nothing about the file, so it must not start a rebuild.
        // std::bad_alloc is itself a std::exception, so its handler has to come first.
        throw;
    } catch (const std::exception&) {
        report.HasHeader = parser.FPositionOffset != 0 || parser.GetData().starts_with("%PDF-");
        report.Rebuilt = true;
        parser.RestoreStartPosition();
        trailer = parser.Rebuild();
    }
    // A trailer the rebuild made up for a file without one does not count.
    report.HasTrailer = trailer != nullptr && (!report.Rebuilt || parser.GetRebuildFoundTrailer());

    for (int32_t number : repository->GetObjectNumbers()) {
        const bool read = PDFProbe([&] {
            TPDFBasePtr object = repository->ResolveObject(number);
            if (!object)
                return;
            // Counted before decoding, so a stream whose data cannot be decoded is still in
            // Objects.
            ++report.Objects;
            if (object->GetObjectType() == otStream) {
                ++report.Streams;
                report.DecodedBytes += static_cast<TPDFStream*>(object.Get())->GetUncompressedData().size();
            }
        });
        if (!read)
            ++report.FailedObjects;
    }
    return report;
}

} // namespace quillan
