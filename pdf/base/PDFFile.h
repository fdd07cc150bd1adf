#pragma once

#include <string>

namespace quillan {

// The whole content of a file. A file that cannot be read raises std::system_error with the
// system's reason and the file name.
std::string PDFReadWholeFile(const std::string& fileName);

} // namespace quillan
