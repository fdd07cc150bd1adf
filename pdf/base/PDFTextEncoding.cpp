#include "PDFUtils.h"
#include "pdf/common/PDFUnicode.h"

#include <array>
#include <cstdint>

namespace quillan {

namespace {

// Windows-1252 in 0x80..0x9F; the five codes the code page leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) keep their own value, as the system conversion does. Every other byte
// is the same code point as in Latin-1.
constexpr std::array<char16_t, 32> Windows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

// PDFDocEncoding where it differs from Latin-1, 0x00..0xFF. Codes the encoding leaves
// undefined keep their own value, except for the fixed choices: 0x16 gives U+0017, and
// 0x7F, 0x9F and 0xAD give a hyphen-minus.
constexpr std::array<char16_t, 256> BuildPDFDocEncoding()
{
    std::array<char16_t, 256> table{};
    for (int code = 0; code < 256; ++code)
        table[code] = static_cast<char16_t>(code);
    table[0x16] = 0x0017;
    const char16_t accents[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9, 0x02DD, 0x02DB, 0x02DA, 0x02DC}; // 18..1F
    for (int i = 0; i < 8; ++i)
        table[0x18 + i] = accents[i];
    table[0x7F] = u'-';
    const char16_t high[31] = {
        0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, // 80
        0x2039, 0x203A, 0x2212, 0x2030, 0x201E, 0x201C, 0x201D, 0x2018, // 88
        0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141, 0x0152, 0x0160, // 90
        0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E,         // 98..9E
    };
    for (int i = 0; i < 31; ++i)
        table[0x80 + i] = high[i];
    table[0x9F] = u'-';
    table[0xA0] = 0x20AC;
    table[0xAD] = u'-';
    return table;
}

constexpr std::array<char16_t, 256> PDFDocEncoding = BuildPDFDocEncoding();

bool HasUTF16Mark(std::string_view bytes)
{
    return bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFE && static_cast<uint8_t>(bytes[1]) == 0xFF;
}

// UTF-16BE after the FE FF mark. Malformed data (an odd number of bytes, a high surrogate
// not followed by a low one, a low surrogate on its own) gives the empty text rather than
// a guess.
std::string DecodeUTF16BE(std::string_view bytes)
{
    if (bytes.size() % 2 != 0)
        return {};
    const std::u16string units = PDFUTF16FromBigEndian(bytes.substr(2));
    std::string text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size();) {
        const TUTF16CodePoint read = PDFReadUTF16(units, i);
        if (PDFIsSurrogate(read.Value))
            return {};
        PDFAppendUTF8(text, read.Value);
        i += read.Units;
    }
    return text;
}

std::string DecodeSingleByte(std::string_view bytes, const auto& mapByte)
{
    std::string text;
    text.reserve(bytes.size());
    for (char byte : bytes)
        PDFAppendUTF8(text, mapByte(static_cast<uint8_t>(byte)));
    return text;
}

} // namespace

std::string TPDFUtils::ConvertToStr(std::string_view bytes)
{
    if (HasUTF16Mark(bytes))
        return DecodeUTF16BE(bytes);
    return DecodeSingleByte(bytes, [](uint8_t byte) -> char32_t {
        return byte >= 0x80 && byte <= 0x9F ? Windows1252High[byte - 0x80] : byte;
    });
}

std::string TPDFUtils::ConvertToText(std::string_view bytes)
{
    if (HasUTF16Mark(bytes))
        return DecodeUTF16BE(bytes);
    return DecodeSingleByte(bytes, [](uint8_t byte) -> char32_t { return PDFDocEncoding[byte]; });
}

} // namespace quillan
