/*
 * Decodes the two text encodings of binary stream data, hexadecimal and base 85. Both decoders
 * read the input in a single pass and replace whatever `result` held. Neither raises an error for
 * bad characters or a missing end marker: what was decoded up to that point is the result.
 */
#include "PDFASCIIStreamFilters.h"

#include "PDFUtils.h"

#include <algorithm>

namespace quillan {

namespace {

// Expects a byte that IsHexDigit has accepted; other bytes would give meaningless values.
uint8_t HexValue(uint8_t digit)
{
    if (digit <= '9')
        return static_cast<uint8_t>(digit - '0');
    // Setting bit 0x20 folds upper case to lower, so 'A' and 'a' both give 10.
    return static_cast<uint8_t>((digit | 0x20) - 'a' + 10);
}

} // namespace

void TPDFASCIIHexDecodeFilter::DoDecode(std::string_view data, std::string& result)
{
    result.clear();
    result.reserve(data.size() / 2);
    int high = -1;
    for (char c : data) {
        const auto byte = static_cast<uint8_t>(c);
        if (TPDFUtils::IsWhiteSpace(byte))
            continue;
        if (!TPDFUtils::IsHexDigit(byte)) {
            // '>' marks the end; any other byte ends decoding too, but only the end marker
            // completes a pending half byte.
            if (byte == '>' && high >= 0)
                result.push_back(static_cast<char>(high << 4));
            return;
        }
        if (high < 0) {
            high = HexValue(byte);
        } else {
            result.push_back(static_cast<char>((high << 4) | HexValue(byte)));
            high = -1;
        }
    }
    // Data that stop without their end marker are completed as if it were there.
    if (high >= 0)
        result.push_back(static_cast<char>(high << 4));
}

void TPDFASCII85DecodeFilter::DoDecode(std::string_view data, std::string& result)
{
    result.clear();
    result.reserve(data.size() / 5 * 4 + 4);
    uint8_t group[5];
    size_t count = 0;

    auto emit = [&](size_t byteCount) {
        uint64_t value = 0;
        for (uint8_t digit : group)
            value = value * 85 + (digit - 33);
        // Five digits can exceed 32 bits: "uuuuu" is 4437053124, which is capped at 0xFFFFFFFF.
        value = std::min<uint64_t>(value, 0xFFFFFFFF);
        for (size_t i = 0; i < byteCount; ++i)
            result.push_back(static_cast<char>(value >> (24 - 8 * i)));
    };

    for (char c : data) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == '~')
            break;
        if (byte == 'z') {
            // The shorthand counts only between groups; inside one it is skipped and the group
            // goes on.
            if (count == 0)
                result.append(4, '\0');
            continue;
        }
        if (byte < '!' || byte > 'u')
            continue;
        group[count++] = byte;
        if (count == 5) {
            emit(4);
            count = 0;
        }
    }
    if (count > 0) {
        // A short group is padded with the highest digit, so that cutting off the low bytes leaves
        // the leading ones right. Two characters give one byte, four give three, and a lone
        // character still gives one.
        std::fill(group + count, group + 5, static_cast<uint8_t>('u'));
        emit(count == 1 ? 1 : count - 1);
    }
}

} // namespace quillan
