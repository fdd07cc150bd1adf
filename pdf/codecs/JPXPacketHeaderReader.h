#pragma once

#include <cstddef>
#include <cstdint>

namespace quillan {

// Bits of packet headers, most significant first; after a 0xFF byte only the seven low bits of
// the next byte carry data. Reading past the end yields zeros and marks the reader exhausted.
class TJPXPacketHeaderReader {
public:
    void Initialize(const uint8_t* data, size_t size)
    {
        FData = data;
        FSize = size;
        FPosition = 0;
        FBitsLeft = 0;
        FLastWasFF = false;
        FExhausted = false;
    }

    int ReadBit()
    {
        if (FBitsLeft == 0) {
            if (FPosition >= FSize) {
                FExhausted = true;
                return 0;
            }
            FByte = FData[FPosition++];
            FBitsLeft = FLastWasFF ? 7 : 8;
            FLastWasFF = FByte == 0xFF;
        }
        --FBitsLeft;
        return (FByte >> FBitsLeft) & 1;
    }

    uint32_t ReadBits(int count)
    {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i)
            value = (value << 1) | static_cast<uint32_t>(ReadBit());
        return value;
    }

    // Ends a header: the rest of the byte is padding, and a header never ends on 0xFF, so the
    // byte after one belongs to it too.
    void AlignToByte()
    {
        FBitsLeft = 0;
        if (FLastWasFF) {
            if (FPosition < FSize)
                ++FPosition;
            FLastWasFF = false;
        }
    }

    size_t GetPosition() const { return FPosition; }
    void SetPosition(size_t position)
    {
        FPosition = position < FSize ? position : FSize;
        FBitsLeft = 0;
        FLastWasFF = false;
    }
    size_t GetSize() const { return FSize; }
    const uint8_t* GetData() const { return FData; }
    bool IsExhausted() const { return FExhausted; }

private:
    const uint8_t* FData = nullptr;
    size_t FSize = 0;
    size_t FPosition = 0;
    uint32_t FByte = 0;
    int FBitsLeft = 0;
    bool FLastWasFF = false;
    bool FExhausted = false;
};

} // namespace quillan
