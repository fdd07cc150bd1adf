#pragma once

#include "PDFRecognizedContent.h"
#include "PDFTextPosition.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

class TPDFDocument;

enum TPDFDocumentTextSearchDirection : uint8_t {
    tsdForward = 0,
    tsdBackward = 1,
};

enum TPDFDocumentTextSearchStatus : uint8_t {
    tssFound = 0,
    tssNotFound = 1,
    tssFinished = 2,
};

struct TPDFDocumentTextSearchOptions {
    bool CaseSensitive = false;
    TPDFDocumentTextSearchDirection Direction = tsdForward;
    bool WholeWords = false;
    // Letters match whatever accents they carry: "annee" finds "année".
    bool IgnoreAccents = false;
};

// A match, or (with an invalid range on the page where the search stood) the news that
// there is none (tssNotFound) or none more in this round (tssFinished).
struct TPDFDocumentTextSearchResult {
    TPDFPageTextRange Range;
    TPDFDocumentTextSearchStatus Status = tssNotFound;
};

// How a search text is compared with a page's words. Both are cut into entries at spaces,
// tabs, after each delimiter character and after each CJK character; the page's words are
// taken as many at a time as the search text has entries. A one-entry text matches anywhere
// inside a word (or the whole word, with WholeWords); a longer one must end the first word,
// match the middle ones whole and begin the last. Without CaseSensitive both sides are
// compared case-folded by Unicode's rules (ß matches SS); with IgnoreAccents without their
// non-spacing marks.
class TPDFTextMatcher {
public:
    TPDFTextMatcher(std::u16string_view text, const TPDFDocumentTextSearchOptions& options);
    bool IsEmpty() const { return FEntries.empty(); }
    // The match that begins at the word (0-based index into the page's words), if any.
    std::optional<TPDFPageTextRange> Match(const std::vector<TPDFTextWordPtr>& words, size_t index, int32_t pageIndex) const;
    // Every match on the page, in word order.
    std::vector<TPDFPageTextRange> MatchAll(const std::vector<TPDFTextWordPtr>& words, int32_t pageIndex) const;

    // The entries of a text (the word delimiters of the search, in their order).
    static std::vector<std::u16string> CreateWordList(std::u16string_view text);
    static const std::vector<std::u16string>& GetWordDelimiters();

private:
    bool Compare(const std::vector<std::u16string>& page) const;
    std::u16string Prepare(std::u16string word) const;

    std::vector<std::u16string> FEntries;
    TPDFDocumentTextSearchOptions FOptions;
};

// One match at a time through the whole document: repeated finds walk through the matches
// from the start page on, around the document's end; after the last match one find answers
// tssFinished and the next starts the round again. Pages are recognised as the search
// reaches them and released as it leaves them.
class TPDFDocumentSequentialTextSearch {
public:
    using TProgressEvent = std::function<void(TPDFDocument& document, int32_t pageIndex, int32_t percent)>;

    explicit TPDFDocumentSequentialTextSearch(TPDFDocument* document);
    virtual ~TPDFDocumentSequentialTextSearch();

    // text is UTF-8.
    TPDFDocumentTextSearchResult Find(std::string_view text, int32_t pageIndex, const TPDFDocumentTextSearchOptions& options);
    // Forgets the text, the pages and the round: the next find starts afresh.
    void Clear();
    bool GetCompleted() const { return FCompleted; }

    TProgressEvent FOnProgress;
    std::function<void()> FOnComplete;

protected:
    virtual void Report(const TPDFPageTextRange& range);
    virtual bool InternalFind();
    // Whether a find after the round was completed starts the next round.
    virtual bool GetReopensCompleted() const { return true; }
    // A find in the other direction than the last: a new round begins at the cursor.
    virtual void DirectionChanged();
    bool CanSearch(std::u16string_view text, int32_t pageIndex, const TPDFDocumentTextSearchOptions& options);
    // One round step: true when a match was reported.
    bool DoFind();
    void Step();
    void StepForward();
    void StepBackward();
    void RecognizePage();
    void LeavePage();
    bool IsAtStart() const { return FPageIndex == FStartPageIndex && FWordIndex == FStartWordIndex; }
    int32_t GetPageCount() const;

    TPDFDocument* FDocument;
    std::u16string FSearchString;
    TPDFDocumentTextSearchOptions FOptions;
    bool FInitialized = false;
    std::optional<TPDFTextMatcher> FMatcher;
    std::optional<TPDFPageTextRange> FFoundRange;
    int32_t FPageIndex = 0;
    int32_t FWordIndex = -1;
    TPDFRecognizedContentPtr FPageContent;
    std::vector<TPDFTextWordPtr> FPageWords;
    int32_t FStartPageIndex = 0;
    int32_t FStartWordIndex = -1;
    int32_t FPageChanges = 0;
    bool FSearchStart = true;
    bool FHasResults = false;
    bool FCompleted = false;
    bool FAborted = false;
    std::set<int32_t> FProcessedPageIndexes;
    TPDFDocumentTextSearchResult FLastSearchResult;
};

// All matches in one pass; finds then move through them.
class TPDFDocumentContinuousTextSearch : public TPDFDocumentSequentialTextSearch {
public:
    using TPDFDocumentSequentialTextSearch::TPDFDocumentSequentialTextSearch;
    // The ranges of the matches found, in the order found.
    std::vector<TPDFPageTextRange> GetFoundRanges() const;

protected:
    void Report(const TPDFPageTextRange& range) override;
    bool InternalFind() override;
    // Later finds only move through the matches of the pass.
    bool GetReopensCompleted() const override { return false; }
    // Turning round keeps the pass: the closing record moves to the current match, so that
    // every match in the new direction comes before it.
    void DirectionChanged() override;

private:
    std::vector<TPDFDocumentTextSearchResult> FSearchResultList;
    int32_t FCurrentResultIndex = -1;
    int32_t FNotFoundRecordIndex = -1;
};

// The next match after the position (forward) or the one before it (backward), across pages;
// with wrap the search goes on past the document's end (or start) back to the position.
// An invalid position starts before the first word (forward) or after the last (backward).
// Pages recognised only for this search are released again.
std::optional<TPDFPageTextRange> PDFFindText(TPDFDocument& document, std::string_view text, const TPDFTextPosition& from,
                                             const TPDFDocumentTextSearchOptions& options, bool wrap = true);
// The matches on one page, in word order; its text is released again unless the page kept it.
std::vector<TPDFPageTextRange> PDFFindPageText(TPDFDocument& document, int32_t pageIndex, const TPDFTextMatcher& matcher);
// Every match in the document, page by page.
std::vector<TPDFPageTextRange> PDFFindAllText(TPDFDocument& document, std::string_view text,
                                              const TPDFDocumentTextSearchOptions& options);

} // namespace quillan
