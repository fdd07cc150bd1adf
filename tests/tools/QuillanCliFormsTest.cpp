/*
 * Tests the command line program's fields and fill subcommands by running them on real files and
 * checking exit status, output and the files left behind. Each test gets its own scratch folder
 * with a newly made form.pdf. Filled files are read back through the program itself and, where
 * they are installed, through qpdf and pdftotext as independent readers.
 */
#include "support/PDFCliRunner.h"
#include "support/PDFCorpus.h"
#include "support/PDFFormTestFile.h"
#include "support/PDFQpdf.h"
#include "support/PDFScratchFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace quillan {
namespace {

namespace fs = std::filesystem;

// The folder and its files go when the fixture is destroyed, after each test.
class QuillanCliForms : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running without a folder.
        ASSERT_FALSE(FScratch.Path().empty());
        std::ofstream(Path("form.pdf"), std::ios::binary) << test::MakeFormFile();
    }
    std::string Path(const std::string& name) const { return (FScratch.Path() / name).string(); }

    // Must stay declared before FFolder, which refers to the path inside it: members are
    // initialised in the order of their declaration.
    test::TScratchFolder FScratch{"quillan-cli-forms"};
    const fs::path& FFolder = FScratch.Path();
};

// The page text poppler finds, empty when pdftotext is not installed.
std::string PopplerText(const std::string& file)
{
    if (access("/usr/bin/pdftotext", X_OK) != 0)
        return {};
    std::string text;
    // The final "-" makes pdftotext write to standard output, which the pipe reads.
    FILE* pipe = popen(("/usr/bin/pdftotext -q '" + file + "' -").c_str(), "r");
    if (!pipe)
        return {};
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, read);
    pclose(pipe);
    return text;
}

TEST_F(QuillanCliForms, FieldsListsNamesTypesValuesAndOptions)
{
    const test::TRun text = test::RunCli("fields '" + Path("form.pdf") + "'");
    EXPECT_EQ(text.Status, 0) << text.Output;
    // The option whose exported value differs from its shown text appears as "de (Germany)", the
    // others by a single name. The string spans whole lines, so the order of the lines is checked
    // too.
    EXPECT_NE(text.Output.find("Name: country\nType: combo\nValue: \nOptions: France, Spain, de (Germany)\nFlags: 131072 (combo)\n"),
              std::string::npos)
        << text.Output;
    EXPECT_NE(text.Output.find("Name: fixed\nType: text\nValue: locked\nOptions: \nFlags: 1 (read-only)\n"), std::string::npos);

    const test::TRun json = test::RunCli("fields '" + Path("form.pdf") + "' --json");
    EXPECT_EQ(json.Status, 0);
    // The radio group's options come from the state names of its two buttons, a and b, which serve
    // as both export value and text.
    EXPECT_NE(json.Output.find("{\"name\":\"choice\",\"type\":\"radio\",\"value\":\"Off\",\"options\":"
                               "[{\"export\":\"a\",\"text\":\"a\"},{\"export\":\"b\",\"text\":\"b\"}],"
                               "\"flags\":49152,\"readOnly\":false}"),
              std::string::npos)
        << json.Output;
}

TEST_F(QuillanCliForms, FillRefusesWhatAFieldDoesNotTakeAndWritesNothing)
{
    struct TCase {
        const char* Assignment;
        const char* Message;
    };
    // One case for each reason to refuse: an unknown name, a state the check box does not have,
    // and a read-only field. The quotes are for the shell.
    const TCase cases[] = {
        {"'nowhere=1'", "There is no field named \"nowhere\".\n"},
        {"'agree=Maybe'", "The field \"agree\" offers no value \"Maybe\" (it offers Yes, Off).\n"},
        {"'fixed=other'", "The field \"fixed\" is read-only.\n"},
    };
    for (const TCase& c : cases) {
        // A good value before the bad one is not written either.
        const test::TRun run =
            test::RunCli("fill '" + Path("form.pdf") + "' name=Ada " + c.Assignment + " -o '" + Path("out.pdf") + "'");
        EXPECT_EQ(run.Status, 1) << c.Assignment;
        // Compares the complete output, so an additional message fails the test as well.
        EXPECT_EQ(run.Output, c.Message);
        EXPECT_FALSE(fs::exists(Path("out.pdf")));
    }
}

TEST_F(QuillanCliForms, FillSavesOverTheFileItReads)
{
    // Read before the fill, which overwrites this very file.
    const std::string original = test::ReadFile(Path("form.pdf"));
    const test::TRun run = test::RunCli("fill '" + Path("form.pdf") + "' agree=Yes -o '" + Path("form.pdf") + "'");
    ASSERT_EQ(run.Status, 0) << run.Output;
    const std::string saved = test::ReadFile(Path("form.pdf"));
    // The saved file must begin with the original's bytes: the change is appended, not written as
    // a new file. A shorter file compares unequal too.
    EXPECT_EQ(saved.compare(0, original.size(), original), 0);
    EXPECT_NE(test::RunCli("fields '" + Path("form.pdf") + "'").Output.find("Name: agree\nType: checkbox\nValue: Yes\n"),
              std::string::npos);
    // One directory entry means that form.pdf is alone and no temporary file of the save was left.
    EXPECT_EQ(std::distance(fs::directory_iterator(FFolder), fs::directory_iterator()), 1);
}

TEST_F(QuillanCliForms, FilledCorpusFormsPassQpdfAndShowTheirValues)
{
    struct TCase {
        const char* File;
        std::string Assignments;
        std::vector<std::string> QpdfValues;
        const char* Text;
    };
    // qpdf's JSON shows text values with a "u:" prefix and button states as names with a slash, so
    // female=1 is expected as "/1". 'Last Name=Lovelace' is quoted because of its space.
    const std::vector<TCase> cases = {
        {"pypdf/libreoffice-form.pdf", "'Last Name=Lovelace' female=1 gdpr=Yes Nationality=French",
         {"\"value\": \"u:Lovelace\"", "\"value\": \"/1\"", "\"value\": \"/Yes\"", "\"value\": \"u:French\""}, "Lovelace"},
        {"pypdf/pdflatex-forms.pdf", "Name=Quillan Check=Yes", {"\"value\": \"u:Quillan\"", "\"value\": \"/Yes\""}, "Quillan"},
    };
    const fs::path corpus = QUILLAN_CORPUS_DIR;
    for (const TCase& c : cases) {
        // The skip returns from the whole test, so later cases are not tried once one file is
        // absent.
        if (!fs::exists(corpus / c.File))
            GTEST_SKIP() << "the corpus is not there";
        SCOPED_TRACE(c.File);
        const test::TRun run = test::RunCli("fill '" + (corpus / c.File).string() + "' " + c.Assignments + " -o '" + Path("filled.pdf") + "'");
        ASSERT_EQ(run.Status, 0) << run.Output;
        const std::string original = test::ReadFile(corpus / c.File);
        const std::string saved = test::ReadFile(Path("filled.pdf"));
        EXPECT_EQ(saved.compare(0, original.size(), original), 0);
        if (test::QpdfPath()) {
            const test::TQpdfReport check = test::InspectWithQpdf(saved, {"--check"});
            // Status 0 is required, so a file that qpdf only warns about, status 3, fails here.
            EXPECT_EQ(check.Status, 0) << check.Output;
            const test::TQpdfReport json = test::InspectWithQpdf(saved, {"--json", "--json-key=acroform"});
            // Searches the report as plain text, because it mixes standard output with standard
            // error and need not be pure JSON.
            for (const std::string& value : c.QpdfValues)
                EXPECT_NE(json.Output.find(value), std::string::npos) << value;
        }
        const std::string text = PopplerText(Path("filled.pdf"));
        if (!text.empty()) {
            EXPECT_NE(text.find(c.Text), std::string::npos) << text;
        }
    }
}

} // namespace
} // namespace quillan
