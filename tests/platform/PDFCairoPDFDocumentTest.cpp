/*
 * Checks a canvas document that draws vector pages into a PDF: page sizes given in points, canvas
 * sizes in device pixels, and a file that appears under its own name only once Finish has run.
 * Pages are begun one after another, each drawn through the canvas reference BeginPage returns,
 * and Finish comes last. The tests work in a scratch folder of their own, so counting its entries
 * also reveals leftover temporary files.
 */
#include "platform/PDFCairoPDFDocument.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillan {
namespace {

namespace fs = std::filesystem;

class TScratchFolder {
public:
    TScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "quillan-pdfdoc-XXXXXX").string();
        // On failure FPath stays empty, and the destructor's remove_all then has nothing to
        // remove.
        if (mkdtemp(pattern.data()))
            FPath = pattern;
    }
    ~TScratchFolder()
    {
        std::error_code ignored;
        fs::remove_all(FPath, ignored);
    }
    fs::path FPath;
};

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream data;
    data << in.rdbuf();
    return data.str();
}

TEST(TCairoPDFDocument, WritesPagesOfTheirOwnSizesDrawnInDevicePixels)
{
    TScratchFolder folder;
    const fs::path file = folder.FPath / "sheets.pdf";
    TCairoPDFDocument document(file.string(), "Sheets");
    TCanvas& portrait = document.BeginPage(612, 792, 144);
    // A pixel is 1/144 inch: the canvas is twice the page's size in points.
    EXPECT_EQ(portrait.GetWidth(), 1224);
    EXPECT_EQ(portrait.GetHeight(), 1584);
    TCanvasPath square;
    square.AddRectangle({100, 100, 200, 200});
    portrait.FillPath(square, TCanvasBrush::Solid({255, 0, 0, 255}));
    TCanvas& landscape = document.BeginPage(792, 612, 72);
    EXPECT_EQ(landscape.GetWidth(), 792);
    // Nothing can be read back from a vector page.
    EXPECT_EQ(landscape.CopyPixels({0, 0, 2, 2})->GetPixel(0, 0).A, 0);
    // Two pages have been begun by now, yet nothing may show under the final name before Finish.
    EXPECT_FALSE(fs::exists(file));
    document.Finish();
    const std::string data = ReadAll(file);
    EXPECT_EQ(data.rfind("%PDF-", 0), 0u);
    EXPECT_NE(data.find("/MediaBox [ 0 0 612 792 ]"), std::string::npos);
    EXPECT_NE(data.find("/MediaBox [ 0 0 792 612 ]"), std::string::npos);
    // Exactly one entry means the finished file has no working file left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.FPath), {}), 1);
}

TEST(TCairoPDFDocument, RefusesWhatNoPageCanBeAndLeavesNoFileBehind)
{
    TScratchFolder folder;
    const fs::path file = folder.FPath / "refused.pdf";
    // The parent folder does not exist, and the constructor itself raises rather than a later
    // BeginPage or Finish.
    EXPECT_THROW(TCairoPDFDocument((folder.FPath / "missing" / "x.pdf").string()), ECanvasException);
    {
        // The inner scope destroys the document before the folder is examined, so the checks below
        // see what its destructor leaves.
        TCairoPDFDocument document(file.string());
        // Each of these calls breaks a single limit: no width, an enormous height, no resolution,
        // an enormous resolution.
        EXPECT_THROW(document.BeginPage(0, 792, 72), ECanvasException);
        EXPECT_THROW(document.BeginPage(612, 1e9, 72), ECanvasException);
        EXPECT_THROW(document.BeginPage(612, 792, 0), ECanvasException);
        EXPECT_THROW(document.BeginPage(612, 792, 1e6), ECanvasException);
    }
    // Abandoned before Finish: nothing stays.
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.FPath), {}), 0);
}

} // namespace
} // namespace quillan
