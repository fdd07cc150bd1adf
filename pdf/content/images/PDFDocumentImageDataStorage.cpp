/*
 * Keeps decoded images in a map keyed by image object, beside a queue in decoding order that
 * decides what is evicted. GetImageData looks in the map, decodes under the image's own lock on a
 * miss, then stores the result and trims the cache. FLock guards the map, the queue, the byte
 * total and the number registry. It is taken after an image's lock and not held while decoding, so
 * other images can be served meanwhile.
 */
#include "PDFDocumentImageDataStorage.h"

#include "pdf/base/PDFDocumentRepository.h"

#include <algorithm>

namespace quillan {

int64_t TPDFDocumentImageData::GetByteCount() const
{
    return FBitmap ? int64_t{FBitmap->GetStride()} * FBitmap->GetHeight() : 0;
}

TPDFDocumentImageDataStorage::TPDFDocumentImageDataStorage(int64_t limitInMegabytes)
    : FLimit(limitInMegabytes * 1024 * 1024)
{
}

TPDFDocumentImageDataStorage::~TPDFDocumentImageDataStorage()
{
    Clear();
    // The registered images may be destroyed now: they no longer know this storage.
    std::map<int32_t, TPDFDocumentImagePtr> references;
    {
        // The swap empties the registry under the lock, but the images are released when the local
        // map ends, after the unlock. An image that calls Remove while dying would otherwise block
        // on FLock.
        std::lock_guard lock(FLock);
        references.swap(FReferences);
    }
}

TPDFDocumentImageDataStorage* TPDFDocumentImageDataStorage::Get(TPDFDocumentRepository* repository)
{
    if (!repository)
        return nullptr;
    // One lock spans the test and the creation, so two threads asking at once share a single
    // storage.
    std::lock_guard lock(repository->GetLock());
    if (!repository->GetImageDataStorage())
        repository->SetImageDataStorage(new TPDFDocumentImageDataStorage());
    return dynamic_cast<TPDFDocumentImageDataStorage*>(repository->GetImageDataStorage());
}

TPDFDocumentImageDataPtr TPDFDocumentImageDataStorage::GetImageData(TPDFDocumentImage* image, TPDFImageDecodeHints target)
{
    if (!image)
        return nullptr;
    // Data reduced by no more than the target allows are good enough; sharper data are too.
    const uint32_t wanted = image->GetReduction(target);
    auto lookup = [&]() -> TPDFDocumentImageDataPtr {
        std::lock_guard lock(FLock);
        auto found = FDictionary.find(image);
        if (found != FDictionary.end() && found->second.Data && found->second.Data->FReduction <= wanted)
            return found->second.Data;
        return nullptr;
    };
    if (TPDFDocumentImageDataPtr cached = lookup())
        return cached;
    std::lock_guard decoding(image->GetLock());
    // Another thread may have decoded it while this one waited.
    if (TPDFDocumentImageDataPtr cached = lookup())
        return cached;
    TPDFDocumentImageDataPtr data = image->CreateImageData(target);
    if (!data)
        return nullptr;
    image->AddListener(this);
    std::lock_guard lock(FLock);
    // Coarser data of the same image go first, so that their bytes leave FSize and the image
    // stands in FQueue once.
    RemoveLocked(image);
    FDictionary[image] = {data, data->GetByteCount()};
    FQueue.push_back(image);
    FSize += data->GetByteCount();
    // Data larger than the whole limit are evicted right here; the local shared pointer still
    // keeps them alive for the caller.
    CheckCapacityLocked();
    return data;
}

void TPDFDocumentImageDataStorage::CheckCapacity()
{
    std::lock_guard lock(FLock);
    CheckCapacityLocked();
}

void TPDFDocumentImageDataStorage::CheckCapacityLocked()
{
    // A limit of zero or less turns eviction off. With a limit of 300, entries of 200 and 80 and a
    // new one of 50, the total of 330 drops the 200 and leaves 130.
    while (FLimit > 0 && FSize > FLimit && !FQueue.empty()) {
        const TPDFDocumentImage* oldest = FQueue.front();
        const_cast<TPDFDocumentImage*>(oldest)->RemoveListener(this);
        RemoveLocked(oldest);
    }
}

void TPDFDocumentImageDataStorage::Clear()
{
    std::lock_guard lock(FLock);
    for (const auto& [image, entry] : FDictionary)
        const_cast<TPDFDocumentImage*>(image)->RemoveListener(this);
    // FReferences is left alone: registered images stay known and can be decoded again.
    FDictionary.clear();
    FQueue.clear();
    FSize = 0;
}

TPDFDocumentImagePtr TPDFDocumentImageDataStorage::TryGetReference(int32_t number)
{
    std::lock_guard lock(FLock);
    auto found = FReferences.find(number);
    return found == FReferences.end() ? nullptr : found->second;
}

void TPDFDocumentImageDataStorage::AddReference(int32_t number, TPDFDocumentImage* image)
{
    std::lock_guard lock(FLock);
    // The first image registered for a number stays; a later one is ignored.
    FReferences.try_emplace(number, TPDFDocumentImagePtr(image));
}

int64_t TPDFDocumentImageDataStorage::GetSize()
{
    std::lock_guard lock(FLock);
    return FSize;
}

bool TPDFDocumentImageDataStorage::Contains(const TPDFDocumentImage* image)
{
    std::lock_guard lock(FLock);
    return FDictionary.count(image) != 0;
}

void TPDFDocumentImageDataStorage::Remove(const TPDFDocumentImage* image)
{
    std::lock_guard lock(FLock);
    RemoveLocked(image);
}

// The caller holds FLock. An image without an entry changes nothing.
void TPDFDocumentImageDataStorage::RemoveLocked(const TPDFDocumentImage* image)
{
    auto found = FDictionary.find(image);
    if (found == FDictionary.end())
        return;
    FSize -= found->second.Size;
    FDictionary.erase(found);
    FQueue.erase(std::remove(FQueue.begin(), FQueue.end(), image), FQueue.end());
}

} // namespace quillan
