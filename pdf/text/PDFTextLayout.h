#pragma once

#include "PDFRecognizedObject.h"

#include <string>
#include <vector>

namespace quillan {

// The page's text laid out as it stands on the page, for readers of tables, forms and
// columns in plain text: rows from the top of the page down, each row's pieces from left to
// right, indented in proportion to their place, with an empty row where the page leaves a
// gap taller than a row. Text at another angle follows in rows of its own frame, the
// direction with the most characters first. Each piece of a row (words closer together than
// two average characters) is written in its logical order.
std::vector<std::u16string> PDFLayoutTextRows(const TPDFTextLineList& lines);

} // namespace quillan
