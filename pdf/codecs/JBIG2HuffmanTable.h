#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quillan {

class TJBIG2StreamReader;

// One line of a Huffman table: a prefix of FPrefixLength bits followed by FRangeLength
// bits added to FRangeLow (subtracted from it for the lower range line).
struct TJBIG2HuffmanLine {
    int32_t FPrefixLength = 0;
    int32_t FRangeLength = 0;
    int32_t FRangeLow = 0;
    bool FLowerRange = false;
    bool FOutOfBand = false;
};

// A Huffman table of ITU-T T.88 (Annex B): one of the standard tables B.1 to B.15, a
// table segment's custom table, or a text region's symbol ID table. Codes are assigned
// to the lines as the standard's canonical assignment prescribes.
class TJBIG2HuffmanTable {
public:
    explicit TJBIG2HuffmanTable(std::vector<TJBIG2HuffmanLine> lines);

    // The standard table B.index (1..15).
    static const TJBIG2HuffmanTable& Standard(int index);
    // Reads a table segment's data (its flags, bounds and lines).
    static TJBIG2HuffmanTable ReadCustom(std::string_view data);

    // Decodes one value; returns false for the out-of-band value.
    bool Decode(TJBIG2StreamReader& reader, int32_t& value) const;

    const std::vector<TJBIG2HuffmanLine>& GetLines() const { return FLines; }

private:
    std::vector<TJBIG2HuffmanLine> FLines;
    int32_t FMaxLength = 0;
    // Per code length: the first code, and where its lines start in FOrder.
    std::vector<uint32_t> FFirstCode;
    std::vector<uint32_t> FCount;
    std::vector<uint32_t> FOffset;
    std::vector<uint32_t> FOrder;
};

} // namespace quillan
