#include "pdf/content/PageTestFile.h"

#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fontfiles/FontFile.h"
#include "pdf/fonts/PDFFontDataStorage.h"
#include "pdf/fonts/PDFFontRegistrators.h"
#include "pdf/fonts/PDFType1FontFileCreator.h"
#include "pdf/fontfiles/Type1FontEncryption.h"
#include "pdf/common/PDFExceptions.h"
#include "platform/PDFFontRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

const char* const DejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const NimbusSansFile = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
const char* const DingbatsCloneFile = "/usr/share/fonts/opentype/urw-base35/D050000L.otf";

// A file that cannot be opened yields an empty string and no error, because inserting from a
// closed buffer adds nothing. Callers use this as their test for a missing font.
std::string ReadFile(const char* fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    std::stringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// A page showing text in font F1 (object 10) with its descriptor (11) and, when a program is
// given, that program as stream 12.
TTestPage FontPage(const std::string& font, const std::string& descriptor, const std::string& programKey = {},
                   const std::string& programDictionary = {}, const std::string& program = {},
                   const std::string& text = "BT /F1 80 Tf 10 60 Td (Hag) Tj ET")
{
    // The font dictionary must arrive without its closing brackets and the descriptor without
    // either pair, since both are completed here once the references between objects 10, 11 and 12
    // are known.
    TTestPage page(text, "<</Font <</F1 10 0 R>>>>");
    std::string fullDescriptor = "<</Type /FontDescriptor " + descriptor;
    // Without a key there is no stream 12 and no reference to it, so the font has no embedded
    // program and must be substituted.
    if (!programKey.empty()) {
        fullDescriptor += " /" + programKey + " 12 0 R";
        page.Streams.emplace_back(12, programDictionary, program);
    }
    page.Objects = {{10, font + " /FontDescriptor 11 0 R>>"}, {11, fullDescriptor + ">>"}};
    return page;
}

// One page of a document, rendered, with the document kept open.
struct TRendered {
    std::unique_ptr<TPDFDocument> Document = std::make_unique<TPDFDocument>();
    std::shared_ptr<TCanvasBitmap> Bitmap;

    // At 72 dots per inch one PDF point is one pixel, so sizes in the page content can be compared
    // directly with pixel counts.
    explicit TRendered(const TTestPage& page)
    {
        Document->Load(MakeFile(page));
        Bitmap = PDFRenderPage(*Document->GetPages()->GetPage(0), 72);
    }

    // Belongs to the document's repository, so it must not be used once Document has been reset.
    TPDFFontDataStorage* Storage() const { return TPDFFontDataStorage::GetInstance(Document->GetRepository()); }
    // Fonts are stored under the object number of their dictionary, 10 on the pages made by
    // FontPage. The result is null when rendering stored no such font. It is a counted reference,
    // and tests that close the document drop theirs first.
    TPDFCustomFontPtr Font(int32_t number = 10) const
    {
        TPDFCustomFontPtr font;
        Storage()->TryGetValue(number, font);
        return font;
    }
    // Reads the red channel alone, which is enough for black text on a white page. The halfway
    // limit decides for the grey pixels at smoothed edges.
    bool IsInk(int x, int y) const { return Bitmap->GetPixel(x, y).R < 128; }
    int Ink() const { return InkIn(0, Bitmap->GetWidth()); }
    // The column at right is not counted, so neighbouring ranges such as 0 to 50 and 50 to 100
    // share no pixel.
    int InkIn(int left, int right) const
    {
        int count = 0;
        for (int y = 0; y < Bitmap->GetHeight(); ++y)
            for (int x = left; x < right; ++x)
                count += IsInk(x, y) ? 1 : 0;
        return count;
    }
    // Rows with ink between the columns.
    int InkHeight(int left, int right) const
    {
        // A row counts once however many dark pixels it has, so for a solid bar the result is its
        // height in pixels.
        int rows = 0;
        for (int y = 0; y < Bitmap->GetHeight(); ++y) {
            bool ink = false;
            for (int x = left; x < right && !ink; ++x)
                ink = IsInk(x, y);
            rows += ink ? 1 : 0;
        }
        return rows;
    }
    // Walks this page's size and reads the other page at the same positions, so both must be the
    // same size.
    int Difference(const TRendered& other) const
    {
        int count = 0;
        for (int y = 0; y < Bitmap->GetHeight(); ++y)
            for (int x = 0; x < Bitmap->GetWidth(); ++x)
                count += IsInk(x, y) != other.IsInk(x, y) ? 1 : 0;
        return count;
    }
};

bool IsRegistrationName(const std::string& name)
{
    // The shape a registration name must have: exactly 31 characters, digits or capital letters A
    // to F. It tells a registered program from a substitute, which carries a readable family name.
    return name.size() == 31 &&
           std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(c) || (c >= 'A' && c <= 'F'); });
}

TEST(FontRealisation, EmbeddedTrueTypeIsRegisteredUnderItsOwnName)
{
    const std::string program = ReadFile(DejaVuSansFile);
    if (program.empty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    // Named as a family that substitution would draw quite differently.
    const std::string font = "<</Type /Font /Subtype /TrueType /BaseFont /ABCDEF+Courier /Encoding /WinAnsiEncoding";
    const std::string descriptor = "/Flags 32 /FontBBox [-1021 -463 1793 1232] /Ascent 760 /Descent -240";
    // The stream is stored without a filter, so its length in the file and the length of the font
    // program are the same number.
    const std::string length = std::to_string(program.size());
    TRendered embedded(FontPage(font, descriptor, "FontFile2", "<</Length " + length + " /Length1 " + length + ">>",
                                program));

    TPDFCustomFontPtr parsed = embedded.Font();
    ASSERT_TRUE(parsed);
    // Rendering has registered the font already. Asking again is how the test gets hold of the
    // answer the page was drawn with.
    const TPDFFontRegistrationData answer = embedded.Storage()->Add(parsed.Get());
    EXPECT_TRUE(answer.UseEmbeddedEncoding);
    EXPECT_EQ(answer.Name, parsed->GetID());
    EXPECT_TRUE(IsRegistrationName(answer.Name)) << answer.Name;
    ASSERT_NE(answer.Registrator, nullptr);

    // The registered file is named after the font and looked up through a Microsoft
    // Unicode format 4 subtable.
    TFontFile patched(parsed->GetTrueTypeFontFileData());
    ASSERT_TRUE(patched.GetNameTable() && patched.GetCMapTable());
    EXPECT_EQ(patched.GetNameTable()->FFamilyName, answer.Name);
    bool unicodeFormat4 = false;
    // One matching subtable is enough, wherever it stands in the table.
    for (const auto& subtable : patched.GetCMapTable()->FCMapTables)
        unicodeFormat4 = unicodeFormat4 || (subtable->FPlatformId == 3 && subtable->FEncodingId == 1 &&
                                            subtable->GetFormat() == 4);
    EXPECT_TRUE(unicodeFormat4);

    // The glyphs drawn are the program's own: those of the installed DejaVu Sans, not the
    // substitute a Courier would get.
    TRendered installed(FontPage("<</Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /Encoding /WinAnsiEncoding",
                                 descriptor));
    TRendered courier(FontPage("<</Type /Font /Subtype /TrueType /BaseFont /Courier /Encoding /WinAnsiEncoding",
                               descriptor));
    // The limits below are shares of the ink, so there must be a fair amount of it. With 1000 dark
    // pixels, fewer than 20 may differ from the installed font and more than 200 must differ from
    // Courier.
    ASSERT_GT(embedded.Ink(), 500);
    EXPECT_LT(embedded.Difference(installed), embedded.Ink() / 50);
    EXPECT_GT(embedded.Difference(courier), embedded.Ink() / 5);

    // Closing the document unregisters the face: the name no longer finds it.
    std::shared_ptr<TFontFace> face = TCanvasFontRegistry::Instance().FindFace(answer.Name, 400, false);
    // The local reference goes first so that the document holds the last claim on the font when it
    // closes.
    parsed = nullptr;
    embedded.Document.reset();
    // Compared with the old face rather than with null, because a lookup may answer an unknown
    // name with some other face. Holding the old one in face also keeps its address from being
    // used again for a new object.
    EXPECT_NE(TCanvasFontRegistry::Instance().FindFace(answer.Name, 400, false), face);
}

TEST(FontRealisation, OneRegistrationPerFontDictionary)
{
    const std::string program = ReadFile(DejaVuSansFile);
    if (program.empty())
        GTEST_SKIP() << "DejaVu Sans is not installed";
    // Two pages, each naming the font dictionary twice.
    test::TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R 5 0 R] /Count 2>>");
    // F1 and F2 name the same object 10, so a storage keyed by resource name instead of by
    // dictionary would register the program twice.
    const std::string resources = "/Resources <</Font <</F1 10 0 R /F2 10 0 R>>>>";
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R " + resources + ">>");
    file.AddStream(4, "<<>>", "BT /F1 40 Tf 10 60 Td (Ha) Tj /F2 40 Tf (g) Tj ET");
    file.AddObject(5, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 6 0 R " + resources + ">>");
    file.AddStream(6, "<<>>", "BT /F2 40 Tf 10 60 Td (Ha) Tj ET");
    file.AddObject(10, "<</Type /Font /Subtype /TrueType /BaseFont /DejaVuSans /FontDescriptor 11 0 R>>");
    file.AddObject(11, "<</Type /FontDescriptor /Flags 32 /FontFile2 12 0 R>>");
    file.AddStream(12, "<<>>", program);
    file.AddXrefTable("/Size 13 /Root 1 0 R");
    TPDFDocument document;
    document.Load(file.Data());
    TPDFFontDataStorage* storage = TPDFFontDataStorage::GetInstance(document.GetRepository());

    // The first page must be rendered and asked before the second, so that the second rendering
    // meets a font that is already registered.
    PDFRenderPage(*document.GetPages()->GetPage(0), 72);
    TPDFCustomFontPtr first;
    ASSERT_TRUE(storage->TryGetValue(10, first));
    const TPDFFontRegistrationData firstAnswer = storage->Add(first.Get());
    PDFRenderPage(*document.GetPages()->GetPage(1), 72);
    TPDFCustomFontPtr second;
    ASSERT_TRUE(storage->TryGetValue(10, second));
    // The same font object must come back, not an equal one parsed anew for the second page.
    EXPECT_EQ(first, second);
    const TPDFFontRegistrationData secondAnswer = storage->Add(second.Get());
    ASSERT_NE(firstAnswer.Registrator, nullptr);
    EXPECT_EQ(secondAnswer.Registrator, firstAnswer.Registrator);
    EXPECT_EQ(secondAnswer.Name, firstAnswer.Name);
}

TEST(FontRealisation, UnusableProgramsFallBackToSubstitutes)
{
    const struct {
        const char* Label;
        // A std::string and not a character pointer, because some programs contain zero bytes.
        // Those are built with an explicit length, as a literal alone would end at its first zero.
        std::string Program;
    } cases[] = {
        {"not a font", "truetype"},
        {"directory of many tables and nothing else", std::string("\0\1\0\0\x7F\xFF", 6) + std::string(64, '\xEE')},
        {"OpenType header only", "OTTO" + std::string(20, '\0')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        TRendered page(FontPage("<</Type /Font /Subtype /TrueType /BaseFont /Qzxv-Bold", "/Flags 32", "FontFile2",
                                "<<>>", c.Program));
        TPDFCustomFontPtr font = page.Font();
        ASSERT_TRUE(font);
        // Unusable data must come out as empty, which is what sends the storage on to a
        // substitute.
        EXPECT_TRUE(font->GetTrueTypeFontFileData().empty());
        const TPDFFontRegistrationData answer = page.Storage()->Add(font.Get());
        EXPECT_FALSE(answer.UseEmbeddedEncoding);
        EXPECT_EQ(answer.Registrator, nullptr);
        // The style word leaves the name and turns into a weight: "Qzxv-Bold" gives the family
        // "Qzxv" and 700.
        EXPECT_EQ(answer.Name, "Qzxv");
        EXPECT_EQ(answer.Weight, 700);
        EXPECT_GT(page.Ink(), 100) << "the substitute draws the text";
    }
}

// A font read from a document of its own, which the result keeps open.
struct TParsedFont {
    // Declared before Font so that it is destroyed after it, since members go in reverse order and
    // the font was read from this document.
    std::unique_ptr<TPDFDocument> Document = std::make_unique<TPDFDocument>();
    TPDFCustomFontPtr Font;
    // Does not check for null, so test the result with the bool conversion before using it.
    TPDFCustomFont* operator->() const { return Font.Get(); }
    TPDFCustomFont& operator*() const { return *Font; }
    explicit operator bool() const { return Font != nullptr; }
};

TParsedFont ParseFont(const std::string& subtype, const std::string& baseFont, const std::string& descriptor = {})
{
    // The page is empty and never rendered. The font is resolved and parsed by hand, so nothing
    // gets registered with the platform.
    TTestPage page("", "<<>>");
    std::string font = "<</Type /Font /Subtype /" + subtype + " /BaseFont /" + baseFont;
    if (!descriptor.empty()) {
        font += " /FontDescriptor 11 0 R";
        page.Objects.emplace_back(11, "<</Type /FontDescriptor " + descriptor + ">>");
    }
    page.Objects.emplace_back(10, font + ">>");
    TParsedFont parsed;
    parsed.Document->Load(MakeFile(page));
    // Resolving by number gives a general object. If it were no dictionary, the cast would pass
    // null on to Parse.
    TPDFBasePtr dictionary = parsed.Document->GetRepository()->ResolveObject(10);
    parsed.Font = TPDFCustomFont::Parse(nullptr, dynamic_cast<TPDFReaderDictionary*>(dictionary.Get()));
    return parsed;
}

TEST(FontRealisation, SubstitutesByFamilyAndStyle)
{
    const TFontFamilyInfos infos({"Arial", "Arial Black", "Liberation Serif"});
    auto keepSymbol = [](std::string_view family) { return family != "symbol"; };
    const struct {
        const char* BaseFont;
        const char* Descriptor;
        std::string Name;
        int32_t Weight;
        bool Italic;
        float WidthFactor;
    } cases[] = {
        {"Arial,BoldItalic", "/Flags 32", "arial", 700, true, 0},
        {"Arial-Black", "/Flags 32", "Arial Black", 400, false, 0},
        {"LiberationSerif-Italic", "/Flags 34 /FontWeight 300", "liberationserif", 300, true, 0},
        {"Helvetica-Oblique", "/Flags 32", "Arial", 400, true, 0},
        {"Arial", "/Flags 262176", "arial", 700, false, 0}, // force bold
        {"Symbol", "/Flags 4", "Symbol", 400, false, 0},
        // Not installed: the base name without style words, and its average width over its
        // height (500 / 1000).
        {"Qzxv-BoldItalic", "/Flags 32 /AvgWidth 500 /FontBBox [0 -200 1000 800]", "Qzxv", 700, true, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.BaseFont);
        TParsedFont font = ParseFont("TrueType", c.BaseFont, c.Descriptor);
        ASSERT_TRUE(font);
        const TPDFFontRegistratorParameters parameters = PDFGetSubstituteFontParameters(*font, infos, keepSymbol);
        EXPECT_EQ(parameters.Name, c.Name);
        EXPECT_EQ(parameters.Weight, c.Weight);
        EXPECT_EQ(parameters.IsItalic, c.Italic);
        EXPECT_FLOAT_EQ(parameters.WidthFactor, c.WidthFactor);
    }
    // With the PostScript clones installed, the standard families are drawn with them; names
    // of the Windows families keep those.
    const TFontFamilyInfos clones({"Arial", "Courier New", "Nimbus Sans", "Nimbus Mono PS", "Nimbus Roman"});
    const struct {
        const char* BaseFont;
        std::string Name;
        int32_t Weight;
    } standard[] = {
        {"Helvetica", "Nimbus Sans", 400},    {"Courier-Bold", "Nimbus Mono PS", 700},
        {"Times-Italic", "Nimbus Roman", 400}, {"ArialMT", "Arial", 400},
        {"CourierNew", "Courier New", 400},
    };
    for (const auto& c : standard) {
        SCOPED_TRACE(c.BaseFont);
        TParsedFont font = ParseFont("Type1", c.BaseFont, "/Flags 32");
        ASSERT_TRUE(font);
        const TPDFFontRegistratorParameters parameters = PDFGetSubstituteFontParameters(*font, clones, keepSymbol);
        EXPECT_EQ(TFontFamilyInfos::Normalize(parameters.Name), TFontFamilyInfos::Normalize(c.Name));
        EXPECT_EQ(parameters.Weight, c.Weight);
    }
    // Through the storage: a TrueType "Symbol" keeps its name, whatever is installed.
    TParsedFont symbol = ParseFont("TrueType", "Symbol", "/Flags 4");
    EXPECT_EQ(TPDFFontDataStorage::CreateSubstituteFontData(*symbol).Name, "Symbol");
    TParsedFont type3 = ParseFont("Type3", "Glyphs");
    ASSERT_TRUE(type3);
    EXPECT_TRUE(TPDFFontDataStorage::CreateSubstituteFontData(*type3).IsType3Font);
}

// A Type 1 charstring number.
std::string CharStringNumber(int value)
{
    // Small values take one byte, the value plus 139. Larger ones take two: for 500 the magnitude
    // is 392, the first byte 247 + 1 = 248 and the second 392 - 256 = 136. Negative values start
    // from 251 instead. This form reaches 1131 either way, and the glyphs here stay well within
    // it.
    if (value >= -107 && value <= 107)
        return std::string(1, static_cast<char>(value + 139));
    const int magnitude = std::abs(value) - 108;
    const int first = (value > 0 ? 247 : 251) + magnitude / 256;
    return {static_cast<char>(first), static_cast<char>(magnitude % 256)};
}

// A glyph 500 units wide: a bar 100 units wide and height units tall.
std::string BarGlyph(int height)
{
    // The operands come before their operator, as in any charstring. The bar starts 50 units in
    // and ends at 150, which leaves white space on both sides within the advance of 500. Height 0
    // gives an outline without area, which suits .notdef.
    std::string glyph = CharStringNumber(0) + CharStringNumber(500) + "\x0D";   // hsbw
    glyph += CharStringNumber(50) + CharStringNumber(0) + "\x15";              // rmoveto
    glyph += CharStringNumber(100) + CharStringNumber(0) + "\x05";             // rlineto
    glyph += CharStringNumber(0) + CharStringNumber(height) + "\x05";          // rlineto
    glyph += CharStringNumber(-100) + CharStringNumber(0) + "\x05";            // rlineto
    return glyph + "\x09\x0E";                                                 // closepath endchar
}

std::string ToHex(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The casts matter because char may be signed: a byte above 127 would otherwise shift to a
        // negative index.
        text += digits[static_cast<uint8_t>(bytes[i]) >> 4];
        text += digits[static_cast<uint8_t>(bytes[i]) & 15];
        // Breaks the line after 32 bytes, which is 64 digits.
        if (i % 32 == 31)
            text += '\n';
    }
    return text;
}

// A Type 1 program of bar glyphs (name, height) in the given CharStrings order, with its
// encrypted part as hexadecimal text. clearLength receives the clear text's length.
std::string Type1Program(const std::vector<std::pair<std::string, int>>& glyphs, size_t& clearLength)
{
    // The clear text ends with the line break after eexec, so its length is exactly where the
    // encrypted part starts.
    const std::string clearText = "%!PS-AdobeFont-1.0: Bars 001\n12 dict begin\n/FontName /Bars def\n"
                                  "/FontType 1 def\n/PaintType 0 def\n/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n"
                                  "/FontBBox {0 0 600 1000} readonly def\n/Encoding StandardEncoding def\n"
                                  "currentdict end\ncurrentfile eexec\n";
    // The lenIV value of 4 must equal the count passed to PDFType1EncryptCharString below, since
    // it tells a reader how many leading bytes of a decrypted charstring to discard.
    std::string secret = "dup /Private 8 dict dup begin\n/RD{string currentfile exch readstring pop}executeonly def\n"
                         "/ND{noaccess def}executeonly def\n/NP{noaccess put}executeonly def\n/lenIV 4 def\n"
                         "/MinFeature{16 16}def\n/password 5839 def\n/BlueValues [] def\n"
                         "2 index /CharStrings " + std::to_string(glyphs.size()) + " dict dup begin\n";
    for (const auto& [name, height] : glyphs) {
        // Encrypted first and measured afterwards, because the number written before RD has to
        // count the encrypted bytes, leading ones included. A single space must follow RD, as the
        // reading procedure takes the bytes right after it.
        const std::string charString = PDFType1EncryptCharString(BarGlyph(height), 4);
        secret += "/" + name + " " + std::to_string(charString.size()) + " RD " + charString + " ND\n";
    }
    secret += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\n"
              "mark currentfile closefile\n";
    const int64_t size = static_cast<int64_t>(secret.size());
    const std::string encrypted = TPDFType1FontEexecBinaryCipher(secret, 0, size).Encrypt();
    // Callers write this as Length1 and the rest of the program as Length2. Line breaks among the
    // hexadecimal digits count towards the second.
    clearLength = clearText.size();
    return clearText + ToHex(encrypted);
}

TEST(FontRealisation, Type1ProgramIsRegisteredFromPfbAndPfm)
{
    // .notdef is not the first glyph: the platform then numbers the glyphs differently from
    // CharStrings order, and each bar must still show at its own height.
    size_t clearLength = 0;
    const std::string program =
        Type1Program({{"A", 100}, {"B", 200}, {".notdef", 0}, {"C", 300}, {"D", 400}}, clearLength);
    // Length3 is 0 because the program carries no trailer of zeros after its encrypted part.
    const std::string lengths = "<</Length1 " + std::to_string(clearLength) + " /Length2 " +
                                std::to_string(program.size() - clearLength) + " /Length3 0 /Length " +
                                std::to_string(program.size()) + ">>";
    TRendered page(FontPage("<</Type /Font /Subtype /Type1 /BaseFont /Bars /FirstChar 65 /LastChar 68 "
                            "/Widths [500 500 500 500]",
                            "/Flags 32 /FontBBox [0 0 600 1000]",
                            "FontFile", lengths, program, "BT /F1 100 Tf 0 20 Td (ABCD) Tj ET"));
    TPDFCustomFontPtr font = page.Font();
    ASSERT_TRUE(font);
    const TPDFFontRegistrationData answer = page.Storage()->Add(font.Get());
    EXPECT_TRUE(answer.UseEmbeddedEncoding);
    EXPECT_EQ(answer.Name, font->GetID());
    auto* registrator = dynamic_cast<TPDFType1FontRegistrator*>(answer.Registrator);
    ASSERT_NE(registrator, nullptr);

    // Each glyph is 50 pixels wide with its bar 10 pixels tall per 100 units.
    const int heights[] = {10, 20, 30, 40};
    // The advance of 500 units at 100 points is 50 pixels, so glyph i owns the columns from 50 * i
    // up to the next multiple. A mix-up in glyph numbering would show as bars in the wrong order.
    // The tolerance of 1 allows for smoothed edges.
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(page.InkHeight(50 * i, 50 * i + 50), heights[i], 1) << "glyph " << i;

    // The files lie in the document's private folder; the encrypted part is written in
    // binary form.
    const std::string folder = page.Storage()->GetFolderName();
    EXPECT_EQ(std::filesystem::path(registrator->GetPfbFileName()).parent_path(), folder);
    const std::string pfb = ReadFile(registrator->GetPfbFileName().c_str());
    ASSERT_GT(pfb.size(), 12u);
    // A PFB segment starts with a six-byte header: the 80 mark, the type and a four-byte length
    // with its lowest byte first. The two low bytes are enough for this short clear text. The sum
    // is the position of the second header, whose data begins six bytes later.
    const size_t secondSegment = 6 + (static_cast<uint8_t>(pfb[2]) | static_cast<uint8_t>(pfb[3]) << 8);
    ASSERT_LT(secondSegment + 10, pfb.size());
    EXPECT_EQ(pfb.substr(secondSegment, 2), "\x80\x02");
    EXPECT_FALSE(TPDFType1FontEexecCipher::IsASCIICipher(pfb, static_cast<int64_t>(secondSegment + 6)));

    // Dropped before the document closes, so that no reference from the test stands in the way of
    // the clean-up.
    font = nullptr;
    page.Document.reset();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(FontRealisation, CompactFontIsWrappedIntoOpenTypeAtItsOwnScale)
{
    const std::string openType = ReadFile(NimbusSansFile);
    const std::string program = TFontFile::GetCFFData(openType);
    if (program.empty())
        GTEST_SKIP() << "Nimbus Sans is not installed";
    // Descriptor line metrics unlike the program's em must not scale the outlines.
    const std::string descriptor = "/Flags 32 /FontBBox [-200 -300 1000 1000] /Ascent 718 /Descent -207";
    const std::string length = "<</Subtype /Type1C /Length " + std::to_string(program.size()) + ">>";
    // The data in FontFile3 decides the treatment, so a dictionary that calls itself TrueType must
    // be wrapped just as well as a Type1 one.
    for (const char* subtype : {"Type1", "TrueType"}) {
        SCOPED_TRACE(subtype);
        TRendered page(FontPage(std::string("<</Type /Font /Subtype /") + subtype +
                                    " /BaseFont /ABCDEF+NimbusSans-Regular /FirstChar 72 /LastChar 72 /Widths [722]",
                                descriptor, "FontFile3", length, program, "BT /F1 100 Tf 10 20 Td (HH) Tj ET"));
        TPDFCustomFontPtr font = page.Font();
        ASSERT_TRUE(font);
        const TPDFFontRegistrationData answer = page.Storage()->Add(font.Get());
        EXPECT_TRUE(answer.UseEmbeddedEncoding);
        EXPECT_TRUE(dynamic_cast<TPDFOpenTypeFontRegistrator*>(answer.Registrator));
        EXPECT_TRUE(font->GetUseGlyphIndexes());
        // H is 729 units tall in a 1000-unit em: 73 pixels at 100 points.
        EXPECT_NEAR(page.InkHeight(0, 200), 73, 2);
        // The first H starts at 10 and advances 722 units, 72.2 pixels at 100 points, so the
        // second starts at about 82. The first 82 columns thus hold one glyph, and the page must
        // hold twice their ink. Overlapping or badly spaced glyphs would break this.
        EXPECT_NEAR(page.Ink(), 2 * page.InkIn(0, 82), 20) << "two glyphs side by side";
    }
}

TEST(FontRealisation, NonEmbeddedZapfDingbatsDrawsItsOwnGlyphs)
{
    const std::string program = TFontFile::GetCFFData(ReadFile(DingbatsCloneFile));
    const auto installed = TCanvasFontRegistry::Instance().GetInstalledFamilies();
    if (program.empty() || std::find(installed.begin(), installed.end(), "D050000L") == installed.end())
        GTEST_SKIP() << "D050000L is not installed";
    // Code 0x34 is the check mark a20 in the font's own encoding, the digit four in Latin ones.
    const std::string font = "<</Type /Font /Subtype /Type1 /BaseFont /ZapfDingbats";
    const std::string text = "BT /F1 100 Tf 10 20 Td (4) Tj ET";
    TRendered substituted(FontPage(font, "/Flags 4", {}, {}, {}, text));
    TRendered embedded(FontPage(font, "/Flags 4", "FontFile3",
                                "<</Subtype /Type1C /Length " + std::to_string(program.size()) + ">>", program, text));
    ASSERT_TRUE(embedded.Font() && embedded.Storage()->Add(embedded.Font().Get()).UseEmbeddedEncoding);
    ASSERT_GT(embedded.Ink(), 500);
    EXPECT_LT(substituted.Difference(embedded), embedded.Ink() / 20);
}

// Offsets and values of the metrics file, little-endian.
int64_t PfmValue(const std::string& pfm, size_t offset, size_t size)
{
    // The lowest byte comes first, so byte i is shifted by 8 * i: DC 00 reads as 220. Reading
    // through at() makes a file that is too short throw instead of giving a stray value.
    int64_t value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= static_cast<int64_t>(static_cast<uint8_t>(pfm.at(offset + i))) << (8 * i);
    return value;
}

TEST(FontRealisation, PfmLayout)
{
    TParsedFont font = ParseFont("Type1", "Bars",
                                 "/Flags 3 /FontBBox [-166 -225 1000 931] /FontWeight 700 /AvgWidth 500.5 "
                                 "/MaxWidth 1000 /CapHeight 718 /XHeight 523 /Ascent 718 /Descent -207");
    ASSERT_TRUE(font);
    const std::string pfm = TPDFType1FontFileCreator::CreatePfmData(*font, "ABC");
    // The size adds up from the parts checked below: 117 bytes of header, 30 and 52 of further
    // tables, then strings of 11, 4 and 4 bytes and a final 2.
    ASSERT_EQ(pfm.size(), 220u);
    // Several values are positions within the file and must move together: 147 and 199 are where
    // the second table and the strings start, 210 and 214 the two copies of the name, 218 the
    // closing word. Others are converted from the descriptor: the average width 500.5 is rounded
    // to 501, the descent -207 loses its sign, and 0xFE0C is -500 in 16 bits.
    const struct {
        size_t Offset;
        size_t Size;
        int64_t Value;
    } fields[] = {
        {0, 2, 256},    {2, 4, 220},    {66, 2, 129},   {68, 2, 10},    {74, 2, 931},   {76, 2, 156},
        {78, 2, 196},   {83, 2, 700},   {88, 2, 1000},  {90, 1, 17},    {91, 2, 501},   {93, 2, 1000},
        {95, 1, 32},    {96, 1, 32},    {101, 4, 199},  {105, 4, 210},  {117, 2, 30},   {119, 4, 147},
        {123, 4, 218},  {139, 4, 214},  {147, 2, 52},   {149, 2, 240},  {153, 2, 1000}, {155, 2, 3},
        {161, 2, 718},  {163, 2, 523},  {165, 2, 718},  {167, 2, 207},  {171, 2, 0xFE0C}, {173, 2, 250},
        {191, 2, 405},  {193, 2, 50},   {218, 2, 0},
    };
    for (const auto& field : fields)
        EXPECT_EQ(PfmValue(pfm, field.Offset, field.Size), field.Value) << "offset " << field.Offset;
    // The explicit length takes the closing zero into the comparison, since the strings are found
    // by position and end at that byte.
    EXPECT_EQ(pfm.substr(199, 11), std::string("PostScript\0", 11));
    EXPECT_EQ(pfm.substr(210, 4), std::string("ABC\0", 4));
    EXPECT_EQ(pfm.substr(214, 4), std::string("ABC\0", 4));

    // Without a descriptor: regular weight, a plain family, no metrics.
    TParsedFont plain = ParseFont("Type1", "Bars");
    const std::string bare = TPDFType1FontFileCreator::CreatePfmData(*plain, "ABC");
    EXPECT_EQ(PfmValue(bare, 83, 2), 400);
    EXPECT_EQ(PfmValue(bare, 90, 1), 48);
    EXPECT_EQ(PfmValue(bare, 74, 2), 0);
    EXPECT_EQ(PfmValue(bare, 161, 2), 0);
}

TEST(FontRealisation, PfbSegments)
{
    const std::string plain = "dup /Private 8 dict dup begin";
    // Encryption puts four bytes in front of the text, so the 29 characters of plain become 33.
    // The length check below relies on this.
    const std::string binary = TPDFType1FontEexecBinaryCipher(plain, 0, static_cast<int64_t>(plain.size())).Encrypt();
    // The same encrypted part goes in once as hexadecimal text and once in binary. Both must give
    // the same file, so the checks do not ask which one it was.
    for (const std::string& encrypted : {ToHex(binary), binary}) {
        const std::string pfb = TPDFType1FontFileCreator::CreatePfbData("%!clear", encrypted, "");
        // Segment 1 (clear text), 2 (binary encrypted part), 1 (trailer), 3 (end).
        ASSERT_EQ(pfb.substr(0, 2), "\x80\x01");
        EXPECT_EQ(PfmValue(pfb, 2, 4), 7);
        EXPECT_EQ(pfb.substr(6, 7), "%!clear");
        ASSERT_EQ(pfb.substr(13, 2), "\x80\x02");
        // The first segment takes 6 + 7 bytes, so the second header stands at 13, its length at 15
        // and its data at 19.
        const size_t length = static_cast<size_t>(PfmValue(pfb, 15, 4));
        ASSERT_EQ(length, plain.size() + 4);
        const std::string segment = pfb.substr(19, length);
        auto cipher = TPDFType1FontEexecCipher::CreateCipher(segment, 0, static_cast<int64_t>(segment.size()));
        ASSERT_TRUE(cipher);
        EXPECT_FALSE(TPDFType1FontEexecCipher::IsASCIICipher(segment, 0));
        // Decrypting must also remove the four leading bytes again, so the text comes back
        // exactly.
        EXPECT_EQ(cipher->Decrypt(), plain);
        const size_t trailer = 19 + length;
        ASSERT_EQ(pfb.substr(trailer, 2), "\x80\x01");
        // An empty trailer was passed in, and the default takes its place: a line break, 512 zeros
        // and 13 more characters make 526.
        EXPECT_EQ(PfmValue(pfb, trailer + 2, 4), 526);
        EXPECT_EQ(pfb.substr(trailer + 6, 526), TPDFType1FontFileCreator::GetDefaultTrailer());
        // The end mark has two bytes and no length. Taking the rest of the string also proves that
        // nothing follows it.
        EXPECT_EQ(pfb.substr(trailer + 532), "\x80\x03");
    }
    EXPECT_EQ(TPDFType1FontFileCreator::GetDefaultTrailer(), "\n" + std::string(512, '0') + "\ncleartomark\r");
}

TEST(FontRealisation, PrivateFolderIsTheOwnersAloneAndGoesAway)
{
    std::string name;
    {
        // Constructing the object touches no disk. GetCreatedName reports the folder without
        // making it, while GetName makes it on the first call and repeats the same name
        // afterwards.
        TPDFFontPrivateFolder folder;
        EXPECT_TRUE(folder.GetCreatedName().empty()) << "made only when needed";
        name = folder.GetName();
        EXPECT_EQ(folder.GetName(), name);
        TPDFFontPrivateFolder other;
        EXPECT_NE(other.GetName(), name);
        EXPECT_EQ(std::filesystem::path(name).parent_path(), std::filesystem::path(PDFGetTempFolder()));
        // Masked to the permission bits, so that special bits such as set-group-ID do not disturb
        // the comparison. Group and others must have no rights at all.
        const auto permissions = std::filesystem::status(name).permissions();
        EXPECT_EQ(permissions & std::filesystem::perms::all, std::filesystem::perms::owner_all);
        // Leaves a file inside, so the removal at the end of the block has to cope with a folder
        // that is not empty.
        std::ofstream(std::filesystem::path(name) / "font.pfb") << "data";
    }
    EXPECT_FALSE(std::filesystem::exists(name));

    // The temporary folder is a setting shared by the whole process. The empty value at the end of
    // the test restores the default for the tests that follow.
    PDFSetTempFolder("/nonexistent-quillan-folder/below");
    TPDFFontPrivateFolder unusable;
    try {
        // The failure belongs to this call and not to the constructor, since the folder is made on
        // demand.
        unusable.GetName();
        ADD_FAILURE() << "no folder can be made there";
    } catch (const EPDFException& error) {
        EXPECT_STREQ(error.what(), "Cannot create temp directory");
    }
    PDFSetTempFolder({});
}

TEST(FontRealisation, FoldersLeftByAKilledProcessGoAtTheNextStart)
{
    const std::filesystem::path root = std::filesystem::temp_directory_path() /
                                       ("quillan-abandoned-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root);
    PDFSetTempFolder(root.string());
    // A process that has ended: its number names no process for a while.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    const std::string dead = "quillan-fonts-" + std::to_string(child) + "-abc123";
    const std::string own = "quillan-fonts-" + std::to_string(getpid()) + "-def456";
    const std::string alive = "quillan-fonts-" + std::to_string(getppid()) + "-ghi789";
    for (const std::string& name : {dead, own, alive, std::string("quillan-fonts-Xy12zz"), std::string("other-1-a")}) {
        std::filesystem::create_directory(root / name);
        std::ofstream(root / name / "font.pfb") << "data";
    }
    const std::string deadFile = "quillan-fonts-" + std::to_string(child) + "-file";
    std::ofstream(root / deadFile) << "not a folder";
    const std::string deadLink = "quillan-fonts-" + std::to_string(child) + "-link";
    std::filesystem::create_directory_symlink(root / "other-1-a", root / deadLink);

    EXPECT_EQ(PDFRemoveAbandonedFontFolders(), 1);
    EXPECT_FALSE(std::filesystem::exists(root / dead));
    for (const std::string& name : {own, alive, std::string("quillan-fonts-Xy12zz"), std::string("other-1-a"), deadFile})
        EXPECT_TRUE(std::filesystem::exists(root / name)) << name;
    EXPECT_TRUE(std::filesystem::is_symlink(root / deadLink));
    EXPECT_TRUE(std::filesystem::exists(root / "other-1-a" / "font.pfb")) << "a link is never followed";

    // A new folder carries its maker's number.
    TPDFFontPrivateFolder folder;
    EXPECT_EQ(std::filesystem::path(folder.GetName()).filename().string().rfind(
                  "quillan-fonts-" + std::to_string(getpid()) + "-", 0),
              0u);
    PDFSetTempFolder({});
    std::filesystem::remove_all(root);
}

TEST(FontRealisation, Type1FontWithoutFolderIsSubstituted)
{
    size_t clearLength = 0;
    const std::string program = Type1Program({{".notdef", 0}, {"A", 100}}, clearLength);
    const std::string lengths = "<</Length1 " + std::to_string(clearLength) + " /Length2 " +
                                std::to_string(program.size() - clearLength) + " /Length3 0 /Length " +
                                std::to_string(program.size()) + ">>";
    // Must be set before the page is rendered, as that is when the font files would be written.
    PDFSetTempFolder("/nonexistent-quillan-folder/below");
    TRendered page(FontPage("<</Type /Font /Subtype /Type1 /BaseFont /Bars-Bold", "/Flags 32", "FontFile",
                            lengths, program, "BT /F1 50 Tf 10 60 Td (AAA) Tj ET"));
    // The folder is usable again from here on, yet the Add below must still give the substitute
    // chosen while rendering.
    PDFSetTempFolder({});
    TPDFCustomFontPtr font = page.Font();
    ASSERT_TRUE(font);
    const TPDFFontRegistrationData answer = page.Storage()->Add(font.Get());
    EXPECT_FALSE(answer.UseEmbeddedEncoding);
    EXPECT_EQ(answer.Registrator, nullptr);
    EXPECT_EQ(answer.Name, "Bars-Bold");
    // No folder could be made, so there is none to name and none to remove when the document
    // closes.
    EXPECT_TRUE(page.Storage()->GetFolderName().empty());
}

} // namespace
} // namespace quillan
