/*
 * Serves big-endian integers, byte ranges and single bits from a borrowed view, keeping a byte
 * position and a bit offset inside that byte. The byte reads, GetBytes and Skip work on FPosition
 * alone and leave FBitOffset as it is, so after ReadBit a caller needs AlignToByte before it turns
 * to whole bytes.
 */
#include "pdf/codecs/JBIG2StreamReader.h"

#include "pdf/codecs/CodecException.h"

namespace quillan {

namespace {
[[noreturn]] void Truncated()
{
    throw ECodecException("JBIG2 data: unexpected end of data");
}
} // namespace

void TJBIG2StreamReader::SetPosition(size_t position)
{
    if (position > FData.size())
        Truncated();
    FPosition = position;
    FBitOffset = 0;
}

void TJBIG2StreamReader::Skip(size_t count)
{
    if (count > GetRemaining())
        Truncated();
    FPosition += count;
}

std::string_view TJBIG2StreamReader::GetBytes(size_t count) const
{
    if (count > GetRemaining())
        Truncated();
    return FData.substr(FPosition, count);
}

uint8_t TJBIG2StreamReader::ReadByte()
{
    if (FPosition >= FData.size())
        Truncated();
    return uint8_t(FData[FPosition++]);
}

uint16_t TJBIG2StreamReader::ReadUInt16()
{
    // Read in its own statement because the operands of | have no fixed evaluation order.
    const uint16_t high = ReadByte();
    return uint16_t(high << 8 | ReadByte());
}

uint32_t TJBIG2StreamReader::ReadUInt32()
{
    const uint32_t high = ReadUInt16();
    return high << 16 | ReadUInt16();
}

uint32_t TJBIG2StreamReader::ReadBit()
{
    if (FPosition >= FData.size())
        Truncated();
    // Offset 0 picks the 0x80 bit, offset 7 the 0x01 bit.
    const uint32_t bit = (uint8_t(FData[FPosition]) >> (7 - FBitOffset)) & 1;
    if (++FBitOffset == 8) {
        FBitOffset = 0;
        ++FPosition;
    }
    return bit;
}

uint32_t TJBIG2StreamReader::ReadBits(int count)
{
    uint32_t value = 0;
    for (int i = 0; i < count; ++i)
        value = (value << 1) | ReadBit();
    return value;
}

void TJBIG2StreamReader::AlignToByte()
{
    if (FBitOffset != 0) {
        FBitOffset = 0;
        ++FPosition;
    }
}

} // namespace quillan
