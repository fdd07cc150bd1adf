#pragma once

#include "pdf/codecs/ArithmeticDecoder.h"
#include "pdf/codecs/JPXRawDecoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillan {

// Sub-band orientations, in the order the bands of a resolution level are coded.
enum TJPXBandOrientation : uint8_t {
    boLL = 0,
    boHL = 1,
    boLH = 2,
    boHH = 3,
};

// One codeword segment of a code block: its bytes and the coding passes they hold.
struct TJPXCodeBlockSegment {
    uint32_t Length = 0;
    int PassCount = 0;
};

// Tier-1 decoding of one code block: the three coding passes per bit plane over an MQ (or, in
// the lazy mode, raw) bit source. Magnitudes come out at twice their value, with the half step
// of the last decoded bit plane added, so that callers can reconstruct at the midpoint of the
// quantisation interval or, for reversible data, drop the half to get the exact integer.
// One decoder is reused for every code block of a tile, so its buffers are allocated once.
class TJPXCodeBlockDecoder {
public:
    TJPXCodeBlockDecoder();

    // bitPlanes: the number of magnitude bit planes the block codes (after its zero planes).
    void Decode(const uint8_t* data, const TJPXCodeBlockSegment* segments, size_t segmentCount, int width,
                int height, TJPXBandOrientation orientation, uint8_t codingStyle, int bitPlanes, int passCount);

    // Twice the magnitude of the sample at (x, y), and whether it is negative.
    uint32_t GetMagnitude(int x, int y) const { return FMagnitudes[size_t(y) * FWidth + x]; }
    bool IsNegative(int x, int y) const { return (FFlags[size_t(y + 1) * FStride + x + 1] & FlagSign) != 0; }
    const uint32_t* GetMagnitudeRow(int y) const { return FMagnitudes.data() + size_t(y) * FWidth; }
    const uint32_t* GetFlagRow(int y) const { return FFlags.data() + size_t(y + 1) * FStride + 1; }

    static constexpr uint32_t FlagSign = 1u << 15;

private:
    // Neighbour significance (one bit per direction) and the signs of the four direct neighbours.
    static constexpr uint32_t FlagNW = 1u << 0, FlagN = 1u << 1, FlagNE = 1u << 2, FlagW = 1u << 3,
                              FlagE = 1u << 4, FlagSW = 1u << 5, FlagS = 1u << 6, FlagSE = 1u << 7;
    static constexpr uint32_t FlagSignN = 1u << 8, FlagSignW = 1u << 9, FlagSignE = 1u << 10, FlagSignS = 1u << 11;
    static constexpr uint32_t FlagSignificant = 1u << 12, FlagRefined = 1u << 13, FlagVisited = 1u << 14;
    static constexpr uint32_t NeighbourMask = 0xFF;
    // Neighbours in the next stripe, ignored in the vertically causal mode.
    static constexpr uint32_t BelowMask = FlagSW | FlagS | FlagSE | FlagSignS;

    void ResetContexts();
    void SignificancePass(int plane, bool raw);
    void RefinementPass(int plane, bool raw);
    void CleanupPass(int plane);
    int DecodeSign(TArithmeticState& mq, uint32_t flags);

    std::vector<uint32_t> FFlags;
    std::vector<uint32_t> FMagnitudes;
    int FWidth = 0;
    int FHeight = 0;
    int FStride = 0;
    bool FVerticallyCausal = false;
    const uint8_t* FZeroContexts = nullptr;
    TArithmeticState FMQ;
    TJPXRawDecoder FRaw;
    TArithmeticContext FContexts[19];
};

} // namespace quillan
