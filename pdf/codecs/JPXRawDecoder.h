/*
 * Hands out single bits, most significant first, from a byte range it does not own, once
 * Initialize has set that range.
 */
#pragma once

#include <cstddef>
#include <cstdint>

namespace quillan {

// Raw (bypassed) bits of the lazy coding mode, with the bit stuffed after every 0xFF skipped.
class TJPXRawDecoder {
public:
    void Initialize(const uint8_t* data, size_t size)
    {
        FPointer = data;
        FEnd = data + size;
        FByte = 0;
        FCT = 0;
    }

    int Decode()
    {
        if (FCT == 0) {
            if (FByte == 0xFF) {
                const uint8_t next = FPointer < FEnd ? *FPointer : 0xFF;
                // Above 0x8F the next byte is a marker or the end of the data: the pointer and
                // FByte stay as they are, so Decode gives ones from here on.
                if (next > 0x8F) {
                    FCT = 8;
                } else {
                    FByte = next;
                    ++FPointer;
                    FCT = 7;
                }
            } else {
                FByte = FPointer < FEnd ? *FPointer++ : 0xFF;
                FCT = 8;
            }
        }
        --FCT;
        return (FByte >> FCT) & 1;
    }

private:
    const uint8_t* FPointer = nullptr;
    const uint8_t* FEnd = nullptr;
    uint32_t FByte = 0;
    int FCT = 0;
};

} // namespace quillan
