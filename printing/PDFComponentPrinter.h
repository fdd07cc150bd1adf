#pragma once

#include "PDFViewerPrintLink.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

namespace quillan {

class TPDFViewer;

// Owns the report links of a window and gives every new link the registered defaults: the
// default printer's paper (Letter when there is none), fitted to the paint rectangle, centred
// both ways, automatic orientation, no margins beyond the printer's border.
class TPDFComponentPrinter {
public:
    explicit TPDFComponentPrinter(QWidget* parent);
    ~TPDFComponentPrinter();
    TPDFComponentPrinter(const TPDFComponentPrinter&) = delete;
    TPDFComponentPrinter& operator=(const TPDFComponentPrinter&) = delete;

    // A new link for the viewer, owned by the printer.
    TPDFViewerReportLink* AddLink(TPDFViewer* viewer);
    // The viewer's first link, made when there is none: what Ctrl+P in the viewer prints with.
    TPDFViewerReportLink* GetLink(TPDFViewer* viewer);
    // Lets Ctrl+P in the viewer open the print dialog through this printer.
    void ConnectViewer(TPDFViewer* viewer);
    const std::vector<std::unique_ptr<TPDFViewerReportLink>>& GetLinks() const { return FLinks; }

    // The spooler new links print through (tests give one that records); CUPS by default.
    void SetSpooler(IPDFPrintSpooler* spooler);

private:
    QPointer<QWidget> FParent;
    IPDFPrintSpooler* FSpooler;
    std::vector<std::unique_ptr<TPDFViewerReportLink>> FLinks;
    // Viewers whose print request leads here; they are let go when the printer goes.
    std::vector<QPointer<TPDFViewer>> FConnectedViewers;
};

} // namespace quillan
