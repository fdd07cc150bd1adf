/*
 * Finds text positions and ranges under page points, and holds what is selected as images or text
 * ranges. FindStartTextPosition and FindNearestTextPosition turn points into positions, and
 * MakeRangeList turns two positions into ranges, at most one for each page. TPDFTextHighlight
 * keeps such ranges and works out their rectangles through GetRangeRects when a page is first
 * asked for; TPDFTextSelection gets its text the same lazy way through ConvertToString. Both reach
 * the recognised text through PDFGetPageContent, which may have to recognise the page first.
 */
#include "PDFSelection.h"

#include "PDFRecognizedTextUtils.h"
#include "PDFTextGeometry.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillan {

namespace {

// Page y grows upwards, so Top becomes the larger y: a rectangle with Top 10 and Bottom 30 comes
// back with Top 30 and Bottom 10.
TRectF Normalized(const TRectF& r)
{
    return {std::min(r.Left, r.Right), std::max(r.Top, r.Bottom), std::max(r.Left, r.Right), std::min(r.Top, r.Bottom)};
}

// Left and top (the larger y) inclusive, right and bottom exclusive.
bool RectContains(const TRectF& rect, TPointF point)
{
    // With half-open edges a point on the border between two adjoining rectangles belongs to just
    // one of them, and a rectangle without width or height contains no point.
    const TRectF r = Normalized(rect);
    return point.X >= r.Left && point.X < r.Right && point.Y <= r.Top && point.Y > r.Bottom;
}

// Zero inside the rectangle and on its edges, otherwise the straight distance to the nearest edge
// or corner: a point 3 to the left and 4 above the corner is 5 away.
double DistanceToRect(const TRectF& rect, TPointF point)
{
    const TRectF r = Normalized(rect);
    const double dx = point.X < r.Left ? r.Left - point.X : (point.X > r.Right ? point.X - r.Right : 0);
    const double dy = point.Y > r.Top ? point.Y - r.Top : (point.Y < r.Bottom ? r.Bottom - point.Y : 0);
    return std::hypot(dx, dy);
}

} // namespace

TPDFRecognizedContentPtr PDFGetPageContent(TPDFDocument& document, int32_t pageIndex, bool wait)
{
    if (!document.GetIsLoaded() || pageIndex < 0 || pageIndex >= document.GetPageCount())
        return nullptr;
    TPDFPage& page = *document.GetPages()->GetPage(pageIndex);
    // Content that already exists is returned without taking the page's lock, so this path does
    // not wait for a worker.
    if (page.GetRecognizedContentData())
        return PDFGetRecognizedContent(page, document.GetState());
    // Recognition only tries the page's lock and would keep an empty content for a page that
    // a worker is drawing; the first recognition holds the lock itself (waiting for the worker)
    // or, without wait, leaves a busy page for later.
    TPDFRecognizedContentPtr content;
    // The content stays null when the lock is not obtained and the lambda does not run; that null
    // is the caller's sign to try again later.
    page.LockAndExecute([&] { content = PDFGetRecognizedContent(page, document.GetState()); }, !wait);
    return content;
}

// ---------------------------------------------------------------------------------------
// TPDFImageSelection

TPDFImageSelection::TPDFImageSelection(TPDFImagePtr image, int32_t pageIndex, const TRectF& clipRect)
    : FImage(std::move(image)), FPageIndex(pageIndex), FClipRect(clipRect)
{
}

TRectF TPDFImageSelection::GetBounds() const
{
    if (!FClipRect.IsEmpty())
        return Normalized(FClipRect);
    return FImage ? Normalized(FImage->FBounds) : TRectF{};
}

bool TPDFImageSelection::Contains(const TPDFPosition& position) const
{
    return position.PageIndex == FPageIndex && RectContains(GetBounds(), position.Point);
}

// Compares the image by identity and the bounds as they take effect, so a clip rectangle equal to
// the whole image matches a selection without a clip. The cast gives null for a null argument or
// another kind of selection, which makes the answer false.
bool TPDFImageSelection::Same(const TPDFCustomSelection* other) const
{
    const auto* image = dynamic_cast<const TPDFImageSelection*>(other);
    return image && image->FImage.Get() == FImage.Get() && image->FPageIndex == FPageIndex && image->GetBounds() == GetBounds();
}

// ---------------------------------------------------------------------------------------
// TPDFTextHighlight

TPDFTextHighlight::TPDFTextHighlight(TPDFDocument* document, std::vector<TPDFPageTextRange> ranges)
    : FRanges(std::move(ranges)), FDocument(document)
{
}

// Fills FRects although the method is const, so calls from several threads need a lock outside.
// The returned reference outlives requests for other pages, since a map does not move its entries,
// but ends when Exclude clears the map.
const std::vector<TRectF>& TPDFTextHighlight::GetPageRects(int32_t pageIndex) const
{
    auto found = FRects.find(pageIndex);
    if (found != FRects.end())
        return found->second;
    std::vector<TRectF> rects;
    bool onPage = false;
    // Checked first so that a page without ranges is not recognised merely to find that nothing is
    // marked on it.
    for (const TPDFPageTextRange& range : FRanges)
        onPage = onPage || range.PageIndex == pageIndex;
    if (onPage && FDocument) {
        if (TPDFRecognizedContentPtr content = PDFGetPageContent(*FDocument, pageIndex)) {
            for (const TPDFPageTextRange& range : FRanges) {
                if (range.PageIndex != pageIndex)
                    continue;
                std::vector<TRectF> more = TPDFSelectionUtils::GetRangeRects(*content, range);
                rects.insert(rects.end(), more.begin(), more.end());
            }
        }
    }
    // An empty result is stored as well, which spares the next request for this page the same
    // search.
    return FRects.emplace(pageIndex, std::move(rects)).first->second;
}

// Goes through GetPageRects, so the first test on a page that has ranges can wait for that page to
// be recognised.
bool TPDFTextHighlight::Contains(const TPDFPosition& position) const
{
    if (!position.IsValid())
        return false;
    for (const TRectF& rect : GetPageRects(position.PageIndex))
        if (RectContains(rect, position.Point))
            return true;
    return false;
}

bool TPDFTextHighlight::Same(const TPDFCustomSelection* other) const
{
    const auto* text = dynamic_cast<const TPDFTextHighlight*>(other);
    // The cast also accepts the derived TPDFTextSelection; the hit code is what tells a selection
    // from a highlight over the same ranges. The ranges must agree in order too.
    return text && text->GetHitCode() == GetHitCode() && text->FRanges == FRanges;
}

bool TPDFTextHighlight::Exclude(const TPDFPageTextRange& range)
{
    const size_t before = FRanges.size();
    // Matches whole ranges only: one that merely overlaps the argument stays as it is.
    std::erase(FRanges, range);
    if (FRanges.size() == before)
        return false;
    FRects.clear();
    return true;
}

const std::u16string& TPDFTextSelection::GetText() const
{
    // The optional tells "not converted yet" from a text that is empty, so an empty result is not
    // converted again.
    if (!FText)
        FText = FDocument ? TPDFSelectionUtils::ConvertToString(*FDocument, FRanges) : std::u16string();
    return *FText;
}

// ---------------------------------------------------------------------------------------
// TPDFSelectionUtils

std::u16string TPDFSelectionUtils::ConvertToString(TPDFDocument& document, const std::vector<TPDFPageTextRange>& ranges)
{
    std::u16string text;
    int32_t previousPage = -1;
    for (const TPDFPageTextRange& range : ranges) {
        TPDFRecognizedContentPtr content = PDFGetPageContent(document, range.PageIndex);
        if (!content)
            continue;
        if (range.PageIndex == previousPage && !text.empty() && !text.ends_with(u"\r\n"))
            text += u"\r\n";
        text += content->GetRangeText(range);
        // Set only for ranges whose page gave content, so a skipped range does not affect where
        // line breaks go.
        previousPage = range.PageIndex;
    }
    return text;
}

std::vector<TRectF> TPDFSelectionUtils::GetRangeRects(const TPDFRecognizedContent& content, const TPDFPageTextRange& range)
{
    std::vector<TRectF> rects;
    const TPDFTextLineList& lines = content.GetTextLines();
    // Word index 0 marks an open end, as MakeRangeList writes it. Open at both ends means the
    // whole page, even without the flag.
    const bool wholePage = range.WholePage || (range.StartPosition.WordIndex == 0 && range.EndPosition.WordIndex == 0);
    if (wholePage) {
        // One rectangle for each line that has words, without resolving positions.
        for (const TPDFTextLinePtr& line : lines.GetLines())
            if (!line->FWordPartList.empty())
                rects.push_back(line->FBounds.GetBounds());
        return rects;
    }
    TPDFPageTextPosition start, end;
    if (!lines.ResolveRange(range, start, end))
        return rects;
    for (const TPDFTextLinePtr& line : lines.GetLines()) {
        // A rectangle without width would show nothing and is dropped. Rotated text is given by
        // the upright box around it.
        for (const TPDFOrientedRect& rect : line->GetHighlightRects(start, end))
            if (rect.Width > 0)
                rects.push_back(rect.GetBounds());
        // Lines after the one that holds the end add nothing.
        if (line->ContainsPosition(end))
            break;
    }
    return rects;
}

TPDFTextLinePtr TPDFSelectionUtils::FindLineAt(const TPDFRecognizedContent& content, TPointF point, float scale)
{
    // Dividing by the scale turns screen pixels into page units: at scale 2 the margins are 7.5
    // and 2.5. A scale of zero or less counts as 1, which avoids the division by zero.
    const float s = scale > 0 ? scale : 1;
    return content.FindLine(point, 15 / s, 5 / s);
}

// Unlike FindNearestTextPosition this does not fall back to a distant line, so a point away from
// text gives an invalid position.
TPDFPageTextPosition TPDFSelectionUtils::FindStartTextPosition(const TPDFRecognizedContent& content, TPointF point, float scale)
{
    TPDFTextLinePtr line = FindLineAt(content, point, scale);
    return line ? line->GetNearestPosition(point) : TPDFPageTextPosition::Invalid();
}

TPDFTextPosition TPDFSelectionUtils::FindNearestTextPosition(TPDFDocument& document, const TPDFPosition& pointer,
                                                              const TPDFTextPosition& anchor)
{
    TPDFTextPosition result;
    if (pointer.PageIndex < 0)
        return result;
    TPDFRecognizedContentPtr content = PDFGetPageContent(document, pointer.PageIndex);
    if (!content)
        return result;
    TPDFTextLinePtr nearest;
    double best = std::numeric_limits<double>::max();
    for (const TPDFTextLinePtr& line : content->GetTextLines().GetLines()) {
        // A line with a part right under the pointer wins at once, even over an earlier line whose
        // box also held the point at distance 0.
        if (line->FBounds.Contains(pointer.Point) && line->PartContains(pointer.Point, 0, 0)) {
            nearest = line;
            break;
        }
        const double distance = DistanceToRect(line->FBounds.GetBounds(), pointer.Point);
        // The strict comparison keeps the earlier line on a tie. Because best starts at the
        // largest double, nearest stays null only when the page has no lines.
        if (distance < best) {
            best = distance;
            nearest = line;
        }
    }
    if (!nearest && anchor.IsValid()) {
        // A page without text: the pointer keeps to the anchor's line.
        if (TPDFRecognizedContentPtr anchorContent = PDFGetPageContent(document, anchor.PageIndex))
            for (const TPDFTextLinePtr& line : anchorContent->GetTextLines().GetLines())
                for (const TPDFTextWordPartPtr& part : line->FWordPartList)
                    if (!nearest && part->FWordIndex == anchor.Position.WordIndex)
                        nearest = line;
        if (nearest)
            return {anchor.PageIndex, nearest->GetNearestPosition(pointer.Point)};
    }
    if (nearest)
        result = {pointer.PageIndex, nearest->GetNearestPosition(pointer.Point)};
    return result;
}

// Dragging backwards gives the same ranges as dragging forwards. With the anchor on page 3 and the
// position on page 1, the list is page 1 from the position to its end, all of page 2, and page 3
// from its start to the anchor. Equal positions give one range of no length, not an empty list.
std::vector<TPDFPageTextRange> TPDFSelectionUtils::MakeRangeList(const TPDFTextPosition& anchor, const TPDFTextPosition& position)
{
    std::vector<TPDFPageTextRange> ranges;
    if (!position.IsValid() || !anchor.IsValid())
        return ranges;
    const TPDFTextPosition& first = std::min(anchor, position);
    const TPDFTextPosition& last = std::max(anchor, position);
    if (first.PageIndex == last.PageIndex) {
        // The end position comes before the start position in TPDFPageTextRange; swapping the two
        // would turn the range round.
        ranges.push_back({first.PageIndex, last.Position, first.Position, false});
        return ranges;
    }
    ranges.push_back({first.PageIndex, {0, -1}, first.Position, false});
    for (int32_t page = first.PageIndex + 1; page < last.PageIndex; ++page)
        ranges.push_back(TPDFPageTextRange::CreateWholePage(page));
    ranges.push_back({last.PageIndex, last.Position, {0, 0}, false});
    return ranges;
}

// For a word split into "exam-" at a line's end and "ple" with wrap offset 5 on the next line, the
// first part is passed over and the second gives 5 + 3 = 8. If the next line began with another
// word, the unended "exam-" would give 5 - 1 = 4, leaving out its last character.
int32_t TPDFSelectionUtils::GetWordEndOffset(const TPDFRecognizedContent& content, int32_t wordIndex)
{
    const std::vector<TPDFTextLinePtr>& lines = content.GetTextLines().GetLines();
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::vector<TPDFTextWordPartPtr> parts = lines[i]->GetOrderedParts();
        for (size_t p = 0; p < parts.size(); ++p) {
            const TPDFTextWordPartPtr& part = parts[p];
            if (part->FWordIndex != wordIndex)
                continue;
            // The line's last part belongs to the next line when the word goes on there.
            if (p + 1 == parts.size() && i + 1 < lines.size()) {
                const std::vector<TPDFTextWordPartPtr> next = lines[i + 1]->GetOrderedParts();
                if (!next.empty() && next.front()->FWordIndex == wordIndex)
                    continue;
            }
            int32_t offset = part->FWrapOffset + part->GetCharacterCount();
            if (!part->FWordEnded && offset > 0)
                --offset;
            return offset;
        }
    }
    // A word on no line: to its end.
    const std::vector<TPDFTextWordPtr>& words = content.GetWords();
    // Word indexes start at 1, so word 1 is words[0]; an index outside the list falls through to
    // 0.
    if (wordIndex >= 1 && wordIndex <= static_cast<int32_t>(words.size()))
        return words[static_cast<size_t>(wordIndex - 1)]->GetCharacterCount();
    return 0;
}

// Only the word index of the position found is used. The range starts at offset 0, so a point on
// the second part of a split word still takes the word from its beginning.
TPDFPageTextRange TPDFSelectionUtils::GetWordRange(const TPDFRecognizedContent& content, int32_t pageIndex, TPointF point,
                                                   float scale)
{
    const TPDFPageTextPosition position = FindStartTextPosition(content, point, scale);
    if (!position.IsValid())
        return TPDFPageTextRange::Invalid();
    return {pageIndex, {position.WordIndex, GetWordEndOffset(content, position.WordIndex)}, {position.WordIndex, 0}, false};
}

TPDFPageTextRange TPDFSelectionUtils::GetLineRange(const TPDFRecognizedContent& content, int32_t pageIndex, TPointF point,
                                                   float scale)
{
    TPDFTextLinePtr line = FindLineAt(content, point, scale);
    if (!line)
        return TPDFPageTextRange::Invalid();
    const std::vector<TPDFTextWordPartPtr> parts = line->GetOrderedParts();
    // Guards front() and back() below, which need at least one part.
    if (parts.empty())
        return TPDFPageTextRange::Invalid();
    // Adding the wrap offset gives offsets within the word: a line that opens with the "ple" of
    // "exam-ple" starts at offset 5, not 0. Unlike GetWordRange, a hyphen at the line's end stays
    // in the range.
    return {pageIndex, {parts.back()->FWordIndex, parts.back()->FWrapOffset + parts.back()->GetCharacterCount()},
            {parts.front()->FWordIndex, parts.front()->FWrapOffset}, false};
}

} // namespace quillan
