#pragma once

// The engine's entry points for outside data, each reachable with one byte string: the fuzz
// targets call them, and the regression test replays the inputs that once broke them
// through the very same functions.

#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// The whole documents an input of the target is shown in, for the targets whose input a
// document can carry (documents, font programs, JBIG2 and JPEG 2000 images), so that a viewer
// can be given them too; none for the others.
std::vector<std::string> PDFFuzzInputDocuments(std::string_view name, std::string_view data);

} // namespace quillan
