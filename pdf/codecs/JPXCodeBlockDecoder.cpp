/*
 * Decodes one JPEG 2000 code block into magnitudes and signs, one bit plane after another from the
 * top. Decode sets up the block and runs the significance, refinement and cleanup passes in turn,
 * switching between the arithmetic decoder and raw bits as the coding style asks. The passes
 * communicate through FFlags, where each sample records its own state and that of its neighbours,
 * so a context is a table lookup instead of a neighbourhood scan. Contexts, flags and coder state
 * persist from pass to pass, which makes the pass order essential.
 */
#include "pdf/codecs/JPXCodeBlockDecoder.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quillan {

namespace {

// Contexts 0 to 8 belong to zero coding and 9 to 13 to signs, as the tables below produce them;
// the numbers here continue from there.
constexpr int ContextRefinementFirst = 14;
constexpr int ContextRefinementFirstWithNeighbours = 15;
constexpr int ContextRefinementLater = 16;
constexpr int ContextRunLength = 17;
constexpr int ContextUniform = 18;

// Zero-coding context from the counts of significant horizontal, vertical and diagonal
// neighbours; the LL/LH table (the HL band swaps h and v) and the HH table.
int ZeroContextLowHigh(int h, int v, int d)
{
    // The horizontal count dominates, then the vertical one; diagonals matter only when those
    // leave the choice open. For example h = 1, v = 0, d = 2 gives 6, while h = 0, v = 0, d = 2
    // gives 2.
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
    // In this table the diagonal count leads, and h and v count only as a sum: d = 1 with h = 1
    // and v = 1 gives 5.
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
    // Index 0 serves LL and LH, index 1 HL and index 2 HH; Decode picks one table per block.
    std::array<std::array<uint8_t, 256>, 3> Tables{};
    TZeroContextTables()
    {
        for (int bits = 0; bits < 256; ++bits) {
            const int h = ((bits >> 3) & 1) + ((bits >> 4) & 1);
            const int v = ((bits >> 1) & 1) + ((bits >> 6) & 1);
            const int d = (bits & 1) + ((bits >> 2) & 1) + ((bits >> 5) & 1) + ((bits >> 7) & 1);
            Tables[0][bits] = uint8_t(ZeroContextLowHigh(h, v, d));
            // The same rule with h and v exchanged, as the HL band needs it.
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
        // A prediction of 1 means negative. Opposite contributions share a context and differ in
        // the prediction: a lone positive west neighbour gives context 12 with prediction 0, a
        // lone negative one context 12 with prediction 1.
        static constexpr uint8_t predictions[3][3] = {{1, 1, 1}, {1, 0, 0}, {0, 0, 0}};
        for (int index = 0; index < 256; ++index) {
            auto contribution = [index](int significance, int sign) {
                return (index >> significance) & 1 ? ((index >> sign) & 1 ? -1 : 1) : 0;
            };
            // Two neighbours on the same axis cancel when their signs differ and count once when
            // they agree. The + 1 turns -1 to 1 into a table index.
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

// Puts the adaptive contexts into their starting state. Three of them start at a state index of
// their own; the others take the default.
void TJPXCodeBlockDecoder::ResetContexts()
{
    for (TArithmeticContext& context : FContexts)
        context = {};
    FContexts[0].FIndex = 4;
    FContexts[ContextRunLength].FIndex = 3;
    FContexts[ContextUniform].FIndex = 46;
}

void TJPXCodeBlockDecoder::Decode(const uint8_t* data, const TJPXCodeBlockSegment* segments, size_t segmentCount,
                                  int width, int height, TJPXBandOrientation orientation, uint8_t codingStyle,
                                  int bitPlanes, int passCount)
{
    FWidth = width;
    FHeight = height;
    // The flag array has a border of one sample on each side. MakeSignificant can thus write to
    // all eight neighbours without bounds checks, and sample (x, y) lies at (y + 1) * FStride + x
    // + 1.
    FStride = width + 2;
    FFlags.assign(size_t(FStride) * size_t(height + 2), 0);
    FMagnitudes.assign(size_t(width) * size_t(height), 0);
    FVerticallyCausal = (codingStyle & 0x08) != 0;
    FZeroContexts = ZeroContexts.Tables[orientation == boHL ? 1 : (orientation == boHH ? 2 : 0)].data();
    ResetContexts();
    // Comes after the arrays are cleared, so a block without data leaves zero magnitudes and not
    // those of the previous block.
    if (segmentCount == 0 || bitPlanes <= 0 || width <= 0 || height <= 0)
        return;
    // Magnitudes are kept doubled in 32 bits, which bounds the planes that can be held.
    bitPlanes = std::min(bitPlanes, 30);
    // The top plane has only a cleanup pass and each further plane has three, so 3 planes allow at
    // most 7 passes.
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
        // Passes 1, 2 and 3 get kinds 1, 2 and 0, and so on. Pass 0 and three full rounds fill the
        // top four planes, so raw coding can begin with pass 10, the significance pass of the
        // fifth plane. Cleanup passes stay arithmetic coded.
        const bool raw = bypass && pass >= 10 && kind != 0;
        // A segment is a run of passes with its own coder start. The segments lie back to back in
        // data, so the offset grows by the length of the one just finished.
        if (pass == 0 || passesLeft == 0) {
            if (pass > 0) {
                offset += segments[segment].Length;
                ++segment;
            }
            // With the segments used up, decoding stops and the planes decoded so far stand.
            if (segment >= segmentCount)
                break;
            passesLeft = segments[segment].PassCount;
            // Only the coder of the segment's first pass is started, so a segment must not mix raw
            // and arithmetic-coded passes.
            if (raw)
                FRaw.Initialize(data + offset, segments[segment].Length);
            else
                FMQ.Start(data + offset, segments[segment].Length);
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
            // These four decisions are part of the coded data and must be consumed to keep the
            // decoder in step; their values are not used. CleanupPass has stored its local state
            // back into FMQ by now.
            if (segmentationSymbols)
                for (int i = 0; i < 4; ++i)
                    FMQ.Decode(FContexts[ContextUniform]);
            --plane;
            break;
        }
        // Resets the probabilities only; flags and magnitudes carry on into the next pass.
        if (reset)
            ResetContexts();
        --passesLeft;
        if (plane < 0)
            break;
    }
}

QUILLAN_ALWAYS_INLINE int TJPXCodeBlockDecoder::DecodeSign(TArithmeticState& mq, uint32_t flags)
{
    // Packs the flags into the index of SignContexts: north moves from bit 1 to 0, west and east
    // from 3 and 4 to 1 and 2, south from 6 to 3, and the four signs from 8-11 to 4-7.
    const uint32_t index = ((flags >> 1) & 1) | ((flags >> 2) & 6) | ((flags >> 3) & 8) | ((flags >> 4) & 0xF0);
    const uint8_t entry = SignContexts.Entries[index];
    // The coded bit tells whether the prediction was wrong, so the exclusive or yields the sign
    // itself, with 1 for negative.
    return mq.Decode(FContexts[entry & 0x7F]) ^ (entry >> 7);
}

// Marks a sample significant and tells its eight neighbours.
static QUILLAN_ALWAYS_INLINE void MakeSignificant(uint32_t* f, ptrdiff_t stride, int negative)
{
    // These positions must agree with the shifts in DecodeSign and with the order in which the
    // zero-coding tables are indexed.
    constexpr uint32_t FlagNW = 1u << 0, FlagN = 1u << 1, FlagNE = 1u << 2, FlagW = 1u << 3, FlagE = 1u << 4,
                       FlagSW = 1u << 5, FlagS = 1u << 6, FlagSE = 1u << 7;
    constexpr uint32_t FlagSignN = 1u << 8, FlagSignW = 1u << 9, FlagSignE = 1u << 10, FlagSignS = 1u << 11;
    constexpr uint32_t FlagSignificant = 1u << 12;
    f[0] |= FlagSignificant | (negative ? TJPXCodeBlockDecoder::FlagSign : 0);
    // Each neighbour is told the direction in which it sees this sample, so the one to the upper
    // left gets FlagSE. Signs go only to the four direct neighbours, since the sign context
    // ignores diagonals.
    f[-stride - 1] |= FlagSE;
    f[-stride] |= FlagS | (negative ? FlagSignS : 0);
    f[-stride + 1] |= FlagSW;
    f[-1] |= FlagE | (negative ? FlagSignE : 0);
    f[1] |= FlagW | (negative ? FlagSignW : 0);
    f[stride - 1] |= FlagNE;
    f[stride] |= FlagN | (negative ? FlagSignN : 0);
    f[stride + 1] |= FlagNW;
}

// The passes work on local copies of the decoder state and of the block geometry, so that the
// compiler can keep them in registers across the stores to the flag array.

void TJPXCodeBlockDecoder::SignificancePass(int plane, bool raw)
{
    // The doubled magnitude of a sample that starts in this plane, plus half a step: for plane 3
    // the bit is worth 8, doubled 16, and the half step adds 8, which makes 24.
    const uint32_t newValue = 3u << plane;
    const int width = FWidth, height = FHeight;
    const ptrdiff_t stride = FStride;
    // In vertically causal mode the fourth row of a stripe ignores the BelowMask flags, which come
    // from the next stripe.
    const uint32_t causalMask = FVerticallyCausal ? ~BelowMask : ~0u;
    uint32_t* const flagsBase = FFlags.data();
    uint32_t* const magnitudes = FMagnitudes.data();
    TArithmeticState mq = FMQ;
    for (int y0 = 0; y0 < height; y0 += 4) {
        const int y1 = std::min(y0 + 4, height);
        for (int x = 0; x < width; ++x) {
            uint32_t* column = flagsBase + (y0 + 1) * stride + x + 1;
            // Most columns of a stripe have nothing to code in this pass; skip them at once.
            uint32_t any = 0;
            for (int y = y0; y < y1; ++y)
                any |= column[(y - y0) * stride];
            // The causal mask is not applied here; at worst a column is examined in vain, and none
            // is wrongly skipped.
            if ((any & NeighbourMask) == 0)
                continue;
            for (int y = y0; y < y1; ++y) {
                uint32_t* f = column + (y - y0) * stride;
                const uint32_t flags = *f & ((y & 3) == 3 ? causalMask : ~0u);
                // Samples already significant belong to the refinement pass, and those without a
                // significant neighbour to the cleanup pass.
                if ((flags & FlagSignificant) || (flags & NeighbourMask) == 0)
                    continue;
                int bit;
                if (raw)
                    bit = FRaw.Decode();
                else
                    bit = mq.Decode(FContexts[FZeroContexts[flags & NeighbourMask]]);
                // FlagVisited is set below whether or not the bit was 1. It keeps RefinementPass
                // away from samples that have just turned significant and CleanupPass from coding
                // the zeros again.
                if (bit) {
                    const int negative = raw ? FRaw.Decode() : DecodeSign(mq, flags);
                    MakeSignificant(f, stride, negative);
                    magnitudes[size_t(y) * size_t(width) + size_t(x)] = newValue;
                }
                *f |= FlagVisited;
            }
        }
    }
    // The local copy has moved on through the data; without this store the next pass would decode
    // from an outdated state.
    FMQ = mq;
}

void TJPXCodeBlockDecoder::RefinementPass(int plane, bool raw)
{
    const uint32_t step = 1u << plane;
    const int width = FWidth, height = FHeight;
    const ptrdiff_t stride = FStride;
    const uint32_t causalMask = FVerticallyCausal ? ~BelowMask : ~0u;
    uint32_t* const flagsBase = FFlags.data();
    uint32_t* const magnitudes = FMagnitudes.data();
    TArithmeticState mq = FMQ;
    for (int y0 = 0; y0 < height; y0 += 4) {
        const int y1 = std::min(y0 + 4, height);
        for (int x = 0; x < width; ++x) {
            uint32_t* column = flagsBase + (y0 + 1) * stride + x + 1;
            uint32_t any = 0;
            for (int y = y0; y < y1; ++y)
                any |= column[(y - y0) * stride];
            if ((any & FlagSignificant) == 0)
                continue;
            for (int y = y0; y < y1; ++y) {
                uint32_t* f = column + (y - y0) * stride;
                const uint32_t flags = *f & ((y & 3) == 3 ? causalMask : ~0u);
                // Takes samples that are significant but not visited, which means they became so
                // in an earlier plane.
                if ((flags & (FlagSignificant | FlagVisited)) != FlagSignificant)
                    continue;
                int bit;
                if (raw) {
                    bit = FRaw.Decode();
                } else {
                    // The first refinement of a sample distinguishes whether it has significant
                    // neighbours; later ones share a single context.
                    const int context = (flags & FlagRefined)              ? ContextRefinementLater
                                        : (flags & NeighbourMask) != 0 ? ContextRefinementFirstWithNeighbours
                                                                         : ContextRefinementFirst;
                    bit = mq.Decode(FContexts[context]);
                }
                // The magnitude held the half step of the plane above; the new bit moves it up or
                // down by half of that, leaving the half step of this plane.
                uint32_t& magnitude = magnitudes[size_t(y) * size_t(width) + size_t(x)];
                // A sample that started in plane 3 holds 24. In plane 2 the step is 4: a 1 gives
                // 28, which is 12 doubled plus 4, and a 0 gives 20, which is 8 doubled plus 4.
                magnitude = bit ? magnitude + step : magnitude - step;
                *f |= FlagRefined;
            }
        }
    }
    FMQ = mq;
}

// Codes what the other two passes left over in this plane and clears the visited marks for the
// next one.
void TJPXCodeBlockDecoder::CleanupPass(int plane)
{
    const uint32_t newValue = 3u << plane;
    const int width = FWidth, height = FHeight;
    const ptrdiff_t stride = FStride;
    const uint32_t causalMask = FVerticallyCausal ? ~BelowMask : ~0u;
    uint32_t* const flagsBase = FFlags.data();
    uint32_t* const magnitudes = FMagnitudes.data();
    TArithmeticState mq = FMQ;
    for (int y0 = 0; y0 < height; y0 += 4) {
        const int y1 = std::min(y0 + 4, height);
        for (int x = 0; x < width; ++x) {
            uint32_t* column = flagsBase + (y0 + 1) * stride + x + 1;
            int y = y0;
            // Run-length mode needs a full stripe of four rows; a shorter last stripe is coded
            // sample by sample.
            if (y1 - y0 == 4) {
                const uint32_t busy = FlagSignificant | FlagVisited | NeighbourMask;
                const uint32_t last = column[3 * stride] & causalMask;
                if (((column[0] | column[stride] | column[2 * stride] | last) & busy) == 0) {
                    // Run-length mode: one symbol says whether any of the four turns significant.
                    if (!mq.Decode(FContexts[ContextRunLength]))
                        continue;
                    // Two uniform decisions give the row of the first significant sample, high bit
                    // first: 1 and 0 mean row 2. The rows above it are thereby known to be zero
                    // and are not coded.
                    int row = mq.Decode(FContexts[ContextUniform]) << 1;
                    row |= mq.Decode(FContexts[ContextUniform]);
                    y = y0 + row;
                    uint32_t* f = column + row * stride;
                    const int negative = DecodeSign(mq, *f & (row == 3 ? causalMask : ~0u));
                    MakeSignificant(f, stride, negative);
                    magnitudes[size_t(y) * size_t(width) + size_t(x)] = newValue;
                    // The sample just found is complete, so the loop below resumes with the row
                    // after it.
                    ++y;
                }
            }
            for (; y < y1; ++y) {
                uint32_t* f = column + (y - y0) * stride;
                const uint32_t flags = *f & ((y & 3) == 3 ? causalMask : ~0u);
                // Already coded in this plane, so only the mark is removed. Columns handled by
                // run-length mode had no marks, since FlagVisited counts as busy there.
                if (flags & (FlagSignificant | FlagVisited)) {
                    *f &= ~FlagVisited;
                    continue;
                }
                if (mq.Decode(FContexts[FZeroContexts[flags & NeighbourMask]])) {
                    const int negative = DecodeSign(mq, flags);
                    MakeSignificant(f, stride, negative);
                    magnitudes[size_t(y) * size_t(width) + size_t(x)] = newValue;
                }
            }
        }
    }
    FMQ = mq;
}

} // namespace quillan
