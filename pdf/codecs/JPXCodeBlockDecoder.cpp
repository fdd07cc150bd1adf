#include "pdf/codecs/JPXCodeBlockDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillan {

namespace {

constexpr int ContextRefinementFirst = 14;
constexpr int ContextRefinementFirstWithNeighbours = 15;
constexpr int ContextRefinementLater = 16;
constexpr int ContextRunLength = 17;
constexpr int ContextUniform = 18;

// Zero-coding context from the counts of significant horizontal, vertical and diagonal
// neighbours; the LL/LH table (the HL band swaps h and v) and the HH table.
int ZeroContextLowHigh(int h, int v, int d)
{
    if (h == 2)
        return 8;
    if (h == 1)
        return v >= 1 ? 7 : (d >= 1 ? 6 : 5);
    if (v == 2)
        return 4;
    if (v == 1)
        return 3;
    return d >= 2 ? 2 : d;
}

int ZeroContextDiagonal(int h, int v, int d)
{
    const int hv = h + v;
    if (d >= 3)
        return 8;
    if (d == 2)
        return hv >= 1 ? 7 : 6;
    if (d == 1)
        return hv >= 2 ? 5 : (hv == 1 ? 4 : 3);
    return hv >= 2 ? 2 : hv;
}

// Tables indexed by the eight neighbour-significance bits: NW, N, NE, W, E, SW, S, SE.
struct TZeroContextTables {
    std::array<std::array<uint8_t, 256>, 3> Tables{};
    TZeroContextTables()
    {
        for (int bits = 0; bits < 256; ++bits) {
            const int h = ((bits >> 3) & 1) + ((bits >> 4) & 1);
            const int v = ((bits >> 1) & 1) + ((bits >> 6) & 1);
            const int d = (bits & 1) + ((bits >> 2) & 1) + ((bits >> 5) & 1) + ((bits >> 7) & 1);
            Tables[0][bits] = uint8_t(ZeroContextLowHigh(h, v, d));
            Tables[1][bits] = uint8_t(ZeroContextLowHigh(v, h, d));
            Tables[2][bits] = uint8_t(ZeroContextDiagonal(h, v, d));
        }
    }
};

const TZeroContextTables ZeroContexts;

// Sign context (low bits) and predicted sign (bit 7), indexed by the significance of the
// north, west, east and south neighbours (bits 0-3) and their signs (bits 4-7).
struct TSignContextTable {
    std::array<uint8_t, 256> Entries{};
    TSignContextTable()
    {
        // By the horizontal and vertical contributions (each -1, 0 or 1, shifted to 0..2).
        static constexpr uint8_t contexts[3][3] = {{13, 12, 11}, {10, 9, 10}, {11, 12, 13}};
        static constexpr uint8_t predictions[3][3] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 0}};
        for (int index = 0; index < 256; ++index) {
            auto contribution = [index](int significance, int sign) {
                return (index >> significance) & 1 ? ((index >> sign) & 1 ? -1 : 1) : 0;
            };
            const int h = std::clamp(contribution(1, 5) + contribution(2, 6), -1, 1) + 1;
            const int v = std::clamp(contribution(0, 4) + contribution(3, 7), -1, 1) + 1;
            Entries[size_t(index)] = uint8_t(contexts[h][v] | (predictions[h][v] << 7));
        }
    }
};

const TSignContextTable SignContexts;

} // namespace

TJPXCodeBlockDecoder::TJPXCodeBlockDecoder()
{
    ResetContexts();
}

void TJPXCodeBlockDecoder::ResetContexts()
{
    for (TJPXMQContext& context : FContexts)
        context = {};
    FContexts[0].Index = 4;
    FContexts[ContextRunLength].Index = 3;
    FContexts[ContextUniform].Index = 46;
}

void TJPXCodeBlockDecoder::Decode(const uint8_t* data, const TJPXCodeBlockSegment* segments, size_t segmentCount,
                                  int width, int height, TJPXBandOrientation orientation, uint8_t codingStyle,
                                  int bitPlanes, int passCount)
{
    FWidth = width;
    FHeight = height;
    FStride = width + 2;
    FFlags.assign(size_t(FStride) * size_t(height + 2), 0);
    FMagnitudes.assign(size_t(width) * size_t(height), 0);
    FVerticallyCausal = (codingStyle & 0x08) != 0;
    FZeroContexts = ZeroContexts.Tables[orientation == boHL ? 1 : (orientation == boHH ? 2 : 0)].data();
    ResetContexts();
    if (segmentCount == 0 || bitPlanes <= 0 || width <= 0 || height <= 0)
        return;
    // Magnitudes are kept doubled in 32 bits, which bounds the planes that can be held.
    bitPlanes = std::min(bitPlanes, 30);
    passCount = std::min(passCount, 3 * bitPlanes - 2);

    const bool bypass = (codingStyle & 0x01) != 0;
    const bool reset = (codingStyle & 0x02) != 0;
    const bool segmentationSymbols = (codingStyle & 0x20) != 0;

    size_t segment = 0;
    size_t offset = 0;
    int passesLeft = 0;
    int plane = bitPlanes - 1;
    for (int pass = 0; pass < passCount; ++pass) {
        // 0: cleanup, 1: significance propagation, 2: magnitude refinement.
        const int kind = pass == 0 ? 0 : ((pass - 1) % 3 + 1) % 3;
        const bool raw = bypass && pass >= 10 && kind != 0;
        if (pass == 0 || passesLeft == 0) {
            if (pass > 0) {
                offset += segments[segment].Length;
                ++segment;
            }
            if (segment >= segmentCount)
                break;
            passesLeft = segments[segment].PassCount;
            if (raw)
                FRaw.Initialize(data + offset, segments[segment].Length);
            else
                FMQ.Initialize(data + offset, segments[segment].Length);
        }
        switch (kind) {
        case 1:
            SignificancePass(plane, raw);
            break;
        case 2:
            RefinementPass(plane, raw);
            break;
        default:
            CleanupPass(plane);
            if (segmentationSymbols)
                for (int i = 0; i < 4; ++i)
                    FMQ.Decode(FContexts[ContextUniform]);
            --plane;
            break;
        }
        if (reset)
            ResetContexts();
        --passesLeft;
        if (plane < 0)
            break;
    }
}

JPX_ALWAYS_INLINE int TJPXCodeBlockDecoder::DecodeSign(uint32_t flags)
{
    const uint32_t index = ((flags >> 1) & 1) | ((flags >> 2) & 6) | ((flags >> 3) & 8) | ((flags >> 4) & 0xF0);
    const uint8_t entry = SignContexts.Entries[index];
    return FMQ.Decode(FContexts[entry & 0x7F]) ^ (entry >> 7);
}

JPX_ALWAYS_INLINE void TJPXCodeBlockDecoder::MakeSignificant(size_t index, int negative)
{
    uint32_t* f = FFlags.data() + index;
    const size_t stride = size_t(FStride);
    f[0] |= FlagSignificant | (negative ? FlagSign : 0);
    f[-ptrdiff_t(stride) - 1] |= FlagSE;
    f[-ptrdiff_t(stride)] |= FlagS | (negative ? FlagSignS : 0);
    f[-ptrdiff_t(stride) + 1] |= FlagSW;
    f[-1] |= FlagE | (negative ? FlagSignE : 0);
    f[1] |= FlagW | (negative ? FlagSignW : 0);
    f[stride - 1] |= FlagNE;
    f[stride] |= FlagN | (negative ? FlagSignN : 0);
    f[stride + 1] |= FlagNW;
}

void TJPXCodeBlockDecoder::SignificancePass(int plane, bool raw)
{
    const uint32_t newValue = 3u << plane;
    for (int y0 = 0; y0 < FHeight; y0 += 4) {
        const int y1 = std::min(y0 + 4, FHeight);
        for (int x = 0; x < FWidth; ++x) {
            // Most columns of a stripe have nothing to code in this pass; skip them at once.
            if ((ColumnFlags(y0, y1, x) & NeighbourMask) == 0)
                continue;
            for (int y = y0; y < y1; ++y) {
                const size_t index = size_t(y + 1) * FStride + x + 1;
                const uint32_t flags = FFlags[index] & RowMask(y);
                if ((flags & FlagSignificant) || (flags & NeighbourMask) == 0)
                    continue;
                int bit;
                if (raw)
                    bit = FRaw.Decode();
                else
                    bit = FMQ.Decode(FContexts[FZeroContexts[flags & NeighbourMask]]);
                if (bit) {
                    const int negative = raw ? FRaw.Decode() : DecodeSign(flags);
                    MakeSignificant(index, negative);
                    FMagnitudes[size_t(y) * FWidth + x] = newValue;
                }
                FFlags[index] |= FlagVisited;
            }
        }
    }
}

void TJPXCodeBlockDecoder::RefinementPass(int plane, bool raw)
{
    const uint32_t step = 1u << plane;
    for (int y0 = 0; y0 < FHeight; y0 += 4) {
        const int y1 = std::min(y0 + 4, FHeight);
        for (int x = 0; x < FWidth; ++x) {
            if ((ColumnFlags(y0, y1, x) & FlagSignificant) == 0)
                continue;
            for (int y = y0; y < y1; ++y) {
                const size_t index = size_t(y + 1) * FStride + x + 1;
                const uint32_t flags = FFlags[index] & RowMask(y);
                if ((flags & (FlagSignificant | FlagVisited)) != FlagSignificant)
                    continue;
                int bit;
                if (raw) {
                    bit = FRaw.Decode();
                } else {
                    const int context = (flags & FlagRefined)              ? ContextRefinementLater
                                        : (flags & NeighbourMask) != 0 ? ContextRefinementFirstWithNeighbours
                                                                         : ContextRefinementFirst;
                    bit = FMQ.Decode(FContexts[context]);
                }
                // The magnitude held the half step of the plane above; the new bit moves it up or
                // down by half of that, leaving the half step of this plane.
                uint32_t& magnitude = FMagnitudes[size_t(y) * FWidth + x];
                magnitude = bit ? magnitude + step : magnitude - step;
                FFlags[index] |= FlagRefined;
            }
        }
    }
}

void TJPXCodeBlockDecoder::CleanupPass(int plane)
{
    const uint32_t newValue = 3u << plane;
    for (int y0 = 0; y0 < FHeight; y0 += 4) {
        const int y1 = std::min(y0 + 4, FHeight);
        for (int x = 0; x < FWidth; ++x) {
            int y = y0;
            if (y1 - y0 == 4) {
                const size_t index = size_t(y0 + 1) * FStride + x + 1;
                const uint32_t* f = FFlags.data() + index;
                const size_t s = size_t(FStride);
                const uint32_t busy = FlagSignificant | FlagVisited | NeighbourMask;
                const uint32_t last = FVerticallyCausal ? (f[3 * s] & ~BelowMask) : f[3 * s];
                if (((f[0] | f[s] | f[2 * s] | last) & busy) == 0) {
                    // Run-length mode: one symbol says whether any of the four turns significant.
                    if (!FMQ.Decode(FContexts[ContextRunLength]))
                        continue;
                    int row = FMQ.Decode(FContexts[ContextUniform]) << 1;
                    row |= FMQ.Decode(FContexts[ContextUniform]);
                    y = y0 + row;
                    const size_t at = size_t(y + 1) * FStride + x + 1;
                    const int negative = DecodeSign(FFlags[at] & RowMask(y));
                    MakeSignificant(at, negative);
                    FMagnitudes[size_t(y) * FWidth + x] = newValue;
                    ++y;
                }
            }
            for (; y < y1; ++y) {
                const size_t index = size_t(y + 1) * FStride + x + 1;
                const uint32_t flags = FFlags[index] & RowMask(y);
                if (flags & (FlagSignificant | FlagVisited)) {
                    FFlags[index] &= ~FlagVisited;
                    continue;
                }
                if (FMQ.Decode(FContexts[FZeroContexts[flags & NeighbourMask]])) {
                    const int negative = DecodeSign(flags);
                    MakeSignificant(index, negative);
                    FMagnitudes[size_t(y) * FWidth + x] = newValue;
                }
            }
        }
    }
}

} // namespace quillan
