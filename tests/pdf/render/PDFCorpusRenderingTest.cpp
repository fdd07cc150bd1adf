#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "support/PDFCorpus.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

// The first pages of every corpus file render without a crash or an error escaping: fonts,
// forms, groups and masks of real files, damaged ones included. A low resolution keeps the
// run short; the drawing code is the same at every size.
TEST(CorpusRendering, FirstPagesRender)
{
    std::vector<std::filesystem::path> files = test::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    int pages = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        TPDFDocument document;
        if (!test::OpenCorpusDocument(path, document))
            continue;
        for (int i = 0; i < std::min(document.GetPageCount(), 3); ++i) {
            ++pages;
            try {
                std::shared_ptr<TCanvasBitmap> bitmap = PDFRenderPage(*document.GetPages()->GetPage(i), 24);
                EXPECT_GT(bitmap->GetWidth(), 0);
            } catch (const EPDFException& error) {
                // Refusing a page of absurd size is the one error rendering may report.
                EXPECT_NE(std::string(error.what()).find("too large"), std::string::npos) << "page " << i;
            }
        }
    }
    RecordProperty("pages", pages);
}

} // namespace
} // namespace quillan
