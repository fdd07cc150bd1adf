#include "CommandInterpreterRecorder.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "support/PDFCorpus.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

// Every page of every corpus file runs through the interpreter without a crash; a page
// whose objects cannot be read may end with an error, but only a few may.
TEST(CorpusInterpreter, EveryPageRuns)
{
    std::vector<std::filesystem::path> files = test::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    int pages = 0;
    int failedPages = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        TPDFDocument document;
        std::string password = test::CorpusPassword(path);
        document.FOnGetPassword = [&password](TPDFDocument&, std::string& answer) {
            answer = password;
            return !password.empty();
        };
        try {
            document.LoadFromFile(path.string());
        } catch (const std::exception&) {
            continue;
        }
        if (!document.GetIsLoaded())
            continue;
        test::TRecordingInterpreter interpreter;
        for (int i = 0; i < document.GetPageCount(); ++i) {
            ++pages;
            TPDFExportParameters parameters(document.GetState());
            try {
                interpreter.Export(document.GetPages()->GetPage(i), parameters);
            } catch (const std::exception& error) {
                ++failedPages;
                ADD_FAILURE() << "page " << i << ": " << error.what();
            }
            interpreter.Log.clear();
        }
    }
    RecordProperty("pages", pages);
    RecordProperty("failedPages", failedPages);
}

} // namespace
} // namespace quillan
