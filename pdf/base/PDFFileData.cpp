#include "PDFFileData.h"

#include "PDFFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>

namespace quillan {

namespace {

// The mappings the fault handler may repair. The handler only reads the slots, so they are
// plain atomics: a slot is in use while its start is not 0.
struct TMappedRange {
    std::atomic<uintptr_t> Start{0};
    std::atomic<size_t> Size{0};
    std::atomic<std::atomic<bool>*> Damaged{nullptr};
    std::atomic<bool> Taken{false};
};

constexpr int MaxMappings = 256;
TMappedRange MappedRanges[MaxMappings];
struct sigaction PreviousBusAction;
// Read once when the handler is installed: the handler itself calls only mmap.
uintptr_t PageSize = 4096;

void HandleBusError(int signal, siginfo_t* info, void* context)
{
    auto address = reinterpret_cast<uintptr_t>(info->si_addr);
    for (TMappedRange& range : MappedRanges) {
        uintptr_t start = range.Start.load(std::memory_order_acquire);
        size_t size = range.Size.load(std::memory_order_relaxed);
        if (start == 0 || address < start || address - start >= size)
            continue;
        // The file lost this page: zeros stand in for it and for everything after it, so
        // the reader that faulted goes on and later readers do not fault again.
        uintptr_t page = address & ~(PageSize - 1);
        uintptr_t end = (start + size + PageSize - 1) & ~(PageSize - 1);
        if (mmap(reinterpret_cast<void*>(page), end - page, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
            MAP_FAILED) {
            range.Damaged.load(std::memory_order_relaxed)->store(true, std::memory_order_release);
            return;
        }
        break;
    }
    // Not a fault of ours: whatever handled the signal before does.
    if ((PreviousBusAction.sa_flags & SA_SIGINFO) && PreviousBusAction.sa_sigaction) {
        PreviousBusAction.sa_sigaction(signal, info, context);
    } else if (PreviousBusAction.sa_handler != SIG_DFL && PreviousBusAction.sa_handler != SIG_IGN) {
        PreviousBusAction.sa_handler(signal);
    } else {
        // Returning repeats the fault, which now ends the process as it would have.
        struct sigaction fallback {};
        fallback.sa_handler = SIG_DFL;
        sigemptyset(&fallback.sa_mask);
        sigaction(SIGBUS, &fallback, nullptr);
    }
}

bool InstallBusHandler()
{
    static bool installed = [] {
        PageSize = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = HandleBusError;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        return sigaction(SIGBUS, &action, &PreviousBusAction) == 0;
    }();
    return installed;
}

int RegisterMapping(void* start, size_t size, std::atomic<bool>* damaged)
{
    for (int i = 0; i < MaxMappings; ++i) {
        bool expected = false;
        if (!MappedRanges[i].Taken.compare_exchange_strong(expected, true))
            continue;
        MappedRanges[i].Size.store(size, std::memory_order_relaxed);
        MappedRanges[i].Damaged.store(damaged, std::memory_order_relaxed);
        MappedRanges[i].Start.store(reinterpret_cast<uintptr_t>(start), std::memory_order_release);
        return i;
    }
    return -1;
}

void UnregisterMapping(int slot)
{
    MappedRanges[slot].Start.store(0, std::memory_order_release);
    MappedRanges[slot].Taken.store(false, std::memory_order_release);
}

} // namespace

TPDFFileData::TPDFFileData(std::string data) : FData(std::move(data)), FBytes(FData) {}

TPDFFileData::~TPDFFileData()
{
    if (FMapping) {
        UnregisterMapping(FSlot);
        munmap(FMapping, FMappingSize);
    }
}

void TPDFFileData::AppendCopy(std::string& target, std::string_view bytes) const
{
    // Copied in runs of this size, each given back before the next is read.
    constexpr size_t CopyRun = size_t{1} << 20;
    const auto* mapping = static_cast<const char*>(FMapping);
    const bool mapped =
        mapping && bytes.data() >= mapping && size_t(bytes.data() - mapping) + bytes.size() <= FMappingSize;
    if (!mapped || bytes.size() < 2 * CopyRun) {
        target.append(bytes);
        return;
    }
    target.reserve(target.size() + bytes.size());
    const auto page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<uintptr_t>(bytes.data());
    // Pages shared with what lies before or after the run stay: others may still read them.
    uintptr_t released = (begin + page - 1) / page * page;
    for (size_t done = 0; done < bytes.size();) {
        const size_t take = std::min(CopyRun, bytes.size() - done);
        target.append(bytes.data() + done, take);
        done += take;
        const uintptr_t end = (begin + done) / page * page;
        if (end > released) {
            madvise(reinterpret_cast<void*>(released), end - released, MADV_DONTNEED);
            released = end;
        }
    }
}

std::shared_ptr<TPDFFileData> TPDFFileData::Open(const std::string& fileName, int64_t mapThreshold)
{
    int descriptor = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        throw std::system_error(errno, std::generic_category(), fileName);
    std::shared_ptr<TPDFFileData> file(new TPDFFileData());
    try {
        struct stat status {};
        if (fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_size >= mapThreshold &&
            status.st_size > 0 && InstallBusHandler()) {
            auto size = static_cast<size_t>(status.st_size);
            // Private and read-only: the process never writes the pages, and the mapping keeps
            // the file's data even when the file is replaced (renamed over) while open.
            void* mapping = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, descriptor, 0);
            if (mapping != MAP_FAILED) {
                file->FSlot = RegisterMapping(mapping, size, &file->FDamaged);
                if (file->FSlot >= 0) {
                    file->FMapping = mapping;
                    file->FMappingSize = size;
                    file->FBytes = std::string_view(static_cast<const char*>(mapping), size);
                } else {
                    munmap(mapping, size);
                }
            }
        }
        if (!file->FMapping) {
            file->FData = PDFReadWholeFile(descriptor, fileName);
            file->FBytes = file->FData;
        }
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    ::close(descriptor);
    return file;
}

} // namespace quillan
