#pragma once

#include <optional>
#include <string>

namespace quillan {

// What the reader types into the page-number and zoom boxes. Both accept surrounding spaces
// and refuse anything that is not a whole number; a number out of range is not an error but
// selects the nearest value, as a reader who types 999 in a short document means "the end".
// The page box may still hold " / count" after the number.
std::optional<int> PDFParsePageNumber(const std::string& text, int pageCount);
// A zoom in percent, with or without a trailing '%', clamped to [minimum, maximum].
std::optional<int> PDFParseZoomFactor(const std::string& text, int minimum, int maximum);

} // namespace quillan
