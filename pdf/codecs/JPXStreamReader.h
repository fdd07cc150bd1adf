/*
 * Walks a byte range that it does not own and that must outlive it. One position, kept between 0
 * and the size, is shared by the reads, Seek and Skip. The plain reads report the end as -1, while
 * the checked ones go through Require, which throws before the position moves.
 */
#pragma once

#include "pdf/codecs/JPXException.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillan {

// Big-endian reader over a byte range. Integer reads that start at the end of the data give -1;
// the checked variants throw instead, for places where a short read means a damaged stream.
class TBigEndianStreamReader {
public:
    TBigEndianStreamReader() = default;
    explicit TBigEndianStreamReader(std::string_view data)
        : FData(reinterpret_cast<const uint8_t*>(data.data())), FSize(data.size())
    {
    }
    TBigEndianStreamReader(const uint8_t* data, size_t size) : FData(data), FSize(size) {}

    size_t GetPosition() const { return FPosition; }
    size_t GetSize() const { return FSize; }
    size_t GetRemaining() const { return FPosition < FSize ? FSize - FPosition : 0; }
    bool AtEnd() const { return FPosition >= FSize; }
    const uint8_t* GetData() const { return FData; }
    const uint8_t* GetCurrent() const { return FData + (FPosition < FSize ? FPosition : FSize); }

    void Seek(size_t position) { FPosition = position < FSize ? position : FSize; }
    // Comparing with the remaining count, not with FPosition + count, keeps a huge count from
    // wrapping round.
    void Skip(size_t count) { FPosition = count < GetRemaining() ? FPosition + count : FSize; }

    int32_t ReadByte() { return FPosition < FSize ? FData[FPosition++] : -1; }
    int32_t ReadWord()
    {
        if (FPosition >= FSize)
            return -1;
        // A word cut off by the end is filled up with zeros: a lone last byte 0x12 gives 0x1200,
        // not -1.
        uint32_t value = 0;
        for (int i = 0; i < 2; ++i)
            value = (value << 8) | (FPosition < FSize ? FData[FPosition++] : 0);
        return static_cast<int32_t>(value);
    }
    // The 64-bit result keeps the value 0xFFFFFFFF apart from the -1 that marks the end.
    int64_t ReadCardinal()
    {
        if (FPosition >= FSize)
            return -1;
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value = (value << 8) | (FPosition < FSize ? FData[FPosition++] : 0);
        return value;
    }

    uint8_t ReadByteChecked()
    {
        Require(1);
        return FData[FPosition++];
    }
    uint16_t ReadWordChecked()
    {
        Require(2);
        uint16_t value = static_cast<uint16_t>((FData[FPosition] << 8) | FData[FPosition + 1]);
        FPosition += 2;
        return value;
    }
    uint32_t ReadCardinalChecked()
    {
        Require(4);
        uint32_t value = (uint32_t(FData[FPosition]) << 24) | (uint32_t(FData[FPosition + 1]) << 16) |
                         (uint32_t(FData[FPosition + 2]) << 8) | FData[FPosition + 3];
        FPosition += 4;
        return value;
    }
    uint64_t ReadInt64Checked()
    {
        // Two statements, because the order of two calls within one expression is unspecified.
        // With 4 to 7 bytes left, the first half is consumed before the second throws.
        uint64_t high = ReadCardinalChecked();
        return (high << 32) | ReadCardinalChecked();
    }

private:
    void Require(size_t count) const
    {
        if (GetRemaining() < count)
            throw EJPXException();
    }

    const uint8_t* FData = nullptr;
    size_t FSize = 0;
    size_t FPosition = 0;
};

} // namespace quillan
