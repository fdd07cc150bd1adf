#include "pdf/text/TextTestDocument.h"

#include "support/PDFQpdf.h"
#include "pdf/text/PDFDocumentTextSearch.h"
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
using test::ToUnicodePage;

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

TEST(TextRecognition, AGapOfMoreThanASeventhOfTheFontSizePartsWideLetters)
{
    // Helvetica's m is 0.833 em wide: a share of two such widths would swallow the tight word
    // spaces of justified text, so a gap over 0.15 em parts the words whatever the letters;
    // kerning and narrower gaps between them do not.
    struct TCase {
        const char* Content;
        std::vector<std::string> Words;
    };
    const TCase cases[] = {
        {"[(Raum) -220 (mit)] TJ", {"Raum", "mit"}},
        {"[(WM) -160 (MW)] TJ", {"WM", "MW"}},
        {"[(Raum) -120 (mit)] TJ", {"Raummit"}},
        // The thin space mathematics sets after an operator name (a sixth of an em).
        {"[(dim) -167 (Z)] TJ", {"dim", "Z"}},
        {"[(W) 80 (A) -60 (V)] TJ", {"WAV"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        TLoadedText text(OnePage(std::string("BT /F1 10 Tf 72 700 Td ") + c.Content + " ET"));
        EXPECT_EQ(text.Words(), c.Words);
    }
    // A Type 3 font's size says nothing of its glyphs' widths: at size 0.25 with an identity
    // font matrix these glyphs are 10 units wide, and a gap of 1 is no word space.
    test::TTextDocument type3 = OnePage("BT /F1 0.25 Tf 1 0 0 1 100 700 Tm (A) Tj 1 0 0 1 111 700 Tm (B) Tj ET");
    type3.Objects = {{10, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 40 40] /FontMatrix [1 0 0 1 0 0] /CharProcs <</A 11 0 R "
                          "/B 11 0 R>> /Encoding <</Type /Encoding /Differences [65 /A /B]>> /FirstChar 65 /LastChar 66 "
                          "/Widths [40 40]>>"}};
    type3.Streams = {{11, "<<>>", "40 0 d0 0 0 40 40 re f"}};
    EXPECT_EQ(TLoadedText(type3).Words(), (std::vector<std::string>{"AB"}));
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

// A word hyphenated at a line's end is found as the joined word however the lines are set,
// and the lines keep the hyphen as printed.
TEST(TextRecognition, HyphenatedWordsAreFoundWhateverTheLinesAreLike)
{
    struct TCase {
        const char* Name;
        const char* Content;
    };
    const TCase cases[] = {
        {"ShortLines", "BT /F1 12 Tf 72 700 Td (An exam-) Tj 0 -14 Td (ple here) Tj ET"},
        {"LongerLineAbove", "BT /F1 12 Tf 72 714 Td (A much longer first line of the text) Tj 0 -14 Td (An exam-) Tj "
                            "0 -14 Td (ple here) Tj ET"},
        {"LongerLineBelow", "BT /F1 12 Tf 72 700 Td (An exam-) Tj 0 -14 Td (ple and a much longer line after it) Tj ET"},
        {"Kerning", "BT /F1 12 Tf 72 700 Td [(An ex) 20 (am) -15 (-)] TJ 0 -14 Td [(pl) 10 (e here)] TJ ET"},
        {"CharacterSpacing", "BT /F1 12 Tf 1.5 Tc 72 700 Td (An exam-) Tj 0 -14 Td (ple here) Tj ET"},
        {"NextLineOperator", "BT /F1 12 Tf 14 TL 72 700 Td (An exam-) Tj T* (ple here) Tj ET"},
        {"QuoteOperator", "BT /F1 12 Tf 14 TL 72 700 Td (An exam-) Tj (ple here) ' ET"},
        {"SpaceAfterTheHyphen", "BT /F1 12 Tf 72 700 Td (An exam-  ) Tj 0 -14 Td (ple here) Tj ET"},
        {"SoftHyphen", "BT /F1 12 Tf 72 700 Td (An exam\\255) Tj 0 -14 Td (ple here) Tj ET"},
        {"HyphenDrawnAlone", "BT /F1 12 Tf 72 700 Td (An exam) Tj 42.7 0 Td (-) Tj -42.7 -14 Td (ple here) Tj ET"},
        {"WordByWord", "BT /F1 12 Tf 72 714 Td (Words set one by one) Tj 0 -14 Td (An) Tj 20 0 Td (exam-) Tj "
                       "-20 -14 Td (ple) Tj 24 0 Td (here) Tj ET"},
        {"RightAlignedShortLine", "BT /F1 12 Tf 72 714 Td (Wide justified line of text) Tj 100 -14 Td (exam-) Tj "
                                  "-100 -14 Td (ple here) Tj ET"},
        {"TurnedPage", "BT /F1 12 Tf -1 0 0 -1 540 100 Tm (A much longer first line of the text) Tj 0 -14 Td (An exam-) Tj "
                       "0 -14 Td (ple here) Tj ET"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoadedText text(OnePage(c.Content));
        const std::vector<std::string> words = text.Words();
        EXPECT_NE(std::find(words.begin(), words.end(), "example"), words.end()) << ::testing::PrintToString(words);
        EXPECT_EQ(PDFFindAllText(text.Document, "example", {}).size(), 1u);
        const std::vector<std::string> lines = text.Lines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) { return line.ends_with("exam-"); }))
            << ::testing::PrintToString(lines);
    }
}

TEST(TextRecognition, ZeroWidthCombiningMarksStayInTheirWords)
{
    struct TCase {
        const char* Name;
        const char* Widths;
        const char* Shown;
        const char* Word;
    };
    // Codes 1-5: Thai SARA E, RO RUA, SARA II (a mark), YO YAK, NO NU; 6: Devanagari KA, 7: the
    // sign VIRAMA, 8: e, 9: a combining acute accent.
    const std::string cmap = "9 beginbfchar <01> <0E40> <02> <0E23> <03> <0E35> <04> <0E22> <05> <0E19> <06> <0915> "
                             "<07> <094D> <08> <0065> <09> <0301> endbfchar";
    const TCase cases[] = {
        {"ThaiVowel", "500 500 0 500 500 500 0 500 0", "<0102030405>", "\u0E40\u0E23\u0E35\u0E22\u0E19"},
        {"DevanagariSign", "500 500 0 500 500 500 0 500 0", "<0607>", "\u0915\u094D"},
        {"CombiningAccent", "500 500 0 500 500 500 0 500 0", "<0809>", "e\u0301"},
        // A mark drawn back over its letter by kerning is no word space either.
        {"KernedBack", "500 500 400 500 500 500 0 500 0", "[<0102> 400 <03> <0405>]", "\u0E40\u0E23\u0E35\u0E22\u0E19"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TLoadedText text(ToUnicodePage(c.Widths, cmap, std::string("BT /F1 12 Tf 72 700 Td ") + c.Shown +
                                                           (c.Shown[0] == '[' ? " TJ ET" : " Tj ET")));
        EXPECT_EQ(text.Words(), (std::vector<std::string>{c.Word}));
    }
}

TEST(TextRecognition, LaterToUnicodeEntriesOverrideEarlierOnes)
{
    TLoadedText text(ToUnicodePage("500 500 500 500 500 500 500 500 500",
                                   "1 beginbfrange <01> <03> <0061> endbfrange 1 beginbfchar <02> <0058> endbfchar",
                                   "BT /F1 12 Tf 72 700 Td <010203> Tj ET"));
    EXPECT_EQ(text.Words(), (std::vector<std::string>{"aXc"}));
}

// Digits 1 to 7, each in its own group; 2, 3, 4 and 6 are off. Their dictionaries may sit in
// object streams, where they have no file offset of their own.
TEST(TextRecognition, OptionalContentThatIsOffIsNotRecognised)
{
    test::TTextDocument layout;
    std::string content = "BT /F1 12 Tf 72 700 Td ";
    std::string groups, properties;
    for (int i = 1; i <= 7; ++i) {
        const std::string number = std::to_string(20 + i);
        layout.Objects.push_back({20 + i, "<</Type /OCG /Name (Digit " + std::to_string(i) + ")>>"});
        groups += number + " 0 R ";
        properties += "/oc" + std::to_string(i) + " " + number + " 0 R ";
        content += "/OC /oc" + std::to_string(i) + " BDC (" + std::to_string(i) + " ) Tj EMC ";
    }
    layout.Pages = {content + "ET"};
    layout.Resources = "<</Font <</F1 10 0 R>> /Properties <<" + properties + ">>>>";
    layout.CatalogEntries = "/OCProperties <</OCGs [" + groups + "] /D <</OFF [22 0 R 23 0 R 24 0 R 26 0 R]>>>>";
    const std::string plain = layout.Make();
    for (const std::string& file : {plain, test::RunQpdf(plain, {"--object-streams=generate"})}) {
        if (file.empty())
            GTEST_SKIP() << "qpdf is not installed";
        TPDFDocument document;
        document.Load(file);
        TPDFRecognizedContentPtr content = PDFGetRecognizedContent(*document.GetPages()->GetPage(0), document.GetState());
        EXPECT_EQ(content->GetText(), u"1 5 7\r\n");
    }
}

// A negative font size turns the glyphs round; on a page turned upside down (by its matrix or
// by Rotate) they stand upright and read in order, every glyph inside the page.
TEST(TextRecognition, NegativeFontSizesOnATurnedPageReadInOrder)
{
    struct TCase {
        const char* Content;
        const char* PageEntries;
    };
    const TCase cases[] = {
        {"q -1 0 0 -1 612 792 cm BT /F1 -12 Tf 540 100 Td (Hello brave new world) Tj 0 -14 Td (Second line here) Tj ET Q", ""},
        {"BT /F1 -12 Tf 540 700 Td (Hello brave new world) Tj 0 14 Td (Second line here) Tj ET", " /Rotate 180"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        test::TTextDocument layout = OnePage(c.Content);
        layout.PageEntries = c.PageEntries;
        TLoadedText text(layout);
        EXPECT_EQ(text.Lines(), (std::vector<std::string>{"Hello brave new world", "Second line here"}));
    }
}

TEST(TextRecognition, TextDrawnTwiceIsRecognisedOnce)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (Bold) Tj ET BT /F1 12 Tf 72.4 700.2 Td (Bold) Tj ET"));
    EXPECT_EQ(text.Words(), (std::vector<std::string>{"Bold"}));
}

TEST(TextRecognition, GlyphsOfNegativeWidthKeepTheirText)
{
    // A Type 3 font whose glyphs move the pen backwards: each is still drawn forwards from its
    // origin, so the letters stand right to left on the page.
    test::TTextDocument layout = OnePage("BT /F1 12 Tf 300 700 Td [(a) 3000 (b) 3000 (c)] TJ ET");
    layout.Objects = {{10, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                           "/CharProcs <</a 11 0 R /b 11 0 R /c 11 0 R>> /Encoding <</Type /Encoding /Differences [97 /a /b /c]>> "
                           "/FirstChar 97 /LastChar 99 /Widths [-500 -500 -500]>>"}};
    layout.Streams = {{11, "<<>>", "-500 0 d0 0 0 500 500 re f"}};
    EXPECT_EQ(TLoadedText(layout).Lines(), (std::vector<std::string>{"c b a"}));
}

TEST(TextRecognition, ActualTextStandsForTheGlyphsOfItsSpan)
{
    struct TCase {
        const char* Content;
        std::vector<std::string> Lines;
    };
    const TCase cases[] = {
        // A ligature glyph that says nothing of itself.
        {"(Di) Tj /Span <</ActualText (ff)>> BDC (X) Tj EMC (erent) Tj", {"Different"}},
        // UTF-16 text over several strings, and properties named in the resources.
        {"/Span <</ActualText <FEFF00FC0062>>> BDC (u) Tj (b) Tj EMC ( er) Tj", {"\xC3\xBC" "b er"}},
        {"/Span /P1 BDC (xyz) Tj EMC", {"one"}},
        // An empty text hides the glyphs; an enclosing span's text wins over its inner spans'.
        {"(Hello) Tj /Artifact <</ActualText ()>> BDC (-) Tj EMC", {"Hello"}},
        {"/Span <</ActualText (AB)>> BDC (a) Tj /Span <</ActualText (x)>> BDC (b) Tj EMC (c) Tj EMC", {"AB"}},
        // Marked content without ActualText changes nothing.
        {"/P <</MCID 0>> BDC (plain) Tj EMC", {"plain"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        test::TTextDocument layout = OnePage(std::string("BT /F1 12 Tf 72 700 Td ") + c.Content + " ET");
        layout.Resources = "<</Font <</F1 10 0 R>> /Properties <</P1 <</ActualText (one)>>>>>>";
        EXPECT_EQ(TLoadedText(layout).Lines(), c.Lines);
    }
}

TEST(TextRecognition, SuperscriptStaysOnItsLine)
{
    TLoadedText text(OnePage("BT /F1 12 Tf 72 700 Td (x) Tj /F1 8.4 Tf 4 Ts (2) Tj /F1 12 Tf 0 Ts ( plus) Tj ET "
                             "BT /F1 12 Tf 72 680 Td (next) Tj ET"));
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"x2 plus", "next"}));
}

TEST(TextRecognition, ALineInATallerFontOfTheSameSizeIsNoIndexOfTheLineAbove)
{
    // The second line's font reaches far above its baseline, into the first line's height,
    // but it is set in the same size: a new line, not a sub- or superscript.
    test::TTextDocument layout = OnePage("BT /F1 10 Tf 72 700 Td (ends here) Tj /F2 10 Tf 0 -12 Td (Next line) Tj ET");
    layout.Resources = "<</Font <</F1 10 0 R /F2 11 0 R>>>>";
    std::string widths;
    for (int code = 32; code <= 126; ++code)
        widths += " 500";
    layout.Objects.push_back(
        {11, "<</Type /Font /Subtype /Type1 /BaseFont /TallSans /FirstChar 32 /LastChar 126 /Widths [" + widths + "] /FontDescriptor 12 0 R>>"});
    layout.Objects.push_back({12, "<</Type /FontDescriptor /FontName /TallSans /Flags 32 /FontBBox [0 -200 1000 1400] "
                                  "/ItalicAngle 0 /Ascent 1400 /Descent -200 /CapHeight 700 /StemV 80>>"});
    TLoadedText text(layout);
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"ends here", "Next line"}));
}

TEST(TextRecognition, InvisibleTextIsRecognised)
{
    TLoadedText text(OnePage("BT 3 Tr /F1 12 Tf 72 700 Td (hidden layer) Tj ET"));
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"hidden layer"}));
}

TEST(TextRecognition, ShownAnnotationAppearancesAddTheirTextAfterThePage)
{
    // A form field's appearance is drawn onto its rectangle at twice its box's size; fields
    // that are hidden or not shown on screen add nothing.
    test::TTextDocument layout = OnePage("BT /F1 12 Tf 72 700 Td (Name:) Tj ET");
    layout.PageEntries = " /Annots [20 0 R 22 0 R 23 0 R]";
    const std::string widget = "<</Type /Annot /Subtype /Widget /FT /Tx /Rect [150 690 350 714] /AP <</N ";
    layout.Objects.push_back({20, widget + "21 0 R>>>>"});
    layout.Objects.push_back({22, widget + "24 0 R>> /F 2>>"});
    layout.Objects.push_back({23, widget + "24 0 R>> /F 32>>"});
    const std::string form = "<</Type /XObject /Subtype /Form /BBox [0 0 100 12] /Resources <</Font <</F1 10 0 R>>>>>>";
    layout.Streams = {{21, form, "/Tx BMC BT /F1 6 Tf 1 3 Td (Jane Doe) Tj ET EMC"},
                      {24, form, "BT /F1 6 Tf 1 3 Td (Secret) Tj ET"}};
    TLoadedText text(layout);
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"Name:", "Jane Doe"}));
    ASSERT_EQ(text.Content()->GetWords().size(), 3u);
    const TPDFOrientedRect& jane = text.Content()->GetWords()[1]->GetBounds();
    EXPECT_NEAR(jane.Left, 152, 0.01);
    // Helvetica's "Jane" at an effective size of 12.
    EXPECT_NEAR(jane.Width, 26.02, 0.05);
    EXPECT_NEAR(jane.Top, 696 + 12 * 0.718, 0.05);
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
