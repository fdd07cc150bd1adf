/*
 * Runs the command-line tool on small PDF files built in memory and checks its exit status and the
 * text it prints. The fixture gives each test its own temporary folder; Write stores a document
 * there and returns the path ready to be spliced into the command string passed to RunCli. The
 * expected statuses tell failures apart: 1 for bad arguments, 2 for a file that cannot be opened
 * as a PDF, 3 for a password that does not fit and 4 for a page the document does not have.
 * Rendered pages are checked through the PNG header, not pixel by pixel.
 */
#include "pdf/content/PageTestFile.h"
#include "support/PDFQpdf.h"
#include "support/PDFTestFile.h"

#include "support/PDFCliRunner.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace quillan {
namespace {

namespace fs = std::filesystem;

using test::RunCli;
using test::TRun;

class QuillanCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so it needs a writable string of its own;
        // afterwards pattern holds the name of the folder it created.
        std::string pattern = (fs::temp_directory_path() / "quillan-cli-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        // Reached only when the folder exists. After a failed assertion FFolder stays empty, and
        // TearDown, which still runs, finds nothing to remove.
        FFolder = pattern;
    }
    void TearDown() override
    {
        // The overload taking an error code keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }
    // The result is wrapped in single quotes for the shell, so it suits a command but not a file
    // stream, and the path itself must hold no single quote. Writing the same name again replaces
    // the file.
    std::string Write(const std::string& name, const std::string& data)
    {
        fs::path path = FFolder / name;
        // The temporary stream closes at the end of this statement, so the data is on disk before
        // the tool starts.
        std::ofstream(path, std::ios::binary) << data;
        return "'" + path.string() + "'";
    }

    fs::path FFolder;
};

std::string SampleDocument()
{
    test::TPDFTestFile file("%PDF-1.6\n");
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R>>");
    // The MediaBox here is inherited by the first page, which has none of its own.
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792]>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R>>");
    // Overrides the inherited box. The rotation of -90 is reported as 270, and the quarter turn
    // swaps the sides: 100.125 x 50 becomes 50 x 100.125.
    file.AddObject(4, "<</Type /Page /Parent 2 0 R /Rotate -90 /MediaBox [0 0 100.125 50]>>");
    file.AddObject(5, "<</Title (Sample) /Producer (Tests) /ModDate (D:19991231235959Z)>>");
    file.AddXrefTable("/Size 6 /Root 1 0 R /Info 5 0 R");
    return file.Data();
}

TEST_F(QuillanCli, InfoPrintsOneFactPerLine)
{
    TRun run = RunCli("info " + Write("sample.pdf", SampleDocument()));
    EXPECT_EQ(run.Status, 0);
    // Compares the whole output, so the order of the facts counts and an absent one such as Author
    // still gets its line. The height 100.125 is an exact tie in binary and prints as 100.12,
    // rounded to the even digit.
    EXPECT_EQ(run.Output, "Version: 1.6\n"
                          "Pages: 2\n"
                          "Encrypted: no\n"
                          "Printing: allowed\n"
                          "Copying: allowed\n"
                          "Title: Sample\n"
                          "Author: \n"
                          "Subject: \n"
                          "Keywords: \n"
                          "Creator: \n"
                          "Producer: Tests\n"
                          "CreationDate: \n"
                          "ModDate: 1999-12-31T23:59:59+00:00\n"
                          "Page 1: 612.00 x 792.00 pt, rotate 0\n"
                          "Page 2: 50.00 x 100.12 pt, rotate 270\n");
}

TEST_F(QuillanCli, InfoListsTheOutlineWithTargetPages)
{
    test::TPDFTestFile file;
    file.AddObject(1, "<</Type /Catalog /Pages 2 0 R /Outlines 5 0 R /Names <</Dests 11 0 R>>>>");
    file.AddObject(2, "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 612 792]>>");
    file.AddObject(3, "<</Type /Page /Parent 2 0 R>>");
    file.AddObject(4, "<</Type /Page /Parent 2 0 R>>");
    file.AddObject(5, "<</Type /Outlines /First 6 0 R /Last 8 0 R /Count 3>>");
    // The negative Count marks the item as closed; its child must be listed all the same.
    file.AddObject(6, "<</Title (Start) /Parent 5 0 R /Next 8 0 R /First 7 0 R /Last 7 0 R /Count -1 /Dest [3 0 R /Fit]>>");
    // The line break inside the title has to come out as a space, or the entry would spill over
    // two lines. Its target is a name, looked up in object 11, which leads to object 4, the second
    // page.
    file.AddObject(7, "<</Title (Deeper\nstill) /Parent 6 0 R /A <</S /GoTo /D (second)>>>>");
    file.AddObject(8, "<</Title (Nowhere) /Parent 5 0 R /Prev 6 0 R /A <</S /URI /URI (https://example.org)>>>>");
    file.AddObject(11, "<</Names [(second) [4 0 R /XYZ 0 0 0]]>>");
    file.AddXrefTable("/Size 12 /Root 1 0 R");
    TRun run = RunCli("info " + Write("outline.pdf", file.Data()) + " --outline");
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Output.find("Page 2: 612.00 x 792.00 pt, rotate 0\n"
                              "Outline:\n"
                              "  Start (page 1)\n"
                              "    Deeper still (page 2)\n"
                              "  Nowhere (no page)\n"),
              std::string::npos)
        << run.Output;

    // Without bookmarks the heading stands alone; without the option it is not printed.
    const std::string sample = Write("sample.pdf", SampleDocument());
    EXPECT_TRUE(RunCli("info " + sample + " --outline").Output.ends_with("rotate 270\nOutline:\n"));
    EXPECT_EQ(RunCli("info " + sample).Output.find("Outline:"), std::string::npos);
}

TEST_F(QuillanCli, ErrorsGiveTheirSentenceAndStatus)
{
    std::string text = Write("text.pdf", "just some text\n");
    struct TCase {
        std::string Arguments;
        int Status;
        std::string Output;
    };
    // The shell joins the quoted path and "-gone" into one name that was never created. The usage
    // rows name a file that is no PDF, yet expect 1 and not 2: arguments are judged before the
    // document is opened.
    const std::vector<TCase> cases = {
        {"info " + text, 2, "The document format is not recognized as valid PDF.\n"},
        {"info " + Write("missing", "") + "-gone", 2, ": No such file or directory\n"},
        {"info", 1, "usage:"},
        {"info a b", 1, "usage:"},
        {"render " + text, 1, "usage:"},
        {"render " + text + " -o out.png --dpi 0", 1, "usage:"},
        {"render " + text + " -o out.png --page x", 1, "usage:"},
        {"render " + text + " -o out.png --size 0", 1, "usage:"},
        {"render " + text + " -o out.png --size 64 --dpi 72", 1, "usage:"},
        {"render " + text + " -o out.png", 2, "The document format is not recognized as valid PDF.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Arguments);
        TRun run = RunCli(c.Arguments);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Output.find(c.Output), std::string::npos) << run.Output;
    }
}

TEST_F(QuillanCli, PasswordsOpenEncryptedFiles)
{
    if (!test::QpdfPath())
        GTEST_SKIP() << "qpdf is not installed";
    // Extraction is denied but printing is not, which the last case below reads back with the user
    // password.
    std::string encrypted = test::RunQpdf(SampleDocument(), {"--encrypt", "user", "owner", "256", "--extract=n", "--"});
    ASSERT_FALSE(encrypted.empty());
    std::string file = Write("encrypted.pdf", encrypted);
    struct TCase {
        std::string Password;
        int Status;
        std::string Output;
    };
    const std::vector<TCase> cases = {
        {"", 3, "The password you supplied is not correct.\n"},
        {"--password ''", 3, "The password you supplied is not correct.\n"},
        {"--password wrong", 3, "The password you supplied is not correct.\n"},
        {"--password user", 0, "Encrypted: yes\nPrinting: allowed\nCopying: not allowed\nTitle: Sample\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Password);
        TRun run = RunCli("info " + file + " " + c.Password);
        EXPECT_EQ(run.Status, c.Status);
        EXPECT_NE(run.Output.find(c.Output), std::string::npos) << run.Output;
    }
}

TEST_F(QuillanCli, RenderWritesThePageAsPNG)
{
    const std::string sample = Write("sample.pdf", SampleDocument());
    // Kept without quotes because the stream below opens it too; the command adds them.
    const std::string output = (FFolder / "page.png").string();
    TRun run = RunCli("render " + sample + " --page 2 --dpi 144 -o '" + output + "'");
    ASSERT_EQ(run.Status, 0) << run.Output;
    std::ifstream file(output, std::ios::binary);
    std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Width and height are the big-endian numbers at bytes 16 and 20 of a PNG, so bigEndian, which
    // checks no bounds, needs at least 24 bytes.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // The second page is 50 x 100.125 points turned: 100 x 200 pixels at 144 dpi.
    auto bigEndian = [&](size_t at) {
        // The casts keep bytes above 127 from turning negative where char is signed. png is
        // captured by reference, so the same lambda later reads the thumbnail.
        return (unsigned char)png[at] << 24 | (unsigned char)png[at + 1] << 16 | (unsigned char)png[at + 2] << 8 |
               (unsigned char)png[at + 3];
    };
    EXPECT_EQ(bigEndian(16), 100u);
    EXPECT_EQ(bigEndian(20), 200u);

    // Thumbnailers ask for the page fitted into a square: its longest side gets the size.
    run = RunCli("render " + sample + " --page 2 --size 128 -o '" + output + "'");
    ASSERT_EQ(run.Status, 0) << run.Output;
    std::ifstream thumbnail(output, std::ios::binary);
    png.assign((std::istreambuf_iterator<char>(thumbnail)), std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 24u);
    // 128 / 100.125 is a scale of about 1.278, and 50 points times that is 63.9, rounded to 64.
    EXPECT_EQ(bigEndian(16), 64u);
    EXPECT_EQ(bigEndian(20), 128u);

    run = RunCli("render " + sample + " --page 3 -o '" + output + "'");
    EXPECT_EQ(run.Status, 4);
    EXPECT_NE(run.Output.find("no page 3"), std::string::npos) << run.Output;
}

TEST_F(QuillanCli, RenderWarningsListWhatWasAbsorbed)
{
    // A colour space that cannot be read and a marked-content operator without its tag: the
    // page still draws, and each fault is listed with where it happened.
    test::TTestPage layout("/CS0 cs 0 0 10 10 re f BMC",
                           "<</ColorSpace <</CS0 [/ICCBased <</Q 1>>]>>>>");
    const std::string damaged = Write("damaged.pdf", test::MakeFile(layout));
    const std::string output = "'" + (FFolder / "page.png").string() + "'";
    TRun run = RunCli("render " + damaged + " --warnings -o " + output);
    ASSERT_EQ(run.Status, 0) << run.Output;
    EXPECT_NE(run.Output.find("warning: resource: "), std::string::npos) << run.Output;
    EXPECT_NE(run.Output.find("warning: content: "), std::string::npos) << run.Output;

    run = RunCli("render " + damaged + " -o " + output);
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Output, "") << "warnings are listed only when asked for";

    // A page object that cannot be read (its object stream holds no object at its index) is
    // absorbed while the document opens: that is listed too, and the other page draws.
    test::TPDFTestFile file;
    int64_t objects = file.AddObjectStream(10, {{1, "<</Type /Catalog /Pages 2 0 R>>"},
                                                {2, "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2>>"},
                                                {3, "<</Type /Page /Parent 2 0 R /MediaBox [0 0 50 50]>>"}});
    // Entries of type 2 give the object stream and an index in it, type 1 a byte offset. Stream 10
    // holds indexes 0 to 2, so index 3 for object 4 points past its end.
    file.AddXrefStream(11, {{1, 2, 10, 0}, {2, 2, 10, 1}, {3, 2, 10, 2}, {4, 2, 10, 3},
                            {10, 1, static_cast<uint64_t>(objects), 0}},
                       "/Root 1 0 R");
    const std::string lostPage = Write("lost-page.pdf", file.Data());
    // Page 2 is the lost one. It still counts as a page, so asking for it succeeds instead of
    // ending with status 4.
    for (const char* page : {"1", "2"}) {
        SCOPED_TRACE(page);
        run = RunCli("render " + lostPage + " --page " + page + " --warnings -o " + output);
        ASSERT_EQ(run.Status, 0) << run.Output;
        EXPECT_NE(run.Output.find("warning: page tree: "), std::string::npos) << run.Output;
    }
}

} // namespace
} // namespace quillan
