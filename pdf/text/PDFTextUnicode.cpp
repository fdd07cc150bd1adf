/*
 * Sorts UTF-16 code units into classes for right-to-left handling, tests them for CJK and white
 * space, and rewrites brackets, presentation forms and Arabic digits. The bidi queries read a
 * table with one entry per code unit, painted from a short list of ranges on the first call; the
 * CJK and white space tests are plain range checks that don't consult it. Bracket and presentation
 * form rewrites search constant lists, and digits are converted by arithmetic. Surrogate halves
 * are looked at one by one and pass through the rewrites unchanged. Nothing changes once the table
 * is built, so calls can come in any order.
 */
#include "PDFTextUnicode.h"

#include <algorithm>
#include <array>
#include <utility>

namespace quillan {

namespace {

// Both ends are inclusive, so a single unit is written with First equal to Last. The order of the
// rows matters: '5' (0x0035) is first painted bccOther by 0x0020-0x007E and then bccNumeric by
// 0x0030-0x0039. Moving the broad row below the narrow one would turn digits back into bccOther.
struct TClassRange {
    char16_t First;
    char16_t Last;
    TBidiCharacterClass Class;
};

// Later ranges override earlier ones, so broad blocks come first and their exceptions after.
constexpr TClassRange ClassRanges[] = {
    {0x0000, 0x001F, bccOther},
    {0x0020, 0x007E, bccOther},
    {0x0030, 0x0039, bccNumeric},
    {u'+', u'+', bccNumeric},
    {u'-', u'-', bccNumeric},
    {u'#', u'%', bccNumeric},
    {u',', u',', bccNumeric},
    {u'.', u'/', bccNumeric},
    {u':', u':', bccNumeric},
    {u'A', u'Z', bccLTR},
    {u'a', u'z', bccLTR},
    {0x007F, 0x00BF, bccOther},
    {0x00A0, 0x00A0, bccNumeric},
    {0x00A2, 0x00A5, bccNumeric},
    {0x00B0, 0x00B3, bccNumeric},
    {0x00B9, 0x00B9, bccNumeric},
    {0x00AA, 0x00AA, bccLTR},
    {0x00B5, 0x00B5, bccLTR},
    {0x00BA, 0x00BA, bccLTR},
    {0x00C0, 0x02FF, bccLTR},
    {0x00D7, 0x00D7, bccOther},
    {0x00F7, 0x00F7, bccOther},
    {0x02B9, 0x02BA, bccOther},
    {0x02C2, 0x02CF, bccOther},
    {0x02D2, 0x02DF, bccOther},
    {0x02E5, 0x02ED, bccOther},
    {0x02EF, 0x02FF, bccOther},
    {0x0300, 0x036F, bccOther},
    {0x0370, 0x058F, bccLTR},
    {0x0374, 0x0375, bccOther},
    {0x037E, 0x037E, bccOther},
    {0x0384, 0x0385, bccOther},
    {0x0387, 0x0387, bccOther},
    {0x03F6, 0x03F6, bccOther},
    {0x0483, 0x0489, bccOther},
    {0x058A, 0x058A, bccOther},
    {0x058D, 0x058F, bccOther},
    {0x0590, 0x08FF, bccRTL},
    {0x0591, 0x05BD, bccOther},
    {0x05BF, 0x05BF, bccOther},
    {0x05C1, 0x05C2, bccOther},
    {0x05C4, 0x05C5, bccOther},
    {0x05C7, 0x05C7, bccOther},
    {0x0600, 0x0605, bccNumeric},
    {0x0606, 0x0607, bccOther},
    {0x0609, 0x060A, bccNumeric},
    {0x060C, 0x060C, bccNumeric},
    {0x060E, 0x061A, bccOther},
    {0x064B, 0x065F, bccOther},
    {0x0660, 0x0669, bccNumeric},
    {0x066A, 0x066A, bccNumeric},
    {0x066B, 0x066C, bccNumeric},
    {0x0670, 0x0670, bccOther},
    {0x06D6, 0x06DC, bccOther},
    {0x06DD, 0x06DD, bccNumeric},
    {0x06DE, 0x06E4, bccOther},
    {0x06E7, 0x06ED, bccOther},
    {0x06F0, 0x06F9, bccNumeric},
    {0x0711, 0x0711, bccOther},
    {0x0730, 0x074A, bccOther},
    {0x07A6, 0x07B0, bccOther},
    {0x07EB, 0x07F3, bccOther},
    {0x08D3, 0x08FF, bccOther},
    {0x0900, 0x1FFF, bccLTR},
    {0x1680, 0x1680, bccOther},
    {0x1FBD, 0x1FBD, bccOther},
    {0x1FBF, 0x1FC1, bccOther},
    {0x1FCD, 0x1FCF, bccOther},
    {0x1FDD, 0x1FDF, bccOther},
    {0x1FED, 0x1FEF, bccOther},
    {0x1FFD, 0x1FFE, bccOther},
    {0x2000, 0x206F, bccOther},
    {0x200E, 0x200E, bccLTR},
    {0x200F, 0x200F, bccRTL},
    {0x202F, 0x202F, bccNumeric},
    {0x2030, 0x2034, bccNumeric},
    {0x2044, 0x2044, bccNumeric},
    {0x2070, 0x209F, bccNumeric},
    {0x2071, 0x2071, bccLTR},
    {0x207F, 0x207F, bccLTR},
    {0x2090, 0x209C, bccLTR},
    {0x207D, 0x207E, bccOther},
    {0x208D, 0x208E, bccOther},
    {0x20A0, 0x20CF, bccNumeric},
    {0x20D0, 0x20FF, bccOther},
    {0x2100, 0x214F, bccOther},
    {0x2102, 0x2102, bccLTR},
    {0x2107, 0x2107, bccLTR},
    {0x210A, 0x2113, bccLTR},
    {0x2115, 0x2115, bccLTR},
    {0x2119, 0x211D, bccLTR},
    {0x2124, 0x2124, bccLTR},
    {0x2126, 0x2126, bccLTR},
    {0x2128, 0x2128, bccLTR},
    {0x212A, 0x212D, bccLTR},
    {0x212F, 0x2139, bccLTR},
    {0x2150, 0x218F, bccLTR},
    {0x2150, 0x215F, bccOther},
    {0x2190, 0x2BFF, bccOther},
    {0x2488, 0x249B, bccNumeric},
    {0x249C, 0x24E9, bccLTR},
    {0x2C00, 0x2DFF, bccLTR},
    {0x2CE5, 0x2CEA, bccOther},
    {0x2CF9, 0x2CFF, bccOther},
    {0x2DE0, 0x2DFF, bccOther},
    {0x2E00, 0x2E7F, bccOther},
    {0x2E80, 0x2FFF, bccOther},
    {0x3000, 0x303F, bccOther},
    {0x3005, 0x3007, bccLTR},
    {0x3021, 0x3029, bccLTR},
    {0x3031, 0x3035, bccLTR},
    {0x3038, 0x303C, bccLTR},
    {0x3040, 0x31FF, bccLTR},
    {0x3099, 0x309C, bccOther},
    {0x30A0, 0x30A0, bccOther},
    {0x30FB, 0x30FB, bccOther},
    {0x31C0, 0x31E3, bccOther},
    {0x3200, 0x33FF, bccLTR},
    {0xA000, 0xABFF, bccLTR},
    {0xE000, 0xF8FF, bccLTR},
    {0xFB00, 0xFB1C, bccLTR},
    {0xFB1D, 0xFDFF, bccRTL},
    {0xFB1E, 0xFB1E, bccOther},
    {0xFB29, 0xFB29, bccNumeric},
    {0xFD3E, 0xFD3F, bccOther},
    {0xFDFD, 0xFDFD, bccOther},
    {0xFE00, 0xFE6F, bccOther},
    {0xFE50, 0xFE50, bccNumeric},
    {0xFE52, 0xFE52, bccNumeric},
    {0xFE55, 0xFE55, bccNumeric},
    {0xFE5F, 0xFE5F, bccNumeric},
    {0xFE62, 0xFE63, bccNumeric},
    {0xFE69, 0xFE6A, bccNumeric},
    {0xFE70, 0xFEFE, bccRTL},
    {0xFEFF, 0xFEFF, bccOther},
    {0xFF01, 0xFF20, bccOther},
    {0xFF03, 0xFF05, bccNumeric},
    {0xFF0B, 0xFF0F, bccNumeric},
    {0xFF10, 0xFF1A, bccNumeric},
    {0xFF21, 0xFF3A, bccLTR},
    {0xFF3B, 0xFF40, bccOther},
    {0xFF41, 0xFF5A, bccLTR},
    {0xFF5B, 0xFF65, bccOther},
    {0xFF66, 0xFFDC, bccLTR},
    {0xFFE0, 0xFFE6, bccNumeric},
    {0xFFE8, 0xFFEE, bccOther},
    {0xFFF9, 0xFFFD, bccOther},
};

// The table of one class per UTF-16 code unit.
const std::array<uint8_t, 65536>& GetClassTable()
{
    // The initialiser of a local static runs once even when several threads make the first call
    // together; later calls only read the finished array.
    static const std::array<uint8_t, 65536> table = [] {
        // Zero initialisation gives each unit bccUnknown, which is what remains for units that no
        // range covers, such as U+4E00 or a surrogate.
        std::array<uint8_t, 65536> values{};
        // The counter is wider than char16_t so that it can step past any Last; a 16-bit counter
        // would wrap to 0 after 0xFFFF and the loop would not end for a range reaching that far.
        for (const TClassRange& range : ClassRanges)
            for (uint32_t unit = range.First; unit <= range.Last; ++unit)
                values[unit] = range.Class;
        return values;
    }();
    return table;
}

// Each unit stands in one pair only, so mirroring twice gives back the unit it started from. The
// order inside a pair has no effect on the result, since both sides are searched. Signs that
// aren't listed, such as '<' and '>', are not mirrored.
constexpr std::pair<char16_t, char16_t> BracketPairs[] = {
    {u'(', u')'},     {u'[', u']'},     {u'{', u'}'},     {0x0F3A, 0x0F3B}, {0x0F3C, 0x0F3D}, {0x169B, 0x169C},
    {0x2045, 0x2046}, {0x207D, 0x207E}, {0x208D, 0x208E}, {0x2308, 0x2309}, {0x230A, 0x230B}, {0x2329, 0x232A},
    {0x2768, 0x2769}, {0x276A, 0x276B}, {0x276C, 0x276D}, {0x276E, 0x276F}, {0x2770, 0x2771}, {0x2772, 0x2773},
    {0x2774, 0x2775}, {0x27C5, 0x27C6}, {0x27E6, 0x27E7}, {0x27E8, 0x27E9}, {0x27EA, 0x27EB}, {0x27EC, 0x27ED},
    {0x27EE, 0x27EF}, {0x2983, 0x2984}, {0x2985, 0x2986}, {0x2987, 0x2988}, {0x2989, 0x298A}, {0x298B, 0x298C},
    {0x298D, 0x2990}, {0x298F, 0x298E}, {0x2991, 0x2992}, {0x2993, 0x2994}, {0x2995, 0x2996}, {0x2997, 0x2998},
    {0x29D8, 0x29D9}, {0x29DA, 0x29DB}, {0x29FC, 0x29FD}, {0x2E22, 0x2E23}, {0x2E24, 0x2E25}, {0x2E26, 0x2E27},
    {0x2E28, 0x2E29}, {0x3008, 0x3009}, {0x300A, 0x300B}, {0x300C, 0x300D}, {0x300E, 0x300F}, {0x3010, 0x3011},
    {0x3014, 0x3015}, {0x3016, 0x3017}, {0x3018, 0x3019}, {0x301A, 0x301B}, {0xFE59, 0xFE5A}, {0xFE5B, 0xFE5C},
    {0xFE5D, 0xFE5E}, {0xFF08, 0xFF09}, {0xFF3B, 0xFF3D}, {0xFF5B, 0xFF5D}, {0xFF5F, 0xFF60}, {0xFF62, 0xFF63},
};

} // namespace

TBidiCharacterClass TPDFTextUnicode::GetBidiClass(char16_t unit)
{
    // The table has 65536 entries, so every char16_t value is a valid index and no range check is
    // needed.
    return static_cast<TBidiCharacterClass>(GetClassTable()[unit]);
}

// Stops at the first match and is false for empty text. Arabic-Indic digits are bccNumeric and
// Hebrew points bccOther, so text made of those alone does not count as right-to-left.
bool TPDFTextUnicode::ContainsRTL(std::u16string_view text)
{
    for (char16_t unit : text)
        if (GetBidiClass(unit) == bccRTL)
            return true;
    return false;
}

bool TPDFTextUnicode::IsCJK(char16_t unit)
{
    // The three ranges are ideographs U+4E00-U+9FFF, hiragana with katakana, and Hangul syllables.
    // This is separate from the bidi class: kana letters are bccLTR, while these ideographs and
    // syllables are bccUnknown. CJK punctuation such as U+3001 lies outside the ranges and so
    // doesn't count as a word.
    return (unit >= 0x4E00 && unit <= 0x9FFF) || (unit >= 0x3040 && unit <= 0x30FF) || (unit >= 0xAC00 && unit <= 0xD7A3);
}

bool TPDFTextUnicode::ContainsCJK(std::u16string_view text)
{
    for (char16_t unit : text)
        if (IsCJK(unit))
            return true;
    return false;
}

// Compares the whole text with one character, so empty text and a run of two spaces both give
// false. It is also narrower than IsWhiteSpace: the ideographic space U+3000 is white space there
// but not a space text here.
bool TPDFTextUnicode::IsSpaceText(std::u16string_view text)
{
    return text == u" " || text == u"\u00A0" || text == u"\t";
}

bool TPDFTextUnicode::IsWhiteSpace(char16_t unit)
{
    // The range of typographic spaces ends at U+200A, which leaves out the zero-width space
    // U+200B.
    return unit == 0x20 || (unit >= 0x09 && unit <= 0x0D) || unit == 0x85 || unit == 0xA0 || unit == 0x1680 ||
           (unit >= 0x2000 && unit <= 0x200A) || unit == 0x2028 || unit == 0x2029 || unit == 0x202F || unit == 0x205F ||
           unit == 0x3000;
}

char16_t TPDFTextUnicode::MirrorBracket(char16_t unit)
{
    // A linear scan that tests both sides of each pair: '(' gives ')' and ')' gives '('.
    for (const auto& [open, close] : BracketPairs) {
        if (unit == open)
            return close;
        if (unit == close)
            return open;
    }
    return unit;
}

namespace {

struct TPresentationForm {
    char16_t Code;
    std::u16string_view Letters;
};

// Rows must stay in ascending order of Code, the included ones too, because ToNominalLetters finds
// them by binary search; a row out of order could be missed or hide others.
constexpr TPresentationForm PresentationForms[] = {
    {0xFB00, u"ff"},
    {0xFB01, u"fi"},
    {0xFB02, u"fl"},
    {0xFB03, u"ffi"},
    {0xFB04, u"ffl"},
    {0xFB05, u"\u017Ft"},
    {0xFB06, u"st"},
#include "PDFPresentationFormsData.inc"
};

// Gates the search, so a row whose Code lies outside these two blocks would never be used. The
// second block stops at U+FEFE to keep out U+FEFF, the byte order mark.
bool IsPresentationForm(char16_t unit)
{
    return (unit >= 0xFB00 && unit <= 0xFDFF) || (unit >= 0xFE70 && unit <= 0xFEFE);
}

} // namespace

// Builds a new string because one form can become several letters: "o", U+FB03, "ce" is four units
// and comes back as the six of "office". Offsets into the input therefore don't hold for the
// result.
std::u16string TPDFTextUnicode::ToNominalLetters(std::u16string text)
{
    // Most text has no such forms and is handed back without being rebuilt.
    if (std::none_of(text.begin(), text.end(), IsPresentationForm))
        return text;
    std::u16string result;
    for (char16_t unit : text) {
        const TPresentationForm* form = nullptr;
        if (IsPresentationForm(unit)) {
            form = std::lower_bound(std::begin(PresentationForms), std::end(PresentationForms), unit,
                                    [](const TPresentationForm& entry, char16_t code) { return entry.Code < code; });
            // lower_bound gives the first row whose Code is not below the unit, which for a unit
            // without a row is the next higher one or the end. Both must be turned down, or the
            // unit would take another form's letters or the end would be read; the unit is then
            // kept as it is.
            if (form == std::end(PresentationForms) || form->Code != unit)
                form = nullptr;
        }
        if (form)
            result += form->Letters;
        else
            result += unit;
    }
    return result;
}

// One unit in, one unit out, so a text converted this way keeps its length and offsets. U+0663 is
// 3 past U+0660 and becomes '3'; U+06F5 is 5 past U+06F0 and becomes '5'.
char16_t TPDFTextUnicode::ReplaceArabicDigit(char16_t unit)
{
    if (unit >= 0x0660 && unit <= 0x0669)
        return static_cast<char16_t>(u'0' + (unit - 0x0660));
    if (unit >= 0x06F0 && unit <= 0x06F9)
        return static_cast<char16_t>(u'0' + (unit - 0x06F0));
    return unit;
}

} // namespace quillan
