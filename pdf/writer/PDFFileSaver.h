#pragma once

#include <string>
#include <string_view>

namespace quillan {

// Writes the bytes to the file without ever leaving it half written: a temporary file in the
// same folder is written, flushed to the disk and renamed over the target. On any failure
// (no space, no permission) the target is as it was, the temporary file is removed and
// EPDFException says why in one sentence. A target that is a symbolic link is written
// through the link; an existing target keeps its permissions.
void PDFSaveFileSafely(const std::string& fileName, std::string_view bytes);

} // namespace quillan
