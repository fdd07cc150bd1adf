#pragma once

#include "printing/PDFCupsSpooler.h"
#include "platform/PDFCanvas.h"

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillan {
class TPDFViewerReportLink;
}

namespace quillan::test {

// A PDF whose pages (width, height in points) are each filled red and carry one line of
// Helvetica text, "Quillan page N".
std::string TextDocument(const std::vector<std::pair<int, int>>& pageSizes);

// The bounds of the red pixels of a bitmap: Left, Top, Right, Bottom in pixels, right and
// bottom just outside; none when there are none.
std::optional<std::array<int, 4>> RedBounds(const TCanvasBitmap& bitmap);

// The sheet drawn by the link onto a white bitmap of the paper's size at dpi.
std::shared_ptr<TCanvasBitmap> RenderSheet(TPDFViewerReportLink& link, int sheet, double dpi, bool previewing = false);

// A private folder removed with the object.
class TScratch {
public:
    TScratch();
    ~TScratch();
    TScratch(const TScratch&) = delete;
    TScratch& operator=(const TScratch&) = delete;
    std::filesystem::path operator/(const std::string& name) const { return FPath / name; }

private:
    std::filesystem::path FPath;
};

// Runs an installed program directly (no shell) and returns its standard output; none when
// it is not installed or fails.
std::optional<std::string> RunTool(const std::string& program, const std::vector<std::string>& arguments);

// A spooler without printers of its own that records the jobs it is given, and the number of
// pages of the file at the moment it was handed over.
class TRecordingSpooler : public IPDFPrintSpooler {
public:
    std::vector<TPDFPrinterInfo> GetPrinters() override { return Printers; }
    bool GetDefaultPaper(const std::string&, TPDFPaper& paper, TPDFPrinterMargins& border) override
    {
        paper = Paper;
        border = Border;
        return true;
    }
    int Submit(const TPDFPrintJob& job) override;

    std::vector<TPDFPrinterInfo> Printers;
    TPDFPaper Paper = TPDFPaper::A4();
    TPDFPrinterMargins Border;
    std::vector<TPDFPrintJob> Jobs;
    std::vector<int> SubmittedPageCounts;
};

} // namespace quillan::test
