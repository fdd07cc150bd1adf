#pragma once

#include <stdexcept>
#include <string>

namespace quillan {

// A drawing operation that the canvas could not carry out: an unusable size or transform, or
// a failure reported by the graphics library. The interpreter absorbs it per command.
class ECanvasException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace quillan
