#pragma once

#include <cstddef>
#include <cstdint>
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
    uint8_t ByteAt(size_t index) const { return index < FLength ? FData[index] : 0xFF; }
    void ByteIn();

    const uint8_t* FData = nullptr;
    size_t FLength = 0;
    size_t FPosition = 0;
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
