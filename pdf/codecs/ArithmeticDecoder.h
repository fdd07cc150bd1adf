#pragma once

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <string_view>
#include <vector>

namespace quillan {

// The adaptive probability state of one context: an index into the probability
// estimation table and the more probable symbol.
struct TArithmeticContext {
    uint8_t FIndex = 0;
    uint8_t FMPS = 0;
};

#if defined(__GNUC__) || defined(__clang__)
#define QUILLAN_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define QUILLAN_ALWAYS_INLINE inline
#endif

// The MQ arithmetic decoder shared by JBIG2 (ITU-T T.88 Annex E) and JPEG 2000 (ISO/IEC
// 15444-1 Annex C), in the software conventions of those annexes. Bytes past the end of the
// data read as 0xFF, which the decoder takes for a marker, so it never walks past the end and
// never fails; callers bound their own loops.
class TArithmeticState {
public:
    TArithmeticState() = default;
    explicit TArithmeticState(std::string_view data) { Start(data); }

    void Start(std::string_view data) { Start(reinterpret_cast<const uint8_t*>(data.data()), data.size()); }
    void Start(const uint8_t* data, size_t size)
    {
        FBegin = data;
        FPointer = data;
        FEnd = data + size;
        FC = uint32_t(Current()) << 16;
        ByteIn();
        FC <<= 7;
        FCT -= 7;
        FA = 0x8000;
    }

    // Runs once per coded decision, so it is inlined into the decoding loops.
    QUILLAN_ALWAYS_INLINE int Decode(TArithmeticContext& context)
    {
        const TQeEntry& entry = QeTable[context.FIndex];
        const uint32_t qe = entry.FQe;
        int decision;
        FA -= qe;
        // The less probable symbol has the lower sub-interval [0, Qe).
        if ((FC >> 16) < qe) {
            if (FA < qe) {
                decision = context.FMPS;
                context.FIndex = entry.FNMPS;
            } else {
                decision = 1 - context.FMPS;
                if (entry.FSwitch)
                    context.FMPS = uint8_t(1 - context.FMPS);
                context.FIndex = entry.FNLPS;
            }
            FA = qe;
        } else {
            FC -= qe << 16;
            if (FA & 0x8000)
                return context.FMPS;
            // The more probable path, with conditional exchange.
            if (FA < qe) {
                decision = 1 - context.FMPS;
                if (entry.FSwitch)
                    context.FMPS = uint8_t(1 - context.FMPS);
                context.FIndex = entry.FNLPS;
            } else {
                decision = context.FMPS;
                context.FIndex = entry.FNMPS;
            }
        }
        do {
            if (FCT == 0)
                ByteIn();
            FA <<= 1;
            FC <<= 1;
            --FCT;
        } while ((FA & 0x8000) == 0);
        return decision;
    }

    // How far the decoder has read into its data.
    size_t GetPosition() const { return size_t(FPointer - FBegin); }

private:
    // The probability estimation table (T.88 Table E.1, the same as 15444-1 Table C.2).
    struct TQeEntry {
        uint16_t FQe;
        uint8_t FNMPS;
        uint8_t FNLPS;
        uint8_t FSwitch;
    };
    static const TQeEntry QeTable[47];

    uint8_t Current() const { return FPointer < FEnd ? *FPointer : 0xFF; }
    void ByteIn()
    {
        if (Current() == 0xFF) {
            // Compared as a distance: empty data have no pointer, and null + 1 is undefined.
            const uint8_t next = FEnd - FPointer > 1 ? FPointer[1] : 0xFF;
            if (next > 0x8F) {
                // A marker (or the end of the data): feed 1 bits without moving.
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

    const uint8_t* FBegin = nullptr;
    const uint8_t* FPointer = nullptr;
    const uint8_t* FEnd = nullptr;
    uint32_t FC = 0;
    uint32_t FA = 0;
    int FCT = 0;
};

// The contexts of one integer decoding procedure (IAx of T.88 Annex A.2).
class TJBIG2ArithmeticIntContext {
public:
    TJBIG2ArithmeticIntContext() : FContexts(512) {}
    // Decodes one integer; returns false for the out-of-band value.
    bool Decode(TArithmeticState& state, int32_t& value);
    void Reset() { std::fill(FContexts.begin(), FContexts.end(), TArithmeticContext{}); }

private:
    std::vector<TArithmeticContext> FContexts;
};

// The symbol ID decoding procedure (IAID, T.88 Annex A.3) for codes of a given length.
class TJBIG2ArithmeticIdContext {
public:
    explicit TJBIG2ArithmeticIdContext(uint32_t codeLength = 0)
        : FCodeLength(codeLength), FContexts(size_t(1) << codeLength)
    {
    }
    uint32_t Decode(TArithmeticState& state);

private:
    uint32_t FCodeLength;
    std::vector<TArithmeticContext> FContexts;
};

} // namespace quillan
