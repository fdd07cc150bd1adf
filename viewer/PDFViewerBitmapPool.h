#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace quillan {

class TCanvasBitmap;

// Page bitmaps that were shown and let go, kept for the next page of the same size: pages of
// one document are mostly of one size, and taking a kept bitmap spares allocating and clearing
// megabytes per page (the page's rendering paints every pixel anyway). Bitmaps come back from
// any thread (an image is let go wherever its last copy goes), so the pool is locked.
class TPDFViewerBitmapPool {
public:
    // Enough for the pages a window shows and their neighbours being redrawn at a new zoom.
    static constexpr std::int64_t DefaultSizeLimit = 48LL * 1024 * 1024;

    static TPDFViewerBitmapPool& Instance();

    // A bitmap of the size: a kept one (with whatever it showed last) or a new, cleared one.
    std::shared_ptr<TCanvasBitmap> Acquire(int width, int height);
    // Keeps the bitmap for a later Acquire while the pool is within its limit.
    void Release(std::shared_ptr<TCanvasBitmap> bitmap);

    std::int64_t GetKeptSize() const;
    void SetSizeLimit(std::int64_t limit);
    void Clear();

private:
    mutable std::mutex FLock;
    std::vector<std::shared_ptr<TCanvasBitmap>> FKept;
    std::int64_t FKeptSize = 0;
    std::int64_t FSizeLimit = DefaultSizeLimit;
};

} // namespace quillan
