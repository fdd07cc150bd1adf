#pragma once

#include "pdf/text/PDFDocumentTextSearch.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quillan {

class TPDFCustomViewer;

// The viewer's side of searching: runs the document search from the current page, selects
// the match it finds and, while matches are to be highlighted, marks all of them at once.
// While a search runs (IsLocked) the viewer leaves keys, clearing and new searches alone.
class TPDFViewerTextSearch {
public:
    explicit TPDFViewerTextSearch(TPDFCustomViewer& viewer);
    ~TPDFViewerTextSearch();

    // text is UTF-8. Selects a match and makes it visible; otherwise reports the end of the
    // search through OnFinished and clears the selection.
    TPDFDocumentTextSearchResult Find(const std::string& text, const TPDFDocumentTextSearchOptions& options,
                                      bool highlightResults);
    // Forgets both searches (the next find starts afresh) and the highlighted matches.
    void Clear();
    void BeginUpdate();
    void EndUpdate();
    bool IsLocked() const { return FLockCount > 0; }
    // The last find was stopped from its progress handler.
    bool WasAborted() const { return FAborted; }

    // Called between pages while a search runs; raising EPDFAbortException stops the search.
    std::function<void(int pageIndex, int percent)> OnProgress;
    // A search that ended without a match: tssNotFound or tssFinished.
    std::function<void(TPDFDocumentTextSearchStatus status)> OnFinished;
    // The lock count changed (a search began or ended).
    std::function<void()> OnLockChanged;

    // The matches of the text last found are counted page by page while the window is idle,
    // so that the find panel can say which one is selected ("3 of 17"). CountStep counts one
    // more page and answers whether pages remain; a page a worker is drawing waits for a
    // later step.
    bool CountStep();
    bool IsCounting() const { return FCountMatcher.has_value(); }
    bool IsCountComplete() const;
    int GetMatchCount() const { return static_cast<int>(FCountRanges.size()); }
    // The 1-based number of the selected match among those counted; 0 when not counted yet.
    int GetSelectedMatchNumber() const;
    // A new count began, or a step or a find changed what it shows.
    std::function<void()> OnCountChanged;

private:
    void Progress(int pageIndex, int percent);
    void ShowFoundRanges();
    void StartCount(const std::string& text, const TPDFDocumentTextSearchOptions& options);
    void CountChanged();

    TPDFCustomViewer& FViewer;
    std::unique_ptr<TPDFDocumentSequentialTextSearch> FTextSearch;
    std::unique_ptr<TPDFDocumentContinuousTextSearch> FAdvancedTextSearch;
    std::vector<TPDFPageTextRange> FShownRanges;
    std::string FCountText;
    TPDFDocumentTextSearchOptions FCountOptions;
    std::optional<TPDFTextMatcher> FCountMatcher;
    int FCountedPages = 0;
    std::vector<TPDFPageTextRange> FCountRanges;
    TPDFPageTextRange FCountSelected = TPDFPageTextRange::Invalid();
    int FLockCount = 0;
    bool FAborted = false;
    bool FClearPending = false;
};

} // namespace quillan
