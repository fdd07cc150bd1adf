#pragma once

#include "pdf/common/PDFExceptions.h"

namespace quillan {

// A drawing operation that the canvas could not carry out: an unusable size or transform, or
// a failure reported by the graphics library. The interpreter absorbs it per command.
class ECanvasException : public EPDFException {
public:
    using EPDFException::EPDFException;
};

} // namespace quillan
