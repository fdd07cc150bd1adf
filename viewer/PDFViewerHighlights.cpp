/*
 * Holds a document's text highlights and calls OnChanged when the list or the visibility setting
 * changes. One Add makes one item, which may span several ranges.
 */
#include "PDFViewerHighlights.h"

#include <algorithm>

namespace quillan {

void TPDFViewerHighlights::Add(const TPDFPageTextRange& range, uint32_t backColor, uint32_t frameColor)
{
    Add(std::vector<TPDFPageTextRange>{range}, backColor, frameColor);
}

void TPDFViewerHighlights::Add(const std::vector<TPDFPageTextRange>& ranges, uint32_t backColor, uint32_t frameColor)
{
    // One invalid range rejects the whole call: nothing is added and OnChanged is not called.
    if (ranges.empty() || std::any_of(ranges.begin(), ranges.end(), [](const TPDFPageTextRange& r) { return !r.IsValid(); }))
        return;
    auto highlight = std::make_unique<TPDFTextHighlight>(FDocument, ranges);
    highlight->FBackColor = backColor;
    highlight->FFrameColor = frameColor;
    FItems.push_back(std::move(highlight));
    Changed();
}

void TPDFViewerHighlights::Remove(const TPDFPageTextRange& range)
{
    // Exclude stands left of the || so that it runs for every item, even once removed is true.
    // Items left without ranges are dropped before OnChanged is called.
    bool removed = false;
    for (const auto& item : FItems)
        removed = item->Exclude(range) || removed;
    std::erase_if(FItems, [](const std::unique_ptr<TPDFTextHighlight>& item) { return item->GetRanges().empty(); });
    if (removed)
        Changed();
}

void TPDFViewerHighlights::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Changed();
}

void TPDFViewerHighlights::SetVisible(TDefaultBoolean value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed();
}

void TPDFViewerHighlights::Changed()
{
    if (OnChanged)
        OnChanged();
}

} // namespace quillan
