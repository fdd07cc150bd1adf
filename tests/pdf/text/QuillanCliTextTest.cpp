/*
 * Runs the command-line program's text and find commands on a small two-page PDF and checks the
 * exit status and, on success, the exact output. The fixture writes that PDF into a new temporary
 * folder before a test and removes the folder afterwards, and the tests paste its quoted path into
 * the command strings given to RunCli. The statuses tell outcomes apart: 0 for success, 1 for
 * arguments that are refused, 4 for a page past the last and 5 for a search without a match.
 */
#include "pdf/text/TextTestDocument.h"
#include "support/PDFCliRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace quillan {
namespace {

namespace fs = std::filesystem;

using test::RunCli;
using test::TRun;

class QuillanCliText : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "quillan-cli-text-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place, so the pattern must be a writable string and names
        // the real folder only after this call.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        FFolder = pattern;
        test::TTextDocument layout;
        layout.Pages = {"BT /F1 12 Tf 72 700 Td (First line here) Tj 0 -14 Td (and a second one) Tj ET",
                        "BT /F1 12 Tf 72 700 Td (Page two: second) Tj ET"};
        FFile = "'" + (FFolder / "text.pdf").string() + "'";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before a test starts the program.
        std::ofstream(FFolder / "text.pdf", std::ios::binary) << layout.Make();
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(FFolder, ignored);
    }

    fs::path FFolder;
    std::string FFile;
};

TEST_F(QuillanCliText, TextPrintsLinesWithFormFeedsBetweenPages)
{
    TRun all = RunCli("text " + FFile);
    EXPECT_EQ(all.Status, 0);
    EXPECT_EQ(all.Output, "First line here\nand a second one\n\fPage two: second\n");
    TRun second = RunCli("text " + FFile + " --page 2");
    EXPECT_EQ(second.Status, 0);
    EXPECT_EQ(second.Output, "Page two: second\n");
    EXPECT_EQ(RunCli("text " + FFile + " --page 3").Status, 4);
    // Laid out, the rows keep their places: the second line starts at the page's left edge
    // like the first, and the pages are parted by a form feed as well.
    TRun layout = RunCli("text " + FFile + " --layout");
    EXPECT_EQ(layout.Status, 0);
    EXPECT_EQ(layout.Output, "First line here\nand a second one\n\fPage two: second\n");
    // The word occurs in the file, so status 1 comes from the option, which find does not take.
    EXPECT_EQ(RunCli("find " + FFile + " here --layout").Status, 1);
}

TEST_F(QuillanCliText, FindPrintsEachMatchWithItsPageAndLine)
{
    TRun found = RunCli("find " + FFile + " SECOND");
    EXPECT_EQ(found.Status, 0);
    EXPECT_EQ(found.Output, "1: and a second one\n2: Page two: second\n");
    TRun exact = RunCli("find " + FFile + " 'line here' --case --whole");
    EXPECT_EQ(exact.Status, 0);
    EXPECT_EQ(exact.Output, "1: First line here\n");
    // Without --case the same term matched on both pages; with it the capitals match nothing.
    EXPECT_EQ(RunCli("find " + FFile + " SECOND --case").Status, 5);
    // "sec" occurs only as the start of "second", so asking for whole words leaves no match.
    EXPECT_EQ(RunCli("find " + FFile + " sec --whole").Status, 5);
    EXPECT_EQ(RunCli("find " + FFile).Status, 1);
}

} // namespace
} // namespace quillan
