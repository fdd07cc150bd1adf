/*
 * Converts between lists of page numbers and text such as "1-3,5". Writing folds runs that rise or
 * fall by one into ranges; parsing expands ranges in either direction and gives no list at all
 * when part of the text is wrong.
 */
#include "PDFPageNumbersText.h"

#include <cctype>
#include <cstdlib>

namespace quillan {

// The pages 1, 2, 3, 7, 6, 9 give "1-3,7-6,9". Equal neighbours have step 0 and are written
// singly, as in "4,4". An empty list gives empty text, which PDFParsePageRanges refuses.
std::string PDFPageNumbersToText(const std::vector<int>& pages)
{
    std::string text;
    size_t i = 0;
    while (i < pages.size()) {
        if (i > 0)
            text += ',';
        text += std::to_string(pages[i]);
        size_t end = i;
        if (i + 1 < pages.size()) {
            const long long step = static_cast<long long>(pages[i + 1]) - pages[i];
            if (step == 1 || step == -1) {
                end = i + 1;
                while (end + 1 < pages.size() && static_cast<long long>(pages[end + 1]) - pages[end] == step)
                    ++end;
                text += '-';
                text += std::to_string(pages[end]);
            }
        }
        i = end + 1;
    }
    return text;
}

namespace {

void SkipSpaces(const std::string& text, size_t& at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
}

// A page number within 1..pageCount; none otherwise.
std::optional<int> ReadNumber(const std::string& text, size_t& at, int pageCount)
{
    SkipSpaces(text, at);
    const size_t start = at;
    long long value = 0;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        value = value * 10 + (text[at] - '0');
        // Checked after each digit, so a long run of digits is refused before the value can
        // overflow.
        if (value > pageCount)
            return std::nullopt;
        ++at;
    }
    if (at == start || value < 1)
        return std::nullopt;
    SkipSpaces(text, at);
    return static_cast<int>(value);
}

} // namespace

// The text "3-1, 5" gives 3, 2, 1, 5 in that order when there are at least five pages; repeated
// pages are kept.
std::optional<std::vector<int>> PDFParsePageRanges(const std::string& text, int pageCount)
{
    std::vector<int> pages;
    size_t at = 0;
    if (pageCount < 1)
        return std::nullopt;
    while (true) {
        const std::optional<int> first = ReadNumber(text, at, pageCount);
        if (!first)
            return std::nullopt;
        int last = *first;
        if (at < text.size() && text[at] == '-') {
            ++at;
            const std::optional<int> end = ReadNumber(text, at, pageCount);
            if (!end)
                return std::nullopt;
            last = *end;
        }
        const int step = last >= *first ? 1 : -1;
        // A single page is a range ending at itself. The end is tested after adding, so the last
        // page is included in both directions.
        for (int page = *first;; page += step) {
            if (static_cast<int>(pages.size()) >= PDFMaxListedPages)
                return std::nullopt;
            pages.push_back(page);
            if (page == last)
                break;
        }
        if (at == text.size())
            return pages;
        if (text[at] != ',')
            return std::nullopt;
        // Another number must follow, so a trailing comma makes the text invalid.
        ++at;
    }
}

} // namespace quillan
