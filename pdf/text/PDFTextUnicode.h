#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillan {

// The classes of right-to-left handling, from the Unicode bidirectional categories: L is
// bccLTR; R and AL bccRTL; EN, ES, ET, CS and AN bccNumeric; separators, white space, other
// neutrals, marks and the explicit controls bccOther; what the table does not list (most CJK
// ideographs and Hangul syllables, surrogates) bccUnknown.
enum TBidiCharacterClass : uint8_t {
    bccUnknown = 0,
    bccLTR = 1,
    bccRTL = 2,
    bccNumeric = 3,
    bccOther = 4,
};

// Character facts the recogniser, the text builder and the search share. The tables are made
// once, on first use, and are safe to read from any thread.
class TPDFTextUnicode {
public:
    static TBidiCharacterClass GetBidiClass(char16_t unit);
    // Whether any code unit of the text is of class bccRTL.
    static bool ContainsRTL(std::u16string_view text);
    // The ideographs, kana and Hangul syllables that count as one word each.
    static bool IsCJK(char16_t unit);
    static bool ContainsCJK(std::u16string_view text);
    // A space, no-break space or tab: characters that only separate words.
    static bool IsSpaceText(std::u16string_view text);
    // Any Unicode white space unit.
    static bool IsWhiteSpace(char16_t unit);
    // The paired bracket facing the other way, or the unit itself.
    static char16_t MirrorBracket(char16_t unit);
    // The letters a presentation form stands for: typographic ligatures (U+FB00-U+FB06) split
    // into their letters, Arabic and Hebrew contextual forms and ligatures as their nominal
    // letters, so that text is copied and found as it is typed. Other text is unchanged.
    static std::u16string ToNominalLetters(std::u16string text);
    // Arabic-Indic and extended Arabic-Indic digits become ASCII digits.
    static char16_t ReplaceArabicDigit(char16_t unit);
};

} // namespace quillan
