/*
 * Folds text for comparison by table lookup: one pass over the code points copies each one, swaps
 * it for its table entry or, when marks are being removed, drops it. Case folding and mark removal
 * share that pass and differ only in table and flag. The tables are constant and binary-searched,
 * so their rows must stay in ascending order.
 */
#include "PDFTextFolding.h"
#include "pdf/common/PDFUnicode.h"

#include "PDFTextUnicode.h"

#include <algorithm>
#include <iterator>

namespace quillan {

namespace {

struct TCodeText {
    uint32_t Code;
    std::u16string_view Text;
};

constexpr TCodeText CaseFoldings[] = {
#include "PDFCaseFoldingData.inc"
};

constexpr TCodeText BaseLetters[] = {
#include "PDFBaseLettersData.inc"
};

struct TMarkRange {
    uint32_t First;
    uint32_t Last;
    bool NonSpacing;
};

constexpr TMarkRange MarkRanges[] = {
#include "PDFMarkRangesData.inc"
};

template <size_t N>
const TCodeText* Find(const TCodeText (&table)[N], uint32_t code)
{
    const TCodeText* found = std::lower_bound(std::begin(table), std::end(table), code,
                                              [](const TCodeText& entry, uint32_t key) { return entry.Code < key; });
    return found != std::end(table) && found->Code == code ? found : nullptr;
}

// Steps back from the first range that starts above the code, so ranges must not overlap. With
// ranges 10–20 and 30–40, code 25 lands on 10–20 and gives null because 25 exceeds 20.
const TMarkRange* FindMark(uint32_t code)
{
    const TMarkRange* found = std::upper_bound(std::begin(MarkRanges), std::end(MarkRanges), code,
                                               [](uint32_t key, const TMarkRange& range) { return key < range.First; });
    if (found == std::begin(MarkRanges))
        return nullptr;
    --found;
    return code <= found->Last ? found : nullptr;
}

// The code point at the position (a surrogate pair joined) and the units it takes.
uint32_t CodePointAt(std::u16string_view text, size_t position, size_t& length)
{
    const TUTF16CodePoint read = PDFReadUTF16(text, position);
    length = read.Units;
    return read.Value;
}

// The text with each code point the table lists replaced by its entry; marks dropped too
// when asked.
template <size_t N>
std::u16string Replace(std::u16string_view text, const TCodeText (&table)[N], bool dropNonSpacingMarks)
{
    std::u16string result;
    result.reserve(text.size());
    // The body sets length before the increment reads it, so a dropped mark is still stepped over.
    for (size_t i = 0, length = 0; i < text.size(); i += length) {
        const uint32_t code = CodePointAt(text, i, length);
        if (dropNonSpacingMarks)
            if (const TMarkRange* mark = FindMark(code); mark && mark->NonSpacing)
                continue;
        // Codes below 0x41 skip the search, so a row for one would have no effect. Entry text is
        // not looked up again and must already be in final form.
        if (const TCodeText* entry = code < 0x41 ? nullptr : Find(table, code))
            result += entry->Text;
        else
            result.append(text.substr(i, length));
    }
    return result;
}

} // namespace

std::u16string TPDFTextFolding::FoldCase(std::u16string_view text)
{
    return Replace(text, CaseFoldings, false);
}

std::u16string TPDFTextFolding::RemoveMarks(std::u16string_view text)
{
    return Replace(text, BaseLetters, true);
}

bool TPDFTextFolding::IsMark(uint32_t codePoint)
{
    return FindMark(codePoint) != nullptr;
}

} // namespace quillan
