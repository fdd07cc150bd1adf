/*
 * Two-way lookup between blend mode values and their names. The constructor pairs each name with
 * its index in BlendModeNames, so the table order must match the enumeration. Find uses the sorted
 * copy in FModes, while GetName indexes the unsorted table directly.
 */
#include "PDFBlendMode.h"

#include <algorithm>

namespace quillan {

namespace {

// In the order of the enumeration.
constexpr std::string_view BlendModeNames[] = {
    "Normal",     "Compatible", "Multiply",   "Screen",   "Overlay",    "Darken",
    "Lighten",    "ColorDodge", "ColorBurn",  "HardLight", "SoftLight", "Difference",
    "Exclusion",  "Hue",        "Saturation", "Color",    "Luminosity",
};

} // namespace

const TPDFBlendModeDictionary& TPDFBlendModeDictionary::Instance()
{
    static const TPDFBlendModeDictionary instance;
    return instance;
}

TPDFBlendModeDictionary::TPDFBlendModeDictionary()
{
    for (size_t i = 0; i < std::size(BlendModeNames); ++i)
        FModes.emplace_back(std::string(BlendModeNames[i]), static_cast<TPDFBlendMode>(i));
    // Find does a binary search, which needs this order.
    std::ranges::sort(FModes, {}, &std::pair<std::string, TPDFBlendMode>::first);
}

std::optional<TPDFBlendMode> TPDFBlendModeDictionary::Find(std::string_view name) const
{
    const auto found = std::ranges::lower_bound(FModes, name, {}, [](const auto& entry) {
        return std::string_view(entry.first);
    });
    // lower_bound only gives the first name not less than the one asked for: "Foo" lands on
    // "HardLight", so equality must be checked.
    if (found == FModes.end() || found->first != name)
        return std::nullopt;
    return found->second;
}

std::string_view TPDFBlendModeDictionary::GetName(TPDFBlendMode mode) const
{
    const size_t index = mode;
    return index < std::size(BlendModeNames) ? BlendModeNames[index] : std::string_view();
}

} // namespace quillan
