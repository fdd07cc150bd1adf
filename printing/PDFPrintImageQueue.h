#pragma once

#include "pdf/render/PDFPrinting.h"

#include <QThreadPool>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quillan {

class TPDFPage;

// Sheets printed as images, rendered on worker threads a few ahead of the sheet being written:
// a page at printer resolution takes long to draw, and the workers draw several at once while
// the writer takes them in order. Only a few are kept at a time, as each is large.
class TPDFPrintImageQueue {
public:
    TPDFPrintImageQueue();
    // Cancels what has not begun and waits for the workers.
    ~TPDFPrintImageQueue();
    TPDFPrintImageQueue(const TPDFPrintImageQueue&) = delete;
    TPDFPrintImageQueue& operator=(const TPDFPrintImageQueue&) = delete;

    // A sheet to render at a position of the print order, positions in rising order; the
    // sheet canvas's size in device pixels.
    void Add(size_t position, TPDFPage& page, const TPDFPrintParameters& parameters, int sheetWidth, int sheetHeight);
    bool Has(size_t position) const;
    // The image of the sheet at the position once it is rendered (starting it and the next
    // few when they have not begun), calling waiting every few milliseconds meanwhile; raises
    // what its rendering raised.
    TPDFPrintImage Take(size_t position, const std::function<void()>& waiting);
    // Stops the renders that have not begun and the drawing of those that have.
    void Cancel();

private:
    struct TJob {
        size_t Position = 0;
        TPDFPage* Page = nullptr;
        TPDFPrintParameters Parameters;
        int SheetWidth = 0;
        int SheetHeight = 0;
        bool Started = false;
        bool Done = false;
        TPDFPrintImage Image;
        std::exception_ptr Error;
    };
    void StartUpTo(size_t index);

    std::vector<std::unique_ptr<TJob>> FJobs;
    mutable std::mutex FLock;
    std::condition_variable FDone;
    std::atomic<bool> FCancelled{false};
    // How many sheets beyond the one taken are rendered ahead.
    size_t FAhead = 1;
    QThreadPool FPool;
};

} // namespace quillan
