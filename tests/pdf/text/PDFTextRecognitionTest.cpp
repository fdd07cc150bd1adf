#include "pdf/text/TextTestDocument.h"

#include "pdf/text/PDFTextParser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <future>
#include <thread>

namespace quillan {
namespace {

using test::OnePage;
using test::TLoadedText;

TEST(TextRecognition, WordsSplitBySpacesAndGapsLinesByBaseline)
{
    // A space character, a wide TJ gap and a separate string far to the right all split
    // words; a small kerning adjustment does not. A new baseline starts a new line.
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (Hello world) Tj ET "
                             "BT /F1 12 Tf 72 680 Td [(Ke) 30 (rned) -400 (gap)] TJ ET "
                             "BT /F1 12 Tf 200 680 Td (far) Tj ET "
                             "BT /F1 12 Tf 72 660 Td (Last) Tj ET"));
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"Hello world", "Kerned gap far", "Last"}));
    EXPECT_EQ(text.Words(), (std::vector<std::string>{"Hello", "world", "Kerned", "gap", "far", "Last"}));
    const std::vector<TPDFTextWordPtr>& words = text.Content()->GetWords();
    for (size_t i = 0; i < words.size(); ++i)
        EXPECT_EQ(words[i]->FIndex, static_cast<int32_t>(i + 1));
    // The word's box lies on its glyphs: Helvetica's "Hello" is 27.34 units wide at size 12.
    const TPDFOrientedRect& hello = words[0]->GetBounds();
    EXPECT_NEAR(hello.Left, 72, 0.01);
    EXPECT_NEAR(hello.Width, 27.34, 0.05);
    // From the descent to the ascent of Helvetica (-207 and 718 thousandths).
    EXPECT_NEAR(hello.Top, 700 + 12 * 0.718, 0.05);
    EXPECT_NEAR(hello.Top - hello.Height, 700 - 12 * 0.207, 0.05);
}

TEST(TextRecognition, ColumnsFollowTheOrderOfTheContent)
{
    // Two columns drawn one after the other read column by column; lines drawn across both
    // columns at once read as one line each.
    TLoadedText columns(OnePage("BT /F1 10 Tf 72 700 Td (left one) Tj 0 -12 Td (left two) Tj ET "
                                "BT /F1 10 Tf 320 700 Td (right one) Tj 0 -12 Td (right two) Tj ET"));
    EXPECT_EQ(columns.Lines(), (std::vector<std::string>{"left one", "left two", "right one", "right two"}));
    EXPECT_EQ(columns.Content()->GetTextUTF8("\n"), "left one\nleft two\nright one\nright two\n");
}

TEST(TextRecognition, RotatedTextFormsItsOwnLine)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (Across) Tj ET "
                             "BT /F1 12 Tf 0 1 -1 0 300 400 Tm (Upwards text) Tj ET "
                             "BT /F1 12 Tf 150 700 Td (again) Tj ET"));
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"Across", "Upwards text", "again"}));
    const TPDFTextLinePtr& rotated = text.Content()->GetTextLines()[1];
    EXPECT_NEAR(rotated->GetAngle(), std::numbers::pi / 2, 1e-4);
    // The line runs up the page from (300, 400), its glyphs' tops to the left of the
    // baseline and their descents to the right.
    const TRectF box = rotated->GetBounds().GetBounds();
    EXPECT_NEAR(std::min(box.Top, box.Bottom), 400, 0.05);
    EXPECT_NEAR(std::min(box.Left, box.Right), 300 - 12 * 0.718, 0.05);
    EXPECT_NEAR(std::max(box.Left, box.Right), 300 + 12 * 0.207, 0.05);
}

TEST(TextRecognition, HyphenatedWordIsOneWordOnTwoLines)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (An exam-) Tj 0 -14 Td (ple here) Tj ET"));
    EXPECT_EQ(text.Words(), (std::vector<std::string>{"An", "example", "here"}));
    const TPDFTextWordPtr& word = text.Content()->GetWords()[1];
    ASSERT_EQ(word->FWordPartList.size(), 2u);
    EXPECT_EQ(word->FWordPartList[1]->FWrapOffset, 5);
    EXPECT_EQ(word->FWordPartList[1]->FWordIndex, 2);
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"An exam-", "ple here"}));
    // The second line holds the word's second part, but the word starts on the first.
    const TPDFTextLineList& lines = text.Content()->GetTextLines();
    EXPECT_EQ(lines[0]->FWordList.size(), 2u);
    EXPECT_EQ(lines[1]->FWordList.size(), 1u);
    EXPECT_EQ(lines[1]->FWordPartList.size(), 2u);
}

TEST(TextRecognition, TextDrawnTwiceIsRecognisedOnce)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (Bold) Tj ET BT /F1 12 Tf 72.4 700.2 Td (Bold) Tj ET"));
    EXPECT_EQ(text.Words(), (std::vector<std::string>{"Bold"}));
}

TEST(TextRecognition, SuperscriptStaysOnItsLine)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (x) Tj /F1 8.4 Tf 4 Ts (2) Tj /F1 12 Tf 0 Ts ( plus) Tj ET "
                             "BT /F1 12 Tf 72 680 Td (next) Tj ET"));
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"x2 plus", "next"}));
}

TEST(TextRecognition, InvisibleTextIsRecognised)
{
    TLoadedText text(OnePage("BT 3 Tr /F1 12 Tf 72 700 Td (hidden layer) Tj ET"));
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"hidden layer"}));
}

TEST(TextRecognition, ImagesAreListedTopmostFirstOnAPageWithoutText)
{
    test::TTextDocument layout =
        OnePage("q 100 0 0 50 10 20 cm /Im1 Do Q q 30 0 0 30 200 300 cm /Im1 Do Q");
    layout.Resources = "<</XObject <</Im1 11 0 R>>>>";
    layout.Streams = {{11, "<</Type /XObject /Subtype /Image /Width 1 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8>>",
                       std::string(1, '\x80')}};
    TLoadedText text(layout);
    TPDFRecognizedContentPtr content = text.Content();
    EXPECT_EQ(content->GetTextLines().Count(), 0);
    EXPECT_TRUE(content->GetText().empty());
    ASSERT_EQ(content->GetImages().size(), 2u);
    EXPECT_EQ(content->GetImages()[0]->FBounds, (TRectF{200, 330, 230, 300}));
    EXPECT_EQ(content->GetImages()[1]->FBounds, (TRectF{10, 70, 110, 20}));
    EXPECT_EQ(content->FindImage({205, 310}), content->GetImages()[0]);
    EXPECT_EQ(content->FindImage({5, 5}), nullptr);
}

TEST(TextRecognition, ContentIsKeptOnThePageUntilItIsPacked)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (kept) Tj ET"));
    TPDFPage& page = *text.Document.GetPages()->GetPage(0);
    TPDFRecognizedContentPtr first = PDFGetRecognizedContent(page);
    EXPECT_EQ(PDFGetRecognizedContent(page), first);
    PDFPackRecognizedContent(page);
    TPDFRecognizedContentPtr again = PDFGetRecognizedContent(page);
    EXPECT_NE(again, first);
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"kept"}));
    page.Pack();
    EXPECT_EQ(page.GetRecognizedContentData(), nullptr);
}

TEST(TextRecognition, APageBusyElsewhereGivesEmptyContentUntilReleased)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (busy) Tj ET"));
    TPDFPage& page = *text.Document.GetPages()->GetPage(0);
    // Another thread holds the page's lock, as a renderer does, while the text is asked for.
    std::promise<void> locked, release;
    std::thread renderer([&] {
        page.LockAndExecute(
            [&] {
                locked.set_value();
                release.get_future().wait();
            },
            false);
    });
    locked.get_future().wait();
    EXPECT_EQ(PDFGetRecognizedContent(page)->GetTextLines().Count(), 0);
    release.set_value();
    renderer.join();
    // The empty content stays until it is released; then the page is recognised.
    EXPECT_EQ(PDFGetRecognizedContent(page)->GetTextLines().Count(), 0);
    PDFPackRecognizedContent(page);
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"busy"}));
}

TEST(TextRecognition, HugePagesAreCutAtTheCharacterLimit)
{
    const size_t limit = TPDFTextParser::MaxCharacterCount;
    std::string many;
    for (size_t i = 0; i < limit / 1000 + 10; ++i)
        many += "BT /F1 1 Tf 0 " + std::to_string(i % 700) + " Td (" + std::string(999, 'a') + " ) Tj ET\n";
    TLoadedText text(OnePage(many));
    TPDFRecognizedContentPtr content = text.Content();
    EXPECT_TRUE(content->FTruncated);
    size_t characters = 0;
    for (const TPDFTextWordPtr& word : content->GetWords())
        characters += static_cast<size_t>(word->GetCharacterCount());
    EXPECT_GT(characters, limit / 2);
    EXPECT_LE(characters, limit);
}

TEST(TextRecognition, BrokenContentNeverFails)
{
    for (const char* content : {"BT /F9 12 Tf 72 700 Td (no such font) Tj ET", "BT /F1 12 Tf (no position", "BT /F1 1e30 Tf 1e30 0 Td (huge) Tj ET",
                                "BT /F1 12 Tf 0 0 0 0 0 0 Tm (flat) Tj ET", "BT /F1 -12 Tf 72 700 Td <> Tj [] TJ ET"}) {
        SCOPED_TRACE(content);
        TLoadedText text(OnePage(content));
        EXPECT_NO_THROW(text.Content()->GetText());
    }
}

} // namespace
} // namespace quillan
