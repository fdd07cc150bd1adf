#include "PDFBackgroundService.h"

#include <QMetaObject>
#include <QObject>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>

#include <algorithm>
#include <atomic>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#ifdef __linux__
#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

namespace quillan {

// Shared by FTasks, the worker running it and the posted completion. While it is still queued,
// FTasks is what keeps it alive.
struct TPDFBackgroundService::TTask {
    int Page = 0;
    float Factor = 0;
    TPDFRenderJob Job;
    std::atomic<bool> Cancelled{false};
    std::mutex StateLock;
    std::condition_variable StateChanged;
    bool Finished = false;
    // Owned here while the runnable holds only a weak pointer back; a strong one would close a
    // cycle and neither would be freed.
    std::unique_ptr<QRunnable> Runnable;
};

class TPDFBackgroundService::TRunnable final : public QRunnable {
public:
    TRunnable(TPDFBackgroundService* service, std::weak_ptr<TTask> task) : FService(service), FTask(std::move(task))
    {
        // The task owns the runnable through a unique_ptr, so the pool must not delete it as well.
        setAutoDelete(false);
    }
    void run() override
    {
        LowerThreadPriority();
        if (std::shared_ptr<TTask> task = FTask.lock())
            FService->Run(task);
    }

private:
    // Rendering yields to the UI thread: with more workers than processors, workers of equal
    // weight would take most of the time from painting and input. Linux weighs threads by
    // their own nice value.
    static void LowerThreadPriority()
    {
#ifdef __linux__
        // A pool thread runs many tasks. Without a flag per thread each task would add another 5,
        // taking a worker from nice 0 to the limit of 19 in four tasks.
        thread_local bool lowered = false;
        if (lowered)
            return;
        lowered = true;
        const int tid = static_cast<int>(syscall(SYS_gettid));
        // getpriority can return -1 as a genuine nice value, so only errno, cleared beforehand,
        // tells a failure apart.
        errno = 0;
        const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
        if (errno == 0)
            setpriority(PRIO_PROCESS, static_cast<id_t>(tid), std::min(current + WorkerNiceIncrement, 19));
#endif
    }

    static constexpr int WorkerNiceIncrement = 5;

public:

private:
    TPDFBackgroundService* FService;
    std::weak_ptr<TTask> FTask;
};

namespace {

// Every worker would otherwise get an allocator arena of its own, each keeping what its pages
// freed: with a worker per processor and more, that held hundreds of megabytes beyond what
// was in use. A few arenas serve the workers as fast.
void ShareAllocatorArenas()
{
#ifdef __GLIBC__
    static const bool once = [] {
        constexpr int Arenas = 4;
        return mallopt(M_ARENA_MAX, Arenas) == 1;
    }();
    (void)once;
#endif
}

} // namespace

TPDFBackgroundService::TPDFBackgroundService(int maxThreads)
    : FPool(std::make_unique<QThreadPool>()), FContext(std::make_unique<QObject>())
{
    ShareAllocatorArenas();
    FPool->setMaxThreadCount(maxThreads > 0 ? maxThreads : QThread::idealThreadCount() + 2);
}

TPDFBackgroundService::~TPDFBackgroundService()
{
    CancelAll(true);
    // CancelAll returns once the tasks count as finished, but a worker may still be on its way out
    // of Run. The pool has to be idle before the members go.
    FPool->waitForDone();
    // Destroying the context drops completions still posted to it.
    FContext.reset();
}

int TPDFBackgroundService::GetMaxThreadCount() const
{
    return FPool->maxThreadCount();
}

void TPDFBackgroundService::AddTask(int page, float factor, TPDFRenderJob job)
{
    // Must come before FLock is taken below, because CancelPages locks the same non-recursive
    // mutex.
    CancelPages({page}, false);
    auto task = std::make_shared<TTask>();
    task->Page = page;
    task->Factor = factor;
    task->Job = std::move(job);
    task->Runnable = std::make_unique<TRunnable>(this, task);
    std::lock_guard<std::mutex> guard(FLock);
    FTasks.push_back(task);
    FPool->start(task->Runnable.get());
}

void TPDFBackgroundService::CancelPages(const std::vector<int>& pages, bool wait)
{
    // The matches are copied so that FLock is free again when Cancel runs: Cancel may call Forget,
    // which takes it, or wait for a worker.
    std::vector<std::shared_ptr<TTask>> matching;
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (const std::shared_ptr<TTask>& task : FTasks)
            if (std::find(pages.begin(), pages.end(), task->Page) != pages.end())
                matching.push_back(task);
    }
    for (const std::shared_ptr<TTask>& task : matching)
        Cancel(task, wait);
}

void TPDFBackgroundService::CancelAll(bool wait)
{
    std::vector<std::shared_ptr<TTask>> copy;
    {
        std::lock_guard<std::mutex> guard(FLock);
        copy = FTasks;
    }
    for (const std::shared_ptr<TTask>& task : copy)
        Cancel(task, wait);
}

void TPDFBackgroundService::Cancel(const std::shared_ptr<TTask>& task, bool wait)
{
    // Set before tryTake: if a worker picks the task up in between, Run sees the flag at its start
    // and skips the job.
    task->Cancelled.exchange(true);
    if (FPool->tryTake(task->Runnable.get())) {
        // Never started: it completes at once and delivers nothing.
        {
            std::lock_guard<std::mutex> guard(task->StateLock);
            task->Finished = true;
        }
        task->StateChanged.notify_all();
        Forget(task);
        return;
    }
    if (!wait)
        return;
    std::unique_lock<std::mutex> guard(task->StateLock);
    task->StateChanged.wait(guard, [&] { return task->Finished; });
}

int TPDFBackgroundService::GetTaskCount() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return static_cast<int>(FTasks.size());
}

std::vector<int> TPDFBackgroundService::GetTaskPages() const
{
    std::lock_guard<std::mutex> guard(FLock);
    std::vector<int> pages;
    pages.reserve(FTasks.size());
    for (const std::shared_ptr<TTask>& task : FTasks)
        pages.push_back(task->Page);
    return pages;
}

void TPDFBackgroundService::Run(const std::shared_ptr<TTask>& task)
{
    TPDFRenderTaskStatus status = TPDFRenderTaskStatus::Fail;
    QImage bitmap;
    std::function<bool()> cancelled = [task] { return task->Cancelled.load(); };
    if (cancelled()) {
        status = TPDFRenderTaskStatus::Cancelled;
    } else {
        try {
            bitmap = task->Job(cancelled);
            status = cancelled() || bitmap.isNull() ? TPDFRenderTaskStatus::Cancelled : TPDFRenderTaskStatus::Success;
        } catch (...) {
            // The page keeps its older bitmap or its white fill; a later queue update asks
            // for it again.
            status = TPDFRenderTaskStatus::Fail;
        }
    }
    if (status != TPDFRenderTaskStatus::Success)
        bitmap = QImage();
    // Posted before the task counts as finished: a UI thread waiting for it may destroy the
    // service (and the context) right after.
    QMetaObject::invokeMethod(
        FContext.get(), [this, task, status, bitmap] { Complete(task, status, bitmap); }, Qt::QueuedConnection);
    {
        // Changing the flag under the lock keeps the notification from falling between a waiter's
        // test of Finished and its sleep.
        std::lock_guard<std::mutex> guard(task->StateLock);
        task->Finished = true;
    }
    task->StateChanged.notify_all();
}

void TPDFBackgroundService::Complete(const std::shared_ptr<TTask>& task, TPDFRenderTaskStatus status,
                                     const QImage& bitmap)
{
    // Removed first, so that GetTaskCount no longer includes this task when the handler runs.
    // Cancelled is then read again, since the task may have been cancelled after its completion
    // was posted.
    Forget(task);
    if (status == TPDFRenderTaskStatus::Success && !task->Cancelled.load() && OnRenderingComplete)
        OnRenderingComplete(task->Page, bitmap, task->Factor);
}

void TPDFBackgroundService::Forget(const std::shared_ptr<TTask>& task)
{
    std::lock_guard<std::mutex> guard(FLock);
    FTasks.erase(std::remove(FTasks.begin(), FTasks.end(), task), FTasks.end());
}

} // namespace quillan
