/*
 * Tracks a running maximum of the heap size that the sanitizer reports. While a TPDFAllocationPeak
 * lives, the malloc hook raises the shared Peak, and Get() subtracts the size stored in Start at
 * construction. Measuring, Peak and Start belong to the whole process, so only one object may be
 * alive at a time. Without the sanitizer the sizes are 0 and so is the result.
 */
#include "PDFAllocationPeak.h"

#include <algorithm>
#include <atomic>

#if defined(__SANITIZE_ADDRESS__)
#define QUILLAN_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUILLAN_HAS_ASAN 1
#endif
#endif

#ifdef QUILLAN_HAS_ASAN
// The sanitizer runtime's own interface (gcc does not install its header).
extern "C" {
size_t __sanitizer_get_current_allocated_bytes();
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
}
#endif

namespace quillan::test {

namespace {

std::atomic<bool> Measuring{false};
std::atomic<size_t> Peak{0};

#ifdef QUILLAN_HAS_ASAN
void OnMalloc(const volatile void*, size_t)
{
    if (!Measuring.load(std::memory_order_relaxed))
        return;
    const size_t now = __sanitizer_get_current_allocated_bytes();
    size_t seen = Peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once this size is stored or another thread
    // has recorded one at least as large.
    while (now > seen && !Peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
    }
}

void OnFree(const volatile void*) {}

size_t Current()
{
    return __sanitizer_get_current_allocated_bytes();
}

bool InstallHooks()
{
    // The static registers the hooks once per process; they then stay installed, which is why
    // OnMalloc checks Measuring first.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    return installed;
}
#else
size_t Current()
{
    return 0;
}

bool InstallHooks()
{
    return false;
}
#endif

size_t Start = 0;

} // namespace

TPDFAllocationPeak::TPDFAllocationPeak()
{
    InstallHooks();
    Start = Current();
    Peak = Start;
    Measuring = true;
}

TPDFAllocationPeak::~TPDFAllocationPeak()
{
    Measuring = false;
}

bool TPDFAllocationPeak::Available()
{
    return InstallHooks();
}

size_t TPDFAllocationPeak::Get() const
{
    return std::max(Peak.load(), Start) - Start;
}

} // namespace quillan::test
