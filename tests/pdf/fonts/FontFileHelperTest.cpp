/*
 * These tests check the tables that the font helper rebuilds, creates or extracts. The TrueType
 * tests assemble a small sfnt, embed it in a one-page document, let the font parser run, and then
 * read the patched program back to compare its cmap, name and OS/2 tables with the font object.
 * Glyph codes are passed through the font as well, since the choice of cmap decides whether text
 * is written as codes or as glyph indexes. The compact font tests skip the document: they fill a
 * descriptor by hand and inspect each created table directly.
 */
#include "pdf/fontfiles/FontFileTesting.h"

#include "pdf/content/PageTestFile.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/fonts/FontFileHelper.h"
#include "pdf/fonts/PDFFont.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillan {
namespace {

using namespace test;

// A three-glyph TrueType file (.notdef, A, B); cmap is the given table or none.
std::string TrueTypeFile(const std::string& cmap)
{
    TFontFileOS2Table os2;
    os2.FTableVersion = 4;
    os2.FWinAscent = 800;
    os2.FWinDescent = 200;
    TFontFilePostTable post;
    post.FVersion = 0x00020000;
    // A version 2 post table carries glyph names. When the cmap is rebuilt, these names link the
    // glyphs to the codes 65 and 66, so they must stay in glyph order.
    post.FGlyphNames = {".notdef", "A", "B"};
    // The tables depend on each other: loca holds one offset more than there are glyphs, and its
    // steps of 20 match the 20-byte glyphs in glyf. The count 3 in hhea and maxp and the three
    // hmtx widths must change along with them.
    std::vector<std::pair<std::string, std::string>> tables = {
        {"OS/2", os2.GetData()},
        {"glyf", SimpleGlyph(20, 'a') + SimpleGlyph(20, 'b') + SimpleGlyph(20, 'c')},
        {"head", HeadTable(2048, 0)},
        {"hhea", HheaTable(900, -300, 0, 3)},
        {"hmtx", HmtxTable({500, 600, 700})},
        {"loca", LocaTable({0, 20, 40, 60}, true)},
        {"maxp", MaxpTable(3)},
        {"post", post.GetData()},
    };
    if (!cmap.empty())
        tables.emplace_back("cmap", cmap);
    return BuildSfnt(tables);
}

// A font read from a one-page document that embeds the program; the document stays open.
struct TEmbeddedFont {
    // Declared before Font so that it is destroyed after it, because members go in reverse order
    // of declaration.
    std::unique_ptr<TPDFDocument> Document = std::make_unique<TPDFDocument>();
    TPDFCustomFontPtr Font;

    // The font dictionary is passed without its closing brackets and the descriptor without any.
    // The constructor completes both and links object 10 (font) to 11 (descriptor) to 12
    // (program).
    TEmbeddedFont(const std::string& font, const std::string& descriptor, const std::string& program)
    {
        TTestPage page;
        page.Objects = {{10, font + " /FontDescriptor 11 0 R>>"},
                        {11, "<</Type /FontDescriptor " + descriptor + " /FontFile2 12 0 R>>"}};
        page.Streams = {{12, "<<>>", program}};
        Document->Load(MakeFile(page));
        TPDFBasePtr dictionary = Document->GetRepository()->ResolveObject(10);
        Font = TPDFCustomFont::Parse(nullptr, dynamic_cast<TPDFReaderDictionary*>(dictionary.Get()));
    }
};

// The result points into the given file, which must outlive any use of it. Null means no cmap
// table, no Microsoft subtable with this encoding, or a first match that is not a segment mapping.
const TFontFileCMapSegmentMappingRecord* MicrosoftSubtable(const TFontFile& file, uint16_t encoding)
{
    const TFontFileCMapTable* cmap = file.GetCMapTable();
    if (!cmap)
        return nullptr;
    for (const auto& subtable : cmap->FCMapTables)
        if (subtable->FPlatformId == 3 && subtable->FEncodingId == encoding)
            return dynamic_cast<const TFontFileCMapSegmentMappingRecord*>(subtable.get());
    return nullptr;
}

TEST(FontFileHelper, RebuiltCmapNamesAndMetrics)
{
    // Only a Macintosh byte table: the platform needs a Microsoft format 4 subtable.
    const std::string macintosh = CmapTable({{1, 0, Format0({{65, 1}, {66, 2}})}});
    TEmbeddedFont embedded("<</Type /Font /Subtype /TrueType /BaseFont /Bars /Encoding /WinAnsiEncoding",
                           "/Flags 32 /FontBBox [0 -250 1000 1000]", TrueTypeFile(macintosh));
    auto* font = dynamic_cast<TPDFTrueTypeFont*>(embedded.Font.Get());
    ASSERT_TRUE(font);
    TFontFile patched(font->GetTrueTypeFontFileData());
    const TFontFileCMapSegmentMappingRecord* unicode = MicrosoftSubtable(patched, 1);
    ASSERT_TRUE(unicode);
    EXPECT_EQ(unicode->MapCode(65), 1);
    EXPECT_EQ(unicode->MapCode(66), 2);
    EXPECT_EQ(font->FGlyphRanges, unicode->GetGlyphRanges());
    // The cmap was rebuilt: glyph names reach the codes through post.
    EXPECT_EQ(font->FGlyphMapping, (std::map<std::string, uint16_t, std::less<>>{{"A", 65}, {"B", 66}}));
    EXPECT_TRUE(font->FEmbeddedFontEncoding.empty());
    EXPECT_EQ(patched.GetNameTable()->FFamilyName, font->GetID());
    // Win metrics cover hhea and the descriptor box scaled to 2048 units per 1250.
    EXPECT_EQ(patched.GetOS2Table()->FWinAscent, 1638);
    // The box is 1000 + 250 = 1250 units high, so 250 × 2048 / 1250 = 409.6 is cut to 409 and
    // exceeds the 300 of hhea and the 200 of OS/2. The ascent gives 1638.4, cut to 1638, against
    // 900 and 800.
    EXPECT_EQ(patched.GetOS2Table()->FWinDescent, 409);
    std::vector<uint16_t> glyphs = {65, 66};
    font->UpdateGlyphs(glyphs);
    EXPECT_EQ(glyphs, (std::vector<uint16_t>{65, 66}));
    EXPECT_FALSE(font->GetUseGlyphIndexes());
}

TEST(FontFileHelper, StandardEncodingGoesByGlyphIndex)
{
    // The delta turns 0xF041 into glyph 1 and 0xF042 into glyph 2. Format 4 requires the closing
    // 0xFFFF segment, whose delta of 1 wraps to glyph 0.
    const std::string microsoft = CmapTable({{3, 0, Format4({{0xF041, 0xF042, -0xF040, 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
    TEmbeddedFont embedded("<</Type /Font /Subtype /TrueType /BaseFont /Bars", "/Flags 4", TrueTypeFile(microsoft));
    auto* font = dynamic_cast<TPDFTrueTypeFont*>(embedded.Font.Get());
    ASSERT_TRUE(font);
    ASSERT_EQ(font->FEmbeddedFontEncoding.size(), 256u);
    EXPECT_TRUE(font->GetUseGlyphIndexes());
    // Code 65 is 0x41 and is found at 0xF041, glyph 1. Code 67 would be 0xF043, outside the
    // segment, and becomes glyph 0.
    std::vector<uint16_t> glyphs = {65, 66, 67};
    font->UpdateGlyphs(glyphs);
    EXPECT_EQ(glyphs, (std::vector<uint16_t>{1, 2, 0}));
    // The symbol subtable was in order: kept, and no names are needed.
    EXPECT_TRUE(font->FGlyphMapping.empty());
    // The file is a temporary, so the pointer is tested for null and not followed.
    EXPECT_TRUE(MicrosoftSubtable(TFontFile(font->GetTrueTypeFontFileData()), 0));
}

TEST(FontFileHelper, MissingCmapGetsTheDefaultSubtable)
{
    // Flag 4 marks a symbolic font and 32 a nonsymbolic one, which selects Microsoft encoding 0 or
    // 1 for the new subtable.
    for (uint32_t flags : {4u, 32u}) {
        SCOPED_TRACE(flags);
        TEmbeddedFont embedded("<</Type /Font /Subtype /TrueType /BaseFont /Bars /Encoding /WinAnsiEncoding",
                               "/Flags " + std::to_string(flags), TrueTypeFile({}));
        ASSERT_TRUE(embedded.Font);
        TFontFile patched(embedded.Font->GetTrueTypeFontFileData());
        EXPECT_TRUE(MicrosoftSubtable(patched, flags == 4 ? 0 : 1));
        EXPECT_EQ(patched.GetNameTable()->FFamilyName, embedded.Font->GetID());
    }
}

// A font whose CFF program is given directly, with the descriptor and widths of the test.
class TCompactTestFont : public TPDFType1Font {
public:
    TCompactTestFont()
    {
        FRegistrationName = "REGISTERED";
        FHasFontDescriptor = true;
        TPDFFontDescriptor& descriptor = *FFontDescriptor;
        descriptor.FAscent = 718;
        descriptor.FDescent = -207;
        // The order is left, top, right, bottom; the head table test below expects -225 as the
        // minimum y and 931 as the maximum.
        descriptor.FFontBBox = {-166, 931, 1000, -225};
        descriptor.FItalicAngle = -12;
        descriptor.FFlags = 0x40 | 1;
        descriptor.FFontWeight = 700;
        descriptor.FFontStretch = fsCondensed;
        AddWidth(65, 600);
        AddWidth(66, 301);
        // A zero width must not pull the average down: (600 + 301) / 2 = 450.5 rounds up to 451,
        // while counting this entry would give 301.
        AddWidth(67, 0);
    }
};

TEST(FontFileHelper, OpenTypeTablesFromTheFont)
{
    TCompactTestFont font;
    auto head = TFontFileHelper::CreateHeadTable(font);
    EXPECT_EQ(head->FUnitsPerEm, 1000) << "the em of the CFF program, whatever the descriptor's line metrics";
    EXPECT_EQ(head->FMagicNumber, 0x5F0F3CF5u);
    EXPECT_EQ(head->FLowestRecPPEM, 6);
    EXPECT_EQ((std::array<int, 4>{head->FXMin, head->FYMin, head->FXMax, head->FYMax}),
              (std::array<int, 4>{-166, -225, 1000, 931}));

    auto hhea = TFontFileHelper::CreateHheaTable(font);
    EXPECT_EQ(hhea->FAscender, 718);
    EXPECT_EQ(hhea->FDescender, -207);
    EXPECT_EQ(hhea->FLineGap, 1110);
    EXPECT_EQ(hhea->FAdvanceWidthMax, 600);
    EXPECT_EQ(hhea->FXMaxExtent, 301);
    // The 925 is the line height 718 + 207, and both products are truncated: 904.8 becomes 904 and
    // 192.3 becomes 192.
    EXPECT_EQ(hhea->FCaretSlopeRise, 904); // sin(78°) × 925
    EXPECT_EQ(hhea->FCaretSlopeRun, 192);  // sin(12°) × 925

    auto os2 = TFontFileHelper::CreateOS2Table(font);
    EXPECT_EQ(os2->FXAvgCharWidth, 451) << "the ceiling of the mean of the non-zero widths";
    EXPECT_EQ(os2->FWeightClass, 700);
    EXPECT_EQ(os2->FWidthClass, 3);
    // Bit 0 is italic and bit 5 is bold, from the descriptor's italic flag and its weight of 700.
    EXPECT_EQ(os2->FFsSelection, 0x21);
    EXPECT_EQ(os2->FWinAscent, 718);
    EXPECT_EQ(os2->FWinDescent, 207);
    EXPECT_EQ(os2->FVendor, "KW  ");

    auto post = TFontFileHelper::CreatePostTable(font);
    EXPECT_DOUBLE_EQ(post->FItalicAngle, -12);
    EXPECT_EQ(post->FUnderlinePosition, 465);
    EXPECT_EQ(post->FIsFixedPitch, 1u);

    // Units per em follow the program's font matrix.
    EXPECT_EQ(TFontFileHelper::GetUnitsPerEm({0.001, 0, 0, 0.001, 0, 0}), 1000);
    EXPECT_EQ(TFontFileHelper::GetUnitsPerEm({1.0 / 2048, 0, 0, 1.0 / 2048, 0, 0}), 2048);
    // A zero scale has no reciprocal and falls back to 1000. The identity matrix below would give
    // an em of 1 and ends at 1000 too.
    EXPECT_EQ(TFontFileHelper::GetUnitsPerEm({0, 0, 0, 0, 0, 0}), 1000);
    EXPECT_EQ(TFontFileHelper::GetUnitsPerEm({1, 0, 0, 1, 0, 0}), 1000);
}

TEST(FontFileHelper, ValidCFFData)
{
    // The explicit length keeps the zero byte; without it the literal would end after its first
    // character. Bare CFF data and unrecognised data come back unchanged, while an OpenType
    // wrapper is removed.
    const std::string cff = std::string("\1\0\4\1", 4) + "program";
    EXPECT_EQ(TFontFileHelper::GetValidCFFData(cff), cff);
    const std::string wrapped = BuildSfnt({{"CFF ", cff}}, TFontFile::OpenTypeVersion);
    EXPECT_EQ(TFontFileHelper::GetCFFData(wrapped), cff);
    EXPECT_EQ(TFontFileHelper::GetValidCFFData(wrapped), cff);
    EXPECT_EQ(TFontFileHelper::GetValidCFFData("garbage"), "garbage");
    EXPECT_EQ(TFontFileHelper::GetValidCFFData(""), "");
}

} // namespace
} // namespace quillan
