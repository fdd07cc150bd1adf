/*
 * Turns the viewer's document into sheets, draws them for the preview and writes them to a PDF
 * that is either the final output or a temporary job file for the spooler. The report, one
 * laid-out entry per sheet, is cached behind FReportValid: setters clear the flag and
 * GetRenderInfo rebuilds on demand. Preview and output both take their placement and scale from
 * SheetParameters, so they agree. Print deals with the user, Execute picks sheets and destination,
 * and WritePDF renders. Sheet numbers are 1-based positions in the report, not page numbers of the
 * document.
 */
#include "PDFViewerPrintLink.h"

#include "PDFPrintImageQueue.h"
#include "PDFPrintProgressDialog.h"
#include "PDFPrintStrings.h"
#include "PDFViewerPrintDialog.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "platform/PDFCairoCanvas.h"
#include "platform/PDFCairoPDFDocument.h"
#include "viewer/PDFViewer.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace quillan {

// Rounds value * numerator / denominator to the nearest integer, halves away from zero. For
// example, 2100 * 96 / 254 is 793.7 and gives 794. A zero denominator gives -1, which a caller
// cannot tell from a real result of -1.
int PDFPrintMulDiv(int value, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    // The product of two ints fits in 64 bits, so only the final cast back to int can lose range.
    const long long product = static_cast<long long>(value) * numerator;
    const long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    // Integer division truncates toward zero, so the sign is set aside and half is added to the
    // magnitude: -5 / 2 becomes -3, mirroring 5 / 2 giving 3.
    const bool negative = (product < 0) != (denominator < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

// An explicit orientation wins. Automatic orientation follows the page as it is seen after
// rotation: 612 by 792 turned by 90 degrees is 792 by 612, hence landscape. A square page is
// portrait.
TPDFPrinterOrientation PDFSheetOrientation(TPDFPrinterOrientation linkOrientation, TSizeF pageSize,
                                           TPDFViewRotation rotation)
{
    if (linkOrientation != poAuto)
        return linkOrientation;
    if (rotation == raPlus90 || rotation == raMinus90)
        std::swap(pageSize.Width, pageSize.Height);
    return pageSize.Width > pageSize.Height ? poLandscape : poPortrait;
}

// --- Sheets ---------------------------------------------------------------------------------

TSizeF TPDFViewerReportLinkPageRenderInfo::GetPageSize() const
{
    if (!FPDFPage)
        return {};
    TSizeF size = FPDFPage->GetSize();
    // The user unit enlarges the page's points; values below 1 count as 1 so that the size cannot
    // collapse to zero or turn negative. PDFSheetOrientation can work without it, since a common
    // factor does not change which side is longer.
    const float unit = static_cast<float>(std::max(1, FPDFPage->GetUserUnit()));
    size.Width *= unit;
    size.Height *= unit;
    if (FRotationAngle == raPlus90 || FRotationAngle == raMinus90)
        std::swap(size.Width, size.Height);
    return size;
}

// Lays the sheet out in units of 1/unitsPerInch inch. The page, its rotation and the printer page
// with its final orientation must be set beforehand. FScaleFactor ends as units per page point, or
// stays 0 for a page without a size, which SheetParameters treats as nothing to draw.
void TPDFViewerReportLinkPageRenderInfo::Calculate(int unitsPerInch)
{
    const bool landscape = IsLandscape();
    FRealPageSize = {PDFPrintMulDiv(FPrinterPage.GetPaperWidth(landscape), unitsPerInch, 254),
                     PDFPrintMulDiv(FPrinterPage.GetPaperHeight(landscape), unitsPerInch, 254)};
    // Tenths of a millimetre to twips, then twips to units, as the layout of the sheet rounds.
    const TPDFPrintRect paint = FPrinterPage.GetPaintRect(landscape);
    // At 96 units per inch, a margin edge at 100 tenths becomes 567 twips and then 38 units.
    auto toUnits = [unitsPerInch](int tenths) {
        return PDFPrintMulDiv(PDFPrintMulDiv(tenths, 1440, 254), unitsPerInch, 1440);
    };
    ContentBounds = {toUnits(paint.Left), toUnits(paint.Top), toUnits(paint.Right), toUnits(paint.Bottom)};

    const TSizeF page = GetPageSize();
    FScaleFactor = 0;
    // The negated comparisons also catch NaN, which a plain "<= 0" would let through to the
    // divisions.
    if (!(page.Width > 0) || !(page.Height > 0))
        return;
    // In adjust mode 100 percent means fitted to the whole paper, margins ignored; the other modes
    // fit the page inside the margins. A 595 by 842 page on paper of 794 by 1123 units has the
    // ratios 1.3345 and 1.3337; the smaller is taken, and at 50 percent it becomes about 0.667.
    if (FPrinterPage.ScaleMode == smAdjust)
        FScaleFactor = std::min(FRealPageSize.Width / double(page.Width), FRealPageSize.Height / double(page.Height)) *
                       FPrinterPage.GetScaleFactor() / 100.0;
    else
        FScaleFactor = std::min(ContentBounds.Width() / double(page.Width), ContentBounds.Height() / double(page.Height));
}

// --- The link -------------------------------------------------------------------------------

namespace {

// Falls back to 96 when there is no primary screen or its resolution rounds to zero or less, so
// the result is always positive.
int ScreenUnitsPerInch()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int dpi = screen ? static_cast<int>(std::lround(screen->logicalDotsPerInch())) : 96;
    return dpi > 0 ? dpi : 96;
}

std::string DocumentTitle(TPDFViewer* viewer)
{
    if (!viewer || !viewer->Viewer().IsDocumentLoaded())
        return {};
    return std::filesystem::path(viewer->Viewer().GetDocument().GetFileName()).filename().string();
}

// A private folder for a job's file, removed with the object.
class TJobFolder {
public:
    TJobFolder()
    {
        // mkdtemp replaces the XXXXXX in place, so it needs a writable buffer, and creates the
        // folder with access for the current user only.
        std::string pattern = (std::filesystem::temp_directory_path() / "quillan-print-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            throw EPDFException("No temporary folder could be made for the print job.");
        FPath = pattern;
    }
    ~TJobFolder()
    {
        // With an error_code, file system errors are not thrown; the destructor may run while
        // another exception is unwinding.
        std::error_code ignored;
        std::filesystem::remove_all(FPath, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TJobFolder(const TJobFolder&) = delete;
    TJobFolder& operator=(const TJobFolder&) = delete;
    std::filesystem::path Path() const { return FPath; }

private:
    std::filesystem::path FPath;
};

} // namespace

TPDFViewerReportLink::TPDFViewerReportLink(TPDFViewer* viewer, QWidget* dialogParent)
    : FComponent(viewer), FDialogParent(dialogParent), FSpooler(&TPDFCupsSpooler::Instance()),
      FUnitsPerInch(ScreenUnitsPerInch())
{
}

TPDFViewerReportLink::~TPDFViewerReportLink() = default;

TPDFViewer* TPDFViewerReportLink::GetComponent() const
{
    return FComponent.data();
}

// Null brings back the shared CUPS spooler, so FSpooler can be used without a check. Only the
// pointer is kept: the caller's spooler must outlive its use here.
void TPDFViewerReportLink::SetSpooler(IPDFPrintSpooler* spooler)
{
    FSpooler = spooler ? spooler : &TPDFCupsSpooler::Instance();
}

// Takes 1-based page numbers, where an empty list means the whole document. Order and duplicates
// are kept, so {3, 1, 3} makes three sheets.
void TPDFViewerReportLink::SetPagesToPrint(std::vector<int> pages)
{
    FPagesToPrint = std::move(pages);
    FReportValid = false;
}

void TPDFViewerReportLink::SetUnitsPerInch(int value)
{
    // The lower bound keeps the layout from dividing an inch into zero or a negative number of
    // units.
    FUnitsPerInch = std::clamp(value, 1, 4800);
    FReportValid = false;
}

// Counts the pages asked for, not the sheets built: BuildReport skips numbers outside the
// document, so this can exceed the size of the report.
int TPDFViewerReportLink::GetPageCount() const
{
    if (!FComponent)
        return 0;
    if (!FPagesToPrint.empty())
        return static_cast<int>(FPagesToPrint.size());
    return FComponent->Viewer().GetPageCount();
}

bool TPDFViewerReportLink::CanPrint() const
{
    return FComponent && FComponent->Viewer().CanPrint();
}

// Builds even when the flag says the report is valid, because a change of document in the viewer
// does not clear the flag here.
void TPDFViewerReportLink::RebuildReport()
{
    FReportValid = false;
    BuildReport();
}

// The reference is to the member itself, so a later rebuild replaces what it shows; references to
// single pages must not be held across one.
const TPDFViewerReportLinkRenderInfo& TPDFViewerReportLink::GetRenderInfo()
{
    if (!FReportValid)
        BuildReport();
    return FRenderInfo;
}

void TPDFViewerReportLink::BuildReport()
{
    FRenderInfo = {};
    FRenderInfo.UnitsPerInch = FUnitsPerInch;
    // Set before the early return, so the empty report made without a document is cached too,
    // until a setter or RebuildReport replaces it.
    FReportValid = true;
    if (!FComponent || !FComponent->Viewer().IsDocumentLoaded())
        return;
    const TPDFCustomViewer& viewer = FComponent->Viewer();
    const int count = viewer.GetPageCount();
    std::vector<int> pages = FPagesToPrint;
    if (pages.empty())
        for (int i = 1; i <= count; ++i)
            pages.push_back(i);
    const TPDFViewRotation rotation = viewer.GetRotationAngle();
    for (int number : pages) {
        // Skipped numbers leave no gap in the sheet numbers: {3, 99, 5} in a ten-page document
        // makes page 3 sheet 1 and page 5 sheet 2.
        if (number < 1 || number > count)
            continue;
        TPDFViewerReportLinkPageRenderInfo info;
        info.FPDFPage = viewer.GetDocumentPage(number - 1);
        if (!info.FPDFPage)
            continue;
        info.FPageNumber = number;
        info.FRotationAngle = rotation;
        // Each sheet works on its own copy, so the margin and orientation changes below leave the
        // link's settings alone, and automatic orientation can resolve differently from page to
        // page.
        info.FPrinterPage = FPrinterPage;
        info.FPrinterPage.FixMargins();
        info.FPrinterPage.Orientation =
            PDFSheetOrientation(FPrinterPage.Orientation, info.FPDFPage->GetSize(), rotation);
        info.FReportPageNumber = static_cast<int>(FRenderInfo.Pages.size()) + 1;
        info.Calculate(FUnitsPerInch);
        // PageIndexes runs parallel to Pages: entry i holds the document page number of sheet i +
        // 1.
        FRenderInfo.PageIndexes.push_back(number);
        FRenderInfo.Pages.push_back(std::move(info));
    }
}

// Gathers what is needed to draw one sheet, except the canvas, which RenderSheet sets. An empty
// result means that there is nothing to draw; asImage is then left untouched, so callers
// initialise it.
std::optional<TPDFPrintParameters> TPDFViewerReportLink::SheetParameters(int sheet, double dpi, bool previewing, bool& asImage)
{
    const TPDFViewerReportLinkRenderInfo& report = GetRenderInfo();
    if (!FComponent || sheet < 1 || sheet > static_cast<int>(report.Pages.size()))
        return std::nullopt;
    const TPDFViewerReportLinkPageRenderInfo& info = report.Pages[static_cast<size_t>(sheet - 1)];
    // A report of a document the viewer no longer holds draws nothing.
    const TPDFCustomViewer& viewer = FComponent->Viewer();
    // The range check comes first so that GetDocumentPage is not asked for a page past the end.
    // Comparing the page pointers then catches another document that happens to have a page of the
    // same number.
    if (!viewer.IsDocumentLoaded() || info.FPageNumber > viewer.GetPageCount() ||
        viewer.GetDocumentPage(info.FPageNumber - 1) != info.FPDFPage)
        return std::nullopt;
    if (!info.FPDFPage || !(info.FScaleFactor > 0))
        return std::nullopt;
    TPDFPrintParameters parameters(FComponent->Viewer().GetDocument().GetState());
    parameters.Angle = info.FRotationAngle;
    parameters.DPI = dpi;
    parameters.ScaleFactor = static_cast<float>(info.FScaleFactor);
    parameters.CanvasFactory = &TCairoCanvasFactory::Instance();
    parameters.ContentBounds = info.ContentBounds;
    parameters.UnitsPerInch = report.UnitsPerInch;
    parameters.CenterOnPageH = info.FPrinterPage.CenterOnPageH;
    parameters.CenterOnPageV = info.FPrinterPage.CenterOnPageV;
    parameters.FitToPageWidth = GetShrinkToPageWidth();
    // Gray shading forces the image path, since Grayscale is set only together with asImage. A
    // preview takes neither, so it is drawn directly and in colour.
    asImage = !previewing && (info.FPrinterPage.GetPrintAsImage() || info.FPrinterPage.GrayShading);
    parameters.Grayscale = asImage && info.FPrinterPage.GrayShading;
    return parameters;
}

// Leaves the canvas as it is when the sheet has nothing to draw; in WritePDF such a sheet still
// takes up a page.
void TPDFViewerReportLink::RenderSheet(int sheet, TCanvas& canvas, double dpi, bool previewing)
{
    bool asImage = false;
    std::optional<TPDFPrintParameters> parameters = SheetParameters(sheet, dpi, previewing, asImage);
    if (!parameters)
        return;
    parameters->Canvas = &canvas;
    PDFPrintPage(*GetRenderInfo().Pages[static_cast<size_t>(sheet - 1)].FPDFPage, *parameters, asImage);
}

QImage TPDFViewerReportLink::RenderPreview(int sheet, QSize box)
{
    const TPDFViewerReportLinkRenderInfo& report = GetRenderInfo();
    if (sheet < 1 || sheet > static_cast<int>(report.Pages.size()) || box.width() < 1 || box.height() < 1)
        return {};
    const TPDFViewerReportLinkPageRenderInfo& info = report.Pages[static_cast<size_t>(sheet - 1)];
    const bool landscape = info.IsLandscape();
    // Tenths of a millimetre to inches.
    const double inchesWide = info.FPrinterPage.GetPaperWidth(landscape) / 254.0;
    const double inchesHigh = info.FPrinterPage.GetPaperHeight(landscape) / 254.0;
    if (!(inchesWide > 0) || !(inchesHigh > 0))
        return {};
    // The tighter side decides, so the whole sheet fits the box. Paper of 8.27 by 11.69 inches in
    // a 400 by 600 box gives about 48.4 dots per inch and an image of about 400 by 565. The clamps
    // below absorb rounding and keep each side at one pixel or more.
    const double dpi = std::min(box.width() / inchesWide, box.height() / inchesHigh);
    const int width = std::clamp(static_cast<int>(inchesWide * dpi), 1, box.width());
    const int height = std::clamp(static_cast<int>(inchesHigh * dpi), 1, box.height());
    auto bitmap = std::make_shared<TCanvasBitmap>(width, height);
    {
        // The inner block destroys the canvas before the bitmap's pixels are read.
        std::unique_ptr<TCanvas> canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->Clear({255, 255, 255, 255});
        try {
            RenderSheet(sheet, *canvas, dpi, true);
        } catch (const std::exception&) {
            // A preview shows what could be drawn; printing reports the failure.
        }
        canvas->Flush();
    }
    // This QImage only refers to the bitmap's memory, which is released on return; copy() gives
    // the caller pixels of its own.
    QImage image(bitmap->GetScanline(0), width, height, bitmap->GetStride(), QImage::Format_ARGB32_Premultiplied);
    return image.copy();
}

void TPDFViewerReportLink::CheckPrintable() const
{
    if (!FComponent || !FComponent->Viewer().IsDocumentLoaded())
        throw EPDFException(PDFPrintString(sPDFViewerPrintNoDocument).toStdString());
    if (!FComponent->Viewer().CanPrint())
        throw EPDFException(PDFPrintString(sPDFViewerPrintNoPrinting).toStdString());
}

// Writes the sheets in the order given, where an empty list means all of them. From here on,
// positions in "order" identify output pages, for the image queue as well as for progress.
// Cancelling leaves by EPDFAbortException before the document is finished.
void TPDFViewerReportLink::WritePDF(const std::string& fileName, const std::vector<int>& sheets, int copies,
                                    bool collate, const TPrintProgress& progress)
{
    CheckPrintable();
    // Built afresh: the viewer may hold another document than when the report was last built.
    RebuildReport();
    const TPDFViewerReportLinkRenderInfo& report = FRenderInfo;
    if (report.Pages.empty())
        throw EPDFException(PDFPrintString(sPDFViewerPrintNoPages).toStdString());
    std::vector<int> chosen = sheets;
    if (chosen.empty())
        for (int i = 1; i <= static_cast<int>(report.Pages.size()); ++i)
            chosen.push_back(i);
    copies = std::clamp(copies, 1, 999);
    std::vector<int> order;
    // With sheets 1 and 2 and two copies, collating gives 1, 2, 1, 2; otherwise the order is 1, 1,
    // 2, 2.
    if (collate) {
        for (int copy = 0; copy < copies; ++copy)
            order.insert(order.end(), chosen.begin(), chosen.end());
    } else {
        for (int sheet : chosen)
            order.insert(order.end(), static_cast<size_t>(copies), sheet);
    }
    // paperPoints and the loops below index report.Pages without a check, so numbers outside the
    // report must go first.
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](int sheet) { return sheet < 1 || sheet > static_cast<int>(report.Pages.size()); }),
                order.end());
    const double dpi = std::clamp(FPrintDevice.DPI, TCairoPDFDocument::MinDPI, TCairoPDFDocument::MaxDPI);
    auto paperPoints = [&](int sheet) {
        const TPDFViewerReportLinkPageRenderInfo& info = report.Pages[static_cast<size_t>(sheet - 1)];
        const bool landscape = info.IsLandscape();
        return std::make_pair(info.FPrinterPage.GetPaperWidth(landscape) * 72.0 / 254.0,
                              info.FPrinterPage.GetPaperHeight(landscape) * 72.0 / 254.0);
    };
    // Sheets printed as images take long to render: workers render them a few ahead of the
    // sheet being written, which stays on this thread (the document is written in order).
    // An image's pixels are compressed into the file on this thread, which costs most of the
    // time of such a sheet: images are made at no more than 300 dots per inch, the resolution
    // that printing as an image needs (it is the fallback for printers that cannot take the
    // vector drawing), not at the vector output's precision.
    constexpr double MaxImageDPI = 300;
    const double imageDpi = std::min(dpi, MaxImageDPI);
    TPDFPrintImageQueue images;
    // All image sheets are queued before the first page is written. The key is the position rather
    // than the sheet number, because with several copies the same sheet occurs more than once.
    for (size_t i = 0; i < order.size(); ++i) {
        bool asImage = false;
        std::optional<TPDFPrintParameters> parameters = SheetParameters(order[i], imageDpi, false, asImage);
        if (!parameters || !asImage)
            continue;
        const auto [width, height] = paperPoints(order[i]);
        // Pixel sizes are rounded up so that the image covers the paper: 2100 tenths of a
        // millimetre at 300 dots per inch is 2480.3, hence 2481 pixels.
        images.Add(i, *report.Pages[static_cast<size_t>(order[i] - 1)].FPDFPage, *parameters,
                   std::max(1, int(std::ceil(width * imageDpi / 72.0))), std::max(1, int(std::ceil(height * imageDpi / 72.0))));
    }
    const int total = static_cast<int>(order.size());
    // The queue is cancelled before the throw, so that it is told to stop before unwinding reaches
    // it. Without a progress function the job cannot be cancelled here.
    auto proceed = [&](int done) {
        if (progress && !progress(done, total)) {
            images.Cancel();
            throw EPDFAbortException();
        }
    };
    TCairoPDFDocument document(fileName, DocumentTitle(FComponent.data()));
    for (size_t i = 0; i < order.size(); ++i) {
        proceed(static_cast<int>(i));
        const auto [width, height] = paperPoints(order[i]);
        if (images.Has(i)) {
            // Take gets the same check, so a cancel can also act from within it; the count stays
            // at i because this sheet is not written yet.
            const TPDFPrintImage image = images.Take(i, [&] { proceed(static_cast<int>(i)); });
            PDFDrawPrintImage(document.BeginPage(width, height, imageDpi), image);
        } else {
            RenderSheet(order[i], document.BeginPage(width, height, dpi), dpi, false);
        }
    }
    // Reports completion and gives the last chance to cancel before the file is finished.
    proceed(total);
    document.Finish();
}

// Compares device and inode rather than names, so the open document is recognised through a
// symbolic link, a hard link or another spelling of its path. Any failure of stat counts as
// pofNew, not only a missing file.
TPDFPrintOutputFile PDFClassifyPrintOutputFile(const std::string& fileName, const std::string& documentFileName)
{
    struct stat target {};
    if (::stat(fileName.c_str(), &target) != 0)
        return pofNew;
    if (!S_ISREG(target.st_mode))
        return pofNotAFile;
    struct stat document {};
    if (!documentFileName.empty() && ::stat(documentFileName.c_str(), &document) == 0 &&
        document.st_dev == target.st_dev && document.st_ino == target.st_ino)
        return pofOpenDocument;
    return pofExisting;
}

// Throws for a refused target and accepts an existing regular file without asking. Execute calls
// it after CheckPrintable, so a document is loaded when its name is read.
void TPDFViewerReportLink::CheckOutputFile(const std::string& fileName) const
{
    const TPDFViewer* viewer = FComponent.data();
    const std::string document = viewer ? viewer->Viewer().GetDocument().GetFileName() : std::string();
    // The printout would be renamed over what stands there: never over the document it is
    // made from (still being read), nor over a device or a folder.
    switch (PDFClassifyPrintOutputFile(fileName, document)) {
    case pofOpenDocument:
        throw EPDFException(PDFPrintString(sPDFViewerPrintReplacesDocument).toStdString());
    case pofNotAFile:
        throw EPDFException(PDFPrintString(sPDFViewerPrintNotAFile).arg(QString::fromStdString(fileName)).toStdString());
    case pofNew:
    case pofExisting:
        break;
    }
}

// Prints the chosen sheets, or all for an empty list, to the file or the printer. The list only
// selects: sheets go out once each and in report order, so {3, 1, 3} prints 1, 3.
void TPDFViewerReportLink::Execute(const std::vector<int>& sheets, const TPrintProgress& progress)
{
    CheckPrintable();
    if (FPrintDevice.PrintToFile && FPrintDevice.FileName.empty())
        throw EPDFException(PDFPrintString(sPDFViewerPrintNoFileName).toStdString());
    RebuildReport();
    std::vector<int> chosen;
    const int count = static_cast<int>(FRenderInfo.Pages.size());
    for (int sheet = 1; sheet <= count; ++sheet) {
        if (!sheets.empty() && std::find(sheets.begin(), sheets.end(), sheet) == sheets.end())
            continue;
        // Odd and even refer to the sheet's position in the report: when pages 2, 4 and 6 are
        // printed, the odd filter keeps pages 2 and 6.
        if ((FPrintDevice.PageFilter == pfOddPages && sheet % 2 == 0) ||
            (FPrintDevice.PageFilter == pfEvenPages && sheet % 2 == 1))
            continue;
        chosen.push_back(sheet);
    }
    // An empty list has to stop here, because WritePDF would take it to mean every sheet.
    if (chosen.empty())
        throw EPDFException(PDFPrintString(sPDFViewerPrintNoPages).toStdString());
    if (FPrintDevice.PrintToFile) {
        CheckOutputFile(FPrintDevice.FileName);
        WritePDF(FPrintDevice.FileName, chosen, FPrintDevice.Copies, FPrintDevice.Collate, progress);
        return;
    }
    std::string printer = FPrintDevice.PrinterName;
    if (printer.empty()) {
        // The first printer is taken provisionally and gives way to one marked as default, so a
        // system without a default still prints.
        for (const TPDFPrinterInfo& info : FSpooler->GetPrinters())
            if (info.IsDefault || printer.empty())
                printer = info.Name;
    }
    if (printer.empty())
        throw EPDFException(PDFPrintString(sPDFViewerPrintNoPrinter).toStdString());
    // The folder and the job file go when this function returns or throws, so the spooler must be
    // done with the file by the time Submit returns.
    TJobFolder folder;
    const std::string file = (folder.Path() / "job.pdf").string();
    // The printer makes the copies.
    WritePDF(file, chosen, 1, true, progress);
    TPDFPrintJob job;
    job.PrinterName = printer;
    job.FileName = file;
    job.Title = DocumentTitle(FComponent.data());
    job.Copies = std::clamp(FPrintDevice.Copies, 1, 999);
    job.Collate = FPrintDevice.Collate;
    FSpooler->Submit(job);
}

// Takes the paper from the document's first page unless one was given explicitly. Nothing changes
// when that page has no usable size or exceeds the largest paper side.
void TPDFViewerReportLink::ChooseDocumentPaper()
{
    if (FPrinterPage.PaperGiven || !FComponent || !FComponent->Viewer().IsDocumentLoaded() ||
        FComponent->Viewer().GetPageCount() == 0 || !FComponent->Viewer().GetDocumentPage(0))
        return;
    // The page's size in tenths of a millimetre, portrait: orientation is chosen per sheet.
    const TSizeF size = FComponent->Viewer().GetDocumentPage(0)->GetSize();
    const double a = double(size.Width) * 254 / 72, b = double(size.Height) * 254 / 72;
    // The shorter side becomes the width, so 792 by 612 points gives 2159 by 2794 tenths just as
    // 612 by 792 does. This also lets the check below test only the width for being positive.
    const int width = static_cast<int>(std::lround(std::min(a, b)));
    const int height = static_cast<int>(std::lround(std::max(a, b)));
    if (!(width > 0) || width > TPDFViewerPrinterPage::MaxPaperSide || height > TPDFViewerPrinterPage::MaxPaperSide)
        return;
    TPDFPaper paper{std::string(), width, height};
    // A standard paper within 2 mm on both sides replaces the exact size, which absorbs rounding
    // in the page size: 2099 by 2970 would match an entry of 2100 by 2970. Where several match,
    // the last one wins.
    for (const TPDFPaper& known : TPDFPaper::Standard())
        if (std::abs(known.Width - width) <= 20 && std::abs(known.Height - height) <= 20)
            paper = known;
    if (paper == FPrinterPage.Paper)
        return;
    FPrinterPage.Paper = paper;
    FReportValid = false;
}

void TPDFViewerReportLink::ReportError(const QString& message)
{
    if (FOnError)
        FOnError(message);
    else
        QMessageBox::warning(FDialogParent ? FDialogParent.data() : static_cast<QWidget*>(FComponent.data()),
                             PDFPrintString(sPDFViewerPrintDialogCaption), message);
}

bool TPDFViewerReportLink::Print(bool showDialog)
{
    return Print(showDialog, {});
}

// Reports failures to the user instead of throwing them from the direct path, and returns whether
// something was printed. The page list is emptied at the end, so a selection does not carry over
// into the next call.
bool TPDFViewerReportLink::Print(bool showDialog, const std::vector<int>& pages)
{
    // Cleared first so that an earlier success is not returned when this job is refused, cancelled
    // or fails.
    FPrinted = false;
    if (!CanPrint()) {
        const bool loaded = FComponent && FComponent->Viewer().IsDocumentLoaded();
        ReportError(PDFPrintString(loaded ? sPDFViewerPrintNoPrinting : sPDFViewerPrintNoDocument));
        return false;
    }
    ChooseDocumentPaper();
    if (showDialog) {
        TPDFPrintDialog dialog(*this, FDialogParent ? FDialogParent.data() : static_cast<QWidget*>(FComponent.data()));
        if (!pages.empty())
            dialog.SetPageRanges(pages);
        // The dialog lives on the stack, so the pointer is valid only while exec runs and is reset
        // right after it.
        FPrintDlgData = &dialog;
        FIsPreviewLocked = true;
        dialog.exec();
        FPrintDlgData = nullptr;
        FIsPreviewLocked = false;
    } else {
        // The pages narrow the report itself, which is why Execute gets an empty list and prints
        // every sheet that the page filter lets through.
        SetPagesToPrint(pages);
        TPDFPrintProgressDialog progress(FDialogParent ? FDialogParent.data() : static_cast<QWidget*>(FComponent.data()));
        try {
            Execute({}, [&progress](int done, int total) { return progress.Report(done, total); });
            FPrinted = true;
        } catch (const EPDFAbortException&) {
            // Cancelled by the user: nothing to report.
        } catch (const std::exception& error) {
            ReportError(QString::fromStdString(error.what()));
        }
    }
    SetPagesToPrint({});
    return FPrinted;
}

} // namespace quillan
