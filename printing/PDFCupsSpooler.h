#pragma once

#include "PDFViewerPrinterPage.h"

#include <string>
#include <vector>

namespace quillan {

struct TPDFPrinterInfo {
    std::string Name;
    bool IsDefault = false;
};

// One document handed to a printer queue.
struct TPDFPrintJob {
    std::string PrinterName;
    // A finished PDF file; it may be removed once Submit returns.
    std::string FileName;
    std::string Title;
    int Copies = 1;
    bool Collate = true;
};

// The system's printers and its spooler.
class IPDFPrintSpooler {
public:
    virtual ~IPDFPrintSpooler() = default;
    virtual std::vector<TPDFPrinterInfo> GetPrinters() = 0;
    // The printer's default paper and unprintable border; false when it cannot tell.
    virtual bool GetDefaultPaper(const std::string& printer, TPDFPaper& paper, TPDFPrinterMargins& border) = 0;
    // Queues the job; returns the job's number, or raises EPDFException with the reason.
    virtual int Submit(const TPDFPrintJob& job) = 0;
};

// The printers of CUPS. Jobs go to the named queue through the library (never through a
// command line), with the copies and collation as job options.
class TPDFCupsSpooler final : public IPDFPrintSpooler {
public:
    static TPDFCupsSpooler& Instance();
    std::vector<TPDFPrinterInfo> GetPrinters() override;
    bool GetDefaultPaper(const std::string& printer, TPDFPaper& paper, TPDFPrinterMargins& border) override;
    int Submit(const TPDFPrintJob& job) override;
};

} // namespace quillan
