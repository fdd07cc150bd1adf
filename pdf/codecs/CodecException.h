#pragma once

#include <cstdint>
#include <string>

#include "pdf/common/PDFExceptions.h"

namespace quillan {

// Damaged or unsupported data met by one of the image codecs (fax, JBIG2). The filter
// that called the codec decides what a failed decoding yields.
class ECodecException : public EPDFException {
public:
    explicit ECodecException(const std::string& message) : EPDFException(message) {}
};

// The largest bitmap any codec allocates: 2^28 pixels (32 MiB at one bit per pixel), far
// above any real page scanned at fax or document resolutions.
inline constexpr uint64_t CodecMaxPixels = uint64_t(1) << 28;

} // namespace quillan
