/*
 * Checks how composite PDF fonts turn shown bytes into codes, CIDs, Unicode text and, for CJK
 * collections, the name of an installed family to draw with. Cases about drawn CIDs describe a
 * small page in a TShownString, run it through a recording interpreter and compare the glyph
 * numbers it noted. The other tests build font dictionaries in memory and question the parsed font
 * or its encoding directly. Tests that need the poppler-data CMap files look for them first and
 * skip without them. The CMap folder is a static setting, so a test that changes it has to put it
 * back.
 */
#include "pdf/content/CommandInterpreterRecorder.h"
#include "pdf/content/PageTestFile.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fonts/PDFCharacterMapping.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fonts/PDFFontFamilyInfos.h"
#include "pdf/fonts/PDFPredefinedCMaps.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

namespace quillan {
namespace {

namespace fs = std::filesystem;
using test::MakeFile;
using test::TRecordingInterpreter;
using test::TTestPage;

// A CMap program around the given blocks.
std::string CMap(const std::string& blocks)
{
    // The header declares no code space. Blocks bring their own codespacerange where the byte
    // lengths of codes matter, or leave it to a CMap they build on.
    return "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (Test) /Supplement 0 >> def\n"
           "/CMapName /Test-H def /CMapType 1 def\n" +
           blocks + "\nendcmap CMapName currentdict /CMap defineresource pop end end\n";
}

// Within a range the CID grows with the code: <41> lies 33 past <20> and gives 1 + 33 = 34, and
// <b1> lies 16 past <a1> and gives 327 + 16 = 343. The first bytes of the one-byte and two-byte
// code spaces do not overlap, so the first byte alone settles how long a code is.
const std::string ShiftJISBlocks =
    "4 begincodespacerange <00> <80> <8140> <9FFC> <A0> <DF> <E040> <FCFC> endcodespacerange\n"
    "3 begincidrange <20> <7e> 1 <8140> <817e> 633 <a1> <df> 327 endcidrange\n";

// Probes one code-to-CID file and one CID-to-Unicode file, the two kinds the tests below draw on.
// The answer also decides for the GB1 and Korea1 cases, whose files are not probed.
bool HasPredefinedCMaps()
{
    return fs::exists(fs::path(TPDFPredefinedCMaps::GetFolder()) / "Adobe-Japan1" / "90ms-RKSJ-H") &&
           fs::exists(fs::path(TPDFPredefinedCMaps::GetFolder()) / "Adobe-Japan1" / "Adobe-Japan1-UCS2");
}

// A page showing the hexadecimal string with a Type 0 font (object 10, descendant 11) whose
// Encoding entry is given; further objects and streams from 12 up.
struct TShownString {
    // Pasted unchanged into the font dictionary, so it is either a reference such as "12 0 R" or a
    // name with its slash.
    std::string Encoding;
    // Hexadecimal digits without the angle brackets. Spaces may separate the codes for the reader,
    // since PDF ignores white space inside a hexadecimal string.
    std::string Shown;
    std::vector<std::pair<int32_t, std::string>> Objects = {};
    std::vector<std::tuple<int32_t, std::string, std::string>> Streams = {};
    std::string Ordering = "Identity";
};

// The CIDs the interpreter was asked to draw.
std::string ShownGlyphs(const TShownString& shown)
{
    // The page content and the resource name F1 are fixed here, so object numbers 10 and 11 are
    // taken and a case must not reuse them.
    TTestPage layout("BT /F1 10 Tf 10 100 Td <" + shown.Shown + "> Tj ET", "<</Font <</F1 10 0 R>>>>");
    layout.Objects = shown.Objects;
    layout.Objects.push_back({10, "<</Type /Font /Subtype /Type0 /BaseFont /Test /Encoding " + shown.Encoding +
                                      " /DescendantFonts [11 0 R]>>"});
    layout.Objects.push_back({11, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Test /CIDSystemInfo "
                                  "<</Registry (Adobe) /Ordering (" +
                                      shown.Ordering + ") /Supplement 0>>>>"});
    layout.Streams = shown.Streams;
    TPDFDocument document;
    document.Load(MakeFile(layout));
    TRecordingInterpreter interpreter;
    interpreter.Export(document.GetPages()->GetPage(0), {});
    std::smatch match;
    const std::string text = interpreter.Text();
    // Takes what stands between the first pair of square brackets in the recording as the glyph
    // list. When there is none, the whole recording comes back behind "none: ", so a failed
    // comparison shows what the interpreter did instead.
    return std::regex_search(text, match, std::regex(R"(\[([^\]]*)\])")) ? match[1].str() : "none: " + text;
}

// A Type 0 font dictionary with a CID font of the given collection (none: no CIDSystemInfo).
TPDFPtr<TPDFReaderDictionary> Type0Dictionary(const char* baseFont, const char* encoding, const char* ordering,
                                              const char* subtype = "CIDFontType0")
{
    // The descendant is added as a direct object rather than a reference, which lets a dictionary
    // without any document be parsed and lets a test reach in and extend the descendant before
    // parsing.
    auto type0 = MakePDF<TPDFReaderDictionary>();
    type0->Add("Type", new TPDFName("Font"));
    type0->Add("Subtype", new TPDFName("Type0"));
    type0->Add("BaseFont", new TPDFName(baseFont));
    type0->Add("Encoding", new TPDFName(encoding));
    auto descendant = new TPDFDictionary();
    descendant->Add("Type", new TPDFName("Font"));
    descendant->Add("Subtype", new TPDFName(subtype));
    descendant->Add("BaseFont", new TPDFName(baseFont));
    // A null ordering leaves CIDSystemInfo out entirely, which is how a test makes the font fall
    // back on the collection of its predefined CMap.
    if (ordering) {
        auto info = new TPDFDictionary();
        info->Add("Registry", new TPDFString("Adobe"));
        info->Add("Ordering", new TPDFString(ordering));
        descendant->Add("CIDSystemInfo", info);
    }
    auto descendants = MakePDF<TPDFArray>();
    descendants->Add(descendant);
    type0->Add("DescendantFonts", descendants);
    return type0;
}

struct TEmbeddedCase {
    // Becomes part of the test's name through the lambda at the end of the instantiation, so it
    // must be unique among the cases and hold only letters, digits and underscores, as GoogleTest
    // demands.
    const char* Name;
    TShownString Shown;
    const char* Glyphs;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TEmbeddedCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const TEmbeddedCase& test, std::ostream* out) { *out << test.Name; }

class CompositeFontEmbeddedCMapTest : public ::testing::TestWithParam<TEmbeddedCase> {};

TEST_P(CompositeFontEmbeddedCMapTest, SplitsStringsIntoCodesAndCIDs)
{
    EXPECT_EQ(ShownGlyphs(GetParam().Shown), GetParam().Glyphs);
}

// The expected numbers follow from the codes. In UseCMapIdentityByName, 0041 has its own mapping
// to 7, while 0042 falls through to the identity and gives 0x42 = 66. In UseCMapStream, the
// stream's own 100 for <41> wins over the 34 of the used CMap, and <42> still gets 35 from there.
// In BrokenCMap, the bytes 01 02 read as one code give 1 * 256 + 2 = 258.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompositeFontEmbeddedCMapTest,
    ::testing::Values(
        // Shift-JIS: one-byte ASCII and katakana among two-byte kanji codes.
        TEmbeddedCase{"ShiftJIS", {"12 0 R", "41 8140 B1 8141 42", {}, {{12, "<</Type /CMap>>", CMap(ShiftJISBlocks)}}},
                      "34 633 343 634 35"},
        // The mappings of a UseCMap named in the dictionary stand behind the stream's own.
        TEmbeddedCase{"UseCMapIdentityByName",
                      {"12 0 R", "0041 0042", {}, {{12, "<</UseCMap /Identity-H>>", CMap("1 begincidchar <0041> 7 endcidchar")}}},
                      "7 66"},
        // A UseCMap stream gives its code space and mappings too.
        TEmbeddedCase{"UseCMapStream",
                      {"12 0 R",
                       "41 42 8140",
                       {},
                       {{12, "<</UseCMap 13 0 R>>", CMap("1 begincidchar <41> 100 endcidchar")},
                        {13, "<<>>", CMap(ShiftJISBlocks)}}},
                      "100 35 633"},
        // Streams that use each other end at the depth limit; the first one's mappings hold.
        TEmbeddedCase{"UseCMapLoop",
                      {"12 0 R",
                       "41 42",
                       {},
                       {{12, "<</UseCMap 13 0 R>>",
                         CMap("1 begincodespacerange <00> <ff> endcodespacerange 1 begincidchar <41> 5 endcidchar "
                              "/Test-H usecmap")},
                        {13, "<</UseCMap 12 0 R>>", CMap("1 begincidchar <42> 6 endcidchar")}}},
                      "5 6"},
        // A CMap that cannot be read leaves the two-byte identity reading.
        TEmbeddedCase{"BrokenCMap",
                      {"12 0 R", "0102 0304", {}, {{12, "<<>>", CMap("1 begincidchar <41 5 endcidchar")}}},
                      "258 772"},
        // A name no CMap file has: codes are counted, two bytes each.
        TEmbeddedCase{"UnknownName", {"/No-Such-CMap-H", "0102 0304"}, "0 0"}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(CompositeFontPredefinedCMap, NamedCMapsDecodeAndGiveUnicode)
{
    if (!HasPredefinedCMaps())
        GTEST_SKIP() << "the CMap files of poppler-data are not installed";
    struct TCase {
        const char* Encoding;
        const char* Ordering;
        const char* Shown;
        const char* Glyphs;
    };
    // Code 41 gives 264 here but 34 with ShiftJISBlocks, so these numbers can only come from the
    // installed files. 82A0 in Shift-JIS and 3042 in UCS-2 are the same character and must meet in
    // CID 843.
    for (const TCase& c : {TCase{"/90ms-RKSJ-H", "Japan1", "41 8140 82A0", "264 633 843"},
                           TCase{"/UniJIS-UCS2-H", "Japan1", "3042 3000", "843 633"},
                           TCase{"/UniGB-UCS2-H", "GB1", "4E2D", "4559"},
                           TCase{"/KSCms-UHC-H", "Korea1", "B0A1 41", "1086 34"}}) {
        TShownString shown{c.Encoding, c.Shown};
        // The descendant's collection has to match the one the CMap maps into, because the CIDs
        // are numbers within that collection.
        shown.Ordering = c.Ordering;
        EXPECT_EQ(ShownGlyphs(shown), c.Glyphs) << c.Encoding;
    }

    // The collection's CID-to-Unicode map gives the text of the CIDs when there is no
    // ToUnicode mapping.
    auto type0 = Type0Dictionary("KozMinPro-Regular", "90ms-RKSJ-V", "Japan1");
    TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, type0.Get());
    ASSERT_TRUE(font);
    // The -V CMap is the vertical partner of the -H one used above, and the writing direction must
    // come out of it.
    EXPECT_TRUE(font->GetEncoding()->IsVertical());
    std::vector<double> offsets;
    const TPDFStringData data = font->GetEncoding()->GetStringData({0x81, 0x40, 0x82, 0xA0}, offsets);
    ASSERT_EQ(data.Glyphs.size(), 2u);
    EXPECT_EQ(font->GetUnicodeText(data.CharacterCodes[0], data.Glyphs[0]), "\xE3\x80\x80"); // U+3000
    EXPECT_EQ(font->GetUnicodeText(data.CharacterCodes[1], data.Glyphs[1]), "\xE3\x81\x82"); // あ
    auto* composite = dynamic_cast<TPDFCompositeFont*>(font.Get());
    ASSERT_TRUE(composite);
    // A substitute font does not share the collection's CIDs, so it is addressed by Unicode: the
    // CIDs 633 and 843 become U+3000 and U+3042.
    EXPECT_EQ(composite->GetSubstituteCharacters(data), (std::vector<uint32_t>{0x3000, 0x3042}));
}

TEST(CompositeFontPredefinedCMap, NamesWithoutAFileOnlyCountCodes)
{
    // The encoding is created while the folder points nowhere, and the old folder is back before
    // anything is checked. Later tests in the same process depend on that. The checks below still
    // expect no mappings, so the file must be looked up during construction.
    const fs::path saved = TPDFPredefinedCMaps::GetFolder();
    TPDFPredefinedCMaps::SetFolder(fs::temp_directory_path() / "quillan-no-cmaps-here");
    auto encoding = MakePDF<TPDFPredefinedCompositeFontEncoding>("90ms-RKSJ-H");
    TPDFPredefinedCMaps::SetFolder(saved);
    // One offset per byte and one past the end, five for four bytes. Decoding into two-byte codes
    // must leave one per code and one past the end: 10 stays with 82A0, 20 with 82A2, and the last
    // 0 remains.
    std::vector<double> offsets{10, 0, 20, 0, 0};
    const TPDFStringData data = encoding->GetStringData({0x82, 0xA0, 0x82, 0xA2}, offsets);
    EXPECT_EQ(data.Glyphs, (std::vector<uint16_t>{0, 0}));
    EXPECT_EQ(data.Offsets, (std::vector<double>{10, 20, 0}));
    EXPECT_FALSE(encoding->IsVertical());
}

// ---- Unicode of shown codes

TPDFPtr<TPDFStream> Stream(std::string data) { return MakePDF<TPDFStream>(new TPDFDictionary(), std::move(data)); }

TPDFCustomFontPtr FontWithToUnicode(bool composite, const std::string& toUnicode, const char* ordering = "Identity")
{
    // The composite font is built in either case and replaced by a simple one when that is wanted,
    // so ordering has no effect on a simple font.
    TPDFPtr<TPDFReaderDictionary> font = Type0Dictionary("Test", "Identity-H", ordering, "CIDFontType2");
    if (!composite) {
        font = MakePDF<TPDFReaderDictionary>();
        font->Add("Type", new TPDFName("Font"));
        font->Add("BaseFont", new TPDFName("Test"));
        font->Add("Subtype", new TPDFName("Type1"));
        font->Add("Encoding", new TPDFName("WinAnsiEncoding"));
    }
    if (!toUnicode.empty())
        font->Add("ToUnicode", Stream(toUnicode));
    return TPDFCustomFont::Parse(nullptr, font.Get());
}

TEST(FontUnicode, ShownCodesGetTheirText)
{
    // The array form of bfrange gives one text per code: <02> gets the first entry and <03> the
    // second, whose two UTF-16 units 0066 0069 read "fi".
    const std::string toUnicode =
        CMap("1 begincodespacerange <00> <ff> endcodespacerange 1 beginbfchar <01> <0041> endbfchar "
             "1 beginbfrange <02> <03> [<0042> <00660069>] endbfrange");
    const std::string compositeToUnicode = CMap("1 beginbfchar <0005> <00E4> endbfchar");
    // The hexadecimal string <00 is never closed, so the program cannot be read as a CMap.
    const std::string broken = CMap("1 beginbfchar <01> <00 41 endbfchar");
    struct TCase {
        const char* Label;
        bool Composite;
        std::string ToUnicode;
        std::vector<uint8_t> Code;
        uint16_t Glyph;
        const char* Text;
        const char* Ordering = "Identity";
    };
    const TCase cases[] = {
        {"ToUnicode bfchar", false, toUnicode, {0x01}, 1, "A"},
        {"ToUnicode bfrange array, two units", false, toUnicode, {0x03}, 3, "fi"},
        {"simple font without ToUnicode: glyph name", false, "", {0x80}, 0x80, "\xE2\x82\xAC"},
        {"broken ToUnicode: glyph name", false, broken, {0x41}, 0x41, "A"},
        {"composite ToUnicode", true, compositeToUnicode, {0x00, 0x05}, 5, "\xC3\xA4"},
        {"composite without ToUnicode: code as UTF-16", true, "", {0x4E, 0x2D}, 0x4E2D, "\xE4\xB8\xAD"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TPDFCustomFontPtr font = FontWithToUnicode(c.Composite, c.ToUnicode, c.Ordering);
        ASSERT_TRUE(font);
        // A mapping object must exist just when a readable ToUnicode was given. For the broken one
        // it has to be null, which is what lets GetUnicodeText go on to the glyph name.
        EXPECT_EQ(font->GetCharacterMapping() != nullptr, !c.ToUnicode.empty() && c.ToUnicode != broken);
        EXPECT_EQ(font->GetUnicodeText(c.Code, c.Glyph), c.Text);
    }
}

TEST(FontUnicode, CompositeFontsOfAKnownCollectionMapCIDs)
{
    if (!HasPredefinedCMaps())
        GTEST_SKIP() << "the CMap files of poppler-data are not installed";
    TPDFCustomFontPtr font = FontWithToUnicode(true, "", "Japan1");
    // Identity-H makes the code equal the CID: 0x0279 is 2 * 256 + 121 = 633.
    ASSERT_TRUE(font);
    // CID 633 is the ideographic space, whatever its code's bytes say as UTF-16.
    EXPECT_EQ(font->GetUnicodeText({0x02, 0x79}, 633), "\xE3\x80\x80");

    // Without CIDSystemInfo the predefined CMap's collection stands in.
    font = TPDFCustomFont::Parse(nullptr, Type0Dictionary("STSong-Light", "UniGB-UCS2-H", nullptr).Get());
    ASSERT_TRUE(font);
    EXPECT_EQ(dynamic_cast<TPDFCompositeFont*>(font.Get())->FOrdering, "GB1");
    EXPECT_EQ(font->GetUnicodeText({0x4E, 0x2D}, 4559), "\xE4\xB8\xAD"); // 中
}

// ---- The installed family for CJK text

TEST(CJKSubstitute, FamilyFollowsTheCollectionAndDesign)
{
    // There is no "Noto Serif CJK TC" in the list on purpose: a serif CNS1 font must then settle
    // for the sans family of the same collection rather than a serif one of another.
    const TFontFamilyInfos all({"DejaVu Sans", "Noto Sans CJK JP", "Noto Serif CJK JP", "Noto Sans CJK SC",
                                "Noto Serif CJK SC", "Noto Sans CJK TC", "Noto Sans CJK KR", "Noto Serif CJK KR"});
    const TFontFamilyInfos other({"DejaVu Sans", "WenQuanYi Zen Hei"});
    const TFontFamilyInfos none({"DejaVu Sans"});
    struct TCase {
        // Points at one of the lists above, which must outlive the cases.
        const TFontFamilyInfos* Installed;
        const char* Ordering;
        bool Serif;
        const char* Family;
    };
    const TCase cases[] = {
        {&all, "Japan1", false, "Noto Sans CJK JP"},   {&all, "Japan1", true, "Noto Serif CJK JP"},
        {&all, "GB1", true, "Noto Serif CJK SC"},      {&all, "CNS1", false, "Noto Sans CJK TC"},
        {&all, "CNS1", true, "Noto Sans CJK TC"},      {&all, "Korea1", true, "Noto Serif CJK KR"},
        {&all, "KR", false, "Noto Sans CJK KR"},       {&all, "Identity", false, ""},
        {&other, "GB1", true, "WenQuanYi Zen Hei"},    {&none, "Japan1", false, ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PDFGetCJKSubstituteFamily(c.Ordering, c.Serif, *c.Installed), c.Family)
            << c.Ordering << (c.Serif ? " serif" : " sans");
}

TEST(CJKSubstitute, CompositeFontsOfACollectionGetItsFamily)
{
    const TFontFamilyInfos installed({"Liberation Sans", "Noto Sans CJK JP", "Noto Serif CJK JP"});
    struct TCase {
        const char* BaseFont;
        const char* Ordering;
        // The descriptor's Flags entry, where value 2 is the PDF serif bit. It decides for
        // "Unnamed", whose name says nothing about the design.
        int Flags;
        const char* Family;
    };
    const TCase cases[] = {
        {"KozMinPro-Regular", "Japan1", 0, "Noto Serif CJK JP"},
        {"MS-Gothic", "Japan1", 2, "Noto Sans CJK JP"}, // the name outweighs the flag
        {"Unnamed", "Japan1", 2, "Noto Serif CJK JP"},
        {"Unnamed", "Japan1", 0x20, "Noto Sans CJK JP"},
    };
    for (const TCase& c : cases) {
        auto type0 = Type0Dictionary(c.BaseFont, "Identity-H", c.Ordering);
        // The descriptor belongs to the CID font and not to the Type 0 dictionary, so it is added
        // to the descendant, and that has to happen before the font is parsed.
        TPDFBase* descendant = static_cast<TPDFArray*>(type0->GetObject("DescendantFonts"))->Elements(0);
        auto descriptor = new TPDFDictionary();
        descriptor->Add("Flags", c.Flags);
        static_cast<TPDFDictionary*>(descendant)->Add("FontDescriptor", descriptor);
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, type0.Get());
        ASSERT_TRUE(font) << c.BaseFont;
        EXPECT_EQ(PDFGetSubstituteFontParameters(*font, installed, {}).Name, c.Family) << c.BaseFont << " " << c.Flags;
    }
}

} // namespace
} // namespace quillan
