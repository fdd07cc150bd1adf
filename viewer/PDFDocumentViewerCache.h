#pragma once

#include <QImage>

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <vector>

namespace quillan {

// Two render factors are equal when they differ by at most a ten-thousandth (relative to the
// smaller, and never less than 0.0001 absolutely).
bool PDFRenderFactorsEqual(float a, float b);

// A page bitmap and the factor it was made at.
struct TCacheItem {
    QImage Bitmap;
    float Factor = 0;

    // The byte length of the bitmap written out as a 32-bit BMP file.
    int64_t GetSize() const;
};

// Older page bitmaps kept for stretched previews and for reuse when the user comes back to
// the same zoom. Oldest added leave first once the total exceeds the limit.
class TCache {
public:
    static constexpr int64_t DefaultSizeLimit = 200LL * 1024 * 1024;

    void Add(int page, TCacheItem item);
    void Remove(int page);
    void Clear();
    const TCacheItem* Find(int page) const;
    const TCacheItem* Find(int page, float factor) const;

    int64_t GetTotalSize() const { return FTotalSize; }
    int64_t GetSizeLimit() const { return FSizeLimit; }
    void SetSizeLimit(int64_t limit);
    int GetCount() const { return static_cast<int>(FItems.size()); }

private:
    void Evict();

    std::map<int, TCacheItem> FItems;
    std::list<int> FInsertionOrder;
    int64_t FTotalSize = 0;
    int64_t FSizeLimit = DefaultSizeLimit;
};

struct TPDFDocumentViewerCachePageInfo {
    int Index = 0;
    float Factor = 0;
};

// The bitmaps of the pages of interest (the visible pages and their neighbours), and the
// older bitmaps of pages that left that set or were re-rendered at another size. Both share
// one budget: the older bitmaps get what the current ones leave of it.
class TPDFDocumentViewerCacheStorage {
public:
    // Page bitmaps a viewer holds by default, current and older together.
    static constexpr int64_t DefaultBudget = 150LL * 1024 * 1024;

    TPDFDocumentViewerCacheStorage();

    int64_t GetBudget() const { return FBudget; }
    void SetBudget(int64_t bytes);
    // The bytes of the current bitmaps.
    int64_t GetContainerSize() const { return FContainerSize; }

    // Replaces the set of pages of interest; pages that leave it are reported through
    // OnCancelRendering, and their bitmaps move to the older-bitmaps cache.
    void SetPagesOfInterest(const std::vector<TPDFDocumentViewerCachePageInfo>& pages);
    bool IsOfInterest(int page) const { return FCacheInfos.count(page) != 0; }
    const std::map<int, float>& GetCacheInfos() const { return FCacheInfos; }

    // Stores a finished bitmap, only for a page of interest. Returns whether it was stored.
    bool Add(int page, const QImage& bitmap, float factor);
    const TCacheItem* Find(int page) const;
    const TCacheItem* Find(int page, float factor) const;
    // Moves the page's current bitmap into the older-bitmaps cache.
    void MoveToThumbnails(int page);
    // Moves an older bitmap made at the factor back into the container; false when there
    // is none.
    bool Restore(int page, float factor);

    void Clear();

    TCache& GetThumbnails() { return FThumbnails; }
    const TCache& GetThumbnails() const { return FThumbnails; }
    int GetContainerCount() const { return static_cast<int>(FContainer.size()); }
    bool GetCacheVisiblePagesOnly() const { return FCacheVisiblePagesOnly; }
    void SetCacheVisiblePagesOnly(bool value);

    std::function<void(const std::vector<int>&)> OnCancelRendering;

private:
    void KeepOlder(int page, TCacheItem item, bool always);
    // Gives the older bitmaps what the current ones leave of the budget.
    void ContainerChanged();

    std::map<int, float> FCacheInfos;
    std::map<int, TCacheItem> FContainer;
    TCache FThumbnails;
    bool FCacheVisiblePagesOnly = false;
    int64_t FBudget = DefaultBudget;
    int64_t FContainerSize = 0;
};

} // namespace quillan
