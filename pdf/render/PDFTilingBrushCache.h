#pragma once

#include "pdf/common/PDFTransformationMatrix.h"
#include "pdf/content/shadings/PDFPattern.h"
#include "platform/PDFCanvas.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace quillan {

// The repeated cells of tiling patterns already drawn for a page, for the next fill that
// asks for the same cell: a cell depends only on the pattern, where it lies on the device,
// the colour of an uncoloured pattern and the alpha, and a hatched figure fills area after
// area with one pattern, each of which would draw the same thousands of tiles again.
class TPDFTilingBrushCache {
public:
    using TBrush = std::shared_ptr<const TCanvasBrush>;

    // Cell pixels kept at most; the oldest cells go first.
    static constexpr std::int64_t MaxPixels = std::int64_t(1) << 22;

    TBrush Find(const TPDFTilingPattern& pattern, const TPDFTransformationMatrix& toDevice,
                const std::vector<double>* color, double alpha) const;
    void Add(TPDFTilingPattern& pattern, const TPDFTransformationMatrix& toDevice, const std::vector<double>* color,
             double alpha, TBrush brush);

private:
    struct TEntry {
        // Held, so that its address names no other pattern while the entry lives.
        TPDFPtr<TPDFTilingPattern> Pattern;
        TPDFTransformationMatrix ToDevice;
        bool Uncolored = false;
        std::vector<double> Color;
        double Alpha = 1;
        TBrush Brush;
        std::int64_t Pixels = 0;
    };
    std::deque<TEntry> FEntries;
    std::int64_t FPixels = 0;
};

} // namespace quillan
