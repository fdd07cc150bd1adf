/*
 * Supports printing tests by making input, drawing it and measuring the outcome. TextDocument
 * writes a PDF of solid red pages, RenderSheet draws a laid-out sheet onto white, and RedBounds
 * finds where the red landed, so a test can check placement as four pixel numbers. RunTool passes
 * a program's output through a file in its own TScratch folder, and TRecordingSpooler keeps
 * submitted jobs in memory for a test to inspect.
 */
#include "PDFPrintTesting.h"

#include "pdf/document/PDFDocument.h"
#include "platform/PDFCairoCanvas.h"
#include "printing/PDFViewerPrintLink.h"
#include "support/PDFTestFile.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace quillan::test {

// Objects 1 to 3 are the catalog, the page tree and the shared font. Page i, counted from 0, is
// object 4 + 2i and its content is 5 + 2i. Three pages take 4 to 9, so /Size is 10, one above the
// highest number.
std::string TextDocument(const std::vector<std::pair<int, int>>& pageSizes)
{
    TPDFTestFile file;
    const int count = static_cast<int>(pageSizes.size());
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    for (int i = 0; i < count; ++i)
        kids += std::to_string(4 + 2 * i) + " 0 R ";
    file.AddObject(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    file.AddObject(3, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (int i = 0; i < count; ++i) {
        const auto [width, height] = pageSizes[static_cast<size_t>(i)];
        file.AddObject(4 + 2 * i, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + std::to_string(width) + " " +
                                      std::to_string(height) + "] /Resources << /Font << /F1 3 0 R >> >> /Contents " +
                                      std::to_string(5 + 2 * i) + " 0 R >>");
        file.AddStream(5 + 2 * i, "<< >>",
                       "1 0 0 rg 0 0 " + std::to_string(width) + " " + std::to_string(height) +
                           " re f\nBT /F1 24 Tf 0 0 0 rg 72 " + std::to_string(height - 120) +
                           " Td (Quillan page " + std::to_string(i + 1) + ") Tj ET\n");
    }
    file.AddXrefTable("/Root 1 0 R /Size " + std::to_string(4 + 2 * count));
    return file.Data();
}

std::optional<std::array<int, 4>> RedBounds(const TCanvasBitmap& bitmap)
{
    int left = bitmap.GetWidth(), top = bitmap.GetHeight(), right = -1, bottom = -1;
    for (int y = 0; y < bitmap.GetHeight(); ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x) {
            const TCanvasColor c = bitmap.GetPixel(x, y);
            // The thresholds leave out white paper, black text and edge pixels blended half with
            // white.
            if (c.A > 200 && c.R > 200 && c.G < 60 && c.B < 60) {
                left = std::min(left, x);
                top = std::min(top, y);
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    if (right < 0)
        return std::nullopt;
    return std::array<int, 4>{left, top, right + 1, bottom + 1};
}

std::shared_ptr<TCanvasBitmap> RenderSheet(TPDFViewerReportLink& link, int sheet, double dpi, bool previewing)
{
    // Sheets count from 1; at() throws for 0 or a number past the last.
    const auto& info = link.GetRenderInfo().Pages.at(static_cast<size_t>(sheet - 1));
    const bool landscape = info.IsLandscape();
    // Dividing by 254 takes the paper size as tenths of a millimetre; adding 0.5 rounds. An A4
    // width of 2100 at 72 dpi gives 595.3, so 595 pixels.
    const int width = static_cast<int>(info.FPrinterPage.GetPaperWidth(landscape) * dpi / 254.0 + 0.5);
    const int height = static_cast<int>(info.FPrinterPage.GetPaperHeight(landscape) * dpi / 254.0 + 0.5);
    auto bitmap = std::make_shared<TCanvasBitmap>(width, height);
    std::unique_ptr<TCanvas> canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    canvas->Clear({255, 255, 255, 255});
    link.RenderSheet(sheet, *canvas, dpi, previewing);
    canvas->Flush();
    return bitmap;
}

TScratch::TScratch()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillan-print-test-XXXXXX").string();
    // mkdtemp replaces the X's in the buffer itself, so the folder's real name is read from
    // pattern afterwards.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder");
    FPath = pattern;
}

TScratch::~TScratch()
{
    // The error code overload reports failures without throwing, since an exception must not leave
    // a destructor.
    std::error_code ignored;
    std::filesystem::remove_all(FPath, ignored);
}

std::optional<std::string> RunTool(const std::string& program, const std::vector<std::string>& arguments)
{
    const std::string path = "/usr/bin/" + program;
    if (access(path.c_str(), X_OK) != 0)
        return std::nullopt;
    TScratch scratch;
    const std::string output = (scratch / "out.txt").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    // The array borrows the characters of path and arguments, which outlive the spawn, and it must
    // end with a null pointer.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return std::nullopt;
    int status = 0;
    // A signal or a nonzero exit code gives none, while a successful run that prints nothing gives
    // an empty string.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    std::ifstream in(output, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int TRecordingSpooler::Submit(const TPDFPrintJob& job)
{
    Jobs.push_back(job);
    TPDFDocument document;
    try {
        // The count is taken during the call, and -1 stands for a file that fails to load, so both
        // lists keep matching indexes.
        document.LoadFromFile(job.FileName);
        SubmittedPageCounts.push_back(document.GetPageCount());
    } catch (const std::exception&) {
        SubmittedPageCounts.push_back(-1);
    }
    return static_cast<int>(Jobs.size());
}

} // namespace quillan::test
