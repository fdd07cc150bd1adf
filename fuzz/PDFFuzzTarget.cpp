// One libFuzzer target: QUILLAN_FUZZ_TARGET names the entry point it feeds.

#include "PDFFuzzEntryPoints.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The lookup runs once, on the first input, and later inputs reuse its result. An unknown name
    // aborts there, so `entry` is never null when it is used below.
    static const quillan::TPDFFuzzEntryPoint* const entry = [] {
        const quillan::TPDFFuzzEntryPoint* found = quillan::PDFFindFuzzEntryPoint(QUILLAN_FUZZ_TARGET);
        if (!found) {
            std::fprintf(stderr, "no entry point named %s\n", QUILLAN_FUZZ_TARGET);
            std::abort();
        }
        return found;
    }();
    entry->Run(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
