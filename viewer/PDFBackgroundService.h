#pragma once

#include <QImage>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class QObject;
class QThreadPool;

namespace quillan {

enum class TPDFRenderTaskStatus { Success, Fail, Cancelled };

// The work of one render task, run on a worker thread: it polls the cancel-status function
// and returns the page's bitmap, or a null image when it was cancelled. It may raise.
using TPDFRenderJob = std::function<QImage(const std::function<bool()>& cancelled)>;

// Renders pages on a thread pool and hands each finished bitmap to the UI thread.
//
// Workers never wait for the UI thread: a finished task posts its completion to the thread
// that made the service and only then counts as finished. So the UI thread may cancel and
// wait for workers (closing a document, loading another) without any risk of the two
// waiting for each other. A completion whose task was cancelled in the meantime delivers
// nothing, so a stale bitmap never reaches the cache.
class TPDFBackgroundService {
public:
    // Up to maxThreads workers; 0 means processors + 2.
    explicit TPDFBackgroundService(int maxThreads = 0);
    // Cancels every task and waits for the running ones.
    ~TPDFBackgroundService();
    TPDFBackgroundService(const TPDFBackgroundService&) = delete;
    TPDFBackgroundService& operator=(const TPDFBackgroundService&) = delete;

    // Queues a task for the page, first cancelling any task of that page (without waiting).
    void AddTask(int page, float factor, TPDFRenderJob job);
    // A task not yet started is dropped at once; a running one is told to stop, and with wait
    // the call returns once it has.
    void CancelPages(const std::vector<int>& pages, bool wait);
    void CancelAll(bool wait);
    // Tasks started and not yet completed on the UI thread.
    int GetTaskCount() const;
    // The pages of those tasks.
    std::vector<int> GetTaskPages() const;
    int GetMaxThreadCount() const;

    // On the UI thread, for each task that made its bitmap and was not cancelled.
    std::function<void(int page, const QImage& bitmap, float factor)> OnRenderingComplete;

private:
    struct TTask;
    class TRunnable;

    void Cancel(const std::shared_ptr<TTask>& task, bool wait);
    void Run(const std::shared_ptr<TTask>& task);
    void Complete(const std::shared_ptr<TTask>& task, TPDFRenderTaskStatus status, const QImage& bitmap);
    void Forget(const std::shared_ptr<TTask>& task);

    std::unique_ptr<QThreadPool> FPool;
    std::unique_ptr<QObject> FContext;
    mutable std::mutex FLock;
    std::vector<std::shared_ptr<TTask>> FTasks;
};

} // namespace quillan
