#pragma once

#include <string>

namespace quillan {

// Appends a code point as UTF-8: one to four bytes by its size. The caller keeps the value
// a code point; nothing here checks for surrogates or values past U+10FFFF.
void PDFAppendUTF8(std::string& text, char32_t codePoint);

} // namespace quillan
