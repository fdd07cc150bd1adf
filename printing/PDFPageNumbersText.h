#pragma once

#include <optional>
#include <string>
#include <vector>

namespace quillan {

// Page numbers as the range text of the print dialog: runs of numbers that step by +1 or -1
// become "first-last", others are separated by commas, without spaces (1, 2, 3, 5 gives
// "1-3,5"; 4, 3, 2 gives "4-2").
std::string PDFPageNumbersToText(const std::vector<int>& pages);

// A page-range text ("1-3,5", "4-2", spaces allowed) as the page numbers it lists, in order;
// none when it is empty, malformed, names a page outside 1..pageCount, or lists more than
// MaxListedPages numbers.
std::optional<std::vector<int>> PDFParsePageRanges(const std::string& text, int pageCount);

inline constexpr int PDFMaxListedPages = 100000;

} // namespace quillan
