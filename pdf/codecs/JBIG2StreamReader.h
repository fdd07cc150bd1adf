#pragma once

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <string_view>

namespace quillan {

// A big-endian reader over a segment's data, with the bit input that Huffman-coded
// data use (most significant bit first). Reading past the end raises ECodecException.
class TJBIG2StreamReader {
public:
    TJBIG2StreamReader() = default;
    explicit TJBIG2StreamReader(std::string_view data) : FData(data) {}

    size_t GetPosition() const { return FPosition; }
    size_t GetSize() const { return FData.size(); }
    size_t GetRemaining() const { return FPosition < FData.size() ? FData.size() - FPosition : 0; }
    void SetPosition(size_t position);
    void Skip(size_t count);
    // The data from the current byte on (or the next count bytes of them).
    std::string_view GetRest() const { return FData.substr(std::min(FPosition, FData.size())); }
    std::string_view GetBytes(size_t count) const;

    uint8_t ReadByte();
    int8_t ReadSignedByte() { return int8_t(ReadByte()); }
    uint16_t ReadUInt16();
    uint32_t ReadUInt32();
    int32_t ReadInt32() { return int32_t(ReadUInt32()); }

    // Bit input: reads bits from the current byte on; AlignToByte moves to the next whole
    // byte when bits of the current one were read.
    uint32_t ReadBit();
    uint32_t ReadBits(int count);
    void AlignToByte();

private:
    std::string_view FData;
    size_t FPosition = 0;
    int FBitOffset = 0;
};

} // namespace quillan
