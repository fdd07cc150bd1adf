/*
 * Appends numbers, names and byte strings to the caller's text as PDF tokens. The functions keep
 * no state and add no separators, so a caller must put a space between two numbers itself.
 */
#include "PDFSyntaxWriter.h"

#include <charconv>
#include <cmath>
#include <cstdint>

namespace quillan {

void PDFWriteNumber(std::string& stream, double value)
{
    if (!std::isfinite(value))
        value = 0;
    char buffer[64];
    // The bound keeps the cast within int64_t. Negative zero also comes this way and is written as
    // 0.
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
        stream.append(buffer, result.ptr);
        return;
    }
    // Fixed notation: content streams have no exponents.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string_view text(buffer, static_cast<size_t>(result.ptr - buffer));
    // 0.5 arrives as "0.500000" and leaves as "0.5". The point stops this loop, so 10.0000001
    // becomes "10." and then "10", keeping its own zero.
    while (!text.empty() && text.back() == '0')
        text.remove_suffix(1);
    if (!text.empty() && text.back() == '.')
        text.remove_suffix(1);
    // A tiny negative such as -0.0000001 rounds to "-0.000000" and is trimmed to "-0".
    if (text == "-0" || text.empty())
        text = "0";
    stream += text;
}

void PDFWriteName(std::string& stream, std::string_view name)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    stream += '/';
    for (char ch : name) {
        // Unsigned, so that bytes from 0x80 up give table indexes of 0 to 15 below. "A B" is
        // written as "/A#20B".
        auto byte = static_cast<uint8_t>(ch);
        bool plain = byte > 32 && byte < 127 && byte != '#' && byte != '%' && byte != '(' && byte != ')' &&
                     byte != '/' && byte != '<' && byte != '>' && byte != '[' && byte != ']' && byte != '{' &&
                     byte != '}';
        if (plain) {
            stream += ch;
        } else if (byte != 0) {
            // A NUL byte cannot stand in a name, escaped or not.
            stream += '#';
            stream += Hex[byte >> 4];
            stream += Hex[byte & 15];
        }
    }
}

void PDFWriteBytes(std::string& stream, std::string_view bytes)
{
    static constexpr char Hex[] = "0123456789ABCDEF";
    stream += '<';
    for (char ch : bytes) {
        auto byte = static_cast<uint8_t>(ch);
        // Two digits per byte, high half first, keep the digit count even; empty input gives "<>".
        stream += Hex[byte >> 4];
        stream += Hex[byte & 15];
    }
    stream += '>';
}

} // namespace quillan
