/*
 * Searches the document from the current page and turns the outcome into a selection, highlights
 * or a finished notice. Find uses one of two searches, depending on whether matches are to be
 * highlighted, and both report through the same progress callback. A lock count surrounds the run,
 * so a Find called from a handler returns at once and a Clear is put off until the run is over.
 */
#include "PDFViewerTextSearch.h"

#include "PDFCustomViewer.h"
#include "PDFViewerHighlights.h"
#include "PDFViewerSelectionController.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"

namespace quillan {

TPDFViewerTextSearch::TPDFViewerTextSearch(TPDFCustomViewer& viewer)
    : FViewer(viewer), FTextSearch(std::make_unique<TPDFDocumentSequentialTextSearch>(&viewer.GetDocument())),
      FAdvancedTextSearch(std::make_unique<TPDFDocumentContinuousTextSearch>(&viewer.GetDocument()))
{
    // The captured pointer stays valid because both searches are owned by this object.
    auto progress = [this](TPDFDocument&, int32_t page, int32_t percent) { Progress(page, percent); };
    FTextSearch->FOnProgress = progress;
    FAdvancedTextSearch->FOnProgress = progress;
}

TPDFViewerTextSearch::~TPDFViewerTextSearch() = default;

void TPDFViewerTextSearch::Progress(int pageIndex, int percent)
{
    if (!OnProgress)
        return;
    try {
        OnProgress(pageIndex, percent);
    } catch (const EPDFAbortException&) {
        // The flag outlasts the exception, so Find can tell a stopped search from one without a
        // match.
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
    // Highlights are left alone unless this class has put some there.
    if (!FShownRanges.empty()) {
        FShownRanges.clear();
        FViewer.GetHighlights().Clear();
    }
}

void TPDFViewerTextSearch::ShowFoundRanges()
{
    std::vector<TPDFPageTextRange> ranges = FAdvancedTextSearch->GetFoundRanges();
    // Stepping through an unchanged set of matches keeps the highlights instead of rebuilding
    // them.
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
        // Without this the count would stay above zero and later calls to Find would return at the
        // top.
        EndUpdate();
        throw;
    }
    // Unlocking comes first, since Clear would otherwise only postpone itself again.
    EndUpdate();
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
    } else {
        // The handler runs while the old selection is still in place.
        if (OnFinished)
            OnFinished(result.Status);
        selection.Clear();
    }
    return result;
}

} // namespace quillan
