/*
 * Checks the single tables of a font file and the repair of its glyph layout. The field tests
 * build a table from bytes, mark it changed and compare what it writes, which proves that reading
 * and writing agree on the fields. The layout tests wrap loca and glyf data in a small font,
 * because the repair needs head, maxp, loca and glyf together and happens while TFontFile is
 * constructed. They then read the written font back, so that offsets, glyph count and glyph data
 * are compared as a later reader would see them.
 */
#include "FontFileTesting.h"

#include "pdf/fontfiles/FontFile.h"
#include "pdf/fontfiles/FontFileEncodings.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using namespace quillan::test;

// Builds an OS/2 table whose length grows with its version: 78 bytes for version 0, 86 for 1, 96
// for 2 to 4, and 100 from 5 on. Fields have differing values where possible, so that two swapped
// ones show up.
std::string OS2Version(int version)
{
    std::string bytes = Words({version, 500, 400, 5, 8, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    // The ten bytes hold no zero, since a std::string made from a plain literal would end there.
    bytes += std::string("\x02\x03\x04\x05\x06\x07\x08\x09\x0A\x0B") + Longs({1, 2, 3, 4}) + "ABCD";
    bytes += Words({0x40, 32, 126, 750, -250, 100, 900, 300});
    if (version >= 1)
        bytes += Longs({0x80000000, 5});
    if (version >= 2)
        bytes += Words({500, 700, 0, 32, 2});
    if (version >= 5)
        bytes += Words({8, 72});
    return bytes;
}

TEST(FontFileTablesTest, FieldTablesWriteBackWhatTheyRead)
{
    const std::vector<std::pair<std::string, std::string>> tables = {
        {"head", HeadTable(1000, 1, {-10, -20, 30, 40})},
        {"hhea", HheaTable(800, -200, 90, 3)},
        {"OS/2", OS2Version(0)},
        {"OS/2", OS2Version(1)},
        {"OS/2", OS2Version(4)},
        {"OS/2", OS2Version(5)},
    };
    for (const auto& [tag, bytes] : tables) {
        // CreateTable picks the class by tag. Changed() then forces the bytes to be written from
        // the fields; without it the comparison could pass on the stored input.
        auto table = TFontFile::CreateTable(tag, bytes);
        table->Changed();
        EXPECT_EQ(table->GetData(), bytes) << tag << " " << bytes.size();
    }
    TFontFileOS2Table os2(OS2Version(4));
    EXPECT_EQ(os2.FVendor, "ABCD");
    EXPECT_EQ(os2.FCapHeight, 700);
    // Bit 31 of the first code page field, set by 0x80000000, marks a symbol font. Version 0 ends
    // before that field, so the same call on it must answer false.
    EXPECT_TRUE(os2.IsSymbolic());
    // The selection flags are 0x40, and the flag for typographic metrics is 0x80.
    EXPECT_FALSE(os2.UseTypoMetrics());
    EXPECT_FALSE(TFontFileOS2Table(OS2Version(0)).IsSymbolic());
    // Any non-zero indexToLocFormat is long offsets.
    EXPECT_EQ(TFontFileHeadTable(HeadTable(1000, 7)).FIndexToLocFormat, 1);
    EXPECT_EQ(TFontFileHeadTable().FUnitsPerEm, 2048);
    // Tables made from nothing are written from their fields.
    const std::pair<std::unique_ptr<TFontFileBinaryTable>, size_t> fresh[] = {
        {std::make_unique<TFontFileHeadTable>(), 54}, {std::make_unique<TFontFileHheaTable>(), 36},
        {std::make_unique<TFontFileOS2Table>(), 78},  {std::make_unique<TFontFilePostTable>(), 32},
        {std::make_unique<TFontFileNameTable>(), 6},  {std::make_unique<TFontFileCMapTable>(), 4},
    };
    // These are the sizes with no variable part: a name table is just its header of 6 bytes, a
    // cmap 4, and a new OS/2 table has the 78 bytes of version 0.
    for (const auto& [table, size] : fresh)
        EXPECT_EQ(table->GetData().size(), size) << table->Tag();
    EXPECT_EQ(TFontFileHeadTable(TFontFileHeadTable().GetData()).FMagicNumber, 0x5F0F3CF5u);
}

TEST(FontFileTablesTest, HheaValidateGivesExtentToFlatFonts)
{
    // Both values must be zero for Validate() to step in. One of them is enough to give a line
    // some height, and the table then stays unmarked.
    for (auto [ascender, descender, changed] : {std::tuple{0, 0, true}, {800, 0, false}, {0, -5, false}}) {
        TFontFileHheaTable hhea(HheaTable(ascender, descender, 0, 1));
        hhea.Validate();
        EXPECT_EQ(hhea.GetNeedWrite(), changed);
        if (changed) {
            EXPECT_EQ(hhea.FAscender, 1);
            EXPECT_EQ(hhea.FDescender, -1);
        }
    }
}

TEST(FontFileTablesTest, MaxpAndHmtx)
{
    TFontFileMaxpTable maxp(MaxpTable(7));
    EXPECT_EQ(maxp.GetNumGlyphs(), 7);
    maxp.SetNumGlyphs(3);
    // The count is replaced in the existing table, and the rest of the bytes stay as they were
    // read.
    EXPECT_EQ(maxp.GetData(), MaxpTable(3));
    // A new table has the short form of six bytes: version 0.5, written as 0x5000, and the count.
    EXPECT_EQ(TFontFileMaxpTable::Create(5)->GetData(), Longs({0x5000}) + Words({5}));
    // Four bytes for each glyph, an advance and a side bearing, all zero.
    EXPECT_EQ(TFontFileHmtxTable::Create(3)->GetData(), std::string(12, '\0'));
    TFontFileHmtxTable hmtx(HmtxTable({100, 200}));
    // The table stores two advances and four are returned: the last stored one, 200, goes for the
    // glyphs after it.
    EXPECT_EQ(hmtx.GetAdvanceWidths(5, 4), (std::vector<uint16_t>{100, 200, 200, 200}));
}

TEST(FontFileTablesTest, PostNamesFollowTheirIndices)
{
    EXPECT_EQ(TFontFilePostTable::GetStandardGlyphNames().size(), 258u);
    EXPECT_EQ(TFontFilePostTable::GetStandardGlyphNames()[257], "dcroat");
    // Names are addressed by index - 258, whatever order the glyphs use them in.
    const std::string data =
        Longs({0x00020000, 0, 0, 1, 0, 0, 0, 0}) + Words({5, 259, 3, 258, 259, 999}) + "\x03one\x03two";
    TFontFilePostTable post(data);
    const std::vector<std::string> names = {"two", "space", "one", "two", ""};
    EXPECT_EQ(post.FGlyphNames, names);
    post.Changed();
    // Names are compared, not bytes, because the writer may number the strings in another order
    // than the input did.
    EXPECT_EQ(TFontFilePostTable(post.GetData()).FGlyphNames, names);
    // Version 3 has no names. The angle is 16.16 fixed point, so 0x00018000 is 1.5; the last
    // number packs two 16-bit fields, 0xFF9C for -100 and 0x0032 for 50.
    TFontFilePostTable version3(Longs({0x00030000, 0x00018000, 0xFF9C0032}));
    EXPECT_TRUE(version3.FGlyphNames.empty());
    EXPECT_DOUBLE_EQ(version3.FItalicAngle, 1.5);
    EXPECT_EQ(version3.FUnderlinePosition, -100);
    EXPECT_EQ(version3.FUnderlineThickness, 50);
}

TEST(FontFileTablesTest, NameRecordsAndRegistrationNames)
{
    // The length is given because the UTF-16 text has zero bytes inside. Family name "Ab" takes
    // bytes 0 to 3 and "Mac" bytes 4 to 6.
    const std::string strings = std::string("\0A\0b", 4) + "Mac";
    // Strings start at 42, after a header of 6 bytes and three records of 12. The third record
    // asks for 40 bytes from offset 2, where 5 are left.
    const std::string data = Words({0, 3, 6 + 36}) + Words({3, 1, 1033, 1, 4, 0}) + Words({1, 0, 0, 1, 3, 4}) +
                             Words({3, 1, 1033, 6, 40, 2}) + strings;
    TFontFileNameTable name(data);
    ASSERT_EQ(name.FNamingTable.size(), 3u);
    EXPECT_EQ(name.FFamilyName, "Ab");
    EXPECT_EQ(name.FMacFamilyName, "Mac");
    EXPECT_EQ(name.FNamingTable[2].FName, ""); // its string runs past the table
    EXPECT_EQ(name.FPostScriptName, "");

    TFontFileCMapTable cmap(CmapTable({{1, 0, Format0({})}, {3, 1, Format4({{0xFFFF, 0xFFFF, 1, 0}})}}));
    const std::string longName(40, 'N');
    // AddName reads the platforms to name from the cmap, here one Macintosh and one Microsoft
    // subtable. Its twelve records replace the three that were read.
    name.AddName(&cmap, longName + "tail");
    TFontFileNameTable written(name.GetData());
    ASSERT_EQ(written.FNamingTable.size(), 12u);
    for (const TFontFileNameRecord& record : written.FNamingTable) {
        const bool mac = record.FPlatformID == 1;
        EXPECT_EQ(record.FEncodingID, mac ? 0 : 1);
        EXPECT_EQ(record.FLanguageID, mac ? 0 : 1033);
        // Name 2 is the style and name 5 the version, and both get fixed text. The others get the
        // given name cut to 31 characters, so "tail" is lost.
        const std::string expected = record.FNameID == 2   ? "Regular"
                                     : record.FNameID == 5 ? "0.0"
                                                           : std::string(31, 'N');
        EXPECT_EQ(record.FName, expected);
        // Macintosh names take one byte for a character, Microsoft names two.
        EXPECT_EQ(record.FNameBytes.size(), expected.size() * (mac ? 1 : 2));
    }
    EXPECT_EQ(written.FFamilyName, std::string(31, 'N'));

    // Records sharing one long string keep copies only up to a bound.
    std::string shared = Words({0, 0xFFFF, 6});
    // The string offset of 6 lays the strings over the records themselves. Copying 60000 bytes for
    // each of the 65535 records would need close to 4 GB.
    for (int i = 0; i < 0xFFFF; ++i)
        shared += Words({3, 1, 1033, 1, 60000, 0});
    TFontFileNameTable hostile(shared);
    size_t copied = 0;
    for (const TFontFileNameRecord& record : hostile.FNamingTable)
        copied += record.FNameBytes.size();
    // The records themselves are all kept; the bound applies to the bytes they copy. For this
    // input of 786426 bytes it comes to about 3.2 million.
    EXPECT_EQ(hostile.FNamingTable.size(), 0xFFFFu);
    EXPECT_LE(copied, 4 * shared.size() + 65536);
    EXPECT_EQ(written.FPostScriptName, std::string(31, 'N'));
}

TEST(FontFileTablesTest, KernPairsOfHorizontalSubtables)
{
    // Builds a kerning subtable from triples of left glyph, right glyph and value. Its length is
    // 14 bytes of header and 6 for each pair.
    auto subtable = [](int coverage, std::initializer_list<int> pairs) {
        const int count = static_cast<int>(pairs.size()) / 3;
        return Words({0, 14 + 6 * count, coverage, count, 0, 0, 0}) + Words(pairs);
    };
    // The low bit of the coverage means horizontal and the high byte is the format. So 1 and 9 are
    // used, 2 is not horizontal, and 0x0101 is of format 1, whose pairs are not read.
    TFontFileKernTable kern(Words({0, 4}) + subtable(1, {1, 2, -50, 3, 4, 20}) + subtable(9, {1, 2, -10, 5, 6, 7}) +
                            subtable(2, {7, 8, 9}) + subtable(0x0101, {9, 9, 9}));
    // The pair (1, 2) is in both horizontal subtables, and the first value found stays. The second
    // still adds pairs of its own, such as (5, 6).
    EXPECT_EQ(kern.GetKerning(1, 2), -50);
    EXPECT_EQ(kern.GetKerning(3, 4), 20);
    EXPECT_EQ(kern.GetKerning(5, 6), 7);
    EXPECT_EQ(kern.GetKerning(7, 8), 0);
    EXPECT_EQ(kern.GetKerning(9, 9), 0);
    // Pairs are ordered: (2, 1) is not (1, 2).
    EXPECT_EQ(kern.GetKerning(2, 1), 0);
}

// A font with only the tables the glyph layout needs.
std::string GlyphFont(const std::vector<uint32_t>& loca, const std::string& glyf, int numGlyphs, bool shortFormat)
{
    return BuildSfnt({{"head", HeadTable(1000, shortFormat ? 0 : 1)},
                      {"maxp", MaxpTable(numGlyphs)},
                      {"loca", LocaTable(loca, shortFormat)},
                      {"glyf", glyf}});
}

TEST(FontFileTablesTest, GlyphLayoutIsRepaired)
{
    const std::string a = SimpleGlyph(12, 'a'), b = SimpleGlyph(16, 'b'), c = SimpleGlyph(20, 'c');
    // A layout to repair. Loca has one entry more than there are glyphs, and Glyphs may be shorter
    // than the glyph count, in which case the missing ones are expected to be empty.
    struct TCase {
        const char* Name;
        std::vector<uint32_t> Loca;
        std::string Glyf;
        bool Changed;
        // The expected filler of each glyph, or 0 for an empty one.
        std::string Glyphs;
    };
    // In "descending offsets", glyph 0 starts at 28 and so holds c, glyph 1 at 12 holds b and
    // glyph 2 at 0 holds a. The order of the data must follow the glyph numbers afterwards. In
    // "shared and out of order", glyphs 0 and 2 both point at 12 and each gets its own copy of b.
    const TCase cases[] = {
        {"in order", {0, 12, 28, 48}, a + b + c, false, "abc"},
        {"descending offsets", {28, 12, 0, 48}, a + b + c, true, "cba"},
        {"shared and out of order", {12, 0, 12, 28}, a + b, true, "bab"},
        {"offset past the end", {0, 12, 900, 28}, a + b, true, "ab"},
        {"end past the table", {0, 12, 28, 900}, a + b, true, "ab"},
        {"too short to be a glyph", {0, 12, 16, 32}, a + "xxxx" + b, true, std::string("a\0b", 3)},
        {"no contours", {0, 12, 24}, a + Words({0, 0, 0, 0, 0, 0}), true, "a"},
    };
    for (const TCase& test : cases) {
        const int count = static_cast<int>(test.Loca.size()) - 1;
        TFontFile font(GlyphFont(test.Loca, test.Glyf, count, false));
        EXPECT_EQ(font.GetGlyphTable()->GetNeedWrite(), test.Changed) << test.Name;
        TFontFile written(font.GetData());
        const TFontFileGlyphTable* glyf = written.GetGlyphTable();
        const std::vector<uint32_t>& offsets = written.GetLocaTable()->FGlyphOffsets;
        ASSERT_EQ(glyf->GetGlyphCount(), static_cast<uint32_t>(count)) << test.Name;
        EXPECT_EQ(written.GetMaxpTable()->GetNumGlyphs(), count) << test.Name;
        // The last offset has to equal the length of the glyph data, as it is the end of the last
        // glyph.
        EXPECT_EQ(offsets.back(), glyf->GetStoredData().size()) << test.Name;
        for (int i = 0; i < count; ++i) {
            const TFontFileGlyphDescription* glyph = glyf->GetGlyph(i);
            const char fill = i < static_cast<int>(test.Glyphs.size()) ? test.Glyphs[i] : '\0';
            EXPECT_EQ(glyph != nullptr, fill != '\0') << test.Name << " " << i;
            if (glyph) {
                // Data starts after the contour count, so the bounding box takes its first 8 bytes
                // and the filler follows at 8.
                EXPECT_EQ(glyph->Data.substr(8, 1), std::string(1, fill)) << test.Name << " " << i;
            }
            // A rebuilt layout starts its glyphs on four-byte bounds. One that was in order is
            // left alone, so no alignment is demanded of it.
            if (test.Changed) {
                EXPECT_EQ(offsets[i] % 4, 0u) << test.Name << " " << i;
            }
        }
    }
}

TEST(FontFileTablesTest, CompositeGlyphsContainingThemselvesLoseOnlyTheReferenceThatClosesTheCycle)
{
    // A composite of glyph 0 and of itself, being glyph 5, with two bytes of instructions. Flag
    // 0x0020 on the first record says another follows, and 0x0100 on the second says instructions
    // follow.
    const std::string withInstructions =
        Words({0xFFFF, 0, 0, 500, 700}) + Words({0x0021, 0, 5, 6}) + Words({0x0100, 5, 0x0102}) + Words({2}) + "\x01\x02";
    const std::string glyf = SimpleGlyph(12, 'a') + CompositeGlyph(0, 1) + CompositeGlyph(3, 0) + CompositeGlyph(2, 0) +
                             CompositeGlyph(4, 4) + withInstructions;
    TFontFile font(GlyphFont({0, 12, 36, 60, 84, 108, 136}, glyf, 6, false));
    EXPECT_TRUE(font.GetGlyphTable()->GetNeedWrite());

    TFontFile written(font.GetData());
    const TFontFileGlyphTable* table = written.GetGlyphTable();
    // Glyphs 2 and 3 contain each other. Glyph 2 keeps its reference to 3, and 3 loses the one
    // back to 2, which is enough to break the loop. Entry 0 is a filler for the simple glyph, and
    // the loop starts at 1.
    const std::vector<std::vector<uint16_t>> expected = {{}, {0}, {3, 0}, {0}};
    for (size_t i = 1; i < expected.size(); ++i) {
        ASSERT_NE(table->GetGlyph(i), nullptr) << i;
        EXPECT_EQ(table->GetGlyph(i)->GlyphIndexList, expected[i]) << i;
    }
    // A glyph made of nothing but itself is left empty.
    EXPECT_EQ(table->GetGlyph(4), nullptr);
    // The instructions stay, now flagged on the record that has become the last.
    ASSERT_NE(table->GetGlyph(5), nullptr);
    // With its second record gone, the first has to change from 0x0021 to 0x0101: no more
    // components, instructions next. A reader would otherwise take the instructions for another
    // component.
    const std::string kept = Words({0, 0, 500, 700}) + Words({0x0101, 0, 5, 6}) + Words({2}) + "\x01\x02";
    EXPECT_EQ(table->GetGlyph(5)->Data.substr(0, kept.size()), kept); // then padding
}

TEST(FontFileTablesTest, LocaLimitsTheGlyphCount)
{
    const std::string a = SimpleGlyph(12, 'a');
    // Three entries for five glyphs: two glyphs remain.
    TFontFile fewer(GlyphFont({0, 12, 12}, a, 5, true));
    EXPECT_EQ(fewer.GetMaxpTable()->GetNumGlyphs(), 2);
    EXPECT_EQ(fewer.GetGlyphTable()->GetGlyphCount(), 2u);
    // Extra entries beyond numGlyphs + 1 are not read.
    TFontFile more(GlyphFont({0, 12, 12, 12}, a, 1, true));
    EXPECT_EQ(more.GetMaxpTable()->GetNumGlyphs(), 1);
    EXPECT_EQ(more.GetLocaTable()->FGlyphOffsets.size(), 2u);
    // A single entry is no layout at all.
    EXPECT_TRUE(TFontFile(GlyphFont({0}, a, 0, true)).GetLocaTable()->FGlyphOffsets.empty());
}

TEST(FontFileTablesTest, RepairedLayoutTooLargeForShortOffsetsSwitchesToLong)
{
    // Three glyphs fill the short-offset range exactly; padding each to four bytes overflows it.
    const std::string glyf = SimpleGlyph(43690, 'a') + SimpleGlyph(43690, 'b') + SimpleGlyph(43686, 'c') + "junk";
    TFontFile font(GlyphFont({0, 43690, 87380, 131066, 131070}, glyf, 4, true));
    EXPECT_FALSE(font.GetLocaTable()->FIsShortFormat);
    TFontFile written(font.GetData());
    // The head table has to follow the switch, since it tells a reader how to decode loca.
    EXPECT_EQ(written.GetHeadTable()->FIndexToLocFormat, 1);
    EXPECT_EQ(written.GetLocaTable()->FGlyphOffsets, (std::vector<uint32_t>{0, 43692, 87384, 131072, 131072}));
    EXPECT_EQ(written.GetGlyphTable()->GetGlyph(2)->Data.substr(8, 1), "c");
}

TEST(FontFileTablesTest, GlyphNamesToUnicode)
{
    const TFontFileUnicodeConverter& converter = TFontFileUnicodeConverter::Instance();
    // An expected code of -1 means that the name must not be found at all.
    const std::pair<const char*, int> names[] = {
        {"A", 0x41},        {"Delta", 0x0394}, {"Omega", 0x03A9},  {"braceleftbt", 0xF8F1}, {"radicalex", 0x203E},
        {"applelogo", 0xF000}, {"a1", 0x2701}, {"a12", 0x261E},    {"a89", 0x2768},         {"a191", 0x27BE},
        {"a120", 0x2460},   {"a162", 0x27A3},  {"afii10017", 0x0410}, {"Euro", 0x20AC},     {"nosuchglyph", -1},
    };
    for (const auto& [name, expected] : names) {
        uint16_t code = 0;
        EXPECT_EQ(converter.FindCode(name, code), expected >= 0) << name;
        if (expected >= 0) {
            EXPECT_EQ(code, expected) << name;
        }
    }
    uint16_t code = 0;
    // FindCode knows this name, as shown above, but the narrower lookup must not.
    EXPECT_FALSE(converter.FindPrimaryCode("afii10017", code));

    EXPECT_EQ(TFontFileStandardEncoding().Count(), 149u);
    EXPECT_EQ(TFontFileSymbolEncoding().Count(), 189u);
    EXPECT_STREQ(TFontFileWinAnsiEncoding().GetGlyphName(127), "bullet");
    EXPECT_STREQ(TFontFileWinAnsiEncoding().GetGlyphName(160), "space");
    EXPECT_STREQ(TFontFileMacRomanEncoding().GetGlyphName(0x80), "Adieresis");
    EXPECT_STREQ(TFontFileZapfDingbatsEncoding().GetGlyphName(0x21), "a1");
    EXPECT_EQ(TFontFileCustomEncoding().Count(), 0u);
}

} // namespace
} // namespace quillan
