/*
 * Font dictionaries are built in memory and handed to the font parser, and the resulting font
 * objects are checked for kind, names, encoding, widths, glyph positions, descriptor values and
 * glyph mapping. Small builders at the top make the dictionaries. Most tests then run a table of
 * cases through one loop, where SCOPED_TRACE puts the case's label or key value in a failure
 * message. Text follows one path: the font's encoding splits bytes into codes, glyphs and offsets,
 * and the font turns these into running positions. Damaged input is tested as closely as good
 * input, and it should give either no font at all or a font with default values.
 */
#include "pdf/content/commands/PDFCommand.h"
#include "pdf/content/commands/PDFCommandStreamParser.h"
#include "pdf/content/commands/PDFCommandsText.h"
#include "pdf/fonts/PDFFont.h"
#include "pdf/fontfiles/PDFGlyphNames.h"
#include "pdf/fonts/PDFStandardFontMetrics.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace quillan {
namespace {

using TDictPtr = TPDFPtr<TPDFReaderDictionary>;

// Returns a raw pointer, so the result can go straight into Add or be returned where a TPDFBase*
// is expected. Each call makes a new object.
TPDFBase* Name(const char* text) { return new TPDFName(text); }

// An element of a test array: a number, or a name written with its slash.
struct TItem {
    // The constructors are implicit on purpose: a braced list such as {1, "/A", 0.002} converts
    // element by element, so tests can write arrays almost as they look in a PDF.
    TItem(int value) : Number(value) {}
    TItem(double value) : Number(value) {}
    TItem(const char* name) : Text(name) {}
    double Number = 0;
    // Non-null marks the item as a name. Number then stays 0 and is not read.
    const char* Text = nullptr;
};

TPDFPtr<TPDFArray> Array(std::initializer_list<TItem> items)
{
    auto array = MakePDF<TPDFArray>();
    for (const TItem& item : items) {
        // Text + 1 skips the slash: "/A" becomes the name A.
        if (item.Text)
            array->Add(new TPDFName(item.Text + 1));
        else if (item.Number == static_cast<int32_t>(item.Number))
            array->Add(static_cast<int32_t>(item.Number));
        else
            array->Add(item.Number);
    }
    return array;
}

TDictPtr Dict() { return MakePDF<TPDFReaderDictionary>(); }

TDictPtr SimpleFont(const char* subtype, const char* baseFont)
{
    TDictPtr d = Dict();
    d->Add("Type", Name("Font"));
    d->Add("Subtype", Name(subtype));
    // A null baseFont leaves the entry out altogether, which differs from an empty name. The Type3
    // cases and the missing BaseFont case depend on this.
    if (baseFont)
        d->Add("BaseFont", Name(baseFont));
    return d;
}

// Wraps a CID font in the one-element DescendantFonts array that a Type0 font needs. Without an
// encoding argument it uses Identity-H, where two bytes form one code and the code is the CID:
// bytes 0, 5 select CID 5.
TDictPtr Type0Font(TDictPtr descendant, TPDFBase* encoding = nullptr)
{
    TDictPtr d = SimpleFont("Type0", "Ming");
    auto descendants = MakePDF<TPDFArray>();
    descendants->Add(descendant.Get());
    d->Add("DescendantFonts", descendants);
    d->Add("Encoding", encoding ? encoding : Name("Identity-H"));
    return d;
}

// Only the required names are set. Entries such as W, DW, W2 and CIDToGIDMap are added by the
// tests that need them, so a bare CIDFont() shows the default metrics.
TDictPtr CIDFont(const char* subtype = "CIDFontType2")
{
    TDictPtr d = Dict();
    d->Add("Type", Name("Font"));
    d->Add("Subtype", Name(subtype));
    d->Add("BaseFont", Name("Ming"));
    return d;
}

// The stream dictionary starts out empty, with no filter, so the data is taken as it is. Data with
// zero bytes has to come in as a std::string of explicit length, since a plain literal would end
// at the first zero.
TPDFPtr<TPDFStream> Stream(std::string data)
{
    return MakePDF<TPDFStream>(new TPDFDictionary(), std::move(data));
}

// The advance of one code at size 1000 without spacing: the glyph width in glyph units.
double Advance(TPDFCustomFont& font, std::vector<uint8_t> code)
{
    // An empty offset list means no adjustments. The encoding fills it up with zeros, so the
    // result is the bare glyph width.
    std::vector<double> noOffsets;
    TPDFStringData data = font.GetEncoding()->GetStringData(code, noOffsets);
    std::vector<double> positions;
    // The arguments after positions are scaling, word spacing, character spacing and size. Size
    // 1000 cancels the thousandth scale of widths: Helvetica's A gives 0.667 * 1000 = 667.
    font.GetGlyphPositions(data, positions, 1, 0, 0, 1000);
    // -1 stands for "no glyph came out", which keeps that apart from a glyph whose width is 0.
    return positions.empty() ? -1 : positions.back();
}

// Pins which dictionaries give a font and which give null. A missing Subtype still yields an
// unknown font, but a Subtype that is present and not registered yields none. BaseFont is required
// for Type1 and not for Type3. A Type0 dictionary reports the subtype of its descendant, and a CID
// font is refused when it is parsed without its Type0 parent.
TEST(FontParse, KindsFromDictionaries)
{
    struct TCase {
        const char* Label;
        // A factory instead of a finished dictionary, so each dictionary is built inside the loop
        // under its own trace label.
        std::function<TDictPtr()> Make;
        // Empty: no font; "-" an unknown subtype read as Type 1.
        std::string SubType;
    };
    // The "wrong Type" case adds Type a second time over the one from SimpleFont and expects no
    // font, so it relies on the later Add replacing the earlier value.
    std::vector<TCase> cases = {
        {"Type1", [] { return SimpleFont("Type1", "Helvetica"); }, "Type1"},
        {"MMType1", [] { return SimpleFont("MMType1", "Minion"); }, "MMType1"},
        {"TrueType", [] { return SimpleFont("TrueType", "Arial"); }, "TrueType"},
        {"Type3 needs no BaseFont", [] { return SimpleFont("Type3", nullptr); }, "Type3"},
        {"no Subtype", [] { TDictPtr d = Dict(); d->Add("BaseFont", Name("Foo")); return d; }, "-"},
        {"CID TrueType", [] { return Type0Font(CIDFont("CIDFontType2")); }, "CIDFontType2"},
        {"CID CFF", [] { return Type0Font(CIDFont("CIDFontType0")); }, "CIDFontType0"},
        {"empty dictionary", [] { return Dict(); }, ""},
        {"wrong Type", [] { TDictPtr d = SimpleFont("Type1", "Helvetica"); d->Add("Type", Name("XObject")); return d; }, ""},
        {"Type1 without BaseFont", [] { return SimpleFont("Type1", nullptr); }, ""},
        {"unregistered subtype", [] { return SimpleFont("Type42", "X"); }, ""},
        {"Type0 without descendants", [] { return SimpleFont("Type0", "Ming"); }, ""},
        {"Type0 whose descendant is no dictionary",
         [] { TDictPtr d = SimpleFont("Type0", "Ming"); d->Add("DescendantFonts", Array({1.0})); return d; }, ""},
        {"CIDFont used directly", [] { return CIDFont(); }, ""},
        {"simple font with a CMap encoding",
         [] { TDictPtr d = SimpleFont("Type1", "Helvetica"); d->Add("Encoding", Name("Identity-H")); return d; }, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TDictPtr dictionary = c.Make();
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, dictionary.Get());
        if (c.SubType.empty()) {
            EXPECT_FALSE(font);
            continue;
        }
        // ASSERT leaves the whole test and not just this case, so the cases after a failing one do
        // not run. It is needed here because the next lines dereference font.
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetTypeName(), "Font");
        // The unknown font is recognised by its class, because "-" is only a marker in this table
        // and not a subtype name to compare with.
        if (c.SubType == "-")
            EXPECT_TRUE(dynamic_cast<TPDFUnknownFont*>(font.Get()));
        else
            EXPECT_EQ(font->GetSubTypeName(), c.SubType);
        EXPECT_TRUE(font->GetEncoding());
    }
}

// A subset prefix is exactly six capital letters or digits followed by a plus sign. "ABcDEF+"
// fails on the lower-case letter and "ABCDE+" on its length, and then the whole string stays the
// font name. "ABCDEF+" alone is still a prefix and leaves an empty font name. GetBaseFontName
// keeps the full string in each case.
TEST(FontParse, SubsetNames)
{
    struct TCase {
        const char* BaseFont;
        const char* Name;
        const char* Subset;
    };
    const TCase cases[] = {
        {"ABCDEF+Helvetica", "Helvetica", "ABCDEF"},
        {"AB12EF+Helvetica", "Helvetica", "AB12EF"},
        {"ABcDEF+Helvetica", "ABcDEF+Helvetica", ""},
        {"ABCDE+Helvetica", "ABCDE+Helvetica", ""},
        {"ABCDEF+", "", "ABCDEF"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.BaseFont);
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, SimpleFont("TrueType", c.BaseFont).Get());
        ASSERT_TRUE(font);
        EXPECT_EQ(font->GetBaseFontName(), c.BaseFont);
        EXPECT_EQ(font->GetFontName(), c.Name);
        EXPECT_EQ(font->GetSubsetName(), c.Subset);
    }
}

// Checks how a character code becomes a glyph name: an entry in Differences wins, then the base
// encoding decides. Without a base encoding the BaseFont decides, so Symbol and ZapfDingbats use
// their own tables.
TEST(FontEncoding, GlyphNamesOfSimpleFonts)
{
    struct TCase {
        const char* Label;
        const char* BaseFont;
        // Returns a new object on each call, or null when the font should have no Encoding entry.
        std::function<TPDFBase*()> Encoding;
        uint32_t Code;
        const char* Glyph;
    };
    // Returns a factory and not a dictionary, so each case that uses it gets its own encoding
    // object.
    auto withDifferences = [](const char* base) {
        return [base]() -> TPDFBase* {
            auto d = new TPDFDictionary();
            // With a null base the entry is missing, and the base table then follows from the
            // font: for Symbol, code 0x62 gives beta although Differences is present.
            if (base)
                d->Add("BaseEncoding", Name(base));
            // A number sets the current code and each name takes that code and moves on by one: 1
            // gives A, 2 gives B, 65 gives x. Code 300 lies beyond the single-byte range, so its
            // name must do no harm to the other codes.
            d->Add("Differences", Array({1.0, "/A", "/B", 65.0, "/x", 300.0, "/far"}));
            return d;
        };
    };
    // The last case passes 0x141 and expects A: only the low byte 0x41 counts. "ABCDEF+Symbol"
    // gives the letter a and not alpha, because the built-in table is chosen by the full BaseFont,
    // prefix included.
    std::vector<TCase> cases = {
        {"WinAnsi euro", "Helvetica", [] { return Name("WinAnsiEncoding"); }, 0x80, "Euro"},
        {"WinAnsi 0xA0", "Helvetica", [] { return Name("WinAnsiEncoding"); }, 0xA0, "space"},
        {"MacRoman 0xDB", "Helvetica", [] { return Name("MacRomanEncoding"); }, 0xDB, "currency"},
        {"MacRoman lacks notequal", "Helvetica", [] { return Name("MacRomanEncoding"); }, 0xAD, ".notdef"},
        {"standard quote", "Helvetica", [] { return Name("StandardEncoding"); }, 0x27, "quoteright"},
        {"unknown name gives standard", "Helvetica", [] { return Name("NoSuchEncoding"); }, 0x60, "quoteleft"},
        {"absent, Symbol", "Symbol", [] { return nullptr; }, 0x61, "alpha"},
        {"absent, ZapfDingbats", "ZapfDingbats", [] { return nullptr; }, 0x21, "a1"},
        {"absent, subset Symbol is not Symbol", "ABCDEF+Symbol", [] { return nullptr; }, 0x61, "a"},
        {"Differences first", "Helvetica", withDifferences("WinAnsiEncoding"), 1, "A"},
        {"Differences advance", "Helvetica", withDifferences("WinAnsiEncoding"), 2, "B"},
        {"Differences replace base", "Helvetica", withDifferences("WinAnsiEncoding"), 65, "x"},
        {"Differences leave the rest", "Helvetica", withDifferences("WinAnsiEncoding"), 66, "B"},
        {"Differences without base, Symbol", "Symbol", withDifferences(nullptr), 0x62, "beta"},
        {"high byte ignored", "Helvetica", [] { return Name("WinAnsiEncoding"); }, 0x141, "A"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TDictPtr d = SimpleFont("Type1", c.BaseFont);
        if (TPDFBase* encoding = c.Encoding())
            d->Add("Encoding", encoding);
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, d.Get());
        ASSERT_TRUE(font);
        auto* simple = dynamic_cast<TPDFSimpleFont*>(font.Get());
        ASSERT_TRUE(simple);
        EXPECT_EQ(simple->GetGlyphName(c.Code), c.Glyph);
    }
}

TEST(FontEncoding, EmbeddedEncodingAndOrientation)
{
    // Of the four encodings checked here, only the standard one lets the encoding inside an
    // embedded font program take precedence.
    EXPECT_TRUE(MakePDF<TPDFStandartEncoding>()->ShouldUseEmbeddedFontEncoding());
    EXPECT_FALSE(MakePDF<TPDFDocEncoding>()->ShouldUseEmbeddedFontEncoding());
    EXPECT_FALSE(MakePDF<TPDFWinAnsiEncoding>()->ShouldUseEmbeddedFontEncoding());
    EXPECT_FALSE(MakePDF<TPDFHorizontalIdentityEncoding>()->ShouldUseEmbeddedFontEncoding());

    struct TCase {
        const char* Name;
        bool Vertical;
    };
    // The orientation follows from the ending of the CMap name: "-V", or the bare name "V", means
    // vertical writing.
    const TCase cases[] = {{"Identity-H", false}, {"Identity-V", true}, {"90ms-RKSJ-H", false}, {"90ms-RKSJ-V", true}, {"V", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFPtr<TPDFName> name = MakePDF<TPDFName>(c.Name);
        auto encoding = TPDFCompositeFontEncoding::Parse(name.Get(), nullptr);
        ASSERT_TRUE(encoding);
        EXPECT_EQ(encoding->GetTypeName(), c.Name);
        EXPECT_EQ(encoding->IsVertical(), c.Vertical);
    }
    // These counts pin the tables of predefined names, so adding or removing a name there means
    // changing the number here too.
    EXPECT_EQ(TPDFPredefinedCompositeFontEncoding::GetHorizontalNames().size(), 31u);
    EXPECT_EQ(TPDFPredefinedCompositeFontEncoding::GetVerticalNames().size(), 28u);
}

// Widths come from the Widths array where it has a usable number, else from MissingWidth, else
// from the built-in tables of the standard faces. A font with none of these has width 0.
TEST(FontWidths, SimpleFonts)
{
    struct TCase {
        const char* Label;
        std::function<TDictPtr()> Make;
        uint8_t Code;
        double Width;
    };
    // LastChar promises 95 codes while the array holds ten, so codes 42 to 126 have no entry of
    // their own.
    auto tenWidths = [] {
        TDictPtr d = SimpleFont("TrueType", "Foo");
        d->Add("FirstChar", 32);
        d->Add("LastChar", 126);
        // Index 0 belongs to FirstChar 32, so the 0 at index 2 is code 34, "/bad" at index 6 is
        // code 38 and the final 109 is code 41. A zero and a non-number both count as missing and
        // give 77.
        d->Add("Widths", Array({100, 101, 0, 103, 104, 105, "/bad", 107, 108, 109}));
        auto descriptor = new TPDFDictionary();
        descriptor->Add("MissingWidth", 77);
        d->Add("FontDescriptor", descriptor);
        return d;
    };
    auto standard = [](const char* subtype, const char* baseFont) {
        return [=] { return SimpleFont(subtype, baseFont); };
    };
    // Standard widths are chosen by the complete BaseFont. Arial and the CourierNew names are
    // accepted as aliases, but "ABCDEF+Helvetica" matches nothing and gives 0. The kind matters as
    // well: plain Courier has its fixed 600 as Type1 but not as TrueType.
    std::vector<TCase> cases = {
        {"first of Widths", tenWidths, 32, 100},
        {"last of Widths", tenWidths, 41, 109},
        {"beyond the array: missing width", tenWidths, 42, 77},
        {"width 0: missing width", tenWidths, 34, 77},
        {"non-number: missing width", tenWidths, 38, 77},
        {"before FirstChar: missing width", tenWidths, 31, 77},
        {"Type1 Courier-Bold", standard("Type1", "Courier-Bold"), 65, 600},
        {"Type1 CourierNew", standard("Type1", "CourierNew"), 200, 600},
        {"TrueType Courier has no widths", standard("TrueType", "Courier"), 65, 0},
        {"TrueType CourierNew,Bold", standard("TrueType", "CourierNew,Bold"), 65, 600},
        {"Helvetica A", standard("Type1", "Helvetica"), 65, 667},
        {"Helvetica space", standard("TrueType", "Helvetica"), 32, 278},
        {"Helvetica-Oblique uses Helvetica", standard("Type1", "Helvetica-Oblique"), 97, 556},
        {"Arial,Bold uses Helvetica-Bold", standard("TrueType", "Arial,Bold"), 65, 722},
        {"Times-Roman a", standard("Type1", "Times-Roman"), 97, 444},
        {"Times-Italic A", standard("Type1", "Times-Italic"), 65, 611},
        {"Courier-Oblique table", standard("Type1", "Courier-Oblique"), 97, 600},
        {"Symbol alpha", standard("Type1", "Symbol"), 0x61, 631},
        {"ZapfDingbats a1", standard("Type1", "ZapfDingbats"), 0x21, 974},
        {"subset name selects nothing", standard("Type1", "ABCDEF+Helvetica"), 65, 0},
        {"unassigned code in standard face", standard("Type1", "Helvetica"), 0x80, 0},
        {"Differences pick the standard width",
         [] {
             TDictPtr d = SimpleFont("Type1", "Helvetica");
             auto encoding = new TPDFDictionary();
             // Code 1 is named A here and gets A's width of 667, so the standard width is looked
             // up by glyph name after Differences is applied, not by code.
             encoding->Add("Differences", Array({1, "/A"}));
             d->Add("Encoding", encoding);
             return d;
         },
         1, 667},
        {"huge LastChar is cut",
         [] {
             TDictPtr d = SimpleFont("Type1", "Courier");
             // The largest int32 value: a table sized straight from it would take billions of
             // entries, and adding 1 to it overflows. Code 255 must still have its width after the
             // cut.
             d->Add("LastChar", 2147483647);
             return d;
         },
         255, 600},
        {"LastChar below FirstChar: no widths",
         [] {
             TDictPtr d = SimpleFont("Type1", "Courier");
             d->Add("FirstChar", 100);
             // The range is empty, and 100 taken from -2147483647 no longer fits in 32 bits. The
             // font must end up without widths and not with a huge wrapped count.
             d->Add("LastChar", -2147483647);
             return d;
         },
         100, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        // The temporary dictionary pointer is gone after this statement, so the calls below rely
        // on what the font itself copied or kept during Parse.
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, c.Make().Get());
        ASSERT_TRUE(font);
        EXPECT_DOUBLE_EQ(Advance(*font, {c.Code}), c.Width);
        // However wide the range in the dictionary, the table may not grow beyond one entry for
        // each 16-bit code.
        EXPECT_LE(font->GetWidths().size(), 65536u);
    }
}

// Covers the W array of CID fonts. Ranges are limited to CIDs 0 to 65535 at both ends: -5 to 2
// sets only CIDs 0, 1 and 2. A CID that W does not cover gets DW, or 1000 without a DW.
TEST(FontWidths, CompositeFonts)
{
    struct TCase {
        const char* Label;
        std::function<void(TPDFReaderDictionary&)> Fill;
        std::vector<std::pair<uint16_t, double>> Widths;
    };
    std::vector<TCase> cases = {
        {"both forms",
         [](TPDFReaderDictionary& d) {
             // The result is 1 [500 600] 10 20 300. The list form gives CID 1 the width 500 and
             // CID 2 the width 600, and the range form gives 300 to CIDs 10 to 20, both ends
             // included.
             auto w = Array({1});
             w->Add(Array({500, 600}));
             for (double v : {10, 20, 300})
                 w->Add(static_cast<int32_t>(v));
             d.Add("W", w);
         },
         {{0, 1000}, {1, 500}, {2, 600}, {3, 1000}, {10, 300}, {15, 300}, {20, 300}, {21, 1000}}},
        {"DW and a later range not replacing",
         [](TPDFReaderDictionary& d) {
             d.Add("DW", 700);
             // Both ranges contain CID 6. The first one sets 400 and the later 800 does not
             // replace it, so the order of entries in W matters.
             d.Add("W", Array({5, 6, 400, 6, 7, 800}));
         },
         {{4, 700}, {5, 400}, {6, 400}, {7, 800}}},
        {"absurd range is cut to 16-bit CIDs",
         [](TPDFReaderDictionary& d) { d.Add("W", Array({0, 4294967295.0, 500})); },
         {{0, 500}, {65535, 500}}},
        {"negative start",
         [](TPDFReaderDictionary& d) { d.Add("W", Array({-5, 2, 250})); },
         {{0, 250}, {2, 250}, {3, 1000}}},
        {"list past the last CID",
         [](TPDFReaderDictionary& d) {
             // 65535 is the last CID. The 10 belongs to it, while 20 and 30 would fall on 65536
             // and 65537 and have no CID to go to.
             auto w = Array({65535});
             w->Add(Array({10, 20, 30}));
             d.Add("W", w);
         },
         {{65535, 10}}},
        {"non-numbers in a list are skipped but counted",
         [](TPDFReaderDictionary& d) {
             auto w = Array({3});
             // The name still uses up CID 4, which falls back to 1000, so 300 lands on CID 5 and
             // not on CID 4.
             w->Add(Array({100, "/x", 300}));
             d.Add("W", w);
         },
         {{3, 100}, {4, 1000}, {5, 300}}},
        {"W not an array", [](TPDFReaderDictionary& d) { d.Add("W", Name("W")); }, {{1, 1000}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TDictPtr descendant = CIDFont();
        c.Fill(*descendant);
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, Type0Font(descendant).Get());
        ASSERT_TRUE(font);
        for (auto [cid, width] : c.Widths) {
            SCOPED_TRACE(cid);
            // Identity-H reads the high byte first, so CID 300 would be sent as 1, 44. Going
            // through Advance tests the splitting of codes together with the width lookup.
            EXPECT_DOUBLE_EQ(Advance(*font, {static_cast<uint8_t>(cid >> 8), static_cast<uint8_t>(cid)}), width);
        }
        EXPECT_LE(font->GetWidths().size(), 65536u);
    }
}

// Covers the metrics for vertical writing. DW2 holds the origin's y first and the displacement
// second, so [800 -1200] means y 800 and 1200 downwards. In W2 the displacement comes first,
// followed by the origin's x and y.
TEST(FontWidths, VerticalMetricsComeFromW2AndDW2)
{
    struct TCase {
        const char* Label;
        std::function<void(TPDFReaderDictionary&)> Fill;
        // CID, displacement, position vector.
        std::vector<std::tuple<uint16_t, double, double, double>> Metrics;
    };
    std::vector<TCase> cases = {
        // The position vector's x defaults to half the CID's width (W, else DW).
        {"defaults", [](TPDFReaderDictionary& d) { d.Add("W", Array({1, 1, 600})); },
         {{0, -1000, 500, 880}, {1, -1000, 300, 880}}},
        {"DW2", [](TPDFReaderDictionary& d) { d.Add("DW2", Array({800, -1200})); }, {{7, -1200, 500, 800}}},
        {"both forms of W2, the first entry of a CID kept",
         [](TPDFReaderDictionary& d) {
             auto w2 = Array({1});
             // Each CID in the list form takes three numbers, so these six describe CIDs 1 and 2.
             // The range added next covers CIDs 2 to 4, but CID 2 keeps its -700 from the list.
             w2->Add(Array({-500, 250, 600, -700, 300, 900}));
             for (int v : {2, 4, -800, 400, 700})
                 w2->Add(v);
             d.Add("W2", w2);
         },
         {{1, -500, 250, 600}, {2, -700, 300, 900}, {3, -800, 400, 700}, {4, -800, 400, 700}, {5, -1000, 500, 880}}},
        {"a group with a non-number in it is passed over",
         [](TPDFReaderDictionary& d) {
             auto w2 = Array({1});
             // The name spoils only the first group of three. CID 1 falls back to the defaults,
             // and the group still counts, so the second one goes to CID 2.
             w2->Add(Array({-500, "/x", 600, -700, 300, 900}));
             d.Add("W2", w2);
         },
         {{1, -1000, 500, 880}, {2, -700, 300, 900}}},
        {"a short DW2 and an absurd W2 range",
         [](TPDFReaderDictionary& d) {
             // One number is too few for DW2. The CIDs checked in this case are all covered by W2,
             // so the entry only has to leave those values and the parsing undisturbed.
             d.Add("DW2", Array({800}));
             d.Add("W2", Array({0, 4294967295.0, -900, 100, 800}));
         },
         {{0, -900, 100, 800}, {65535, -900, 100, 800}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TDictPtr descendant = CIDFont();
        c.Fill(*descendant);
        // The vertical metrics are read through a font with Identity-V, which is what makes
        // GetIsVertical true below.
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, Type0Font(descendant, Name("Identity-V")).Get());
        auto* composite = dynamic_cast<TPDFCompositeFont*>(font.Get());
        ASSERT_TRUE(composite);
        EXPECT_TRUE(composite->GetIsVertical());
        for (auto [cid, advance, x, y] : c.Metrics) {
            SCOPED_TRACE(cid);
            const TPDFVerticalMetrics metrics = composite->GetVerticalMetrics(cid);
            EXPECT_DOUBLE_EQ(metrics.Advance, advance);
            EXPECT_DOUBLE_EQ(metrics.OriginX, x);
            EXPECT_DOUBLE_EQ(metrics.OriginY, y);
        }
    }
}

TEST(FontPositions, VerticalWritingRunsDownTheColumn)
{
    // CID 1 moves 500 down, CID 2 the default 1000; at size 10, scaled by 2.
    TDictPtr descendant = CIDFont();
    auto w2 = Array({1});
    w2->Add(Array({-500, 500, 880}));
    descendant->Add("W2", w2);
    TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, Type0Font(descendant, Name("Identity-V")).Get());
    auto* composite = dynamic_cast<TPDFCompositeFont*>(font.Get());
    ASSERT_TRUE(composite);
    // There is one offset for each byte position plus one at the end. The 100 at index 2 stands
    // after the two bytes of CID 1, and the encoding reduces the list to 0, 100, 0.
    std::vector<double> offsets = {0, 0, 100, 0, 0};
    TPDFStringData data = font->GetEncoding()->GetStringData({0, 1, 0, 2}, offsets);
    std::vector<double> positions;
    // The adjustment 100 after CID 1 moves 1 down, the character spacing 1 brings each glyph
    // up; word spacing needs the single-byte code 32.
    composite->GetVerticalGlyphPositions(data, positions, 2, 3, 1, 10);
    // This is 10 and 28. Positions add up and grow down the column although the displacements in
    // W2 are negative. The word spacing of 3 shows up nowhere, because the codes have two bytes.
    EXPECT_EQ(positions, (std::vector<double>{2 * (5 + 1 - 1), 2 * (5 + 1 - 1 + 10 - 1)}));
}

// Pins what an encoding passes on to the font: the bytes of each code, one glyph number per code,
// and always one offset more than there are codes. The extra offset is the adjustment after the
// last glyph.
TEST(FontStringData, EncodingsSplitBytes)
{
    struct TCase {
        const char* Label;
        TPDFCustomEncodingPtr Encoding;
        std::vector<uint8_t> Bytes;
        std::vector<double> GlyphOffsets;
        std::vector<std::vector<uint8_t>> Codes;
        std::vector<uint16_t> Glyphs;
        std::vector<double> Offsets;
    };
    // With two-byte codes only the offsets at code boundaries survive: from 3, 0, 50, 0, 30 the
    // indexes 0, 2 and 4 give 3, 50, 30. The high byte comes first, so 0x12, 0x34 is glyph 0x1234.
    // A lone last byte forms no code and adds no offset.
    std::vector<TCase> cases = {
        {"simple, offsets copied", MakePDF<TPDFWinAnsiEncoding>(), {65, 32, 66}, {5, 0, -20, 40},
         {{65}, {32}, {66}}, {65, 32, 66}, {5, 0, -20, 40}},
        {"simple, no offsets", MakePDF<TPDFStandartEncoding>(), {1, 2}, {}, {{1}, {2}}, {1, 2}, {0, 0, 0}},
        {"simple, short offsets padded", MakePDF<TPDFStandartEncoding>(), {1, 2}, {7}, {{1}, {2}}, {1, 2}, {7, 0, 0}},
        {"identity pairs, trailing adjustment kept", MakePDF<TPDFHorizontalIdentityEncoding>(), {0, 1, 0x12, 0x34},
         {3, 0, 50, 0, 30}, {{0, 1}, {0x12, 0x34}}, {1, 0x1234}, {3, 50, 30}},
        {"identity, odd byte dropped", MakePDF<TPDFVerticalIdentityEncoding>(), {0, 1, 5}, {},
         {{0, 1}}, {1}, {0, 0}},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TPDFStringData data = c.Encoding->GetStringData(c.Bytes, c.GlyphOffsets);
        EXPECT_EQ(data.CharacterCodes, c.Codes);
        EXPECT_EQ(data.Glyphs, c.Glyphs);
        EXPECT_EQ(data.Offsets, c.Offsets);
    }
}

// Each position is the running end of a glyph, not its start. The offset behind a glyph is
// subtracted in thousandths of the size, and scaling multiplies the whole step, spacing included.
TEST(FontPositions, SimpleAndCompositeFonts)
{
    struct TCase {
        const char* Label;
        TDictPtr Dictionary;
        std::vector<uint8_t> Bytes;
        std::vector<double> GlyphOffsets;
        double Scaling, WordSpacing, CharacterSpacing, Size;
        std::vector<double> Positions;
    };
    TDictPtr composite = CIDFont();
    auto w = Array({1});
    w->Add(Array({500}));
    composite->Add("W", w);
    TDictPtr type3 = SimpleFont("Type3", nullptr);
    // A Type 3 width is multiplied by the first matrix entry and not by 0.001: 500 * 0.002 * 10 =
    // 10 for each glyph, hence the positions 10 and 20.
    type3->Add("FontMatrix", Array({0.002, 0, 0, 0.004, 0, 0}));
    type3->Add("FirstChar", 65);
    type3->Add("LastChar", 65);
    type3->Add("Widths", Array({500}));
    std::vector<TCase> cases = {
        // A: 1 + 10 * 0.667; space: 1 + 10 * (0.278 - 0.1) + 2; A again.
        {"Helvetica with word spacing", SimpleFont("Type1", "Helvetica"), {65, 32, 65}, {0, 0, 100, 0}, 1, 2, 1, 10,
         {7.67, 12.45, 20.12}},
        // Word spacing applies to single-byte codes only: the two-byte <0020> gets none.
        {"composite", Type0Font(composite), {0, 1, 0, 0x20}, {0, 0, 50, 0, 30}, 2, 3, 1, 10,
         // 2 * (1 + 0.01 * (500 - 50)); 2 * (1 + 0.01 * (1000 - 30))
         {11, 32.4}},
        {"Type 3 width factor", type3, {65, 65}, {}, 1, 0, 0, 10, {10, 20}},
    };
    for (TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, c.Dictionary.Get());
        ASSERT_TRUE(font);
        TPDFStringData data = font->GetEncoding()->GetStringData(c.Bytes, c.GlyphOffsets);
        std::vector<double> positions;
        font->GetGlyphPositions(data, positions, c.Scaling, c.WordSpacing, c.CharacterSpacing, c.Size);
        // The sizes have to agree before the loop, because it indexes both vectors with the same
        // i.
        ASSERT_EQ(positions.size(), c.Positions.size());
        // Compared with a tolerance, since sums of steps such as 0.667 * 10 are not exact in
        // binary.
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR(positions[i], c.Positions[i], 1e-9) << i;
    }
}

TEST(FontType3, MatrixAndProcedures)
{
    TDictPtr d = SimpleFont("Type3", nullptr);
    d->Add("FontMatrix", Array({0.002, 0, 0, 0.004, 0, 0}));
    // The corners are given in reverse order. The expected box has them sorted: left -5, top 20,
    // right 10, bottom -30.
    d->Add("FontBBox", Array({10, 20, -5, -30}));
    auto procs = new TPDFDictionary();
    procs->Add("square", Stream("0 0 m 10 0 l 10 10 l f"));
    // A procedure that is not a stream must be reported as null, without disturbing its neighbour
    // "square".
    procs->Add("notAStream", 5);
    d->Add("CharProcs", procs);
    TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, d.Get());
    auto* type3 = dynamic_cast<TPDFType3Font*>(font.Get());
    ASSERT_TRUE(type3);
    EXPECT_DOUBLE_EQ(type3->GetWidthFactor(), 0.002);
    EXPECT_DOUBLE_EQ(type3->GetHeightFactor(), 0.004);
    EXPECT_EQ(type3->FFontBBox, (TRectF{-5, 20, 10, -30}));
    TPDFCommandListPtr square = PDFGetGlyphProcedure(*type3, "square");
    ASSERT_TRUE(square);
    // Four operators, m, l, l and f, give four commands. The numbers before them are operands and
    // are not counted.
    EXPECT_EQ(square->Count(), 4);
    // Asking again must give the same list, so the parsed procedure is kept and not built anew for
    // each glyph drawn.
    EXPECT_EQ(PDFGetGlyphProcedure(*type3, "square"), square);
    EXPECT_FALSE(PDFGetGlyphProcedure(*type3, "notAStream"));

    // A matrix with a name in it keeps the thousandth scale.
    TDictPtr broken = SimpleFont("Type3", nullptr);
    // The name stands in the fourth place, yet the valid 0.002 in the first is given up too: the
    // matrix is used as a whole or not at all.
    broken->Add("FontMatrix", Array({0.002, 0, 0, "/x", 0, 0}));
    TPDFCustomFontPtr fallback = TPDFCustomFont::Parse(nullptr, broken.Get());
    ASSERT_TRUE(fallback);
    EXPECT_DOUBLE_EQ(fallback->GetWidthFactor(), 0.001);
}

TEST(FontDescriptor, MetricsAndStyle)
{
    TDictPtr d = SimpleFont("TrueType", "Foo");
    auto descriptor = new TPDFDictionary();
    // An ascent of 0 makes the ascent and descent pair invalid. The actual values then come from
    // FontBBox, 900 and -250, which gives the height 900 + 250 = 1150 and leaves the Descent of
    // -200 unused.
    descriptor->Add("Ascent", 0);
    descriptor->Add("Descent", -200);
    descriptor->Add("FontBBox", Array({-100, 900, 1000, -250}));
    descriptor->Add("Flags", 0x40000 | 2 | 8);
    descriptor->Add("ItalicAngle", -12);
    // Far more than a 16-bit signed field can hold. The value is expected to stop at 32767 and not
    // to wrap around.
    descriptor->Add("CapHeight", 100000);
    descriptor->Add("FontWeight", Name("Italic"));
    descriptor->Add("FontStretch", Name("Condensed"));
    d->Add("FontDescriptor", descriptor);
    TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, d.Get());
    ASSERT_TRUE(font);
    // A plain reference holds no count of its own, so font has to stay in scope while metrics is
    // read.
    const TPDFFontDescriptor& metrics = *font->GetFontDescriptor();
    EXPECT_EQ(metrics.FFontBBox, (TRectF{-100, 900, 1000, -250}));
    EXPECT_FALSE(metrics.GetIsMetricsValid());
    EXPECT_DOUBLE_EQ(metrics.GetActualAscent(), 900);
    EXPECT_DOUBLE_EQ(metrics.GetActualDescent(), -250);
    EXPECT_DOUBLE_EQ(metrics.GetHeight(), 1150);
    EXPECT_EQ(metrics.FCapHeight, 32767);
    EXPECT_EQ(metrics.FFontStretch, fsCondensed);
    EXPECT_TRUE(metrics.FFlags & PDFFontFlagItalic);
    EXPECT_EQ(font->GetWeight(), 700);
    EXPECT_TRUE(font->GetItalic());
    EXPECT_EQ(font->GetPitchAndFamily(), 2 | 0x10 | 0x40);

    // A Type 1 standard face without a descriptor borrows the published one.
    TPDFCustomFontPtr helvetica = TPDFCustomFont::Parse(nullptr, SimpleFont("Type1", "Arial").Get());
    ASSERT_TRUE(helvetica);
    // Arial is treated as an alias of Helvetica for the descriptor as well as for the widths.
    const TPDFFontDescriptor& standard = *helvetica->GetFontDescriptor();
    EXPECT_DOUBLE_EQ(standard.FAscent, 718);
    EXPECT_DOUBLE_EQ(standard.FDescent, -207);
    EXPECT_EQ(standard.FFlags, 0x20020u);
    EXPECT_EQ(standard.FFontBBox, (TRectF{-166, 931, 1000, -225}));
    EXPECT_EQ(helvetica->GetWeight(), 400);
    // A TrueType font keeps the zero descriptor.
    TPDFCustomFontPtr trueType = TPDFCustomFont::Parse(nullptr, SimpleFont("TrueType", "Arial").Get());
    ASSERT_TRUE(trueType);
    // Weight 0 comes from that zero descriptor, against 400 for the Type 1 font of the same name
    // above.
    EXPECT_EQ(trueType->GetWeight(), 0);
}

// Each case damages one or more entries of an otherwise usable font. Parse must still return a
// font with an encoding, and the damaged entry must act as if it were absent.
TEST(FontBroken, DamagedEntriesFallBack)
{
    struct TCase {
        const char* Label;
        std::function<TDictPtr()> Make;
    };
    std::vector<TCase> cases = {
        {"Widths a name", [] { TDictPtr d = SimpleFont("Type1", "Helvetica"); d->Add("Widths", Name("x")); return d; }},
        {"FirstChar a string", [] { TDictPtr d = SimpleFont("Type1", "Helvetica"); d->Add("FirstChar", "abc"); return d; }},
        {"Encoding a number", [] { TDictPtr d = SimpleFont("Type1", "Helvetica"); d->Add("Encoding", 5); return d; }},
        {"FontDescriptor a number", [] { TDictPtr d = SimpleFont("TrueType", "X"); d->Add("FontDescriptor", 5); return d; }},
        {"FontBBox too short",
         [] {
             TDictPtr d = SimpleFont("TrueType", "X");
             auto descriptor = new TPDFDictionary();
             descriptor->Add("FontBBox", Array({1, 2}));
             // A number where a stream is expected: no font program may come from it.
             descriptor->Add("FontFile2", 3);
             d->Add("FontDescriptor", descriptor);
             return d;
         }},
        {"Type 1 program without lengths",
         [] {
             TDictPtr d = SimpleFont("Type1", "X");
             auto descriptor = new TPDFDictionary();
             // The stream has data but none of the length entries that divide a Type 1 program
             // into its sections, so the font has to go on as not embedded.
             descriptor->Add("FontFile", Stream("%!PS-AdobeFont"));
             d->Add("FontDescriptor", descriptor);
             return d;
         }},
        {"TrueType with an unknown FontFile3",
         [] {
             TDictPtr d = SimpleFont("TrueType", "X");
             auto descriptor = new TPDFDictionary();
             auto program = Stream("data");
             // This subtype does not belong to a TrueType font, so the program is not taken over
             // and the font keeps its plain name for registration.
             program->GetDictionary()->Add("Subtype", Name("CIDFontType0C"));
             descriptor->Add("FontFile3", program);
             d->Add("FontDescriptor", descriptor);
             return d;
         }},
        {"Differences of odd things",
         [] {
             TDictPtr d = SimpleFont("Type1", "X");
             auto encoding = new TPDFDictionary();
             // Start codes far out of range and one with a fraction. No glyph name is checked,
             // only that parsing and the later calls get through.
             encoding->Add("Differences", Array({-4000000000.0, "/a", 1e300, "/b", 3.5, "/c"}));
             d->Add("Encoding", encoding);
             return d;
         }},
        {"CIDToGIDMap odd length",
         [] {
             TDictPtr descendant = CIDFont();
             // Three bytes cannot be a list of two-byte entries. The whole map is dropped,
             // including the complete first pair, and FCIDToGIDMap is expected to be empty.
             descendant->Add("CIDToGIDMap", Stream(std::string("\0\5\0", 3)));
             descendant->Add("DW", Name("x"));
             // A string is neither a CMap name nor a stream, yet the font must still come out with
             // an encoding.
             return Type0Font(descendant, new TPDFString("x"));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, c.Make().Get());
        ASSERT_TRUE(font);
        ASSERT_TRUE(font->GetEncoding());
        // A font without a usable program registers under its base name. With a program it would
        // use its ID, as the composite glyph test below shows.
        EXPECT_TRUE(font->GetRegistrationName() == font->GetBaseFontName());
        std::vector<uint16_t> glyphs = {1, 2};
        // The glyph values afterwards are not compared. The call is here to show that it works on
        // a font with damaged entries.
        font->UpdateGlyphs(glyphs);
        if (auto* composite = dynamic_cast<TPDFCompositeFont*>(font.Get())) {
            EXPECT_TRUE(composite->FCIDToGIDMap.empty());
            EXPECT_EQ(composite->FDefaultWidth, 1000);
        }
    }
}

TEST(FontGlyphs, CompositeGlyphMapAndPrograms)
{
    TDictPtr descendant = CIDFont();
    // Two bytes for each CID, high byte first: 0, 5 maps CID 0 to glyph 5, and 1, 7 maps CID 1 to
    // glyph 0x107. The length 4 is given because the first byte is zero.
    descendant->Add("CIDToGIDMap", Stream(std::string("\0\5\1\7", 4)));
    auto descriptor = new TPDFDictionary();
    descriptor->Add("FontFile2", Stream("truetype"));
    descendant->Add("FontDescriptor", descriptor);
    TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, Type0Font(descendant).Get());
    auto* composite = dynamic_cast<TPDFCIDType2Font*>(font.Get());
    ASSERT_TRUE(composite);
    std::vector<uint16_t> glyphs = {0, 1, 2};
    composite->UpdateGlyphs(glyphs);
    // CID 2 lies behind the end of the map and becomes glyph 0. It does not keep its own number.
    EXPECT_EQ(glyphs, (std::vector<uint16_t>{5, 0x107, 0}));
    EXPECT_EQ(composite->FFontFileData, "truetype");
    // An embedded program registers under the font's ID, so two fonts with the same base name but
    // different programs do not share a registration.
    EXPECT_EQ(composite->GetRegistrationName(), composite->GetID());
    EXPECT_TRUE(composite->GetUseGlyphIndexes());
    // The descriptor has no FontName, so the name is filled in from BaseFont.
    EXPECT_EQ(composite->GetFontDescriptor()->FFontName, "Ming");
    EXPECT_EQ(composite->GetWeight(), 400);
}

// Pins how UpdateGlyphs turns TrueType codes into characters. The code is first mapped through its
// glyph name where the flags and encoding allow it; a symbolic font with an embedded program then
// has codes from 0x20 up moved by 0xF000. Code 0x41 becomes 0xF041, while 0x1F stays as it is.
TEST(FontGlyphs, TrueTypeCodesToUnicode)
{
    struct TCase {
        const char* Label;
        uint32_t Flags;
        bool Embedded;
        uint16_t Code;
        uint16_t Expected;
    };
    // In the last case 0x80 is first mapped to 0x20AC and then moved. The sum 0x110AC does not fit
    // in 16 bits, so the expected value is 0x10AC.
    const TCase cases[] = {
        {"plain font maps names", 0x20, false, 0x80, 0x20AC},
        {"unnamed code stays", 0x20, false, 0x81, 0x81},
        {"symbolic WinAnsi without program maps names", 4, false, 0x41, 0x41},
        {"symbolic with program moves into symbol area", 4, true, 0x41, 0xF041},
        {"symbolic keeps control codes", 4, true, 0x1F, 0x1F},
        {"symbolic and nonsymbolic maps, then moves", 4 | 0x20, true, 0x80, static_cast<uint16_t>(0x20AC + 0xF000)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Label);
        TDictPtr d = SimpleFont("TrueType", "X");
        d->Add("Encoding", Name("WinAnsiEncoding"));
        auto descriptor = new TPDFDictionary();
        descriptor->Add("Flags", static_cast<int32_t>(c.Flags));
        // The stream's content is no real font. Its presence alone makes the font count as
        // embedded for this mapping.
        if (c.Embedded)
            descriptor->Add("FontFile2", Stream("ttf"));
        d->Add("FontDescriptor", descriptor);
        TPDFCustomFontPtr font = TPDFCustomFont::Parse(nullptr, d.Get());
        ASSERT_TRUE(font);
        std::vector<uint16_t> glyphs = {c.Code};
        font->UpdateGlyphs(glyphs);
        EXPECT_EQ(glyphs[0], c.Expected);
    }
}

// Names are found in the glyph list or read as hexadecimal after "uni" or "u". The result has 16
// bits, so u1F600 is refused and not cut down to 0xF600.
TEST(FontGlyphNames, Unicode)
{
    struct TCase {
        const char* Name;
        bool Known;
        uint16_t Unicode;
    };
    const TCase cases[] = {
        {"A", true, 0x41}, {"Euro", true, 0x20AC}, {"alpha", true, 0x3B1}, {"uni20AC", true, 0x20AC},
        {"u00E9", true, 0xE9}, {"u1F600", false, 0}, {"uniXYZW", false, 0}, {"bogus", false, 0}, {"", false, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        uint16_t unicode = 0;
        EXPECT_EQ(PDFGlyphNameToUnicode(c.Name, unicode), c.Known);
        // For an unknown name only the false result is checked, and the output value is left open.
        if (c.Known) {
            EXPECT_EQ(unicode, c.Unicode);
        }
    }
}

TEST(FontSubstitute, MissingFontGetsEmptyTrueType)
{
    TPDFCommandList commands;
    // No resources are passed, so neither F1 nor F2 can be found and both commands have to get a
    // substitute font.
    TPDFCommandStreamParser::Parse(nullptr, "/F1 12 Tf /F2 9 Tf", nullptr, commands);
    ASSERT_EQ(commands.Count(), 2);
    auto* first = dynamic_cast<TPDFSetTextFontCommand*>(commands.Items(0));
    auto* second = dynamic_cast<TPDFSetTextFontCommand*>(commands.Items(1));
    ASSERT_TRUE(first && second);
    auto* font = dynamic_cast<TPDFTrueTypeFont*>(first->FFont.Get());
    ASSERT_TRUE(font);
    // Each command gets its own substitute, so a change to one cannot reach the other.
    EXPECT_NE(first->FFont.Get(), second->FFont.Get());
    EXPECT_FALSE(font->GetDictionary());
    EXPECT_TRUE(font->GetWidths().empty());
    ASSERT_TRUE(font->GetEncoding());
    // 0 and not -1: the substitute has no widths, but the code still goes through its encoding and
    // gives one position.
    EXPECT_DOUBLE_EQ(Advance(*font, {65}), 0);
    std::string written;
    first->Write(written, nullptr);
    // The command writes the font name it was read with, F1, although no dictionary stands behind
    // the font, so saving does not lose the reference.
    EXPECT_EQ(written, "/F1 12 Tf\n");
}

} // namespace
} // namespace quillan
