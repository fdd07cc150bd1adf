/*
 * Converts text between UTF-8, UTF-16, single code points and big-endian bytes. The whole-text
 * conversions work one code point at a time: UTF-8 is first decoded into a UTF-32 string and then
 * appended as UTF-16, while UTF-16 is read and appended as UTF-8 directly. The UTF-8 appender
 * checks nothing, so its caller here replaces surrogates first; the UTF-16 appender does its own
 * replacing.
 */
#include "PDFUnicode.h"

#include <cstdint>

namespace quillan {

void PDFAppendUTF8(std::string& text, char32_t codePoint)
{
    if (codePoint < 0x80) {
        text += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        // U+00E9 gives 0xC3 (0xC0 | 3), then 0xA9 (0x80 | 0x29).
        text += static_cast<char>(0xC0 | (codePoint >> 6));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        text += static_cast<char>(0xE0 | (codePoint >> 12));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (codePoint >> 18));
        text += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

void PDFAppendUTF16(std::u16string& text, char32_t codePoint)
{
    // Must come before the pair is split: a value past U+10FFFF would overflow the high half's
    // range.
    if (codePoint > 0x10FFFF || PDFIsSurrogate(codePoint))
        codePoint = 0xFFFD;
    if (codePoint >= 0x10000) {
        // For U+1F600 the rest is 0xF600, whose upper bits 0x3D give 0xD83D and whose low ten bits
        // 0x200 give 0xDE00.
        codePoint -= 0x10000;
        text += static_cast<char16_t>(0xD800 + (codePoint >> 10));
        text += static_cast<char16_t>(0xDC00 + (codePoint & 0x3FF));
    } else {
        text += static_cast<char16_t>(codePoint);
    }
}

TUTF16CodePoint PDFReadUTF16(std::u16string_view text, size_t position)
{
    // The position must lie inside the text; the index is not checked.
    const char16_t unit = text[position];
    if (unit >= 0xD800 && unit <= 0xDBFF && position + 1 < text.size()) {
        const char16_t low = text[position + 1];
        if (low >= 0xDC00 && low <= 0xDFFF)
            return {0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(low) - 0xDC00), 2};
    }
    return {unit, 1};
}

std::u32string PDFDecodeUTF8(std::string_view text)
{
    std::u32string result;
    result.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<uint8_t>(text[i]);
        size_t extra = 0;
        char32_t value = 0;
        if (lead < 0x80) {
            value = lead;
        } else if (lead >= 0xC2 && lead < 0xE0) {
            // 0xC0 and 0xC1 are left out as leads because they could only start overlong forms of
            // values below 0x80.
            extra = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead < 0xF0) {
            extra = 2;
            value = lead & 0x0F;
        } else if (lead >= 0xF0 && lead < 0xF5) {
            extra = 3;
            value = lead & 0x07;
        } else {
            result += U'\uFFFD';
            ++i;
            continue;
        }
        // The last continuation byte must lie inside the text, otherwise the loop below does not
        // read at all.
        bool valid = i + extra < text.size();
        for (size_t k = 1; valid && k <= extra; ++k) {
            const auto next = static_cast<uint8_t>(text[i + k]);
            valid = (next & 0xC0) == 0x80;
            value = (value << 6) | (next & 0x3F);
        }
        // Two-byte forms need no overlong test, since the smallest lead 0xC2 already gives 0x80.
        if (!valid || value > 0x10FFFF || PDFIsSurrogate(value) || (extra == 2 && value < 0x800) ||
            (extra == 3 && value < 0x10000)) {
            result += U'\uFFFD';
            // Only the lead is skipped: E2 82 41 gives U+FFFD twice, then the letter A.
            ++i;
            continue;
        }
        result += value;
        i += extra + 1;
    }
    return result;
}

std::string PDFUTF16ToUTF8(std::u16string_view text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const TUTF16CodePoint read = PDFReadUTF16(text, i);
        PDFAppendUTF8(result, PDFIsSurrogate(read.Value) ? U'\uFFFD' : read.Value);
        i += read.Units;
    }
    return result;
}

std::u16string PDFUTF8ToUTF16(std::string_view text)
{
    std::u16string result;
    result.reserve(text.size());
    for (char32_t value : PDFDecodeUTF8(text))
        PDFAppendUTF16(result, value);
    return result;
}

std::u16string PDFUTF16FromBigEndian(std::string_view bytes)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Adding to i instead of subtracting from the size keeps empty input from wrapping around. The
    // bytes are made unsigned so that one above 0x7F does not sign-extend into the other half.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>((static_cast<uint8_t>(bytes[i]) << 8) | static_cast<uint8_t>(bytes[i + 1]));
    return units;
}

std::string PDFUTF16ToBigEndian(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t unit : text) {
        bytes += static_cast<char>(unit >> 8);
        bytes += static_cast<char>(unit & 0xFF);
    }
    return bytes;
}

} // namespace quillan
