#pragma once

#include <string>

namespace quillan::cli {

// An output name with the page number in place of "%d" ("%03d" pads it to three digits;
// "%%" is a percent sign). Raises ECliUsageError for another sequence after a percent sign.
class TCliOutputPattern {
public:
    explicit TCliOutputPattern(std::string pattern);

    // Whether the name changes with the page.
    bool HasNumber() const { return FHasNumber; }
    std::string GetName(int page) const;

private:
    std::string FPattern;
    bool FHasNumber = false;
};

} // namespace quillan::cli
