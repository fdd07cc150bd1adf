#pragma once

#include "pdf/common/PDFExceptions.h"

namespace quillan {

inline constexpr const char* SJPXInvalidFormat = "Invalid format";

// A damaged JPEG 2000 file or codestream.
class EJPXException : public EPDFException {
public:
    EJPXException() : EPDFException(SJPXInvalidFormat) {}
};

} // namespace quillan
