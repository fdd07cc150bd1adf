/*
 * These tests drive CMap text through the parser and question the mapping that comes out. A
 * mapping splits a shown string into codes, gives each code a glyph, and turns codes into UTF-8
 * text; the tables of cases cover splitting and text separately. Further tests cover parent CMaps,
 * damaged input, the ToUnicode writer read back by the parser, and the predefined CMaps, some of
 * which need data files on the machine. The last test cuts and damages a CMap at each position and
 * checks that the split still accounts for all bytes.
 */
#include "pdf/fonts/PDFCMapStreamParser.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/fonts/PDFPredefinedCMaps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillan {
namespace {

namespace fs = std::filesystem;

// Takes int so that the cases can list plain hexadecimal values; a braced list of non-constant
// bytes would need casts. Values are expected to lie in 0 to 255, as the cast drops higher bits.
std::vector<uint8_t> Bytes(std::initializer_list<int> values)
{
    std::vector<uint8_t> bytes;
    for (int value : values)
        bytes.push_back(static_cast<uint8_t>(value));
    return bytes;
}

// Builds a code by appending bytes, so zero bytes survive. Code({0, 5}) has length 2, whereas a
// string literal starting with a zero byte would convert to an empty string.
std::string Code(std::initializer_list<int> values)
{
    std::string code;
    for (int value : values)
        code += static_cast<char>(value);
    return code;
}

// A CMap program around the given blocks, as writers put them in files.
std::string CMap(const std::string& blocks)
{
    // The header declares no code space, so each case decides through its blocks whether there is
    // one. The parser does not depend on this frame: several tests below pass bare blocks.
    return "%!PS-Adobe-3.0 Resource-CMap\n/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Test) /Supplement 0 >> def\n"
           "/CMapName /Test-H def\n/CMapType 1 def\n" +
           blocks + "\nendcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

// ---- Splitting and mapping, table-driven

// What one code of a string must become.
struct TExpectedCode {
    // The bytes the code takes from the string. Comparing them, and not just the glyph, catches a
    // split at the wrong place that happens to land on the right glyph.
    std::vector<uint8_t> Bytes;
    uint16_t Glyph;
};

struct TSplitCase {
    const char* Name;
    std::string Blocks;
    // The string as it would stand in page content; the bytes in Codes, joined in order, must give
    // it back.
    std::vector<uint8_t> Shown;
    std::vector<TExpectedCode> Codes;
};

class PDFCharacterMappingSplitTest : public ::testing::TestWithParam<TSplitCase> {};

TEST_P(PDFCharacterMappingSplitTest, SplitsCodesAndFindsGlyphs)
{
    const TSplitCase& test = GetParam();
    TPDFCharacterMappingPtr mapping = TPDFCMapStreamParser::Parse(CMap(test.Blocks));
    ASSERT_TRUE(mapping);
    std::vector<double> offsets;
    // The offsets argument is both input and output. It goes in empty here and must come back with
    // one zero per code plus a final one, the same as data.Offsets.
    const TPDFStringData data = mapping->GetStringData(test.Shown, offsets);
    ASSERT_EQ(data.CharacterCodes.size(), test.Codes.size());
    for (size_t i = 0; i < test.Codes.size(); ++i) {
        EXPECT_EQ(data.CharacterCodes[i], test.Codes[i].Bytes) << "code " << i;
        EXPECT_EQ(data.Glyphs[i], test.Codes[i].Glyph) << "code " << i;
    }
    EXPECT_EQ(data.Offsets, std::vector<double>(test.Codes.size() + 1, 0.0));
    EXPECT_EQ(offsets, data.Offsets);
}

// Single bytes cover 00 to 80 and A0 to DF; two-byte codes start with 81 to 9F or E0 to FC. The
// CIDs follow from the range starts: 0x41 gives 1 + 0x21 = 34, and 0xB1 gives 327 + 0x10 = 343.
const std::string ShiftJISLike = "4 begincodespacerange <00> <80> <8140> <9FFC> <A0> <DF> <E040> <FCFC> endcodespacerange\n"
                                 "3 begincidrange <20> <7e> 1 <8140> <817e> 633 <a1> <df> 327 endcidrange\n";

// Each glyph is the first CID of the range plus the distance from its start: 0x817E - 0x8140 = 62,
// so the last code of the first case gives 633 + 62 = 695. In the four-length case 0x7F gives 10 +
// 127 = 137. The lambda turns Name into the test name, which must therefore be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, PDFCharacterMappingSplitTest,
    ::testing::Values(
        TSplitCase{"CIDRange",
                   "1 begincodespacerange <0000> <ffff> endcodespacerange 1 begincidrange <8140> <817e> 633 endcidrange",
                   Bytes({0x81, 0x40, 0x81, 0x41, 0x81, 0x7E}),
                   {{Bytes({0x81, 0x40}), 633}, {Bytes({0x81, 0x41}), 634}, {Bytes({0x81, 0x7E}), 695}}},
        TSplitCase{"OneDigitCIDIsACID", "1 begincidchar <20> 5 endcidchar", Bytes({0x20}), {{Bytes({0x20}), 5}}},
        // One to four bytes per code in one CMap, told apart by the code space alone.
        TSplitCase{"OneToFourBytes",
                   "4 begincodespacerange <00> <7f> <8000> <8fff> <900000> <9fffff> <a0000000> <ffffffff> "
                   "endcodespacerange\n"
                   "4 begincidrange <00> <7f> 10 <8000> <8fff> 1000 <900000> <9fffff> 20000 <a0000000> <ffffffff> 40000 "
                   "endcidrange",
                   Bytes({0x41, 0x80, 0x02, 0x90, 0x00, 0x03, 0xA0, 0x00, 0x00, 0x04, 0x7F}),
                   {{Bytes({0x41}), 75},
                    {Bytes({0x80, 0x02}), 1002},
                    {Bytes({0x90, 0x00, 0x03}), 20003},
                    {Bytes({0xA0, 0x00, 0x00, 0x04}), 40004},
                    {Bytes({0x7F}), 137}}},
        // Shift-JIS: one-byte ASCII and katakana among two-byte codes; an unmapped two-byte
        // code inside the code space is the notdef CID 0 and still takes its two bytes.
        TSplitCase{"ShiftJISLike", ShiftJISLike, Bytes({0x41, 0x81, 0x40, 0xB1, 0x81, 0x80, 0x42}),
                   {{Bytes({0x41}), 34},
                    {Bytes({0x81, 0x40}), 633},
                    {Bytes({0xB1}), 343},
                    {Bytes({0x81, 0x80}), 0},
                    {Bytes({0x42}), 35}}},
        // A notdef range gives the glyph of unmapped codes inside it.
        TSplitCase{"NotDefRange", ShiftJISLike + "1 beginnotdefrange <00> <1f> 231 endnotdefrange", Bytes({0x05, 0x20}),
                   {{Bytes({0x05}), 231}, {Bytes({0x20}), 1}}},
        // Outside the code space: a lead byte of two-byte codes still takes two bytes.
        TSplitCase{"OutsideCodeSpace", ShiftJISLike, Bytes({0x81, 0x20, 0x41}),
                   {{Bytes({0x81, 0x20}), 0}, {Bytes({0x41}), 34}}},
        // Without a code space the mappings delimit codes; unmapped bytes show glyph 32.
        TSplitCase{"NoCodeSpace", "1 begincidrange <8140> <817e> 633 endcidrange", Bytes({0x41, 0x81, 0x40}),
                   {{Bytes({0x41}), 32}, {Bytes({0x81, 0x40}), 633}}},
        // A later mapping of a code wins over earlier ones, wherever it cuts into them.
        TSplitCase{"LaterMappingWins",
                   "1 begincodespacerange <00> <ff> endcodespacerange 1 begincidchar <41> 7 endcidchar "
                   "1 begincidrange <40> <42> 100 endcidrange",
                   Bytes({0x40, 0x41, 0x42}), {{Bytes({0x40}), 100}, {Bytes({0x41}), 101}, {Bytes({0x42}), 102}}},
        TSplitCase{"LaterCharInsideARange",
                   "1 begincodespacerange <00> <ff> endcodespacerange 1 begincidrange <40> <43> 100 endcidrange "
                   "1 begincidchar <41> 7 endcidchar",
                   Bytes({0x40, 0x41, 0x42, 0x43}),
                   {{Bytes({0x40}), 100}, {Bytes({0x41}), 7}, {Bytes({0x42}), 102}, {Bytes({0x43}), 103}}},
        // A range over every four-byte code is kept as one range.
        TSplitCase{"HugeRange",
                   "1 begincodespacerange <00000000> <ffffffff> endcodespacerange "
                   "1 begincidrange <00000000> <ffffffff> 0 endcidrange",
                   Bytes({0x00, 0x00, 0x12, 0x34}), {{Bytes({0x00, 0x00, 0x12, 0x34}), 0x1234}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// ---- Text mappings (ToUnicode), table-driven

struct TTextCase {
    const char* Name;
    std::string Blocks;
    // Raw bytes of a single code, not its hexadecimal spelling.
    std::string Code;
    std::string Text; // UTF-8
};

class PDFCharacterMappingTextTest : public ::testing::TestWithParam<TTextCase> {};

TEST_P(PDFCharacterMappingTextTest, MapsCodesToText)
{
    const TTextCase& test = GetParam();
    TPDFCharacterMappingPtr mapping = TPDFCMapStreamParser::Parse(CMap(test.Blocks));
    ASSERT_TRUE(mapping);
    // An unmapped code and a code mapped to nothing both give an empty string here, so cases that
    // expect "" cannot tell the two apart; Lookup can, through Mapped.
    EXPECT_EQ(mapping->MapCode(test.Code), test.Text);
}

// Put before blocks whose source codes have two bytes. Cases without it show that text lookup also
// works when no code space is declared.
const std::string TwoByteSpace = "1 begincodespacerange <0000> <ffff> endcodespacerange\n";

// Ranges add the distance from the first code to the last UTF-16 unit: <0061> plus 3 is "d", and
// <D835DC00> plus 2 is D835 DC02, the character U+1D402. An array names the text of each code
// instead, so <0002> takes the third element. For overlapping entries the order in the file
// decides, not whether the entry is a single code or a range.
INSTANTIATE_TEST_SUITE_P(
    Cases, PDFCharacterMappingTextTest,
    ::testing::Values(
        TTextCase{"BFCharSingle", "2 beginbfchar <01> <0041> <02> <00410042> endbfchar", Code({0x01}), "A"},
        TTextCase{"BFCharTwoUnits", "2 beginbfchar <01> <0041> <02> <00410042> endbfchar", Code({0x02}), "AB"},
        TTextCase{"BFCharLigature", TwoByteSpace + "1 beginbfchar <0005> <00660066006C> endbfchar", Code({0, 5}), "ffl"},
        TTextCase{"BFCharSurrogatePair", TwoByteSpace + "1 beginbfchar <0007> <D835DC00> endbfchar", Code({0, 7}),
                  "\xF0\x9D\x90\x80"},
        TTextCase{"BFRangeSurrogatesFirst", "1 beginbfrange <00> <02> <D835DC00> endbfrange", Code({0x00}),
                  "\xF0\x9D\x90\x80"},
        TTextCase{"BFRangeSurrogatesLast", "1 beginbfrange <00> <02> <D835DC00> endbfrange", Code({0x02}),
                  "\xF0\x9D\x90\x82"},
        TTextCase{"BFRangeIncrements", TwoByteSpace + "1 beginbfrange <0010> <0020> <0061> endbfrange", Code({0, 0x13}),
                  "d"},
        TTextCase{"BFRangeArray", "1 beginbfrange <0000> <0002> [<0041> <0042> <0043>] endbfrange", Code({0, 2}), "C"},
        TTextCase{"BFRangeArrayMultiUnit", "1 beginbfrange <0000> <0001> [<0041> <00660069>] endbfrange", Code({0, 1}),
                  "fi"},
        // A source code written <1> is the byte 0x01; a destination written <1> is 0x10.
        TTextCase{"OddDigits", "1 beginbfchar <1> <1> endbfchar", Code({0x01}), "\x10"},
        // An odd number of destination bytes: the first byte is a unit of its own.
        TTextCase{"OddDestinationBytes", "1 beginbfchar <03> <410042> endbfchar", Code({0x03}), "AB"},
        // Lengths differ: the shorter code is padded, so <0000> to <FF> is <0000> to <00FF>.
        TTextCase{"PaddedRange", "1 beginbfrange <0000> <FF> <0030> endbfrange", Code({0x00, 0x02}), "2"},
        TTextCase{"EmptyDestination", "1 beginbfchar <01> <> endbfchar", Code({0x01}), ""},
        // Unmapped codes: two bytes with a non-zero first byte are taken as UTF-16.
        TTextCase{"UnmappedTwoBytes", "1 beginbfchar <01> <0041> endbfchar", Code({0x4E, 0x2D}), "\xE4\xB8\xAD"},
        TTextCase{"UnmappedZeroFirstByte", "1 beginbfchar <01> <0041> endbfchar", Code({0x00, 0x41}), ""},
        TTextCase{"UnmappedSingleByte", "1 beginbfchar <01> <0041> endbfchar", Code({0x41}), ""},
        // Counts before blocks are not trusted: every entry up to the end keyword counts.
        TTextCase{"WrongCount", "1 beginbfchar <01> <0041> <02> <0042> endbfchar", Code({0x02}), "B"},
        // A later entry overrides an earlier one that covers the same code, in either order.
        TTextCase{"LaterCharOverridesRange", "1 beginbfrange <01> <03> <0061> endbfrange 1 beginbfchar <02> <0058> endbfchar",
                  Code({0x02}), "X"},
        TTextCase{"LaterRangeOverridesChar", "1 beginbfchar <02> <0058> endbfchar 1 beginbfrange <01> <03> <0061> endbfrange",
                  Code({0x02}), "b"},
        TTextCase{"LaterRangeOverridesRange",
                  "2 beginbfrange <00> <0F> <0030> <04> <05> [<0078> <0079>] endbfrange", Code({0x05}), "y"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PDFCharacterMappingTest, SplitsWithMappingsWhenThereIsNoCodeSpace)
{
    // <01> first blocks <0102>.
    TPDFCharacterMappingPtr mapping =
        TPDFCMapStreamParser::Parse("2 beginbfchar <01> <0041> <0102> <0042> endbfchar");
    ASSERT_TRUE(mapping);
    TPDFCharacterMappingSearchResult found = mapping->FindCode(Code({0x01, 0x02}), 0);
    EXPECT_EQ(found.CodeLength, 1u);
    EXPECT_EQ(found.Value, u"A");

    // A first byte that leads towards a mapped code is consumed; one that leads nowhere is not.
    mapping = TPDFCMapStreamParser::Parse("1 begincidrange <8140> <817e> 633 endcidrange");
    ASSERT_TRUE(mapping);
    // The byte 0x81 starts the range but 0x20 does not complete a code. The result has length 1
    // and is unmapped, so the search resumes at 0x20.
    found = mapping->FindCode(Code({0x81, 0x20}), 0);
    EXPECT_EQ(found.CodeLength, 1u);
    EXPECT_FALSE(found.Mapped);
    // Length 0 means that nothing was consumed. A caller walking through a string has to step over
    // the byte itself or it would not advance; the NoCodeSpace case above shows GetStringData
    // taking such a byte as a code of its own.
    EXPECT_EQ(mapping->FindCode(Code({0x41}), 0).CodeLength, 0u);
}

TEST(PDFCharacterMappingTest, OffsetsFollowTheCodes)
{
    TPDFCharacterMappingPtr mapping = TPDFCMapStreamParser::Parse(CMap(ShiftJISLike));
    ASSERT_TRUE(mapping);
    // One adjustment per byte and a final one: each code takes its first byte's, the final
    // one stays last.
    std::vector<double> offsets{10, 0, 20, 5};
    // The adjustments belong to bytes 0x81, 0x40 and 0x41, then the end. The first code spans two
    // bytes and keeps 10, the second starts at the third byte and keeps 20, and 5 stays at the
    // end.
    const TPDFStringData data = mapping->GetStringData(Bytes({0x81, 0x40, 0x41}), offsets);
    EXPECT_EQ(data.Offsets, (std::vector<double>{10, 20, 5}));
    // The caller's vector is rewritten from one entry per byte to one per code, so its old indexes
    // no longer apply after the call.
    EXPECT_EQ(offsets, data.Offsets);
}

// ---- usecmap

TEST(PDFCharacterMappingTest, UseCMapAddsTheParentsCodeSpaceAndMappingsAfterItsOwn)
{
    const std::string parent =
        CMap("1 begincodespacerange <0000> <ffff> endcodespacerange 1 begincidrange <0100> <01ff> 500 endcidrange");
    int calls = 0;
    // The name arrives without its slash. The depth is that of the parent about to be parsed and
    // has to be passed on to Parse, since it is what ends a chain of CMaps that use each other.
    auto resolver = [&](std::string_view name, int depth) -> TPDFCharacterMappingPtr {
        ++calls;
        EXPECT_EQ(name, "Parent-H");
        EXPECT_EQ(depth, 1);
        return TPDFCMapStreamParser::Parse(parent, {}, depth);
    };
    TPDFCharacterMappingPtr mapping =
        TPDFCMapStreamParser::Parse("/Parent-H usecmap 1 begincidchar <0105> 9 endcidchar", resolver);
    ASSERT_TRUE(mapping);
    EXPECT_EQ(calls, 1);
    // The child declares no code space; this one comes from the parent, and it is what makes the
    // string below split into pairs of bytes.
    EXPECT_TRUE(mapping->HasCodeSpace());
    std::vector<double> offsets;
    // Code 0x0104 is found in the parent: 500 + 4 = 504. The parent would give 505 for 0x0105, but
    // the child's own entry wins although usecmap stands before it in the text.
    const TPDFStringData data = mapping->GetStringData(Bytes({0x01, 0x04, 0x01, 0x05}), offsets);
    EXPECT_EQ(data.Glyphs, (std::vector<uint16_t>{504, 9}));
}

TEST(PDFCharacterMappingTest, AParentFromOutsideTheTextIsUsedLikeUseCMap)
{
    // The parent is handed over as the last argument, with no resolver and no usecmap in the text.
    // Code 3 is replaced by 70, while code 4 keeps the identity mapping.
    TPDFCharacterMappingPtr parent = TPDFPredefinedCMaps::Get("Identity-H");
    TPDFCharacterMappingPtr mapping =
        TPDFCMapStreamParser::Parse("1 begincidchar <0003> 70 endcidchar", {}, 0, parent);
    ASSERT_TRUE(mapping);
    std::vector<double> offsets;
    EXPECT_EQ(mapping->GetStringData(Bytes({0x00, 0x03, 0x00, 0x04}), offsets).Glyphs,
              (std::vector<uint16_t>{70, 4}));
}

TEST(PDFCharacterMappingTest, UseCMapLoopsStopAtTheDepthLimit)
{
    int calls = 0;
    // The type is spelled out because the lambda calls itself through this variable, which auto
    // would not allow in its own initialiser. The reference capture also means that the variable
    // must stay alive while parsing runs.
    TPDFCMapStreamParser::TResolver resolver = [&](std::string_view, int depth) -> TPDFCharacterMappingPtr {
        ++calls;
        // Every CMap uses itself again.
        return TPDFCMapStreamParser::Parse("/Self usecmap 1 begincidchar <01> 1 endcidchar", resolver, depth);
    };
    TPDFCharacterMappingPtr mapping = TPDFCMapStreamParser::Parse("/Self usecmap 1 begincidchar <02> 2 endcidchar", resolver);
    ASSERT_TRUE(mapping);
    // The first call comes with depth 1, and each nested parse asks for one level more until the
    // limit. Reaching it is no failure: the levels read so far are merged, so both the outer code
    // 2 and the inner code 1 are found.
    EXPECT_EQ(calls, TPDFCMapStreamParser::MaxUseCMapDepth);
    EXPECT_EQ(mapping->Lookup(Code({0x01})).CID, 1u);
    EXPECT_EQ(mapping->Lookup(Code({0x02})).CID, 2u);
}

// ---- Broken CMaps

class PDFCharacterMappingBrokenTest : public ::testing::TestWithParam<const char*> {};

// A text that yields no mapping gives null and not an empty mapping, so callers have to test the
// pointer before use.
TEST_P(PDFCharacterMappingBrokenTest, LeaveNoMapping)
{
    EXPECT_FALSE(TPDFCMapStreamParser::Parse(GetParam()));
}

// Each text holds at most one entry, so once that entry is unusable nothing is left to return. The
// nested array case contains three strings for three codes, yet one of them is not a direct
// element of the array.
INSTANTIATE_TEST_SUITE_P(Cases, PDFCharacterMappingBrokenTest,
                         ::testing::Values("", "garbage without any mapping",
                                           "1 beginbfchar <01> <00G1> endbfchar",          // not hexadecimal
                                           "1 beginbfchar <01> <0041",                     // unterminated
                                           "1 beginbfrange <00> <02> <> endbfrange",       // empty destination
                                           "1 beginbfrange <00> <02> [<0041>] endbfrange", // array too short
                                           "1 beginbfrange <00> <02> [<0041> [<0042>] <0043>] endbfrange",
                                           "1 beginbfchar <01> (unterminated endbfchar"));

TEST(PDFCharacterMappingTest, DamagedEntriesAreSkipped)
{
    // Codes longer than four bytes, ranges that would wrap through zero, destinations that are
    // names or dictionaries: skipped, the rest read.
    TPDFCharacterMappingPtr mapping = TPDFCMapStreamParser::Parse(
        "3 beginbfchar <0102030405> <0041> <02> /space <03> <0043> endbfchar\n"
        "2 beginbfrange <ff> <00> <0041> <10> <11> << /A 1 >> endbfrange [[[[[[[[[[ {{{{{{ ))) >> >\n"
        "1 begincidrange <20> <21> 7 endcidrange");
    ASSERT_TRUE(mapping);
    // This entry follows two skipped ones in the same block, so a bad entry does not end its
    // block.
    EXPECT_EQ(mapping->MapCode(Code({0x03})), "C");
    EXPECT_FALSE(mapping->Lookup(Code({0x02})).Mapped);
    // The range <ff> <00> runs backwards. It is dropped whole, so neither wrapping nor swapping
    // its ends may leave code 0 mapped.
    EXPECT_FALSE(mapping->Lookup(Code({0x00})).Mapped);
    EXPECT_FALSE(mapping->Lookup(Code({0x10})).Mapped);
    // The CID range comes after the stray brackets, so reading has recovered by then: 7 + (0x21 -
    // 0x20) = 8.
    EXPECT_EQ(mapping->Lookup(Code({0x21})).CID, 8u);
}

// ---- Writing ToUnicode CMaps

TEST(PDFCharacterMappingTest, WrittenToUnicodeCMapsReadBack)
{
    // The entries cover each form of text: one UTF-16 unit, several characters, a surrogate pair
    // and no text at all. Glyph 0xBEEF checks that a high byte above 0x7F is written and read back
    // unsigned.
    const std::map<uint16_t, std::string> charMap{
        {3, "A"}, {4, "fi"}, {0x1234, "\xF0\x9D\x90\x80"}, {7, ""}, {0xBEEF, "\xE4\xB8\xAD"}};
    // Spaces and parentheses in the name become underscores, since PostScript would read them as
    // the end of a name or the start of a string.
    const std::string written = TPDFCharacterMapping::CreateCharacterMappingData(charMap, "My Font(1)");
    // Texts of at most one UTF-16 unit go to bfchar, longer ones to bfrange with equal ends. That
    // puts glyphs 3, 7 and 0xBEEF in the first block and 4 and 0x1234 in the second, each in
    // ascending order, and the counts must agree.
    for (const char* line : {"\n3 beginbfchar\n<0003> <0041>\n<0007> <>\n<BEEF> <4E2D>\nendbfchar\n",
                             "\n2 beginbfrange\n<0004><0004><00660069>\n<1234><1234><D835DC00>\nendbfrange\n",
                             "/CMapName /My_Font_1_ def\n", "/Ordering (My_Font_1_)\n", "<0000> <FFFF>\n"})
        EXPECT_NE(written.find(line), std::string::npos) << line;

    TPDFCharacterMappingPtr mapping = TPDFCMapStreamParser::Parse(written);
    ASSERT_TRUE(mapping);
    for (const auto& [glyph, text] : charMap) {
        // Codes are two bytes with the high byte first, as the written code space <0000> to <FFFF>
        // demands: 0x1234 becomes 12 34.
        const std::string code = Code({glyph >> 8, glyph & 0xFF});
        // Needed besides the text comparison because glyph 7 maps to an empty string, which an
        // absent entry would return as well.
        EXPECT_TRUE(mapping->Lookup(code).Mapped) << glyph;
        EXPECT_EQ(mapping->MapCode(code), text) << glyph;
    }
}

// ---- Predefined CMaps

TEST(PDFCharacterMappingTest, IdentityIsBuiltIn)
{
    TPDFCharacterMappingPtr identity = TPDFPredefinedCMaps::Get("Identity-V");
    ASSERT_TRUE(identity);
    EXPECT_TRUE(identity->IsVertical());
    std::vector<double> offsets;
    // Five bytes leave one over. The lone 0x07 still becomes a code of its own with glyph 0, so no
    // byte of the string is lost.
    const TPDFStringData data = identity->GetStringData(Bytes({0x12, 0x34, 0x00, 0x05, 0x07}), offsets);
    EXPECT_EQ(data.Glyphs, (std::vector<uint16_t>{0x1234, 5, 0}));
    EXPECT_EQ(data.CharacterCodes.back(), Bytes({0x07}));
}

TEST(PDFCharacterMappingTest, NamesThatCouldLeaveTheFolderAreRefused)
{
    // The names come from documents and are used to find files, so anything with a slash is
    // refused, even a path that leads to an existing CMap inside the folder. Callers pass the bare
    // name.
    for (const char* name : {"../../etc/passwd", "Adobe-Japan1/90ms-RKSJ-H", "..", "", "a b", "/etc"})
        EXPECT_FALSE(TPDFPredefinedCMaps::IsValidName(name)) << name;
    EXPECT_TRUE(TPDFPredefinedCMaps::IsValidName("90ms-RKSJ-H"));
    EXPECT_FALSE(TPDFPredefinedCMaps::Get("../Adobe-Japan1/90ms-RKSJ-H"));
    // A name that matches no CMap gives null as well, so callers cannot tell it from a refused one
    // by the result.
    EXPECT_FALSE(TPDFPredefinedCMaps::Get("No-Such-CMap-H"));
}

class PDFPredefinedCMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One file stands for the whole data package. Skipping in SetUp keeps the test body from
        // running, so a machine without the data reports a skip and not a failure.
        if (!fs::exists(fs::path(TPDFPredefinedCMaps::DefaultFolder) / "Adobe-Japan1" / "90ms-RKSJ-H"))
            GTEST_SKIP() << "poppler-data is not installed";
    }
};

TEST_F(PDFPredefinedCMapTest, ReadsNamedCMapsWithTheirUseCMap)
{
    struct TCase {
        const char* Name;
        std::vector<uint8_t> Shown;
        std::vector<uint16_t> Glyphs;
    };
    // 90ms-RKSJ-V uses 90ms-RKSJ-H and replaces some of its codes.
    for (const TCase& test : {TCase{"90ms-RKSJ-H", Bytes({0x41, 0x81, 0x40, 0x81, 0x41}), {264, 633, 634}},
                              TCase{"90ms-RKSJ-V", Bytes({0x81, 0x40, 0x81, 0x41}), {633, 7887}},
                              TCase{"UniGB-UCS2-H", Bytes({0x4E, 0x2D, 0x4E, 0x00}), {4559, 4162}},
                              TCase{"KSCms-UHC-H", Bytes({0xB0, 0xA1, 0x41}), {1086, 34}}}) {
        // The -V case shows both sources at work: 0x8140 still gives 633 from the horizontal CMap,
        // while 0x8141 gives 7887 in place of 634.
        TPDFCharacterMappingPtr mapping = TPDFPredefinedCMaps::Get(test.Name);
        ASSERT_TRUE(mapping) << test.Name;
        // The name has to be that of the CMap asked for, even when most of its content comes from
        // the one it uses.
        EXPECT_EQ(mapping->GetName(), test.Name);
        std::vector<double> offsets;
        EXPECT_EQ(mapping->GetStringData(test.Shown, offsets).Glyphs, test.Glyphs) << test.Name;
    }
    EXPECT_TRUE(TPDFPredefinedCMaps::Get("90ms-RKSJ-V")->IsVertical());
    // Loaded once and shared.
    EXPECT_EQ(TPDFPredefinedCMaps::Get("90ms-RKSJ-H"), TPDFPredefinedCMaps::Get("90ms-RKSJ-H"));
}

TEST_F(PDFPredefinedCMapTest, ReadsCIDToUnicodeMaps)
{
    // The map is chosen by registry and ordering and is questioned with CIDs written as two bytes,
    // high byte first: 633 is 0x0279.
    TPDFCharacterMappingPtr mapping = TPDFPredefinedCMaps::GetCIDToUnicode("Adobe", "Japan1");
    ASSERT_TRUE(mapping);
    // CID 633 is the ideographic space.
    EXPECT_EQ(mapping->MapCode(Code({0x02, 0x79})), "\xE3\x80\x80");
    // The ordering becomes part of a file name too, so a path in it is refused as in Get.
    EXPECT_FALSE(TPDFPredefinedCMaps::GetCIDToUnicode("Adobe", "../Japan1"));
}

} // namespace
} // namespace quillan

namespace quillan {
namespace {

// Every prefix of a CMap and every byte of it replaced: whatever is read, reading ends and the
// mapping answers.
TEST(PDFCharacterMappingTest, CutAndDamagedCMapsNeverCrash)
{
    // Mixes code spaces, CID ranges, text ranges with and without an array, a notdef range,
    // usecmap and a literal string, so that cuts and replacements hit each of these forms. No
    // resolver is given, so /Other cannot be loaded.
    const std::string text = CMap(ShiftJISLike + "2 beginbfrange <0000> <0001> [<0041> <D835DC00>] <10> <20> <0030> "
                                                 "endbfrange\n1 beginnotdefrange <00> <1f> 231 endnotdefrange\n"
                                                 "/Other usecmap 1 beginbfchar <05> (x) endbfchar");
    // Holds mapped codes, a byte outside the code space (0xFF) and, at the end, a lead byte
    // without its second byte, where a careless split would read past the string.
    const std::vector<uint8_t> shown = Bytes({0x81, 0x40, 0x41, 0x00, 0x01, 0xFF, 0x81});
    auto exercise = [&](const std::string& data) {
        TPDFCharacterMappingPtr mapping = TPDFCMapStreamParser::Parse(data);
        if (!mapping)
            return;
        // One offset per byte plus the final one, the full form that GetStringData has to shrink
        // to one per code.
        std::vector<double> offsets(shown.size() + 1, 1.0);
        const TPDFStringData result = mapping->GetStringData(shown, offsets);
        // The code lengths must add up to the string length, whatever the damage did to the code
        // space. A shorter sum means bytes were dropped, a longer one that bytes were counted
        // twice or read beyond the end.
        size_t bytes = 0;
        for (const auto& code : result.CharacterCodes)
            bytes += code.size();
        EXPECT_EQ(bytes, shown.size());
        EXPECT_EQ(result.Offsets.size(), result.Glyphs.size() + 1);
        // The result depends on the damage and is not compared; the call just has to return.
        mapping->MapCode(Code({0x00, 0x01}));
    };
    // The bound is inclusive, so the run goes from the empty text to the complete one.
    for (size_t length = 0; length <= text.size(); ++length)
        exercise(text.substr(0, length));
    // Each replacement upsets the tokens in another way: '<' opens a hexadecimal string or
    // dictionary, ']' closes an array that may not be open, and '(' opens a literal string that
    // can swallow the rest of the text. The copy is made afresh each time, so there is one damaged
    // byte at a time.
    for (size_t i = 0; i < text.size(); ++i)
        for (char replacement : {'<', ']', '('}) {
            std::string damaged = text;
            damaged[i] = replacement;
            exercise(damaged);
        }
}

} // namespace
} // namespace quillan
