/*
 * Turns typed text into a page index or a zoom percentage by way of ParseWholeNumber, clamping the
 * wide result before it is narrowed to int.
 */
#include "PDFViewerNumberInput.h"

#include <algorithm>
#include <climits>

namespace quillan {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string Trimmed(const std::string& text)
{
    size_t first = 0, last = text.size();
    while (first < last && IsSpace(text[first]))
        ++first;
    while (last > first && IsSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

// A signed whole number; values beyond int saturate, so that a long run of digits still means
// "very large".
std::optional<long long> ParseWholeNumber(const std::string& text)
{
    const std::string trimmed = Trimmed(text);
    size_t i = 0;
    bool negative = false;
    if (i < trimmed.size() && (trimmed[i] == '+' || trimmed[i] == '-'))
        negative = trimmed[i++] == '-';
    if (i == trimmed.size())
        return std::nullopt;
    long long value = 0;
    for (; i < trimmed.size(); ++i) {
        const char c = trimmed[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        // Capping after each digit keeps the next value * 10 + 9 far inside long long, however
        // many digits follow.
        value = std::min<long long>(value * 10 + (c - '0'), INT_MAX);
    }
    return negative ? -value : value;
}

} // namespace

std::optional<int> PDFParsePageNumber(const std::string& text, int pageCount)
{
    if (pageCount <= 0)
        return std::nullopt;
    const size_t slash = text.find('/');
    // Without a slash the position is npos and the whole text is taken. In a 12-page document "3 /
    // 12" gives index 2, "999" gives 11 and "-5" gives 0.
    const std::optional<long long> number = ParseWholeNumber(text.substr(0, slash));
    if (!number)
        return std::nullopt;
    return static_cast<int>(std::clamp<long long>(*number, 1, pageCount)) - 1;
}

std::optional<int> PDFParseZoomFactor(const std::string& text, int minimum, int maximum)
{
    std::string number = Trimmed(text);
    // In "150 %" a space remains once the sign is gone; ParseWholeNumber trims it.
    if (!number.empty() && number.back() == '%')
        number.pop_back();
    const std::optional<long long> value = ParseWholeNumber(number);
    if (!value)
        return std::nullopt;
    // std::clamp needs its upper bound not below the lower one, so a maximum under the minimum is
    // raised to it.
    return static_cast<int>(std::clamp<long long>(*value, minimum, std::max(minimum, maximum)));
}

} // namespace quillan
