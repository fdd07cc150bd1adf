#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillan {

// U+D800 to U+DFFF are halves of UTF-16 pairs, never characters of their own.
constexpr bool PDFIsSurrogate(char32_t value)
{
    return value >= 0xD800 && value <= 0xDFFF;
}

// Appends a code point as UTF-8: one to four bytes by its size. The caller keeps the value
// a code point; nothing here checks for surrogates or values past U+10FFFF.
void PDFAppendUTF8(std::string& text, char32_t codePoint);

// Appends a code point as UTF-16, a pair above U+FFFF; a surrogate or a value past U+10FFFF,
// which UTF-16 cannot carry, is appended as U+FFFD.
void PDFAppendUTF16(std::u16string& text, char32_t codePoint);

// The code point that starts at a position of UTF-16 text, with the units it takes. A pair is
// joined; a surrogate without its partner comes back as itself in one unit, for the caller to
// refuse, replace or keep.
struct TUTF16CodePoint {
    char32_t Value;
    size_t Units;
};
TUTF16CodePoint PDFReadUTF16(std::u16string_view text, size_t position);

// The code points of UTF-8 text. A byte that does not start a well-formed sequence (overlong,
// a surrogate, past U+10FFFF, cut short) becomes U+FFFD and reading goes on after it.
std::u32string PDFDecodeUTF8(std::string_view text);

std::string PDFUTF16ToUTF8(std::u16string_view text); // lone surrogates become U+FFFD
std::u16string PDFUTF8ToUTF16(std::string_view text); // malformed bytes become U+FFFD

// UTF-16 units from big-endian bytes (a last odd byte is left out), and back.
std::u16string PDFUTF16FromBigEndian(std::string_view bytes);
std::string PDFUTF16ToBigEndian(std::u16string_view text);

} // namespace quillan
