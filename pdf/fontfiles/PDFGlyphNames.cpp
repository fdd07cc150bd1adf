/*
 * Turns a glyph name into a 16-bit character code. The table is searched first, and only names it
 * lacks are parsed as hexadecimal forms. On failure the output argument is left untouched.
 */
#include "PDFGlyphNames.h"

#include <algorithm>
#include <iterator>

namespace quillan {

namespace {

struct TGlyphName {
    const char* Name;
    uint16_t Unicode;
};

constexpr TGlyphName GlyphList[] = {
#include "PDFGlyphNamesData.inc"
};

bool ParseHex(std::string_view digits, uint32_t& value)
{
    value = 0;
    for (char c : digits) {
        // Only upper-case hexadecimal digits are accepted.
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0)
            return false;
        value = value * 16 + static_cast<uint32_t>(digit);
    }
    return !digits.empty();
}

} // namespace

bool PDFGlyphNameToUnicode(std::string_view name, uint16_t& unicode)
{
    // A binary search: GlyphList must stay sorted by byte value, or existing names are missed.
    auto found = std::lower_bound(std::begin(GlyphList), std::end(GlyphList), name,
                                  [](const TGlyphName& entry, std::string_view key) { return std::string_view(entry.Name) < key; });
    if (found != std::end(GlyphList) && name == found->Name) {
        unicode = found->Unicode;
        return true;
    }
    uint32_t value = 0;
    // uniXXXX names one character (a longer run names several; only the first is taken).
    if (name.size() >= 7 && name.substr(0, 3) == "uni" && ParseHex(name.substr(3, 4), value)) {
        unicode = static_cast<uint16_t>(value);
        return true;
    }
    // Four to six digits: "u0041" gives 0x41, while "u1F600" parses but exceeds 16 bits and is
    // refused.
    if (name.size() >= 5 && name.size() <= 7 && name[0] == 'u' && ParseHex(name.substr(1), value) && value <= 0xFFFF) {
        unicode = static_cast<uint16_t>(value);
        return true;
    }
    return false;
}

} // namespace quillan
