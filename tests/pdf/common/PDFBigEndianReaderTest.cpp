/*
 * Reads short byte strings through TBigEndianReader and checks values, position and failure
 * behaviour. The reader gets its bytes and a callback to run on a short read.
 */
#include "pdf/common/PDFBigEndianReader.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillan {
namespace {

class EShortRead : public std::runtime_error {
public:
    EShortRead() : std::runtime_error("short") {}
};

[[noreturn]] void ThrowShortRead() { throw EShortRead(); }

TEST(BigEndianReader, ReadsIntegersMostSignificantByteFirst)
{
    // The reads take 1 + 2 + 4 + 8 + 1 = 16 bytes, so the last one ends exactly at the end.
    TBigEndianReader reader(std::string_view("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B\x0C\x0D\x0E\x0F\xFF", 16),
                            ThrowShortRead);
    EXPECT_EQ(reader.ReadUInt8(), 0x01u);
    EXPECT_EQ(reader.ReadUInt16(), 0x0203u);
    EXPECT_EQ(reader.ReadUInt32(), 0x04050607u);
    EXPECT_EQ(reader.ReadUInt64(), 0x08090A0B0C0D0E0Full);
    EXPECT_EQ(reader.ReadInt8(), -1);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(BigEndianReader, AShortReadRaisesTheFormatsErrorAndMovesNothing)
{
    // After the skip two bytes remain, so reads of 4 and 3 bytes fail; Seek(4) lies past the
    // length of 3.
    TBigEndianReader reader(std::string_view("\x01\x02\x03", 3), ThrowShortRead);
    reader.Skip(1);
    EXPECT_THROW(reader.ReadUInt32(), EShortRead);
    EXPECT_THROW(reader.ReadBytes(3), EShortRead);
    EXPECT_THROW(reader.Seek(4), EShortRead);
    EXPECT_EQ(reader.GetPosition(), 1u);
    EXPECT_EQ(reader.ReadBytes(2), "\x02\x03");
}

TEST(BigEndianReader, AHandlerThatReturnsStillStopsTheRead)
{
    // A handler that does not throw leaves it to the reader to raise EPDFException.
    TBigEndianReader reader(std::string_view("\x01", 1), [] {});
    EXPECT_THROW(reader.ReadUInt16(), EPDFException);
}

} // namespace
} // namespace quillan
