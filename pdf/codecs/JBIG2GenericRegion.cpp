#include "pdf/codecs/JBIG2GenericRegion.h"

#include <algorithm>
#include <cstring>

#include "pdf/codecs/CCITTFaxDecoder.h"
#include "pdf/codecs/CodecException.h"

namespace quillan {

namespace {

// Where the fixed pixels of a template sit: in each row above, a run of pixels ending at
// offset FRight from x (masked by FMask, moved to bit FShift of the context); in the row
// being decoded, the pixels just decoded (FMask0). The adaptive pixels in their nominal
// places are part of the runs; elsewhere they are read one by one at FATBits.
struct TTemplateLayout {
    int FRight2;
    uint32_t FMask2;
    int FShift2;
    int FRight1;
    uint32_t FMask1;
    int FShift1;
    uint32_t FMask0;
    int FATBits[4];
};

constexpr TTemplateLayout FixedLayouts[4] = {
    {1, 0x07, 12, 2, 0x1F, 5, 0x0F, {4, 10, 11, 15}},
    {2, 0x0F, 9, 2, 0x1F, 4, 0x07, {3, 0, 0, 0}},
    {1, 0x07, 7, 1, 0x0F, 3, 0x03, {2, 0, 0, 0}},
    {0, 0x00, 0, 1, 0x1F, 5, 0x0F, {4, 0, 0, 0}},
};

constexpr TTemplateLayout NominalLayouts[4] = {
    {2, 0x1F, 11, 3, 0x7F, 4, 0x0F, {0, 0, 0, 0}},
    {2, 0x0F, 9, 3, 0x3F, 3, 0x07, {0, 0, 0, 0}},
    {1, 0x07, 7, 2, 0x1F, 2, 0x03, {0, 0, 0, 0}},
    {0, 0x00, 0, 2, 0x3F, 4, 0x0F, {0, 0, 0, 0}},
};

constexpr int32_t NominalAT[4][8] = {
    {3, -1, -3, -1, 2, -2, -2, -2},
    {3, -1},
    {2, -1},
    {2, -1},
};

// The context of the typical-prediction pseudo-pixel of each template.
constexpr uint32_t SLTPContexts[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};

// Four bytes from p on, the first in the most significant byte.
QUILLAN_ALWAYS_INLINE uint32_t LoadBig32(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A run of pixels of a row buffer read for the context of each pixel x: the pixels from
// x + FRight - (bits in FMask - 1) to x + FRight, the rightmost one in bit 0, moved to
// bit FShift of the context. For each eight pixels from x = 8 b on, the four bytes from
// FBytes + b on are loaded once, and pixel 8 b + j takes its run from that word shifted
// down by FDown - j. (Adaptive pixels use only FBytes and FDown.)
struct TRowTap {
    const uint8_t* FBytes;
    int FDown;
    uint32_t FMask;
    int FShift;
};

// A tap of the pixels from x + right - (bits in mask - 1) to x + right of a row whose
// first pixel is data[0]; the row needs padding for the bytes loaded around it.
TRowTap MakeRowTap(const uint8_t* data, int32_t right, uint32_t mask, int shift)
{
    // Pixel x = 8 b + j + right lies in byte b + (right >> 3) at bit (j + (right & 7));
    // the word loaded starts one byte before that byte.
    const int32_t byte = right >> 3;
    return {data + byte - 1, 23 - (right & 7), mask, shift};
}

// An adaptive pixel in the row being decoded, close enough to the left to be found among
// the last 32 pixels decoded: bit FDown of that history, moved to bit FShift.
struct TLeftTap {
    int FDown;
    int FShift;
};

// Spreads the eight bits of a byte over the eight bytes of a word: bit 7 - j of the byte
// becomes bit 0 of byte j (counted from the least significant byte).
constexpr uint64_t SpreadBits(uint32_t value)
{
    uint64_t result = 0;
    for (int j = 0; j < 8; ++j)
        result |= uint64_t((value >> (7 - j)) & 1) << (8 * j);
    return result;
}

struct TSpreadTable {
    uint64_t FValues[256];
    constexpr TSpreadTable() : FValues()
    {
        for (uint32_t i = 0; i < 256; ++i)
            FValues[i] = SpreadBits(i);
    }
};

constexpr TSpreadTable Spread;

// Decodes the pixels of one row into data (whose bytes are all written). taps are the
// runs of the two rows above that hold the template's fixed pixels, then Above adaptive
// pixels of rows above (or of this row, far enough to the left to have been written).
// Those adaptive pixels are gathered eight pixels at a time: byte j of a word holds, for
// the pixel j of the eight, one bit per adaptive pixel, which atContext turns into their
// bits of the context. left are the Left adaptive pixels read from the pixels just
// decoded. Template arguments, so that each combination gets its own loop.
template <int Above, int Left>
void DecodeRow(const TRowTap* taps, const uint32_t* atContext, const TLeftTap* left, uint32_t mask0, uint8_t* data,
               int32_t width, int32_t y, const TJBIG2Image* skip, TArithmeticState& state, TArithmeticContext* cx)
{
    const TRowTap& tap1 = taps[0];
    const TRowTap& tap2 = taps[1];
    uint32_t window0 = 0;
    for (int32_t x0 = 0; x0 < width; x0 += 8) {
        const size_t b = size_t(x0) >> 3;
        const uint32_t word1 = LoadBig32(tap1.FBytes + b);
        const uint32_t word2 = LoadBig32(tap2.FBytes + b);
        uint64_t adaptive = 0;
        for (int t = 0; t < Above; ++t) {
            const TRowTap& tap = taps[2 + t];
            adaptive |= Spread.FValues[(LoadBig32(tap.FBytes + b) >> (tap.FDown - 7)) & 0xFF] << t;
        }
        const int count = std::min<int32_t>(8, width - x0);
        uint32_t byte = 0;
        for (int j = 0; j < count; ++j) {
            int bit = 0;
            if (skip == nullptr || !skip->GetPixel(x0 + j, y)) {
                uint32_t context = (((word1 >> (tap1.FDown - j)) & tap1.FMask) << tap1.FShift) |
                                   (((word2 >> (tap2.FDown - j)) & tap2.FMask) << tap2.FShift) | (window0 & mask0);
                if constexpr (Above > 0)
                    context |= atContext[(adaptive >> (8 * j)) & 0x0F];
                for (int k = 0; k < Left; ++k)
                    context |= ((window0 >> left[k].FDown) & 1) << left[k].FShift;
                bit = state.Decode(cx[context]);
            }
            window0 = (window0 << 1) | uint32_t(bit);
            byte = (byte << 1) | uint32_t(bit);
        }
        data[b] = uint8_t(byte << (8 - count));
    }
}

using TDecodeRow = void (*)(const TRowTap*, const uint32_t*, const TLeftTap*, uint32_t, uint8_t*, int32_t, int32_t,
                            const TJBIG2Image*, TArithmeticState&, TArithmeticContext*);

// The row decoder for each number of adaptive pixels above (first index) and to the left
// (second index); at most four in all.
constexpr TDecodeRow RowDecoders[5][5] = {
    {DecodeRow<0, 0>, DecodeRow<0, 1>, DecodeRow<0, 2>, DecodeRow<0, 3>, DecodeRow<0, 4>},
    {DecodeRow<1, 0>, DecodeRow<1, 1>, DecodeRow<1, 2>, DecodeRow<1, 3>, nullptr},
    {DecodeRow<2, 0>, DecodeRow<2, 1>, DecodeRow<2, 2>, nullptr, nullptr},
    {DecodeRow<3, 0>, DecodeRow<3, 1>, nullptr, nullptr, nullptr},
    {DecodeRow<4, 0>, nullptr, nullptr, nullptr, nullptr},
};

} // namespace

TJBIG2Image DecodeGenericRegion(const TJBIG2GenericParameters& parameters, TArithmeticState& state,
                                std::vector<TArithmeticContext>& contexts)
{
    const int templ = parameters.FTemplate;
    if (templ < 0 || templ > 3)
        throw ECodecException("JBIG2 data: unknown generic template");
    if (contexts.size() < (size_t(1) << 16))
        contexts.resize(size_t(1) << 16);
    TJBIG2Image image(parameters.FWidth, parameters.FHeight);
    const int atCount = templ == 0 ? 4 : 1;
    const bool nominal = std::equal(parameters.FAT, parameters.FAT + 2 * atCount, NominalAT[templ]);
    const TTemplateLayout& layout = nominal ? NominalLayouts[templ] : FixedLayouts[templ];
    const int32_t width = image.GetWidth();
    const int32_t height = image.GetHeight();
    const size_t stride = size_t(image.GetStride());
    // A region without pixels codes nothing (and its rows have no memory to copy).
    if (width == 0 || height == 0)
        return image;

    // Row buffers: [0] the row being decoded, [1] and [2] the two rows above, then one for
    // each other row above that an adaptive pixel reads, by its distance up. Each row has
    // pad zero bytes on either side, enough for the farthest adaptive pixel to the left or
    // right and for the words loaded around the pixels, so that reads need no checks and
    // pixels beyond the edges read as 0.
    int32_t distances[7] = {0, 1, 2};
    int bufferCount = 3;
    struct TAdaptive {
        int FBuffer;
        int32_t FDX;
        int FBit;
    };
    TAdaptive above[4];
    int aboveCount = 0;
    TLeftTap left[4];
    int leftCount = 0;
    int32_t reach = 0;
    for (int k = 0; k < atCount && !nominal; ++k) {
        const int32_t dx = parameters.FAT[2 * k];
        const int32_t dy = parameters.FAT[2 * k + 1];
        // Pixels below, the pixel itself and those to its right are not decoded yet, and
        // offsets as large as the region only ever reach outside it: all of them read 0.
        if (dy > 0 || (dy == 0 && dx >= 0) || dy <= -height || dx >= width || dx <= -width)
            continue;
        // Pixels just decoded are not in the row buffer yet (it is written eight at a time).
        if (dy == 0 && dx >= -32) {
            left[leftCount++] = {-dx - 1, layout.FATBits[k]};
            continue;
        }
        int index = 0;
        while (index < bufferCount && distances[index] != -dy)
            ++index;
        if (index == bufferCount)
            distances[bufferCount++] = -dy;
        above[aboveCount++] = {index, dx, layout.FATBits[k]};
        reach = std::max(reach, dx < 0 ? -dx : dx);
    }
    const size_t pad = size_t(reach) / 8 + 2;
    const size_t padded = pad + stride + pad;
    std::vector<uint8_t> buffers(padded * size_t(bufferCount), 0);
    auto rowData = [&](int index) { return buffers.data() + padded * size_t(index) + pad; };
    TRowTap taps[6] = {
        MakeRowTap(rowData(1), layout.FRight1, layout.FMask1, layout.FShift1),
        MakeRowTap(rowData(2), layout.FRight2, layout.FMask2, layout.FShift2),
    };
    uint32_t atContext[16] = {};
    for (int k = 0; k < aboveCount; ++k) {
        taps[2 + k] = MakeRowTap(rowData(above[k].FBuffer), above[k].FDX, 1, above[k].FBit);
        for (uint32_t v = 0; v < 16; ++v)
            if (v & (1u << k))
                atContext[v] |= uint32_t(1) << above[k].FBit;
    }
    const TDecodeRow decodeRow = RowDecoders[aboveCount][leftCount];

    const TJBIG2Image* skip = parameters.FSkip;
    TArithmeticContext* cx = contexts.data();
    int ltp = 0;
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = image.GetRow(y);
        if (parameters.FTPGDON) {
            ltp ^= state.Decode(cx[SLTPContexts[templ]]);
            if (ltp) {
                // A typical row repeats the row above (the first row stays white).
                if (y > 0)
                    std::memcpy(row, row - stride, stride);
                continue;
            }
        }
        for (int index = 1; index < bufferCount; ++index) {
            if (y < distances[index])
                std::memset(rowData(index), 0, stride);
            else
                std::memcpy(rowData(index), image.GetRow(y - distances[index]), stride);
        }
        decodeRow(taps, atContext, left, layout.FMask0, rowData(0), width, y, skip, state, cx);
        std::memcpy(row, rowData(0), stride);
    }
    return image;
}

TJBIG2Image DecodeGenericRegionMMR(const TJBIG2GenericParameters& parameters, std::string_view data,
                                   size_t* consumed)
{
    TJBIG2Image image(parameters.FWidth, parameters.FHeight);
    if (consumed != nullptr)
        *consumed = 0;
    if (image.GetWidth() == 0 || image.GetHeight() == 0 || data.empty())
        return image;
    TPDFCCITTFaxParameters fax;
    fax.K = -1;
    fax.Columns = image.GetWidth();
    fax.Rows = image.GetHeight();
    fax.BlackIs1 = true;
    TPDFCCITTFaxDecoder decoder(fax);
    const std::string rows = decoder.Decode(data);
    if (const size_t size = std::min(rows.size(), image.GetData().size()); size > 0)
        std::memcpy(image.GetData().data(), rows.data(), size);
    if (consumed != nullptr)
        *consumed = decoder.GetConsumedBytes();
    return image;
}

TJBIG2Image DecodeRefinementRegion(const TJBIG2RefinementParameters& parameters, TArithmeticState& state,
                                   std::vector<TArithmeticContext>& contexts)
{
    if (parameters.FReference == nullptr)
        throw ECodecException("JBIG2 data: refinement without a reference");
    if (contexts.size() < (size_t(1) << 13))
        contexts.resize(size_t(1) << 13);
    TJBIG2Image image(parameters.FWidth, parameters.FHeight);
    const TJBIG2Image& ref = *parameters.FReference;
    // Offsets far outside any bitmap only ever reach its white surroundings; bounding them
    // keeps the coordinate arithmetic in range.
    const int32_t dx = std::clamp(parameters.FDX, -(1 << 30), 1 << 30);
    const int32_t dy = std::clamp(parameters.FDY, -(1 << 30), 1 << 30);
    const bool template0 = parameters.FTemplate == 0;
    const int32_t* at = parameters.FAT;
    int ltp = 0;
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        if (parameters.FTPGRON)
            ltp ^= state.Decode(contexts[template0 ? 0x0010 : 0x0008]);
        const int32_t ry = y - dy;
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            const int32_t rx = x - dx;
            if (ltp) {
                // Typical prediction: where the reference is uniform around the pixel, the
                // pixel takes its colour without being coded.
                const int value = ref.GetPixel(rx - 1, ry - 1);
                bool uniform = true;
                for (int32_t j = -1; j <= 1 && uniform; ++j)
                    for (int32_t i = -1; i <= 1 && uniform; ++i)
                        uniform = ref.GetPixel(rx + i, ry + j) == value;
                if (uniform) {
                    image.SetPixel(x, y, value);
                    continue;
                }
            }
            uint32_t context;
            if (template0) {
                context = uint32_t(image.GetPixel(x - 1, y)) | uint32_t(image.GetPixel(x + 1, y - 1)) << 1 |
                          uint32_t(image.GetPixel(x, y - 1)) << 2 |
                          uint32_t(image.GetPixel(x + at[0], y + at[1])) << 3 |
                          uint32_t(ref.GetPixel(rx + 1, ry + 1)) << 4 | uint32_t(ref.GetPixel(rx, ry + 1)) << 5 |
                          uint32_t(ref.GetPixel(rx - 1, ry + 1)) << 6 | uint32_t(ref.GetPixel(rx + 1, ry)) << 7 |
                          uint32_t(ref.GetPixel(rx, ry)) << 8 | uint32_t(ref.GetPixel(rx - 1, ry)) << 9 |
                          uint32_t(ref.GetPixel(rx + 1, ry - 1)) << 10 | uint32_t(ref.GetPixel(rx, ry - 1)) << 11 |
                          uint32_t(ref.GetPixel(rx + at[2], ry + at[3])) << 12;
            } else {
                context = uint32_t(image.GetPixel(x - 1, y)) | uint32_t(image.GetPixel(x + 1, y - 1)) << 1 |
                          uint32_t(image.GetPixel(x, y - 1)) << 2 | uint32_t(image.GetPixel(x - 1, y - 1)) << 3 |
                          uint32_t(ref.GetPixel(rx + 1, ry + 1)) << 4 | uint32_t(ref.GetPixel(rx, ry + 1)) << 5 |
                          uint32_t(ref.GetPixel(rx + 1, ry)) << 6 | uint32_t(ref.GetPixel(rx, ry)) << 7 |
                          uint32_t(ref.GetPixel(rx - 1, ry)) << 8 | uint32_t(ref.GetPixel(rx, ry - 1)) << 9;
            }
            if (state.Decode(contexts[context]))
                image.SetPixel(x, y, 1);
        }
    }
    return image;
}

} // namespace quillan
