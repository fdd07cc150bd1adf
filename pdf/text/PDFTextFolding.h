#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// What search compares of a text besides the text itself, from the Unicode Character
// Database (14.0): case folding, letters without their accents, and which characters are
// combining marks.
class TPDFTextFolding {
public:
    // Full case folding (ß and SS both fold to ss, final sigma to sigma), so that two texts
    // that differ only in case fold to the same text.
    static std::u16string FoldCase(std::u16string_view text);
    // The text in canonical decomposition without its non-spacing marks: "année" gives
    // "annee", "Å" gives "A". Non-spacing marks that are parts of letters in their script
    // (Thai vowels, Devanagari signs) go as well; Hangul syllables stay whole.
    static std::u16string RemoveMarks(std::u16string_view text);
    // Whether the code point is a combining mark (general categories Mn, Mc and Me).
    static bool IsMark(uint32_t codePoint);
};

} // namespace quillan
