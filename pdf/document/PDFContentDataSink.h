#pragma once

#include "pdf/base/PDFStreamFilter.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillan {

// Collects page content as its streams are decoded, keeping one byte of each run of white
// space between tokens: the content parser reads such a run as one separator, so the
// commands stay the same while a stream that inflates to a gigabyte of blanks costs a byte.
// Strings, comments and everything from the first inline image on are kept byte for byte
// (their white space means something). At most limit decoded bytes are taken, counted before
// anything is dropped.
class TPDFContentDataSink final : public IPDFByteSink {
public:
    TPDFContentDataSink(std::string& target, size_t limit) : FTarget(target), FLimit(limit) {}

    bool Write(const uint8_t* bytes, size_t count) override;
    // Decoded bytes taken so far.
    size_t GetTakenSize() const { return FTaken; }
    bool IsFull() const { return FTaken >= FLimit; }

private:
    enum TState : uint8_t { csTokens, csString, csComment, csVerbatim };

    void Take(uint8_t byte);

    std::string& FTarget;
    size_t FLimit;
    size_t FTaken = 0;
    TState FState = csTokens;
    int FStringDepth = 0;
    bool FEscaped = false;
    bool FInWhiteSpace = false;
    uint8_t FPrevious = 0;
};

} // namespace quillan
