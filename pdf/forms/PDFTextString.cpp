#include "PDFTextString.h"
#include "pdf/common/PDFUnicode.h"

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
    const std::u32string characters = PDFDecodeUTF8(text);
    bool single = true;
    for (char32_t c : characters)
        single = single && StandsForItself(c);
    std::string bytes;
    if (single) {
        for (char32_t c : characters)
            bytes += char(c);
        return bytes;
    }
    std::u16string units;
    for (char32_t c : characters)
        PDFAppendUTF16(units, c);
    return "\xFE\xFF" + PDFUTF16ToBigEndian(units);
}

} // namespace quillan
