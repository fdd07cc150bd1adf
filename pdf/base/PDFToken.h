#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// A keyword matched one byte at a time while scanning. A byte that breaks a partial match
// resets it and is not itself tried as the keyword's first byte.
class TPDFToken {
public:
    explicit TPDFToken(std::string_view sequence) : FSequence(sequence) {}

    // Advances the match; true when the byte completed the keyword (the match then restarts).
    bool Compare(uint8_t byte)
    {
        if (static_cast<uint8_t>(FSequence[FMatched]) != byte) {
            FMatched = 0;
            return false;
        }
        if (++FMatched < FSequence.size())
            return false;
        FMatched = 0;
        return true;
    }
    void Reset() { FMatched = 0; }
    bool IsStartWithComment() const { return !FSequence.empty() && FSequence[0] == '%'; }
    const std::string& GetSequence() const { return FSequence; }
    size_t GetLength() const { return FSequence.size(); }

private:
    std::string FSequence;
    size_t FMatched = 0;
};

} // namespace quillan
