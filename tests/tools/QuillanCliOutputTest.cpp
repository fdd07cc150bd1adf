/*
 * Tests the command line program's output: exit statuses, messages, picture formats and sizes,
 * pixels and JSON. The fixture writes a three-page document into a temporary folder, and each test
 * runs the program on it with standard output and standard error kept apart. The expected numbers
 * are worked out from the coordinates in ThreePages, so a change to that document means changing
 * them too. The small helpers read just enough of each format to check one property.
 */
#include "support/PDFCliRunner.h"
#include "support/PDFJsonValue.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

namespace quillan {
namespace {

namespace fs = std::filesystem;

using test::ParseJson;
using test::RunCliApart;
using test::TJsonValue;
using test::TSeparateRun;

// Three pages: a Letter page with a line of text, a black square and a filled circle; a page
// turned by 90 degrees; a small one with trim and bleed boxes.
std::string ThreePages()
{
    // The square spans 100 to 150 both ways. The circle has its centre at (400, 400) and radius
    // 100, drawn as four Bézier curves whose control points lie 55 from the axis points, which is
    // close to a true circle.
    const std::string content = "BT /F1 24 Tf 72 700 Td (Hello world) Tj ET\n"
                                "0 g 100 100 50 50 re f\n"
                                "300 400 m 300 455 345 500 400 500 c 455 500 500 455 500 400 c "
                                "500 345 455 300 400 300 c 345 300 300 345 300 400 c f\n";
    test::TPDFTestFile file("%PDF-1.6\n");
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    // The MediaBox stands on the page tree node, so the first two pages inherit 612 by 792 and the
    // third overrides it.
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R 5 0 R 6 0 R] /Count 3 /MediaBox [0 0 612 792]>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R /Contents 4 0 R "
                      "/Resources <</Font <</F1 <</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>>>>>>>");
    file.AddStream(4, "<<>>", content);
    file.AddObject(5, "<</Type /Page /Parent 2 0 R /Rotate 90>>");
    // No ArtBox is given on purpose of the box test, which expects the crop box in its place. The
    // crop box makes the visible page 180 by 80.
    file.AddObject(6, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /CropBox [10 10 190 90] "
                      "/TrimBox [20 20 180 80] /BleedBox [15 15 185 85]>>");
    // The first date has a time zone offset and the second has none; the JSON test expects that
    // difference to be kept.
    file.AddObject(7, "<</Title (Three pages) /CreationDate (D:20161231184323+01'00') /ModDate (D:20170102030405)>>");
    // Size is the highest object number, 7, plus one.
    file.AddXrefTable("/Size 8 /Root 1 0 R /Info 7 0 R");
    return file.Data();
}

class QuillanCliOutput : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the
        // real path.
        std::string pattern = (fs::temp_directory_path() / "quillan-cli-out-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
        std::ofstream(FFolder / "doc.pdf", std::ios::binary) << ThreePages();
    }
    void TearDown() override
    {
        // With an error code remove_all reports trouble there and does not throw out of the
        // teardown.
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }
    // The command line with {doc} and {dir} replaced by the fixture's paths.
    std::string Expand(std::string arguments) const
    {
        // {doc} brings its own shell quotes but {dir} does not, so that a file name can follow it;
        // write quotes around the whole argument where they are needed.
        for (const auto& [key, value] : {std::pair<std::string, std::string>{"{doc}", "'" + (FFolder / "doc.pdf").string() + "'"},
                                         {"{dir}", FFolder.string()}})
            for (size_t at; (at = arguments.find(key)) != std::string::npos;)
                arguments.replace(at, key.size(), value);
        return arguments;
    }
    // A file that cannot be opened gives empty data, which then fails the check on its kind.
    std::string Read(const std::string& name) const
    {
        std::ifstream file(FFolder / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    fs::path FFolder;
};

enum class TKind { Text, PNG, PPM, PGM, PBM, PAM, SVG, PDF, JSON };

// Whether the data is a file of the kind.
bool IsKind(const std::string& data, TKind kind)
{
    switch (kind) {
    case TKind::Text: return true;
    // The length is given because a PNG signature is exactly these eight bytes.
    case TKind::PNG: return data.starts_with(std::string("\x89PNG\r\n\x1a\n", 8));
    case TKind::PPM: return data.starts_with("P6\n");
    case TKind::PGM: return data.starts_with("P5\n");
    case TKind::PBM: return data.starts_with("P4\n");
    case TKind::PAM: return data.starts_with("P7\nWIDTH ") && data.find("\nENDHDR\n") != std::string::npos;
    case TKind::SVG: return data.starts_with("<?xml") && data.find("<svg") != std::string::npos;
    case TKind::PDF: return data.starts_with("%PDF-") && data.find("%%EOF") != std::string::npos;
    case TKind::JSON: return ParseJson(data).has_value();
    }
    return false;
}

TEST_F(QuillanCliOutput, CommandLinesGiveTheirStatusOutputAndMessage)
{
    struct TCase {
        std::string Arguments;
        int Status;
        TKind Kind;
        // Found in standard output for status 0, in standard error otherwise.
        std::string Message;
        // Where the output goes when not to standard output.
        std::string File = {};
    };
    // The statuses fall into groups: 1 for a wrong command line, 2 for a crop region off the page,
    // 4 for a page the document does not have, and 5 for a search without a match, which still
    // prints JSON. An empty message is found in any text, so those cases check just status and
    // kind.
    const std::vector<TCase> cases = {
        {"--help", 0, TKind::Text, "usage: quillan-cli SUBCOMMAND"},
        {"-h", 0, TKind::Text, "render"},
        {"render --help", 0, TKind::Text, "--dpi D"},
        {"info -h", 0, TKind::Text, "--json"},
        {"--version", 0, TKind::Text, "quillan-cli "},
        {"", 1, TKind::Text, "usage:"},
        {"frobnicate {doc}", 1, TKind::Text, "unknown subcommand 'frobnicate'"},
        {"info", 1, TKind::Text, "missing FILE"},
        {"info {doc} extra", 1, TKind::Text, "unexpected argument 'extra'"},
        {"render {doc} --dpl 3 -o -", 1, TKind::Text, "unknown option --dpl"},
        {"render {doc} --page 0 -o -", 1, TKind::Text, "page '0' is not a page number: pages start at 1"},
        {"render {doc} --page 1 --page 2 -o -", 1, TKind::Text, "option --page is given more than once"},
        {"render {doc} --dpi", 1, TKind::Text, "option --dpi needs a value"},
        {"render {doc} --dpi 72 --size 10 -o -", 1, TKind::Text, "--dpi and --size cannot be combined"},
        {"render {doc} -o {dir}/x.jpg", 1, TKind::Text, "names no supported format"},
        {"render {doc} -o {dir}/noextension", 1, TKind::Text, "names no supported format"},
        {"render {doc} -o - --format gif", 1, TKind::Text, "format 'gif' is not one of"},
        {"render {doc} --alpha -o - --format ppm", 1, TKind::Text, "--alpha needs png or pam output"},
        {"render {doc} --size 50 -o {dir}/p.svg", 1, TKind::Text, "--size applies to pictures"},
        {"render {doc} --crop 1,2,3 -o -", 1, TKind::Text, "--crop '1,2,3' is not X,Y,W,H"},
        {"render {doc} --crop 1000,0,10,10 -o -", 2, TKind::Text, "The crop region lies outside the page."},
        {"render {doc} --pages 2-1 -o {dir}/q%d.png", 1, TKind::Text, "page range '2-1' runs backwards"},
        {"render {doc} --pages 1,x -o {dir}/q%d.png", 1, TKind::Text, "page range '1,x' is not a list"},
        {"render {doc} --pages 1-2,9 -o {dir}/q%d.png", 4, TKind::Text, "The document has no page 9 (it has 3)."},
        {"render {doc} --pages all -o -", 1, TKind::Text, "standard output takes one page"},
        {"render {doc} --pages all -o {dir}/same.png", 1, TKind::Text, "-o needs %d"},
        {"render {doc} -o {dir}/q%s.png", 1, TKind::Text, "only %d, %0Nd"},
        {"render {doc} -o -", 0, TKind::PNG, ""},
        {"render {doc} -o - --gray", 0, TKind::PNG, ""},
        {"render {doc} -o - --format ppm", 0, TKind::PPM, "P6\n612 792\n255\n"},
        {"render {doc} -o - --format pnm --gray", 0, TKind::PGM, "P5\n612 792\n255\n"},
        {"render {doc} -o - --format PBM", 0, TKind::PBM, "P4\n612 792\n"},
        {"render {doc} -o {dir}/p.ppm", 0, TKind::PPM, "", "p.ppm"},
        {"render {doc} -o {dir}/p.pgm", 0, TKind::PGM, "", "p.pgm"},
        {"render {doc} -o {dir}/p.pam --alpha", 0, TKind::PAM, "TUPLTYPE RGB_ALPHA\n", "p.pam"},
        {"render {doc} -o {dir}/p.pam --gray", 0, TKind::PAM, "DEPTH 1\nMAXVAL 255\nTUPLTYPE GRAYSCALE\n", "p.pam"},
        {"render {doc} -o {dir}/p.svg", 0, TKind::SVG, "width=\"612pt\"", "p.svg"},
        {"render {doc} -o {dir}/p.PDF", 0, TKind::PDF, "", "p.PDF"},
        {"render {doc} -o - --format svg --page 3", 0, TKind::SVG, "height=\"80pt\""},
        {"info {doc} --json", 0, TKind::JSON, "\"title\":\"Three pages\""},
        {"text {doc} --json", 0, TKind::JSON, "\"text\":\"Hello world\""},
        {"text {doc} --json --layout", 1, TKind::Text, "--json and --layout cannot be combined"},
        {"find {doc} world --json", 0, TKind::JSON, "\"page\":1"},
        {"find {doc} absent --json", 5, TKind::JSON, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Arguments);
        // Standard output and standard error are captured separately, so a picture on one cannot
        // hide a message on the other.
        const TSeparateRun run = RunCliApart(Expand(c.Arguments));
        EXPECT_EQ(run.Status, c.Status) << run.Errors;
        // For a case with a file the kind is checked on that file's content, not on what was
        // printed.
        const std::string output = c.File.empty() ? run.Output : Read(c.File);
        EXPECT_TRUE(IsKind(output, c.Kind)) << output.substr(0, 200);
        // The reference picks the text to search: errors for a failed run, otherwise the same
        // output that was checked for its kind.
        const std::string& where = c.Status != 0 ? run.Errors : output;
        EXPECT_NE(where.find(c.Message), std::string::npos) << where.substr(0, 300);
        if (c.Status == 1) {
            EXPECT_NE(run.Errors.find("usage:"), std::string::npos) << "a usage error ends with the usage";
        }
    }
}

// The width and height of a PNM (P5 or P6) image, from its header.
std::pair<int, int> PnmSize(const std::string& data)
{
    int width = 0, height = 0;
    // Skips the two-character magic and its newline; both numbers stay 0 if the header has none
    // there.
    std::sscanf(data.c_str() + 3, "%d %d", &width, &height);
    return {width, height};
}

TEST_F(QuillanCliOutput, PageRangesWriteOneFilePerPage)
{
    // 36 dpi is half of the 72 points per inch, so 612 by 792 becomes 306 by 396. The pages are
    // asked for out of order, yet each file carries its page's own number.
    TSeparateRun run = RunCliApart(Expand("render {doc} --pages '3,1-2' --dpi 36 -o '{dir}/page-%03d.ppm'"));
    ASSERT_EQ(run.Status, 0) << run.Errors;
    EXPECT_EQ(PnmSize(Read("page-001.ppm")), std::make_pair(306, 396));
    EXPECT_EQ(PnmSize(Read("page-002.ppm")), std::make_pair(396, 306)) << "turned by 90 degrees";
    // The third page is rendered by its crop box: 180 by 80 points, halved to 90 by 40.
    EXPECT_EQ(PnmSize(Read("page-003.ppm")), std::make_pair(90, 40)) << "the crop box";
    // In the name pattern "%%" stands for one percent sign, so page 1 goes to "1%.pgm".
    run = RunCliApart(Expand("render {doc} --pages all --dpi 36 -o '{dir}/%d%%.pgm'"));
    ASSERT_EQ(run.Status, 0) << run.Errors;
    for (const char* name : {"1%.pgm", "2%.pgm", "3%.pgm"})
        EXPECT_TRUE(Read(name).starts_with("P5\n")) << name;
}

TEST_F(QuillanCliOutput, SizeOptionsFitThePicture)
{
    struct TCase {
        std::string Options;
        std::pair<int, int> Size;
    };
    // Sizes are at the default of one pixel per point unless an option says otherwise. The derived
    // side is rounded down: --size 200 sets the longer side, and 612 * 200 / 792 = 154.5 gives
    // 154. With both width and height the picture fits inside them, so 100 by 100 gives 77 by 100.
    // The last crop reaches past the page and is cut to 612 - 600 = 12 by 792 - 780 = 12.
    const std::vector<TCase> cases = {
        {"", {612, 792}},
        {"--scale 0.5", {306, 396}},
        {"--dpi 144", {1224, 1584}},
        {"--width 100", {100, 129}},
        {"--height 100", {77, 100}},
        {"--width 100 --height 100", {77, 100}},
        {"--size 200", {154, 200}},
        {"--crop 100,600,50,30", {50, 30}},
        {"--crop 100,600,50,30 --dpi 144", {100, 60}},
        {"--crop 100,600,50,30 --width 500", {500, 300}},
        {"--crop 600,780,100,100", {12, 12}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Options);
        // PPM goes to standard output because its size can be read from a plain text header.
        const TSeparateRun run = RunCliApart(Expand("render {doc} --format ppm -o - " + c.Options));
        ASSERT_EQ(run.Status, 0) << run.Errors;
        EXPECT_EQ(PnmSize(run.Output), c.Size);
    }
}

// The grey levels of a PGM image.
std::set<unsigned char> GreyLevels(const std::string& pgm)
{
    const std::string header = "255\n";
    // The pixels start after the line with the maximum value 255. The first match is that line as
    // long as the picture's height is not itself 255.
    const size_t start = pgm.find(header) + header.size();
    return {pgm.begin() + std::ptrdiff_t(start), pgm.end()};
}

TEST_F(QuillanCliOutput, LookOptionsChangeThePixels)
{
    // The circle's and the glyphs' edges are anti-aliased unless asked otherwise.
    const TSeparateRun smooth = RunCliApart(Expand("render {doc} --format pgm -o -"));
    const TSeparateRun aliased = RunCliApart(Expand("render {doc} --format pgm --no-aa -o -"));
    ASSERT_EQ(smooth.Status, 0);
    ASSERT_EQ(aliased.Status, 0);
    // More than two levels prove that some edge pixels are in between black and white.
    EXPECT_GT(GreyLevels(smooth.Output).size(), 2u);
    // Without anti-aliasing the set must be exactly black and white.
    EXPECT_EQ(GreyLevels(aliased.Output), (std::set<unsigned char>{0, 255}));

    // The black square at (100, 100) to (150, 150) in points is black; the corner is white,
    // or transparent with --alpha.
    const TSeparateRun pam = RunCliApart(Expand("render {doc} --format pam --alpha -o -"));
    ASSERT_EQ(pam.Status, 0);
    // The 7 is the length of "ENDHDR\n", so this is the offset of the first pixel.
    const size_t pixels = pam.Output.find("ENDHDR\n") + 7;
    // Four bytes per pixel, in rows of 612 from the top down.
    auto pixel = [&](int x, int y) { return pam.Output.substr(pixels + (size_t(y) * 612 + size_t(x)) * 4, 4); };
    EXPECT_EQ(pixel(0, 0), std::string(4, '\0'));
    // PDF measures y upwards from the bottom and the picture downwards from the top, so the
    // square's middle at (125, 125) is in row 792 - 125 = 667. The length 4 keeps the zero bytes
    // in the expected string.
    EXPECT_EQ(pixel(125, 792 - 125), std::string("\0\0\0\xff", 4));
    const std::string gray = smooth.Output.substr(smooth.Output.find("255\n") + 4);
    EXPECT_EQ(gray[0], '\xff');
    // Grey has one byte per pixel, so the same point is at 667 * 612 + 125.
    EXPECT_EQ(gray[size_t(792 - 125) * 612 + 125], '\0');

    // PNG's colour type (the byte after IHDR's size and depth): grey, RGB, RGB with alpha.
    const std::vector<std::pair<std::string, char>> types = {{"--gray", 0}, {"", 2}, {"--alpha", 6}, {"--gray --alpha", 4}};
    for (const auto& [options, type] : types) {
        const TSeparateRun png = RunCliApart(Expand("render {doc} -o - " + options));
        ASSERT_GT(png.Output.size(), 26u) << options;
        // Offset 25 follows the 8-byte signature, the chunk's length and name (4 + 4), width and
        // height (4 + 4) and the depth byte.
        EXPECT_EQ(png.Output[25], type) << options;
    }
}

TEST_F(QuillanCliOutput, JsonHoldsEveryFactAndBox)
{
    const TSeparateRun info = RunCliApart(Expand("info {doc} --json"));
    ASSERT_EQ(info.Status, 0);
    const std::optional<TJsonValue> facts = ParseJson(info.Output);
    ASSERT_TRUE(facts) << info.Output;
    EXPECT_EQ((*facts)["pageCount"].Number, 3);
    EXPECT_EQ((*facts)["version"].String, "1.6");
    EXPECT_EQ((*facts)["creationDate"].String, "2016-12-31T18:43:23+01:00");
    EXPECT_EQ((*facts)["modDate"].String, "2017-01-02T03:04:05") << "no offset given, none printed";
    // This and the references below point into facts, which must stay alive while they are used.
    const TJsonValue& pages = (*facts)["pages"];
    ASSERT_EQ(pages.Array.size(), 3u);
    EXPECT_EQ(pages[1]["rotate"].Number, 90);
    // The width is reported as the turned page shows it, so 792 and not the MediaBox's 612. Index
    // 1 is the second page.
    EXPECT_EQ(pages[1]["width"].Number, 792);
    const TJsonValue& small = pages[2];
    // Turns a JSON array of numbers into a vector that can be compared at once; a missing box
    // gives an empty one and fails the comparison.
    auto box = [](const TJsonValue& value) {
        std::vector<double> numbers;
        for (const TJsonValue& number : value.Array)
            numbers.push_back(number.Number);
        return numbers;
    };
    EXPECT_EQ(box(small["mediaBox"]), (std::vector<double>{0, 0, 200, 100}));
    EXPECT_EQ(box(small["cropBox"]), (std::vector<double>{10, 10, 190, 90}));
    EXPECT_EQ(box(small["trimBox"]), (std::vector<double>{20, 20, 180, 80}));
    EXPECT_EQ(box(small["bleedBox"]), (std::vector<double>{15, 15, 185, 85}));
    EXPECT_EQ(box(small["artBox"]), (std::vector<double>{10, 10, 190, 90})) << "the crop box when absent";
    EXPECT_EQ(small["userUnit"].Number, 1);

    // The words' boxes lie where the text was drawn: 24-point text at (72, 700).
    const TSeparateRun text = RunCliApart(Expand("text {doc} --page 1 --json"));
    ASSERT_EQ(text.Status, 0);
    const std::optional<TJsonValue> lines = ParseJson(text.Output);
    ASSERT_TRUE(lines) << text.Output;
    const TJsonValue& line = (*lines)["pages"][0]["lines"][0];
    ASSERT_EQ(line["words"].Array.size(), 2u);
    // The box is left, bottom, right, top with y upwards. The left edge must lie within 2 points
    // of 72, the bottom no higher than just above the baseline at 700, and the top 10 to 30 points
    // above that baseline, which leaves room for differing font metrics.
    const std::vector<double> hello = box(line["words"][0]["bbox"]);
    EXPECT_EQ(line["words"][0]["text"].String, "Hello");
    EXPECT_NEAR(hello[0], 72, 2);
    EXPECT_LT(hello[1], 702);
    EXPECT_GT(hello[3], 710);
    EXPECT_LT(hello[3], 730);

    const TSeparateRun find = RunCliApart(Expand("find {doc} world --json"));
    const std::optional<TJsonValue> matches = ParseJson(find.Output);
    ASSERT_TRUE(matches) << find.Output;
    ASSERT_EQ((*matches)["matches"].Array.size(), 1u);
    const TJsonValue& match = (*matches)["matches"][0];
    EXPECT_EQ(match["text"].String, "world");
    ASSERT_EQ(match["boxes"].Array.size(), 1u);
    // Compares the left edge of the match with the right edge of "Hello" from the text output, so
    // the two subcommands have to agree on coordinates.
    EXPECT_GT(box(match["boxes"][0])[0], hello[2]) << "world follows Hello";
}

TEST_F(QuillanCliOutput, VectorOutputKeepsTheText)
{
    // Looks the program up through the shell's PATH; a non-zero status skips the test.
    if (std::system("pdftotext -v >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "poppler's pdftotext is not installed";
    const TSeparateRun run = RunCliApart(Expand("render {doc} -o '{dir}/page.pdf'"));
    ASSERT_EQ(run.Status, 0) << run.Errors;
    const std::string command = Expand("pdftotext '{dir}/page.pdf' '{dir}/page.txt'");
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string words;
    // Spaces are dropped because a text extractor may guess them differently from the glyph
    // positions; the letters and their order are what counts.
    for (char c : Read("page.txt"))
        if (c != ' ')
            words += c;
    EXPECT_NE(words.find("Helloworld"), std::string::npos) << words;
}

} // namespace
} // namespace quillan
