#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// A palette (pclr box): entries of one value per column.
struct TJPXPalette {
    int FEntryCount = 0;
    std::vector<int> FColumnDepths;
    std::vector<bool> FColumnSigned;
    std::vector<int64_t> FEntries; // entry-major: FEntries[entry * columns + column]
};

// How an output channel is made (cmap box): straight from a component, or through a palette
// column indexed by that component.
struct TJPXComponentMapping {
    int FComponent = 0;
    bool FUsesPalette = false;
    int FPaletteColumn = 0;
};

enum : int {
    JPXChannelColor = 0,
    JPXChannelOpacity = 1,
    JPXChannelPremultipliedOpacity = 2,
};

// What a channel means (cdef box).
struct TJPXChannelDefinition {
    int FChannel = 0;
    int FType = JPXChannelColor;
    int FAssociation = 0;
};

// The parts of a JP2 file that matter for decoding: the codestream and the colour boxes.
struct TJPXFileFormat {
    std::string_view FCodestream;
    int FColorMethod = 0;              // 0 when there is no colr box
    uint32_t FEnumeratedColorSpace = 0; // for method 1
    std::string FIccProfile;           // for methods 2 and 3
    bool FHasPalette = false;
    TJPXPalette FPalette;
    std::vector<TJPXComponentMapping> FComponentMappings;
    std::vector<TJPXChannelDefinition> FChannelDefinitions;
};

// Reads the boxes of a JP2 file; a bare codestream (first byte 0xFF) is returned as it is.
TJPXFileFormat JPXReadFileFormat(std::string_view data);

} // namespace quillan
