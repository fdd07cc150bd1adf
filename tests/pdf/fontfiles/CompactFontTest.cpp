/*
 * Exercises the compact font (CFF) reader and writer through GoogleTest, from single DICT numbers
 * up to whole font programs. The helpers at the top assemble raw font bytes by hand, and two
 * builders join them into a name-keyed and a CID-keyed font whose internal offsets must match the
 * order in which the blocks are concatenated. The smaller tests feed hand-written bytes to one
 * parser and compare the result, several of them writing it back as well. The program tests parse
 * a built font, check its fields, write it and parse the output again. Damaged or inconsistent
 * input is expected either to give a defined result or to throw EPDFException.
 */
#include "pdf/common/PDFExceptions.h"
#include "pdf/fontfiles/CompactFontDict.h"
#include "pdf/fontfiles/CompactFontDictOperators.h"
#include "pdf/fontfiles/CompactFontProgram.h"
#include "pdf/fontfiles/CompactFontTables.h"
#include "pdf/fontfiles/CompactFontWriter.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using Bytes = std::vector<uint8_t>;

std::string Str(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// ---------------------------------------------------------------------------------------
// Fixture building: DICT bytes and INDEXes written by hand, offsets as 5-byte integers so
// that a DICT's size does not depend on where things land.

std::string Int(int32_t value)
{
    // Goes through the production writer, so the length varies with the value: 107 takes one byte,
    // 1000 takes three. Use Long for a number that must not change the size of its DICT.
    TPDFBytesStream stream;
    TCompactFontFormatDict::WriteInteger(stream, value);
    return stream.GetData();
}

// Writes the five-byte integer form, prefix 0x1d and then four bytes with the highest first,
// whatever the value. An offset of 0 and an offset of 70000 therefore take the same room, which
// the two-pass layout of the font builders relies on.
std::string Long(int32_t value)
{
    std::string s = "\x1d";
    for (int shift = 24; shift >= 0; shift -= 8)
        s.push_back(static_cast<char>((value >> shift) & 0xFF));
    return s;
}

// Codes from 0x100 up stand for the two-byte operators: Op(0x109) gives 0x0c 0x09, while Op(6)
// gives the single byte 0x06.
std::string Op(int code)
{
    return code >= 0x100 ? std::string{'\x0c', static_cast<char>(code & 0xFF)} : std::string(1, static_cast<char>(code));
}

// Builds a count, an offset size, count + 1 offsets and then the object bytes. Offsets start at 1
// and each one marks the end of an object: "ab", "", "cde" give 1, 3, 3, 6. The last offset is the
// total length plus 1 and has to fit into offSize bytes, so larger blocks need a larger offSize.
std::string Index(const std::vector<std::string>& objects, int offSize = 1)
{
    std::string s;
    s.push_back(static_cast<char>(objects.size() >> 8));
    s.push_back(static_cast<char>(objects.size() & 0xFF));
    // An empty INDEX is just its two count bytes, with no offset size and no offsets. Layout sums
    // that include one must count 2 bytes for it.
    if (objects.empty())
        return s;
    s.push_back(static_cast<char>(offSize));
    uint32_t offset = 1;
    auto put = [&](uint32_t value) {
        for (int i = offSize - 1; i >= 0; --i)
            s.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    };
    put(offset);
    // The addition happens inside the argument, so offset is carried on from object to object and
    // the value written is the end of the current one.
    for (const std::string& object : objects)
        put(offset += static_cast<uint32_t>(object.size()));
    for (const std::string& object : objects)
        s += object;
    return s;
}

// Two bytes, high byte first, as used for SIDs, glyph numbers and range counts.
std::string U16(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

// A name-keyed program: glyphs .notdef, A, custom, B; a format 0 charset, a format 0
// encoding with supplements, a Private DICT with Subrs.
std::string MakeNameKeyedFont()
{
    const std::vector<std::string> strings = {"custom", "Copyright Me"};
    const std::vector<std::string> charStrings = {"\x0e", "\x8b\x0e", "\x8c\x0e", "\x8d\x8d\x0e"};
    const std::vector<std::string> subrs = {"\x0b", "\x0b\x0b"};
    // The format byte is zero, so the explicit length is needed; a plain literal would end before
    // it. The SIDs belong to glyphs 1, 2 and 3, since glyph 0 is not listed in a charset.
    std::string charset = std::string("\x00", 1) + U16(34) + U16(391) + U16(35);
    // Codes 65, 100, 66; supplements 67 -> A and 65 -> B (65 is taken already).
    std::string encoding = std::string("\x80\x03\x41\x64\x42\x02\x43", 7) + U16(34) + "\x41" + U16(35);
    // The four numbers before operator 6 are differences: -10, then +10, +490 and +20 give -10, 0,
    // 490, 510. The raw bytes after them are a real number with the nibbles 0 a 0 5 f f, which is
    // 0.05.
    std::string privateDict = Int(-10) + Int(10) + Int(490) + Int(20) + Op(6) + "\x1e\x0a\x05\xff" + Op(0x109) +
                              Int(80) + Op(11) + Int(1) + Op(0x10e) + Int(1) + Op(0x111) + Int(500) + Op(20) +
                              Int(600) + Op(21);
    // The Subrs offset counts from the start of the Private DICT. The five bytes of Long and one
    // operator byte are the 6 added here, so the offset equals the finished size and the Subrs
    // must follow directly.
    privateDict += Long(static_cast<int32_t>(privateDict.size() + 6)) + Op(19);

    // Called twice, first with zeros to measure the DICT and then with the real offsets. Both
    // calls must give the same length, so the four offsets go through Long.
    auto topDict = [&](int32_t charsetOffset, int32_t encodingOffset, int32_t charStringsOffset, int32_t privateOffset) {
        // The raw bytes before operator 0x102 hold the nibbles e 1 2 a 5 f, which is -12.5. The
        // pair 0xff 0x1f further on carries no value and checks that the parser steps over such
        // bytes inside a real font.
        return Int(392) + Op(1) + Int(388) + Op(4) + "\x1e\xe1\x2a\x5f" + Op(0x102) + Int(-150) + Op(0x103) +
               Int(-50) + Int(-200) + Int(1000) + Int(900) + Op(5) + Int(0) + Op(0x105) + "\xff\x1f" +
               Long(charsetOffset) + Op(15) + Long(encodingOffset) + Op(16) + Long(charStringsOffset) + Op(17) +
               Int(static_cast<int32_t>(privateDict.size())) + Long(privateOffset) + Op(18);
    };
    // The third header byte is the header size, 4, so the name INDEX starts right behind these
    // bytes. The length is given because the second byte is zero.
    std::string head = std::string("\x01\x00\x04\x04", 4) + Index({"TestCFF"});
    std::string tail = Index(strings) + Index({"\x0b"});
    // Everything up to here has a fixed size, so base is the position of the first block that the
    // top DICT points at.
    int32_t base = static_cast<int32_t>(head.size() + Index({topDict(0, 0, 0, 0)}).size() + tail.size());
    int32_t charsetOffset = base;
    int32_t encodingOffset = charsetOffset + static_cast<int32_t>(charset.size());
    int32_t charStringsOffset = encodingOffset + static_cast<int32_t>(encoding.size());
    // The offset size must be the one used when the charstrings are written below. With another
    // size this INDEX would have a different length and the Private DICT would not start where the
    // top DICT says.
    int32_t privateOffset = charStringsOffset + static_cast<int32_t>(Index(charStrings, 2).size());
    return head + Index({topDict(charsetOffset, encodingOffset, charStringsOffset, privateOffset)}) + tail + charset +
           encoding + Index(charStrings, 2) + privateDict + Index(subrs, 3);
}

// A CID-keyed program: two font dictionaries (the first names the default matrix), a format
// 2 charset whose second range runs past the glyphs, a format 3 FDSelect.
std::string MakeCIDFont(bool identityTopMatrix)
{
    // SIDs 391 to 394 in this order: the first two name the character collection in the top DICT,
    // the last two name the font dictionaries.
    const std::vector<std::string> strings = {"Adobe", "Identity", "FD-A", "FD-B"};
    const std::vector<std::string> charStrings = {"\x0e", "\x8b\x0e", "\x8c\x0e", "\x8d\x0e"};
    // The ranges are 10 with one more (10, 11) and 50 with five more (50 to 55). Four glyphs leave
    // room for three entries beside glyph 0, so 50 is the last one that gets a glyph.
    std::string charset = std::string("\x02", 1) + U16(10) + U16(1) + U16(50) + U16(5);
    // Two ranges: glyphs from 0 use font dictionary 0, glyphs from 2 use font dictionary 1, and
    // the closing 4 is the end of the last range.
    std::string fdSelect = std::string("\x03", 1) + U16(2) + U16(0) + std::string(1, '\0') + U16(2) + "\x01" + U16(4);
    std::string private0 = Int(300) + Op(20);
    // As in the name-keyed font, the offset is the finished size of this DICT, so subrs0 must be
    // placed right behind private0.
    private0 += Long(static_cast<int32_t>(private0.size() + 6)) + Op(19);
    std::string private1 = Int(70) + Op(11);
    std::string subrs0 = Index({"\x0b"});
    // Takes the offsets as arguments because the FDArray lies in front of the Private DICTs it
    // points at. It is first built with zeros to learn its size and then with the real positions.
    auto fontDicts = [&](int32_t private0Offset, int32_t private1Offset) {
        // A real number with the nibbles 0 a 0 0 1 f, which is 0.001. It contains a zero byte,
        // hence the explicit length.
        const std::string thousandth("\x1e\x0a\x00\x1f", 4);
        std::string fd0 = Int(393) + Op(0x126) + thousandth + Int(0) + Int(0) + thousandth + Int(0) +
                          Int(0) + Op(0x107) + Int(static_cast<int32_t>(private0.size())) + Long(private0Offset) + Op(18);
        // This dictionary names no matrix, unlike the first one, and sets its own underline
        // position, so the tests can tell the two apart.
        std::string fd1 = Int(394) + Op(0x126) + Int(static_cast<int32_t>(private1.size())) + Long(private1Offset) +
                          Op(18) + Int(-120) + Op(0x103);
        return Index({fd0, fd1});
    };
    std::string matrix = identityTopMatrix ? Int(1) + Int(0) + Int(0) + Int(1) + Int(0) + Int(0) + Op(0x107) : "";
    // The registry, ordering and supplement operator 0x11e comes first; CFF marks a CID-keyed font
    // by it.
    auto topDict = [&](int32_t charsetOffset, int32_t fdSelectOffset, int32_t fdArrayOffset, int32_t charStringsOffset) {
        return Int(391) + Int(392) + Int(0) + Op(0x11e) + Int(100) + Op(0x122) + matrix + Long(charsetOffset) + Op(15) +
               Long(fdSelectOffset) + Op(0x125) + Long(fdArrayOffset) + Op(0x124) + Long(charStringsOffset) + Op(17);
    };
    std::string head = std::string("\x01\x00\x04\x04", 4) + Index({"CIDTest"});
    std::string tail = Index(strings) + Index({});
    int32_t base = static_cast<int32_t>(head.size() + Index({topDict(0, 0, 0, 0)}).size() + tail.size());
    int32_t charsetOffset = base;
    int32_t fdSelectOffset = charsetOffset + static_cast<int32_t>(charset.size());
    int32_t fdArrayOffset = fdSelectOffset + static_cast<int32_t>(fdSelect.size());
    int32_t charStringsOffset = fdArrayOffset + static_cast<int32_t>(fontDicts(0, 0).size());
    int32_t private0Offset = charStringsOffset + static_cast<int32_t>(Index(charStrings).size());
    // Skips the Subrs of the first Private DICT too, because they sit between the two DICTs in the
    // final string.
    int32_t private1Offset = private0Offset + static_cast<int32_t>(private0.size() + subrs0.size());
    return head + Index({topDict(charsetOffset, fdSelectOffset, fdArrayOffset, charStringsOffset)}) + tail + charset +
           fdSelect + fontDicts(private0Offset, private1Offset) + Index(charStrings) + private0 + subrs0 + private1;
}

TCompactFontFormatStream Stream(const Bytes& bytes)
{
    return TCompactFontFormatStream(Str(bytes));
}

// ---------------------------------------------------------------------------------------

TEST(CompactFontDict, OperandEncodings)
{
    // Two-byte forms add 108: 250, 255 is (250 - 247) * 256 + 255 + 108 = 1131, and 254, 255 is
    // the negative mirror. In reals each nibble is a character, a the point, b and c exponents, e
    // the minus and f the end: 1A 25 B1 FF reads as 1.25E1, which is 12.5. A point with no digits,
    // 30 AF, reads as 0.
    const struct {
        Bytes operand;
        double value;
    } cases[] = {
        {{28, 0xFF, 0x9C}, -100}, {{28, 0x03, 0xE8}, 1000}, {{247, 0x00}, 108},   {{251, 0x00}, -108},
        {{139}, 0},               {{32}, -107},            {{246}, 107},         {{250, 255}, 1131},
        {{254, 255}, -1131},      {{29, 0, 0, 0x80, 0}, 32768}, {{29, 0xFF, 0xFF, 0xFF, 0xFF}, -1},
        {{30, 0x0A, 0x5F}, 0.5},  {{30, 0xE0, 0xA0, 0x01, 0xFF}, -0.001}, {{30, 0x1C, 0x5F}, 1e-5},
        {{30, 0x2B, 0x3F}, 2000}, {{30, 0x1A, 0x25, 0xB1, 0xFF}, 12.5}, {{30, 0xAF}, 0},
    };
    for (const auto& c : cases) {
        Bytes data = c.operand;
        // An operand is delivered only with the operator that follows it, so operator 13 closes
        // each case.
        data.push_back(13);
        TCompactFontFormatDictOperators ops = TCompactFontFormatDict::Parse(Str(data));
        ASSERT_EQ(ops.size(), 1u);
        ASSERT_EQ(ops[0]->FOperands.size(), 1u);
        EXPECT_DOUBLE_EQ(ops[0]->FOperands[0], c.value) << testing::PrintToString(c.operand);
    }
    // Bytes 31 and 255 carry nothing; an unknown operator takes its operands with it.
    TCompactFontFormatDictOperators ops = TCompactFontFormatDict::Parse(Str({31, 144, 12, 5, 255, 140, 13, 141, 22, 142, 5}));
    // A single byte stands for itself minus 139. The 5 goes with operator 12 5 and the 2 goes with
    // operator 22, which leaves 1 for operator 13 and 3 for operator 5.
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[0]->GetCode(), TCompactFontFormatDictIndexUniqueIDOperator::Code);
    EXPECT_EQ(ops[0]->FOperands, std::vector<double>{1});
    EXPECT_EQ(ops[1]->FOperands, std::vector<double>{3});
    // The nibble d is reserved in real numbers, so this is a format error and not a value to skip.
    EXPECT_THROW(TCompactFontFormatDict::Parse(Str({30, 0x1D, 0xFF, 13})), EPDFException);
    // Data ending inside an operand reads what there is.
    EXPECT_NO_THROW(TCompactFontFormatDict::Parse(Str({28})));
    // A real whose data stops before the closing f nibble.
    EXPECT_NO_THROW(TCompactFontFormatDict::Parse(Str({30, 0x12})));
}

// Pins the exact bytes chosen for each value, with cases on both sides of a change of form: 1131
// still fits two bytes, 1132 needs the 28 form, and 32768 no longer fits 16 bits and needs the 29
// form. A whole number beyond 32 bits, such as 3e9, is written as a real.
TEST(CompactFontDict, WritingNumbers)
{
    const struct {
        double value;
        Bytes bytes;
    } cases[] = {
        {107, {246}}, {108, {247, 0}}, {1131, {250, 255}}, {1132, {28, 0x04, 0x6C}}, {-1131, {254, 255}},
        {-1500, {28, 0xFA, 0x24}}, {32768, {29, 0x00, 0x00, 0x80, 0x00}}, {0.5, {30, 0x0A, 0x5F}},
        {-0.001, {30, 0xE0, 0xA0, 0x01, 0xFF}}, {1e-5, {30, 0x0A, 0x00, 0x00, 0x1F}}, {1e-6, {30, 0x1C, 0x6F}}, {3e9, {30, 0x3B, 0x9F}},
        {-2.25, {30, 0xE2, 0xA2, 0x5F}},
    };
    for (const auto& c : cases) {
        TPDFBytesStream stream;
        TCompactFontFormatDict::WriteNumber(stream, c.value);
        EXPECT_EQ(ToBytes(stream.GetData()), c.bytes) << c.value;
        // The predicted size must agree with what WriteNumber produces; a difference would shift
        // any layout computed from it.
        EXPECT_EQ(TCompactFontFormatDict::GetNumberSize(c.value), static_cast<int>(c.bytes.size())) << c.value;
        // And they read back.
        std::string data = stream.GetData() + "\x0d";
        // Operator 13, appended above, is needed for Parse to deliver the number.
        EXPECT_DOUBLE_EQ(TCompactFontFormatDict::Parse(data)[0]->FOperands[0], c.value);
    }
}

// Checks that an INDEX is read to its exact end, and how damaged counts and offsets are treated.
TEST(CompactFontIndex, CountsOffsetSizesAndBadOffsets)
{
    for (int offSize = 1; offSize <= 4; ++offSize) {
        // The X behind the INDEX shows that Read leaves the stream on the first byte after the
        // data for each offset size.
        std::string data = Index({"ab", "", "cde"}, offSize) + "X";
        TCompactFontFormatStream stream(data);
        TCompactFontFormatBinaryIndex index;
        index.Read(stream);
        EXPECT_EQ(index.FData, (std::vector<std::string>{"ab", "", "cde"})) << offSize;
        EXPECT_EQ(stream.ReadByte(), 'X');
    }
    TCompactFontFormatStream empty(std::string("\x00\x00X", 3));
    TCompactFontFormatBinaryIndex none;
    none.Read(empty);
    EXPECT_EQ(none.GetCount(), 0);
    // The length covers the two count bytes alone.
    EXPECT_EQ(none.GetLength(), 2);
    EXPECT_EQ(empty.ReadByte(), 'X');

    // A decreasing offset is a format error.
    TCompactFontFormatStream decreasing(Str({0, 2, 1, 1, 3, 2, 'a', 'b'}));
    TCompactFontFormatBinaryIndex bad;
    // The offsets are 1, 3, 2, so the second object would end before it starts.
    EXPECT_THROW(bad.Read(decreasing), EPDFException);
    // Offsets past the data give what is there; a huge count on short data reads nothing wild.
    TCompactFontFormatStream beyond(Str({0, 1, 4, 0, 0, 0, 1, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}));
    TCompactFontFormatBinaryIndex cut;
    cut.Read(beyond);
    // The end offset is 0x7FFFFFFF while one data byte exists, and the object is cut to that byte.
    EXPECT_EQ(cut.FData, std::vector<std::string>{"a"});
    TCompactFontFormatStream many(Str({0xFF, 0xFF, 1, 1, 2}));
    TCompactFontFormatBinaryIndex manyIndex;
    // A count of 65535 calls for 65536 offsets, and the data ends after two of them.
    EXPECT_THROW(manyIndex.Read(many), EPDFException);

    // Written form: offset size 4, offsets from 1.
    TPDFBytesStream out;
    TCompactFontFormatIndex::WriteIndex(out, {"ab", "c"});
    EXPECT_EQ(ToBytes(out.GetData()), (Bytes{0, 2, 4, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 4, 'a', 'b', 'c'}));
    // 2 bytes of count, 1 of offset size, 3 offsets of 4 bytes and 3 bytes of text make 18.
    EXPECT_EQ(TCompactFontFormatIndex::GetIndexLength({"ab", "c"}), 18);
}

TEST(CompactFontIndex, StandardAndCustomStrings)
{
    const auto& standard = PDFCompactFontStandardStrings();
    EXPECT_EQ(standard[0], ".notdef");
    EXPECT_EQ(standard[228], "zcaron");
    EXPECT_EQ(standard[379], "001.000");
    EXPECT_EQ(standard[390], "Semibold");
    // These become SIDs 391 to 395. "A" repeats a standard string and "alpha" appears twice, which
    // sets up the lookups from text to SID below.
    TCompactFontFormatStream stream(Index({"alpha", "A", "beta", "alpha", std::string("\0x", 2)}));
    TCompactFontFormatStringIndex strings;
    strings.Read(stream);
    EXPECT_EQ(strings.GetString(34), "A");
    EXPECT_EQ(strings.GetString(391), "alpha");
    EXPECT_EQ(strings.GetString(395), "");
    EXPECT_EQ(strings.GetString(9999), "");
    // The standard SID wins over the custom copy at 392. Among equal custom strings the later one
    // wins, so "alpha" gives 394 and not 391.
    EXPECT_EQ(strings.GetSID("A"), 34);
    EXPECT_EQ(strings.GetSID("two"), 19);
    EXPECT_EQ(strings.GetSID("beta"), 393);
    EXPECT_EQ(strings.GetSID("alpha"), 394);
    // Looking up a text that has no SID throws, whereas GetString above accepts an SID beyond the
    // last string.
    EXPECT_THROW(strings.GetSID("missing"), EPDFException);
}

TEST(CompactFontCharset, FormatsAndPredefined)
{
    // Entries are handed to glyphs 1, 2, 3 and so on. In the first case glyphs 1 and 3 both claim
    // SID 5 and glyph 3 stays. In the second, 10 and 11 take glyphs 1 and 2, and the range of 201
    // SIDs from 20 is cut to glyphs 3 and 4. In the last, no range bytes follow the format; glyphs
    // 1 and 2 both end up at SID 0 and the later one stays.
    const struct {
        const char* name;
        Bytes data;
        int glyphCount;
        TType1FontSIDToGIDMap expected;
    } cases[] = {
        {"format 0, later glyph wins", {0, 0, 5, 0, 7, 0, 5}, 4, {{5, 3}, {7, 2}}},
        {"format 1, range cut", {1, 0, 10, 1, 0, 20, 200}, 5, {{10, 1}, {11, 2}, {20, 3}, {21, 4}}},
        {"format 2", {2, 0x01, 0x00, 0x00, 0x02}, 4, {{256, 1}, {257, 2}, {258, 3}}},
        {"format 2 past the data", {2}, 3, {{0, 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Offsets 0, 1 and 2 select the predefined charsets, so a custom one can be parsed from
        // offset 3 at the earliest. The three bytes in front put it there.
        Bytes data = {0xEE, 0xEE, 0xEE};
        data.insert(data.end(), c.data.begin(), c.data.end());
        TCompactFontFormatStream stream = Stream(data);
        auto charset = TType1FontCustomCharset::Parse(stream, 3, c.glyphCount);
        ASSERT_TRUE(charset);
        EXPECT_EQ(charset->GetSIDToGIDMapping(), c.expected);
        EXPECT_EQ(charset->GetID(), c.data[0]);
        TPDFBytesStream written;
        charset->Write(written);
        // Compares the size alone; the bytes written are not checked here.
        EXPECT_EQ(written.GetSize(), charset->GetDataLength());
    }
    TCompactFontFormatStream unknown = Stream({0, 0, 0, 3});
    // Format byte 3 is unknown, which yields a null result and no exception.
    EXPECT_FALSE(TType1FontCustomCharset::Parse(unknown, 3, 5));

    // Predefined charsets cover the program's glyphs only.
    TCompactFontFormatStream none = Stream({});
    auto isoAdobe = TType1FontCustomCharset::Parse(none, 0, 4);
    EXPECT_TRUE(isoAdobe->IsDefault());
    EXPECT_EQ(isoAdobe->GetSIDToGIDMapping(), (TType1FontSIDToGIDMap{{1, 1}, {2, 2}, {3, 3}}));
    // A glyph count above the size of the predefined set does not extend it; the three calls with
    // 1000 show where each set ends.
    EXPECT_EQ(TType1FontCustomCharset::Parse(none, 0, 1000)->GetSIDToGIDMapping().size(), 228u);
    auto expert = TType1FontCustomCharset::Parse(none, 1, 1000);
    EXPECT_EQ(expert->GetSIDToGIDMapping().size(), 165u);
    // The SIDs of this set are not consecutive: glyph 1 is followed by SID 229 at glyph 2, so SID
    // and glyph number must not be mixed up.
    EXPECT_EQ(expert->GetSIDToGIDMapping().at(229), 2);
    EXPECT_EQ(expert->GetSIDToGIDMapping().at(378), 165);
    auto subset = TType1FontCustomCharset::Parse(none, 2, 1000);
    EXPECT_EQ(subset->GetSIDToGIDMapping().size(), 86u);
    EXPECT_EQ(subset->GetSIDToGIDMapping().at(346), 86);
}

TEST(CompactFontEncoding, FormatsSupplementsAndPredefined)
{
    TCompactFontFormatStream stringData(Index({"custom"}));
    TCompactFontFormatStringIndex strings;
    strings.Read(stringData);
    // Codes are assigned by glyph number, so the encoding has to go from glyph to SID through this
    // map and then from SID to name through the strings.
    const TType1FontSIDToGIDMap sidToGID = {{34, 1}, {391, 2}, {35, 3}};
    // In the second case glyph 2 asks for code 65, which glyph 1 already holds, and the first
    // supplement asks for it again; both are ignored. The second supplement gives code 90 the SID
    // 0x0187 = 391, "custom". In the third case the range covers 250 to 255, but three glyphs use
    // up only 250 to 252.
    const struct {
        const char* name;
        Bytes data;
        TType1FontCodeToNameMap expected;
    } cases[] = {
        {"format 0", {0, 2, 65, 66}, {{65, "A"}, {66, "custom"}}},
        {"format 0 with supplements", {0x80, 2, 65, 65, 2, 65, 0, 35, 90, 1, 0x87},
         {{65, "A"}, {90, "custom"}}},
        {"format 1", {1, 1, 250, 5}, {{250, "A"}, {251, "custom"}, {252, "B"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Offsets 0 and 1 mean the predefined encodings, so two bytes of padding move the custom
        // one to offset 2.
        Bytes data = {0xEE, 0xEE};
        data.insert(data.end(), c.data.begin(), c.data.end());
        TCompactFontFormatStream stream = Stream(data);
        auto encoding = TType1FontEncoding::Parse(stream, 2);
        ASSERT_TRUE(encoding);
        EXPECT_EQ(encoding->GetEncodingMap(sidToGID, strings), c.expected);
        TPDFBytesStream written;
        encoding->Write(written);
        // The source form must survive, including codes that lost to an earlier one and a range
        // longer than the glyphs. Writing from the resolved map would drop them.
        EXPECT_EQ(ToBytes(written.GetData()), c.data);
        EXPECT_EQ(encoding->DataLength(), static_cast<int64_t>(c.data.size()));
    }
    TCompactFontFormatStream none = Stream({0, 0, 5});
    EXPECT_FALSE(TType1FontEncoding::Parse(none, 2));
    auto standard = TType1FontEncoding::Parse(none, 0)->GetEncodingMap(sidToGID, strings);
    EXPECT_EQ(standard.at(65), "A");
    // The map passed in has no such glyph, yet the name is there: predefined encodings are not
    // narrowed to the glyphs of the program, unlike predefined charsets.
    EXPECT_EQ(standard.at(251), "germandbls");
    EXPECT_FALSE(standard.count(128));
    auto expert = TType1FontEncoding::Parse(none, 1)->GetEncodingMap(sidToGID, strings);
    EXPECT_EQ(expert.at(33), "exclamsmall");
    EXPECT_EQ(expert.at(97), "Asmall");
    EXPECT_EQ(expert.at(255), "Ydieresissmall");
    EXPECT_FALSE(expert.count(35));
}

TEST(CompactFontGlyphGroup, FDSelectFormats)
{
    // In the last case the ranges start at 3, 1 and 9 with dictionaries 2, 1 and 3. Glyph 0 lies
    // before each start and gets 0, glyphs 1 and 2 get 1, glyphs 3 and 4 get 2, and the start at 9
    // is past the five glyphs.
    const struct {
        Bytes data;
        int glyphs;
        std::vector<uint8_t> expected;
    } cases[] = {
        {{0, 1, 0, 2}, 3, {1, 0, 2}},
        {{3, 0, 2, 0, 0, 1, 0, 2, 0, 0, 4}, 4, {1, 1, 0, 0}},
        // Ranges taken as they are: out of order, starting late, beyond the glyphs.
        {{3, 0, 3, 0, 3, 2, 0, 1, 1, 0, 9, 3, 0, 5}, 5, {0, 1, 1, 2, 2}},
    };
    for (const auto& c : cases) {
        TCompactFontFormatStream stream = Stream(c.data);
        auto selector = TType1FontCIDGlyphGroupSelector::Parse(stream, 0, c.glyphs);
        ASSERT_TRUE(selector);
        EXPECT_EQ(selector->GetGlyphGroupIndexes(), c.expected);
        TPDFBytesStream written;
        selector->Write(written);
        // The ranges are written back in their original order, not sorted or trimmed.
        EXPECT_EQ(ToBytes(written.GetData()), c.data);
        EXPECT_EQ(selector->GetDataLength(), static_cast<int64_t>(c.data.size()));
    }
    TCompactFontFormatStream other = Stream({2, 0, 0});
    EXPECT_FALSE(TType1FontCIDGlyphGroupSelector::Parse(other, 0, 2));
}

// Compares two programs field by field after a round trip. Both must be non-null, since they are
// dereferenced by the caller.
void ExpectSameProgram(const TType1FontCompactFontProgram& a, const TType1FontCompactFontProgram& b)
{
    EXPECT_EQ(a.FFontName, b.FFontName);
    EXPECT_EQ(a.FCharStrings, b.FCharStrings);
    EXPECT_EQ(a.FGlobalSubrs, b.FGlobalSubrs);
    EXPECT_EQ(a.GetSIDToGIDMapping(), b.GetSIDToGIDMapping());
    EXPECT_EQ(a.GetGlyphMapping(true).FMapping, b.GetGlyphMapping(true).FMapping);
    EXPECT_EQ(a.GetGlyphMapping(true).FEncoding, b.GetGlyphMapping(true).FEncoding);
    EXPECT_EQ(a.FFontInfo->Notice, b.FFontInfo->Notice);
    EXPECT_EQ(a.FFontInfo->ItalicAngle, b.FFontInfo->ItalicAngle);
    EXPECT_EQ(a.FFontBBox, b.FFontBBox);
    auto* pa = dynamic_cast<TType1FontCompactFontPrivateData*>(a.FPrivateData.get());
    auto* pb = dynamic_cast<TType1FontCompactFontPrivateData*>(b.FPrivateData.get());
    // Either both private data objects have the compact type or neither does. The assertion leaves
    // the function on a mismatch, so pb may be used once pa is known to be set.
    ASSERT_EQ(!pa, !pb);
    if (pa) {
        EXPECT_EQ(pa->FBlueValues, pb->FBlueValues);
        EXPECT_EQ(pa->FSubrs, pb->FSubrs);
        EXPECT_EQ(pa->FBlueScale, pb->FBlueScale);
        EXPECT_EQ(pa->FStdVW, pb->FStdVW);
        EXPECT_EQ(pa->FDefaultWidthX, pb->FDefaultWidthX);
        EXPECT_EQ(pa->FNominalWidthX, pb->FNominalWidthX);
        EXPECT_EQ(pa->FForceBold, pb->FForceBold);
        EXPECT_EQ(pa->FLanguageGroup, pb->FLanguageGroup);
    }
}

// Each expected value below comes from a byte sequence in MakeNameKeyedFont, so the two have to be
// changed together.
TEST(CompactFontProgram, NameKeyedProgramReadsAndWritesBack)
{
    TType1FontCompactFontProgramPtr program = TType1FontCompactFontProgram::Parse(MakeNameKeyedFont());
    ASSERT_TRUE(program);
    EXPECT_FALSE(dynamic_cast<TType1FontCompactCIDFontProgram*>(program.Get()));
    EXPECT_EQ(program->FFontName, "TestCFF");
    EXPECT_EQ(program->FFontInfo->Notice, "Copyright Me");
    EXPECT_EQ(program->FFontInfo->Weight, "Regular");
    EXPECT_EQ(program->FFontInfo->ItalicAngle, -12.5);
    EXPECT_EQ(program->FFontInfo->UnderlinePosition, -150);
    // The DICT lists -50, -200, 1000, 900; the rectangle takes the second and fourth numbers in
    // swapped places.
    EXPECT_EQ(program->FFontBBox, (TRectF{-50, 900, 1000, -200}));
    // The top DICT of this font has no matrix operator, so this is the default.
    EXPECT_EQ(program->FFontMatrix, TPDFTransformationMatrix(0.001, 0, 0, 0.001, 0, 0));
    EXPECT_EQ(program->GetGlyphCount(), 4);
    TType1FontGlyphMapping mapping = program->GetGlyphMapping(true);
    EXPECT_EQ(mapping.FMapping, (TType1FontNameToGlyphMap{{"A", 1}, {"custom", 2}, {"B", 3}}));
    // Code 65 stays with "A" although a supplement also claims it for "B". Code 67 gives "A" a
    // second code.
    EXPECT_EQ(*mapping.FEncoding, (TType1FontCodeToNameMap{{65, "A"}, {100, "custom"}, {66, "B"}, {67, "A"}}));
    auto* privateData = dynamic_cast<TType1FontCompactFontPrivateData*>(program->FPrivateData.get());
    ASSERT_TRUE(privateData);
    EXPECT_EQ(privateData->FBlueValues, (std::vector<TType1FontZone>{{-10, 0}, {490, 510}}));
    EXPECT_DOUBLE_EQ(privateData->FBlueScale, 0.05);
    EXPECT_EQ(privateData->FStdVW, 80);
    EXPECT_TRUE(privateData->FForceBold);
    EXPECT_EQ(privateData->FLanguageGroup, 1);
    EXPECT_EQ(privateData->FDefaultWidthX, 500);
    EXPECT_EQ(privateData->FNominalWidthX, 600);
    EXPECT_EQ(privateData->FSubrs, (std::vector<std::string>{"\x0b", "\x0b\x0b"}));
    // False here means that nothing had to be changed in the program.
    EXPECT_FALSE(program->Validate());

    std::string written = TPDFCompactFontFormatTopDictIndexWriter::Write(*program);
    TType1FontCompactFontProgramPtr reread = TType1FontCompactFontProgram::Parse(written);
    ASSERT_TRUE(reread);
    ExpectSameProgram(*program, *reread);

    // Offsets that need five bytes once everything moves beyond 32767: every operand still
    // points at its data.
    program->FGlobalSubrs.assign(200, std::string(200, '\x0b'));
    std::string large = TPDFCompactFontFormatTopDictIndexWriter::Write(*program);
    // 200 subroutines of 200 bytes are 40000 bytes before any offsets, which puts the blocks
    // behind them beyond 32767, the limit of the three-byte integer form. Larger operands lengthen
    // the top DICT, which in turn moves the data it points at.
    ASSERT_GT(large.size(), 40000u);
    TType1FontCompactFontProgramPtr rereadLarge = TType1FontCompactFontProgram::Parse(large);
    ExpectSameProgram(*program, *rereadLarge);
}

// Runs once without a top matrix and once with the identity, to cover both answers of Validate.
TEST(CompactFontProgram, CIDKeyedProgramAndTopDictRewrite)
{
    for (bool identityTop : {false, true}) {
        SCOPED_TRACE(identityTop);
        TType1FontCompactFontProgramPtr parsed = TType1FontCompactFontProgram::Parse(MakeCIDFont(identityTop));
        // A plain pointer into the object that parsed holds, so parsed has to outlive its use.
        auto* program = dynamic_cast<TType1FontCompactCIDFontProgram*>(parsed.Get());
        ASSERT_TRUE(program);
        EXPECT_EQ(program->FRegistry, "Adobe");
        EXPECT_EQ(program->FOrdering, "Identity");
        EXPECT_EQ(program->FCIDCount, 100);
        // The second range is cut to the one glyph left.
        EXPECT_EQ(program->GetSIDToGIDMapping(), (TType1FontSIDToGIDMap{{10, 1}, {11, 2}, {50, 3}}));
        // The charset of a CID-keyed font holds CIDs and not names, so the name mapping stays
        // empty.
        EXPECT_TRUE(program->GetGlyphMapping(false).FMapping.empty());
        ASSERT_EQ(program->FGlyphGroupData.size(), 2u);
        EXPECT_EQ(program->FGlyphGroupData[0]->CIDFontName, "FD-A");
        EXPECT_EQ(program->FGlyphGroupData[1]->CIDFontName, "FD-B");
        EXPECT_EQ(program->FGlyphGroupData[1]->UnderlinePosition, -120);
        EXPECT_EQ(program->FGlyphGroupData[0]->PrivateData->FSubrs, std::vector<std::string>{"\x0b"});
        EXPECT_EQ(program->FGlyphGroupData[0]->PrivateData->FDefaultWidthX, 300);
        EXPECT_EQ(program->FGlyphGroupData[1]->PrivateData->FStdVW, 70);
        ASSERT_TRUE(program->FGlyphGroupSelector);
        EXPECT_EQ(program->FGlyphGroupSelector->GetGlyphGroupIndexes(), (std::vector<uint8_t>{0, 0, 1, 1}));

        // Font dictionaries that carry the top matrix need no rewrite.
        EXPECT_EQ(program->Validate(), identityTop);
        if (!identityTop)
            continue;
        const TPDFTransformationMatrix identity;
        for (const auto& group : program->FGlyphGroupData)
            EXPECT_EQ(group->FontMatrix, identity);

        std::string written = TPDFCompactFontFormatTopDictIndexWriter::Write(*program);
        TType1FontCompactFontProgramPtr rereadBase = TType1FontCompactFontProgram::Parse(written);
        auto* reread = dynamic_cast<TType1FontCompactCIDFontProgram*>(rereadBase.Get());
        ASSERT_TRUE(reread);
        EXPECT_EQ(reread->FCharStrings, program->FCharStrings);
        EXPECT_EQ(reread->GetSIDToGIDMapping(), program->GetSIDToGIDMapping());
        EXPECT_EQ(reread->FCIDCount, 100);
        EXPECT_EQ(reread->FRegistry, "Adobe");
        ASSERT_EQ(reread->FGlyphGroupData.size(), 2u);
        // The matrix is compared with the identity directly, so the rewritten value is shown to
        // survive writing and parsing.
        for (size_t i = 0; i < 2; ++i) {
            const auto& a = *program->FGlyphGroupData[i];
            const auto& b = *reread->FGlyphGroupData[i];
            EXPECT_EQ(b.FontMatrix, identity);
            EXPECT_EQ(a.CIDFontName, b.CIDFontName);
            EXPECT_EQ(a.UnderlinePosition, b.UnderlinePosition);
            EXPECT_EQ(a.PrivateData->FSubrs, b.PrivateData->FSubrs);
            EXPECT_EQ(a.PrivateData->FDefaultWidthX, b.PrivateData->FDefaultWidthX);
            EXPECT_EQ(a.PrivateData->FStdVW, b.PrivateData->FStdVW);
        }
        EXPECT_EQ(reread->FGlyphGroupSelector->GetGlyphGroupIndexes(), (std::vector<uint8_t>{0, 0, 1, 1}));
    }
}

// Each input breaks one structural rule, and the error has to surface as EPDFException.
TEST(CompactFontProgram, FormatErrors)
{
    std::string font = MakeNameKeyedFont();
    // Two names; no top DICT.
    std::string twoNames = font.substr(0, 4) + Index({"a", "b"}) + font.substr(4 + Index({"TestCFF"}).size());
    EXPECT_THROW(TType1FontCompactFontProgram::Parse(twoNames), EPDFException);
    EXPECT_THROW(TType1FontCompactFontProgram::Parse(std::string("\x01\x00\x04\x04", 4) + Index({"a"}) + Index({})),
                 EPDFException);
    EXPECT_THROW(TType1FontCompactFontProgram::Parse(""), EPDFException);
    // An integer operator with two operands.
    std::string badTop = std::string("\x01\x00\x04\x04", 4) + Index({"a"}) + Index({Int(1) + Int(2) + Op(13)}) +
                         Index({}) + Index({});
    // Operator 13 takes a single integer and is given 1 and 2 here.
    EXPECT_THROW(TType1FontCompactFontProgram::Parse(badTop), EPDFException);
    // A text without SID cannot be written.
    TType1FontCompactFontProgramPtr program = TType1FontCompactFontProgram::Parse(font);
    // The writer stores texts as SIDs, so a text that is neither a standard string nor in the
    // string INDEX of this font has no number to write.
    program->FFontInfo->FullName = "not a string of the program";
    EXPECT_THROW(TPDFCompactFontFormatTopDictIndexWriter::Write(*program), EPDFException);
}

// Damages each byte position in three ways: cutting the data there, setting the byte to 0xFF, and
// flipping two of its bits. The outcome is free as long as it is a result or an EPDFException;
// another exception type would escape the catch and fail the test.
TEST(CompactFontProgram, DamagedProgramsNeverCrash)
{
    for (const std::string& font : {MakeNameKeyedFont(), MakeCIDFont(true)}) {
        // The upper bound is inclusive, so the last cut leaves the font whole. The check on
        // data.size() keeps the other two variants from indexing past the end in that round.
        for (size_t i = 0; i <= font.size(); ++i) {
            for (int variant = 0; variant < 3; ++variant) {
                std::string data = font;
                if (variant == 0)
                    data.resize(i);
                else if (i < data.size())
                    data[i] = static_cast<char>(variant == 1 ? 0xFF : data[i] ^ 0x41);
                try {
                    TType1FontCompactFontProgramPtr program = TType1FontCompactFontProgram::Parse(data);
                    // The results are dropped on purpose. Part of the decoding happens in these
                    // calls and not in Parse, so they have to run on damaged data too.
                    program->GetGlyphMapping(true);
                    // Damage can turn a CID-keyed font into another kind or leave it without a
                    // selector, so both are tested first.
                    if (auto* cid = dynamic_cast<TType1FontCompactCIDFontProgram*>(program.Get()); cid && cid->FGlyphGroupSelector)
                        cid->FGlyphGroupSelector->GetGlyphGroupIndexes();
                    program->Validate();
                    TType1FontCompactFontProgram::Parse(TPDFCompactFontFormatTopDictIndexWriter::Write(*program));
                } catch (const EPDFException&) {
                }
            }
        }
    }
}

// 5000 font dictionaries share one block of 1000 subroutines of 100 bytes. The input is about 150
// KB, but a separate copy for each dictionary would come to some 500 MB, so the parser has to stop
// with an exception.
TEST(CompactFontProgram, SharedDataCannotMultiplyWithoutBound)
{
    // Every font dictionary points its Private DICT at the same large block of Subrs.
    std::string subrs = Index(std::vector<std::string>(1000, std::string(100, '\x0b')), 4);
    // Six bytes long with an offset of 6, so the Subrs start directly behind it.
    std::string privateDict = Long(6) + Op(19);
    std::string head = std::string("\x01\x00\x04\x04", 4) + Index({"Many"});
    auto top = [&](int32_t fdArray) { return Int(391) + Int(391) + Int(0) + Op(0x11e) + Long(fdArray) + Op(0x124); };
    // The final 2 is the empty global subroutine INDEX between the strings and the FDArray.
    int32_t fdArrayOffset = static_cast<int32_t>(head.size() + Index({top(0)}).size() + Index({"X"}).size() + 2);
    // Each entry is 7 bytes, so 5000 of them take 35000 bytes and need two-byte offsets. Long
    // keeps this measured size equal to that of the entries with the real offset.
    int32_t privateOffset = fdArrayOffset + static_cast<int32_t>(Index(std::vector<std::string>(5000, Int(6) + Long(0) + Op(18)), 2).size());
    std::vector<std::string> fontDicts(5000, Int(6) + Long(privateOffset) + Op(18));
    std::string data = head + Index({top(fdArrayOffset)}) + Index({"X"}) + Index({}) + Index(fontDicts, 2) +
                       privateDict + subrs;
    EXPECT_THROW(TType1FontCompactFontProgram::Parse(data), EPDFException);
}

} // namespace
} // namespace quillan
