/*
 * Finds finished tiling brushes by an exact key and stores new ones, with FPixels kept equal to
 * the sum of the entries' Pixels. Add does not look for an entry with the same key, so it belongs
 * after a Find that returned null.
 */
#include "PDFTilingBrushCache.h"

namespace quillan {

TPDFTilingBrushCache::TBrush TPDFTilingBrushCache::Find(const TPDFTilingPattern& pattern,
                                                        const TPDFTransformationMatrix& toDevice,
                                                        const std::vector<double>* color, double alpha) const
{
    for (const TEntry& entry : FEntries)
        if (entry.Pattern.Get() == &pattern && entry.ToDevice == toDevice && entry.Alpha == alpha &&
            entry.Uncolored == (color != nullptr) && (!color || entry.Color == *color))
            return entry.Brush;
    return nullptr;
}

void TPDFTilingBrushCache::Add(TPDFTilingPattern& pattern, const TPDFTransformationMatrix& toDevice,
                               const std::vector<double>* color, double alpha, TBrush brush)
{
    const std::shared_ptr<const TCanvasBitmap>& cell = brush ? brush->GetTexture() : nullptr;
    if (!cell)
        return;
    const std::int64_t pixels = std::int64_t(cell->GetWidth()) * cell->GetHeight();
    // Such a cell would push out every other entry and still not fit. One of exactly 2048 by 2048
    // pixels is still kept.
    if (pixels > MaxPixels)
        return;
    while (!FEntries.empty() && FPixels + pixels > MaxPixels) {
        FPixels -= FEntries.front().Pixels;
        FEntries.pop_front();
    }
    FEntries.push_back({TPDFPtr<TPDFTilingPattern>(&pattern), toDevice, color != nullptr,
                        color ? *color : std::vector<double>{}, alpha, std::move(brush), pixels});
    FPixels += pixels;
}

} // namespace quillan
