#pragma once

#include "PDFExceptions.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillan {

// Big-endian integers and byte runs read from a byte range, for the binary formats the codecs
// decode. In those formats a read past the end always means damaged data, so it calls the
// handler the reader was made with, which throws the error of the format being read.
class TBigEndianReader {
public:
    using TShortReadHandler = void (*)();

    TBigEndianReader(std::string_view data, TShortReadHandler onShortRead) : FData(data), FOnShortRead(onShortRead) {}

    size_t GetPosition() const { return FPosition; }
    size_t GetSize() const { return FData.size(); }
    size_t GetRemaining() const { return FData.size() - FPosition; }
    bool AtEnd() const { return FPosition >= FData.size(); }
    std::string_view GetData() const { return FData; }
    // The data from the current byte on.
    std::string_view GetRest() const { return FData.substr(FPosition); }

    void Seek(size_t position)
    {
        if (position > FData.size())
            ShortRead();
        FPosition = position;
    }
    void Skip(size_t count)
    {
        Require(count);
        FPosition += count;
    }
    std::string_view ReadBytes(size_t count)
    {
        Require(count);
        FPosition += count;
        return FData.substr(FPosition - count, count);
    }

    uint8_t ReadUInt8() { return static_cast<uint8_t>(Read(1)); }
    uint16_t ReadUInt16() { return static_cast<uint16_t>(Read(2)); }
    uint32_t ReadUInt32() { return static_cast<uint32_t>(Read(4)); }
    uint64_t ReadUInt64() { return Read(8); }
    int8_t ReadInt8() { return static_cast<int8_t>(ReadUInt8()); }
    int32_t ReadInt32() { return static_cast<int32_t>(ReadUInt32()); }

protected:
    void Require(size_t count) const
    {
        if (GetRemaining() < count)
            ShortRead();
    }
    uint64_t Read(size_t count)
    {
        Require(count);
        uint64_t value = 0;
        for (size_t i = 0; i < count; ++i)
            value = (value << 8) | static_cast<uint8_t>(FData[FPosition + i]);
        FPosition += count;
        return value;
    }

    std::string_view FData;
    size_t FPosition = 0;

private:
    [[noreturn]] void ShortRead() const
    {
        FOnShortRead();
        throw EPDFException(); // a handler that returned: still never read past the end
    }

    TShortReadHandler FOnShortRead;
};

} // namespace quillan
