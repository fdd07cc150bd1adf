#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// How a region's pixels combine with the pixels under them.
enum TJBIG2ComposeOperator : uint8_t {
    jcoOr = 0,
    jcoAnd = 1,
    jcoXor = 2,
    jcoXNor = 3,
    jcoReplace = 4,
};

// A bilevel bitmap: rows of ceil(width / 8) bytes from top to bottom, the first pixel of
// a row in the most significant bit, 1 = black. Sizes are limited by the codecs' pixel
// limit; a bitmap of 0 x 0 is valid and empty.
class TJBIG2Image {
public:
    TJBIG2Image() = default;
    // Raises ECodecException for negative sizes or more pixels than the codecs allow.
    TJBIG2Image(int32_t width, int32_t height);

    int32_t GetWidth() const { return FWidth; }
    int32_t GetHeight() const { return FHeight; }
    int32_t GetStride() const { return FStride; }
    uint8_t* GetRow(int32_t y) { return FData.data() + size_t(y) * size_t(FStride); }
    const uint8_t* GetRow(int32_t y) const { return FData.data() + size_t(y) * size_t(FStride); }
    const std::vector<uint8_t>& GetData() const { return FData; }
    std::vector<uint8_t>& GetData() { return FData; }

    // 0 outside the bitmap.
    int GetPixel(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
            return 0;
        return (FData[size_t(y) * size_t(FStride) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
    }
    // Ignored outside the bitmap.
    void SetPixel(int32_t x, int32_t y, int value)
    {
        if (x < 0 || y < 0 || x >= FWidth || y >= FHeight)
            return;
        uint8_t& byte = FData[size_t(y) * size_t(FStride) + size_t(x >> 3)];
        const uint8_t mask = uint8_t(0x80 >> (x & 7));
        byte = value ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
    void Clear(int value);
    // Changes the height, keeping the rows that stay and filling new rows with value.
    void SetHeight(int32_t height, int value);
    // Places source with its top-left pixel at (x, y); what falls outside is cut off.
    void Composite(const TJBIG2Image& source, int64_t x, int64_t y, TJBIG2ComposeOperator op);
    // The part of this bitmap at (x, y) of the given size (0 where it lies outside).
    TJBIG2Image Extract(int64_t x, int64_t y, int32_t width, int32_t height) const;

    // Decodes the segments of an embedded JBIG2 stream (the PDF form, without a file
    // header) and the global segments shared by the document's JBIG2 streams, and
    // returns the page's rows with every byte inverted (1 bits white), as the filter
    // hands them on; empty data when the stream cannot be decoded.
    static std::string Decode(std::string_view data, std::string_view globalData);

private:
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    int32_t FStride = 0;
    std::vector<uint8_t> FData;
};

using TJBIG2ImageRef = std::shared_ptr<const TJBIG2Image>;

} // namespace quillan
