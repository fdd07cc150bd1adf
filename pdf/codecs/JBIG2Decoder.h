#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "pdf/codecs/ArithmeticDecoder.h"
#include "pdf/codecs/CodecException.h"

namespace quillan {

// Bounds the work one page may cause: every pixel decoded or placed is paid for, so that
// damaged sizes and counts (the arithmetic decoder never runs out of data) cannot keep
// the decoder busy for long.
//
// 2^28 units a page: a letter page at 1200 dpi coded as one generic region costs about
// 1.7e8 (its 1.35e8 pixels, the rows, the page bitmap and the composition), which leaves
// room for the symbols and text of real pages; and since no unit takes more than a few
// nanoseconds, damaged data stops within a second or two.
class TJBIG2WorkBudget {
public:
    explicit TJBIG2WorkBudget(uint64_t units = uint64_t(1) << 28) : FRemaining(units) {}
    void Spend(uint64_t units)
    {
        if (units > FRemaining)
            throw ECodecException("JBIG2 data: too much work for one page");
        FRemaining -= units;
    }
    // Once the page's size is known: real pages do a small multiple of their area in work
    // (regions, refinements, symbols and their placement), so a small page whose damaged
    // segments would spend the whole budget stops long before it.
    void LimitToPage(uint64_t width, uint64_t height)
    {
        // An area past what remains cannot limit anything (and its multiple could overflow).
        const uint64_t area = std::min(width * height, FRemaining);
        FRemaining = std::min(FRemaining, std::max(MinPageLimit, area * PageAreaShare));
    }

private:
    static constexpr uint64_t PageAreaShare = 16;
    // Enough for the symbol dictionaries a small image may share with the pages of a book.
    static constexpr uint64_t MinPageLimit = uint64_t(1) << 24;

    uint64_t FRemaining;
};

// The work of decoding a generic region of width x height pixels: each pixel, and each row,
// whose setup costs about as much as eight pixels (which tells in regions a few pixels
// wide). Negative sizes cost more than any budget holds.
inline uint64_t JBIG2GenericRegionWork(int64_t width, int64_t height)
{
    if (width == 0 || height == 0)
        return 0;
    if (width < 0 || height < 0 || width > INT32_MAX || height > INT32_MAX)
        return UINT64_MAX;
    return (uint64_t(width) + 8) * uint64_t(height);
}

// The arithmetic decoder of one segment with every context its decoding procedures use.
class TJBIG2Decoder {
public:
    explicit TJBIG2Decoder(std::string_view data) : FArithState(data), FGb(1 << 16), FGr(1 << 13) {}

    // Makes the symbol ID contexts for IDs over symbolCount symbols.
    void SetSymbolCount(uint64_t symbolCount);
    uint32_t GetIdLength() const { return FIdLength; }

    TArithmeticState FArithState;
    std::vector<TArithmeticContext> FGb;
    std::vector<TArithmeticContext> FGr;
    TJBIG2ArithmeticIdContext FIaid;
    uint32_t FIdLength = 0;
    TJBIG2ArithmeticIntContext FIardw, FIardh, FIardx, FIardy, FIadh, FIadw, FIaex, FIaai, FIadt, FIafs, FIads,
        FIait, FIari;
};

// The least k with 2^k >= count (0 for 0 or 1).
inline uint32_t JBIG2CodeLength(uint64_t count)
{
    uint32_t length = 0;
    while ((uint64_t(1) << length) < count)
        ++length;
    return length;
}

inline void TJBIG2Decoder::SetSymbolCount(uint64_t symbolCount)
{
    FIdLength = JBIG2CodeLength(symbolCount);
    if (FIdLength > 24)
        throw ECodecException("JBIG2 data: too many symbols");
    FIaid = TJBIG2ArithmeticIdContext(FIdLength);
}

} // namespace quillan
