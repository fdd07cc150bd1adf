#pragma once

#include <vector>

namespace quillan {

// How the pages are arranged: one after another in a continuous strip, or one row at a time
// (single page); one page per row (several when they fit side by side at a small zoom), or two
// side by side as in a book.
struct TPreviewLayout {
    bool Continuous = true;
    bool TwoPages = false;
    // With two pages: the first page stands alone on the right, so that even pages fall on
    // the left as in a printed book; without it odd pages are on the left.
    bool CoverAlone = true;
    bool operator==(const TPreviewLayout&) const = default;
};

// One row of the two-page layout: its first and last page and the column of its first page
// (1 for a cover alone on the right).
struct TPreviewRowPlan {
    int StartIndex = 0;
    int FinishIndex = 0;
    int FirstColumn = 0;
    bool operator==(const TPreviewRowPlan&) const = default;
};

std::vector<TPreviewRowPlan> PreviewTwoPageRows(int pageCount, bool coverAlone);
// The row of the plan that holds the page (the plan covers every page in order).
int PreviewTwoPageRowOf(int page, bool coverAlone);

// One vertical step in the single-page layout: within the page shown, or on to the next page
// (shown from its top) or back to the previous one (shown from its bottom).
enum TPreviewPageTurn { pptNone, pptNext, pptPrev };
struct TPreviewPageStep {
    TPreviewPageTurn Turn = pptNone;
    // The scroll position to stand at: on the page shown, or on the page turned to, where
    // INT_MAX stands for its bottom.
    int Top = 0;
    bool operator==(const TPreviewPageStep&) const = default;
};

// top and maxTop are the scroll position and its range on the page shown, delta the pixels
// asked for (positive toward the end). Only a step made from the edge itself turns the page,
// so that a step landing on the edge shows the page's end before the page turns.
TPreviewPageStep PreviewPageStep(int top, int maxTop, int delta, bool canTurnNext, bool canTurnPrev);

} // namespace quillan
