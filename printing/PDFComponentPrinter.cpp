/*
 * Keeps the report links of a window, all printing through the one spooler that FSpooler points
 * to. A viewer's print request runs the callback set by ConnectViewer, which finds or makes the
 * viewer's link through GetLink and prints with it. The callbacks hold this object's address, so
 * the destructor clears them in the viewers that still exist.
 */
#include "PDFComponentPrinter.h"

#include "viewer/PDFViewer.h"

#include <QPointer>

namespace quillan {

TPDFComponentPrinter::TPDFComponentPrinter(QWidget* parent)
    : FParent(parent), FSpooler(&TPDFCupsSpooler::Instance())
{
}

TPDFComponentPrinter::~TPDFComponentPrinter()
{
    for (const QPointer<TPDFViewer>& viewer : FConnectedViewers)
        if (viewer)
            viewer->FOnPrintRequest = nullptr;
}

void TPDFComponentPrinter::SetSpooler(IPDFPrintSpooler* spooler)
{
    // Null selects the CUPS spooler again, so FSpooler is never null. A given spooler is not owned
    // and has to outlive its use here.
    FSpooler = spooler ? spooler : &TPDFCupsSpooler::Instance();
    for (auto& link : FLinks)
        link->SetSpooler(FSpooler);
}

TPDFViewerReportLink* TPDFComponentPrinter::AddLink(TPDFViewer* viewer)
{
    auto link = std::make_unique<TPDFViewerReportLink>(viewer, FParent.data());
    link->SetSpooler(FSpooler);
    TPDFViewerPrinterPage& page = link->PrinterPage();
    page.CenterOnPageH = true;
    page.CenterOnPageV = true;
    page.Orientation = poAuto;
    page.SetScaleFactor(100);
    page.ScaleMode = smFit;
    page.GrayShading = false;
    page.Margins = {};
    page.MinMargins = {};
    // The default printer's paper and border.
    for (const TPDFPrinterInfo& printer : FSpooler->GetPrinters()) {
        if (!printer.IsDefault)
            continue;
        TPDFPaper paper;
        TPDFPrinterMargins border;
        // When the printer cannot tell, the page keeps the paper and border it was created with,
        // but the printer's name is still taken.
        if (FSpooler->GetDefaultPaper(printer.Name, paper, border)) {
            page.Paper = paper;
            page.PaperGiven = true;
            page.PrinterBorder = border;
        }
        link->PrintDevice().PrinterName = printer.Name;
    }
    page.FixMargins();
    FLinks.push_back(std::move(link));
    return FLinks.back().get();
}

TPDFViewerReportLink* TPDFComponentPrinter::GetLink(TPDFViewer* viewer)
{
    for (auto& link : FLinks)
        if (link->GetComponent() == viewer)
            return link.get();
    return AddLink(viewer);
}

void TPDFComponentPrinter::ConnectViewer(TPDFViewer* viewer)
{
    if (!viewer)
        return;
    QPointer<TPDFViewer> guarded(viewer);
    FConnectedViewers.push_back(guarded);
    viewer->FOnPrintRequest = [this, guarded] {
        if (guarded)
            GetLink(guarded.data())->Print(true);
    };
}

} // namespace quillan
