/*
 * Stores one-bit images and combines them at arbitrary pixel offsets. Composite does the main
 * work: it clips the source to the destination, then merges row by row, eight pixels at a time,
 * with masks guarding the pixels beside the covered range. Extract is built on it. The stride is
 * fixed by the width at construction, and the other methods rely on the data holding exactly
 * stride times height bytes.
 */
#include "pdf/codecs/JBIG2Image.h"

#include <algorithm>
#include <cstring>

#include "pdf/codecs/CodecException.h"

namespace quillan {

// Negative sizes are refused before the casts, which would turn them into huge numbers. A width of
// 9 takes a stride of 2, leaving 7 padding bits in a row.
TJBIG2Image::TJBIG2Image(int32_t width, int32_t height)
{
    if (width < 0 || height < 0 || uint64_t(width) * uint64_t(height) > CodecMaxPixels)
        throw ECodecException("JBIG2 data: bitmap size out of range");
    FWidth = width;
    FHeight = height;
    FStride = (width + 7) / 8;
    FData.assign(size_t(FStride) * size_t(height), 0);
}

// Fills the padding bits too, so raw bytes may hold ones beyond the width; Composite masks them
// off.
void TJBIG2Image::Clear(int value)
{
    std::fill(FData.begin(), FData.end(), uint8_t(value ? 0xFF : 0x00));
}

void TJBIG2Image::SetHeight(int32_t height, int value)
{
    if (height < 0 || uint64_t(FWidth) * uint64_t(height) > CodecMaxPixels)
        throw ECodecException("JBIG2 data: bitmap size out of range");
    // Rows are stored top down with a fixed stride, so resizing at the end leaves the kept rows in
    // place.
    FData.resize(size_t(FStride) * size_t(height), uint8_t(value ? 0xFF : 0x00));
    FHeight = height;
}

namespace {

// Combines eight pixels at once and knows nothing of clipping; the caller masks the result.
inline uint8_t Combine(uint8_t d, uint8_t s, TJBIG2ComposeOperator op)
{
    switch (op) {
    case jcoOr:
        return d | s;
    case jcoAnd:
        return d & s;
    case jcoXor:
        return d ^ s;
    case jcoXNor:
        return uint8_t(~(d ^ s));
    case jcoReplace:
        return s;
    }
    return 0;
}

} // namespace

void TJBIG2Image::Composite(const TJBIG2Image& source, int64_t x, int64_t y, TJBIG2ComposeOperator op)
{
    // Operators beyond REPLACE are not defined; they write 0.
    const bool undefined = op > jcoReplace;
    // The covered rectangle in destination coordinates, its right and bottom edges exclusive. An
    // offset wholly outside leaves it empty, and nothing is written.
    const int64_t left = std::max<int64_t>(x, 0);
    const int64_t top = std::max<int64_t>(y, 0);
    const int64_t right = std::min<int64_t>(x + source.FWidth, FWidth);
    const int64_t bottom = std::min<int64_t>(y + source.FHeight, FHeight);
    if (left >= right || top >= bottom)
        return;
    const int32_t width = int32_t(right - left);
    const int32_t sourceX = int32_t(left - x);
    const int32_t destinationX = int32_t(left);
    const int destinationShift = destinationX & 7;
    const int32_t firstByte = destinationX >> 3;
    const int32_t lastByte = (destinationX + width - 1) >> 3;
    // The masks select the covered pixels in the outer bytes. Pixels 5 to 10 span bytes 0 and 1
    // with masks 0x07 and 0xE0; when both ends share a byte, both masks apply.
    const uint8_t firstMask = uint8_t(0xFF >> destinationShift);
    const uint8_t lastMask = uint8_t(0xFF << (7 - ((destinationX + width - 1) & 7)));
    // Undefined operators must take the general path, since the switch below has no case for them
    // and would leave the pixels as they were.
    if (destinationShift == 0 && (sourceX & 7) == 0 && !undefined) {
        // Byte-aligned: whole bytes combine directly, the last one through its mask.
        const int32_t count = lastByte - firstByte + 1;
        for (int64_t row = top; row < bottom; ++row) {
            const uint8_t* src = source.GetRow(int32_t(row - y)) + (sourceX >> 3);
            uint8_t* dst = GetRow(int32_t(row)) + firstByte;
            // Saved before the loop overwrites it, so the pixels right of the covered range can be
            // put back.
            const uint8_t last = dst[count - 1];
            switch (op) {
            case jcoOr:
                for (int32_t k = 0; k < count; ++k)
                    dst[k] |= src[k];
                break;
            case jcoAnd:
                for (int32_t k = 0; k < count; ++k)
                    dst[k] &= src[k];
                break;
            case jcoXor:
                for (int32_t k = 0; k < count; ++k)
                    dst[k] ^= src[k];
                break;
            case jcoXNor:
                for (int32_t k = 0; k < count; ++k)
                    dst[k] = uint8_t(~(dst[k] ^ src[k]));
                break;
            case jcoReplace:
                std::memcpy(dst, src, size_t(count));
                break;
            }
            dst[count - 1] = uint8_t((last & ~lastMask) | (dst[count - 1] & lastMask));
        }
        return;
    }
    for (int64_t row = top; row < bottom; ++row) {
        const uint8_t* src = source.GetRow(int32_t(row - y));
        uint8_t* dst = GetRow(int32_t(row));
        // Source bits aligned to the destination's bytes: byte k of the destination takes
        // the source bits from sourceX - destinationShift + 8 * (k - firstByte) on.
        int64_t bitIndex = int64_t(sourceX) - destinationShift;
        // With sourceX 0 and a shift of 5, bitIndex starts at -5: b0 is -1, shift is 3, and the
        // top three bits of src[0] land on pixels 5 to 7. The next byte takes source bits 3 to 10.
        // Bytes outside the source row read as 0.
        for (int32_t k = firstByte; k <= lastByte; ++k, bitIndex += 8) {
            uint32_t bits;
            if (bitIndex >= 0 && (bitIndex & 7) == 0) {
                const int64_t b = bitIndex >> 3;
                bits = b < source.FStride ? src[b] : 0;
            } else {
                // Two source bytes straddle this destination byte.
                const int64_t b0 = bitIndex >= 0 ? bitIndex >> 3 : -1;
                const int shift = int(bitIndex - b0 * 8);
                const uint32_t hi = (b0 >= 0 && b0 < source.FStride) ? src[b0] : 0;
                const uint32_t lo = (b0 + 1 >= 0 && b0 + 1 < source.FStride) ? src[b0 + 1] : 0;
                bits = ((hi << 8 | lo) << shift) >> 8;
            }
            uint8_t mask = 0xFF;
            if (k == firstByte)
                mask &= firstMask;
            if (k == lastByte)
                mask &= lastMask;
            const uint8_t d = dst[k];
            const uint8_t result = undefined ? 0 : Combine(d, uint8_t(bits), op);
            dst[k] = uint8_t((d & ~mask) | (result & mask));
        }
    }
}

// The result starts out all 0, which is what remains where the area lies outside this bitmap.
// Taking 4 columns from x = 12 composes at -12, so sourceX becomes 12 and the unaligned path is
// used.
TJBIG2Image TJBIG2Image::Extract(int64_t x, int64_t y, int32_t width, int32_t height) const
{
    TJBIG2Image result(width, height);
    // Copying is composing this bitmap into the result, shifted the other way.
    result.Composite(*this, -x, -y, jcoReplace);
    return result;
}

} // namespace quillan
