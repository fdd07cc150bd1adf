/*
 * Checks which glyph of an embedded TrueType font is drawn for a character code, by rendering a
 * page and measuring it. BoxFont builds a font from BoxGlyph outlines and optional cmap and post
 * tables, DrawnHeight embeds it in a one-page PDF showing the letter A and counts dark pixels, and
 * the test compares the count with the expected glyph's height. Glyph 0 is empty, so a lookup that
 * ends there measures 0, which no case expects.
 */
#include "pdf/content/PageTestFile.h"
#include "pdf/fontfiles/FontFileTesting.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillan {
namespace {

using test::CmapTable;
using test::Format4;
using test::Words;

// Glyph k (1 to 4) is a box as wide as the em and 200 × k units high, so that the height
// drawn tells which glyph was chosen.
std::string BoxGlyph(int height)
{
    TPDFBytesStream stream;
    // One contour, the bounding box, 3 as the index of the last point, and no instructions.
    for (int value : {1, 0, 0, 1000, height, 3, 0})
        stream.WriteShort(static_cast<int16_t>(value));
    // Four on-curve points. The other flag bits are clear, so every x and y delta is a full 16-bit
    // word.
    stream.WriteString(std::string(4, '\x01'));
    for (int delta : {0, 0, 1000, 0}) // x: (0,0) (0,h) (1000,h) (1000,0)
        stream.WriteShort(static_cast<int16_t>(delta));
    for (int delta : {0, height, 0, -height})
        stream.WriteShort(static_cast<int16_t>(delta));
    return stream.GetData();
}

// A version 2.0 post table naming glyphs 1 to 4.
std::string PostTable(const std::vector<std::string>& names)
{
    // The count is fixed at five glyphs and glyph 0 takes a standard name, so names must hold
    // exactly four entries.
    std::string table = test::Longs({0x00020000, 0, 0, 0, 0, 0, 0, 0}) + Words({5, 0});
    std::string strings;
    for (size_t i = 0; i < names.size(); ++i) {
        // Indexes below 258 mean the standard Macintosh names; 258 + i picks string i, counted
        // from 0. With x, y, A, z, glyph 3 gets 260 and so the name A.
        table += Words({static_cast<int>(258 + i)});
        strings += static_cast<char>(names[i].size()) + names[i];
    }
    return table + strings;
}

std::string BoxFont(const std::string& cmap, const std::string& post)
{
    std::string glyf;
    // Glyph 0 starts and ends at 0. Each box takes 34 bytes, so the offsets become 0, 0, 34, 68,
    // 102, 136, one more than there are glyphs.
    std::vector<uint32_t> offsets = {0, 0};
    for (int k = 1; k <= 4; ++k) {
        glyf += BoxGlyph(200 * k);
        offsets.push_back(static_cast<uint32_t>(glyf.size()));
    }
    std::vector<std::pair<std::string, std::string>> tables = {
        {"glyf", glyf},
        {"head", test::HeadTable(1000, 1, {0, 0, 1000, 1000})},
        {"hhea", test::HheaTable(800, -200, 0, 5)},
        {"hmtx", test::HmtxTable({1000, 1000, 1000, 1000, 1000})},
        {"loca", test::LocaTable(offsets, false)},
        {"maxp", test::MaxpTable(5)},
    };
    if (!cmap.empty())
        tables.emplace_back("cmap", cmap);
    if (!post.empty())
        tables.emplace_back("post", post);
    return test::BuildSfnt(tables);
}

// The height in pixels of what "A" draws in the font at 100 points on a 100 × 100 page.
int DrawnHeight(const std::string& fontEntries, int flags, const std::string& program)
{
    test::TTestPage layout("BT /F1 100 Tf 0 0 Td (A) Tj ET", "<</Font <</F1 5 0 R>>>>");
    layout.Boxes = "/MediaBox [0 0 100 100]";
    layout.Objects.emplace_back(5, "<</Type /Font /Subtype /TrueType /BaseFont /Boxes /FirstChar 65 /LastChar 65 "
                                   "/Widths [1000] /FontDescriptor 6 0 R " + fontEntries + ">>");
    layout.Objects.emplace_back(6, "<</Type /FontDescriptor /FontName /Boxes /Flags " + std::to_string(flags) +
                                       " /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 "
                                       "/CapHeight 700 /StemV 80 /FontFile2 7 0 R>>");
    layout.Streams.emplace_back(7, "<<>>", program);
    TPDFDocument document;
    document.Load(test::MakeFile(layout));
    // At 72 dpi a point is a pixel, so the em spans 100 pixels and glyph k stands 20 × k pixels
    // high. Column 50, read below, runs through the middle of the box.
    auto bitmap = PDFRenderPage(*document.GetPages()->GetPage(0), 72);
    int dark = 0;
    for (int y = 0; y < bitmap->GetHeight(); ++y)
        dark += bitmap->GetPixel(50, y).R < 128 ? 1 : 0;
    return dark;
}

TEST(TrueTypeGlyphLookup, EveryGlyphTheProgramHasIsFound)
{
    constexpr int Symbolic = 4, Nonsymbolic = 32;
    // One segment for the one code, then the closing 0xFFFF segment the format requires. The glyph
    // is code plus delta modulo 65536: for 0xF041 and glyph 2 the delta is -61503.
    auto format4 = [](int code, int glyph) { return Format4({{code, code, glyph - code, 0}, {0xFFFF, 0xFFFF, 1, 0}}); };
    // In the eth case the cmap holds only 0x42, so the name leads through post to glyph 4. In the
    // g12 case post lacks the name, so code 65 is looked up as 0x41 and gives glyph 3.
    struct TCase {
        const char* Name;
        std::string Entries;
        int Flags;
        std::string Cmap;
        std::vector<std::string> Post;
        int Height; // 20 per glyph index
    } cases[] = {
        {"a Unicode subtable", "/Encoding /WinAnsiEncoding", Nonsymbolic, CmapTable({{3, 1, format4(0x41, 2)}}), {}, 40},
        {"only a symbol subtable, at 0xF000 + code", "/Encoding /WinAnsiEncoding", Nonsymbolic,
         CmapTable({{3, 0, format4(0xF041, 2)}}), {}, 40},
        {"a symbolic font's symbol subtable", "", Symbolic, CmapTable({{3, 0, format4(0xF041, 3)}}), {}, 60},
        {"a name without meaning stands for its code", "/Encoding <</Differences [65 /glyph5]>>", Nonsymbolic,
         CmapTable({{3, 0, format4(0xF041, 2)}}), {}, 40},
        {"no cmap: the name through post", "/Encoding <</Differences [65 /Agrave]>>", Nonsymbolic, "",
         {"a", "Agrave", "c", "d"}, 40},
        {"no cmap, standard names through post", "/Encoding /WinAnsiEncoding", Nonsymbolic, "", {"x", "y", "A", "z"}, 60},
        {"a name the Unicode subtable lacks, through post", "/Encoding <</Differences [65 /eth]>>", Nonsymbolic,
         CmapTable({{3, 1, format4(0x42, 3)}}), {"x", "y", "z", "eth"}, 80},
        {"a post name of no meaning that the Unicode subtable maps by code",
         "/Encoding <</Differences [65 /g12]>>", Nonsymbolic, CmapTable({{3, 1, format4(0x41, 3)}}), {"x", "y", "z", "w"}, 60},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(DrawnHeight(c.Entries, c.Flags, BoxFont(c.Cmap, c.Post.empty() ? "" : PostTable(c.Post))), c.Height);
    }
}

} // namespace
} // namespace quillan
