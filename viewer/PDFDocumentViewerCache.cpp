#include "PDFDocumentViewerCache.h"

#include <algorithm>
#include <cmath>

namespace quillan {

bool PDFRenderFactorsEqual(float a, float b)
{
    // The tolerance is a ten-thousandth of the smaller factor but at least 0.0001: at 3.0 a
    // difference of 0.0002 counts as equal, at 0.5 it does not.
    const float tolerance = std::max(std::min(std::fabs(a), std::fabs(b)) * 0.0001f, 0.0001f);
    return std::fabs(a - b) <= tolerance;
}

int64_t TCacheItem::GetSize() const
{
    if (Bitmap.isNull())
        return 0;
    // File header and information header, then 32-bit rows (always a multiple of 4 bytes).
    return 14 + 40 + int64_t(Bitmap.width()) * Bitmap.height() * 4;
}

void TCache::Add(int page, TCacheItem item)
{
    // The size is counted before the item is moved into the map, because a moved-from bitmap no
    // longer has its dimensions.
    FTotalSize += item.GetSize();
    auto found = FItems.find(page);
    if (found != FItems.end()) {
        FTotalSize -= found->second.GetSize();
        FItems.erase(found);
        FInsertionOrder.remove(page);
    }
    FItems.emplace(page, std::move(item));
    // A replaced page goes to the back of the order, while Find leaves the order alone.
    FInsertionOrder.push_back(page);
    Evict();
}

void TCache::Evict()
{
    // An item larger than the limit pushes out all older ones and then itself.
    while (FTotalSize > FSizeLimit && !FInsertionOrder.empty())
        Remove(FInsertionOrder.front());
}

void TCache::Remove(int page)
{
    auto found = FItems.find(page);
    if (found == FItems.end())
        return;
    FTotalSize -= found->second.GetSize();
    FItems.erase(found);
    FInsertionOrder.remove(page);
}

void TCache::Clear()
{
    FItems.clear();
    FInsertionOrder.clear();
    FTotalSize = 0;
}

void TCache::SetSizeLimit(int64_t limit)
{
    FSizeLimit = std::max<int64_t>(0, limit);
    Evict();
}

const TCacheItem* TCache::Find(int page) const
{
    auto found = FItems.find(page);
    return found == FItems.end() ? nullptr : &found->second;
}

const TCacheItem* TCache::Find(int page, float factor) const
{
    const TCacheItem* item = Find(page);
    return item && PDFRenderFactorsEqual(item->Factor, factor) ? item : nullptr;
}

TPDFDocumentViewerCacheStorage::TPDFDocumentViewerCacheStorage()
{
    ContainerChanged();
}

void TPDFDocumentViewerCacheStorage::SetBudget(int64_t bytes)
{
    FBudget = std::max<int64_t>(0, bytes);
    ContainerChanged();
}

void TPDFDocumentViewerCacheStorage::ContainerChanged()
{
    FContainerSize = 0;
    for (const auto& [page, item] : FContainer)
        FContainerSize += item.GetSize();
    // Older bitmaps get what the container leaves of the budget, up to the default limit. The
    // container itself is not trimmed; once it fills the budget, the limit is 0.
    FThumbnails.SetSizeLimit(std::min(TCache::DefaultSizeLimit, std::max<int64_t>(0, FBudget - FContainerSize)));
}

void TPDFDocumentViewerCacheStorage::SetPagesOfInterest(const std::vector<TPDFDocumentViewerCachePageInfo>& pages)
{
    FCacheInfos.clear();
    for (const TPDFDocumentViewerCachePageInfo& info : pages)
        FCacheInfos[info.Index] = info.Factor;
    // Collected first, since erasing from the container inside the loop over it would invalidate
    // the iteration. A page still wanted at a new factor keeps its old bitmap.
    std::vector<int> leaving;
    for (const auto& [page, item] : FContainer)
        if (!FCacheInfos.count(page))
            leaving.push_back(page);
    if (leaving.empty())
        return;
    if (OnCancelRendering)
        OnCancelRendering(leaving);
    for (int page : leaving) {
        auto found = FContainer.find(page);
        TCacheItem item = std::move(found->second);
        FContainer.erase(found);
        KeepOlder(page, std::move(item), false);
    }
    ContainerChanged();
}

void TPDFDocumentViewerCacheStorage::KeepOlder(int page, TCacheItem item, bool always)
{
    // With visible pages only, a bitmap is kept just when the caller insists, as MoveToThumbnails
    // does.
    if (item.Bitmap.isNull() || (FCacheVisiblePagesOnly && !always))
        return;
    FThumbnails.Add(page, std::move(item));
}

bool TPDFDocumentViewerCacheStorage::Add(int page, const QImage& bitmap, float factor)
{
    // A result for a page that scrolled out of interest, or made for a zoom the user has
    // already left, is dropped.
    auto wanted = FCacheInfos.find(page);
    if (wanted == FCacheInfos.end() || !PDFRenderFactorsEqual(wanted->second, factor) || bitmap.isNull())
        return false;
    FContainer[page] = TCacheItem{bitmap, factor};
    ContainerChanged();
    return true;
}

const TCacheItem* TPDFDocumentViewerCacheStorage::Find(int page) const
{
    auto found = FContainer.find(page);
    return found == FContainer.end() ? nullptr : &found->second;
}

const TCacheItem* TPDFDocumentViewerCacheStorage::Find(int page, float factor) const
{
    const TCacheItem* item = Find(page);
    return item && PDFRenderFactorsEqual(item->Factor, factor) ? item : nullptr;
}

void TPDFDocumentViewerCacheStorage::MoveToThumbnails(int page)
{
    auto found = FContainer.find(page);
    if (found == FContainer.end())
        return;
    TCacheItem item = std::move(found->second);
    FContainer.erase(found);
    // Recounting first gives the space just freed to the older tier before the bitmap arrives
    // there.
    ContainerChanged();
    KeepOlder(page, std::move(item), true);
}

bool TPDFDocumentViewerCacheStorage::Restore(int page, float factor)
{
    const TCacheItem* older = FThumbnails.Find(page, factor);
    if (!older)
        return false;
    // Copied before Remove, which destroys the entry that the pointer refers to.
    TCacheItem item = *older;
    FThumbnails.Remove(page);
    FContainer[page] = std::move(item);
    ContainerChanged();
    return true;
}

void TPDFDocumentViewerCacheStorage::Clear()
{
    FContainer.clear();
    // With no pages of interest, Add refuses late results until SetPagesOfInterest is called
    // again.
    FCacheInfos.clear();
    FThumbnails.Clear();
    ContainerChanged();
}

void TPDFDocumentViewerCacheStorage::SetCacheVisiblePagesOnly(bool value)
{
    FCacheVisiblePagesOnly = value;
    // Only the older bitmaps are dropped; the container stays as it is.
    if (value)
        FThumbnails.Clear();
}

} // namespace quillan
