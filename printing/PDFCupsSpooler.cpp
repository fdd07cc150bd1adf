/*
 * Lists printers, reads their default paper and queues files through the CUPS library. GetPrinters
 * joins a queue and its instance as "queue/instance", and the other two methods split such a name
 * at the first slash. The object keeps no state: each query fetches a fresh list of destinations,
 * and Submit works from the job alone.
 */
#include "PDFCupsSpooler.h"

#include "pdf/common/PDFExceptions.h"

#include <cups/cups.h>

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// Owns a list of destinations.
struct TDestinations {
    cups_dest_t* Items = nullptr;
    int Count = 0;
    TDestinations() { Count = cupsGetDests2(CUPS_HTTP_DEFAULT, &Items); }
    ~TDestinations() { cupsFreeDests(Count, Items); }
    TDestinations(const TDestinations&) = delete;
    TDestinations& operator=(const TDestinations&) = delete;
};

// Hundredths of a millimetre to tenths, rounded.
int ToTenths(int hundredths)
{
    // Halves round away from zero: 21590 becomes 2159, and 635 becomes 64.
    return static_cast<int>(std::lround(hundredths / 10.0));
}

} // namespace

TPDFCupsSpooler& TPDFCupsSpooler::Instance()
{
    static TPDFCupsSpooler spooler;
    return spooler;
}

std::vector<TPDFPrinterInfo> TPDFCupsSpooler::GetPrinters()
{
    TDestinations destinations;
    std::vector<TPDFPrinterInfo> printers;
    for (int i = 0; i < destinations.Count; ++i) {
        const cups_dest_t& dest = destinations.Items[i];
        if (!dest.name)
            continue;
        std::string name = dest.name;
        if (dest.instance)
            name += std::string("/") + dest.instance;
        printers.push_back({name, dest.is_default != 0});
    }
    return printers;
}

bool TPDFCupsSpooler::GetDefaultPaper(const std::string& printer, TPDFPaper& paper, TPDFPrinterMargins& border)
{
    TDestinations destinations;
    const size_t slash = printer.find('/');
    // Without a slash the count is npos, and substr takes the whole name.
    const std::string name = printer.substr(0, slash);
    const std::string instance = slash == std::string::npos ? std::string() : printer.substr(slash + 1);
    // The result points into the list that destinations owns, so it is not freed separately and
    // must not outlive it.
    cups_dest_t* dest = cupsGetDest(name.c_str(), instance.empty() ? nullptr : instance.c_str(), destinations.Count,
                                    destinations.Items);
    if (!dest)
        return false;
    cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest);
    if (!info)
        return false;
    cups_size_t size{};
    const int found = cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, dest, info, CUPS_MEDIA_FLAGS_DEFAULT, &size);
    // Freed before the result is checked, so no return below can leak it; size is a copy of its
    // own.
    cupsFreeDestInfo(info);
    // Hundredths of a millimetre: anything beyond 100 m is no paper a page can be laid out on.
    constexpr int MaxSide = 10000000;
    if (!found || size.width <= 0 || size.length <= 0 || size.width > MaxSide || size.length > MaxSide)
        return false;
    paper.Width = ToTenths(size.width);
    paper.Height = ToTenths(size.length);
    paper.Name = size.media;
    // A size the standard list knows keeps its usual name.
    for (const TPDFPaper& known : TPDFPaper::Standard())
        if (std::abs(known.Width - paper.Width) <= 2 && std::abs(known.Height - paper.Height) <= 2)
            paper = known;
    // Negative borders are raised to zero.
    border = {ToTenths(std::max(0, size.left)), ToTenths(std::max(0, size.top)), ToTenths(std::max(0, size.right)),
              ToTenths(std::max(0, size.bottom))};
    return true;
}

int TPDFCupsSpooler::Submit(const TPDFPrintJob& job)
{
    const size_t slash = job.PrinterName.find('/');
    // Only the queue name is passed on; an instance after the slash is dropped.
    const std::string name = job.PrinterName.substr(0, slash);
    if (name.empty())
        throw EPDFException("No printer was chosen.");
    cups_option_t* options = nullptr;
    int count = 0;
    // Kept within 1 to 999, so 0 copies prints one.
    const std::string copies = std::to_string(std::clamp(job.Copies, 1, 999));
    count = cupsAddOption("copies", copies.c_str(), count, &options);
    count = cupsAddOption("collate", job.Collate ? "true" : "false", count, &options);
    // The sheets are already laid out on paper of the printer's size.
    count = cupsAddOption("print-scaling", "none", count, &options);
    const int id = cupsPrintFile(name.c_str(), job.FileName.c_str(), job.Title.c_str(), count, options);
    // CUPS has taken what it needs by now; freeing the options before the check keeps the
    // exception below from leaking them.
    cupsFreeOptions(count, options);
    // CUPS job numbers are positive, and 0 reports failure.
    if (id <= 0) {
        const char* reason = cupsLastErrorString();
        throw EPDFException("The document could not be sent to the printer " + name + ": " +
                            (reason ? reason : "unknown error") + ".");
    }
    return id;
}

} // namespace quillan
