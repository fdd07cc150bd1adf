/*
 * Finds text by cutting search text and page words into entries with the same function and
 * comparing them one by one. TPDFTextMatcher does this from a given word of one page. The
 * sequential search keeps a cursor that runs round the document: Find lets CanSearch set up or
 * resume the round, then DoFind steps and matches until it can report. The continuous search runs
 * that round to its end on the first call and afterwards walks through the collected list. The
 * functions at the end keep no state between calls.
 */
#include "PDFDocumentTextSearch.h"
#include "pdf/common/PDFUnicode.h"

#include "PDFRecognizedTextUtils.h"
#include "PDFTextFolding.h"
#include "PDFTextUnicode.h"
#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/fonts/PDFCharacterMapping.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

bool IsDelimiter(char16_t unit)
{
    for (const std::u16string& delimiter : TPDFTextMatcher::GetWordDelimiters())
        if (delimiter.size() == 1 && delimiter[0] == unit)
            return true;
    return false;
}

// Whole-word equality. A page word keeps the delimiters that ended it ("word," for the
// word before a comma), so those may follow a search word that has none of its own.
bool EqualWord(const std::u16string& page, const std::u16string& search)
{
    if (page == search)
        return true;
    // The search word must be the start of the page word and must not end in a delimiter itself:
    // "word" equals "word,", but "word," does not equal "word,,", and "words" fails in the loop
    // below because of its s.
    if (search.empty() || page.size() <= search.size() || page.compare(0, search.size(), search) != 0 ||
        IsDelimiter(search.back()))
        return false;
    for (size_t i = search.size(); i < page.size(); ++i)
        if (!IsDelimiter(page[i]))
            return false;
    return true;
}

TPDFPage* GetPage(TPDFDocument& document, int32_t index)
{
    TPDFPages* pages = document.GetPages();
    return pages && index >= 0 && index < document.GetPageCount() ? pages->GetPage(index) : nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFTextMatcher

const std::vector<std::u16string>& TPDFTextMatcher::GetWordDelimiters()
{
    // The equals sign stands twice, so it is processed twice; "||" comes before "|".
    static const std::vector<std::u16string> delimiters = {
        u"?", u"<", u"=", u",", u".", u"!", u"@", u"#", u"$", u"%", u"^", u"&", u"*", u"(", u")", u"+", u"_",
        u"-", u"=", u"~", u"`", u"{", u"}", u"[", u"]", u";", u":", u"\"", u">", u"||", u"|", u"\\", u"/"};
    return delimiters;
}

// Cuts are first marked with line breaks, and the text is split at these at the end, so line
// breaks already in the text cut as well. The search text and the page's words both come through
// here, which is what makes their entries comparable.
std::vector<std::u16string> TPDFTextMatcher::CreateWordList(std::u16string_view input)
{
    static const std::u16string Break = u"\r\n";
    std::u16string text;
    text.reserve(input.size() * 2);
    for (char16_t unit : input)
        if (unit == u'\t')
            text += Break;
        else
            text += unit;
    // The break goes in behind the delimiter, which stays with the entry it ends. As the equals
    // sign is processed twice, "a=b" becomes "a=", an empty entry and "b"; the page text is cut
    // the same way, so the entries still line up.
    for (const std::u16string& delimiter : GetWordDelimiters()) {
        if (text.find(delimiter) == std::u16string::npos)
            continue;
        std::u16string replaced;
        replaced.reserve(text.size() + 8);
        size_t position = 0;
        for (size_t found; (found = text.find(delimiter, position)) != std::u16string::npos; position = found + delimiter.size()) {
            replaced.append(text, position, found + delimiter.size() - position);
            replaced += Break;
        }
        replaced.append(text, position, std::u16string::npos);
        text = std::move(replaced);
    }
    std::u16string spaced;
    spaced.reserve(text.size());
    for (char16_t unit : text) {
        if (unit == u' ') {
            spaced += Break;
            continue;
        }
        spaced += unit;
        if (TPDFTextUnicode::IsCJK(unit))
            spaced += Break;
    }
    std::vector<std::u16string> entries;
    if (spaced == Break)
        return entries;
    std::u16string current;
    bool pending = false;
    for (size_t i = 0; i < spaced.size(); ++i) {
        const char16_t unit = spaced[i];
        if (unit == u'\r' || unit == u'\n') {
            if (unit == u'\r' && i + 1 < spaced.size() && spaced[i + 1] == u'\n')
                ++i;
            entries.push_back(std::move(current));
            current.clear();
            pending = false;
            continue;
        }
        current += unit;
        pending = true;
    }
    if (pending)
        entries.push_back(std::move(current));
    return entries;
}

TPDFTextMatcher::TPDFTextMatcher(std::u16string_view text, const TPDFDocumentTextSearchOptions& options)
    : FEntries(CreateWordList(text)), FOptions(options)
{
    // The entries are prepared once here, and Compare prepares the page's entries in the same way,
    // so that plain string comparison is enough afterwards.
    for (std::u16string& entry : FEntries)
        entry = Prepare(std::move(entry));
}

std::u16string TPDFTextMatcher::Prepare(std::u16string word) const
{
    // Most words are ASCII, which has no accents and folds by itself.
    const bool ascii = std::all_of(word.begin(), word.end(), [](char16_t unit) { return unit < 0x80; });
    if (FOptions.IgnoreAccents && !ascii)
        word = TPDFTextFolding::RemoveMarks(word);
    if (!FOptions.CaseSensitive) {
        if (!ascii)
            return TPDFTextFolding::FoldCase(word);
        for (char16_t& unit : word)
            if (unit >= u'A' && unit <= u'Z')
                unit = static_cast<char16_t>(unit - u'A' + u'a');
    }
    return word;
}

// Tests whether the page's entries begin with the search entries; further page entries are
// ignored. Without WholeWords the first entry may be the tail of a page word and the last the
// beginning of one: "he cat" is found in "the cats".
bool TPDFTextMatcher::Compare(const std::vector<std::u16string>& page) const
{
    const size_t count = FEntries.size();
    if (count == 0 || page.size() < count)
        return false;
    const std::u16string first = Prepare(page[0]);
    if (count == 1)
        return FOptions.WholeWords ? EqualWord(first, FEntries[0]) : first.find(FEntries[0]) != std::u16string::npos;
    if (FOptions.WholeWords ? !EqualWord(first, FEntries[0]) : !first.ends_with(FEntries[0]))
        return false;
    for (size_t i = 1; i < count; ++i) {
        const std::u16string word = Prepare(page[i]);
        const bool last = i + 1 == count;
        // Entries between the first and the last must equal whole words in both modes, since the
        // text runs on at either side of them.
        const bool equal = last && !FOptions.WholeWords ? word.starts_with(FEntries[i]) : EqualWord(word, FEntries[i]);
        if (!equal)
            return false;
    }
    return true;
}

std::optional<TPDFPageTextRange> TPDFTextMatcher::Match(const std::vector<TPDFTextWordPtr>& words, size_t index,
                                                        int32_t pageIndex) const
{
    if (FEntries.empty() || index >= words.size())
        return std::nullopt;
    // As many page words as the text has entries, fewer at the page's end: a match never
    // runs on to the next page.
    const size_t count = std::min(FEntries.size(), words.size() - index);
    if (!Compare(CreateWordList(TPDFRecognizedTextUtils::GetWordsText(words, index, count))))
        return std::nullopt;
    // Words joined without a space give several entries: the match ends with the last word
    // it needs.
    size_t used = count;
    // The search "a,b" has two entries but may stand on the page as one word "a,b"; the loop finds
    // that one word is enough, and the range does not take in the next.
    for (size_t fewer = 1; fewer < count; ++fewer)
        if (Compare(CreateWordList(TPDFRecognizedTextUtils::GetWordsText(words, index, fewer)))) {
            used = fewer;
            break;
        }
    const TPDFTextWord& last = *words[index + used - 1];
    TPDFPageTextRange range;
    range.PageIndex = pageIndex;
    // The range covers whole words, from the start of the first to the end of the last, even when
    // "art" matched inside "party". It names words by their FIndex and not by their place in the
    // vector.
    range.StartPosition = {words[index]->FIndex, 0};
    range.EndPosition = {last.FIndex, last.GetCharacterCount()};
    return range;
}

std::vector<TPDFPageTextRange> TPDFTextMatcher::MatchAll(const std::vector<TPDFTextWordPtr>& words, int32_t pageIndex) const
{
    std::vector<TPDFPageTextRange> ranges;
    // Starts from each word in turn and does not jump past a match, so ranges can overlap: three
    // equal words searched for two of them give ranges at words 0 and 1.
    for (size_t i = 0; i < words.size(); ++i)
        if (std::optional<TPDFPageTextRange> range = Match(words, i, pageIndex))
            ranges.push_back(*range);
    return ranges;
}

// ---------------------------------------------------------------------------------------
// TPDFDocumentSequentialTextSearch

TPDFDocumentSequentialTextSearch::TPDFDocumentSequentialTextSearch(TPDFDocument* document) : FDocument(document) {}

TPDFDocumentSequentialTextSearch::~TPDFDocumentSequentialTextSearch() = default;

int32_t TPDFDocumentSequentialTextSearch::GetPageCount() const
{
    return FDocument && FDocument->GetIsLoaded() ? FDocument->GetPageCount() : 0;
}

void TPDFDocumentSequentialTextSearch::Clear()
{
    // With FInitialized false the next Find sets up the options, the cursor and the last result
    // anew, so these are not reset here. FSearchStart and FCompleted also make the continuous
    // search collect its list again.
    FInitialized = false;
    FSearchString.clear();
    FMatcher.reset();
    FPageContent = nullptr;
    FPageWords.clear();
    FProcessedPageIndexes.clear();
    FSearchStart = true;
    FCompleted = false;
    FHasResults = false;
}

void TPDFDocumentSequentialTextSearch::RecognizePage()
{
    FPageContent = nullptr;
    FPageWords.clear();
    if (TPDFPage* page = GetPage(*FDocument, FPageIndex)) {
        // A worker drawing the page is waited for: recognition that only tried the page's
        // lock would find no text there and the pass would miss the page's matches.
        page->LockAndExecute([&] { FPageContent = PDFGetRecognizedContent(*page, FDocument->GetState()); }, false);
        if (FPageContent)
            FPageWords = FPageContent->GetWords();
    }
}

void TPDFDocumentSequentialTextSearch::LeavePage()
{
    ++FPageChanges;
    FProcessedPageIndexes.insert(FPageIndex);
    // The search lets go of the content and its words before the page is asked to pack them.
    FPageContent = nullptr;
    FPageWords.clear();
    if (TPDFPage* page = GetPage(*FDocument, FPageIndex))
        PDFPackRecognizedContent(*page);
    if (FOnProgress) {
        const int32_t count = std::max(GetPageCount(), 1);
        const double percent = std::nearbyint(double(FProcessedPageIndexes.size()) / count * 100);
        try {
            FOnProgress(*FDocument, FPageIndex, static_cast<int32_t>(percent));
        } catch (const EPDFAbortException&) {
            // An abort thrown by the callback becomes a flag here. The step loops and DoFind test
            // it, and CanSearch starts afresh on the next Find.
            FAborted = true;
        }
    }
}

void TPDFDocumentSequentialTextSearch::StepForward()
{
    if (!FPageWords.empty() && FWordIndex < static_cast<int32_t>(FPageWords.size()) - 1) {
        ++FWordIndex;
        return;
    }
    // Pages without words are passed over at once, so that a step always reaches a word
    // (the caller has made sure that some page has one).
    const int32_t count = GetPageCount();
    // At most count + 1 page changes, so a round through pages without words comes to an end even
    // when no page has any.
    for (int32_t tries = 0; tries <= count && !FAborted; ++tries) {
        LeavePage();
        FPageIndex = FPageIndex + 1 >= count ? 0 : FPageIndex + 1;
        RecognizePage();
        FWordIndex = 0;
        if (!FPageWords.empty())
            return;
    }
}

void TPDFDocumentSequentialTextSearch::StepBackward()
{
    // An index of -1 is not above 0 either, so a new backward search begins with the last word of
    // the page before the requested one and reaches the requested page last.
    if (!FPageWords.empty() && FWordIndex > 0) {
        --FWordIndex;
        return;
    }
    const int32_t count = GetPageCount();
    for (int32_t tries = 0; tries <= count && !FAborted; ++tries) {
        LeavePage();
        FPageIndex = FPageIndex <= 0 ? count - 1 : FPageIndex - 1;
        RecognizePage();
        FWordIndex = static_cast<int32_t>(FPageWords.size()) - 1;
        if (!FPageWords.empty())
            return;
    }
}

void TPDFDocumentSequentialTextSearch::Step()
{
    if (FOptions.Direction == tsdForward)
        StepForward();
    else
        StepBackward();
}

bool TPDFDocumentSequentialTextSearch::CanSearch(std::u16string_view text, int32_t pageIndex,
                                                 const TPDFDocumentTextSearchOptions& options)
{
    const int32_t count = GetPageCount();
    if (text.empty() || count == 0)
        return false;
    // The requested page counts only when the search starts anew. A call with the same text and
    // options goes on from the cursor, and a change of direction alone does not restart it.
    const bool reinitialize = !FInitialized || FAborted || text != FSearchString || options.CaseSensitive != FOptions.CaseSensitive ||
                              options.WholeWords != FOptions.WholeWords || options.IgnoreAccents != FOptions.IgnoreAccents;
    if (reinitialize) {
        FAborted = false;
        FOptions = options;
        FLastSearchResult = {TPDFPageTextRange::Invalid(), tssNotFound};
        FPageIndex = std::clamp(pageIndex, 0, count - 1);
        // One place before the first word, as DoFind steps before it matches.
        FWordIndex = -1;
        RecognizePage();
        FProcessedPageIndexes.clear();
        const int32_t requested = FPageIndex;
        if (FPageWords.empty()) {
            // Step passes every page without words; when it finds none anywhere the document
            // has no text to search.
            Step();
            if (FPageWords.empty() || FAborted)
                return false;
            // Step has already landed on a word; the cursor moves one place outside the page's
            // words, so that DoFind's first step visits that word again.
            FWordIndex = FOptions.Direction == tsdForward ? -1 : static_cast<int32_t>(FPageWords.size());
        }
        // A backward round ends on the first word of the requested page; forward it begins on
        // the first word of the page where the text starts.
        FStartPageIndex = FOptions.Direction == tsdForward ? FPageIndex : requested;
        FSearchStart = true;
        FCompleted = false;
        FHasResults = false;
        FSearchString = std::u16string(text);
        FMatcher.emplace(text, options);
        FStartWordIndex = -1;
        FInitialized = true;
        if (FMatcher->IsEmpty())
            return false;
    } else if (FCompleted && GetReopensCompleted()) {
        FCompleted = false;
        FProcessedPageIndexes.clear();
        if (FOnProgress)
            FOnProgress(*FDocument, FPageIndex, 0);
    }
    // Compared before FOptions is overwritten below. After a new start both are already equal, so
    // nothing is called.
    if (options.Direction != FOptions.Direction)
        DirectionChanged();
    FOptions = options;
    return true;
}

void TPDFDocumentSequentialTextSearch::DirectionChanged()
{
    FSearchStart = true;
    FCompleted = false;
    FProcessedPageIndexes.clear();
}

void TPDFDocumentSequentialTextSearch::Report(const TPDFPageTextRange& range)
{
    FLastSearchResult = {range, tssFound};
}

bool TPDFDocumentSequentialTextSearch::DoFind()
{
    // Every word of the document is visited at most twice in one call: the round ends when
    // the cursor comes back to where it began.
    const bool forward = FOptions.Direction == tsdForward;
    // A round whose start cannot be reached again (it lies on a page without words) ends
    // after twice through the document.
    FPageChanges = 0;
    const int32_t maximumPageChanges = 2 * GetPageCount() + 2;
    do {
        if (FPageChanges > maximumPageChanges)
            return false;
        FFoundRange.reset();
        Step();
        if (FAborted)
            return false;
        FFoundRange = FMatcher->Match(FPageWords, static_cast<size_t>(std::max(FWordIndex, 0)), FPageIndex);
        if (FWordIndex < 0)
            FFoundRange.reset();
        if (FFoundRange) {
            if (FStartWordIndex == -1)
                FStartWordIndex = 0;
            if (FSearchStart) {
                // The first match of a round becomes its start, so the round ends when the cursor
                // comes back to it.
                FStartPageIndex = FPageIndex;
                FStartWordIndex = FWordIndex;
                FSearchStart = false;
                FHasResults = true;
                Report(*FFoundRange);
                return true;
            }
            if (IsAtStart()) {
                FSearchStart = true;
                // This match was reported at the beginning of the round. The cursor takes one step
                // back, so that the next call's Step lands on it again and, with FSearchStart set,
                // reports it as the first of a new round.
                FWordIndex += forward ? -1 : 1;
                return false;
            }
            Report(*FFoundRange);
            return true;
        }
        if (IsAtStart())
            return false;
        if (FStartWordIndex == -1)
            FStartWordIndex = 0;
    } while (FSearchStart || !IsAtStart());
    return false;
}

bool TPDFDocumentSequentialTextSearch::InternalFind()
{
    return DoFind();
}

TPDFDocumentTextSearchResult TPDFDocumentSequentialTextSearch::Find(std::string_view text, int32_t pageIndex,
                                                                    const TPDFDocumentTextSearchOptions& options)
{
    if (!CanSearch(PDFUTF8ToUTF16(text), pageIndex, options)) {
        // An empty text, a document without words and an abort while looking for the first word
        // all end here as not found, without a call of FOnComplete.
        FCompleted = true;
        TPDFPageTextRange range;
        range.PageIndex = GetPageCount() > 0 ? FPageIndex : -1;
        FLastSearchResult = {range, tssNotFound};
        return FLastSearchResult;
    }
    if (!InternalFind() && !FAborted) {
        FCompleted = true;
        if (FOnComplete)
            FOnComplete();
        TPDFPageTextRange range;
        range.PageIndex = FPageIndex;
        // FHasResults stays set from the first match until a new setup, so a round that ends after
        // matches counts as finished and not as unsuccessful.
        FLastSearchResult = {range, FHasResults ? tssFinished : tssNotFound};
    }
    return FLastSearchResult;
}

// ---------------------------------------------------------------------------------------
// TPDFDocumentContinuousTextSearch

void TPDFDocumentContinuousTextSearch::Report(const TPDFPageTextRange& range)
{
    TPDFDocumentSequentialTextSearch::Report(range);
    FSearchResultList.push_back(FLastSearchResult);
}

bool TPDFDocumentContinuousTextSearch::InternalFind()
{
    // The whole round is searched on the first call; later ones move through the list. With three
    // matches the list has four records, the last being the closing one, and forward calls return
    // records 0, 1, 2, then the closing one, then 0 again.
    if (!FCompleted && FSearchStart) {
        FSearchResultList.clear();
        FProcessedPageIndexes.clear();
        while (DoFind() && !FAborted) {
        }
        TPDFPageTextRange closing;
        closing.PageIndex = FPageIndex;
        FSearchResultList.push_back({closing, FHasResults ? tssFinished : tssNotFound});
        FNotFoundRecordIndex = static_cast<int32_t>(FSearchResultList.size()) - 1;
        FCompleted = true;
        FCurrentResultIndex = -1;
    }
    const int32_t count = static_cast<int32_t>(FSearchResultList.size());
    if (count == 0)
        return false;
    FCurrentResultIndex += FOptions.Direction == tsdForward ? 1 : -1;
    if (FCurrentResultIndex < 0)
        FCurrentResultIndex = count - 1;
    if (FCurrentResultIndex >= count)
        FCurrentResultIndex = 0;
    FLastSearchResult = FSearchResultList[static_cast<size_t>(FCurrentResultIndex)];
    // The closing record answers as a finished round; the caller sees no match.
    return FLastSearchResult.Status == tssFound;
}

void TPDFDocumentContinuousTextSearch::DirectionChanged()
{
    const int32_t count = static_cast<int32_t>(FSearchResultList.size());
    // Without a finished list and a current record there is nothing to rearrange, and the base
    // class makes the next Find collect anew.
    if (!FCompleted || count == 0 || FNotFoundRecordIndex < 0 || FNotFoundRecordIndex >= count || FCurrentResultIndex < 0) {
        TPDFDocumentSequentialTextSearch::DirectionChanged();
        return;
    }
    const TPDFDocumentTextSearchResult closing = FSearchResultList[static_cast<size_t>(FNotFoundRecordIndex)];
    // Moves the closing record to the current place, so that the walk the other way ends there.
    // With m0, m1, m2, end and m1 current, turning backward gives m0, end, m1, m2; the next calls
    // return m0, m2, m1 and then end.
    FSearchResultList.erase(FSearchResultList.begin() + FNotFoundRecordIndex);
    FNotFoundRecordIndex = std::min(FCurrentResultIndex, count - 1);
    FSearchResultList.insert(FSearchResultList.begin() + FNotFoundRecordIndex, closing);
    FCurrentResultIndex = FNotFoundRecordIndex;
}

std::vector<TPDFPageTextRange> TPDFDocumentContinuousTextSearch::GetFoundRanges() const
{
    std::vector<TPDFPageTextRange> ranges;
    for (const TPDFDocumentTextSearchResult& result : FSearchResultList)
        if (result.Status == tssFound)
            ranges.push_back(result.Range);
    return ranges;
}

// ---------------------------------------------------------------------------------------
// Stateless searches

namespace {

// The page's words, recognised for the call and released afterwards unless the page kept
// its content already.
struct TPageWords {
    TPageWords(TPDFDocument& document, int32_t index) : Page(GetPage(document, index))
    {
        if (!Page)
            return;
        // Asked before the recognition, which may itself leave content on the page.
        Kept = Page->GetRecognizedContentData() != nullptr;
        Content = PDFGetRecognizedContent(*Page, document.GetState());
    }
    ~TPageWords()
    {
        // Released by hand, since the member would otherwise live until after the pack call.
        Content = nullptr;
        if (Page && !Kept)
            PDFPackRecognizedContent(*Page);
    }
    const std::vector<TPDFTextWordPtr>& Words() const
    {
        // Static, so that the reference stays valid for a page without content. Otherwise it
        // points into Content and must not outlive this object.
        static const std::vector<TPDFTextWordPtr> none;
        return Content ? Content->GetWords() : none;
    }

    TPDFPage* Page;
    bool Kept = false;
    TPDFRecognizedContentPtr Content;
};

} // namespace

std::optional<TPDFPageTextRange> PDFFindText(TPDFDocument& document, std::string_view text, const TPDFTextPosition& from,
                                             const TPDFDocumentTextSearchOptions& options, bool wrap)
{
    const int32_t count = document.GetIsLoaded() ? document.GetPageCount() : 0;
    const TPDFTextMatcher matcher(PDFUTF8ToUTF16(text), options);
    if (count == 0 || matcher.IsEmpty())
        return std::nullopt;
    const bool forward = options.Direction == tsdForward;
    const bool valid = from.IsValid() && from.PageIndex < count;
    const int32_t first = valid ? from.PageIndex : (forward ? 0 : count - 1);
    // The start page is visited twice when wrapping: after the position first, before it last.
    for (int32_t step = 0; step <= count; ++step) {
        if (step == count && !valid)
            break;
        if (step > 0 && !wrap && (forward ? first + step >= count : first - step < 0))
            break;
        // The remainder of a negative number is negative in C++, hence the added count: from page
        // 0 one step back in 5 pages, -1 becomes 4.
        const int32_t page = ((forward ? first + step : first - step) % count + count) % count;
        TPageWords words(document, page);
        std::vector<TPDFPageTextRange> matches = matcher.MatchAll(words.Words(), page);
        if (!forward)
            std::reverse(matches.begin(), matches.end());
        for (const TPDFPageTextRange& match : matches) {
            if (valid && page == first) {
                const bool after = match.StartPosition > from.Position;
                const bool before = match.StartPosition < from.Position;
                // A match that starts exactly at the position is passed over at first and accepted
                // on the second visit, so with wrap a document's single match is found again from
                // its own place.
                if (step == 0 && !(forward ? after : before))
                    continue;
                if (step == count && (forward ? after : before))
                    continue;
            }
            return match;
        }
    }
    return std::nullopt;
}

std::vector<TPDFPageTextRange> PDFFindPageText(TPDFDocument& document, int32_t pageIndex, const TPDFTextMatcher& matcher)
{
    if (matcher.IsEmpty() || !document.GetIsLoaded() || pageIndex < 0 || pageIndex >= document.GetPageCount())
        return {};
    TPageWords words(document, pageIndex);
    return matcher.MatchAll(words.Words(), pageIndex);
}

std::vector<TPDFPageTextRange> PDFFindAllText(TPDFDocument& document, std::string_view text,
                                              const TPDFDocumentTextSearchOptions& options)
{
    std::vector<TPDFPageTextRange> ranges;
    const int32_t count = document.GetIsLoaded() ? document.GetPageCount() : 0;
    const TPDFTextMatcher matcher(PDFUTF8ToUTF16(text), options);
    // One matcher serves all pages, and the ranges come in page order whatever the direction in
    // the options.
    for (int32_t page = 0; page < count && !matcher.IsEmpty(); ++page) {
        std::vector<TPDFPageTextRange> matches = PDFFindPageText(document, page, matcher);
        ranges.insert(ranges.end(), matches.begin(), matches.end());
    }
    return ranges;
}

} // namespace quillan
