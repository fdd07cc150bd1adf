#pragma once

#include "pdf/text/PDFSelection.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quillan {

class TPDFDocument;

enum TDefaultBoolean : uint8_t { bFalse = 0, bTrue = 1, bDefault = 2 };

// The text highlights the viewer draws over its pages (the matches of a search, or ranges a
// caller marks). With Visible at bDefault they show while the find panel is visible.
class TPDFViewerHighlights {
public:
    explicit TPDFViewerHighlights(TPDFDocument* document) : FDocument(document) {}

    void Add(const TPDFPageTextRange& range, uint32_t backColor = PDFDefaultSelectionColor,
             uint32_t frameColor = PDFDefaultSelectionColor);
    // One highlight for all ranges; nothing when there are none or one is invalid.
    void Add(const std::vector<TPDFPageTextRange>& ranges, uint32_t backColor = PDFDefaultSelectionColor,
             uint32_t frameColor = PDFDefaultSelectionColor);
    // Takes the range out of every highlight that holds it.
    void Remove(const TPDFPageTextRange& range);
    void Clear();
    bool IsEmpty() const { return FItems.empty(); }
    const std::vector<std::unique_ptr<TPDFTextHighlight>>& GetItems() const { return FItems; }

    TDefaultBoolean GetVisible() const { return FVisible; }
    void SetVisible(TDefaultBoolean value);
    // Whether they are drawn, given whether the find panel shows.
    bool IsDrawn(bool findPanelVisible) const { return FVisible == bTrue || (FVisible == bDefault && findPanelVisible); }

    std::function<void()> OnChanged;

private:
    void Changed();

    TPDFDocument* FDocument;
    std::vector<std::unique_ptr<TPDFTextHighlight>> FItems;
    TDefaultBoolean FVisible = bDefault;
};

} // namespace quillan
