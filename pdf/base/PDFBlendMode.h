#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillan {

enum TPDFBlendMode : uint8_t {
    bmNormal = 0,
    bmCompatible = 1,
    bmMultiply = 2,
    bmScreen = 3,
    bmOverlay = 4,
    bmDarken = 5,
    bmLighten = 6,
    bmColorDodge = 7,
    bmColorBurn = 8,
    bmHardLight = 9,
    bmSoftLight = 10,
    bmDifference = 11,
    bmExclusion = 12,
    bmHue = 13,
    bmSaturation = 14,
    bmColor = 15,
    bmLuminosity = 16,
};

// The blend modes by their PDF names ("Multiply", "ColorDodge", ...). One shared, immutable
// instance, built on first use (safe from several threads).
class TPDFBlendModeDictionary {
public:
    static const TPDFBlendModeDictionary& Instance();

    // The mode of that name (case-sensitive), or nothing for a name not in the table: the
    // caller keeps its default.
    std::optional<TPDFBlendMode> Find(std::string_view name) const;
    // The PDF name of a mode; empty for a value outside the enumeration.
    std::string_view GetName(TPDFBlendMode mode) const;

private:
    TPDFBlendModeDictionary();

    // Sorted by name.
    std::vector<std::pair<std::string, TPDFBlendMode>> FModes;
};

} // namespace quillan
