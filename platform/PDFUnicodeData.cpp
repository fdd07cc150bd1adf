/*
 * Folds case, strips non-spacing marks and tests for combining marks through ICU, keeping no state
 * between calls. The two text functions give back their input unchanged when ICU reports a
 * failure, so a caller sees plain text and no error.
 */
#include "PDFUnicodeData.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

namespace quillan {

namespace {

// Runs an ICU string function that reports the length it needs, growing the buffer once.
template <typename TFunction>
std::u16string Transform(std::u16string_view text, TFunction function)
{
    if (text.empty())
        return {};
    // One and a half times the text plus four units, so 10 units get room for 19 and a fold that
    // lengthens the text a little needs a single call.
    std::u16string result(text.size() + text.size() / 2 + 4, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = function(result.data(), static_cast<int32_t>(result.size()), status);
    // On overflow ICU returns the full length needed, so the second call fits. The status is reset
    // first because ICU functions do nothing when handed a failure.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        result.assign(static_cast<size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = function(result.data(), static_cast<int32_t>(result.size()), status);
    }
    if (U_FAILURE(status))
        return std::u16string(text);
    result.resize(static_cast<size_t>(length));
    return result;
}

} // namespace

std::u16string TPDFUnicodeData::FoldCase(std::u16string_view text)
{
    return Transform(text, [text](char16_t* target, int32_t capacity, UErrorCode& status) {
        return u_strFoldCase(target, capacity, text.data(), static_cast<int32_t>(text.size()), U_FOLD_CASE_DEFAULT, &status);
    });
}

std::u16string TPDFUnicodeData::RemoveMarks(std::u16string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || !nfd)
        return std::u16string(text);
    // The false argument makes a read-only alias of text, which need not end in a zero.
    const icu::UnicodeString decomposed =
        nfd->normalize(icu::UnicodeString(false, text.data(), static_cast<int32_t>(text.size())), status);
    if (U_FAILURE(status))
        return std::u16string(text);
    std::u16string result;
    result.reserve(static_cast<size_t>(decomposed.length()));
    const char16_t* units = decomposed.getBuffer();
    const int32_t length = decomposed.length();
    // U16_NEXT moves i past one or two units, so a surrogate pair is kept or dropped whole. The
    // result stays decomposed: a Hangul syllable comes out as its separate jamo.
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 codePoint = 0;
        U16_NEXT(units, i, length, codePoint);
        if (u_charType(codePoint) != U_NON_SPACING_MARK)
            result.append(units + start, units + i);
    }
    return result;
}

bool TPDFUnicodeData::IsMark(uint32_t codePoint)
{
    // Wider than the test in RemoveMarks, which keeps spacing and enclosing marks.
    const int8_t type = u_charType(static_cast<UChar32>(codePoint));
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

} // namespace quillan
