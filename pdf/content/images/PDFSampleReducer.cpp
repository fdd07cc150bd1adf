/*
 * Averages an image down box by box while its bytes stream in. Write cuts the stream into rows,
 * AddRow brings each row to one byte per component and adds it to FSums, one running sum per box
 * and component, and EmitBoxRow turns the sums into output bytes when a row of boxes is complete.
 * FRows, the number of rows taken so far, drives all of this. The caller writes the data, calls
 * FillMissingRows if they may be short, and takes the result once, since taking moves it out.
 */
#include "PDFSampleReducer.h"

#include "pdf/base/PDFUtils.h"

#include <algorithm>
#include <array>
#include <bit>

namespace quillan {

namespace {

// The set bits of every byte, looked up: the processors we build for need not count them
// in one instruction.
constexpr std::array<uint8_t, 256> SetBits = [] {
    std::array<uint8_t, 256> counts{};
    for (unsigned value = 0; value < 256; ++value)
        counts[value] = static_cast<uint8_t>(std::popcount(value));
    return counts;
}();

} // namespace

// The empty palette marks samples that are averaged as they are; a pixel has the same component
// count before and after widening.
TPDFSampleReducer::TPDFSampleReducer(int64_t width, int64_t height, int components, int bitsPerComponent,
                                     uint32_t factor)
    : TPDFSampleReducer(width, height, components, bitsPerComponent, factor, std::string(), components)
{
}

// A pixel is stored as one index but leaves the lookup with entryComponents bytes, hence the two
// counts.
TPDFSampleReducer::TPDFSampleReducer(int64_t width, int64_t height, int bitsPerComponent, uint32_t factor,
                                     std::string palette, int entryComponents)
    : TPDFSampleReducer(width, height, 1, bitsPerComponent, factor, std::move(palette), entryComponents)
{
}

// Members are initialised in the order the class declares them, so the sizes must stay declared
// after the width and factor they use. Both divisions round up: 10 one-bit samples at factor 4
// take 2 bytes a row and make 3 boxes.
TPDFSampleReducer::TPDFSampleReducer(int64_t width, int64_t height, int storedComponents, int bitsPerComponent,
                                     uint32_t factor, std::string palette, int components)
    : FWidth(std::max<int64_t>(width, 0)), FHeight(std::max<int64_t>(height, 0)),
      FStoredComponents(std::max(storedComponents, 1)), FComponents(std::max(components, 1)),
      FBitsPerComponent(bitsPerComponent), FFactor(std::max<uint32_t>(factor, 1)),
      FReducedWidth((FWidth + FFactor - 1) / FFactor), FReducedHeight((FHeight + FFactor - 1) / FFactor),
      FRowSize(static_cast<size_t>((FWidth * FStoredComponents * bitsPerComponent + 7) / 8)), FRow(FRowSize),
      FSums(static_cast<size_t>(FReducedWidth * FComponents)), FPalette(std::move(palette))
{
    // Spreads the values evenly over 0 to 255: two bits give 0, 85, 170 and 255. FScaled has room
    // for 16 values, so a depth below 8 may be 4 at most.
    if (bitsPerComponent < 8) {
        const int maxValue = (1 << bitsPerComponent) - 1;
        for (int value = 0; value <= maxValue; ++value)
            FScaled[value] = static_cast<uint8_t>(TPDFUtils::ConvertToByte(value * 255.0 / maxValue));
    }
    if (bitsPerComponent != 8 || !FPalette.empty())
        FWidened.resize(static_cast<size_t>(FWidth * FComponents));
    // Every index finds an entry; missing entries are zeros.
    if (!FPalette.empty())
        FPalette.resize(static_cast<size_t>(FComponents) << std::min(bitsPerComponent, 8), '\0');
}

// Chunks may end anywhere. With rows of 100 bytes, a chunk of 250 adds two rows directly and
// leaves 50 bytes in FRow for the next call to complete. Bytes after the last row are ignored. A
// zero-width image has empty rows, which are counted without using up input, so the loop still
// ends.
bool TPDFSampleReducer::Write(const uint8_t* bytes, size_t count)
{
    while (count > 0 && FRows < FHeight) {
        if (FFill == 0 && count >= FRowSize) {
            // Whole rows are read where they lie.
            AddRow(bytes);
            bytes += FRowSize;
            count -= FRowSize;
            continue;
        }
        const size_t take = std::min(count, FRowSize - FFill);
        std::copy_n(bytes, take, FRow.data() + FFill);
        FFill += take;
        bytes += take;
        count -= take;
        if (FFill == FRowSize) {
            FFill = 0;
            AddRow(FRow.data());
        }
    }
    return FRows < FHeight;
}

void TPDFSampleReducer::FillMissingRows()
{
    if (FRows >= FHeight)
        return;
    // The part of the row that did arrive is kept and only its tail is zeroed. With a palette,
    // zero bytes are index 0, so missing pixels take the colour of the first entry.
    std::fill(FRow.begin() + static_cast<std::ptrdiff_t>(FFill), FRow.end(), uint8_t{0});
    FFill = 0;
    AddRow(FRow.data());
    // Without this the partial row would be repeated in all the rows below it.
    std::fill(FRow.begin(), FRow.end(), uint8_t{0});
    while (FRows < FHeight)
        AddRow(FRow.data());
}

void TPDFSampleReducer::AddRow(const uint8_t* row)
{
    // The palette is tested first because 8-bit and 1-bit indices would otherwise match the cases
    // below and be averaged as samples.
    if (!FPalette.empty()) {
        AddIndices(row);
    } else if (FBitsPerComponent == 8) {
        AddBytes(row);
    } else if (FBitsPerComponent == 1 && FComponents == 1) {
        AddBits(row);
    } else {
        const int bpc = FBitsPerComponent;
        const int64_t count = FWidth * FComponents;
        if (bpc == 16) {
            // The first of the two bytes is the high one; the low byte is dropped.
            for (int64_t i = 0; i < count; ++i)
                FWidened[size_t(i)] = row[i * 2];
        } else {
            const int maxValue = (1 << bpc) - 1;
            for (int64_t i = 0; i < count; ++i) {
                const int64_t bit = i * bpc;
                // Samples are packed from the high bit down. At 2 bits, sample 5 starts at bit 10:
                // byte 1, shifted right by 4. Depths of 1, 2 and 4 divide 8, so no sample crosses
                // a byte.
                FWidened[size_t(i)] = FScaled[(row[bit / 8] >> (8 - bpc - bit % 8)) & maxValue];
            }
        }
        AddBytes(FWidened.data());
    }
    ++FRows;
    // The last row closes its boxes even when they are not full.
    if (FRows % FFactor == 0 || FRows == FHeight)
        EmitBoxRow();
}

void TPDFSampleReducer::AddIndices(const uint8_t* row)
{
    const int bpc = FBitsPerComponent;
    const int maxValue = (1 << bpc) - 1;
    const auto* palette = reinterpret_cast<const uint8_t*>(FPalette.data());
    const size_t entry = static_cast<size_t>(FComponents);
    uint8_t* out = FWidened.data();
    for (int64_t x = 0; x < FWidth; ++x, out += entry) {
        // At 4 bits, pixel 3 starts at bit 12, the low half of byte 1. The constructor padded the
        // palette to cover every index of the depth, so the lookup needs no range check.
        const int index = bpc == 8 ? row[x] : (row[x * bpc / 8] >> (8 - bpc - x * bpc % 8)) & maxValue;
        std::copy_n(palette + size_t(index) * entry, entry, out);
    }
    AddBytes(FWidened.data());
}

// Adds one row to the sums of the current boxes, which build up until EmitBoxRow clears them. The
// last box stops at the row's end. The 32-bit sums suffice for factors up to 4096, where a white
// box with its rounding term comes to 4,286,578,688.
void TPDFSampleReducer::AddBytes(const uint8_t* samples)
{
    const int components = FComponents;
    uint32_t* sum = FSums.data();
    for (int64_t x = 0; x < FWidth; x += FFactor, sum += components) {
        const int64_t end = std::min<int64_t>(x + FFactor, FWidth);
        const uint8_t* sample = samples + x * components;
        if (components == 1) {
            uint32_t total = 0;
            for (int64_t i = x; i < end; ++i)
                total += *sample++;
            sum[0] += total;
        } else {
            for (int64_t i = x; i < end; ++i)
                for (int c = 0; c < components; ++c)
                    sum[c] += *sample++;
        }
    }
}

void TPDFSampleReducer::AddBits(const uint8_t* row)
{
    // A set bit widens to 255, a clear one to 0: a box's sum is 255 for each set bit in it.
    // Boxes are powers of two wide, so a byte lies in one box or holds whole boxes; the bits
    // past the row's end are padding and count for nothing.
    const int64_t fullBytes = FWidth / 8;
    const int64_t byteCount = (FWidth + 7) / 8;
    // Keeps the top FWidth % 8 bits of a partial last byte: a remainder of 3 gives 0xE0. When the
    // width is a multiple of 8 there is no such byte and the mask is not used.
    const auto kept = static_cast<uint8_t>(0xFF00u >> (FWidth % 8));
    auto bits = [&](int64_t i) { return i < fullBytes ? row[i] : static_cast<uint8_t>(row[i] & kept); };
    if (FFactor >= 8) {
        // At factor 16 a box spans two bytes, so bytes 2 and 3 both count towards box 1.
        const int64_t bytesPerBox = FFactor / 8;
        for (int64_t i = 0; i < byteCount; ++i)
            FSums[size_t(i / bytesPerBox)] += 255u * SetBits[bits(i)];
        return;
    }
    const int boxesPerByte = static_cast<int>(8 / FFactor);
    const unsigned boxMask = (1u << FFactor) - 1;
    for (int64_t i = 0; i < byteCount; ++i) {
        const unsigned value = bits(i);
        if (value == 0)
            continue;
        const int64_t first = i * boxesPerByte;
        // The last byte may hold fewer boxes than fit in it: at width 10 and factor 4, byte 1 has
        // room for two but only box 2 exists.
        const int boxes = static_cast<int>(std::min<int64_t>(boxesPerByte, FReducedWidth - first));
        // Box 0 lies in the highest bits. At factor 4 the byte 11010000 gives 1101 for it, three
        // set bits, which add 765.
        for (int j = 0; j < boxes; ++j)
            FSums[size_t(first + j)] +=
                255u * SetBits[(value >> (8 - FFactor * (j + 1))) & boxMask];
    }
}

void TPDFSampleReducer::EmitBoxRow()
{
    // The rows in this row of boxes: FFactor, or fewer at the bottom. At factor 4, row 8 gives 4
    // and row 10 gives 2.
    const int64_t rows = FRows - (FRows - 1) / FFactor * FFactor;
    for (int64_t bx = 0; bx < FReducedWidth; ++bx) {
        const int64_t columns = std::min<int64_t>(FFactor, FWidth - bx * FFactor);
        const auto area = static_cast<uint32_t>(columns * rows);
        // Dividing by the samples really covered keeps partial edge boxes from darkening. Adding
        // half the area rounds to nearest: a sum of 6 over 4 samples gives 2.
        for (int c = 0; c < FComponents; ++c)
            FResult.push_back(static_cast<char>((FSums[size_t(bx * FComponents + c)] + area / 2) / area));
    }
    std::fill(FSums.begin(), FSums.end(), 0u);
}

} // namespace quillan
