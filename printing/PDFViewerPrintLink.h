#pragma once

#include "PDFCupsSpooler.h"
#include "PDFViewerPrinterPage.h"
#include "pdf/document/PDFViewRotation.h"
#include "pdf/render/PDFPrinting.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

class TCanvas;
class TPDFPage;
class TPDFPrintDialog;
class TPDFViewer;

struct TPDFPrintSize {
    int Width = 0;
    int Height = 0;
    friend bool operator==(const TPDFPrintSize&, const TPDFPrintSize&) = default;
};

// One printed sheet: the PDF page on it, its orientation, size and the page's scale.
class TPDFViewerReportLinkPageRenderInfo {
public:
    TPDFPage* FPDFPage = nullptr;
    // The 1-based number of the PDF page.
    int FPageNumber = 0;
    // The sheet's 1-based number in the report.
    int FReportPageNumber = 0;
    TPDFViewRotation FRotationAngle = ra0;
    // The sheet's size in units.
    TPDFPrintSize FRealPageSize;
    // The paint rectangle in units.
    TPDFPrintRect ContentBounds;
    // Units per PDF point.
    double FScaleFactor = 0;
    TPDFViewerPrinterPage FPrinterPage;

    // The page's size in points, turned by the sheet's rotation; none without a page.
    TSizeF GetPageSize() const;
    bool IsLandscape() const { return FPrinterPage.Orientation == poLandscape; }
    // The sheet's size, paint rectangle and the page's scale at the resolution of the units.
    void Calculate(int unitsPerInch);
};

// The report layout: the PDF pages chosen and one sheet for each.
class TPDFViewerReportLinkRenderInfo {
public:
    std::vector<int> PageIndexes;
    std::vector<TPDFViewerReportLinkPageRenderInfo> Pages;
    int UnitsPerInch = 96;
};

// Which of the chosen sheets are printed.
enum TPDFPrintPageFilter : uint8_t { pfAllPages, pfOddPages, pfEvenPages };

// Where and how a print job goes: the print device's settings.
struct TPDFPrintDeviceSettings {
    // The CUPS queue; empty means the system's default printer.
    std::string PrinterName;
    bool PrintToFile = false;
    std::string FileName;
    int Copies = 1;
    bool Collate = true;
    // Odd or even sheets by their number in the report.
    TPDFPrintPageFilter PageFilter = pfAllPages;
    // Device pixels per inch of the printed sheets: the precision of vector output and the
    // resolution of pages printed as images.
    double DPI = 600;
};

// What stands where a printout is to be written: nothing, a file it would replace, the very
// document being printed, or something that is not a regular file.
enum TPDFPrintOutputFile : uint8_t { pofNew, pofExisting, pofOpenDocument, pofNotAFile };

TPDFPrintOutputFile PDFClassifyPrintOutputFile(const std::string& fileName, const std::string& documentFileName);

// Prints the document of a viewer: one sheet per chosen PDF page, oriented, scaled and placed
// on the paper as the printer page says, written as a PDF document and sent to a CUPS queue or
// kept as a file.
class TPDFViewerReportLink {
public:
    explicit TPDFViewerReportLink(TPDFViewer* viewer, QWidget* dialogParent = nullptr);
    ~TPDFViewerReportLink();
    TPDFViewerReportLink(const TPDFViewerReportLink&) = delete;
    TPDFViewerReportLink& operator=(const TPDFViewerReportLink&) = delete;

    // The viewer; none once it has been destroyed.
    TPDFViewer* GetComponent() const;
    TPDFViewerPrinterPage& PrinterPage() { return FPrinterPage; }
    const TPDFViewerPrinterPage& PrinterPage() const { return FPrinterPage; }
    TPDFPrintDeviceSettings& PrintDevice() { return FPrintDevice; }
    IPDFPrintSpooler& GetSpooler() const { return *FSpooler; }
    // The spooler the link prints through (tests give one that records); CUPS by default.
    void SetSpooler(IPDFPrintSpooler* spooler);

    // True exactly when the scale mode fits the page to the paint rectangle.
    bool GetShrinkToPageWidth() const { return FPrinterPage.ScaleMode == smFit; }
    void SetShrinkToPageWidth(bool value) { FPrinterPage.ScaleMode = value ? smFit : smAdjust; }

    // 1-based page numbers to print; empty means all pages.
    const std::vector<int>& GetPagesToPrint() const { return FPagesToPrint; }
    // Rebuilds the report.
    void SetPagesToPrint(std::vector<int> pages);

    // The screen's pixels per inch: the units the sheets are laid out in.
    int GetUnitsPerInch() const { return FUnitsPerInch; }
    void SetUnitsPerInch(int value);

    // 0 without a viewer; the chosen pages, or all of the viewer's pages.
    int GetPageCount() const;
    // Whether the viewer's document may be printed; none loaded counts as no.
    bool CanPrint() const;

    // The report (built on first use after a change).
    const TPDFViewerReportLinkRenderInfo& GetRenderInfo();
    void RebuildReport();

    // Draws the report's sheet (1-based) on a canvas of dpi device pixels to the inch whose
    // (0, 0) is the sheet's top-left corner. A preview never prints as an image.
    void RenderSheet(int sheet, TCanvas& canvas, double dpi, bool previewing);
    // The sheet drawn on white, scaled to fit the box.
    QImage RenderPreview(int sheet, QSize box);

    // Told while sheets are written, with the sheets done and their number, between sheets
    // and while sheets are rendered; returning false cancels the printing.
    using TPrintProgress = std::function<bool(int done, int total)>;

    // Writes the sheets (1-based report numbers; empty means all) to a PDF file, each sheet
    // repeated as the copies and collation say. Sheets printed as images are rendered on
    // worker threads, a few ahead of the one being written. Raises EPDFException when the
    // document may not be printed, ECanvasException when the file cannot be written, and
    // EPDFAbortException when the progress cancels (a file being replaced is then kept).
    void WritePDF(const std::string& fileName, const std::vector<int>& sheets = {}, int copies = 1,
                  bool collate = true, const TPrintProgress& progress = {});
    // Prints the sheets (1-based; empty means all) that pass the page filter as the print
    // device says: to its file, or to its printer through the spooler. Raises with the reason
    // when it cannot.
    void Execute(const std::vector<int>& sheets = {}, const TPrintProgress& progress = {});

    // Paper of the size of the document's first page (a standard size when it is one, within
    // 2 mm), unless the printer gave the paper or the user chose one. Printing calls it.
    void ChooseDocumentPaper();

    // Prints, with the print dialog or straight away; returns whether anything was printed.
    // A document that forbids printing, and any failure, is reported through FOnError.
    bool Print(bool showDialog);
    // The same with the 1-based page numbers as the dialog's page ranges.
    bool Print(bool showDialog, const std::vector<int>& pages);

    // Told of a failure to print; shows a message box when unset.
    std::function<void(const QString& message)> FOnError;
    // The dialog settings while the dialog is open.
    TPDFPrintDialog* FPrintDlgData = nullptr;
    bool FPrinted = false;
    bool FIsPreviewLocked = false;

private:
    // Refuses a file name that leads to the open document or to what is not a regular file.
    void CheckOutputFile(const std::string& fileName) const;
    void CheckPrintable() const;
    // The parameters a sheet is drawn with, without a canvas; none when there is nothing to draw.
    std::optional<TPDFPrintParameters> SheetParameters(int sheet, double dpi, bool previewing, bool& asImage);
    void ReportError(const QString& message);
    // The sheets and their orientation for the chosen pages.
    void BuildReport();

    // Guarded: a viewer destroyed before its link leaves the link without a document.
    QPointer<TPDFViewer> FComponent;
    QPointer<QWidget> FDialogParent;
    TPDFViewerPrinterPage FPrinterPage;
    TPDFPrintDeviceSettings FPrintDevice;
    IPDFPrintSpooler* FSpooler;
    std::vector<int> FPagesToPrint;
    int FUnitsPerInch = 96;
    TPDFViewerReportLinkRenderInfo FRenderInfo;
    bool FReportValid = false;
    friend class TPDFPrintDialog;
};

// The orientation of a sheet for the page under the view rotation: the link's, or, for
// poAuto, landscape exactly when the turned page is wider than high.
TPDFPrinterOrientation PDFSheetOrientation(TPDFPrinterOrientation linkOrientation, TSizeF pageSize,
                                           TPDFViewRotation rotation);

// value × numerator / denominator rounded half away from zero, as the sheet layout rounds.
int PDFPrintMulDiv(int value, int numerator, int denominator);

} // namespace quillan
