#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__GNUC__) || defined(__clang__)
#define JPX_ALWAYS_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define JPX_ALWAYS_INLINE __forceinline
#else
#define JPX_ALWAYS_INLINE inline
#endif

namespace quillan {

// One row of the arithmetic coder's probability estimation table.
struct TJPXMQState {
    uint16_t Qe;
    uint8_t NextMPS;
    uint8_t NextLPS;
    uint8_t Switch;
};

extern const TJPXMQState JPXMQStates[47];

// The adaptive state of one coding context.
struct TJPXMQContext {
    uint8_t Index = 0;
    uint8_t MPS = 0;
};

// The MQ arithmetic decoder over one codeword segment. Bytes beyond the segment read as 0xFF,
// which the decoder treats as a marker and so never walks past the end.
class TJPXMQDecoder {
public:
    void Initialize(const uint8_t* data, size_t size)
    {
        FPointer = data;
        FEnd = data + size;
        FC = uint32_t(Current()) << 16;
        ByteIn();
        FC <<= 7;
        FCT -= 7;
        FA = 0x8000;
    }

    // Inlined into the coding passes: it runs once per coded decision.
    JPX_ALWAYS_INLINE int Decode(TJPXMQContext& context)
    {
        const TJPXMQState& state = JPXMQStates[context.Index];
        const uint32_t qe = state.Qe;
        int decision;
        FA -= qe;
        if ((FC >> 16) < qe) {
            // Lower sub-interval: the LPS unless the intervals were exchanged.
            if (FA < qe) {
                decision = context.MPS;
                context.Index = state.NextMPS;
            } else {
                decision = 1 - context.MPS;
                if (state.Switch)
                    context.MPS = static_cast<uint8_t>(1 - context.MPS);
                context.Index = state.NextLPS;
            }
            FA = qe;
            Renormalize();
        } else {
            FC -= qe << 16;
            if ((FA & 0x8000) == 0) {
                if (FA < qe) {
                    decision = 1 - context.MPS;
                    if (state.Switch)
                        context.MPS = static_cast<uint8_t>(1 - context.MPS);
                    context.Index = state.NextLPS;
                } else {
                    decision = context.MPS;
                    context.Index = state.NextMPS;
                }
                Renormalize();
            } else {
                decision = context.MPS;
            }
        }
        return decision;
    }

private:
    uint8_t Current() const { return FPointer < FEnd ? *FPointer : 0xFF; }

    void ByteIn()
    {
        if (Current() == 0xFF) {
            const uint8_t next = FPointer + 1 < FEnd ? FPointer[1] : 0xFF;
            if (next > 0x8F) {
                FC += 0xFF00;
                FCT = 8;
            } else {
                ++FPointer;
                FC += uint32_t(*FPointer) << 9;
                FCT = 7;
            }
        } else {
            ++FPointer;
            FC += uint32_t(Current()) << 8;
            FCT = 8;
        }
    }

    void Renormalize()
    {
        do {
            if (FCT == 0)
                ByteIn();
            FA <<= 1;
            FC <<= 1;
            --FCT;
        } while ((FA & 0x8000) == 0);
    }

    const uint8_t* FPointer = nullptr;
    const uint8_t* FEnd = nullptr;
    uint32_t FA = 0;
    uint32_t FC = 0;
    int FCT = 0;
};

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
