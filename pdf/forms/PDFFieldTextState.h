#pragma once

#include <string>
#include <string_view>

namespace quillan {

// What a default appearance string (DA) sets for the text of a field: the font and size of
// its Tf, spacing and scaling, and the other operators (normally the colour), kept as
// content bytes.
struct TPDFInteractiveFormFieldTextState {
    // Reads the operators of a DA string; what cannot be read is passed over.
    static TPDFInteractiveFormFieldTextState Parse(std::string_view defaultAppearance);

    std::string FFontName;
    // The Tf size; 12 when DA has no Tf, 0 (fit the field) when DA says so.
    double FFontSize = 12;
    bool FHasFont = false;
    double FCharacterSpacing = 0;
    double FWordSpacing = 0;
    // Tz, in percent.
    double FHorizontalScaling = 100;
    std::string FCommandsAsBytes;
};

} // namespace quillan
