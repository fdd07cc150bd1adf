#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// Unicode's character data as the system's ICU library holds it: case folding, canonical
// decomposition and general categories, for search and text recognition.
struct TPDFUnicodeData {
    // Full case folding (ß and SS both fold to ss, final sigma to sigma), so that two texts
    // that differ only in case fold to the same text.
    static std::u16string FoldCase(std::u16string_view text);
    // The text in canonical decomposition without its non-spacing marks: "année" gives
    // "annee", "Å" gives "A". Marks that are letters' own parts in a script (Thai vowels,
    // Devanagari signs) are dropped as well.
    static std::u16string RemoveMarks(std::u16string_view text);
    // Whether the code point is a combining mark (general categories Mn, Mc and Me).
    static bool IsMark(uint32_t codePoint);
};

} // namespace quillan
