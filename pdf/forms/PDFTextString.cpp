#include "PDFTextString.h"

#include "PDFFieldFont.h"

namespace quillan {

namespace {

// ASCII characters stand for themselves in PDFDocEncoding. Latin-1 letters do too, but some
// readers take such bytes for broken UTF-8, so they go as UTF-16.
bool StandsForItself(char32_t c)
{
    return c == U'\t' || c == U'\n' || c == U'\r' || (c >= 0x20 && c < 0x7F);
}

} // namespace

std::string PDFEncodeTextString(std::string_view text)
{
    const std::u32string characters = PDFDecodeUtf8(text);
    bool single = true;
    for (char32_t c : characters)
        single = single && StandsForItself(c);
    std::string bytes;
    if (single) {
        for (char32_t c : characters)
            bytes += char(c);
        return bytes;
    }
    bytes = "\xFE\xFF";
    auto unit = [&](uint32_t u) {
        bytes += char(u >> 8);
        bytes += char(u & 0xFF);
    };
    for (char32_t c : characters) {
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = 0xFFFD;
        if (c >= 0x10000) {
            const uint32_t v = uint32_t(c) - 0x10000;
            unit(0xD800 + (v >> 10));
            unit(0xDC00 + (v & 0x3FF));
        } else {
            unit(uint32_t(c));
        }
    }
    return bytes;
}

} // namespace quillan
