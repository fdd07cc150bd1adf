/*
 * Reads and writes big-endian numbers, arrays and strings in one byte string. The scalar reads go
 * through ReadBigEndian and the numeric writes through WriteBigEndian, so byte order is decided in
 * those two places. Every change of FPosition keeps it within 0 to the size, and the array and
 * string reads rely on that when they compute what remains.
 */
#include "PDFBytesStream.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace quillan {

TPDFBytesStream::TPDFBytesStream(std::string data) : FData(std::move(data)) {}

void TPDFBytesStream::SetPosition(int64_t position)
{
    FPosition = std::clamp<int64_t>(position, 0, GetSize());
}

// At position 3, a count of -5 is below -3, so the position becomes 0.
void TPDFBytesStream::Skip(int64_t count)
{
    // Compared against the distance to each end so that no extreme count can overflow.
    if (count >= 0)
        FPosition += std::min(count, GetRemaining());
    else if (count <= -FPosition)
        FPosition = 0;
    else
        FPosition += count;
}

// The shift happens even when no byte is left, so missing bytes become low zero bits: a two-byte
// read with only 0x12 remaining gives 0x1200.
uint64_t TPDFBytesStream::ReadBigEndian(int size)
{
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) {
        value <<= 8;
        if (FPosition < GetSize())
            value |= static_cast<uint8_t>(FData[static_cast<size_t>(FPosition++)]);
    }
    return value;
}

uint8_t TPDFBytesStream::ReadByte() { return static_cast<uint8_t>(ReadBigEndian(1)); }
int16_t TPDFBytesStream::ReadShort() { return static_cast<int16_t>(ReadBigEndian(2)); }
uint16_t TPDFBytesStream::ReadUShort() { return static_cast<uint16_t>(ReadBigEndian(2)); }
int32_t TPDFBytesStream::ReadInt() { return static_cast<int32_t>(ReadBigEndian(4)); }
uint32_t TPDFBytesStream::ReadUInt() { return static_cast<uint32_t>(ReadBigEndian(4)); }
int64_t TPDFBytesStream::ReadLong() { return static_cast<int64_t>(ReadBigEndian(8)); }

uint32_t TPDFBytesStream::ReadOffset(int size)
{
    if (size < 1 || size > 4)
        return 0;
    return static_cast<uint32_t>(ReadBigEndian(size));
}

double TPDFBytesStream::ReadFixed()
{
    // The bytes 00 01 80 00 read as 98304, which gives 1.5.
    return ReadInt() / 65536.0;
}

std::vector<uint8_t> TPDFBytesStream::ReadArray(int64_t count)
{
    // A negative count becomes 0, and a count that is too large becomes the remainder, so both
    // iterators stay inside FData.
    const int64_t available = std::clamp<int64_t>(count, 0, GetRemaining());
    const auto begin = FData.begin() + FPosition;
    std::vector<uint8_t> bytes(begin, begin + available);
    FPosition += available;
    return bytes;
}

std::vector<int16_t> TPDFBytesStream::ReadShortArray(int64_t count)
{
    // Values that start inside the data: half the remaining bytes, rounded up.
    const int64_t available = std::clamp<int64_t>(count, 0, (GetRemaining() + 1) / 2);
    std::vector<int16_t> values;
    // Three remaining bytes allow (3 + 1) / 2 = 2 values.
    values.reserve(static_cast<size_t>(available));
    for (int64_t i = 0; i < available; ++i)
        values.push_back(ReadShort());
    return values;
}

std::string TPDFBytesStream::ReadString(int64_t count)
{
    const int64_t available = std::clamp<int64_t>(count, 0, GetRemaining());
    std::string bytes = FData.substr(static_cast<size_t>(FPosition), static_cast<size_t>(available));
    FPosition += available;
    return bytes;
}

void TPDFBytesStream::WriteBigEndian(uint64_t value, int size)
{
    // The highest byte goes first: 0x0102 with size 2 writes 01 at shift 8, then 02 at shift 0.
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        FData += static_cast<char>((value >> shift) & 0xFF);
}

void TPDFBytesStream::WriteByte(uint8_t value) { WriteBigEndian(value, 1); }
// Going through the unsigned type of the same width keeps the bit pattern: -2 is written as FF FE.
void TPDFBytesStream::WriteShort(int16_t value) { WriteBigEndian(static_cast<uint16_t>(value), 2); }
void TPDFBytesStream::WriteUShort(uint16_t value) { WriteBigEndian(value, 2); }
void TPDFBytesStream::WriteInt(int32_t value) { WriteBigEndian(static_cast<uint32_t>(value), 4); }
void TPDFBytesStream::WriteUInt(uint32_t value) { WriteBigEndian(value, 4); }
void TPDFBytesStream::WriteLong(int64_t value) { WriteBigEndian(static_cast<uint64_t>(value), 8); }

void TPDFBytesStream::WriteOffset(uint32_t value, int size)
{
    if (size >= 1 && size <= 4)
        WriteBigEndian(value, size);
}

void TPDFBytesStream::WriteFixed(double value)
{
    // NaN is replaced first because clamp would let it through, and converting it to an integer is
    // undefined. 1.5 becomes 98304.
    double scaled = std::isnan(value) ? 0.0 : std::round(value * 65536.0);
    scaled = std::clamp(scaled, -2147483648.0, 2147483647.0);
    WriteInt(static_cast<int32_t>(scaled));
}

void TPDFBytesStream::WriteArray(std::span<const uint8_t> bytes)
{
    FData.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void TPDFBytesStream::WriteShortArray(std::span<const int16_t> values)
{
    for (int16_t value : values)
        WriteShort(value);
}

void TPDFBytesStream::WriteString(std::string_view bytes)
{
    FData.append(bytes);
}

} // namespace quillan
