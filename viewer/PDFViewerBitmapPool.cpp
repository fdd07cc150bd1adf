/*
 * Recycles page bitmaps of an exact width and height through one process-wide list. Acquire moves
 * a match out of the list, so a bitmap in use is not counted, and Release appends it again once
 * its user is done. FKept and FKeptSize change together under FLock, which keeps the byte total
 * equal to the sum of the kept bitmaps.
 */
#include "PDFViewerBitmapPool.h"

#include "platform/PDFCanvas.h"

#include <algorithm>

namespace quillan {

namespace {

// Counted by stride, so row padding is included, and widened to 64 bits before the multiplication.
std::int64_t SizeOf(const TCanvasBitmap& bitmap)
{
    return std::int64_t(bitmap.GetStride()) * bitmap.GetHeight();
}

} // namespace

TPDFViewerBitmapPool& TPDFViewerBitmapPool::Instance()
{
    // Never destroyed: an image let go during the program's exit still finds it.
    static auto* pool = new TPDFViewerBitmapPool;
    return *pool;
}

std::shared_ptr<TCanvasBitmap> TPDFViewerBitmapPool::Acquire(int width, int height)
{
    {
        std::lock_guard<std::mutex> guard(FLock);
        auto found = std::find_if(FKept.begin(), FKept.end(), [&](const std::shared_ptr<TCanvasBitmap>& kept) {
            return kept->GetWidth() == width && kept->GetHeight() == height;
        });
        if (found != FKept.end()) {
            std::shared_ptr<TCanvasBitmap> bitmap = std::move(*found);
            FKept.erase(found);
            FKeptSize -= SizeOf(*bitmap);
            return bitmap;
        }
    }
    // Allocated after the lock is released, so that a large allocation does not hold up other
    // threads.
    return std::make_shared<TCanvasBitmap>(width, height);
}

void TPDFViewerBitmapPool::Release(std::shared_ptr<TCanvasBitmap> bitmap)
{
    // The caller must move its pointer in: with a second owner left, a later Acquire could hand
    // out pixels still in use.
    if (!bitmap || bitmap.use_count() != 1)
        return;
    std::lock_guard<std::mutex> guard(FLock);
    const std::int64_t size = SizeOf(*bitmap);
    if (size > FSizeLimit)
        return;
    // The oldest kept go first to make room: recent sizes are the likely next ones.
    while (!FKept.empty() && FKeptSize + size > FSizeLimit) {
        FKeptSize -= SizeOf(*FKept.front());
        FKept.erase(FKept.begin());
    }
    FKeptSize += size;
    FKept.push_back(std::move(bitmap));
}

std::int64_t TPDFViewerBitmapPool::GetKeptSize() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FKeptSize;
}

void TPDFViewerBitmapPool::SetSizeLimit(std::int64_t limit)
{
    std::lock_guard<std::mutex> guard(FLock);
    FSizeLimit = std::max<std::int64_t>(0, limit);
    while (!FKept.empty() && FKeptSize > FSizeLimit) {
        FKeptSize -= SizeOf(*FKept.front());
        FKept.erase(FKept.begin());
    }
}

void TPDFViewerBitmapPool::Clear()
{
    std::lock_guard<std::mutex> guard(FLock);
    FKept.clear();
    FKeptSize = 0;
}

} // namespace quillan
