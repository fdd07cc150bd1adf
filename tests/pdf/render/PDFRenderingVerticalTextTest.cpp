#include "pdf/content/PageTestFile.h"
#include "pdf/fontfiles/FontFileTesting.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// Glyph 1 fills its em cell, from the descent -120 to the ascent 880; glyph 2 is a small
// square low on the left (a comma) and glyph 3 the same high on the right, glyph 2's vertical
// form in the program's GSUB table.
std::string CellFont()
{
    const std::string cell = test::RectangleGlyph(0, -120, 1000, 880), low = test::RectangleGlyph(100, -50, 300, 150),
                      high = test::RectangleGlyph(650, 630, 850, 830);
    const uint32_t a = uint32_t(cell.size()), b = a + uint32_t(low.size()), c = b + uint32_t(high.size());
    return test::BuildSfnt({
        {"GSUB", test::GsubTable({{"hani", {0}}}, {{"vert", {0}}}, {{{{2, 3}}}})},
        {"cmap", test::CmapTable({{3, 1, test::Format4({{0x3001, 0x3001, 2 - 0x3001, 0}, {0x4E00, 0x4E00, 1 - 0x4E00, 0},
                                                       {0xFFFF, 0xFFFF, 1, 0}})}})},
        {"glyf", cell + low + high},
        {"head", test::HeadTable(1000, 1, {0, -120, 1000, 880})},
        {"hhea", test::HheaTable(880, -120, 0, 4)},
        // Each glyph's left side bearing is its left edge, so that it is drawn where it stands.
        {"hmtx", test::Words({1000, 0, 1000, 0, 1000, 100, 1000, 650})},
        {"loca", test::LocaTable({0, 0, a, b, c}, false)},
        {"maxp", test::MaxpTable(4)},
    });
}

// The content drawn on a 200 × 200 page at 72 dpi (a pixel a point) in the cell font, embedded,
// through Identity-V (or the encoding given); extra goes into the CIDFont dictionary. /G1 gs
// sets a soft mask that lets everything through.
struct TColumnPage {
    TPDFDocument Document;
    std::shared_ptr<TCanvasBitmap> Bitmap;

    TColumnPage(const std::string& content, const std::string& extra = {}, const std::string& encoding = "Identity-V")
    {
        TTestPage layout(content, "<</Font <</F1 10 0 R>> /ExtGState <</G1 14 0 R>>>>");
        layout.Objects = {
            {10, "<</Type /Font /Subtype /Type0 /BaseFont /Cells /Encoding /" + encoding + " /DescendantFonts [11 0 R]>>"},
            {11, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Cells /CIDSystemInfo <</Registry (Adobe) /Ordering "
                 "(Identity) /Supplement 0>> /FontDescriptor 12 0 R /DW 1000 /CIDToGIDMap /Identity " + extra + ">>"},
            {12, "<</Type /FontDescriptor /FontName /Cells /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 "
                 "/Ascent 880 /Descent -120 /CapHeight 700 /StemV 80 /FontFile2 13 0 R>>"}};
        layout.Objects.push_back({14, "<</Type /ExtGState /SMask <</S /Luminosity /G 15 0 R>>>>"});
        layout.Streams = {{13, "<<>>", CellFont()},
                          {15, "<</Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group <</S /Transparency /CS /DeviceGray>>>>",
                           "1 g 0 0 200 200 re f"}};
        Document.Load(MakeFile(layout));
        Bitmap = PDFRenderPage(*Document.GetPages()->GetPage(0), 72);
    }
    // At a page point (y up).
    bool IsDark(float x, float y) const { return Bitmap->GetPixel(int(x), 200 - 1 - int(y)).R < 128; }
    // The dark pixels, row by row.
    std::vector<bool> DarkPixels() const
    {
        std::vector<bool> dark;
        for (int y = 0; y < Bitmap->GetHeight(); ++y)
            for (int x = 0; x < Bitmap->GetWidth(); ++x)
                dark.push_back(Bitmap->GetPixel(x, y).R < 128);
        return dark;
    }
};

TEST(RenderingVerticalText, GlyphsRunDownTheColumnFromTheirVerticalOrigins)
{
    // Glyph 1 at size 40 from the vertical origin (100, 150): by default the position vector
    // is (500, 880) and the displacement -1000, so each cell is 40 wide, centred on x = 100,
    // and 40 high, the first from y = 150 down to 110. Points are page points.
    struct TCase {
        const char* Name;
        std::string Content;
        std::string Metrics;
        std::vector<TPointF> Dark, White;
    } cases[] = {
        {"the default metrics", "<00010001> Tj", "", {{82, 148}, {118, 112}, {100, 72}}, {{78, 130}, {122, 130}, {100, 152}, {100, 68}}},
        {"W2: displacement -500, position vector (250, 600)", "<00010001> Tj", "/W2 [1 [-500 250 600]]",
         {{92, 160}, {128, 103}}, {{88, 130}, {132, 130}, {100, 163}, {100, 99}}},
        {"DW2: the vertical origin at 800, displacement -1500", "<00010001> Tj", "/DW2 [800 -1500]",
         {{100, 152}, {100, 115}, {100, 92}, {100, 55}}, {{100, 155}, {100, 103}, {100, 50}}},
        {"character spacing brings the next glyph up", "10 Tc <00010001> Tj", "", {{100, 82}}, {{100, 78}}},
        {"a negative TJ adjustment moves the next glyph up", "[<0001> -500 <0001>] TJ", "", {{100, 92}}, {{100, 88}}},
        {"a positive one moves it down, also before the first glyph", "[500 <0001>] TJ", "", {{100, 128}, {100, 92}},
         {{100, 132}, {100, 88}}},
        {"strings continue down the column", "<0001> Tj <0001> Tj [<0001>] TJ", "", {{100, 72}, {100, 32}}, {{100, 28}}},
        {"a negative size turns the glyphs and runs the column up", "/F1 -40 Tf <0001> Tj <0001> Tj", "",
         {{82, 152}, {118, 188}}, {{100, 148}, {78, 170}, {122, 170}}},
        {"horizontal scaling narrows the glyphs about the column", "50 Tz <0001> Tj", "", {{92, 130}, {108, 130}},
         {{88, 130}, {112, 130}}},
        {"a turned text matrix turns the column", "0 1 -1 0 100 150 Tm <00010001> Tj", "", {{120, 150}, {160, 150}},
         {{96, 150}, {184, 150}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TColumnPage page("BT /F1 40 Tf 100 150 Td " + c.Content + " ET", c.Metrics);
        for (TPointF p : c.Dark)
            EXPECT_TRUE(page.IsDark(p.X, p.Y)) << p.X << " " << p.Y;
        for (TPointF p : c.White)
            EXPECT_FALSE(page.IsDark(p.X, p.Y)) << p.X << " " << p.Y;
    }
}

TEST(RenderingVerticalText, AProgramsOwnGlyphsAreDrawnAsTheFileChoseThem)
{
    // CID 2 is the program's glyph 2, chosen by the file: low on the left of the cell from
    // (80, 110), not the form the GSUB table has for it.
    TColumnPage page("BT /F1 40 Tf 100 150 Td <0002> Tj ET");
    EXPECT_TRUE(page.IsDark(88, 116));
    EXPECT_FALSE(page.IsDark(110, 144));
}

TEST(RenderingVerticalText, GlyphsUnderASoftMaskStandWhereTheyAreShown)
{
    // A mask that lets everything through draws what the text draws without it: the glyphs
    // are drawn apart and laid on the page, at their places, scaled or stroked as they are.
    struct TCase {
        const char* Content;
        const char* Encoding;
    } cases[] = {
        {"<00010001> Tj", "Identity-H"}, {"50 Tz <00010001> Tj", "Identity-H"}, {"1 Tr 3 w <00010001> Tj", "Identity-H"},
        {"<00010001> Tj", "Identity-V"}, {"50 Tz <00010001> Tj", "Identity-V"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Content) + " " + c.Encoding);
        // Far enough from the corner that the masked paint is drawn apart at an offset.
        const std::string text = std::string("BT /F1 20 Tf 120 100 Td ") + c.Content + " ET";
        const TColumnPage plain(text, {}, c.Encoding), masked("/G1 gs " + text, {}, c.Encoding);
        const std::vector<bool> dark = plain.DarkPixels();
        EXPECT_GT(std::count(dark.begin(), dark.end(), true), 100);
        EXPECT_EQ(masked.DarkPixels(), dark);
    }
}

} // namespace
} // namespace quillan
