/*
 * Compares DecodeGenericRegion with a slow reference decoder that follows the procedure one pixel
 * at a time. Both read the same noise bytes with fresh arithmetic states, so a single wrong
 * context soon sends the rest of the picture astray and shows up in the data. The cases vary the
 * template, the adaptive pixels, typical prediction and skipped pixels. A last test uses blank MMR
 * regions to find where TJBIG2Document gives up on too much work.
 */
#include "pdf/codecs/JBIG2GenericRegion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "pdf/codecs/ArithmeticDecoder.h"
#include "pdf/codecs/JBIG2Document.h"

namespace quillan {
namespace {

// The pixels of each template's context, from bit 0 up, as offsets from the pixel decoded;
// the adaptive pixels are taken from at.
std::vector<std::pair<int32_t, int32_t>> ContextPixels(int templ, const int32_t* at)
{
    // The array at holds x and y in turn, so adaptive pixel k is at entries 2k and 2k + 1.
    auto a = [&](int k) { return std::pair{at[2 * k], at[2 * k + 1]}; };
    // The order of each list fixes the bit numbers of the context, and moving an entry would
    // select other contexts. Template 0 has 16 pixels, template 1 has 13, templates 2 and 3 have
    // 10. Only template 0 reads all four adaptive pixels; the others read just the first.
    switch (templ) {
    case 0:
        return {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, a(0), {2, -1}, {1, -1}, {0, -1},
                {-1, -1}, {-2, -1}, a(1), a(2), {1, -2}, {0, -2}, {-1, -2}, a(3)};
    case 1:
        return {{-1, 0}, {-2, 0}, {-3, 0}, a(0), {2, -1}, {1, -1}, {0, -1}, {-1, -1}, {-2, -1},
                {2, -2}, {1, -2}, {0, -2}, {-1, -2}};
    case 2:
        return {{-1, 0}, {-2, 0}, a(0), {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {1, -2}, {0, -2}, {-1, -2}};
    default:
        return {{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, a(0), {1, -1}, {0, -1}, {-1, -1}, {-2, -1}, {-3, -1}};
    }
}

// The decoding procedure written pixel by pixel, every context pixel read through the
// bounds-checked accessor: what the fast decoder must reproduce exactly.
TJBIG2Image DecodeSlowly(const TJBIG2GenericParameters& parameters, std::string_view data)
{
    // Indexed by template. Each value is an ordinary context number, so the prediction bit shares
    // its adaptive state with pixels that happen to have the same context.
    static constexpr uint32_t TypicalContexts[4] = {0x9B25, 0x0795, 0x00E5, 0x0195};
    TArithmeticState state(data);
    // Room for the 16-bit contexts of template 0, the largest.
    std::vector<TArithmeticContext> contexts(1 << 16);
    TJBIG2Image image(parameters.FWidth, parameters.FHeight);
    const auto pixels = ContextPixels(parameters.FTemplate, parameters.FAT);
    int typical = 0;
    for (int32_t y = 0; y < image.GetHeight(); ++y) {
        if (parameters.FTPGDON) {
            // The decoded bit toggles the mode rather than setting it: bits 1, 0, 1 give a copied
            // row, another copied row and a decoded one. It must be read before the pixels of its
            // row, as both come from the same arithmetic stream.
            typical ^= state.Decode(contexts[TypicalContexts[parameters.FTemplate]]);
            if (typical) {
                // A copied row takes no further bits from the stream. For row 0 the row above lies
                // outside the image and reads as white.
                for (int32_t x = 0; x < image.GetWidth(); ++x)
                    image.SetPixel(x, y, image.GetPixel(x, y - 1));
                continue;
            }
        }
        for (int32_t x = 0; x < image.GetWidth(); ++x) {
            // A skipped pixel stays 0 and nothing is decoded for it. Decoding and dropping a bit
            // here would shift all that follows.
            if (parameters.FSkip != nullptr && parameters.FSkip->GetPixel(x, y))
                continue;
            uint32_t context = 0;
            // Bit i of the context is the pixel at offset i. Positions outside the image, or not
            // decoded yet, read as 0, which is what the cases with adaptive pixels below or to the
            // right rely on.
            for (size_t i = 0; i < pixels.size(); ++i)
                context |= uint32_t(image.GetPixel(x + pixels[i].first, y + pixels[i].second)) << i;
            image.SetPixel(x, y, state.Decode(contexts[context]));
        }
    }
    return image;
}

// Takes the top byte of each generator step, and the same seed gives the same bytes.
std::string NoiseBytes(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1664525u + 1013904223u;
        c = char(seed >> 24);
    }
    return bytes;
}

TEST(JBIG2GenericRegionTest, EveryTemplateAndAdaptivePlacementDecodesAsThePixelByPixelProcedure)
{
    struct TCase {
        const char* FName;
        int FTemplate;
        bool FTPGDON;
        int32_t FWidth;
        int32_t FHeight;
        std::vector<int32_t> FAT;
    };
    // The offsets are x and y pairs: four for template 0, one for the others. The widths are
    // mostly no multiple of 8, so rows end inside a byte, and in the narrow cases most context
    // pixels fall outside the region.
    const TCase cases[] = {
        {"template 0, nominal", 0, false, 37, 23, {3, -1, -3, -1, 2, -2, -2, -2}},
        {"template 0, nominal, typical prediction", 0, true, 64, 40, {3, -1, -3, -1, 2, -2, -2, -2}},
        {"template 0, near", 0, false, 37, 23, {-5, 0, 4, -1, -3, -3, 2, -8}},
        {"template 0, near, typical prediction", 0, true, 41, 30, {-1, 0, -2, -1, 1, -2, 0, -3}},
        {"template 0, farthest reach", 0, false, 300, 140, {-40, 0, -128, -1, 127, -2, 0, -128}},
        {"template 0, far left in the row", 0, false, 200, 12, {-33, 0, -100, 0, 5, -7, -127, -3}},
        {"template 0, below and to the right", 0, false, 29, 17, {1, 0, 0, 0, 3, 2, -2, 1}},
        {"template 0, beyond the region", 0, true, 21, 15, {-100, 0, 60, -1, 2, -90, -21, -1}},
        {"template 0, one pixel wide", 0, false, 1, 90, {0, -1, 0, -2, 0, -5, -1, 0}},
        {"template 0, one byte wide", 0, true, 8, 50, {-7, -1, 7, -3, -8, 0, 1, -1}},
        {"template 1, nominal", 1, false, 45, 20, {3, -1}},
        {"template 1, adaptive", 1, true, 45, 20, {-3, -2}},
        {"template 1, left in the row", 1, false, 70, 9, {-40, 0}},
        {"template 2, nominal", 2, false, 33, 21, {2, -1}},
        {"template 2, adaptive", 2, true, 33, 21, {-9, 0}},
        {"template 2, rows up", 2, false, 17, 40, {6, -12}},
        {"template 3, nominal", 3, false, 50, 18, {2, -1}},
        {"template 3, adaptive", 3, true, 50, 18, {-17, -4}},
        {"template 3, far right above", 3, false, 130, 10, {100, -1}},
        // Pattern dictionaries look a whole pattern back, which may be beyond a signed byte.
        {"template 0, a wide pattern back", 0, false, 600, 6, {-255, 0, -3, -1, 2, -2, -2, -2}},
    };
    uint32_t seed = 1;
    for (const TCase& test : cases) {
        TJBIG2GenericParameters parameters;
        parameters.FTemplate = test.FTemplate;
        parameters.FTPGDON = test.FTPGDON;
        parameters.FWidth = test.FWidth;
        parameters.FHeight = test.FHeight;
        std::copy(test.FAT.begin(), test.FAT.end(), parameters.FAT);
        // Allows about 1.3 bits a pixel and 64 bytes more: 37 by 23 gives 851 / 6 + 64 = 205
        // bytes. Each case gets its own seed, the first one 2.
        const std::string data = NoiseBytes(size_t(test.FWidth) * size_t(test.FHeight) / 6 + 64, ++seed);
        const TJBIG2Image expected = DecodeSlowly(parameters, data);
        // Two all-white pictures would agree even if the contexts were wrong.
        ASSERT_NE(std::count(expected.GetData().begin(), expected.GetData().end(), 0), ptrdiff_t(expected.GetData().size()))
            << test.FName << ": the data decode to a white region and test nothing";
        TArithmeticState state(data);
        // Handed over empty, so the decoder has to size it for the template itself.
        std::vector<TArithmeticContext> contexts;
        const TJBIG2Image image = DecodeGenericRegion(parameters, state, contexts);
        // Whole bytes are compared, so the unused bits at the end of a row count too, such as the
        // last 3 of a row 37 pixels wide.
        EXPECT_EQ(image.GetData(), expected.GetData()) << test.FName;
    }
}

TEST(JBIG2GenericRegionTest, SkippedPixelsStayWhiteAndCodeNothing)
{
    TJBIG2GenericParameters parameters;
    parameters.FWidth = 40;
    parameters.FHeight = 16;
    parameters.FTemplate = 0;
    const int32_t at[8] = {-6, 0, 5, -1, -3, -4, 9, -2};
    std::copy(at, at + 8, parameters.FAT);
    TJBIG2Image skip(40, 16);
    // Marks every fifth pixel of a row, starting at column 0 in row 0 and at column 1 in row 1, so
    // the pattern falls differently on the bytes from row to row.
    for (int32_t y = 0; y < 16; ++y)
        for (int32_t x = 0; x < 40; ++x)
            skip.SetPixel(x, y, (x * 7 + y * 3) % 5 == 0);
    // The parameters keep only a pointer, so the mask must live until both decoders have run.
    parameters.FSkip = &skip;
    const std::string data = NoiseBytes(200, 77);
    const TJBIG2Image expected = DecodeSlowly(parameters, data);
    TArithmeticState state(data);
    std::vector<TArithmeticContext> contexts;
    EXPECT_EQ(DecodeGenericRegion(parameters, state, contexts).GetData(), expected.GetData());
}

// A page information segment and an MMR generic region without data (all white) of the
// given sizes (the region as large as the page unless given): cheap to decode, but paid for
// in full.
std::string PageWithBlankRegion(uint32_t width, uint32_t height, uint32_t regionWidth = 0, uint32_t regionHeight = 0)
{
    auto be32 = [](uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
    // The zero byte says that no segments are referred to, and the one after it assigns the
    // segment to page 1.
    auto segment = [&](uint32_t number, uint8_t type, const std::string& data) {
        return be32(number) + char(type) + '\0' + '\1' + be32(uint32_t(data.size())) + data;
    };
    const std::string page = be32(width) + be32(height) + be32(0) + be32(0) + std::string(3, '\0');
    // A region size of 0 means the size of the page, so an empty region cannot be asked for. The
    // final byte selects MMR coding, and no coded data follow it.
    const std::string region = be32(regionWidth ? regionWidth : width) + be32(regionHeight ? regionHeight : height) +
                               be32(0) + be32(0) + '\0' + '\1';
    return segment(0, 48, page) + segment(1, 38, region);
}

TEST(JBIG2GenericRegionTest, TheWorkBudgetHoldsARealPageButNotATallNarrowRegion)
{
    struct TCase {
        const char* FName;
        uint32_t FWidth;
        uint32_t FHeight;
        bool FDamaged;
        uint32_t FRegionWidth = 0;
        uint32_t FRegionHeight = 0;
    };
    // The letter page has 134,640,000 pixels, about eight times 2^24, and must still pass. The
    // region of 4096 by 4096 is 2^24 pixels: too much for a page of 64 by 64, yet accepted on a
    // page of its own size. Half of it passes on the small page.
    const TCase cases[] = {
        {"letter page at 1200 dpi", 10200, 13200, false},
        // Few pixels, but every row has its cost.
        {"one pixel wide, 2^25 rows", 1, 1u << 25, true},
        // A small page may do a small multiple of its area, and no less than 2^24 units.
        {"small page, region of 2^24 pixels", 64, 64, true, 4096, 4096},
        {"small page, region of 2^23 pixels", 64, 64, false, 4096, 2048},
        {"page of 2^24 pixels, the same region", 4096, 4096, false, 4096, 4096},
    };
    for (const TCase& test : cases) {
        TJBIG2Document document;
        const TJBIG2Image page =
            document.DecodePage(PageWithBlankRegion(test.FWidth, test.FHeight, test.FRegionWidth, test.FRegionHeight), "");
        EXPECT_EQ(document.GetDamaged(), test.FDamaged) << test.FName << ": " << document.GetErrorMessage();
        // Running out of budget must not lose the page, so its width is checked in the damaged
        // cases as well.
        EXPECT_EQ(page.GetWidth(), int32_t(test.FWidth)) << test.FName;
    }
}

} // namespace
} // namespace quillan
