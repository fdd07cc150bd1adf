#include "pdf/text/TextTestDocument.h"
#include "pdf/fontfiles/FontFileTesting.h"

#include "pdf/fonts/PDFPredefinedCMaps.h"
#include "pdf/text/PDFFontTextMapper.h"
#include "pdf/text/PDFRecognizedTextUtils.h"

#include "pdf/text/PDFTextFolding.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

namespace quillan {
namespace {

using test::OnePage;
using test::TLoadedText;
using test::TTextDocument;

// A ToUnicode CMap of one-byte (or two-byte) codes with the given bfchar entries.
std::string ToUnicode(const std::string& entries, int count, bool twoBytes = false)
{
    return std::string("/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Test def\n") +
           "1 begincodespacerange " + (twoBytes ? "<0000> <FFFF>" : "<00> <FF>") + " endcodespacerange\n" +
           std::to_string(count) + " beginbfchar\n" + entries + "\nendbfchar endcmap CMapName currentdict /CMap defineresource pop end end";
}

std::string Zeros(int count)
{
    std::string zeros;
    for (int i = 0; i < count; ++i)
        zeros += " 0";
    return zeros;
}

TTextDocument WithFont(std::string content, std::string font)
{
    TTextDocument layout = OnePage(std::move(content));
    layout.Objects = {{10, std::move(font)}};
    return layout;
}

TEST(TextUnicode, ToUnicodeEntriesOfSeveralCharactersAndLigaturesSplit)
{
    TTextDocument layout = WithFont("BT /F1 12 Tf 72 700 Td (AB) Tj ET", "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 11 0 R>>");
    layout.Streams = {{11, "<<>>", ToUnicode("<41> <00540068> <42> <FB01>", 2)}};
    TLoadedText text(layout);
    ASSERT_EQ(text.Words(), (std::vector<std::string>{"Thfi"}));
    // Two glyphs stay two characters, each with all its letters.
    const std::vector<TPDFTextCharacter>& characters = text.Content()->GetWords()[0]->GetCharacters();
    ASSERT_EQ(characters.size(), 2u);
    EXPECT_EQ(characters[0].Text, u"Th");
    EXPECT_EQ(characters[1].Text, u"fi");
}

TEST(TextUnicode, PresentationFormsBecomeTheirNominalLetters)
{
    for (const auto& [form, letters] : std::vector<std::pair<std::u16string, std::u16string>>{
             {u"\uFB01x", u"fix"},                           // a typographic ligature
             {u"\uFEE3\uFEA0", u"\u0645\u062C"},             // initial and medial forms
             {u"\uFEFB", u"\u0644\u0627"},                   // the lam-alef ligature
             {u"\uFDF2", u"\u0627\u0644\u0644\u0647"},       // a word ligature
             {u"\uFE70", u"\u064B"},                          // a spacing vowel mark, without its space
             {u"\uFB4F", u"\u05D0\u05DC"},                   // a Hebrew ligature
             {u"\uFDFE\uFFFD", u"\uFDFE\uFFFD"},             // no letters to stand for
         })
        EXPECT_EQ(TPDFTextUnicode::ToNominalLetters(form), letters);
    // Drawn as they show, the isolated meem left of the lam-alef ligature read "lam", in order.
    TTextDocument layout = WithFont("BT /F1 12 Tf 72 700 Td (\\001\\002) Tj ET",
                                    "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 11 0 R>>");
    layout.Streams = {{11, "<<>>", ToUnicode("<01> <FEE1> <02> <FEFB>", 2)}};
    EXPECT_EQ(TLoadedText(layout).Lines(), (std::vector<std::string>{"\u0644\u0627\u0645"}));
}

TEST(TextUnicode, AccentsDrawnOverALetterBecomeItsCombiningMark)
{
    // WinAnsi 0x98 is the tilde and 0xA8 the dieresis. An accent drawn before its letter, the
    // pen moved back past the accent's start (which would part words elsewhere), or drawn
    // after it, joins it; an accent beside a letter stays as it is.
    struct TCase {
        const char* Content;
        std::string Word;
    };
    const TCase cases[] = {
        {"[(\\230) 500 (z)] TJ", "z\xCC\x83"},
        {"[(a) 556 (\\250)] TJ", "a\xCC\x88"},
        {"(x\\230y) Tj", "x\xCB\x9Cy"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        TLoadedText text(OnePage(std::string("BT /F1 12 Tf 72 700 Td ") + c.Content + " ET"));
        EXPECT_EQ(text.Words(), (std::vector<std::string>{c.Word}));
    }
    // TeX negates a relation by drawing a slash over it: the relation and its overlay, the
    // decomposed form of the not-equal sign.
    TLoadedText negated(WithFont("BT /F1 12 Tf 72 700 Td [(A) 584 (=)] TJ ET",
                                 "<</Type /Font /Subtype /Type1 /BaseFont /CMSY10 /FirstChar 61 /LastChar 65 /Widths [584 0 0 0 584] "
                                 "/Encoding <</Differences [65 /negationslash]>>>>"));
    EXPECT_EQ(negated.Words(), (std::vector<std::string>{"=\xCC\xB8"}));
}

TEST(TextUnicode, ControlCharactersOfToUnicodeAreNoText)
{
    // U+0000 says the glyph has no text; a control character beside letters is dropped.
    TTextDocument layout = WithFont("BT /F1 12 Tf 72 700 Td (ACB) Tj ET",
                                    "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 11 0 R>>");
    layout.Streams = {{11, "<<>>", ToUnicode("<43> <0000> <41> <0041> <42> <00420007>", 3)}};
    TLoadedText text(layout);
    ASSERT_EQ(text.Words(), (std::vector<std::string>{"AB"}));
    const std::vector<TPDFTextCharacter>& characters = text.Content()->GetWords()[0]->GetCharacters();
    ASSERT_EQ(characters.size(), 3u);
    EXPECT_EQ(characters[1].Text, u"");
    EXPECT_EQ(characters[2].Text, u"B");
    EXPECT_EQ(text.Content()->GetText().find(u'\0'), std::u16string::npos);
}

TEST(TextUnicode, GlyphNamesGiveTheirCharacters)
{
    TTextDocument layout = WithFont("BT /F1 12 Tf 72 700 Td (A B C D E F G H) Tj ET",
                                    "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding <</Differences [65 /uni0041 "
                                    "/u1F600 /f_i /a.sc /fi /uni00480069 /g17 /afii57664]>>>>");
    TLoadedText text(layout);
    EXPECT_EQ(text.Words(), (std::vector<std::string>{"A", "\xF0\x9F\x98\x80", "fi", "a", "fi", "Hi", "G", "\xD7\x90"}));
}

TEST(TextUnicode, GlyphNameForms)
{
    struct TCase {
        const char* Name;
        std::u16string Text;
    };
    for (const TCase& c : {TCase{"space", u" "}, TCase{"uni00E9", u"\u00E9"}, TCase{"u10000", u"\U00010000"}, TCase{"uD800", u""}, TCase{"f_f_l", u"ffl"}, TCase{"one.oldstyle", u"1"},
                           TCase{".notdef", u""}, TCase{"glyph12", u""}, TCase{"uniD840", u""},
                           // Names of the TeX mathematics fonts outside the glyph list.
                           TCase{"summationdisplay", u"\u2211"}, TCase{"angbracketleftBig", u"\u27E8"},
                           TCase{"parenrightbigg", u")"}, TCase{"bardbl", u"\u2016"}, TCase{"prime", u"\u2032"},
                           TCase{"negationslash", u"\u0338"}, TCase{"parenrightbiggg", u""}}) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(TPDFFontTextMapper::GlyphNameToText(c.Name), c.Text);
    }
}

TEST(TextUnicode, StandardFontsShowBulletsAndDingbats)
{
    struct TCase {
        const char* Font;
        const char* Codes;
        std::vector<std::string> Words;
    };
    const std::string bullet = "\xE2\x80\xA2";
    const TCase cases[] = {
        // The codes WinAnsiEncoding leaves unused above the space show a bullet.
        {"<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>", "<7F20812081208D208F2090209D>",
         {bullet, bullet, bullet, bullet, bullet, bullet, bullet}},
        // Differences that name such a code win; other encodings know no bullet there.
        {"<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding <</BaseEncoding /WinAnsiEncoding /Differences [129 /A]>>>>",
         "<81208D>", {"A", bullet}},
        {"<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /MacRomanEncoding>>", "<F0>", {}},
        // The dingbat font's own encoding, its numbered names also through Differences.
        {"<</Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats>>", "<212024208020FE>",
         {"\xE2\x9C\x81", "\xE2\x9C\x84", "\xE2\x9D\xA8", "\xE2\x9E\xBE"}},
        {"<</Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats /Encoding <</Differences [65 /a191 /a80]>>>>", "<4120412042>",
         {"\xE2\x9E\xBE", "\xE2\x9E\xBE"}},
        // Elsewhere a name like a1 means nothing: the code keeps its meaning.
        {"<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding <</Differences [65 /a1]>>>>", "<41>", {"A"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Font);
        TLoadedText text(WithFont(std::string("BT /F1 12 Tf 72 700 Td ") + c.Codes + " Tj ET", c.Font));
        EXPECT_EQ(text.Words(), c.Words);
    }
}

TEST(TextUnicode, CodesWithoutAnyMappingAreLeftOutOrReplaced)
{
    // A Type 3 font whose glyph names mean nothing: codes without a meaning in the base
    // encoding are left out, and names that only number their codes keep printable codes as
    // they are. A Type 0 font with CIDs of no known collection and neither ToUnicode nor a
    // program shows U+FFFD.
    TTextDocument layout = OnePage("BT /F1 12 Tf 72 700 Td <010248> Tj ET BT /F2 12 Tf 72 600 Td <00410042> Tj ET");
    layout.Resources = "<</Font <</F1 10 0 R /F2 13 0 R>>>>";
    layout.Objects = {
        {10, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs <</g1 12 0 R "
             "/g2 12 0 R /a72 12 0 R>> /Encoding <</Type /Encoding /Differences [1 /g1 /g2 72 /a72]>> /FirstChar 1 /LastChar 72 "
             "/Widths [500 500" + Zeros(69) + " 500]>>"},
        {13, "<</Type /Font /Subtype /Type0 /BaseFont /Unknown /Encoding /Identity-H /DescendantFonts [14 0 R]>>"},
        {14, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Unknown /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) "
             "/Supplement 0>> /DW 500>>"}};
    layout.Streams = {{12, "<<>>", "500 0 d0 0 0 500 500 re f"}};
    TLoadedText text(layout);
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"H", "\xEF\xBF\xBD\xEF\xBF\xBD"}));
}

TEST(TextUnicode, GlyphNamesThatMeanNothingKeepTheCodesMeaningInTheBaseEncoding)
{
    // Names that number their codes or not ("C41", "a67", "g17"): each code reads as the base
    // encoding has it, WinAnsiEncoding without a BaseEncoding.
    TTextDocument layout = WithFont("BT /F1 12 Tf 72 700 Td <412042434445> Tj ET",
                                    "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                                    "/CharProcs <</C20 11 0 R /C41 11 0 R /c42 11 0 R /a67 11 0 R /g17 11 0 R /C46 11 0 R>> "
                                    "/Encoding <</Type /Encoding /Differences [32 /C20 65 /C41 /c42 /a67 /g17 /C46]>> /FirstChar 32 "
                                    "/LastChar 69 /Widths [500" + Zeros(32) + " 500 500 500 500 500]>>");
    layout.Streams = {{11, "<<>>", "500 0 d0 0 0 500 500 re f"}};
    TLoadedText text(layout);
    EXPECT_EQ(text.Words(), (std::vector<std::string>{"A", "BCDE"}));
    // A code above ASCII ("a225" and "glyph5" at 0xE1), and a BaseEncoding that gives the
    // code another meaning (0xE1 is AE in StandardEncoding).
    for (const auto& [differences, word] : {std::pair{"[225 /a225]", "\xC3\xA1"}, std::pair{"[225 /glyph5]", "\xC3\xA1"},
                                            std::pair{"[225 /g1] /BaseEncoding /StandardEncoding", "\xC3\x86"}}) {
        TTextDocument accented = WithFont("BT /F1 12 Tf 72 700 Td <E1> Tj ET",
                                          std::string("<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                                                      "[0.001 0 0 0.001 0 0] /CharProcs <</a225 11 0 R /glyph5 11 0 R /g1 11 0 R>> "
                                                      "/Encoding <</Type /Encoding /Differences ") +
                                              differences + ">> /FirstChar 225 /LastChar 225 /Widths [500]>>");
        accented.Streams = layout.Streams;
        TLoadedText accentedText(accented);
        EXPECT_EQ(accentedText.Words(), (std::vector<std::string>{word})) << differences;
    }
    // Codes that mean nothing in the base encoding either (16 and 17, TeX's quotation marks
    // named "a16" and "a17", or left unnamed) have no text: they are left out, no U+FFFD.
    for (const char* differences : {"[16 /a16 /a17 65 /C41 /c42]", "[65 /C41 /c42]"}) {
        TTextDocument quoted = WithFont("BT /F1 12 Tf 72 700 Td <10414211> Tj ET",
                                        std::string("<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix "
                                                    "[0.001 0 0 0.001 0 0] /CharProcs <</a16 11 0 R /a17 11 0 R /C41 11 0 R "
                                                    "/c42 11 0 R>> /Encoding <</Type /Encoding /Differences ") +
                                            differences + ">> /FirstChar 16 /LastChar 66 /Widths [500 500" + Zeros(47) +
                                            " 500 500]>>");
        quoted.Streams = layout.Streams;
        TLoadedText quotedText(quoted);
        EXPECT_EQ(quotedText.Words(), (std::vector<std::string>{"AB"})) << differences;
        EXPECT_EQ(quotedText.Content()->GetText(), u"AB\r\n") << differences;
    }
}

TEST(TextUnicode, TheFontProgramsOwnCmapNamesItsGlyphs)
{
    using namespace test;
    // Glyph 1 is "H" and glyph 2 "i" in the program's Unicode cmap; the PDF shows them by CID.
    const std::string cmap = CmapTable({{3, 1, Format4({{0x48, 0x48, 1 - 0x48, 0}, {0x69, 0x69, 2 - 0x69, 0}, {0xFFFF, 0xFFFF, 1, 0}})}});
    const std::string glyph = SimpleGlyph(12, '\0');
    const std::string program = BuildSfnt({{"cmap", cmap},
                                           {"glyf", glyph + glyph + glyph},
                                           {"head", HeadTable(1000, 1)},
                                           {"hhea", HheaTable(800, -200, 0, 3)},
                                           {"hmtx", HmtxTable({500, 500, 500})},
                                           {"loca", LocaTable({0, 12, 24, 36}, false)},
                                           {"maxp", MaxpTable(3)}});
    // Through Identity-H the CIDs are the program's glyphs even when the descendant names a
    // collection (in Japan1, CIDs 1 and 2 are a space and an exclamation mark).
    for (const char* ordering : {"Identity", "Japan1"}) {
        SCOPED_TRACE(ordering);
        TTextDocument layout = WithFont("BT /F1 12 Tf 72 700 Td <00010002> Tj ET",
                                        "<</Type /Font /Subtype /Type0 /BaseFont /Embedded /Encoding /Identity-H /DescendantFonts [11 0 R]>>");
        layout.Objects.push_back({11, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Embedded /CIDSystemInfo <</Registry (Adobe) "
                                      "/Ordering (" + std::string(ordering) + ") /Supplement 0>> /FontDescriptor 12 0 R /DW 500>>"});
        layout.Objects.push_back({12, "<</Type /FontDescriptor /FontName /Embedded /Flags 4 /FontBBox [0 -200 1000 800] /ItalicAngle 0 "
                                      "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile2 13 0 R>>"});
        layout.Streams = {{13, "<<>>", program}};
        TLoadedText text(layout);
        EXPECT_EQ(text.Words(), (std::vector<std::string>{"Hi"}));
    }
}

// A Type 1 font without an Encoding entry shows its codes through its program's built-in
// encoding, which the program's clear text sets down.
TEST(TextUnicode, TheBuiltInEncodingOfAType1ProgramNamesItsGlyphs)
{
    struct TCase {
        const char* Encoding;
        const char* Words;
    };
    const TCase cases[] = {
        {"/Encoding 256 array\n0 1 255 {1 index exch /.notdef put} for\ndup 65 /B put\ndup 66/Aring put\nreadonly def\n",
         "B\xC3\x85"},
        {"/Encoding StandardEncoding def\n", "AB"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Encoding);
        const std::string clearText = std::string("%!PS-AdobeFont-1.0: Bars 001\n12 dict begin\n/FontName /Bars def\n/FontType 1 def\n") +
                                      c.Encoding + "currentdict end\ncurrentfile eexec\n";
        const std::string encrypted(16, '\x55');
        TTextDocument layout = WithFont("BT /F1 12 Tf 72 700 Td (AB) Tj ET",
                                        "<</Type /Font /Subtype /Type1 /BaseFont /Bars /FirstChar 65 /LastChar 66 /Widths [600 600] "
                                        "/FontDescriptor 11 0 R>>");
        layout.Objects.push_back({11, "<</Type /FontDescriptor /FontName /Bars /Flags 32 /FontBBox [0 0 600 1000] /ItalicAngle 0 "
                                      "/Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 /FontFile 12 0 R>>"});
        layout.Streams = {{12, "<</Length1 " + std::to_string(clearText.size()) + " /Length2 16 /Length3 0>>", clearText + encrypted}};
        TLoadedText text(layout);
        EXPECT_EQ(text.Words(), (std::vector<std::string>{c.Words}));
    }
}

TEST(TextUnicode, PredefinedCollectionsMapTheirCIDs)
{
    if (!std::filesystem::exists(std::filesystem::path(TPDFPredefinedCMaps::GetFolder()) / "Adobe-Japan1" / "UniJIS-UCS2-H"))
        GTEST_SKIP() << "the CMap files of poppler-data are not installed";
    TTextDocument layout = WithFont("BT /F1 12 Tf 72 700 Td <30423044> Tj ET",
                                    "<</Type /Font /Subtype /Type0 /BaseFont /KozMinPro-Regular /Encoding /UniJIS-UCS2-H "
                                    "/DescendantFonts [11 0 R]>>");
    layout.Objects.push_back({11, "<</Type /Font /Subtype /CIDFontType0 /BaseFont /KozMinPro-Regular /CIDSystemInfo <</Registry "
                                  "(Adobe) /Ordering (Japan1) /Supplement 0>> /DW 1000>>"});
    TLoadedText text(layout);
    // Each ideograph or kana is a word of its own; the line reads them without spaces.
    EXPECT_EQ(text.Words(), (std::vector<std::string>{"\xE3\x81\x82", "\xE3\x81\x84"}));
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"\xE3\x81\x82\xE3\x81\x84"}));
}

// Legacy Chinese, Japanese and Korean encodings without ToUnicode read through their character
// collection's Unicode map, whether the descendant names the collection or not.
TEST(TextUnicode, LegacyCJKEncodingsReadThroughTheCollectionsMap)
{
    if (!std::filesystem::exists(std::filesystem::path(TPDFPredefinedCMaps::GetFolder()) / "Adobe-GB1" / "GBK-EUC-H"))
        GTEST_SKIP() << "the CMap files of poppler-data are not installed";
    struct TCase {
        const char* Encoding;
        const char* Ordering;
        const char* Shown;
        const char* Text;
    };
    const TCase cases[] = {
        {"GBK-EUC-H", "GB1", "<D6D0CEC4>", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"GB-EUC-H", "GB1", "<D6D0CEC4>", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"B5pc-H", "CNS1", "<A4A4A4E5>", "\xE4\xB8\xAD\xE6\x96\x87"},
        {"90ms-RKSJ-H", "Japan1", "<93FA967B>", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"EUC-H", "Japan1", "<C6FCCBDC>", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"KSC-EUC-H", "Korea1", "<C7D1B1B9>", "\xED\x95\x9C\xEA\xB5\xAD"},
    };
    for (const TCase& c : cases) {
        for (const std::string& ordering : {std::string(c.Ordering), std::string("Identity")}) {
            SCOPED_TRACE(std::string(c.Encoding) + " " + ordering);
            TTextDocument layout = WithFont(std::string("BT /F1 12 Tf 72 700 Td ") + c.Shown + " Tj ET",
                                            std::string("<</Type /Font /Subtype /Type0 /BaseFont /Legacy /Encoding /") +
                                                c.Encoding + " /DescendantFonts [11 0 R]>>");
            layout.Objects.push_back({11, "<</Type /Font /Subtype /CIDFontType0 /BaseFont /Legacy /CIDSystemInfo <</Registry "
                                          "(Adobe) /Ordering (" + ordering + ") /Supplement 0>> /DW 1000>>"});
            TLoadedText text(layout);
            EXPECT_EQ(text.Lines(), (std::vector<std::string>{c.Text}));
        }
    }
}

// Hebrew letters alef, bet and gimel at codes 1 to 3, each 600 thousandths wide.
const char* const HebrewFont = "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 1 /LastChar 3 /Widths [600 600 600] "
                               "/Encoding <</Differences [1 /uni05D0 /uni05D1 /uni05D2]>>>>";

TEST(TextUnicode, RightToLeftTextComesOutInLogicalOrder)
{
    struct TCase {
        const char* Content;
        const char* Line;
    };
    // Drawn as it shows, left to right: the letters come out reversed, the digits kept; drawn
    // letter by letter from the right, the same.
    for (const TCase& c : {TCase{"BT /F1 12 Tf 72 700 Td (123 \\003\\002\\001) Tj ET", "\xD7\x90\xD7\x91\xD7\x92 123"},
                           TCase{"BT /F1 12 Tf 100 700 Td <01> Tj -7.2 0 Td <02> Tj -7.2 0 Td <03> Tj ET", "\xD7\x90\xD7\x91\xD7\x92"},
                           TCase{"BT /F1 12 Tf 72 700 Td (\\(\\002\\001\\)) Tj ET", "(\xD7\x90\xD7\x91)"}}) {
        SCOPED_TRACE(c.Content);
        TLoadedText text(WithFont(c.Content, HebrewFont));
        EXPECT_EQ(text.Lines(), (std::vector<std::string>{c.Line}));
    }
}

TEST(TextUnicode, VerticalTextReadsDownwards)
{
    TTextDocument layout = WithFont("BT /F1 12 Tf 300 700 Td <00010002> Tj <0003> Tj ET BT /F1 12 Tf 200 700 Td <0003> Tj ET",
                                    "<</Type /Font /Subtype /Type0 /BaseFont /Vertical /Encoding /Identity-V /DescendantFonts [11 0 R] "
                                    "/ToUnicode 12 0 R>>");
    layout.Objects.push_back({11, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Vertical /CIDSystemInfo <</Registry (Adobe) "
                                  "/Ordering (Identity) /Supplement 0>> /DW 1000>>"});
    layout.Streams = {{12, "<<>>", ToUnicode("<0001> <0061> <0002> <0062> <0003> <0063>", 3, true)}};
    TLoadedText text(layout);
    EXPECT_EQ(text.Lines(), (std::vector<std::string>{"abc", "c"}));
    const TPDFTextLinePtr& line = text.Content()->GetTextLines()[0];
    EXPECT_NEAR(line->GetAngle(), 3 * std::numbers::pi / 2, 1e-4);
    // The column runs 36 units down from the top of its first glyph.
    EXPECT_NEAR(line->GetBounds().Width, 36, 0.01);
}

TEST(TextUnicode, FoldingCaseAndRemovingMarks)
{
    struct TCase {
        std::u16string Text;
        std::u16string Folded;
        std::u16string WithoutMarks;
    };
    const TCase cases[] = {
        {u"Straße", u"strasse", u"Straße"},
        {u"ΣΑΣ ς", u"σασ σ", u"ΣΑΣ ς"},
        {u"ANNÉE", u"année", u"ANNEE"},
        {u"e\u0301\u00C5", u"e\u0301\u00E5", u"eA"},
        // A letter beyond the first plane folds as a surrogate pair.
        {u"\U00010400", u"\U00010428", u"\U00010400"},
        // Hangul syllables stay whole; Thai marks go without accents.
        {u"\uD55C\u0E40\u0E23\u0E35", u"\uD55C\u0E40\u0E23\u0E35", u"\uD55C\u0E40\u0E23"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(TPDFTextFolding::FoldCase(c.Text), c.Folded);
        EXPECT_EQ(TPDFTextFolding::RemoveMarks(c.Text), c.WithoutMarks);
    }
    for (uint32_t mark : {0x0301u, 0x0E35u, 0x093Eu, 0x20DDu})
        EXPECT_TRUE(TPDFTextFolding::IsMark(mark)) << mark;
    for (uint32_t other : {0x41u, 0x0E40u, 0x05D0u, 0xFFFDu})
        EXPECT_FALSE(TPDFTextFolding::IsMark(other)) << other;
}

TEST(TextUnicode, BidiBuilderMirrorsBracketsAndKeepsNumbers)
{
    TPDFBidiTextBuilder builder;
    for (std::u16string_view character : {u"a", u" ", u"1", u"2", u"(", u"\u05D1", u"\u05D0", u")", u" ", u"b"})
        builder.Append(character);
    EXPECT_EQ(builder.EndLine(), u"a 12(\u05D0\u05D1) b");
    EXPECT_TRUE(builder.IsLineEmpty());
}

} // namespace
} // namespace quillan
