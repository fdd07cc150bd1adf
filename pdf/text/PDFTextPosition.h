#pragma once

#include <compare>
#include <cstdint>

namespace quillan {

// A place in a page's recognised text: a word (numbered from 1 in the page's word order) and
// a character offset within it, counted across the word's parts. In a range, word 0 stands
// for the page's first word (start) or last word (end), and a negative offset for the end of
// the word.
struct TPDFPageTextPosition {
    int32_t WordIndex = -1;
    int32_t Offset = -1;

    static TPDFPageTextPosition Invalid() { return {}; }
    bool IsValid() const { return WordIndex >= 0 && Offset >= 0; }
    friend bool operator==(const TPDFPageTextPosition&, const TPDFPageTextPosition&) = default;
    friend auto operator<=>(const TPDFPageTextPosition&, const TPDFPageTextPosition&) = default;
};

// A place in the document's text.
struct TPDFTextPosition {
    int32_t PageIndex = -1;
    TPDFPageTextPosition Position;

    bool IsValid() const { return PageIndex >= 0 && Position.IsValid(); }
    friend bool operator==(const TPDFTextPosition&, const TPDFTextPosition&) = default;
    friend auto operator<=>(const TPDFTextPosition&, const TPDFTextPosition&) = default;
};

// A stretch of one page's text, from StartPosition up to EndPosition (the end offset is the
// number of characters of the end word that belong to the range).
struct TPDFPageTextRange {
    int32_t PageIndex = -1;
    TPDFPageTextPosition EndPosition;
    TPDFPageTextPosition StartPosition;
    bool WholePage = false;

    static TPDFPageTextRange Invalid() { return {}; }
    static TPDFPageTextRange CreateWholePage(int32_t pageIndex) { return {pageIndex, {0, 0}, {0, 0}, true}; }
    bool IsValid() const { return PageIndex >= 0 && (StartPosition.IsValid() || EndPosition.IsValid()); }
    friend bool operator==(const TPDFPageTextRange&, const TPDFPageTextRange&) = default;
};

} // namespace quillan
