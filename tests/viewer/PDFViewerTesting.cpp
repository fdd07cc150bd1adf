/*
 * Builds small PDF files in memory and keeps them on disk for as long as a test needs them.
 * BuildDocument writes the objects and the cross-reference table, and TTemporaryPDF stores either
 * that result or bytes given by the caller in a folder of its own.
 */
#include "PDFViewerTesting.h"

#include "support/PDFTestFile.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace quillan::test {

namespace {

std::string BuildDocument(const std::vector<std::pair<int, int>>& pageSizes)
{
    TPDFTestFile file;
    const int count = static_cast<int>(pageSizes.size());
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Objects 1 and 2 are the catalog and the page tree; page i is object 3 + 2i and its content 4
    // + 2i. Two pages thus use 3 to 6, and Size is 3 + 2 * 2 = 7, one above the highest number.
    for (int i = 0; i < count; ++i)
        kids += std::to_string(3 + 2 * i) + " 0 R ";
    file.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    for (int i = 0; i < count; ++i) {
        const auto [width, height] = pageSizes[static_cast<size_t>(i)];
        file.AddObject(3 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                                      std::to_string(height) + "] /Contents " + std::to_string(4 + 2 * i) +
                                      " 0 R >>");
        file.AddStream(4 + 2 * i, "<< >>",
                       "1 0 0 rg 0 0 " + std::to_string(width) + " " + std::to_string(height) + " re f\n");
    }
    file.AddXrefTable("/Root 1 0 R /Size " + std::to_string(3 + 2 * count));
    return file.Data();
}

} // namespace

std::string LetterDocument(int count)
{
    return BuildDocument(std::vector<std::pair<int, int>>(static_cast<size_t>(count), {612, 792}));
}

TTemporaryPDF::TTemporaryPDF(const std::vector<std::pair<int, int>>& pageSizes, const std::string& data)
{
    // mkdtemp replaces the six X in place, so the string has to be writable.
    std::string pattern = (std::filesystem::temp_directory_path() / "quillan-viewer-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    FFolder = pattern;
    FPath = (FFolder / "document.pdf").string();
    std::ofstream out(FPath, std::ios::binary);
    // The page sizes count only when no data is given.
    const std::string bytes = data.empty() ? BuildDocument(pageSizes) : data;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TTemporaryPDF::~TTemporaryPDF()
{
    // With an error code remove_all reports failure without throwing, as a destructor must not.
    std::error_code ignored;
    std::filesystem::remove_all(FFolder, ignored);
}

} // namespace quillan::test
