/*
 * Plans the rows of the two-page layout and the scroll step that may turn a page, each as a
 * function of its arguments with nothing kept between calls.
 */
#include "PDFPreviewLayout.h"

#include <algorithm>
#include <climits>

namespace quillan {

std::vector<TPreviewRowPlan> PreviewTwoPageRows(int pageCount, bool coverAlone)
{
    std::vector<TPreviewRowPlan> rows;
    int page = 0;
    if (coverAlone && pageCount > 0) {
        rows.push_back({0, 0, 1});
        page = 1;
    }
    for (; page < pageCount; page += 2)
        rows.push_back({page, page + 1 < pageCount ? page + 1 : page, 0});
    return rows;
}

int PreviewTwoPageRowOf(int page, bool coverAlone)
{
    if (page <= 0)
        return 0;
    // With a cover, pages 1 and 2 both give row 1; without one, pages 2 and 3 do.
    return coverAlone ? (page + 1) / 2 : page / 2;
}

TPreviewPageStep PreviewPageStep(int top, int maxTop, int delta, bool canTurnNext, bool canTurnPrev)
{
    if (delta > 0 && top >= maxTop && canTurnNext)
        return {pptNext, 0};
    if (delta < 0 && top <= 0 && canTurnPrev)
        return {pptPrev, INT_MAX};
    return {pptNone, std::clamp(top + delta, 0, std::max(0, maxTop))};
}

} // namespace quillan
