/*
 * Reads bits from the most significant end of each byte, tracking a byte position and a bit offset
 * from 0 to 7, and raises ECodecException at the end of the data.
 */
#include "pdf/codecs/JBIG2StreamReader.h"

#include "pdf/codecs/CodecException.h"

namespace quillan {

void TJBIG2StreamReader::Truncated()
{
    throw ECodecException("JBIG2 data: unexpected end of data");
}

// Drops the rest of a partly read byte.
void TJBIG2StreamReader::SetPosition(size_t position)
{
    Seek(position);
    FBitOffset = 0;
}

std::string_view TJBIG2StreamReader::GetBytes(size_t count) const
{
    Require(count);
    return FData.substr(FPosition, count);
}

uint32_t TJBIG2StreamReader::ReadBit()
{
    if (FPosition >= FData.size())
        Truncated();
    const uint32_t bit = (uint8_t(FData[FPosition]) >> (7 - FBitOffset)) & 1;
    if (++FBitOffset == 8) {
        FBitOffset = 0;
        ++FPosition;
    }
    return bit;
}

// The first bit read ends up highest: 1, 0, 1 gives 5. A count of 0 reads nothing.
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
