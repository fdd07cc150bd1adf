#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "support/PDFCorpus.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

// Every corpus file opens through the document as the viewer opens it, with its password,
// or fails with an error; every page then yields its size and content data.
TEST(CorpusDocument, EveryFileOpensOrFailsCleanly)
{
    std::vector<std::filesystem::path> files = test::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    int opened = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        TPDFDocument document;
        if (!test::OpenCorpusDocument(path, document))
            continue;
        ++opened;
        for (int i = 0; i < document.GetPageCount(); ++i) {
            TPDFPage* page = document.GetPages()->GetPage(i);
            page->GetSize();
            try {
                if (TPDFPtr<TPDFPageData> data = page->GetData())
                    data->GetContents()->GetData();
            } catch (const std::exception&) {
                // A page whose objects cannot be read shows nothing; it must not crash.
            }
        }
    }
    // Nearly all of the corpus is readable; a sharp drop means the reader broke.
    EXPECT_GT(opened, static_cast<int>(files.size() * 9 / 10));
    RecordProperty("opened", opened);
}

} // namespace
} // namespace quillan
