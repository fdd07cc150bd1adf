#include "PDFReaderObjectStream.h"

#include "pdf/common/PDFExceptions.h"
#include "PDFStructureParser.h"

#include <new>

namespace quillan {

TPDFReaderObjectStream::TPDFReaderObjectStream(TPDFStream& stream, TPDFCustomRepository* repository)
{
    FNumber = stream.FNumber;
    TPDFDictionary* dictionary = stream.GetDictionary();
    int32_t count = dictionary->GetInteger("N", PDFInvalidValue);
    int32_t first = dictionary->GetInteger("First", PDFInvalidValue);
    if (count == PDFInvalidValue || first == PDFInvalidValue || count <= 0 || first < 0)
        return;
    // The stream is decoded once, here, whatever comes of it: the repository keeps this
    // list as the only cache of the objects, so a stream that is damaged keeps the objects
    // read before the damage instead of being decoded again at every lookup.
    try {
        std::string data = stream.GetUncompressedData();
        if (static_cast<size_t>(first) > data.size())
            return;
        // The strings inside were decrypted with the stream as a whole.
        TPDFPlainStructureParser parser(repository);
        parser.SetData(data, first);
        for (int32_t i = 0; i < count; ++i) {
            TPDFBasePtr object = parser.DoReadObject();
            if (!object)
                break;
            FObjects.push_back(object);
        }
    } catch (const EPDFEncryptionException&) {
        throw;
    } catch (const std::bad_alloc&) {
        throw;
    } catch (const std::exception&) {
        // The objects read before the damage stay; the rest of the stream gives none.
    }
}

TPDFBase* TPDFReaderObjectStream::GetObject(int index) const
{
    if (index < 0 || index >= Count())
        throw EPDFIndexError("List index out of bounds (" + std::to_string(index) + ")");
    return FObjects[static_cast<size_t>(index)].Get();
}

} // namespace quillan
