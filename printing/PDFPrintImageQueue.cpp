/*
 * Renders sheets on a thread pool while one consumer collects them by print position. Add only
 * records a job; Take starts the wanted job and the next few, then waits until a worker marks it
 * done. Image, Error and Done pass from worker to consumer under FLock, while FCancelled is atomic
 * so that it can be read without the lock. The pages must stay alive until the queue is destroyed.
 */
#include "PDFPrintImageQueue.h"

#include "pdf/common/PDFExceptions.h"

#include <QThread>

#include <algorithm>
#include <chrono>

namespace quillan {

TPDFPrintImageQueue::TPDFPrintImageQueue()
{
    // Half the processors, as the viewer's own rendering and the writer want some too; a few
    // at most, as every image of a sheet at printer resolution is large.
    const int workers = std::clamp(QThread::idealThreadCount() / 2, 1, 4);
    FPool.setMaxThreadCount(workers);
    // With 8 processors there are 4 workers and 4 sheets ahead; with 1, the half rounds to 0 and
    // is raised to 1.
    FAhead = static_cast<size_t>(workers);
}

TPDFPrintImageQueue::~TPDFPrintImageQueue()
{
    // The jobs' lambdas use this object, so the pool must be idle before its members go.
    Cancel();
    FPool.waitForDone();
}

void TPDFPrintImageQueue::Add(size_t position, TPDFPage& page, const TPDFPrintParameters& parameters, int sheetWidth,
                              int sheetHeight)
{
    auto job = std::make_unique<TJob>();
    job->Position = position;
    job->Page = &page;
    job->Parameters = parameters;
    job->Parameters.Canvas = nullptr;
    job->Parameters.CancelCallback = [this] { return FCancelled.load(); };
    job->SheetWidth = sheetWidth;
    job->SheetHeight = sheetHeight;
    FJobs.push_back(std::move(job));
}

bool TPDFPrintImageQueue::Has(size_t position) const
{
    return std::any_of(FJobs.begin(), FJobs.end(), [position](const auto& job) { return job->Position == position; });
}

void TPDFPrintImageQueue::StartUpTo(size_t index)
{
    for (size_t i = 0; i <= index && i < FJobs.size(); ++i) {
        TJob* job = FJobs[i].get();
        if (job->Started)
            continue;
        job->Started = true;
        FPool.start([this, job] {
            TPDFPrintImage image;
            std::exception_ptr error;
            // A cancelled job skips the drawing but is still marked done below, otherwise Take
            // would wait for it forever.
            if (!FCancelled) {
                try {
                    image = PDFRenderPrintImage(*job->Page, job->Parameters, job->SheetWidth, job->SheetHeight);
                } catch (...) {
                    error = std::current_exception();
                }
            }
            std::lock_guard lock(FLock);
            job->Image = std::move(image);
            job->Error = error;
            job->Done = true;
            FDone.notify_all();
        });
    }
}

TPDFPrintImage TPDFPrintImageQueue::Take(size_t position, const std::function<void()>& waiting)
{
    const auto found = std::find_if(FJobs.begin(), FJobs.end(), [position](const auto& job) { return job->Position == position; });
    if (found == FJobs.end())
        return {};
    const size_t index = static_cast<size_t>(found - FJobs.begin());
    // With FAhead 2, taking index 0 starts jobs 0, 1 and 2; taking index 1 then adds only job 3.
    StartUpTo(index + FAhead);
    TJob& job = **found;
    for (;;) {
        {
            std::unique_lock lock(FLock);
            if (FDone.wait_for(lock, std::chrono::milliseconds(25), [&] { return job.Done; }))
                break;
        }
        if (waiting)
            waiting();
    }
    std::lock_guard lock(FLock);
    if (job.Error)
        std::rethrow_exception(job.Error);
    if (FCancelled)
        throw EPDFAbortException();
    // The image is moved out, so a position can be taken only once.
    return std::move(job.Image);
}

void TPDFPrintImageQueue::Cancel()
{
    FCancelled = true;
}

} // namespace quillan
