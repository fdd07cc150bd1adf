#pragma once

#include <string>
#include <string_view>

namespace quillan {

// The bytes of a PDF text string for UTF-8 text: the text itself when it is ASCII, else
// UTF-16BE after its byte-order mark.
std::string PDFEncodeTextString(std::string_view text);

} // namespace quillan
