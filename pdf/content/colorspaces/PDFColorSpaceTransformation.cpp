/*
 * Converts the packed samples of one image into bytes for display or for a base colour space, and
 * builds colour key masks. Rows start on byte boundaries, so code that walks packed rows takes its
 * stride from GetRowSize. The gray and RGB classes expand samples through UnpackData, the CMYK
 * class converts each pixel's four inks, and the indexed classes share one Transform that copies
 * table entries, with GetIndex supplying the bit layout. Data that is too short is treated as
 * zeros, whereas a bad size or depth mostly ends in an invalid or empty result.
 */
#include "PDFColorSpaceTransformation.h"

#include "PDFCustomColorSpace.h"
#include "pdf/base/PDFColor.h"
#include "pdf/base/PDFUtils.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// At these depths a sample never straddles a byte boundary, except that 16 bits fill exactly two
// bytes. The shifts in this code rely on that.
bool IsPackedDepth(int bpc)
{
    return bpc == 1 || bpc == 2 || bpc == 4 || bpc == 8 || bpc == 16;
}

int64_t PixelCount(const TPDFImageInfo& info)
{
    // The factors are widened before multiplying: 70000 by 70000 is 4,900,000,000, which does not
    // fit in 32 bits.
    return static_cast<int64_t>(info.Width) * static_cast<int64_t>(info.Height);
}

// The data cut or padded with zero bytes to the size the format needs.
std::string Fitted(std::string data, int64_t size)
{
    data.resize(static_cast<size_t>(size), '\0');
    return data;
}

// Sample i of a row of packed samples; samples beyond the data read as 0.
uint32_t ReadSample(const std::string& data, int64_t rowStart, int64_t index, int bpc)
{
    const int64_t bit = index * bpc;
    const int64_t byteIndex = rowStart + bit / 8;
    if (bpc == 16) {
        // Both bytes must be present; a 16-bit sample cut in half by the end of the data counts as
        // missing.
        if (byteIndex + 1 >= static_cast<int64_t>(data.size()))
            return 0;
        return static_cast<uint32_t>(static_cast<uint8_t>(data[byteIndex]) << 8 | static_cast<uint8_t>(data[byteIndex + 1]));
    }
    if (byteIndex >= static_cast<int64_t>(data.size()))
        return 0;
    const auto byte = static_cast<uint8_t>(data[static_cast<size_t>(byteIndex)]);
    if (bpc == 8)
        return byte;
    const int shift = 8 - bpc - static_cast<int>(bit % 8);
    return (byte >> shift) & ((1u << bpc) - 1);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFCustomColorSpaceTransformation

bool TPDFCustomColorSpaceTransformation::HasValidSize(const TPDFImageInfo& info)
{
    // The signs are tested before the product, because two negative sizes would multiply to a
    // positive count.
    return info.Width > 0 && info.Height > 0 && PixelCount(info) <= TPDFCustomColorSpace::MaxImagePixelCount;
}

int64_t TPDFCustomColorSpaceTransformation::GetRowSize(const TPDFImageInfo& info, int componentCount)
{
    if (info.Width <= 0 || componentCount <= 0 || info.BitsPerComponent <= 0 || info.BitsPerComponent > 32)
        return -1;
    // Width and component count are bounded, so this cannot overflow.
    return (static_cast<int64_t>(info.Width) * componentCount * info.BitsPerComponent + 7) / 8;
}

std::string TPDFCustomColorSpaceTransformation::UnpackData(const std::string& data, const TPDFImageInfo& info,
                                                           int componentCount)
{
    const int bpc = info.BitsPerComponent;
    if (!HasValidSize(info) || !IsPackedDepth(bpc) || componentCount <= 0)
        return {};
    const int64_t samplesPerRow = static_cast<int64_t>(info.Width) * componentCount;
    const int64_t total = samplesPerRow * info.Height;
    // Rows of 8-bit samples have no padding, so the data already has the output layout and only
    // its length needs adjusting.
    if (bpc == 8)
        return Fitted(data, total);
    const int64_t rowSize = GetRowSize(info, componentCount);
    std::string result(static_cast<size_t>(total), '\0');
    // Every value a sample of 1, 2 or 4 bits can take, scaled once.
    uint8_t scaled[16] = {};
    const int maxValue = bpc < 8 ? (1 << bpc) - 1 : 0;
    // For 2 bits maxValue is 3 and the table becomes 0, 85, 170, 255; for 4 bits the steps are 17
    // apart. Sixteen entries cover the largest case.
    for (int value = 0; value <= maxValue; ++value)
        scaled[value] = static_cast<uint8_t>(TPDFUtils::ConvertToByte(value * 255.0 / maxValue));
    const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
    auto* target = reinterpret_cast<uint8_t*>(result.data());
    int64_t out = 0;
    for (int64_t y = 0; y < info.Height; ++y) {
        const int64_t rowStart = y * rowSize;
        // The result was created full of zeros, so rows that are missing entirely need no work.
        if (rowStart >= static_cast<int64_t>(data.size()))
            break;
        // One check covers the whole row, which spares a bounds test per sample. Rows cut short
        // and 16-bit samples go through ReadSample, which tests each access.
        if (bpc < 8 && rowStart + rowSize <= static_cast<int64_t>(data.size())) {
            // A whole row is there: read its bytes directly.
            const uint8_t* row = bytes + rowStart;
            for (int64_t i = 0; i < samplesPerRow; ++i) {
                const int64_t bit = i * bpc;
                // For one bit and i = 10 this reads byte 1 and shifts by 8 - 1 - 2 = 5. Here
                // maxValue doubles as the mask for one sample.
                target[out + i] = scaled[(row[bit / 8] >> (8 - bpc - bit % 8)) & maxValue];
            }
        } else {
            for (int64_t i = 0; i < samplesPerRow; ++i) {
                const uint32_t sample = ReadSample(data, rowStart, i, bpc);
                target[out + i] = bpc == 16 ? static_cast<uint8_t>(sample >> 8) : scaled[sample];
            }
        }
        out += samplesPerRow;
    }
    return result;
}

// Reads info.Data, not data handed to a Transform. That is why TPDFCustomColorSpace drops a mask
// made while converting decoded samples and calls this again with the original image.
std::string TPDFCustomColorSpaceTransformation::CreateColorKeyMask(const TPDFImageInfo& info, int componentCount)
{
    const int bpc = info.BitsPerComponent;
    // Ranges beyond componentCount are ignored, while too few give no mask at all.
    if (componentCount <= 0 || static_cast<int>(info.ColorKeyMask.size()) < componentCount || !IsPackedDepth(bpc) ||
        !HasValidSize(info))
        return {};
    std::vector<int32_t> low(componentCount), high(componentCount);
    for (int c = 0; c < componentCount; ++c) {
        low[c] = TPDFUtils::RoundToInteger(info.ColorKeyMask[c].Min);
        high[c] = TPDFUtils::RoundToInteger(info.ColorKeyMask[c].Max);
    }
    const int64_t rowSize = GetRowSize(info, componentCount);
    std::string mask(static_cast<size_t>(PixelCount(info)), '\0');
    size_t pixel = 0;
    for (int64_t y = 0; y < info.Height; ++y) {
        for (int64_t x = 0; x < info.Width; ++x, ++pixel) {
            bool keyed = true;
            // Stops at the first component outside its range. With three ranges of 250..255, the
            // pixel 252, 255, 250 is keyed, while 252, 100, 250 is not and its third sample is
            // never read.
            for (int c = 0; c < componentCount && keyed; ++c) {
                // Missing samples read as 0, so a key whose ranges all include 0 also makes the
                // pixels beyond the data transparent.
                auto sample = static_cast<int64_t>(ReadSample(info.Data, y * rowSize, x * componentCount + c, bpc));
                keyed = sample >= low[c] && sample <= high[c];
            }
            mask[pixel] = keyed ? '\0' : static_cast<char>(255);
        }
    }
    return mask;
}

// ---------------------------------------------------------------------------------------
// Device transformations

TPDFColorSpaceTransformResult TPDFGrayColorSpaceTransformation::Transform(const std::string& data)
{
    TPDFColorSpaceTransformResult result;
    switch (FInfo.BitsPerComponent) {
    case 1:
        // One-bit gray stays packed, with its row padding, and is labelled as such; the deeper
        // formats become one byte per pixel.
        result.Data = Fitted(data, GetRowSize(FInfo, 1) * FInfo.Height);
        result.PixelFormat = pfGray1bit;
        break;
    case 2:
    case 4:
    case 8:
    case 16:
        result.Data = UnpackData(data, FInfo, 1);
        result.PixelFormat = pfGray8bit;
        break;
    default:
        return TPDFColorSpaceTransformResult::Invalid();
    }
    // The mask has one byte per pixel in either case, even where the data stays packed at one bit.
    result.MaskData = CreateColorKeyMask(FInfo, 1);
    return result;
}

TPDFColorSpaceTransformResult TPDFRGBColorSpaceTransformation::Transform(const std::string& data)
{
    TPDFColorSpaceTransformResult result;
    result.Data = UnpackData(data, FInfo, 3);
    // A valid image has at least one pixel and so three bytes; empty data can only mean that
    // UnpackData refused the size or depth.
    if (result.Data.empty())
        return TPDFColorSpaceTransformResult::Invalid();
    result.PixelFormat = pfArgb24bpp;
    result.MaskData = CreateColorKeyMask(FInfo, 3);
    return result;
}

TPDFColorSpaceTransformResult TPDFCMYKColorSpaceTransformation::Transform(const std::string& data)
{
    // Only 8-bit inks are accepted, so a pixel is exactly four bytes and rows need no stride.
    if (FInfo.BitsPerComponent != 8 || !HasValidSize(FInfo))
        return TPDFColorSpaceTransformResult::Invalid();
    const int64_t pixels = PixelCount(FInfo);
    // Inks missing at the end become 0 and are converted like the rest, so the loop can read four
    // bytes for every pixel.
    const std::string inks = Fitted(data, pixels * 4);
    TPDFColorSpaceTransformResult result;
    // Four ink bytes go in and three colour bytes come out: pixel 2 is read from bytes 8..11 and
    // written to bytes 6..8.
    result.Data.resize(static_cast<size_t>(pixels * 3));
    for (int64_t i = 0; i < pixels; ++i) {
        const auto* ink = reinterpret_cast<const uint8_t*>(inks.data()) + i * 4;
        TPDFRGBBytes rgb = TPDFARGBColor::ConvertToBytes(ink[0], ink[1], ink[2], ink[3]);
        result.Data[static_cast<size_t>(i * 3)] = static_cast<char>(rgb.Red);
        result.Data[static_cast<size_t>(i * 3 + 1)] = static_cast<char>(rgb.Green);
        result.Data[static_cast<size_t>(i * 3 + 2)] = static_cast<char>(rgb.Blue);
    }
    result.PixelFormat = pfArgb24bpp;
    result.MaskData = CreateColorKeyMask(FInfo, 4);
    return result;
}

// ---------------------------------------------------------------------------------------
// Indexed transformations

TPDFIndexedColorSpaceCustomTransformation::TPDFIndexedColorSpaceCustomTransformation(TPDFImageInfo info,
                                                                                     int componentCount,
                                                                                     std::string lookupTable,
                                                                                     int maxIndex)
    : TPDFCustomColorSpaceTransformation(std::move(info)), FComponentCount(componentCount),
      FLookupTable(std::move(lookupTable)), FMaxIndex(maxIndex)
{
    // A pixel of an indexed image has a single sample, its index, so only a key of exactly one
    // range is used.
    FNeedPopulateMaskData = FInfo.ColorKeyMask.size() == 1;
    if (FNeedPopulateMaskData)
        FTransparentRange = FInfo.ColorKeyMask[0];
}

// The concrete class must match FInfo.BitsPerComponent: the row size comes from that depth, while
// GetIndex decides which byte of the row is read.
TPDFColorSpaceTransformResult TPDFIndexedColorSpaceCustomTransformation::Transform(const std::string& data)
{
    if (!HasValidSize(FInfo) || FComponentCount <= 0)
        return TPDFColorSpaceTransformResult::Invalid();
    // The row size is computed for one component, the index; FComponentCount describes the table
    // entries and the output instead.
    const int64_t rowSize = GetRowSize(FInfo, 1);
    const int64_t pixels = PixelCount(FInfo);
    const size_t n = static_cast<size_t>(FComponentCount);
    // Missing rows read as index 0.
    const std::string indices = Fitted(data, rowSize * FInfo.Height);
    TPDFColorSpaceTransformResult result;
    result.Data.assign(static_cast<size_t>(pixels) * n, '\0');
    int32_t transparentLow = 0, transparentHigh = -1;
    if (FNeedPopulateMaskData) {
        transparentLow = TPDFUtils::RoundToInteger(FTransparentRange.Min);
        transparentHigh = TPDFUtils::RoundToInteger(FTransparentRange.Max);
        FMaskData.assign(static_cast<size_t>(pixels), '\0');
    }
    size_t pixel = 0;
    for (int64_t y = 0; y < FInfo.Height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(indices.data()) + y * rowSize;
        for (int64_t x = 0; x < FInfo.Width; ++x, ++pixel) {
            const int index = GetIndex(row, x);
            // With n = 3, index 5 takes table bytes 15..17. The entry must be complete: in a table
            // of 17 bytes it is skipped, even if FMaxIndex allows it.
            const size_t offset = static_cast<size_t>(index) * n;
            // An index beyond the table leaves the pixel's base components at 0.
            if (index <= FMaxIndex && offset + n <= FLookupTable.size())
                std::copy_n(FLookupTable.data() + offset, n, result.Data.data() + pixel * n);
            // The key is compared with the index itself, not with the colour it leads to, so this
            // also holds for an index beyond the table.
            if (FNeedPopulateMaskData)
                FMaskData[pixel] = (index >= transparentLow && index <= transparentHigh) ? '\0' : static_cast<char>(255);
        }
    }
    // Without a colour key FMaskData was not filled above, and the result carries it as it is.
    result.MaskData = FMaskData;
    return result;
}

int TPDFIndexedColorSpaceOneTwoBitTransformation::GetIndex(const uint8_t* row, int64_t x) const
{
    const int bpc = FInfo.BitsPerComponent;
    // For 2 bits and x = 5, bit is 10, which gives byte 1, shift 4 and mask 3. The leftmost pixel
    // occupies the highest bits.
    const int64_t bit = x * bpc;
    const int shift = 8 - bpc - static_cast<int>(bit % 8);
    return (row[bit / 8] >> shift) & ((1 << bpc) - 1);
}

int TPDFIndexedColorSpaceFourBitTransformation::GetIndex(const uint8_t* row, int64_t x) const
{
    // Two pixels share a byte, the even one in the high half: in 0x3A, pixel 0 has index 3 and
    // pixel 1 has index 10.
    const uint8_t byte = row[x / 2];
    return (x % 2 == 0) ? byte >> 4 : byte & 0x0F;
}

int TPDFIndexedColorSpaceEightBitTransformation::GetIndex(const uint8_t* row, int64_t x) const
{
    return row[x];
}

} // namespace quillan
