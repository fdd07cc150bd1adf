#include "pdf/codecs/JBIG2HuffmanTable.h"

#include <gtest/gtest.h>

#include "CodecTestSupport.h"

#include <string>

#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2StreamReader.h"

namespace quillan {
namespace {

using codectest::Bits;

// Every standard table is a complete prefix code: its code lengths fill the code space
// exactly (a typing error in a line would break this).
TEST(JBIG2HuffmanTableTest, StandardTablesAreCompletePrefixCodes)
{
    for (int index = 1; index <= 15; ++index) {
        double sum = 0;
        for (const TJBIG2HuffmanLine& line : TJBIG2HuffmanTable::Standard(index).GetLines())
            sum += 1.0 / double(uint64_t(1) << line.FPrefixLength);
        EXPECT_DOUBLE_EQ(sum, 1.0) << "table B." << index;
    }
}

TEST(JBIG2HuffmanTableTest, StandardTablesDecodeRangesAndOutOfBand)
{
    struct TCase {
        int FTable;
        const char* FBits;
        bool FInBand;
        int32_t FValue;
    };
    const TCase cases[] = {
        {1, "0 1111", true, 15},              // first line: 0 + 4 bits
        {1, "10 00000001", true, 17},         // 16 + 8 bits
        {1, "111 00000000000000000000000000000001", true, 65809}, // upper range
        {2, "111111", false, 0},              // out of band
        {2, "11110 000001", true, 12},        // 11 + 6 bits
        {3, "11111111 00000000000000000000000000000011", true, -260}, // lower range
        {15, "0", true, 0},
        {15, "1111100 0000", true, -24},
        {15, "1111110 00000000000000000000000000000000", true, -25}, // lower range
        {8, "01", false, 0},
    };
    for (const TCase& test : cases) {
        const std::string data = Bits(test.FBits);
        TJBIG2StreamReader reader(data);
        int32_t value = 0;
        const bool inBand = TJBIG2HuffmanTable::Standard(test.FTable).Decode(reader, value);
        EXPECT_EQ(inBand, test.FInBand) << "B." << test.FTable << " " << test.FBits;
        if (test.FInBand) {
            EXPECT_EQ(value, test.FValue) << "B." << test.FTable << " " << test.FBits;
        }
    }
}

TEST(JBIG2HuffmanTableTest, CustomTableFromASegment)
{
    // Flags: out of band, 2 prefix bits, 3 range bits; values 0..7 in two lines of
    // range length 2 (prefix lengths 1 and 2), then the lower, upper and out-of-band
    // lines with prefix lengths 3, 0 and 3.
    std::string data;
    data += char(0x01 | (1 << 1) | (2 << 4));
    data += std::string("\x00\x00\x00\x00", 4);
    data += std::string("\x00\x00\x00\x08", 4);
    data += Bits("01 010  10 010  11 00 11");
    const TJBIG2HuffmanTable table = TJBIG2HuffmanTable::ReadCustom(data);
    ASSERT_EQ(table.GetLines().size(), 5u);
    const std::string coded = Bits("0 11  10 01  110 00000000000000000000000000000010  111");
    TJBIG2StreamReader reader(coded);
    int32_t value = 0;
    ASSERT_TRUE(table.Decode(reader, value));
    EXPECT_EQ(value, 3);
    ASSERT_TRUE(table.Decode(reader, value));
    EXPECT_EQ(value, 5);
    ASSERT_TRUE(table.Decode(reader, value));
    EXPECT_EQ(value, -3);
    EXPECT_FALSE(table.Decode(reader, value));
}

TEST(JBIG2HuffmanTableTest, BadTablesAndDataAreErrors)
{
    // Three codes of length 1 cannot exist.
    EXPECT_THROW(TJBIG2HuffmanTable({{1, 0, 0, false, false}, {1, 0, 1, false, false}, {1, 0, 2, false, false}}),
                 ECodecException);
    // Data that end inside a code.
    TJBIG2StreamReader reader{std::string_view()};
    int32_t value = 0;
    EXPECT_THROW(TJBIG2HuffmanTable::Standard(1).Decode(reader, value), ECodecException);
    // A custom table cut off.
    EXPECT_THROW(TJBIG2HuffmanTable::ReadCustom(std::string("\x02\x00\x00", 3)), ECodecException);
}

} // namespace
} // namespace quillan
