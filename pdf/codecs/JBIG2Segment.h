#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/codecs/JBIG2Image.h"

namespace quillan {

class TJBIG2StreamReader;

// Segment types of ITU-T T.88 that the decoder knows.
enum TJBIG2SegmentType : uint8_t {
    jstSymbolDictionary = 0,
    jstIntermediateTextRegion = 4,
    jstImmediateTextRegion = 6,
    jstImmediateLosslessTextRegion = 7,
    jstPatternDictionary = 16,
    jstIntermediateHalftoneRegion = 20,
    jstImmediateHalftoneRegion = 22,
    jstImmediateLosslessHalftoneRegion = 23,
    jstIntermediateGenericRegion = 36,
    jstImmediateGenericRegion = 38,
    jstImmediateLosslessGenericRegion = 39,
    jstIntermediateRefinementRegion = 40,
    jstImmediateRefinementRegion = 42,
    jstImmediateLosslessRefinementRegion = 43,
    jstPageInformation = 48,
    jstEndOfPage = 49,
    jstEndOfStripe = 50,
    jstEndOfFile = 51,
    jstProfiles = 52,
    jstTables = 53,
    jstExtension = 62,
};

// A segment header with the data it announces.
struct TJBIG2HeaderInfo {
    uint32_t FNumber = 0;
    uint8_t FType = 0;
    uint32_t FPage = 0;
    std::vector<uint32_t> FReferredTo;
    // 0xFFFFFFFF: the length was unknown and found by scanning for the end marker.
    uint32_t FDataLength = 0;
    std::string_view FData;
    // For an immediate generic region of unknown length: the row count after its data.
    int64_t FRowCount = -1;

    // Reads a header and its data from reader; raises ECodecException when the header or
    // the data are cut off.
    static TJBIG2HeaderInfo Read(TJBIG2StreamReader& reader);
};

// The region segment information field (T.88 7.4.1).
struct TJBIG2RegionSegmentInfo {
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FX = 0;
    int32_t FY = 0;
    TJBIG2ComposeOperator FComposeOperator = jcoOr;

    static TJBIG2RegionSegmentInfo Read(TJBIG2StreamReader& reader);
};

} // namespace quillan
