#pragma once

#include "PDFDocumentImage.h"
#include "pdf/common/PDFReferencedObject.h"

#include <deque>
#include <map>
#include <mutex>

namespace quillan {

class TPDFDocumentRepository;

// The decoded images of one document, kept so that a page drawn again does not decode its
// images again. Holds at most FLimit bytes of pixels; the image decoded longest ago goes
// first. Also the registry that makes one image object per object number, so that pages
// sharing an image share its decoded data. Safe to use from several rendering threads.
class TPDFDocumentImageDataStorage : public TPDFReferencedObject {
public:
    static constexpr int64_t DefaultLimitInMegabytes = 300;

    explicit TPDFDocumentImageDataStorage(int64_t limitInMegabytes = DefaultLimitInMegabytes);
    ~TPDFDocumentImageDataStorage() override;

    // The storage of the repository's document, made on first use.
    static TPDFDocumentImageDataStorage* Get(TPDFDocumentRepository* repository);

    // The image decoded for the target size: the cached data when they are detailed enough
    // for it, else a fresh decode that replaces them. None when the image cannot be decoded.
    TPDFDocumentImageDataPtr GetImageData(TPDFDocumentImage* image, TPDFImageDecodeHints target = {});
    // Evicts the oldest entries while more than the limit is held.
    void CheckCapacity();
    void Clear();

    // The image registered for the object number, or none.
    TPDFDocumentImagePtr TryGetReference(int32_t number);
    void AddReference(int32_t number, TPDFDocumentImage* image);

    int64_t GetSize();
    int64_t GetLimit() const { return FLimit; }
    bool Contains(const TPDFDocumentImage* image);

    // Called by an image that is being destroyed.
    void Remove(const TPDFDocumentImage* image);

private:
    struct TEntry {
        TPDFDocumentImageDataPtr Data;
        int64_t Size = 0;
    };

    void RemoveLocked(const TPDFDocumentImage* image);
    void CheckCapacityLocked();

    std::mutex FLock;
    std::map<const TPDFDocumentImage*, TEntry> FDictionary;
    std::deque<const TPDFDocumentImage*> FQueue;
    std::map<int32_t, TPDFDocumentImagePtr> FReferences;
    int64_t FLimit;
    int64_t FSize = 0;
};

} // namespace quillan
