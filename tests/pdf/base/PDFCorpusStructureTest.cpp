#include "pdf/base/PDFStructureCheck.h"
#include "support/PDFCorpus.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

// Every corpus file, damaged ones included, is read object by object: the cross-reference
// chain or the rebuild yields a trailer and objects, and nothing escapes or crashes.
TEST(CorpusStructure, EveryFileReadsObjectByObject)
{
    std::vector<std::filesystem::path> files = test::CorpusFiles();
    if (files.empty())
        GTEST_SKIP() << "corpus not present";
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        TPDFStructureReport report;
        ASSERT_NO_THROW(report = PDFCheckStructure(test::ReadFile(path)));
        EXPECT_TRUE(report.HasTrailer);
        EXPECT_GT(report.Objects, 0);
    }
}

} // namespace
} // namespace quillan
