#include "pdf/text/TextTestDocument.h"
#include "pdf/common/PDFUnicode.h"

#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/text/PDFTextLayout.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::OnePage;
using test::TLoadedText;

// The rows as UTF-8, and each row's pieces (runs parted by two spaces or more) with the
// columns they start at.
struct TLaidOutRow {
    std::string Text;
    std::vector<std::pair<size_t, std::string>> Pieces;
};

std::vector<TLaidOutRow> LayOut(TLoadedText& text)
{
    std::vector<TLaidOutRow> rows;
    for (const std::u16string& row : PDFLayoutTextRows(text.Content()->GetTextLines())) {
        TLaidOutRow laidOut{PDFUTF16ToUTF8(row), {}};
        const std::string& line = laidOut.Text;
        for (size_t at = line.find_first_not_of(' '); at != std::string::npos;) {
            size_t end = line.find("  ", at);
            laidOut.Pieces.emplace_back(at, line.substr(at, end == std::string::npos ? std::string::npos : end - at));
            at = end == std::string::npos ? end : line.find_first_not_of(' ', end);
        }
        rows.push_back(std::move(laidOut));
    }
    return rows;
}

TEST(TextLayout, RowsRunAcrossColumnsFromTheTopDown)
{
    // The columns are drawn one after the other and the lower block first; laid out, each row
    // runs across both columns, the right column's pieces start at one column, an empty row
    // stands for the gap above the lower line, and the turned text follows on its own.
    TLoadedText text(OnePage("BT /F1 10 Tf 72 600 Td (Lower line) Tj ET "
                             "BT /F1 10 Tf 72 700 Td (left one) Tj 0 -12 Td (left two) Tj ET "
                             "BT /F1 10 Tf 320 700 Td (right one) Tj 0 -12 Td (right two is longer) Tj ET "
                             "BT /F1 10 Tf 0 1 -1 0 500 300 Tm (Upwards) Tj ET"));
    const std::vector<TLaidOutRow> rows = LayOut(text);
    ASSERT_EQ(rows.size(), 6u);
    using TPieces = std::vector<std::pair<size_t, std::string>>;
    const size_t right = rows[0].Pieces.size() == 2 ? rows[0].Pieces[1].first : 0;
    EXPECT_GT(right, std::string("left one").size());
    EXPECT_EQ(rows[0].Pieces, (TPieces{{0, "left one"}, {right, "right one"}}));
    EXPECT_EQ(rows[1].Pieces, (TPieces{{0, "left two"}, {right, "right two is longer"}}));
    EXPECT_EQ(rows[2].Text, "");
    EXPECT_EQ(rows[3].Pieces, (TPieces{{0, "Lower line"}}));
    EXPECT_EQ(rows[4].Text, "");
    EXPECT_EQ(rows[5].Pieces, (TPieces{{0, "Upwards"}}));
}

TEST(TextLayout, PiecesNeverRunIntoEachOther)
{
    // Narrow letters take less room than the average one: the columns narrow so that the
    // piece after a run of them (at 2.7 average characters' distance) still starts after it.
    TLoadedText narrow(OnePage("BT /F1 10 Tf 72 700 Td (iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii) Tj 110 0 Td (after) Tj ET "
                               "BT /F1 10 Tf 72 688 Td (WWWWWWWWWWWWWWWWWWWW) Tj 210 0 Td (next) Tj ET"));
    const std::vector<TLaidOutRow> rows = LayOut(narrow);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Text, std::string(40, 'i') + " after");
    // Tiny type far across the page is indented no further than the limit.
    test::TTextDocument tinyPage = OnePage("BT /F1 0.5 Tf 0 100 Td (a) Tj 5000 0 Td (far) Tj ET");
    tinyPage.MediaBox = "[0 0 6000 200]";
    TLoadedText tiny(tinyPage);
    const std::vector<TLaidOutRow> tinyRows = LayOut(tiny);
    ASSERT_EQ(tinyRows.size(), 1u);
    ASSERT_EQ(tinyRows[0].Pieces.size(), 2u);
    EXPECT_EQ(tinyRows[0].Pieces[1], (std::pair<size_t, std::string>{512, "far"}));
}

} // namespace
} // namespace quillan
