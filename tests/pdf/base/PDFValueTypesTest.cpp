/*
 * Pins down exact results for range comparison, numeric helpers, colour conversion, blend-mode
 * lookup and big-endian stream access. Most tests walk a local table of cases, with SCOPED_TRACE
 * adding the row's name or input to a failure message; the checks are EXPECT, so a failing row
 * does not stop the rows after it. Colours and streams are built inside each test, and the
 * blend-mode dictionary is one shared instance used through a const reference. In the stream tests
 * the order of calls matters, because each read starts where the previous one left the position.
 */
#include "pdf/base/PDFBlendMode.h"
#include "pdf/base/PDFBytesStream.h"
#include "pdf/base/PDFColor.h"
#include "pdf/common/PDFGeometry.h"
#include "pdf/base/PDFUtils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace quillan {
namespace {

TEST(Range, InvalidAndSameWithinTolerance)
{
    EXPECT_FALSE(TPDFRange::Invalid().IsValid());
    EXPECT_EQ(TPDFRange::Invalid().Min, PDFInvalidValue);
    EXPECT_TRUE((TPDFRange{0, 1}.IsValid()));
    // A Min equal to PDFInvalidValue does not make a range invalid while Max holds an ordinary
    // number.
    EXPECT_TRUE((TPDFRange{PDFInvalidValue, 5}.IsValid()));
    struct Case {
        const char* name;
        TPDFRange a, b;
        bool same;
    };
    // The tolerance scales with the values. Around 1000 it is about 1e-9, so a difference of 5e-10
    // passes and 5e-9 does not. Around zero it shrinks to nothing, which is why 0 and 1e-300
    // differ.
    const std::vector<Case> cases = {
        {"equal", {0, 255}, {0, 255}, true},
        {"within relative 1e-12", {1000, 255}, {1000 * (1 + 5e-13), 255}, true},
        {"beyond relative 1e-12", {1000, 255}, {1000 * (1 + 5e-12), 255}, false},
        {"zero against tiny", {0, 1}, {1e-300, 1}, false},
        {"other max", {0, 1}, {0, 2}, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(test.a.IsSame(test.b), test.same);
    }
}

// ---- Numbers -----------------------------------------------------------------------------

TEST(Numbers, ConvertToByteRoundsHalfToEvenAndKeepsLowBits)
{
    struct Case {
        double value;
        uint8_t expected;
    };
    // Rounding comes first, then only the low eight bits are kept, with no clamping: 255.5 rounds
    // to 256 and gives 0, -0.7 rounds to -1 and gives 255, 257.5 rounds to 258 and gives 2. Ties
    // go to the even neighbour, so 254.5 stays 254. Callers that want saturation must clip
    // beforehand. Huge, infinite and NaN inputs are expected to give 0.
    const std::vector<Case> cases = {
        {0, 0},       {0.5, 0},       {0.51, 1},     {1.5, 2},    {2.5, 2},    {127.49, 127},
        {128, 128},   {254.5, 254},   {254.51, 255}, {255, 255},  {255.4, 255}, {255.5, 0},
        {255.7, 0},   {-0.5, 0},      {-0.2, 0},     {-0.7, 255}, {-1.5, 254}, {-2.5, 254},
        {256, 0},     {257.5, 2},     {1e300, 0},    {-1e300, 0}, {std::numeric_limits<double>::quiet_NaN(), 0},
        {std::numeric_limits<double>::infinity(), 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(TPDFUtils::ConvertToByte(test.value), test.expected);
    }
}

// Results are not confined to 0..359: 300 is expected as -60 and -60 stays as it is, while -90
// becomes 270. Code that compares rotations must allow for the negative form.
TEST(Numbers, NormalizeRotate)
{
    struct Case {
        int32_t rotate, expected;
    };
    // The extremes show that reduction works over the full int32_t range: 2147483647 = 360·5965232
    // + 127, and the minimum leaves -128, which plus 360 is 232. The minimum is written as a
    // subtraction because 2147483648 does not fit in an int.
    const std::vector<Case> cases = {
        {0, 0},     {90, 90},    {270, 270},  {360, 0},     {450, 90},  {-90, 270},
        {-450, 270}, {720, 0},   {300, -60},  {-60, -60},   {2147483647, 127},
        {-2147483647 - 1, 232},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.rotate);
        EXPECT_EQ(TPDFUtils::NormalizeRotate(test.rotate), test.expected);
    }
}

TEST(Numbers, PDFIsDoubleValid)
{
    struct Case {
        double value;
        bool valid;
    };
    // Just one small neighbourhood is rejected. A factor of 1 ± 1e-13 moves -2147483647 by about
    // 0.0002 and is still invalid, whereas a whole step of 1 either way is valid, as is the
    // positive counterpart.
    const std::vector<Case> cases = {
        {0, true},
        {-2147483647.0, false},
        {-2147483647.0 * (1 + 1e-13), false},
        {-2147483647.0 * (1 - 1e-13), false},
        {-2147483646.0, true},
        {-2147483648.0, true},
        {2147483647.0, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        EXPECT_EQ(PDFIsDoubleValid(test.value), test.valid);
    }
}

// ---- Colours -----------------------------------------------------------------------------

TEST(Color, CMYKInterpolatesTheCornerTable)
{
    struct Case {
        const char* name;
        double c, m, y, k;
        double red, green, blue;
    };
    // Each corner of the table is weighted by the product of c or 1 - c, m or 1 - m, and so on.
    // Red for quarter cyan with half black is 0.375·1 + 0.125·0 + 0.375·0.1373 + 0.125·0 =
    // 0.4264875. Clipping happens before weighting, so (-1, 0, 0, 2) lands exactly on the
    // black-ink corner.
    const std::vector<Case> cases = {
        {"no ink is white", 0, 0, 0, 0, 1, 1, 1},
        {"black ink alone", 0, 0, 0, 1, 0.1373, 0.1216, 0.1255},
        {"cyan", 1, 0, 0, 0, 0, 0.6784, 0.9373},
        {"magenta and yellow", 0, 1, 1, 0, 0.9294, 0.1098, 0.1412},
        {"all four", 1, 1, 1, 1, 0, 0, 0},
        // Half black: the mean of the white and the black-ink corners.
        {"half black", 0, 0, 0, 0.5, 0.56865, 0.5608, 0.56275},
        // Half cyan with full yellow: the mean of the 0010 and 1010 corners.
        {"half cyan, yellow", 0.5, 0, 1, 0, 0.5, 0.8, 0.15685},
        // c = 0.25, k = 0.5: weights 0.375 (0000), 0.125 (1000), 0.375 (0001), 0.125 (1001).
        {"quarter cyan, half black", 0.25, 0, 0, 0.5, 0.4264875, 0.51275, 0.556875},
        {"components out of range are clipped", -1, 0, 0, 2, 0.1373, 0.1216, 0.1255},
        {"not a number counts as no ink", std::nan(""), 0, 0, 0, 1, 1, 1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TPDFPtr<TPDFARGBColor> color = TPDFARGBColor::CreateFromCMYK(test.c, test.m, test.y, test.k);
        // The channels are weighted sums of doubles, so they are compared with a tolerance instead
        // of exactly.
        EXPECT_NEAR(color->FRed, test.red, 1e-9);
        EXPECT_NEAR(color->FGreen, test.green, 1e-9);
        EXPECT_NEAR(color->FBlue, test.blue, 1e-9);
        // Alpha is on a 0..255 scale while the three colour channels run from 0 to 1.
        EXPECT_EQ(color->FAlpha, 255);
    }
}

TEST(Color, ARGBFromComponentCount)
{
    struct Case {
        const char* name;
        std::vector<double> components;
        double red, green, blue;
    };
    // The number of components alone selects the colour model: one is grey, three RGB, four CMYK,
    // and the other counts tried here fall back to black. The CMYK row must agree with the
    // half-black row of the interpolation test.
    const std::vector<Case> cases = {
        {"none is black", {}, 0, 0, 0},
        {"grey", {0.25}, 0.25, 0.25, 0.25},
        {"two is black", {0.5, 0.5}, 0, 0, 0},
        {"rgb", {0.1, 0.2, 0.3}, 0.1, 0.2, 0.3},
        {"rgb clipped", {-0.5, 1.5, 0.3}, 0, 1, 0.3},
        {"cmyk", {0, 0, 0, 0.5}, 0.56865, 0.5608, 0.56275},
        {"five is black", {1, 1, 1, 1, 1}, 0, 0, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const TPDFColor source(test.components);
        const TPDFARGBColor color(source);
        EXPECT_NEAR(color.FRed, test.red, 1e-9);
        EXPECT_NEAR(color.FGreen, test.green, 1e-9);
        EXPECT_NEAR(color.FBlue, test.blue, 1e-9);
        EXPECT_EQ(color.FAlpha, 255);
    }
}

TEST(Color, CopyHoldsTheSamePatternWithItsOwnCount)
{
    // The pattern is held through the base pointer type; a plain colour serves here because only
    // its identity and reference count matter.
    const TPDFPtr<TPDFReferencedObject> pattern = MakePDF<TPDFColor>();
    const TPDFPtr<TPDFColor> original = MakePDF<TPDFColor>(std::vector<double>{0.5, 0.25}, pattern);
    const TPDFPtr<TPDFColor> copy = MakePDF<TPDFColor>(*original);
    EXPECT_EQ(copy->FComponents, original->FComponents);
    EXPECT_EQ(copy->FPattern, pattern);
    // The three holders are the local pointer, the original and the copy, so the copy shares the
    // pattern instead of cloning it.
    EXPECT_EQ(pattern->GetReferenceCount(), 3);
    // The count belongs to the object and must not be copied with the other fields; an inherited
    // count would include holders that never release the copy.
    EXPECT_EQ(copy->GetReferenceCount(), 1);
}

TEST(Color, CMYKBytes)
{
    struct Case {
        const char* name;
        uint8_t c, m, y, k;
        TPDFRGBBytes expected;
    };
    // This conversion does not match the double version everywhere. At k = 255 it gives 0 for each
    // channel, where CreateFromCMYK gives a red of 0.1373, about 35 of 255. Results are truncated,
    // so switching to rounding would change the cyan row from 172 to 173.
    const std::vector<Case> cases = {
        {"no ink", 0, 0, 0, 0, {255, 255, 255}},
        {"full black is black at once", 0, 0, 0, 255, {0, 0, 0}},
        {"full black over other inks", 40, 90, 200, 255, {0, 0, 0}},
        // 0.6784·255 = 172.99 and 0.9373·255 = 239.01: truncated.
        {"cyan", 255, 0, 0, 0, {0, 172, 239}},
        // 127 + 128·0.1373 = 144.57, 127 + 128·0.1216 = 142.56, 127 + 128·0.1255 = 143.06.
        {"black 128", 0, 0, 0, 128, {144, 142, 143}},
        {"full cyan, magenta, yellow", 255, 255, 255, 0, {54, 54, 56}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(TPDFARGBColor::ConvertToBytes(test.c, test.m, test.y, test.k), test.expected);
    }
}

// ---- Blend modes -------------------------------------------------------------------------

TEST(BlendMode, NamesMapToModes)
{
    const std::vector<std::pair<std::string, TPDFBlendMode>> names = {
        {"Normal", bmNormal},         {"Compatible", bmCompatible}, {"Multiply", bmMultiply},
        {"Screen", bmScreen},         {"Overlay", bmOverlay},       {"Darken", bmDarken},
        {"Lighten", bmLighten},       {"ColorDodge", bmColorDodge}, {"ColorBurn", bmColorBurn},
        {"HardLight", bmHardLight},   {"SoftLight", bmSoftLight},   {"Difference", bmDifference},
        {"Exclusion", bmExclusion},   {"Hue", bmHue},               {"Saturation", bmSaturation},
        {"Color", bmColor},           {"Luminosity", bmLuminosity},
    };
    const TPDFBlendModeDictionary& dictionary = TPDFBlendModeDictionary::Instance();
    for (const auto& [name, mode] : names) {
        SCOPED_TRACE(name);
        EXPECT_EQ(dictionary.Find(name), mode);
        // The reverse lookup also proves that the modes are distinct: if Normal and Compatible
        // shared a value, one of the two names could not come back.
        EXPECT_EQ(dictionary.GetName(mode), name);
    }
    // Fixes the numeric value of the last mode; with 17 names in the table, 16 fits numbering from
    // 0 without gaps.
    EXPECT_EQ(bmLuminosity, 16);
    // Lookup needs an exact, case-sensitive match: a prefix, a longer name or a trailing space
    // finds nothing.
    for (const char* unknown : {"", "normal", "Multiply ", "Col", "ColorDodges"}) {
        SCOPED_TRACE(unknown);
        EXPECT_EQ(dictionary.Find(unknown), std::nullopt);
    }
    // The explicit length keeps the zero byte in the view. A comparison that stopped at the zero
    // would wrongly match "Hue".
    EXPECT_EQ(dictionary.Find(std::string_view("Hue\0", 4)), std::nullopt);
    EXPECT_EQ(&dictionary, &TPDFBlendModeDictionary::Instance());
}

// ---- Bytes stream ------------------------------------------------------------------------

TEST(BytesStream, WritesReadBackBigEndian)
{
    TPDFBytesStream stream;
    stream.WriteByte(0xAB);
    stream.WriteShort(-2);
    stream.WriteUShort(0xBEEF);
    stream.WriteInt(-123456789);
    stream.WriteUInt(0xDEADBEEF);
    stream.WriteLong(-1234567890123456789);
    stream.WriteOffset(0x123456, 3);
    // -1.5·65536 = -98304 is a whole number, so this value survives the trip unchanged and can be
    // compared exactly below.
    stream.WriteFixed(-1.5);
    stream.WriteShortArray(std::vector<int16_t>{1, -1});
    stream.WriteArray(std::vector<uint8_t>{9, 8});
    stream.WriteString("head");
    // Writing appends without moving the read position, so reading can start at once without a
    // rewind.
    EXPECT_EQ(stream.GetPosition(), 0);
    // The raw bytes are checked too, since a round trip would also succeed if both sides used
    // little-endian order. Here -2 must appear as FF FE.
    EXPECT_EQ(stream.GetData().substr(0, 5), std::string("\xAB\xFF\xFE\xBE\xEF", 5));

    // The stream stores neither types nor lengths, so the reads must repeat the order of the
    // writes and pass the same offset size and element counts.
    EXPECT_EQ(stream.ReadByte(), 0xAB);
    EXPECT_EQ(stream.ReadShort(), -2);
    EXPECT_EQ(stream.ReadUShort(), 0xBEEF);
    EXPECT_EQ(stream.ReadInt(), -123456789);
    EXPECT_EQ(stream.ReadUInt(), 0xDEADBEEFu);
    EXPECT_EQ(stream.ReadLong(), -1234567890123456789);
    EXPECT_EQ(stream.ReadOffset(3), 0x123456u);
    EXPECT_EQ(stream.ReadFixed(), -1.5);
    EXPECT_EQ(stream.ReadShortArray(2), (std::vector<int16_t>{1, -1}));
    EXPECT_EQ(stream.ReadArray(2), (std::vector<uint8_t>{9, 8}));
    EXPECT_EQ(stream.ReadString(4), "head");
    // The writes add up to 38 bytes; being at the end shows that the reads consumed as many as
    // were written.
    EXPECT_TRUE(stream.GetIsEndOfData());
}

TEST(BytesStream, ReadOffsetSizesAndFixed)
{
    struct Case {
        int size;
        uint32_t expected;
        int64_t position;
    };
    // Sizes outside 1..4 return 0 and leave the position alone. The data have five bytes, so size
    // 5 is refused for its size and not for lack of data.
    const std::vector<Case> cases = {{1, 0x01, 1}, {2, 0x0102, 2}, {3, 0x010203, 3}, {4, 0x01020304, 4},
                                     {0, 0, 0},    {5, 0, 0},      {-1, 0, 0}};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.size);
        TPDFBytesStream stream(std::string("\x01\x02\x03\x04\x05", 5));
        EXPECT_EQ(stream.ReadOffset(test.size), test.expected);
        EXPECT_EQ(stream.GetPosition(), test.position);
    }
    // The explicit length is needed because the text contains zero bytes. 0x00018000 is 98304, and
    // 98304 / 65536 = 1.5; 0xFFFF0000 read as signed is -65536, giving -1.
    TPDFBytesStream fixed(std::string("\x00\x01\x80\x00\xFF\xFF\x00\x00", 8));
    EXPECT_EQ(fixed.ReadFixed(), 1.5);
    EXPECT_EQ(fixed.ReadFixed(), -1.0);
}

TEST(BytesStream, ReadsPastTheEndFillWithZeroBitsAndStopAtTheEnd)
{
    struct Case {
        const char* name;
        std::string data;
        int64_t start;
        // Lambdas without captures convert to this plain function pointer, and widening each
        // result to int64_t lets reads of different types share one table.
        int64_t (*read)(TPDFBytesStream&);
        int64_t expected;
    };
    // Bytes that exist keep their high places and the missing low ones become zero: a three-byte
    // offset with just BB left is 0xBB0000, not 0xBB.
    const std::vector<Case> cases = {
        {"byte at the end", "\x12", 1, [](TPDFBytesStream& s) -> int64_t { return s.ReadByte(); }, 0},
        {"short with one byte left", "\x12\x34", 1, [](TPDFBytesStream& s) -> int64_t { return s.ReadShort(); }, 0x3400},
        {"ushort on empty data", "", 0, [](TPDFBytesStream& s) -> int64_t { return s.ReadUShort(); }, 0},
        {"int with three bytes left", "\x7F\x01\x02", 0, [](TPDFBytesStream& s) -> int64_t { return s.ReadInt(); }, 0x7F010200},
        {"long with two bytes left", "\x01\x02", 0, [](TPDFBytesStream& s) -> int64_t { return s.ReadLong(); },
         int64_t(0x0102) << 48},
        {"offset with one byte left", "\xAA\xBB", 1, [](TPDFBytesStream& s) -> int64_t { return s.ReadOffset(3); }, 0xBB0000},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TPDFBytesStream stream(test.data);
        stream.SetPosition(test.start);
        EXPECT_EQ(test.read(stream), test.expected);
        EXPECT_EQ(stream.GetPosition(), stream.GetSize());
        // A further read at the end yields 0 again instead of throwing.
        EXPECT_EQ(test.read(stream), 0);
    }
}

TEST(BytesStream, ArrayReadsStopAtTheEnd)
{
    TPDFBytesStream stream(std::string("\x01\x02\x03", 3));
    EXPECT_EQ(stream.ReadString(2), "\x01\x02");
    // The count must be cut to the bytes left before it sizes a buffer, otherwise this request
    // would try to allocate about a terabyte.
    EXPECT_EQ(stream.ReadArray(1000000000000), (std::vector<uint8_t>{3}));
    EXPECT_TRUE(stream.ReadArray(5).empty());
    stream.SetPosition(0);
    // The last value is cut by the end and padded with zero bits.
    EXPECT_EQ(stream.ReadShortArray(2147483647), (std::vector<int16_t>{0x0102, 0x0300}));
    // Padding does not count as consumed data, so the position stops at 3 and not at 4.
    EXPECT_EQ(stream.GetPosition(), 3);
    // Starting in the middle shows that the empty result comes from the negative count and not
    // from the end of the data.
    stream.SetPosition(1);
    EXPECT_TRUE(stream.ReadString(-5).empty());
    EXPECT_EQ(stream.GetPosition(), 1);
}

TEST(BytesStream, PositionIsClamped)
{
    struct Case {
        const char* name;
        int64_t start, move;
        bool absolute;
        int64_t expected;
    };
    // Position 4, just past the last byte, is legal and means the end. Adding the largest int64_t
    // to 1 would overflow, so a skip has to be limited before the sum is formed; the smallest
    // int64_t likewise cannot be negated.
    const std::vector<Case> cases = {
        {"set inside", 0, 2, true, 2},
        {"set past the end", 0, 99, true, 4},
        {"set before the start", 0, -3, true, 0},
        {"skip forward", 1, 2, false, 3},
        {"skip past the end", 1, std::numeric_limits<int64_t>::max(), false, 4},
        {"skip back", 3, -2, false, 1},
        {"skip before the start", 3, std::numeric_limits<int64_t>::min(), false, 0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        TPDFBytesStream stream("abcd");
        stream.SetPosition(test.start);
        if (test.absolute)
            stream.SetPosition(test.move);
        else
            stream.Skip(test.move);
        EXPECT_EQ(stream.GetPosition(), test.expected);
    }
}

TEST(BytesStream, WriteFixedRoundsAndClamps)
{
    struct Case {
        double value;
        std::string bytes;
    };
    // Values are scaled by 65536 and stored as a signed 32-bit number: a third gives 21845.33,
    // stored as 21845 or 0x5555. Limiting must precede the integer conversion, because converting
    // an out-of-range double is undefined in C++. NaN is written as zero.
    const std::vector<Case> cases = {
        {1.5, std::string("\x00\x01\x80\x00", 4)},
        {-1.0, std::string("\xFF\xFF\x00\x00", 4)},
        {1.0 / 3, std::string("\x00\x00\x55\x55", 4)},
        {1e9, std::string("\x7F\xFF\xFF\xFF", 4)},
        {-1e9, std::string("\x80\x00\x00\x00", 4)},
        {std::nan(""), std::string("\x00\x00\x00\x00", 4)},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.value);
        // A fresh stream per row keeps GetData down to the four bytes just written.
        TPDFBytesStream stream;
        stream.WriteFixed(test.value);
        EXPECT_EQ(stream.GetData(), test.bytes);
    }
}

} // namespace
} // namespace quillan
