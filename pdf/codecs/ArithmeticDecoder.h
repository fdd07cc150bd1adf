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

// The MQ arithmetic decoder of ITU-T T.88 Annex E (the same coder as JPEG 2000's), in
// the software conventions of that annex. Bytes past the end of the data read as 0xFF,
// so the decoder itself never fails; callers bound their own loops.
class TArithmeticState {
public:
    TArithmeticState() = default;
    explicit TArithmeticState(std::string_view data) { Start(data); }

    void Start(std::string_view data);
    int Decode(TArithmeticContext& context);
    // How far the decoder has read into its data.
    size_t GetPosition() const { return FPosition; }

private:
    // The probability estimation table (T.88 Table E.1).
    struct TQeEntry {
        uint16_t FQe;
        uint8_t FNMPS;
        uint8_t FNLPS;
        uint8_t FSwitch;
    };
    static const TQeEntry QeTable[47];

    uint8_t ByteAt(size_t index) const { return index < FLength ? FData[index] : 0xFF; }
    void ByteIn();

    const uint8_t* FData = nullptr;
    size_t FLength = 0;
    size_t FPosition = 0;
    uint32_t FC = 0;
    uint32_t FA = 0;
    int FCT = 0;
};

inline int TArithmeticState::Decode(TArithmeticContext& context)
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
