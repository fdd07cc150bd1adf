#pragma once

#include <cstddef>
#include <string>

namespace quillan {

// What is read from a pipe or a device (anything that is not a regular file) at the most:
// such a source may never end.
inline constexpr size_t PDFMaxUnmappedFileSize = size_t{256} * 1024 * 1024;

// The whole content of a file. A file that cannot be read, or a pipe or device that yields
// more than PDFMaxUnmappedFileSize bytes, raises std::system_error with the system's reason
// and the file name.
std::string PDFReadWholeFile(const std::string& fileName);
// The same for a file already open for reading, from its current position.
std::string PDFReadWholeFile(int descriptor, const std::string& fileName);

} // namespace quillan
