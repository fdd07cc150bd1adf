/*
 * Renders one-line pages whose Type 0 font has no embedded program, and checks which characters,
 * font family and writing direction reach the canvas. TDrawnText builds the PDF from an encoding,
 * a font name and a hexadecimal string, loads it and renders it through a recording factory, so a
 * test can look at both the glyph runs handed to the canvas and the pixels they leave. Tests that
 * depend on CMap files or Noto fonts look for them first and skip when they are absent, since the
 * substituted family is part of what they compare.
 */
#include "pdf/content/PageTestFile.h"
#include "pdf/render/RecordingCanvas.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fonts/PDFPredefinedCMaps.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "platform/PDFFontRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// A page showing the hexadecimal string at size 40 with a Type 0 font without a program of
// its own, drawn on recording canvases.
struct TDrawnText {
    TPDFDocument Document;
    test::TRecordingCanvasFactory Factory;
    std::shared_ptr<TCanvasBitmap> Bitmap;

    // The encoding goes into the font dictionary as written, so callers pass a name with its
    // slash, such as "/Identity-H", while baseFont and ordering come without one. The shown string
    // is bare hexadecimal digits; the angle brackets are added here.
    TDrawnText(const std::string& encoding, const std::string& baseFont, const std::string& ordering,
               const std::string& shown, const std::string& toUnicode = {})
    {
        TTestPage layout("BT /F1 40 Tf 20 100 Td <" + shown + "> Tj ET", "<</Font <</F1 10 0 R>>>>");
        layout.Objects = {
            {10, "<</Type /Font /Subtype /Type0 /BaseFont /" + baseFont + " /Encoding " + encoding +
                     " /DescendantFonts [11 0 R]" + (toUnicode.empty() ? "" : " /ToUnicode 13 0 R") + ">>"},
            {11, "<</Type /Font /Subtype /CIDFontType0 /BaseFont /" + baseFont +
                     " /CIDSystemInfo <</Registry (Adobe) /Ordering (" + ordering +
                     ") /Supplement 0>> /FontDescriptor 12 0 R /DW 1000>>"},
            {12, "<</Type /FontDescriptor /FontName /" + baseFont +
                     " /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 "
                     "/StemV 80>>"}};
        // Stream 13 is added under the same condition as the /ToUnicode entry in object 10, so the
        // reference and its target appear together or not at all.
        if (!toUnicode.empty())
            layout.Streams = {{13, "<<>>", toUnicode}};
        Document.Load(MakeFile(layout));
        Bitmap = PDFRenderPage(*Document.GetPages()->GetPage(0), 72, ra0, {}, &Factory);
    }

    int DarkPixels() const
    {
        int dark = 0;
        // Black text on a white page has equal channels, so the red byte alone tells ink from
        // paper; antialiased edges count once they are darker than half.
        for (int y = 0; y < Bitmap->GetHeight(); ++y)
            for (int x = 0; x < Bitmap->GetWidth(); ++x)
                dark += Bitmap->GetPixel(x, y).R < 128 ? 1 : 0;
        return dark;
    }
};

// The comparison is exact: "Noto Serif CJK" does not match the family "Noto Serif CJK JP".
bool IsInstalled(const std::string& family)
{
    const std::vector<std::string> families = TCanvasFontRegistry::Instance().GetInstalledFamilies();
    return std::find(families.begin(), families.end(), family) != families.end();
}

TEST(RenderingCompositeText, NonEmbeddedCJKFontsDrawCharactersWithAFamilyOfTheirLanguage)
{
    if (!std::filesystem::exists(std::filesystem::path(TPDFPredefinedCMaps::GetFolder()) / "Adobe-Japan1" / "UniJIS-UCS2-H"))
        GTEST_SKIP() << "the CMap files of poppler-data are not installed";
    if (!IsInstalled("Noto Serif CJK JP") || !IsInstalled("Noto Sans CJK JP"))
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    struct TCase {
        const char* Encoding;
        const char* BaseFont;
        const char* Shown;
        const char* Family;
    };
    // あい through a Unicode CMap and through Shift-JIS: codes → CIDs → Unicode → the family.
    for (const TCase& c : {TCase{"/UniJIS-UCS2-H", "KozMinPro-Regular", "30423044", "Noto Serif CJK JP"},
                           TCase{"/90ms-RKSJ-H", "MS-Gothic", "82A082A2", "Noto Sans CJK JP"}}) {
        SCOPED_TRACE(c.Encoding);
        TDrawnText page(c.Encoding, c.BaseFont, "Japan1", c.Shown);
        const std::vector<TCanvasGlyphRun>& runs = page.Factory.GlyphRuns();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Kind, TCanvasGlyphKind::CharacterCode);
        // Both strings hold two-byte codes: 3042 and 3044 are already Unicode, while 82A0 and 82A2
        // are the Shift-JIS codes of the same two characters, so one expected vector serves both
        // cases.
        EXPECT_EQ(runs[0].Glyphs, (std::vector<uint32_t>{0x3042, 0x3044}));
        EXPECT_EQ(runs[0].Font->GetSpec().FaceName, c.Family);
        // Two 40-point ideographs leave far more than a few stray pixels.
        EXPECT_GT(page.DarkPixels(), 200);
    }
}

TEST(RenderingCompositeText, NonEmbeddedIdentityFontsDrawThroughToUnicode)
{
    // The bfrange sends code 0001 to U+0041 and, counting on, 0002 to U+0042. Identity-H gives the
    // codes no meaning as characters, so the expected 'A' and 'B' can come from this map alone.
    const std::string toUnicode = "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                  "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                  "1 beginbfrange <0001> <0002> <0041> endbfrange\n"
                                  "endcmap end end\n";
    TDrawnText page("/Identity-H", "Arial,Bold", "Identity", "00010002", toUnicode);
    const std::vector<TCanvasGlyphRun>& runs = page.Factory.GlyphRuns();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Kind, TCanvasGlyphKind::CharacterCode);
    EXPECT_EQ(runs[0].Glyphs, (std::vector<uint32_t>{'A', 'B'}));
    EXPECT_GT(page.DarkPixels(), 100);
}

TEST(RenderingCompositeText, VerticalWritingInSubstitutedFontsTakesTheirVerticalForms)
{
    if (!std::filesystem::exists(std::filesystem::path(TPDFPredefinedCMaps::GetFolder()) / "Adobe-Japan1" / "UniJIS-UCS2-V"))
        GTEST_SKIP() << "the CMap files of poppler-data are not installed";
    if (!IsInstalled("Noto Serif CJK JP"))
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    // An ideographic comma U+3001 from (20, 100): its horizontal form sits low on the left of
    // its em (x 20 to 60, y 95 to 135); in vertical writing its cell hangs below the vertical
    // origin (x 0 to 40, y 60 to 100) and its vertical form sits high on the right of it.
    for (const char* encoding : {"/UniJIS-UCS2-V", "/UniJIS-UCS2-H"}) {
        SCOPED_TRACE(encoding);
        // The last letter of the CMap's name carries the writing direction, V for vertical and H
        // for horizontal.
        const bool vertical = std::string(encoding).back() == 'V';
        TDrawnText page(encoding, "KozMinPro-Regular", "Japan1", "3001");
        ASSERT_EQ(page.Factory.GlyphRuns().size(), 1u);
        EXPECT_EQ(page.Factory.GlyphRuns()[0].VerticalForms, vertical);
        double x = 0, y = 0;
        int count = 0;
        for (int row = 0; row < page.Bitmap->GetHeight(); ++row)
            for (int column = 0; column < page.Bitmap->GetWidth(); ++column)
                if (page.Bitmap->GetPixel(column, row).R < 128) {
                    x += column;
                    // Rows count downwards, so y is turned back into page direction; at 72 dpi one
                    // pixel is one point and the sums can be compared with page coordinates.
                    y += page.Bitmap->GetHeight() - row;
                    ++count;
                }
        // The assertion leaves the test before the divisions below when no ink was found.
        ASSERT_GT(count, 10);
        if (vertical) {
            // The mean position of the ink is compared with the middle of the cell: x 20 and y 80
            // for the vertical cell, x 40 and y 115 for the horizontal one.
            EXPECT_GT(x / count, 20);
            EXPECT_GT(y / count, 80);
        } else {
            EXPECT_LT(x / count, 40);
            EXPECT_LT(y / count, 115);
        }
    }
}

} // namespace
} // namespace quillan
