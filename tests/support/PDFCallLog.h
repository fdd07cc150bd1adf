#pragma once

#include <string>
#include <vector>

namespace quillan::test {

// The calls a recording test double received, one line each, for comparing as one text.
class TCallLog {
public:
    std::vector<std::string> Log;

    // The lines joined by "; ".
    std::string Text() const
    {
        std::string text;
        for (const std::string& line : Log) {
            if (!text.empty())
                text += "; ";
            text += line;
        }
        return text;
    }
};

} // namespace quillan::test
