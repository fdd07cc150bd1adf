/*
 * Runs a search from the viewer's current page and turns the result into a selection, highlights
 * and a match count. Find picks one of two searchers and holds the lock while it works; it touches
 * the selection only after releasing it, since progress callbacks run in between and may ask for a
 * Clear. A match also starts a separate count, which CountStep advances by at most one page per
 * call, and which stands still while a search holds the lock.
 */
#include "PDFViewerTextSearch.h"
#include "pdf/common/PDFUnicode.h"

#include "PDFCustomViewer.h"
#include "PDFViewerHighlights.h"
#include "PDFViewerSelectionController.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/fonts/PDFCharacterMapping.h"

#include <algorithm>

namespace quillan {

TPDFViewerTextSearch::TPDFViewerTextSearch(TPDFCustomViewer& viewer)
    : FViewer(viewer), FTextSearch(std::make_unique<TPDFDocumentSequentialTextSearch>(&viewer.GetDocument())),
      FAdvancedTextSearch(std::make_unique<TPDFDocumentContinuousTextSearch>(&viewer.GetDocument()))
{
    auto progress = [this](TPDFDocument&, int32_t page, int32_t percent) { Progress(page, percent); };
    FTextSearch->FOnProgress = progress;
    FAdvancedTextSearch->FOnProgress = progress;
}

TPDFViewerTextSearch::~TPDFViewerTextSearch() = default;

void TPDFViewerTextSearch::Progress(int pageIndex, int percent)
{
    if (!OnProgress)
        return;
    // The flag is set before the exception travels on, so that Find can tell a cancelled search
    // from one without a match. Other exceptions pass through without setting it.
    try {
        OnProgress(pageIndex, percent);
    } catch (const EPDFAbortException&) {
        FAborted = true;
        throw;
    }
}

void TPDFViewerTextSearch::BeginUpdate()
{
    ++FLockCount;
    if (OnLockChanged)
        OnLockChanged();
}

void TPDFViewerTextSearch::EndUpdate()
{
    // The count stops at zero, so an unpaired call cannot make it negative and upset later
    // locking.
    if (FLockCount > 0)
        --FLockCount;
    if (OnLockChanged)
        OnLockChanged();
}

void TPDFViewerTextSearch::Clear()
{
    // A search that is running (the window stays alive between its pages) is cleared when it
    // has ended, never under its feet.
    if (IsLocked()) {
        FClearPending = true;
        return;
    }
    FClearPending = false;
    FTextSearch->Clear();
    FAdvancedTextSearch->Clear();
    // Remembered before the reset, so that listeners are told only when there was a count to lose.
    const bool counted = FCountMatcher.has_value();
    FCountMatcher.reset();
    FCountText.clear();
    FCountRanges.clear();
    FCountSelected = TPDFPageTextRange::Invalid();
    if (counted)
        CountChanged();
    if (!FShownRanges.empty()) {
        FShownRanges.clear();
        FViewer.GetHighlights().Clear();
    }
}

void TPDFViewerTextSearch::ShowFoundRanges()
{
    std::vector<TPDFPageTextRange> ranges = FAdvancedTextSearch->GetFoundRanges();
    // Stepping to another match of the same text can give the same list again; the highlights are
    // then left as they are.
    if (ranges == FShownRanges)
        return;
    FShownRanges = std::move(ranges);
    TPDFViewerHighlights& highlights = FViewer.GetHighlights();
    highlights.Clear();
    highlights.Add(FShownRanges);
}

TPDFDocumentTextSearchResult TPDFViewerTextSearch::Find(const std::string& text, const TPDFDocumentTextSearchOptions& options,
                                                        bool highlightResults)
{
    TPDFDocumentTextSearchResult result;
    if (!FViewer.IsDocumentLoaded() || IsLocked())
        return result;
    FAborted = false;
    BeginUpdate();
    try {
        const int page = FViewer.GetCurrentPageIndex();
        if (highlightResults) {
            result = FAdvancedTextSearch->Find(text, page, options);
            ShowFoundRanges();
        } else {
            result = FTextSearch->Find(text, page, options);
        }
    } catch (...) {
        // Without this the lock would outlive the failed search, and every later Find would return
        // at once.
        EndUpdate();
        throw;
    }
    EndUpdate();
    // A Clear asked for during the search was put off and runs now that the lock is released. The
    // result is dropped with it, as the search it belongs to is forgotten.
    if (FClearPending) {
        Clear();
        return {TPDFPageTextRange::Invalid(), tssNotFound};
    }
    // A cancelled search reports nothing and leaves the selection as it was.
    if (FAborted)
        return {TPDFPageTextRange::Invalid(), tssNotFound};
    TPDFViewerSelectionController& selection = FViewer.GetSelectionController();
    if (result.Status == tssFound) {
        selection.SelectText(result.Range, true);
        StartCount(text, options);
        FCountSelected = result.Range;
        CountChanged();
    } else {
        FCountSelected = TPDFPageTextRange::Invalid();
        CountChanged();
        if (OnFinished)
            OnFinished(result.Status);
        selection.Clear();
    }
    return result;
}

} // namespace quillan

namespace quillan {

void TPDFViewerTextSearch::CountChanged()
{
    if (OnCountChanged)
        OnCountChanged();
}

void TPDFViewerTextSearch::StartCount(const std::string& text, const TPDFDocumentTextSearchOptions& options)
{
    // Finding the next match of the same text with the same options keeps the pages already
    // counted; only the selected match moves.
    if (FCountMatcher && text == FCountText && options.CaseSensitive == FCountOptions.CaseSensitive &&
        options.WholeWords == FCountOptions.WholeWords)
        return;
    FCountText = text;
    FCountOptions = options;
    FCountMatcher.emplace(PDFUTF8ToUTF16(text), options);
    FCountedPages = 0;
    FCountRanges.clear();
}

bool TPDFViewerTextSearch::IsCountComplete() const
{
    return FCountMatcher && FCountedPages >= FViewer.GetPageCount();
}

bool TPDFViewerTextSearch::CountStep()
{
    if (!FCountMatcher || !FViewer.IsDocumentLoaded() || IsCountComplete())
        return false;
    // A running search reads the pages itself; the count waits for it.
    if (IsLocked())
        return true;
    TPDFDocument& document = FViewer.GetDocument();
    TPDFPage* page = FViewer.GetPage(FCountedPages).FDocumentPage;
    std::vector<TPDFPageTextRange> found;
    // When the page cannot be locked, FCountedPages stays put and the next step tries the same
    // page again. A null page skips the search and counts as having no matches.
    if (page && !page->LockAndExecute([&] { found = PDFFindPageText(document, FCountedPages, *FCountMatcher); }, true))
        return true;
    // Pages are counted in ascending order, so a match's place in this list is also its place in
    // the document.
    FCountRanges.insert(FCountRanges.end(), found.begin(), found.end());
    ++FCountedPages;
    CountChanged();
    return !IsCountComplete();
}

int TPDFViewerTextSearch::GetSelectedMatchNumber() const
{
    if (!FCountSelected.IsValid())
        return 0;
    const auto same = [&](const TPDFPageTextRange& range) {
        return range.PageIndex == FCountSelected.PageIndex && range.StartPosition == FCountSelected.StartPosition;
    };
    const auto found = std::find_if(FCountRanges.begin(), FCountRanges.end(), same);
    // A match at index 2 gives 3. The result stays 0 until CountStep has reached the page of the
    // selected match.
    return found == FCountRanges.end() ? 0 : static_cast<int>(found - FCountRanges.begin()) + 1;
}

} // namespace quillan
