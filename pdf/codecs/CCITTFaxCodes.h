#pragma once

#include <array>
#include <cstdint>

namespace quillan {

// One entry of a run-length lookup table, indexed by the next 13 bits of the data.
struct TPDFCCITTFaxCodeEntry {
    // The run length; -1 for the end-of-line code; -2 where no code starts with these bits.
    int16_t FRunLength = -2;
    // How many of the 13 bits the code takes (0 for no code).
    uint8_t FLength = 0;
};

// The modified Huffman codes of the fax standards (terminating, make-up and the extended
// make-up codes shared by both colours, plus the end-of-line code), arranged for decoding
// 13 bits at a time instead of walking a tree bit by bit.
class TPDFCCITTFaxCodeTable {
public:
    static constexpr int LookupBits = 13;

    static const TPDFCCITTFaxCodeTable& White();
    static const TPDFCCITTFaxCodeTable& Black();

    const TPDFCCITTFaxCodeEntry& Lookup(uint32_t bits13) const { return FEntries[bits13]; }
    // How many leading bits of bits13 lead somewhere in the code tree: the decoding of an
    // invalid code fails at the bit after them.
    int ValidPrefixLength(uint32_t bits13) const;

private:
    explicit TPDFCCITTFaxCodeTable(bool black);
    void Add(const char* code, int runLength);

    std::array<TPDFCCITTFaxCodeEntry, 1 << LookupBits> FEntries{};
    // FPrefixes[n] holds, bit per value, which n-bit strings begin some code.
    std::array<std::array<uint64_t, (1 << LookupBits) / 64 + 1>, LookupBits + 1> FPrefixes{};
};

} // namespace quillan
