#include "PDFPreviewLayout.h"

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
    return coverAlone ? (page + 1) / 2 : page / 2;
}

} // namespace quillan
