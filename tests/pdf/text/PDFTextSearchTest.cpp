/*
 * Builds small PDF documents in memory, searches them for text and checks where each match is said
 * to lie. One three-page document, with its words numbered by hand, serves most tests, while
 * others make their own pages for case folding, accents and documents without text. Match ranges
 * are reduced to page, first word, last word and end offset, so that expectations can be written
 * as short tuples. The same queries go through a single find from a position, a find of all
 * matches, and two search objects that keep state between calls or collect ranges. The last test
 * cuts strings into entries without a document.
 */
#include "pdf/text/TextTestDocument.h"

#include "pdf/text/PDFDocumentTextSearch.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::TLoadedText;
using test::TTextDocument;

// Page 1: An(1) example(2) of(3) text,(4) / Examples(5) come(6) in(7) two(8) / words(9) here;(10)
// EXAMPLE.(11). Page 2: second(1) page(2) example(3) / ends(4) with(5) two(6). Page 3: words(1)
// start(2) page(3) three(4) / the Arabic-Indic 12 (5) café(6).
TTextDocument SearchDocument()
{
    TTextDocument layout;
    layout.Pages = {"BT /F1 12 Tf 72 700 Td (An example of text,) Tj 0 -14 Td (Examples come in two) Tj 0 -14 Td "
                    "(words here; EXAMPLE.) Tj ET",
                    "BT /F1 12 Tf 72 700 Td (second page example) Tj 0 -14 Td (ends with two) Tj ET",
                    "BT /F1 12 Tf 72 700 Td (words start page three) Tj ET BT /F2 12 Tf 72 686 Td <0102> Tj ET "
                    "BT /F1 12 Tf 72 672 Td (caf\\351) Tj ET"};
    layout.Resources = "<</Font <</F1 10 0 R /F2 11 0 R>>>>";
    // Codes 1 and 2 get their meaning from the glyph names uni0661 and uni0662 in Differences, so
    // the string <0102> on page 3 reads as two Arabic-Indic digits. The query "12" in plain digits
    // is expected to find them.
    layout.Objects.push_back({11, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 1 /LastChar 2 /Widths [556 556] "
                                  "/Encoding <</Differences [1 /uni0661 /uni0662]>>>>"});
    return layout;
}

// Page counts from 0 while the word numbers count from 1, as in the list above SearchDocument.
// EndOffset is the position just past the last matched character within EndWord, so a match on all
// of "example" ends at 7.
struct TMatch {
    int32_t Page;
    int32_t StartWord;
    int32_t EndWord;
    int32_t EndOffset;
    friend bool operator==(const TMatch&, const TMatch&) = default;
    // Lets a failed comparison print matches in readable form, such as (0, 8-9:5) for "two words".
    friend std::ostream& operator<<(std::ostream& out, const TMatch& m)
    {
        return out << "(" << m.Page << ", " << m.StartWord << "-" << m.EndWord << ":" << m.EndOffset << ")";
    }
};

std::vector<TMatch> Matches(const std::vector<TPDFPageTextRange>& ranges)
{
    std::vector<TMatch> matches;
    for (const TPDFPageTextRange& range : ranges) {
        // A range starts at the beginning of its first word even when the query matches further
        // in: "ample" is reported from offset 0 of "example". This is checked here because TMatch
        // has no field for the start offset. A failure is recorded without stopping the
        // conversion.
        EXPECT_EQ(range.StartPosition.Offset, 0);
        matches.push_back({range.PageIndex, range.StartPosition.WordIndex, range.EndPosition.WordIndex, range.EndPosition.Offset});
    }
    return matches;
}

TPDFDocumentTextSearchOptions Options(bool caseSensitive, bool wholeWords, bool backward = false)
{
    // The braces follow the field order of the options, which puts the direction between the two
    // flags, unlike the parameters here. Accent handling is left at its default.
    return {caseSensitive, backward ? tsdBackward : tsdForward, wholeWords};
}

TEST(TextSearch, OptionsDecideWhatMatches)
{
    TLoadedText text(SearchDocument());
    struct TCase {
        const char* Text;
        TPDFDocumentTextSearchOptions Options;
        std::vector<TMatch> Expected;
    };
    // The end is widened to the whole word too: "example" found in "Examples" or "EXAMPLE." ends
    // at 8, not 7. Whole-word matching disregards punctuation at a word's edge, so "EXAMPLE." and
    // "here;" still match, while "Examples" does not and "exam" finds nothing. "two words" gives
    // one match although page 2 ends with "two" and page 3 starts with "words".
    const std::vector<TCase> cases = {
        {"example", Options(false, false), {{0, 2, 2, 7}, {0, 5, 5, 8}, {0, 11, 11, 8}, {1, 3, 3, 7}}},
        {"example", Options(true, false), {{0, 2, 2, 7}, {1, 3, 3, 7}}},
        {"example", Options(false, true), {{0, 2, 2, 7}, {0, 11, 11, 8}, {1, 3, 3, 7}}},
        {"exam", Options(false, true), {}},
        {"ample", Options(false, false), {{0, 2, 2, 7}, {0, 5, 5, 8}, {0, 11, 11, 8}, {1, 3, 3, 7}}},
        // Across a line break on one page, never across two pages.
        {"two words", Options(false, false), {{0, 8, 9, 5}}},
        {"in two words here", Options(false, true), {{0, 7, 10, 5}}},
        {"text, Examples", Options(true, false), {{0, 4, 5, 8}}},
        {"12", Options(false, false), {{2, 5, 5, 2}}},
        {"CAFÉ", Options(false, false), {{2, 6, 6, 4}}},
        {"CAFé", Options(false, false), {{2, 6, 6, 4}}},
        {"CAFÉ", Options(true, false), {}},
        {"cafe", Options(false, false), {}},
        {"absent", Options(false, false), {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Matches(PDFFindAllText(text.Document, c.Text, c.Options)), c.Expected);
    }
}

TEST(TextSearch, CaseFoldsForEveryScriptAndAccentsAreIgnoredOnRequest)
{
    // F1: the Cyrillic letters п, о, д; F2: Helvetica with WinAnsi.
    test::TTextDocument layout = test::ToUnicodePage(
        "500 500 500 500 500 500 500 500 500", "3 beginbfchar <01> <043F> <02> <043E> <03> <0434> endbfchar",
        "BT /F1 12 Tf 72 700 Td <01020301> Tj ET BT /F2 12 Tf 72 680 Td (ann\\351e Stra\\337e GROSS) Tj ET");
    // The content selects both F1 and F2, so the resources have to name both, and F2's object 12
    // is added on the next line.
    layout.Resources = "<</Font <</F1 10 0 R /F2 12 0 R>>>>";
    layout.Objects.push_back({12, test::HelveticaFont});
    TLoadedText text(layout);
    TPDFDocumentTextSearchOptions ignoreAccents;
    ignoreAccents.IgnoreAccents = true;
    struct TCase {
        const char* Text;
        TPDFDocumentTextSearchOptions Options;
        std::vector<TMatch> Expected;
    };
    // Folding can change a text's length, and the end offset counts the characters on the page,
    // not those of the query. "STRASSE" has seven letters but ends at 6 in "Straße", and the four
    // letters of "groß" end at 5 in "GROSS". Without IgnoreAccents, "annee" does not match "année"
    // even when case is ignored.
    const std::vector<TCase> cases = {
        {"ПОДП", Options(false, false), {{0, 1, 1, 4}}},
        {"ANNÉE", Options(false, true), {{0, 2, 2, 5}}},
        {"STRASSE", Options(false, true), {{0, 3, 3, 6}}},
        {"groß", Options(false, true), {{0, 4, 4, 5}}},
        {"ANNÉE", Options(true, false), {}},
        {"annee", Options(false, false), {}},
        {"annee", ignoreAccents, {{0, 2, 2, 5}}},
        {"ANNEE", ignoreAccents, {{0, 2, 2, 5}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        EXPECT_EQ(Matches(PDFFindAllText(text.Document, c.Text, c.Options)), c.Expected);
    }
}

TEST(TextSearch, FindFromAPositionInBothDirectionsWithAndWithoutWrap)
{
    TLoadedText text(SearchDocument());
    // Searches for whole words, so "Examples" (word 5) is no stop on the way. No match becomes an
    // empty vector, which compares and prints like the other results.
    auto find = [&](TPDFTextPosition from, bool backward, bool wrap) {
        std::optional<TPDFPageTextRange> found = PDFFindText(text.Document, "example", from, Options(false, true, backward), wrap);
        return found ? Matches({*found}) : std::vector<TMatch>{};
    };
    // A default position means the document's start when searching forward and, further down, its
    // end when searching backward.
    EXPECT_EQ(find({}, false, true), (std::vector<TMatch>{{0, 2, 2, 7}}));
    // The word at the starting position is itself skipped: from word 2 the search goes on to word
    // 11. Passing the last match back in therefore advances the search instead of repeating it.
    EXPECT_EQ(find({0, {2, 0}}, false, true), (std::vector<TMatch>{{0, 11, 11, 8}}));
    EXPECT_EQ(find({0, {11, 0}}, false, true), (std::vector<TMatch>{{1, 3, 3, 7}}));
    EXPECT_EQ(find({1, {3, 0}}, false, true), (std::vector<TMatch>{{0, 2, 2, 7}}));
    EXPECT_EQ(find({1, {3, 0}}, false, false), std::vector<TMatch>{});
    EXPECT_EQ(find({}, true, true), (std::vector<TMatch>{{1, 3, 3, 7}}));
    EXPECT_EQ(find({0, {11, 0}}, true, true), (std::vector<TMatch>{{0, 2, 2, 7}}));
    EXPECT_EQ(find({0, {2, 0}}, true, true), (std::vector<TMatch>{{1, 3, 3, 7}}));
    EXPECT_EQ(find({0, {2, 0}}, true, false), std::vector<TMatch>{});
    // The only match, found again from itself after going round the document.
    std::optional<TPDFPageTextRange> only = PDFFindText(text.Document, "three", {2, {4, 0}}, Options(false, false), true);
    // An assertion that ends the test, since the next line dereferences the optional.
    ASSERT_TRUE(only);
    EXPECT_EQ(only->StartPosition.WordIndex, 4);
}

TEST(TextSearch, SequentialSearchWalksTheMatchesRoundTheDocument)
{
    TLoadedText text(SearchDocument());
    TPDFDocumentSequentialTextSearch search(&text.Document);
    std::vector<int32_t> progress;
    search.FOnProgress = [&](TPDFDocument&, int32_t, int32_t percent) { progress.push_back(percent); };
    auto next = [&](int32_t page, bool backward) {
        TPDFDocumentTextSearchResult result = search.Find("example", page, Options(false, true, backward));
        // The range is read only when something was found. Otherwise a zeroed TMatch takes its
        // place, which equals the {} in the expectations below.
        return std::make_pair(result.Status, result.Status == tssFound ? Matches({result.Range})[0] : TMatch{});
    };
    using R = std::pair<TPDFDocumentTextSearchStatus, TMatch>;
    // From page 2 forward: page 2's match, round the end to page 1's, then finished, then again.
    EXPECT_EQ(next(1, false), (R{tssFound, {1, 3, 3, 7}}));
    EXPECT_EQ(next(1, false), (R{tssFound, {0, 2, 2, 7}}));
    EXPECT_EQ(next(1, false), (R{tssFound, {0, 11, 11, 8}}));
    // The arguments stay the same from call to call; the search object remembers where it is. Once
    // the walk is back at its start it reports tssFinished once, and the following call begins a
    // new round with page 2's match.
    EXPECT_EQ(next(1, false), (R{tssFinished, {}}));
    EXPECT_EQ(next(1, false), (R{tssFound, {1, 3, 3, 7}}));
    EXPECT_FALSE(progress.empty());
    // A new text from page 1 backward starts on the last word of the page before it.
    search.Clear();
    // Before the first page comes the last one, round the document's end. Page 3 has no "example",
    // so page 2's match is the first result.
    EXPECT_EQ(next(0, true), (R{tssFound, {1, 3, 3, 7}}));
    EXPECT_EQ(next(0, true), (R{tssFound, {0, 11, 11, 8}}));
    EXPECT_EQ(next(0, true), (R{tssFound, {0, 2, 2, 7}}));
    EXPECT_EQ(next(0, true), (R{tssFinished, {}}));
    // tssNotFound means that the walk met no match at all, as opposed to tssFinished, which ends a
    // walk that had some.
    EXPECT_EQ(search.Find("absent", 0, Options(false, false)).Status, tssNotFound);
    // Pages left behind were released.
    EXPECT_EQ(text.Document.GetPages()->GetPage(2)->GetRecognizedContentData(), nullptr);
}

TEST(TextSearch, DocumentsWithoutTextAnswerNotFound)
{
    TTextDocument layout;
    // Neither the empty pages nor the one with only a filled rectangle hold a word. Starting on
    // the middle page makes the search cross empty pages in either direction, and it still has to
    // come to an end.
    layout.Pages = {"", "0 0 10 10 re f", ""};
    TLoadedText text(layout);
    TPDFDocumentSequentialTextSearch search(&text.Document);
    for (bool backward : {false, true}) {
        EXPECT_EQ(search.Find("word", 1, Options(false, false, backward)).Status, tssNotFound);
        EXPECT_FALSE(PDFFindText(text.Document, "word", {}, Options(false, false, backward), true));
    }
    TPDFDocumentContinuousTextSearch all(&text.Document);
    EXPECT_EQ(all.Find("word", 0, Options(false, false)).Status, tssNotFound);
    EXPECT_TRUE(all.GetFoundRanges().empty());
}

TEST(TextSearch, ContinuousSearchCollectsEveryMatchInOnePass)
{
    TLoadedText text(SearchDocument());
    TPDFDocumentContinuousTextSearch search(&text.Document);
    EXPECT_EQ(search.Find("example", 0, Options(false, false)).Status, tssFound);
    // A single Find call has to gather the same ranges in the same order as PDFFindAllText. Whole
    // words are not asked for, so "Examples" is among them.
    EXPECT_EQ(Matches(search.GetFoundRanges()), Matches(PDFFindAllText(text.Document, "example", Options(false, false))));
}

TEST(TextSearch, TheRangeOfAMatchGivesItsText)
{
    TLoadedText text(SearchDocument());
    std::vector<TPDFPageTextRange> found = PDFFindAllText(text.Document, "two words", Options(false, false));
    ASSERT_EQ(found.size(), 1u);
    // The line break inside the match comes out as a carriage return and a line feed, although the
    // query had a space there.
    EXPECT_EQ(text.Content(0)->GetRangeText(found[0]), u"two\r\nwords");
    const TPDFTextLineList& lines = text.Content(0)->GetTextLines();
    // The range runs from word 8, the last on the second line, to word 9, the first on the third.
    // Each of these lines gives one rectangle for its own share, and the first line gives none.
    EXPECT_EQ(lines[1]->GetHighlightRects({8, 0}, {9, 5}).size(), 1u);
    EXPECT_EQ(lines[2]->GetHighlightRects({8, 0}, {9, 5}).size(), 1u);
    EXPECT_TRUE(lines[0]->GetHighlightRects({8, 0}, {9, 5}).empty());
}

TEST(TextSearch, CuttingTextIntoEntries)
{
    struct TCase {
        std::u16string Text;
        std::vector<std::u16string> Entries;
    };
    // A symbol stays with the letters before it, and an empty entry stands between a symbol and
    // the letter after it: "a=b" gives "a=", "" and "b". Two spaces also leave an empty entry,
    // whereas a single tab leaves none. Ideographs become entries of their own without empty ones
    // between them, and a lone space gives an empty list.
    for (const TCase& c : {TCase{u"a=b", {u"a=", u"", u"b"}}, TCase{u"a||b", {u"a|", u"|", u"", u"b"}},
                           TCase{u"two  words", {u"two", u"", u"words"}}, TCase{u"x\ty", {u"x", u"y"}},
                           TCase{u"\u65E5\u672Cx", {u"\u65E5", u"\u672C", u"x"}}, TCase{u" ", {}}}) {
        EXPECT_EQ(TPDFTextMatcher::CreateWordList(c.Text), c.Entries);
    }
}

} // namespace
} // namespace quillan
