/*
 * Builds canonical Huffman tables and decodes integers with them. The lines come from the built-in
 * standard tables, from a table segment read by ReadCustom, or straight from a caller, and they
 * all pass through the constructor, which checks them and derives the per-length arrays. Decode
 * then needs just those arrays: it extends a code bit by bit, finds the line it belongs to, and
 * reads the extra bits that select a value within that line's range. A table is not changed by
 * decoding, so one instance can serve many readers.
 */
#include "pdf/codecs/JBIG2HuffmanTable.h"

#include <algorithm>
#include <array>

#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2StreamReader.h"

namespace quillan {

namespace {

enum TLineKind : uint8_t { lkNormal, lkLower, lkOutOfBand };

// Compact form of TJBIG2HuffmanLine for the constants below; Standard turns FKind into the two
// flags. FRangeLow needs 32 bits, as B.1 already reaches 65808.
struct TStandardLine {
    int16_t FPrefixLength;
    int16_t FRangeLength;
    int32_t FRangeLow;
    TLineKind FKind;
};

// The standard tables of T.88 Annex B. The last range line of each table covers all
// larger values (its range length is 32); a lower range line covers all smaller ones.
const std::vector<TStandardLine> StandardLines[15] = {
    // B.1
    {{1, 4, 0, lkNormal}, {2, 8, 16, lkNormal}, {3, 16, 272, lkNormal}, {3, 32, 65808, lkNormal}},
    // B.2
    {{1, 0, 0, lkNormal}, {2, 0, 1, lkNormal}, {3, 0, 2, lkNormal}, {4, 3, 3, lkNormal}, {5, 6, 11, lkNormal},
     {6, 32, 75, lkNormal}, {6, 0, 0, lkOutOfBand}},
    // B.3
    {{8, 8, -256, lkNormal}, {1, 0, 0, lkNormal}, {2, 0, 1, lkNormal}, {3, 0, 2, lkNormal}, {4, 3, 3, lkNormal},
     {5, 6, 11, lkNormal}, {8, 32, -257, lkLower}, {7, 32, 75, lkNormal}, {6, 0, 0, lkOutOfBand}},
    // B.4
    {{1, 0, 1, lkNormal}, {2, 0, 2, lkNormal}, {3, 0, 3, lkNormal}, {4, 3, 4, lkNormal}, {5, 6, 12, lkNormal},
     {5, 32, 76, lkNormal}},
    // B.5
    {{7, 8, -255, lkNormal}, {1, 0, 1, lkNormal}, {2, 0, 2, lkNormal}, {3, 0, 3, lkNormal}, {4, 3, 4, lkNormal},
     {5, 6, 12, lkNormal}, {7, 32, -256, lkLower}, {6, 32, 76, lkNormal}},
    // B.6
    {{5, 10, -2048, lkNormal}, {4, 9, -1024, lkNormal}, {4, 8, -512, lkNormal}, {4, 7, -256, lkNormal},
     {5, 6, -128, lkNormal}, {5, 5, -64, lkNormal}, {4, 5, -32, lkNormal}, {2, 7, 0, lkNormal},
     {3, 7, 128, lkNormal}, {3, 8, 256, lkNormal}, {4, 9, 512, lkNormal}, {4, 10, 1024, lkNormal},
     {6, 32, -2049, lkLower}, {6, 32, 2048, lkNormal}},
    // B.7
    {{4, 9, -1024, lkNormal}, {3, 8, -512, lkNormal}, {4, 7, -256, lkNormal}, {5, 6, -128, lkNormal},
     {5, 5, -64, lkNormal}, {4, 5, -32, lkNormal}, {4, 5, 0, lkNormal}, {5, 5, 32, lkNormal},
     {5, 6, 64, lkNormal}, {4, 7, 128, lkNormal}, {3, 8, 256, lkNormal}, {3, 9, 512, lkNormal},
     {3, 10, 1024, lkNormal}, {5, 32, -1025, lkLower}, {5, 32, 2048, lkNormal}},
    // B.8
    {{8, 3, -15, lkNormal}, {9, 1, -7, lkNormal}, {8, 1, -5, lkNormal}, {9, 0, -3, lkNormal}, {7, 0, -2, lkNormal},
     {4, 0, -1, lkNormal}, {2, 1, 0, lkNormal}, {5, 0, 2, lkNormal}, {6, 0, 3, lkNormal}, {3, 4, 4, lkNormal},
     {6, 1, 20, lkNormal}, {4, 4, 22, lkNormal}, {4, 5, 38, lkNormal}, {5, 6, 70, lkNormal}, {5, 7, 134, lkNormal},
     {6, 7, 262, lkNormal}, {7, 8, 390, lkNormal}, {6, 10, 646, lkNormal}, {9, 32, -16, lkLower},
     {9, 32, 1670, lkNormal}, {2, 0, 0, lkOutOfBand}},
    // B.9
    {{8, 4, -31, lkNormal}, {9, 2, -15, lkNormal}, {8, 2, -11, lkNormal}, {9, 1, -7, lkNormal}, {7, 1, -5, lkNormal},
     {4, 1, -3, lkNormal}, {3, 1, -1, lkNormal}, {3, 1, 1, lkNormal}, {5, 1, 3, lkNormal}, {6, 1, 5, lkNormal},
     {3, 5, 7, lkNormal}, {6, 2, 39, lkNormal}, {4, 5, 43, lkNormal}, {4, 6, 75, lkNormal}, {5, 7, 139, lkNormal},
     {5, 8, 267, lkNormal}, {6, 8, 523, lkNormal}, {7, 9, 779, lkNormal}, {6, 11, 1291, lkNormal},
     {9, 32, -32, lkLower}, {9, 32, 3339, lkNormal}, {2, 0, 0, lkOutOfBand}},
    // B.10
    {{7, 4, -21, lkNormal}, {8, 0, -5, lkNormal}, {7, 0, -4, lkNormal}, {5, 0, -3, lkNormal}, {2, 2, -2, lkNormal},
     {5, 0, 2, lkNormal}, {6, 0, 3, lkNormal}, {7, 0, 4, lkNormal}, {8, 0, 5, lkNormal}, {2, 6, 6, lkNormal},
     {5, 5, 70, lkNormal}, {6, 5, 102, lkNormal}, {6, 6, 134, lkNormal}, {6, 7, 198, lkNormal},
     {6, 8, 326, lkNormal}, {6, 9, 582, lkNormal}, {6, 10, 1094, lkNormal}, {7, 11, 2118, lkNormal},
     {8, 32, -22, lkLower}, {8, 32, 4166, lkNormal}, {2, 0, 0, lkOutOfBand}},
    // B.11
    {{1, 0, 1, lkNormal}, {2, 1, 2, lkNormal}, {4, 0, 4, lkNormal}, {4, 1, 5, lkNormal}, {5, 1, 7, lkNormal},
     {5, 2, 9, lkNormal}, {6, 2, 13, lkNormal}, {7, 2, 17, lkNormal}, {7, 3, 21, lkNormal}, {7, 4, 29, lkNormal},
     {7, 5, 45, lkNormal}, {7, 6, 77, lkNormal}, {7, 32, 141, lkNormal}},
    // B.12
    {{1, 0, 1, lkNormal}, {2, 0, 2, lkNormal}, {3, 1, 3, lkNormal}, {5, 0, 5, lkNormal}, {5, 1, 6, lkNormal},
     {6, 1, 8, lkNormal}, {7, 0, 10, lkNormal}, {7, 1, 11, lkNormal}, {7, 2, 13, lkNormal}, {7, 3, 17, lkNormal},
     {7, 4, 25, lkNormal}, {8, 5, 41, lkNormal}, {8, 32, 73, lkNormal}},
    // B.13
    {{1, 0, 1, lkNormal}, {3, 0, 2, lkNormal}, {4, 0, 3, lkNormal}, {5, 0, 4, lkNormal}, {4, 1, 5, lkNormal},
     {3, 3, 7, lkNormal}, {6, 1, 15, lkNormal}, {6, 2, 17, lkNormal}, {6, 3, 21, lkNormal}, {6, 4, 29, lkNormal},
     {6, 5, 45, lkNormal}, {7, 6, 77, lkNormal}, {7, 32, 141, lkNormal}},
    // B.14
    {{3, 0, -2, lkNormal}, {3, 0, -1, lkNormal}, {1, 0, 0, lkNormal}, {3, 0, 1, lkNormal}, {3, 0, 2, lkNormal}},
    // B.15
    {{7, 4, -24, lkNormal}, {6, 2, -8, lkNormal}, {5, 1, -4, lkNormal}, {4, 0, -2, lkNormal}, {3, 0, -1, lkNormal},
     {1, 0, 0, lkNormal}, {3, 0, 1, lkNormal}, {4, 0, 2, lkNormal}, {5, 1, 3, lkNormal}, {6, 2, 5, lkNormal},
     {7, 4, 9, lkNormal}, {7, 32, -25, lkLower}, {7, 32, 25, lkNormal}},
};

// Codes are held in uint32_t, so a longer prefix would not fit.
constexpr int32_t MaxPrefixLength = 32;
// A line of range length 0 covers a single value, so widely spaced bounds could otherwise ask for
// billions of lines.
constexpr size_t MaxCustomLines = 1 << 16;

} // namespace

// Counts the codes of each length, works out the first code of each length, then lists the line
// indexes grouped by length. Raises ECodecException for lengths out of range or for more codes
// than the lengths allow. Lines with prefix length 0 stay in FLines but get no code.
TJBIG2HuffmanTable::TJBIG2HuffmanTable(std::vector<TJBIG2HuffmanLine> lines) : FLines(std::move(lines))
{
    for (const TJBIG2HuffmanLine& line : FLines) {
        if (line.FPrefixLength < 0 || line.FPrefixLength > MaxPrefixLength || line.FRangeLength < 0 ||
            line.FRangeLength > 32)
            throw ECodecException("JBIG2 data: Huffman table line out of range");
        FMaxLength = std::max(FMaxLength, line.FPrefixLength);
    }
    // Canonical codes: by length, and in table order within a length.
    FFirstCode.assign(size_t(FMaxLength) + 1, 0);
    FCount.assign(size_t(FMaxLength) + 1, 0);
    FOffset.assign(size_t(FMaxLength) + 1, 0);
    for (const TJBIG2HuffmanLine& line : FLines) {
        if (line.FPrefixLength > 0)
            ++FCount[size_t(line.FPrefixLength)];
    }
    // 64 bits wide because at length 32 the check below compares against 2^32.
    uint64_t code = 0;
    uint32_t offset = 0;
    for (int32_t length = 1; length <= FMaxLength; ++length) {
        // The first code of a length follows the last code of the length before, with a 0 bit
        // appended. For B.1, with lengths 1, 2, 3, 3, the first codes are 0, 10 and 110 in binary;
        // the two codes of length 3 are 110 and 111, and 6 + 2 = 8 just fits.
        code = (code + FCount[size_t(length) - 1] * (length > 1 ? 1u : 0u)) << 1;
        if (length == 1)
            code = 0;
        FFirstCode[size_t(length)] = uint32_t(code);
        FOffset[size_t(length)] = offset;
        offset += FCount[size_t(length)];
        // More codes of a length than it has room for: the table cannot be decoded.
        if (code + FCount[size_t(length)] > (uint64_t(1) << length))
            throw ECodecException("JBIG2 data: Huffman table over-subscribed");
    }
    FOrder.resize(offset);
    // A copy that moves on as slots are filled; FOffset itself must stay intact for Decode.
    std::vector<uint32_t> fill(FOffset);
    // Walking the lines in table order gives equal lengths ascending codes. B.14 has lengths 3, 3,
    // 1, 3, 3, so FOrder becomes 2, 0, 1, 3, 4: value 0 gets code 0 and value -2 gets 100.
    for (size_t i = 0; i < FLines.size(); ++i) {
        const int32_t length = FLines[i].FPrefixLength;
        if (length > 0)
            FOrder[fill[size_t(length)]++] = uint32_t(i);
    }
}

// Builds the fifteen tables together on the first call and keeps them, so the reference returned
// stays valid until the program's statics are destroyed. StandardLines is itself filled during
// static initialization, so the first call must come after that.
const TJBIG2HuffmanTable& TJBIG2HuffmanTable::Standard(int index)
{
    static const std::array<TJBIG2HuffmanTable, 15> tables = [] {
        auto make = [](int i) {
            std::vector<TJBIG2HuffmanLine> lines;
            for (const TStandardLine& s : StandardLines[i])
                lines.push_back({s.FPrefixLength, s.FRangeLength, s.FRangeLow, s.FKind == lkLower,
                                 s.FKind == lkOutOfBand});
            return TJBIG2HuffmanTable(std::move(lines));
        };
        return std::array<TJBIG2HuffmanTable, 15>{make(0), make(1),  make(2),  make(3),  make(4),
                                                  make(5), make(6),  make(7),  make(8),  make(9),
                                                  make(10), make(11), make(12), make(13), make(14)};
    }();
    // The index is 1-based like the table names, while the array starts at 0.
    if (index < 1 || index > 15)
        throw ECodecException("JBIG2 data: no such standard Huffman table");
    return tables[size_t(index - 1)];
}

// Reads the lines in the order stored: the normal ones from low up to high, then the lower range,
// the upper range and, if flagged, the out-of-band line. Prefix lengths over 32 are left for the
// constructor to reject.
TJBIG2HuffmanTable TJBIG2HuffmanTable::ReadCustom(std::string_view data)
{
    TJBIG2StreamReader reader(data);
    const uint8_t flags = reader.ReadUInt8();
    const bool outOfBand = flags & 1;
    // Both field widths are 1 to 8 bits. Flags of 0x42 mean 2-bit prefix lengths, 5-bit range
    // lengths and no out-of-band line.
    const int prefixBits = ((flags >> 1) & 7) + 1;
    const int rangeBits = ((flags >> 4) & 7) + 1;
    const int32_t low = reader.ReadInt32();
    const int32_t high = reader.ReadInt32();
    if (low > high)
        throw ECodecException("JBIG2 data: Huffman table bounds reversed");
    std::vector<TJBIG2HuffmanLine> lines;
    // 64 bits wide, since the last step may go past INT32_MAX; inside the loop current is below
    // high, so storing it as int32_t loses nothing.
    int64_t current = low;
    while (current < high) {
        if (lines.size() >= MaxCustomLines)
            throw ECodecException("JBIG2 data: Huffman table too long");
        TJBIG2HuffmanLine line;
        line.FPrefixLength = int32_t(reader.ReadBits(prefixBits));
        line.FRangeLength = int32_t(reader.ReadBits(rangeBits));
        line.FRangeLow = int32_t(current);
        // Must come before the shift below: an 8-bit field can hold 255, and shifting by 64 or
        // more is undefined.
        if (line.FRangeLength > 32)
            throw ECodecException("JBIG2 data: Huffman range too long");
        lines.push_back(line);
        // A line covers 2^FRangeLength values and the next one starts right after: from 0 with
        // range length 4, the next starts at 16.
        current += int64_t(1) << line.FRangeLength;
    }
    TJBIG2HuffmanLine lower;
    lower.FPrefixLength = int32_t(reader.ReadBits(prefixBits));
    lower.FRangeLength = 32;
    // Covers low - 1 and downwards; the test avoids overflow when low is already the smallest
    // int32_t.
    lower.FRangeLow = low == INT32_MIN ? low : low - 1;
    lower.FLowerRange = true;
    lines.push_back(lower);
    TJBIG2HuffmanLine upper;
    upper.FPrefixLength = int32_t(reader.ReadBits(prefixBits));
    upper.FRangeLength = 32;
    upper.FRangeLow = high;
    lines.push_back(upper);
    if (outOfBand) {
        TJBIG2HuffmanLine oob;
        oob.FPrefixLength = int32_t(reader.ReadBits(prefixBits));
        oob.FOutOfBand = true;
        lines.push_back(oob);
    }
    return TJBIG2HuffmanTable(std::move(lines));
}

// Reads a prefix, then the extra bits of its line. With B.1, the bits 10 and then 00000101 select
// the line starting at 16 and give 21. For the out-of-band line value is left untouched, so
// callers must test the result before using it. Running out of data raises an exception.
bool TJBIG2HuffmanTable::Decode(TJBIG2StreamReader& reader, int32_t& value) const
{
    uint32_t code = 0;
    for (int32_t length = 1; length <= FMaxLength; ++length) {
        code = (code << 1) | reader.ReadBit();
        // The subtraction wraps when code is below the first code of this length; the >= test in
        // the condition rules that case out.
        const uint32_t index = code - FFirstCode[size_t(length)];
        if (code >= FFirstCode[size_t(length)] && index < FCount[size_t(length)]) {
            const TJBIG2HuffmanLine& line = FLines[FOrder[FOffset[size_t(length)] + index]];
            if (line.FOutOfBand)
                return false;
            const int64_t offset = line.FRangeLength > 0 ? int64_t(reader.ReadBits(line.FRangeLength)) : 0;
            // The lower range counts downwards: in B.3, an offset of 3 from -257 gives -260. A
            // 32-bit offset can leave the int32_t range, hence the 64-bit sum and the clamp.
            const int64_t result = line.FLowerRange ? int64_t(line.FRangeLow) - offset : int64_t(line.FRangeLow) + offset;
            value = int32_t(std::clamp<int64_t>(result, INT32_MIN + 1, INT32_MAX));
            return true;
        }
    }
    // Reached when no code matches up to the longest length, or at once for a table without codes.
    throw ECodecException("JBIG2 data: invalid Huffman code");
}

} // namespace quillan
