#include "pdf/codecs/JBIG2GenericRegion.h"

#include <algorithm>
#include <cstring>

#include "pdf/codecs/CCITTFaxDecoder.h"
#include "pdf/codecs/CodecException.h"

namespace quillan {

namespace {

// Where the fixed pixels of a template sit: the rows above are kept as windows shifted one
// pixel per step, the newest pixel (offset FRight from x) in bit 0; each window is masked
// and moved to its bits of the context. The adaptive pixels in their nominal places are
// part of the windows; elsewhere they are looked up one by one.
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
    const int32_t stride = image.GetStride();
    // A region without pixels codes nothing (and its rows have no memory to copy).
    if (width == 0 || image.GetHeight() == 0)
        return image;
    const TJBIG2Image* skip = parameters.FSkip;
    TArithmeticContext* cx = contexts.data();
    int ltp = 0;
    // The two rows above, copied with zero bytes behind them so that the windows can run
    // past the right edge without checks.
    const size_t padded = size_t(stride) + 4;
    std::vector<uint8_t> above1(padded, 0), above2(padded, 0);
    auto pixel = [](const uint8_t* row, int32_t x) { return uint32_t(row[x >> 3] >> (7 - (x & 7))) & 1; };
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        uint8_t* row = image.GetRow(y);
        std::swap(above1, above2);
        if (y >= 1)
            std::memcpy(above1.data(), image.GetRow(y - 1), size_t(stride));
        else
            std::fill(above1.begin(), above1.end(), 0);
        if (parameters.FTPGDON) {
            ltp ^= state.Decode(cx[SLTPContexts[templ]]);
            if (ltp) {
                // A typical row repeats the row above (the first row stays white).
                if (y > 0)
                    std::memcpy(row, row - stride, size_t(stride));
                continue;
            }
        }
        const uint8_t* row1 = above1.data();
        const uint8_t* row2 = above2.data();
        uint32_t window2 = 0, window1 = 0, window0 = 0;
        for (int i = 0; i < layout.FRight2; ++i)
            window2 = (window2 << 1) | pixel(row2, i);
        for (int i = 0; i < layout.FRight1; ++i)
            window1 = (window1 << 1) | pixel(row1, i);
        for (int32_t x = 0; x < width; ++x) {
            window2 = (window2 << 1) | pixel(row2, x + layout.FRight2);
            window1 = (window1 << 1) | pixel(row1, x + layout.FRight1);
            int bit = 0;
            if (skip == nullptr || !skip->GetPixel(x, y)) {
                uint32_t context = ((window2 & layout.FMask2) << layout.FShift2) |
                                   ((window1 & layout.FMask1) << layout.FShift1) | (window0 & layout.FMask0);
                if (!nominal) {
                    for (int k = 0; k < atCount; ++k)
                        context |= uint32_t(image.GetPixel(x + parameters.FAT[2 * k], y + parameters.FAT[2 * k + 1]))
                                   << layout.FATBits[k];
                }
                bit = state.Decode(cx[context]);
            }
            window0 = (window0 << 1) | uint32_t(bit);
            if (bit)
                row[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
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
