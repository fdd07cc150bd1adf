#pragma once

#include "PDFTextParser.h"

#include <functional>
#include <vector>

namespace quillan {

// Vertical writing is read column by column from the right, whatever order the content drew
// the columns in. In each run of consecutive vertical blocks at one angle, the blocks are
// gathered into columns (a block that continues the one before it, as sameColumn says, joins
// its column) and the columns put right to left, tier by tier: a column whose extent down
// the page does not meet the tier so far starts the next tier, so that a page set in tiers
// keeps reading each tier across before the one below. Blocks keep their order inside a
// column, and everything else keeps its place.
void PDFOrderVerticalColumns(std::vector<TPDFTextBlock>& blocks,
                             const std::function<bool(const TPDFTextBlock&, const TPDFTextBlock&)>& sameColumn);

} // namespace quillan
