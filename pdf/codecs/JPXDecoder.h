#pragma once

#include "pdf/codecs/JPXCodestream.h"
#include "pdf/codecs/JPXException.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// The colour space a JP2 file declares for its pixels.
enum TJPXColorSpace : uint8_t {
    jcsUnspecified, // a bare codestream, or a file whose colr box names no space the decoder knows
    jcsGray,
    jcsRGB,         // sRGB and its relatives; sYCC files are converted to it
    jcsCMYK,
    jcsICC,         // described by IccProfile
    jcsOther,       // another enumerated space: see EnumeratedColorSpace
};

// A decoded JPEG 2000 image: 8-bit samples, pixels interleaved, rows from the top.
struct TJPXImage {
    int Width = 0;
    int Height = 0;
    int ComponentCount = 0;      // samples per pixel in Pixels
    std::vector<uint8_t> Pixels; // Width * Height * ComponentCount
    // The opacity channel, when the file's channel definitions name one; Width * Height bytes,
    // otherwise empty (the PDF image's SMaskInData takes it from here).
    std::vector<uint8_t> Alpha;
    bool AlphaPremultiplied = false;
    TJPXColorSpace ColorSpace = jcsUnspecified;
    uint32_t EnumeratedColorSpace = 0; // the colr box's enumerated space; 0 when none
    std::string IccProfile;            // the embedded profile's bytes; empty when none
    int BitsPerComponent = 8;          // the depth the first channel was coded with
    int ReducedLevels = 0;             // resolution levels actually discarded

    bool HasIccProfile() const { return !IccProfile.empty(); }
};

// JPEG 2000 decoding of a JP2 file or a bare codestream (ISO/IEC 15444-1).
class TJPXDecoder {
public:
    // Decodes the whole image. reduceLevels drops that many of the finest resolution levels
    // (each halves width and height), as far as every component has them: for images drawn
    // small. More levels are dropped while the samples would exceed maxSamples; an image
    // that cannot be reduced that far raises EJPXException, as does damaged structure; data
    // that stops early decodes as far as it goes.
    static TJPXImage Decode(std::string_view data, int reduceLevels = 0, uint64_t maxSamples = JPXMaxDecodedSamples);
};

} // namespace quillan
