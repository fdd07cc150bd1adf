/*
 * Builds the output name for one page by scanning the pattern once from left to right, copying
 * plain characters and replacing page placeholders. The constructor runs the same scan, so a bad
 * sequence raises ECliUsageError at construction, and comparing the names of two pages shows
 * whether the page matters.
 */
#include "CliOutputPattern.h"

#include "CliArguments.h"

namespace quillan::cli {

TCliOutputPattern::TCliOutputPattern(std::string pattern) : FPattern(std::move(pattern))
{
    // Checked once here so that GetName cannot fail later.
    FHasNumber = GetName(1) != GetName(2);
}

std::string TCliOutputPattern::GetName(int page) const
{
    std::string name;
    for (size_t i = 0; i < FPattern.size(); ++i) {
        if (FPattern[i] != '%') {
            name += FPattern[i];
            continue;
        }
        size_t next = i + 1;
        if (next < FPattern.size() && FPattern[next] == '%') {
            name += '%';
            i = next;
            continue;
        }
        int width = 0;
        if (next < FPattern.size() && FPattern[next] == '0')
            ++next;
        if (next < FPattern.size() && FPattern[next] >= '1' && FPattern[next] <= '9')
            width = FPattern[next++] - '0';
        if (next >= FPattern.size() || FPattern[next] != 'd')
            throw ECliUsageError("output '" + FPattern + "': only %d, %0Nd (N from 1 to 9) and %% may follow %");
        std::string digits = std::to_string(page);
        // Pads only, never cuts: with %03d page 7 becomes 007, while page 1234 keeps its four
        // digits.
        if (digits.size() < size_t(width))
            digits.insert(0, size_t(width) - digits.size(), '0');
        name += digits;
        i = next;
    }
    return name;
}

} // namespace quillan::cli
