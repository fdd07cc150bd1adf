/*
 * Checks TFontFile as a whole: reading the table directory, writing a valid file, sharing bytes
 * with the source, metrics and subsets. TestTables() describes one small font with known numbers,
 * and the tests read it, change it or damage it. ExpectValidFile() then parses the written bytes
 * independently through ReadDirectory() and recomputes the search fields and checksums. Written
 * files are compared table by table, setting aside the checksum field of head, which depends on
 * the rest of the file.
 */
#include "FontFileTesting.h"

#include "pdf/fontfiles/FontFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillan {
namespace {

using namespace quillan::test;

// Builds a version 4 OS/2 table. The parameters start with the win values, but the table stores
// the selection flags first, then the typo values, and the win values last.
std::string OS2Table(int winAscent, int winDescent, int typoAscender, int typoDescender, int typoLineGap,
                     int fsSelection)
{
    std::string bytes = Words({4, 500, 400, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    bytes += std::string(10, '\0') + Longs({0, 0, 0, 0}) + "TEST";
    bytes += Words({fsSelection, 32, 126, typoAscender, typoDescender, typoLineGap, winAscent, winDescent});
    return bytes + Longs({1, 0}) + Words({500, 700, 0, 32, 2});
}

// Glyphs: 0 and 1 simple, 2 empty, 3 a composite of 1 and 0.
const std::vector<std::string> TestGlyphs = {SimpleGlyph(12, 'a'), SimpleGlyph(20, 'b'), "", CompositeGlyph(1, 0)};

// Joins glyphs and fills offsets with one entry more than there are glyphs. An empty glyph repeats
// the offset of its successor: with TestGlyphs, glyphs 2 and 3 both start at 12 + 20 = 32.
std::string GlyphTable(const std::vector<std::string>& glyphs, std::vector<uint32_t>& offsets)
{
    std::string bytes;
    offsets.clear();
    for (const std::string& glyph : glyphs) {
        offsets.push_back(static_cast<uint32_t>(bytes.size()));
        bytes += glyph;
    }
    offsets.push_back(static_cast<uint32_t>(bytes.size()));
    return bytes;
}

// The numbers here are what the other tests calculate with. A change to the units per em, the
// advances or the vertical metrics has to be carried over to the expected widths and line
// spacings.
std::vector<std::pair<std::string, std::string>> TestTables()
{
    std::vector<uint32_t> offsets;
    const std::string glyf = GlyphTable(TestGlyphs, offsets);
    return {
        {"head", HeadTable(2000, 0, {-100, -200, 1000, 900})},
        {"hhea", HheaTable(800, -200, 90, 2)},
        {"maxp", MaxpTable(4)},
        {"hmtx", HmtxTable({500, 600}) + Words({5, 6})},
        {"loca", LocaTable(offsets, true)},
        {"glyf", glyf},
        {"cmap", CmapTable({{3, 1, Format4({{65, 65, -64, 0}, {66, 66, -63, 0}, {0xFFFF, 0xFFFF, 1, 0}})}})},
        {"post", Longs({0x00020000, 0xFFF48000, 0, 0, 0, 0, 0, 0}) + Words({4, 0, 258, 36, 259}) + "\x02g1\x02g3"},
        {"name", Words({0, 1, 18, 3, 1, 1033, 1, 4, 0}) + std::string("\0T\0t", 4)},
        {"OS/2", OS2Table(900, 300, 750, -250, 100, 0)},
        {"prep", "\x01\x02\x03"},
    };
}

std::string TestFont() { return BuildSfnt(TestTables()); }

// Checks what a reader relies on in a written file: search fields, table checksums, alignment and
// the checksum of the whole.
void ExpectValidFile(const std::string& file)
{
    const TDirectory directory = ReadDirectory(file);
    const size_t count = directory.Order.size();
    uint16_t power = 1, log = 0;
    // Finds the largest power of two that isn't above the table count. For 11 tables it is 8 with
    // logarithm 3, which gives a search range of 128 and a range shift of 176 - 128 = 48.
    while (power * 2 <= count) {
        power *= 2;
        ++log;
    }
    EXPECT_EQ(directory.SearchRange, 16 * power);
    EXPECT_EQ(directory.EntrySelector, log);
    EXPECT_EQ(directory.RangeShift, 16 * count - 16 * power);
    for (const auto& [tag, entry] : directory.Tables) {
        std::string data = entry.Data;
        // Bytes 8 to 11 of head hold the adjustment for the whole file. The checksum of the table
        // is taken with them set to zero, as the adjustment isn't known until the rest has been
        // summed.
        if (tag == "head")
            data.replace(8, 4, std::string(4, '\0'));
        EXPECT_EQ(entry.Checksum, SumWords(data)) << tag;
        EXPECT_EQ(entry.Offset % 4, 0u) << tag;
    }
    // The adjustment makes the sum of the whole file come out at a fixed value. Without a head
    // table there is nowhere to store it, so the sum is left unchecked.
    if (directory.Tables.contains("head")) {
        EXPECT_EQ(SumWords(file), TFontFile::FileChecksum);
    }
}

TEST(FontFileTest, ReadsAndWritesEveryTable)
{
    const auto tables = TestTables();
    TFontFile font(TestFont());
    ASSERT_NE(font.GetHeadTable(), nullptr);
    EXPECT_EQ(font.GetHeadTable()->FUnitsPerEm, 2000);
    // Scales font units to thousandths of an em: 1000 / 2000 = 0.5.
    EXPECT_DOUBLE_EQ(font.GetTTFToFontFileFactor(), 0.5);
    EXPECT_TRUE(font.IsTrueTypeFont());
    EXPECT_EQ(font.GetCMapTable()->MapCode('B'), 3);
    // Index 0 and 36 are standard names, .notdef and A; 258 and 259 pick the two strings stored
    // after the indices.
    EXPECT_EQ(font.GetPostTable()->FGlyphNames, (std::vector<std::string>{".notdef", "g1", "A", "g3"}));
    // 0xFFF48000 as signed 16.16 fixed point is -12 + 0.5 = -11.5.
    EXPECT_DOUBLE_EQ(font.GetPostTable()->FItalicAngle, -11.5);
    EXPECT_EQ(font.GetNameTable()->FFamilyName, "Tt");
    EXPECT_EQ(font.GetGlyphTable()->GetGlyph(3)->GlyphIndexList, (std::vector<uint16_t>{1, 0}));
    EXPECT_EQ(font.GetTable("prep")->GetStoredData(), "\x01\x02\x03");

    const std::string written = font.GetData();
    ExpectValidFile(written);
    const TDirectory directory = ReadDirectory(written);
    EXPECT_EQ(directory.Order, (std::vector<std::string>{"cmap", "glyf", "head", "hhea", "hmtx", "loca", "maxp",
                                                         "name", "OS/2", "post", "prep"}));
    for (const auto& [tag, data] : tables) {
        std::string stored = directory.Tables.at(tag).Data;
        // The adjustment is new in the written file, so the input's value is put back before
        // comparing.
        if (tag == "head")
            stored.replace(8, 4, data.substr(8, 4));
        EXPECT_EQ(stored, data) << tag;
    }
    // A written file reads back to the same file.
    EXPECT_EQ(TFontFile(written).GetData(), written);
}

TEST(FontFileTest, ImagesAreTheWrittenFileWithUnchangedTablesLeftInTheProgram)
{
    // A large table that nothing changes, and one (prep, odd-sized) that must be padded.
    auto tables = TestTables();
    // The table is over 100000 bytes long, enough to be worth sharing, and its odd length makes
    // padding necessary between it and the next table.
    tables.emplace_back("fpgm", std::string(100001, '\x2B'));
    struct TCase {
        const char* Name;
        std::string Program;
        bool Shared;
    };
    const TCase cases[] = {
        {"large", BuildSfnt(tables), true},
        {"small", TestFont(), false},
        // A collection is written as a single font: nothing of it is the same file's.
        {"collection", "ttcf" + Longs({0x00010000, 1, 16}) + BuildSfnt(tables), false},
    };
    for (const TCase& test : cases) {
        const TFontFileBytes program(test.Program);
        TFontFile font(program);
        // The rename makes the name table differ from the program, so an image has to mix new
        // bytes with ones left in place.
        font.GetNameTable()->AddName(font.GetCMapTable(), "Renamed");
        const TFontFileImage image = font.GetImage(program);
        const std::string written = font.GetData();
        EXPECT_EQ(std::string_view(image), written) << test.Name;
        EXPECT_EQ(image.size(), written.size()) << test.Name;
        ExpectValidFile(std::string(image));
        const std::string_view source = program;
        size_t viewed = 0;
        // A part whose address lies inside the program was not copied. Adding up such parts shows
        // how much of the image is shared.
        for (std::string_view part : image.GetParts())
            if (part.data() >= source.data() && part.data() < source.data() + source.size())
                viewed += part.size();
        // The limit is just below the 100001 bytes of fpgm, so it can't be passed unless that
        // table is shared.
        EXPECT_EQ(viewed > 100000, test.Shared) << test.Name;
        // An image that shares nothing is in one piece.
        EXPECT_EQ(image.GetParts().size() > 1, test.Shared) << test.Name;
    }
}

TEST(FontFileTest, CollectionsReadTheirFirstFont)
{
    // The font moved 16 bytes on, behind a collection header naming it.
    std::string font = TestFont();
    const size_t count = static_cast<uint8_t>(font[4]) << 8 | static_cast<uint8_t>(font[5]);
    // Table offsets count from the start of the file, not of the font, so moving the font means
    // adding 16 to each. The directory starts at 12, a record takes 16 bytes, and its offset field
    // is at byte 8.
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 12 + 16 * i + 8;
        uint32_t offset = 0;
        for (size_t k = 0; k < 4; ++k)
            offset = offset << 8 | static_cast<uint8_t>(font[at + k]);
        font.replace(at, 4, Longs({offset + 16}));
    }
    TFontFile collection("ttcf" + Longs({0x00010000, 1, 16}) + font);
    ASSERT_NE(collection.GetHeadTable(), nullptr);
    EXPECT_EQ(collection.GetHeadTable()->FUnitsPerEm, 2000);
    EXPECT_EQ(collection.GetCMapTable()->MapCode('B'), 3);
    ExpectValidFile(collection.GetData());

    // The font offset lies far past the end of the data: the result is a font without tables, not
    // a failure.
    EXPECT_EQ(TFontFile("ttcf" + Longs({0x00010000, 1, 0x7FFFFFF0})).GetHeadTable(), nullptr);
}

TEST(FontFileTest, ChangedTablesAreRegeneratedFromTheirFields)
{
    TFontFile font(TestFont());
    // The setter and Validate() leave their tables marked for writing. Assigning the hhea fields
    // directly is followed by Validate(), which turns the flat 0 and 0 into 1 and -1.
    font.GetOS2Table()->SetWinAscent(1234);
    font.GetHheaTable()->FAscender = 0;
    font.GetHheaTable()->FDescender = 0;
    font.GetHheaTable()->Validate();
    font.GetNameTable()->AddName(font.GetCMapTable(), "F0123456789ABCDEF0123456789ABCDEF0123456");
    const std::string written = font.GetData();
    ExpectValidFile(written);
    TFontFile again(written);
    EXPECT_EQ(again.GetOS2Table()->FWinAscent, 1234);
    EXPECT_EQ(again.GetOS2Table()->FTypoLineGap, 100);
    EXPECT_EQ(again.GetHheaTable()->FAscender, 1);
    EXPECT_EQ(again.GetHheaTable()->FDescender, -1);
    // A field nobody touched must survive when its table is written anew.
    EXPECT_EQ(again.GetHheaTable()->FCaretOffset, 7);
    // The name has 40 characters and is cut to the first 31.
    EXPECT_EQ(again.GetNameTable()->FFamilyName, "F0123456789ABCDEF0123456789ABCD");
}

TEST(FontFileTest, DirectoryOrderIgnoresCaseAndVersionFollowsTheKind)
{
    // The second argument makes an OpenType font, which shows in the version number of the written
    // file.
    TFontFile font({}, true);
    for (const char* tag : {"post", "OS/2", "cmap", "CFF "})
        font.AddTable(TFontFile::CreateTable(tag, "abc"));
    const std::string written = font.GetData();
    const TDirectory directory = ReadDirectory(written);
    EXPECT_EQ(directory.Version, TFontFile::OpenTypeVersion);
    // Plain byte order would put OS/2 before cmap, because capitals come before small letters.
    EXPECT_EQ(directory.Order, (std::vector<std::string>{"CFF ", "cmap", "OS/2", "post"}));
    EXPECT_EQ(TFontFile::GetCFFData(written), "abc");
    // A TrueType font has no CFF table and three bytes are no directory; both give an empty
    // result.
    EXPECT_EQ(TFontFile::GetCFFData(TestFont()), "");
    EXPECT_EQ(TFontFile::GetCFFData("OTT"), "");
    EXPECT_EQ(ReadDirectory(TFontFile().GetData()).Order.size(), 0u);
}

TEST(FontFileTest, DirectoryRecordsOutsideTheDataAreDropped)
{
    struct TCase {
        const char* Name;
        uint32_t Offset;
        uint32_t Length;
        bool Kept;
    };
    const std::string payload(8, 'x');
    // The directory takes 12 bytes and its single record 16, so the payload is at 28 and the file
    // ends at 36. A length of 9 from there is one byte too many.
    const uint32_t dataStart = 12 + 16;
    for (const TCase& c : {TCase{"inside", dataStart, 8, true}, TCase{"offset 0", 0, 8, false},
                           TCase{"length 0", dataStart, 0, false}, TCase{"past the end", dataStart, 9, false},
                           TCase{"offset past the end", 0xFFFFFFF0u, 8, false}}) {
        const std::string file =
            Longs({0x00010000}) + Words({1, 16, 0, 0}) + "zzzz" + Longs({0, c.Offset, c.Length}) + payload;
        EXPECT_EQ(TFontFile(file).GetTable("zzzz") != nullptr, c.Kept) << c.Name;
        // The CFF program of OpenType data is taken out by the same rules.
        const std::string openType =
            Longs({TFontFile::OpenTypeVersion}) + Words({1, 16, 0, 0}) + "CFF " + Longs({0, c.Offset, c.Length}) + payload;
        EXPECT_EQ(TFontFile::GetCFFData(openType), c.Kept ? payload.substr(0, c.Length) : "") << c.Name;
    }
    // Of two CFF tables, the first is the program.
    EXPECT_EQ(TFontFile::GetCFFData(BuildSfnt({{"CFF ", "one"}, {"CFF ", "two"}}, TFontFile::OpenTypeVersion)), "one");
    // EBLC is never kept; a glyf of length 0 runs to the end of the data.
    std::string file = BuildSfnt({{"EBLC", "abcd"}, {"glyf", "efgh"}});
    // Sets the length field of the second record, glyf: 12 bytes of header, 16 for the first
    // record, and 12 into the second.
    file.replace(12 + 16 + 12, 4, Longs({0}));
    TFontFile font(file);
    EXPECT_EQ(font.GetTable("EBLC"), nullptr);
    EXPECT_EQ(font.GetTable("glyf")->GetStoredData(), "efgh");
    EXPECT_EQ(ReadDirectory(font.GetData()).Tables.count("EBLC"), 0u);
}

TEST(FontFileTest, WidthsAndMetrics)
{
    TFontFile font(TestFont());
    // Two long metrics; the other glyphs repeat the last advance. Units per em 2000.
    for (auto [glyph, width] : {std::pair{0u, 250.0}, {1u, 300.0}, {3u, 300.0}, {4u, 0.0}})
        EXPECT_DOUBLE_EQ(font.GetCharacterWidth(glyph), width) << glyph;

    // By default ascent and descent are the win values: 900 / 2000 = 0.45 and 300 / 2000 = 0.15.
    // The line spacing is the larger of 900 + 300 and the hhea sum 800 + 200 + 90.
    const TFontFileFontMetrics metrics(font);
    EXPECT_DOUBLE_EQ(metrics.FAscent, 0.45);
    EXPECT_DOUBLE_EQ(metrics.FDescent, 0.15);
    EXPECT_DOUBLE_EQ(metrics.FLineSpacing, 0.6); // hhea's 1090 units are less than win's 1200
    EXPECT_DOUBLE_EQ(metrics.GetAscent(10), 4.5);
    // The box of the head table halved, in the order left, top, right, bottom.
    EXPECT_EQ(metrics.FEmBBox, (TRectF{-50, 450, 500, -100}));

    // Flag 0x80 switches to the typo values: 750 and 250 units become 375 and 125, and the line
    // spacing is (750 + 250 + 100) / 2000 = 0.55.
    font.GetOS2Table()->FFsSelection = 0x80;
    const TFontFileFontMetrics typo(font);
    EXPECT_DOUBLE_EQ(typo.GetEmAscent(), 375);
    EXPECT_DOUBLE_EQ(typo.GetEmDescent(), 125);
    EXPECT_DOUBLE_EQ(typo.FLineSpacing, 0.55);

    // Without OS/2 the hhea values stand in: 800 / 2000 = 0.4, and 1090 / 2000 = 0.545.
    font.FTableDictionary.erase("OS/2");
    const TFontFileFontMetrics fromHhea(font);
    EXPECT_DOUBLE_EQ(fromHhea.FAscent, 0.4);
    EXPECT_DOUBLE_EQ(fromHhea.FLineSpacing, 0.545);
    EXPECT_DOUBLE_EQ(TFontFile().GetCharacterWidth(0), 0);
}

TEST(FontFileTest, SubsetKeepsGlyphsAndTheirComponents)
{
    TFontFile font(TestFont());
    // Glyph 3 is made of 1 and 0, so asking for it alone has to bring in both.
    const std::string subset = font.CreateSubset({3});
    ExpectValidFile(subset);
    const TDirectory directory = ReadDirectory(subset);
    // Tables a subset has no use for, such as cmap, name, post and OS/2, are dropped; prep stays.
    EXPECT_EQ(directory.Order, (std::vector<std::string>{"glyf", "head", "hhea", "hmtx", "loca", "maxp", "prep"}));
    TFontFile reduced(subset);
    const TFontFileGlyphTable* glyf = reduced.GetGlyphTable();
    // Glyphs keep their numbers, so the count remains 4 and glyph 2 is still an empty slot.
    ASSERT_EQ(glyf->GetGlyphCount(), 4u);
    EXPECT_NE(glyf->GetGlyph(0), nullptr); // component of glyph 3
    EXPECT_EQ(glyf->GetGlyph(1)->Data, TestGlyphs[1].substr(2));
    EXPECT_EQ(glyf->GetGlyph(2), nullptr);
    EXPECT_EQ(glyf->GetGlyph(3)->Data, TestGlyphs[3].substr(2));
    // Only an empty glyph: the glyph table is written as four zero bytes.
    EXPECT_EQ(ReadDirectory(font.CreateSubset({2})).Tables.at("glyf").Data, std::string(4, '\0'));
    EXPECT_EQ(TFontFile().CreateSubset({1}), "");
}

TEST(FontFileTest, DamagedDataNeverReadsOutOfBounds)
{
    const std::string font = TestFont();
    // Every truncation, then scattered byte changes (a fixed pseudo-random walk).
    for (size_t size = 0; size <= font.size(); ++size) {
        TFontFile file(std::string_view(font).substr(0, size));
        file.GetData();
        file.GetCharacterWidth(1);
    }
    // A fixed start value makes a failure repeat in the same round. The position comes from the
    // state shifted by 8 and the new byte from its top 8 bits, so the two differ.
    uint32_t state = 12345;
    for (int round = 0; round < 400; ++round) {
        std::string damaged = font;
        for (int k = 0; k < 6; ++k) {
            state = state * 1103515245 + 12345;
            damaged[(state >> 8) % damaged.size()] = static_cast<char>(state >> 24);
        }
        TFontFile file(damaged);
        if (TFontFileCMapTable* cmap = file.GetCMapTable())
            cmap->Validate(false, round % 2 == 0);
        // However damaged the input, the file written from it has to be consistent in itself.
        ExpectValidFile(file.GetData());
        file.CreateSubset({0, 1, 2, 3});
    }
}

TEST(FontFileTest, InstalledFontRoundTrip)
{
    const std::filesystem::path path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // The test depends on a font of the system, so it is skipped where that font isn't installed.
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << "DejaVuSans.ttf is not installed";
    std::ifstream input(path, std::ios::binary);
    std::stringstream buffer;
    buffer << input.rdbuf();
    const std::string original = buffer.str();

    TFontFile font(original);
    EXPECT_GT(font.GetMaxpTable()->GetNumGlyphs(), 1000);
    EXPECT_NE(font.GetCMapTable()->MapCode('A'), 0);
    const std::string written = font.GetData();
    ExpectValidFile(written);
    const TDirectory source = ReadDirectory(original);
    const TDirectory result = ReadDirectory(written);
    EXPECT_EQ(result.Tables.size(), source.Tables.size());
    for (const auto& [tag, entry] : result.Tables) {
        // The head table gets a new checksum adjustment, so it is left out here. The other tables
        // were not changed and must come back byte for byte.
        if (tag != "head") {
            EXPECT_EQ(entry.Data, source.Tables.at(tag).Data) << tag;
        }
    }
    EXPECT_EQ(TFontFile(written).GetData(), written);
}

} // namespace
} // namespace quillan
