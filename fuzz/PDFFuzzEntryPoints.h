#pragma once

// The engine's entry points for outside data, each reachable with one byte string: the fuzz
// targets call them, and the regression test replays the inputs that once broke them
// through the very same functions.

#include <span>
#include <string_view>

namespace quillan {

struct TPDFFuzzEntryPoint {
    // The target's name: fuzz/<Name> is its binary, tests/fuzz-regressions/<Name>/ its inputs.
    std::string_view Name;
    // Feeds one input to the engine. Errors the engine reports for bad data (its exceptions)
    // are absorbed; a crash, a hang or a sanitizer report is a finding.
    void (*Run)(std::string_view data);
};

std::span<const TPDFFuzzEntryPoint> PDFFuzzEntryPoints();
// The entry point of that name, or none.
const TPDFFuzzEntryPoint* PDFFindFuzzEntryPoint(std::string_view name);

} // namespace quillan
