#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/codecs/JBIG2Decoder.h"
#include "pdf/codecs/JBIG2HuffmanTable.h"
#include "pdf/codecs/JBIG2Image.h"
#include "pdf/codecs/JBIG2Segment.h"

namespace quillan {

// Decodes one page of JBIG2 data in the embedded form PDF uses: a sequence of segments
// (header and data) without a file header, with the global segments shared by several
// streams given separately.
class TJBIG2Document {
public:
    // Decodes the page (1 = black). Raises ECodecException when there is no page
    // information or the page cannot be allocated. Damage met after the page exists ends
    // the decoding with the regions drawn so far; GetDamaged() tells.
    TJBIG2Image DecodePage(std::string_view data, std::string_view globalData);

    bool GetDamaged() const { return FDamaged; }
    const std::string& GetErrorMessage() const { return FErrorMessage; }

private:
    // What a processed segment leaves for the segments that refer to it.
    struct TSegmentResult {
        uint8_t FType = 0;
        std::vector<TJBIG2ImageRef> FSymbols;
        std::vector<TJBIG2ImageRef> FPatterns;
        std::shared_ptr<TJBIG2HuffmanTable> FTable;
        std::shared_ptr<TJBIG2Image> FRegion;
    };

    static std::vector<TJBIG2HeaderInfo> ReadSegments(std::string_view data, bool& truncated);
    void ProcessSegment(const TJBIG2HeaderInfo& header);
    void ProcessPageInformation(const TJBIG2HeaderInfo& header);
    void ProcessSymbolDictionary(const TJBIG2HeaderInfo& header, TSegmentResult& result);
    void ProcessTextRegion(const TJBIG2HeaderInfo& header, TSegmentResult& result);
    void ProcessGenericRegion(const TJBIG2HeaderInfo& header, TSegmentResult& result);
    void ProcessRefinementRegion(const TJBIG2HeaderInfo& header, TSegmentResult& result);
    void ProcessHalftoneRegion(const TJBIG2HeaderInfo& header, TSegmentResult& result);
    void ProcessEndOfStripe(const TJBIG2HeaderInfo& header);
    // Draws a region on the page (intermediate regions are kept instead).
    void PlaceRegion(const TJBIG2HeaderInfo& header, const TJBIG2RegionSegmentInfo& info, TJBIG2Image&& region,
                     TSegmentResult& result);
    TJBIG2Image& GetPage();
    const TSegmentResult* FindSegment(uint32_t number) const;
    std::vector<TJBIG2ImageRef> CollectSymbols(const TJBIG2HeaderInfo& header) const;
    std::vector<const TJBIG2HuffmanTable*> CollectTables(const TJBIG2HeaderInfo& header) const;

    std::map<uint32_t, TSegmentResult> FSegments;
    std::map<uint32_t, TSegmentResult> FGlobalSegments;
    // Where processed segments go: the global or the page's map.
    std::map<uint32_t, TSegmentResult>* FCurrent = &FSegments;
    std::optional<TJBIG2Image> FPage;
    // A striped page of unknown height grows with its stripes.
    bool FPageHeightUnknown = false;
    int FPageDefaultPixel = 0;
    TJBIG2WorkBudget FBudget;
    bool FDamaged = false;
    std::string FErrorMessage;
};

} // namespace quillan
