#include "CommandRecorder.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "support/PDFCorpus.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

// Every page of every corpus file parses into commands, and the commands execute, without a
// crash; content that cannot be read simply ends early.
TEST(CorpusContent, EveryPageParsesIntoCommands)
{
    std::vector<std::filesystem::path> files = test::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    int pages = 0;
    int pagesWithCommands = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        TPDFDocument document;
        if (!test::OpenCorpusDocument(path, document))
            continue;
        for (int i = 0; i < document.GetPageCount(); ++i) {
            TPDFPage* page = document.GetPages()->GetPage(i);
            TPDFCommandListPtr commands;
            try {
                if (TPDFPtr<TPDFPageData> data = page->GetData())
                    commands = PDFGetPageCommands(*data);
            } catch (const std::exception&) {
                // Objects the page cannot read (not its content syntax) leave it empty.
            }
            ++pages;
            if (!commands)
                continue;
            if (commands->Count() > 0)
                ++pagesWithCommands;
            test::TCommandRecorder recorder;
            recorder.Run(*commands);
        }
    }
    // Nearly every page of the corpus has content; a sharp drop means the parser broke.
    EXPECT_GT(pagesWithCommands, pages * 8 / 10);
    RecordProperty("pages", pages);
    RecordProperty("pagesWithCommands", pagesWithCommands);
}

} // namespace
} // namespace quillan
