/*
 * Decodes JBIG2 pattern dictionaries and the halftone regions drawn with them. A dictionary
 * arrives as one wide bitmap with its patterns side by side, and the constructor cuts it into
 * equally sized images. A halftone region then reads a grid of pattern indexes as bit planes,
 * through the same generic region decoders, and composes the chosen pattern at each grid position.
 * Sizes are checked and the work is charged to the budget before the bitmaps are decoded, so
 * oversized input fails early.
 */
#include "pdf/codecs/JBIG2Halftone.h"

#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2Decoder.h"
#include "pdf/codecs/JBIG2GenericRegion.h"
#include "pdf/codecs/JBIG2StreamReader.h"

namespace quillan {

namespace {

// Writes eight values whatever the template, so at must have room for four x, y pairs.
void NominalAT(int templ, int32_t* at)
{
    const int32_t nominal[8] = {templ <= 1 ? 3 : 2, -1, -3, -1, 2, -2, -2, -2};
    std::copy(nominal, nominal + 8, at);
}

} // namespace

TJBIG2PatternDictionary::TJBIG2PatternDictionary(std::string_view data, TJBIG2WorkBudget& budget)
{
    TJBIG2StreamReader reader(data);
    const uint8_t flags = reader.ReadUInt8();
    const bool mmr = flags & 1;
    const int templ = (flags >> 1) & 3;
    const int32_t patternWidth = reader.ReadUInt8();
    const int32_t patternHeight = reader.ReadUInt8();
    const uint32_t grayMax = reader.ReadUInt32();
    // Bounding grayMax here also keeps the collective width within int32_t: at most 65536 patterns
    // of 255 pixels.
    if (patternWidth == 0 || patternHeight == 0 || grayMax >= MaxPatterns)
        throw ECodecException("JBIG2 data: invalid pattern dictionary");
    // grayMax is the highest index, not the count, hence the + 1; the 64-bit product is compared
    // with the limit before it is narrowed.
    const uint64_t collectiveWidth = (uint64_t(grayMax) + 1) * uint64_t(patternWidth);
    if (collectiveWidth * uint64_t(patternHeight) > CodecMaxPixels)
        throw ECodecException("JBIG2 data: pattern dictionary too large");
    budget.Spend(JBIG2GenericRegionWork(int64_t(collectiveWidth), patternHeight));
    TJBIG2GenericParameters parameters;
    parameters.FMMR = mmr;
    parameters.FWidth = int32_t(collectiveWidth);
    parameters.FHeight = patternHeight;
    parameters.FTemplate = templ;
    // The first adaptive pixel looks one pattern back.
    const int32_t at[8] = {-patternWidth, 0, -3, -1, 2, -2, -2, -2};
    std::copy(at, at + 8, parameters.FAT);
    const std::string_view coded = reader.GetRest();
    TJBIG2Image collective;
    if (mmr) {
        collective = DecodeGenericRegionMMR(parameters, coded);
    } else {
        TJBIG2Decoder decoder(coded);
        collective = DecodeGenericRegion(parameters, decoder.FArithState, decoder.FGb);
    }
    // Pattern i starts at column i * patternWidth: with 8-pixel patterns, pattern 3 is columns 24
    // to 31. The loop includes grayMax itself.
    for (uint32_t i = 0; i <= grayMax; ++i)
        FPatterns.push_back(std::make_shared<TJBIG2Image>(
            collective.Extract(int64_t(i) * patternWidth, 0, patternWidth, patternHeight)));
}

TJBIG2Image DecodeHalftoneRegion(std::string_view data, int32_t width, int32_t height,
                                 const std::vector<TJBIG2ImageRef>& patterns, TJBIG2WorkBudget& budget)
{
    TJBIG2StreamReader reader(data);
    const uint8_t flags = reader.ReadUInt8();
    const bool mmr = flags & 1;
    const int templ = (flags >> 1) & 3;
    const bool enableSkip = flags & 8;
    const TJBIG2ComposeOperator combination = TJBIG2ComposeOperator((flags >> 4) & 7);
    const int defaultPixel = (flags >> 7) & 1;
    const uint32_t gridWidth = reader.ReadUInt32();
    const uint32_t gridHeight = reader.ReadUInt32();
    // The grid origin is signed and the vectors unsigned, all in 1/256 pixel; they are widened to
    // 64 bits so that the products in cellX and cellY do not overflow.
    const int64_t gridX = reader.ReadInt32();
    const int64_t gridY = reader.ReadInt32();
    const int64_t vectorX = reader.ReadUInt16();
    const int64_t vectorY = reader.ReadUInt16();
    // Pattern 0 gives the cell size used for the cost and the skip test, so it must exist; later
    // gaps are tolerated when drawing.
    if (patterns.empty() || !patterns[0])
        throw ECodecException("JBIG2 data: halftone region without patterns");
    if (uint64_t(gridWidth) * uint64_t(gridHeight) > CodecMaxPixels)
        throw ECodecException("JBIG2 data: halftone grid too large");

    TJBIG2Image region(width, height);
    if (defaultPixel)
        region.Clear(1);
    const int32_t patternWidth = patterns[0]->GetWidth();
    const int32_t patternHeight = patterns[0]->GetHeight();
    const uint32_t bitsPerPixel = JBIG2CodeLength(patterns.size());
    const uint64_t cells = uint64_t(gridWidth) * uint64_t(gridHeight);
    // Charges one generic region per bit plane, plus drawing: roughly the pattern's size in bytes
    // for each cell, but at least 1.
    budget.Spend(JBIG2GenericRegionWork(gridWidth, gridHeight) * bitsPerPixel + cells +
                 cells * std::max<uint64_t>(1, uint64_t(patternWidth) * uint64_t(patternHeight) / 8));

    // m is the grid row and n the column; the shift drops the 8 fraction bits and rounds down,
    // also for negative positions. With origin 0, vectorX 2048 and vectorY 0, the cell m = 2, n =
    // 3 lands at x = 6144 >> 8 = 24, y = 4096 >> 8 = 16. A nonzero vectorY tilts the grid.
    auto cellX = [&](int64_t m, int64_t n) { return (gridX + m * vectorY + n * vectorX) >> 8; };
    auto cellY = [&](int64_t m, int64_t n) { return (gridY + m * vectorX - n * vectorY) >> 8; };

    // Grid cells whose pattern would fall wholly outside the region are not coded.
    TJBIG2Image skip;
    if (enableSkip) {
        skip = TJBIG2Image(int32_t(gridWidth), int32_t(gridHeight));
        for (uint32_t m = 0; m < gridHeight; ++m) {
            for (uint32_t n = 0; n < gridWidth; ++n) {
                const int64_t x = cellX(m, n), y = cellY(m, n);
                if (x + patternWidth <= 0 || x >= width || y + patternHeight <= 0 || y >= height)
                    skip.SetPixel(int32_t(n), int32_t(m), 1);
            }
        }
    }

    // The grey-scale image, as Gray-coded bit planes from the most significant one.
    std::vector<uint32_t> gray(size_t(cells), 0);
    // With no bits per pixel no plane is read and the indexes stay 0, so pattern 0 fills the grid.
    if (bitsPerPixel > 0 && cells > 0) {
        TJBIG2GenericParameters parameters;
        parameters.FMMR = mmr;
        parameters.FWidth = int32_t(gridWidth);
        parameters.FHeight = int32_t(gridHeight);
        parameters.FTemplate = templ;
        parameters.FSkip = enableSkip ? &skip : nullptr;
        NominalAT(templ, parameters.FAT);
        std::string_view coded = reader.GetRest();
        // One decoder serves the whole loop: its arithmetic state and contexts must carry over
        // from plane to plane.
        TJBIG2Decoder decoder(coded);
        TJBIG2Image previous;
        for (int plane = int(bitsPerPixel) - 1; plane >= 0; --plane) {
            TJBIG2Image bits;
            if (mmr) {
                size_t consumed = 0;
                bits = DecodeGenericRegionMMR(parameters, coded, &consumed);
                // MMR planes follow one another in the data, so the next starts after the bytes
                // this one took; the min keeps substr within range.
                coded = coded.substr(std::min(consumed, coded.size()));
            } else {
                bits = DecodeGenericRegion(parameters, decoder.FArithState, decoder.FGb);
            }
            // Undoes the Gray code: a plane is XORed with the already decoded plane above it,
            // which is why the planes must run downwards. Coded bits 1, 1, 0 become 1, 0, 0, which
            // is index 4. Both planes have the same size, so whole bytes can be combined.
            if (plane < int(bitsPerPixel) - 1) {
                std::vector<uint8_t>& data = bits.GetData();
                const std::vector<uint8_t>& above = previous.GetData();
                for (size_t i = 0; i < data.size(); ++i)
                    data[i] ^= above[i];
            }
            for (uint32_t m = 0; m < gridHeight; ++m)
                for (uint32_t n = 0; n < gridWidth; ++n)
                    gray[size_t(m) * gridWidth + n] |= uint32_t(bits.GetPixel(int32_t(n), int32_t(m))) << plane;
            previous = std::move(bits);
        }
    }

    const uint32_t maxIndex = uint32_t(patterns.size() - 1);
    for (uint32_t m = 0; m < gridHeight; ++m) {
        for (uint32_t n = 0; n < gridWidth; ++n) {
            // The planes can spell an index past the last pattern; it is drawn as the last one.
            // With 5 patterns, a decoded 7 draws pattern 4.
            const uint32_t index = std::min(gray[size_t(m) * gridWidth + n], maxIndex);
            if (patterns[index])
                region.Composite(*patterns[index], cellX(m, n), cellY(m, n), combination);
        }
    }
    return region;
}

} // namespace quillan
