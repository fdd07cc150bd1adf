#pragma once

#include <cstddef>

namespace quillan::test {

// The most heap memory held at once while a scope runs, above what was held when it began.
// Measured through AddressSanitizer's allocation hooks, so only sanitizer builds can measure
// (the suite's CI build is one); elsewhere Available() is false.
class TPDFAllocationPeak {
public:
    TPDFAllocationPeak();
    ~TPDFAllocationPeak();
    TPDFAllocationPeak(const TPDFAllocationPeak&) = delete;
    TPDFAllocationPeak& operator=(const TPDFAllocationPeak&) = delete;

    static bool Available();
    // Bytes above the start, so far.
    size_t Get() const;
};

} // namespace quillan::test
