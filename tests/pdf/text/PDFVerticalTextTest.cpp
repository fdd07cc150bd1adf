#include "pdf/text/TextTestDocument.h"

#include "pdf/text/PDFDocumentTextSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillan {
namespace {

using test::TLoadedText;
using test::TTextDocument;

// F1 sets CIDs 1 to 9 (the letters a to i) in vertical writing, 1000 wide and high by
// default; F2 is Helvetica. extra goes into the CIDFont dictionary.
TTextDocument ColumnPage(std::string content, const std::string& extra = {})
{
    TTextDocument layout = test::OnePage(std::move(content));
    layout.Resources = "<</Font <</F1 11 0 R /F2 10 0 R>>>>";
    layout.Objects.push_back({11, "<</Type /Font /Subtype /Type0 /BaseFont /Columns /Encoding /Identity-V "
                                  "/DescendantFonts [12 0 R] /ToUnicode 13 0 R>>"});
    layout.Objects.push_back({12, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Columns /CIDSystemInfo <</Registry "
                                  "(Adobe) /Ordering (Identity) /Supplement 0>> /DW 1000 " + extra + ">>"});
    layout.Streams = {{13, "<<>>", "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
                                   "1 begincodespacerange <0000> <FFFF> endcodespacerange\n"
                                   "1 beginbfrange <0001> <0009> <0061> endbfrange\n"
                                   "endcmap CMapName currentdict /CMap defineresource pop end end"}};
    return layout;
}

// A column of the string from the vertical origin.
std::string Column(int x, int y, const char* shown)
{
    return "BT /F1 12 Tf " + std::to_string(x) + " " + std::to_string(y) + " Td <" + shown + "> Tj ET ";
}

TEST(VerticalText, ColumnsAreReadRightToLeftTierByTier)
{
    struct TCase {
        const char* Name;
        std::string Content;
        std::vector<std::string> Lines;
    } cases[] = {
        {"drawn left to right", Column(100, 700, "000100020003") + Column(150, 700, "000400050006") + Column(200, 700, "000700080009"),
         {"ghi", "def", "abc"}},
        {"drawn right to left", Column(200, 700, "000100020003") + Column(150, 700, "000400050006"), {"abc", "def"}},
        {"two tiers, each read across before the one below",
         Column(100, 700, "000100020003") + Column(150, 700, "000400050006") + Column(100, 400, "000700080009") +
             Column(150, 400, "000300020001"),
         {"def", "abc", "cba", "ghi"}},
        {"a column drawn in pieces stays whole",
         Column(100, 700, "0003") + "BT /F1 12 Tf 150 700 Td <0001> Tj <0002> Tj ET", {"ab", "c"}},
        {"horizontal text between keeps its place",
         Column(100, 700, "0001") + Column(150, 700, "0002") + "BT /F2 12 Tf 72 750 Td (Title) Tj ET " +
             Column(100, 400, "0003") + Column(150, 400, "0004"),
         {"b", "a", "Title", "d", "c"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoadedText text(ColumnPage(c.Content));
        EXPECT_EQ(text.Lines(), c.Lines);
    }
}

TEST(VerticalText, CharactersCoverTheirGlyphsAndAreFound)
{
    // Size 12 from the vertical origin (300, 700): by default each cell is 12 wide, centred on
    // x = 300, and 12 high; W2 gives CID 1 a displacement of 500 and the position vector
    // (250, 880), so its cell is 6 high and reaches 9 right of the column's middle.
    struct TCase {
        const char* Name;
        std::string Content;
        std::string Metrics;
        std::vector<TRectF> Boxes; // left, top, right, bottom
    } cases[] = {
        {"the default metrics, and an adjustment", "[<0001> 100 <0002>] TJ", "", {{294, 700, 306, 688}, {294, 686.8f, 306, 674.8f}}},
        {"W2", "<00010002> Tj", "/W2 [1 [-500 250 880]]", {{297, 700, 309, 694}, {294, 694, 306, 682}}},
        {"a negative size runs the column up", "/F1 -12 Tf <00010002> Tj", "", {{294, 712, 306, 700}, {294, 724, 306, 712}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoadedText text(ColumnPage("BT /F1 12 Tf 300 700 Td " + c.Content + " ET", c.Metrics));
        ASSERT_EQ(text.Lines(), (std::vector<std::string>{"ab"}));
        const std::vector<TPDFTextCharacter>& characters = text.Content()->GetWords().front()->GetCharacters();
        ASSERT_EQ(characters.size(), c.Boxes.size());
        for (size_t i = 0; i < characters.size(); ++i) {
            const TRectF box = characters[i].Bounds.GetBounds();
            EXPECT_NEAR(box.Left, c.Boxes[i].Left, 0.01) << i;
            EXPECT_NEAR(box.Top, c.Boxes[i].Top, 0.01) << i;
            EXPECT_NEAR(box.Right, c.Boxes[i].Right, 0.01) << i;
            EXPECT_NEAR(box.Bottom, c.Boxes[i].Bottom, 0.01) << i;
        }
        EXPECT_EQ(PDFFindAllText(text.Document, "ab", {}).size(), 1u);
    }
}

TEST(VerticalText, SeveralStringsAfterANegativeSizeFollowItsSign)
{
    // On a page turned upside down by its matrix the glyphs stand upright again, and every
    // string goes on where the one before it ended.
    struct TCase {
        std::string Content;
        std::vector<std::string> Lines;
    } cases[] = {
        {"q -1 0 0 -1 612 792 cm BT /F2 -12 Tf 540 100 Td (Hello ) Tj (brave ) Tj [(new) -250 ( world)] TJ ET Q",
         {"Hello brave new world"}},
        {"q -1 0 0 -1 612 792 cm BT /F1 -12 Tf 300 100 Td <0001> Tj <00020003> Tj [<0004> 100 <0005>] TJ ET Q",
         {"abcde"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        TLoadedText text(ColumnPage(c.Content));
        EXPECT_EQ(text.Lines(), c.Lines);
        for (const TPDFTextWordPtr& word : text.Content()->GetWords())
            for (const TPDFTextCharacter& character : word->GetCharacters()) {
                const TRectF box = character.Bounds.GetBounds();
                EXPECT_TRUE(box.Left >= 0 && box.Right <= 612 && box.Bottom >= 0 && box.Top <= 792);
            }
    }
}

} // namespace
} // namespace quillan
