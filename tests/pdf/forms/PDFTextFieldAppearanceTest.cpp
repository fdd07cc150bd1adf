#include "pdf/content/PageTestFile.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/forms/PDFFieldTextState.h"
#include "pdf/render/PDFGraphicsDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// The field's rectangle on the 200 x 200 page.
constexpr int FieldLeft = 20, FieldBottom = 100, FieldRight = 180, FieldTop = 130;

// A page with one text-field widget (object 10) and a form whose DR has Helv.
TTestPage FieldPage(const std::string& fieldEntries, const std::string& formEntries = {})
{
    // The page content is empty, so all ink on the bitmap comes from the widget.
    TTestPage layout("");
    layout.Boxes += " /Annots [10 0 R]";
    // Size 0 asks for automatic sizing; this DA applies to a field that brings none of its own.
    layout.CatalogEntries = "/AcroForm <</Fields [10 0 R] /DR <</Font <</Helv 11 0 R>>>> /DA (/Helv 0 Tf 0 g) " +
                            formEntries + ">>";
    // Field and widget share one dictionary, and fieldEntries is pasted in as raw PDF syntax, so
    // its brackets must balance.
    layout.Objects.emplace_back(10, "<</Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [" +
                                        std::to_string(FieldLeft) + " " + std::to_string(FieldBottom) + " " +
                                        std::to_string(FieldRight) + " " + std::to_string(FieldTop) + "] " +
                                        fieldEntries + ">>");
    layout.Objects.emplace_back(11, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>");
    return layout;
}

struct TRendered {
    TPDFDocument Document;
    std::shared_ptr<TCanvasBitmap> Bitmap;

    explicit TRendered(const TTestPage& layout)
    {
        Document.Load(MakeFile(layout));
        // At 72 dpi one pixel is one point, which lets the tests use page units as pixel counts.
        Bitmap = PDFRenderPage(*Document.GetPages()->GetPage(0), 72);
    }
    // Bitmap rows run downwards and page y upwards: y 0 reads row 199, y 199 reads row 0.
    TCanvasColor At(int x, int y) const { return Bitmap->GetPixel(x, 199 - y); }
    // Pure blue is not dark, since its B is 255; the ink counts therefore ignore a blue form.
    bool IsDark(int x, int y) const { return At(x, y).R < 128 && At(x, y).G < 128 && At(x, y).B < 128; }
    bool IsBlue(int x, int y) const { return At(x, y).B > 200 && At(x, y).R < 60; }
    int CountDark(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += IsDark(x, y) ? 1 : 0;
        return count;
    }
    int DarkInField() const { return CountDark(FieldLeft, FieldBottom, FieldRight, FieldTop); }
    // The subtraction holds because the field lies wholly within the page.
    int DarkOutsideField() const { return CountDark(0, 0, 200, 200) - DarkInField(); }
    // The horizontal and vertical extent of the dark pixels of the field.
    TRectF InkBox() const
    {
        // The box starts inverted so that the first dark pixel sets all four edges. Without ink
        // the width stays hugely negative and the centre is 0, which fails the range checks.
        TRectF box{1e9f, -1e9f, -1e9f, 1e9f};
        for (int y = FieldBottom; y < FieldTop; ++y)
            for (int x = FieldLeft; x < FieldRight; ++x)
                if (IsDark(x, y)) {
                    box.Left = std::min(box.Left, float(x));
                    // The far edge is exclusive: a lone pixel at x 50 gives 50 to 51, a width of
                    // 1.
                    box.Right = std::max(box.Right, float(x + 1));
                    box.Bottom = std::min(box.Bottom, float(y));
                    box.Top = std::max(box.Top, float(y + 1));
                }
        return box;
    }
};

TEST(TextFieldAppearance, ValueIsDrawnInsideTheFieldFromItsDefaultAppearance)
{
    TRendered page(FieldPage("/V (ABC) /DA (/Helv 12 Tf 0 g)"));
    EXPECT_GT(page.DarkInField(), 40);
    EXPECT_EQ(page.DarkOutsideField(), 0);
    // Three 12-point capitals: about 25 points wide and 9 high, centred vertically.
    const TRectF ink = page.InkBox();
    EXPECT_NEAR(ink.Right - ink.Left, 25, 4);
    EXPECT_NEAR(ink.Top - ink.Bottom, 9, 2);
    EXPECT_NEAR((ink.Top + ink.Bottom) / 2, (FieldTop + FieldBottom) / 2.0, 3);
}

TEST(TextFieldAppearance, QuaddingPlacesTheLine)
{
    struct TCase {
        std::string Entries;
        float MinCentre, MaxCentre;
    };
    // The line is about 25 points wide, so flush left its centre is near 20 + 12.5 = 32.5, flush
    // right near 167.5, and centred at 100.
    const TCase cases[] = {
        {"/Q 0", FieldLeft, FieldLeft + 30},
        {"/Q 1", 95, 105},
        {"/Q 2", FieldRight - 30, FieldRight},
        // The form's Q for a field without one.
        {"", 95, 105},
    };
    for (const TCase& c : cases) {
        // Only the case without a field Q puts one in the form; the others must work from the
        // field alone.
        const std::string formQ = c.Entries.empty() ? "/Q 1" : "";
        TRendered page(FieldPage("/V (ABC) /DA (/Helv 12 Tf 0 g) " + c.Entries, formQ));
        const TRectF ink = page.InkBox();
        const float centre = (ink.Left + ink.Right) / 2;
        EXPECT_GE(centre, c.MinCentre) << c.Entries;
        EXPECT_LE(centre, c.MaxCentre) << c.Entries;
    }
}

TEST(TextFieldAppearance, AppearanceIsBuiltWhenMissingEmptyOrAskedFor)
{
    struct TCase {
        std::string Appearance;
        std::string FormEntries;
        bool Built;
    };
    // Stream 20 paints the field blue and stream 21 holds only whitespace, so the last case has an
    // appearance that draws nothing.
    const TCase cases[] = {
        {"", "", true},
        {"/AP <</N 20 0 R>>", "", false},
        {"/AP <</N 20 0 R>>", "/NeedAppearances true", true},
        {"/AP <</N 21 0 R>>", "", true},
    };
    for (const TCase& c : cases) {
        TTestPage layout = FieldPage("/V (ABC) /DA (/Helv 12 Tf 0 g) " + c.Appearance, c.FormEntries);
        layout.Streams.emplace_back(20, "<</Subtype /Form /BBox [0 0 160 30]>>", "0 0 1 rg 0 0 160 30 re f");
        layout.Streams.emplace_back(21, "<</Subtype /Form /BBox [0 0 160 30]>>", " \n ");
        TRendered page(layout);
        EXPECT_EQ(page.DarkInField() > 40, c.Built) << c.Appearance << c.FormEntries;
        // The point (25, 105) lies below the centred text, which spans roughly y 110 to 120, so it
        // is blue only if the supplied stream was drawn.
        EXPECT_EQ(page.IsBlue(25, 105), !c.Built) << c.Appearance << c.FormEntries;
    }
}

TEST(TextFieldAppearance, LinesFollowTheMultilineAndCombFlags)
{
    // A single-line field shows only the text before a line break.
    TRendered single(FieldPage("/V (ABC\\nDEFGHIJ) /DA (/Helv 10 Tf 0 g)"));
    EXPECT_NEAR(single.InkBox().Right - single.InkBox().Left, 21, 4);

    // A multiline field wraps words onto lines below each other, from the top.
    TRendered multi(FieldPage("/V (AAAA BBBB CCCC DDDD EEEE FFFF GGGG) /Ff 4096 /DA (/Helv 8 Tf 0 g)"));
    const TRectF ink = multi.InkBox();
    EXPECT_GT(ink.Top, FieldTop - 6);
    // One line of 8-point capitals is only about 6 points high, so 12 cannot be reached without a
    // second line.
    EXPECT_GT(ink.Top - ink.Bottom, 12) << "at least two lines";

    // A word wider than a multiline field is broken between its glyphs.
    TRendered broken(FieldPage("/V (WWWWWWWWWWWWWWWWWWWWWWWW) /Ff 4096 /DA (/Helv 10 Tf 0 g)"));
    // 24 W glyphs at 10 points need about 226 points, more than the 160 available, and there is no
    // space to wrap at.
    EXPECT_GT(broken.InkBox().Top - broken.InkBox().Bottom, 15);
    EXPECT_EQ(broken.DarkOutsideField(), 0);

    // Comb cells: MaxLen 5 over 160 points, two characters right-justified take the last two
    // cells; without the comb flag the same entries lay the text out freely.
    TRendered comb(FieldPage("/V (12) /MaxLen 5 /Ff 16777216 /Q 2 /DA (/Helv 12 Tf 0 g)"));
    // Each cell is 160 / 5 = 32 points wide, so the first three end at 20 + 96 = 116 and must stay
    // empty.
    EXPECT_EQ(comb.CountDark(FieldLeft, FieldBottom, FieldLeft + 96, FieldTop), 0);
    EXPECT_GT(comb.CountDark(FieldLeft + 96, FieldBottom, FieldLeft + 128, FieldTop), 0);
    EXPECT_GT(comb.CountDark(FieldLeft + 128, FieldBottom, FieldRight, FieldTop), 0);
    TRendered free(FieldPage("/V (12) /MaxLen 5 /Q 2 /DA (/Helv 12 Tf 0 g)"));
    // Laid out freely, the two digits take about 13 points at the right edge, leaving x 116 to 160
    // blank, where the comb put its first digit.
    EXPECT_EQ(free.CountDark(FieldLeft + 96, FieldBottom, FieldLeft + 140, FieldTop), 0);
    EXPECT_GT(free.CountDark(FieldRight - 20, FieldBottom, FieldRight, FieldTop), 0);
}

TEST(TextFieldAppearance, AValueAsTallAsItsFieldKeepsTheFeetOfItsLetters)
{
    // 12 points in a field 11 points high with a border of 1, as office suites make them: the
    // letters below the baseline reach into the border's strip and are drawn as whole as in a
    // roomy field.
    TTestPage roomy = FieldPage("/V (gpqy) /DA (/Helv 12 Tf 0 g)");
    TTestPage tight = roomy;
    tight.Objects[0].second = "<</Type /Annot /Subtype /Widget /FT /Tx /T (name) /Rect [20 100 180 111] "
                              "/V (gpqy) /DA (/Helv 12 Tf 0 g)>>";
    const TRectF whole = TRendered(roomy).InkBox();
    const TRectF kept = TRendered(tight).InkBox();
    EXPECT_GE(kept.Top - kept.Bottom, whole.Top - whole.Bottom - 0.5f);
    EXPECT_EQ(TRendered(tight).DarkOutsideField(), 0);
}

TEST(TextFieldAppearance, CharactersTheFontLacksComeFromAFallbackFontNotAsQuestionMarks)
{
    // Moscow in Cyrillic, which WinAnsi Helvetica cannot show, in a field and in a free-text
    // note without an appearance; against the same number of question marks.
    const std::string moscow = "<FEFF041C043E0441043A04320430>", marks = "(\?\?\?\?\?\?)";
    for (const bool note : {false, true}) {
        auto page = [note](const std::string& text) {
            TTestPage layout = FieldPage(note ? "" : "/V " + text + " /DA (/Helv 12 Tf 0 g)");
            if (note)
                layout.Objects[0].second = "<</Type /Annot /Subtype /FreeText /Rect [20 100 180 130] /Contents " + text +
                                           " /DA (/Helv 12 Tf 0 g)>>";
            return TRendered(layout);
        };
        const TRendered shown = page(moscow), questioned = page(marks);
        const TRectF ink = shown.InkBox();
        EXPECT_GT(ink.Right - ink.Left, 40) << note;
        // Six letters, not six question marks: far more ink.
        EXPECT_GT(shown.DarkInField(), questioned.DarkInField() * 3 / 2) << note;
    }
}

TEST(TextFieldAppearance, FontsFromElsewhereOrNowhere)
{
    // A DA font missing from DR falls back to a standard font; an automatic size fills the
    // height; a password shows no letters of the value.
    TRendered fallback(FieldPage("/V (ABC) /DA (/Missing 12 Tf 0 g)"));
    EXPECT_NEAR(fallback.InkBox().Right - fallback.InkBox().Left, 25, 4);
    TRendered automatic(FieldPage("/V (ABC) /DA (/Helv 0 Tf 0 g)"));
    // 12-point capitals are about 9 high, so exceeding 14 shows that size 0 was enlarged to suit
    // the field.
    EXPECT_GT(automatic.InkBox().Top - automatic.InkBox().Bottom, 14);
    EXPECT_EQ(automatic.DarkOutsideField(), 0);
    TRendered inherited(FieldPage("/V (ABC)"));
    EXPECT_GT(inherited.DarkInField(), 40) << "the form's DA";
}

TEST(TextFieldAppearance, DefaultAppearanceStringsAreRead)
{
    struct TCase {
        std::string Text;
        std::string Font;
        double Size;
        double CharacterSpacing;
        double Scaling;
        std::string Kept;
    };
    // Font, size, spacing and scaling go to their own fields, while colour commands are kept as
    // text, each ending in a newline. Absent or malformed operands leave the defaults of 12, 0 and
    // 100, and the size -1e300 comes out as 1000.
    const TCase cases[] = {
        {"/Helv 12 Tf 0 g", "Helv", 12, 0, 100, "0 g\n"},
        {"0 0 1 rg /F1 0 Tf 2 Tc 80 Tz", "F1", 0, 2, 100 * 0 + 80, "0 0 1 rg\n"},
        {"0 g", "", 12, 0, 100, "0 g\n"},
        {"/F1 Tf 12 Tf (x) BT q", "", 12, 0, 100, ""},
        {"/F1 -1e300 Tf", "F1", 1000, 0, 100, ""},
    };
    for (const TCase& c : cases) {
        const auto state = TPDFInteractiveFormFieldTextState::Parse(c.Text);
        EXPECT_EQ(state.FFontName, c.Font) << c.Text;
        EXPECT_EQ(state.FFontSize, c.Size) << c.Text;
        EXPECT_EQ(state.FCharacterSpacing, c.CharacterSpacing) << c.Text;
        EXPECT_EQ(state.FHorizontalScaling, c.Scaling) << c.Text;
        EXPECT_EQ(state.FCommandsAsBytes, c.Kept) << c.Text;
    }
}

} // namespace
} // namespace quillan
