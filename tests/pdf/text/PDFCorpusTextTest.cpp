/*
 * Compares the words recognised in a few corpus documents with those pdftotext finds in the same
 * files. Both sides are reduced to a count per word, and the share of the reference's words that
 * were found decides the result. Without the corpus or a working pdftotext the test is skipped.
 */
#include "support/PDFCorpus.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/text/PDFRecognizedContent.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <map>
#include <sstream>

// POSIX leaves it to the program to declare this; it hands the child our environment.
extern char** environ;

namespace quillan {
namespace {

namespace fs = std::filesystem;

// The words pdftotext finds within the pages' crop boxes, or nothing when it cannot run.
std::optional<std::map<std::string, int>> ReferenceWords(const fs::path& file, const fs::path& output)
{
    std::vector<std::string> arguments = {"pdftotext", "-layout", "-cropbox", "-enc", "UTF-8", file.string(), output.string()};
    // These pointers lead into the strings of arguments, which must stay unchanged until the
    // process is spawned. The list ends with a null pointer.
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 0;
    // The order matters: waitpid needs the pid of a successful spawn, and the exit status means
    // something only after a normal exit.
    if (posix_spawnp(&pid, "pdftotext", nullptr, nullptr, argv.data(), environ) != 0 || waitpid(pid, &status, 0) != pid ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::map<std::string, int> words;
    std::istringstream text(test::ReadFile(output));
    for (std::string word; text >> word;)
        ++words[word];
    return words;
}

// Documents made by common producers read as pdftotext reads them: at least 95% of its words
// (in any order, so that layout decisions do not count) are found.
TEST(CorpusText, CommonDocumentsAgreeWithPdftotext)
{
    const std::vector<fs::path> files = test::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "the corpus is absent";
    // mkdtemp replaces the X's in place, so the string must be writable and names the real folder
    // only after the call.
    std::string pattern = (fs::temp_directory_path() / "quillan-text-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path folder = pattern;
    int compared = 0;
    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        if (name != "pdflatex-4-pages.pdf" && name != "multicolumn.pdf" && name != "google-doc-document.pdf" &&
            name != "002-trivial-libre-office-writer.pdf")
            continue;
        SCOPED_TRACE(name);
        std::optional<std::map<std::string, int>> reference = ReferenceWords(file, folder / "reference.txt");
        if (!reference)
            GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
        TPDFDocument document;
        ASSERT_TRUE(test::OpenCorpusDocument(file, document));
        std::map<std::string, int> ours;
        for (int i = 0; i < document.GetPageCount(); ++i) {
            std::istringstream text(PDFGetRecognizedContent(*document.GetPages()->GetPage(i))->GetTextUTF8("\n"));
            for (std::string word; text >> word;)
                ++ours[word];
        }
        int total = 0, agreed = 0;
        for (const auto& [word, count] : *reference) {
            total += count;
            auto found = ours.find(word);
            // A word counts as often as both sides have it: 10 in the reference and 8 in ours add
            // 8. Surplus words of ours cost nothing.
            agreed += found == ours.end() ? 0 : std::min(count, found->second);
        }
        // With no reference words the comparison below would be 0 >= 0 and pass without testing
        // anything.
        ASSERT_GT(total, 0);
        // Whole numbers avoid rounding: of 200 words, 190 give 19000 >= 19000 and pass, 189 fail.
        EXPECT_GE(agreed * 100, total * 95) << agreed << " of " << total;
        ++compared;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    // Fails when the corpus is there but holds none of the named files.
    EXPECT_GT(compared, 0);
}

} // namespace
} // namespace quillan
