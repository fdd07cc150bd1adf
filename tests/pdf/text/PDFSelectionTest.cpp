/*
 * Checks text selection, copying, highlighting and caret movement, mostly on small PDF documents
 * whose words are known. A text position is a page index from 0, a word number from 1 and a
 * character offset into that word. A range names its later end first and its earlier end second;
 * there {0, -1} stands for the end of the page and {0, 0} for its start. Tests that need text load
 * a document first and then work on its recognized content.
 */
#include "pdf/text/TextTestDocument.h"
#include "pdf/common/PDFUnicode.h"

#include "pdf/text/PDFDocumentCaret.h"
#include "pdf/text/PDFDocumentTextSearch.h"
#include "pdf/text/PDFRecognizedTextUtils.h"
#include "pdf/text/PDFSelection.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::OnePage;
using test::TLoadedText;
using test::TTextDocument;

// Page 1: Hello(1) world,(2) again(3) / second(4) line(5) here(6). Page 2: third(1) page(2).
TTextDocument SelectionDocument()
{
    TTextDocument layout;
    layout.Pages = {"BT /F1 12 Tf 72 700 Td (Hello world, again) Tj 0 -20 Td (second line here) Tj ET",
                    "BT /F1 12 Tf 72 700 Td (third page) Tj ET"};
    return layout;
}

// The middle of a word's first part.
TPointF WordCenter(const TPDFRecognizedContent& content, int32_t word)
{
    // Word numbers start at 1 and the vector at 0, so word must be at least 1.
    const TRectF box = content.GetWords()[static_cast<size_t>(word - 1)]->FWordPartList.front()->FBounds.GetBounds();
    return {(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
}

std::string Utf8(const std::u16string& text)
{
    return PDFUTF16ToUTF8(text);
}

TEST(TextSelection, RangeListRunsFromTheEarlierPositionToTheLater)
{
    // The third case spans three pages: page 0 from word 2, offset 3 to its end, page 1 whole, and
    // page 2 up to the start of word 1. In the last case page -1 makes the position invalid, and
    // the list is empty.
    struct TCase {
        TPDFTextPosition Anchor;
        TPDFTextPosition Position;
        std::vector<TPDFPageTextRange> Expected;
    };
    const TCase cases[] = {
        {{0, {3, 2}}, {0, {1, 1}}, {{0, {3, 2}, {1, 1}, false}}},
        {{0, {1, 1}}, {0, {1, 4}}, {{0, {1, 4}, {1, 1}, false}}},
        {{2, {1, 0}}, {0, {2, 3}},
         {{0, {0, -1}, {2, 3}, false}, TPDFPageTextRange::CreateWholePage(1), {2, {1, 0}, {0, 0}, false}}},
        {{0, {1, 0}}, {-1, {}}, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPDFSelectionUtils::MakeRangeList(c.Anchor, c.Position), c.Expected);
}

// In "word,next" the comma runs straight into another word and is left out; in "word, next" a
// space follows it, so it stays in the selection.
TEST(TextSelection, ADoubleClickTakesTheWordWithoutASeparatorThatJoinsTheNextWord)
{
    struct TCase {
        const char* Shown;
        const char* Selected;
    };
    const TCase cases[] = {{"word,next", "word"}, {"word, next", "word,"}, {"plain words", "plain"}};
    for (const TCase& c : cases) {
        TLoadedText text(OnePage(std::string("BT /F1 12 Tf 72 700 Td (") + c.Shown + ") Tj ET"));
        TPDFRecognizedContentPtr content = text.Content();
        const TPDFPageTextRange range = TPDFSelectionUtils::GetWordRange(*content, 0, WordCenter(*content, 1), 1);
        ASSERT_TRUE(range.IsValid()) << c.Shown;
        EXPECT_EQ(Utf8(content->GetRangeText(range)), c.Selected) << c.Shown;
    }
}

TEST(TextSelection, TextOfRangesKeepsTheLineBreaks)
{
    TLoadedText text(SelectionDocument());
    // A range running to the end of a page brings its own line break, so "re" is followed by one
    // break, not two, before "third". Two ranges on one page are also parted by a break, even
    // where the first stops in mid-line, as after "Hello".
    struct TCase {
        std::vector<TPDFPageTextRange> Ranges;
        const char* Expected;
    };
    const TCase cases[] = {
        {{{0, {5, 4}, {2, 0}, false}}, "world, again\r\nsecond line"},
        {{{0, {0, -1}, {6, 2}, false}, {1, {1, 5}, {0, 0}, false}}, "re\r\nthird"},
        {{{0, {1, 5}, {1, 0}, false}, {0, {4, 6}, {4, 0}, false}}, "Hello\r\nsecond"},
        {{TPDFPageTextRange::CreateWholePage(1)}, "third page\r\n"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(Utf8(TPDFSelectionUtils::ConvertToString(text.Document, c.Ranges)), c.Expected);
}

TEST(TextSelection, AMatchAcrossTwoLinesIsHighlightedOnBoth)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (Examples come in two) Tj 0 -20 Td (words here) Tj ET"));
    const std::vector<TPDFPageTextRange> matches = PDFFindAllText(text.Document, "two words", {});
    ASSERT_EQ(matches.size(), 1u);
    TPDFTextHighlight highlight(&text.Document, matches);
    const std::vector<TRectF>& rects = highlight.GetPageRects(0);
    ASSERT_EQ(rects.size(), 2u);
    TPDFRecognizedContentPtr content = text.Content();
    // One box over "two" at the end of the first line, one over "words" starting the second.
    const TRectF two = content->GetWords()[3]->FWordPartList.front()->FBounds.GetBounds();
    const TRectF words = content->GetWords()[4]->FWordPartList.front()->FBounds.GetBounds();
    EXPECT_NEAR(rects[0].Left, two.Left, 0.5);
    EXPECT_NEAR(rects[0].Right, two.Right, 0.5);
    EXPECT_NEAR(rects[1].Left, words.Left, 0.5);
    EXPECT_NEAR(rects[1].Right, words.Right, 0.5);
    // PDF y grows upwards, so the first box lies above the second when its lower edge is higher
    // than the other's upper edge. min and max make this hold whichever of Top and Bottom is
    // larger.
    EXPECT_GT(std::min(rects[0].Top, rects[0].Bottom), std::max(rects[1].Top, rects[1].Bottom));
    EXPECT_TRUE(highlight.Contains({0, WordCenter(*content, 5)}));
    EXPECT_FALSE(highlight.Contains({0, WordCenter(*content, 1)}));
    // A whole-page range covers every line.
    TPDFTextHighlight page(&text.Document, {TPDFPageTextRange::CreateWholePage(0)});
    EXPECT_EQ(page.GetPageRects(0).size(), 2u);
    EXPECT_TRUE(page.GetPageRects(1).empty());
}

TEST(TextSelection, CaretMovesThroughWordsLinesAndPages)
{
    TLoadedText text(SelectionDocument());
    // The end of a word and the start of the next are separate stops: right from {1, 5}, after
    // "Hello", goes to {2, 0}, before "world,". The previous-word move stops first at the start of
    // the word it is in. Left and right cross page borders, but left from the document's start
    // gives nullopt.
    struct TCase {
        TPDFTextPosition From;
        TPDFMovementDirection Direction;
        std::optional<TPDFTextPosition> Expected;
    };
    const TCase cases[] = {
        {{0, {2, 3}}, mdLeft, TPDFTextPosition{0, {2, 2}}},
        {{0, {2, 0}}, mdLeft, TPDFTextPosition{0, {1, 5}}},
        {{1, {1, 0}}, mdLeft, TPDFTextPosition{0, {6, 4}}},
        {{0, {1, 0}}, mdLeft, std::nullopt},
        {{0, {1, 4}}, mdRight, TPDFTextPosition{0, {1, 5}}},
        {{0, {1, 5}}, mdRight, TPDFTextPosition{0, {2, 0}}},
        {{0, {6, 4}}, mdRight, TPDFTextPosition{1, {1, 0}}},
        {{0, {2, 3}}, mdNextWord, TPDFTextPosition{0, {3, 0}}},
        {{0, {2, 3}}, mdPreviousWord, TPDFTextPosition{0, {2, 0}}},
        {{0, {2, 0}}, mdPreviousWord, TPDFTextPosition{0, {1, 0}}},
        {{0, {5, 2}}, mdLineStart, TPDFTextPosition{0, {4, 0}}},
        {{0, {5, 2}}, mdLineEnd, TPDFTextPosition{0, {6, 4}}},
        {{0, {5, 2}}, mdDocumentStart, TPDFTextPosition{0, {1, 0}}},
        {{0, {5, 2}}, mdDocumentEnd, TPDFTextPosition{1, {2, 4}}},
    };
    for (const TCase& c : cases) {
        const TPDFDocumentCaret caret = TPDFDocumentCaret::Create(text.Document, c.From);
        ASSERT_TRUE(caret.IsValid());
        EXPECT_EQ(TPDFDocumentCaret::Move(text.Document, caret, c.Direction), c.Expected)
            << c.From.PageIndex << ":" << c.From.Position.WordIndex << "," << c.From.Position.Offset << " " << int(c.Direction);
    }
}

TEST(TextSelection, VerticalMovesAimAtTheColumnWhereTheyStarted)
{
    // The middle line is short: moving down twice comes back to the first column on the third
    // line, not to the end of the short line.
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (alpha beta gamma) Tj 0 -20 Td (ab) Tj 0 -20 Td (delta epsilon zeta) Tj ET"));
    TPDFRecognizedContentPtr content = text.Content();
    const auto& lines = content->GetTextLines().GetLines();
    ASSERT_EQ(lines.size(), 3u);
    TPDFDocumentCaret caret = TPDFDocumentCaret::Create(text.Document, {0, {3, 2}});
    const TPointF column = caret.StartCoordinates;
    std::optional<TPDFTextPosition> middle = TPDFDocumentCaret::Move(text.Document, caret, mdDown);
    ASSERT_TRUE(middle);
    // The short line ends before the column, so the nearest place is after its last letter: word
    // 4, offset 2.
    EXPECT_EQ(*middle, (TPDFTextPosition{0, {4, 2}}));
    TPDFDocumentCaret second = TPDFDocumentCaret::Create(text.Document, *middle);
    // The new caret has to be given the first caret's column, so that the second move aims below
    // "gamma" and not below the end of "ab".
    second.StartCoordinates = column;
    const std::optional<TPDFTextPosition> last = TPDFDocumentCaret::Move(text.Document, second, mdDown);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->Position, lines[2]->GetNearestPosition(column));
    // The two targets must differ, or the check above would pass even with the column lost.
    EXPECT_NE(last->Position, lines[2]->GetNearestPosition(second.ViewData.TopLeft));
}

TEST(TextSelection, ArrowKeysFollowTheViewRotation)
{
    struct TCase {
        TPDFViewRotation Rotation;
        TPDFMovementDirection Key;
        TPDFMovementDirection Expected;
    };
    // A quarter turn shifts the arrows one step round: with raPlus90 left becomes up, up right,
    // right down and down left, and raMinus90 turns them the other way. Moves by word are not tied
    // to a screen direction and stay as they are.
    const TCase cases[] = {
        {ra0, mdLeft, mdLeft},       {raPlus90, mdLeft, mdUp},    {raPlus90, mdDown, mdLeft},
        {raPlus90, mdRight, mdDown}, {raPlus90, mdUp, mdRight},   {raMinus90, mdLeft, mdDown},
        {ra180, mdLeft, mdRight},    {ra180, mdNextWord, mdNextWord},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TPDFDocumentCaret::RotateDirection(c.Key, c.Rotation), c.Expected) << int(c.Rotation) << " " << int(c.Key);
}

TEST(TextSelection, ImageSelectionsCompareByImagePageAndBounds)
{
    auto image = MakePDF<TPDFImage>();
    image->FBounds = {10, 110, 110, 10};
    TPDFImageSelection whole(image, 0);
    TPDFImageSelection clipped(image, 0, {20, 50, 40, 30});
    // A second object with equal contents shows that Same does not compare addresses. The
    // temporary unique_ptr lives until the full expression ends, so the pointer is valid during
    // the call.
    EXPECT_TRUE(whole.Same(&*std::make_unique<TPDFImageSelection>(image, 0)));
    EXPECT_FALSE(whole.Same(&clipped));
    EXPECT_FALSE(whole.Same(&*std::make_unique<TPDFImageSelection>(image, 1)));
    // The corner at x = 10, y = 110 counts as inside, while a point on the right edge, x = 110,
    // does not.
    EXPECT_TRUE(whole.Contains({0, {10, 110}}));
    EXPECT_FALSE(whole.Contains({0, {110, 50}}));
    // The clip covers x from 20 to 40 and y from 30 to 50, so (60, 40) is outside it though still
    // on the image.
    EXPECT_TRUE(clipped.Contains({0, {25, 40}}));
    EXPECT_FALSE(clipped.Contains({0, {60, 40}}));
}

} // namespace
} // namespace quillan
