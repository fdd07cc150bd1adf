#pragma once

#include "pdf/common/PDFBigEndianReader.h"

#include <cstdint>
#include <string_view>

namespace quillan {

// A big-endian reader over a segment's data, with the bit input that Huffman-coded
// data use (most significant bit first). Reading past the end raises ECodecException.
class TJBIG2StreamReader : public TBigEndianReader {
public:
    explicit TJBIG2StreamReader(std::string_view data = {}) : TBigEndianReader(data, Truncated) {}

    // Moves to a byte position; bits read of the byte left are forgotten.
    void SetPosition(size_t position);
    // The next count bytes, without moving past them.
    std::string_view GetBytes(size_t count) const;

    // Bit input: reads bits from the current byte on; AlignToByte moves to the next whole
    // byte when bits of the current one were read.
    uint32_t ReadBit();
    uint32_t ReadBits(int count);
    void AlignToByte();

private:
    [[noreturn]] static void Truncated();

    int FBitOffset = 0;
};

} // namespace quillan
