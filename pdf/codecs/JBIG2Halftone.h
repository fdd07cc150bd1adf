#pragma once

#include <string_view>
#include <vector>

#include "pdf/codecs/JBIG2Image.h"

namespace quillan {

class TJBIG2WorkBudget;

// A pattern dictionary segment (T.88 6.7, 7.4.4): the patterns a halftone region draws.
class TJBIG2PatternDictionary {
public:
    TJBIG2PatternDictionary(std::string_view data, TJBIG2WorkBudget& budget);
    const std::vector<TJBIG2ImageRef>& GetPatterns() const { return FPatterns; }

    static constexpr uint32_t MaxPatterns = 1 << 16;

private:
    std::vector<TJBIG2ImageRef> FPatterns;
};

// The part of a halftone region segment after its region information (T.88 6.6, 7.4.5):
// decodes the region's bitmap from the grey-scale image and the patterns.
TJBIG2Image DecodeHalftoneRegion(std::string_view data, int32_t width, int32_t height,
                                 const std::vector<TJBIG2ImageRef>& patterns, TJBIG2WorkBudget& budget);

} // namespace quillan
