/*
 * Turns word parts into text, caret positions and highlight boxes. Words and lines both refer to
 * parts: a word joins its parts across line breaks, while a line sorts the parts lying on it from
 * left to right in its own rotated frame. A position is a one-based word index with a character
 * offset from the word's start, and a part's FWrapOffset says where in the word that part begins.
 * Texts, character lists and bounds lists are built on first request and not rebuilt here, so the
 * parts must be complete before they are read.
 */
#include "PDFRecognizedObject.h"
#include "pdf/common/PDFUnicode.h"

#include "PDFRecognizedTextUtils.h"
#include "PDFTextGeometry.h"
#include "pdf/content/images/PDFDocumentImage.h"
#include "pdf/fonts/PDFCharacterMapping.h"

#include <algorithm>
#include <limits>

namespace quillan {

// ---------------------------------------------------------------------------------------
// TPDFTextObject

const std::u16string& TPDFTextObject::GetText() const
{
    // An empty text also counts as built, so CreateText runs once even for an object without text.
    if (!FText)
        FText = CreateText();
    return *FText;
}

std::string TPDFTextObject::GetTextUTF8() const
{
    return PDFUTF16ToUTF8(GetText());
}

std::u16string TPDFTextWordPart::CreateText() const
{
    std::u16string text;
    for (const TPDFTextCharacter& character : FCharacters)
        text += character.Text;
    return text;
}

// ---------------------------------------------------------------------------------------
// TPDFTextWord

const std::vector<TPDFTextCharacter>& TPDFTextWord::GetCharacters() const
{
    if (!FCharacters) {
        std::vector<TPDFTextCharacter> characters;
        for (const TPDFTextWordPartPtr& part : FWordPartList)
            characters.insert(characters.end(), part->FCharacters.begin(), part->FCharacters.end());
        FCharacters = std::move(characters);
    }
    return *FCharacters;
}

const std::vector<TPDFOrientedRect>& TPDFTextWord::GetBoundsList() const
{
    if (!FBoundsList) {
        std::vector<TPDFOrientedRect> bounds;
        for (const TPDFTextWordPartPtr& part : FWordPartList)
            bounds.push_back(part->FBounds);
        FBoundsList = std::move(bounds);
    }
    return *FBoundsList;
}

int32_t TPDFTextWord::GetCharacterCount() const
{
    // Hyphens at the end of wrapped parts are counted, though CreateText drops them: "ex-" and
    // "ample" give 8 characters but the text "example" of 7. Offsets follow this count, so they
    // can't be used to index the joined text.
    int32_t count = 0;
    for (const TPDFTextWordPartPtr& part : FWordPartList)
        count += part->GetCharacterCount();
    return count;
}

std::u16string TPDFTextWord::CreateText() const
{
    std::u16string text;
    for (size_t i = 0; i < FWordPartList.size(); ++i) {
        // This is a copy, so removing the hyphen leaves the part's own kept text whole.
        std::u16string part = FWordPartList[i]->GetText();
        // Every part but the last ends with the hyphen that split the word.
        if (i + 1 < FWordPartList.size() && !part.empty())
            part.pop_back();
        text += part;
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// TPDFTextLine

void TPDFTextLine::UpdateBounds()
{
    // A line without parts keeps the bounds it had.
    if (FWordPartList.empty())
        return;
    // The first part's angle becomes the line's. Every part is measured in the frame turned by it,
    // so a slanted line gets a tight box instead of a large upright one. The other methods read
    // this angle from FBounds, which must therefore be set before they are called.
    const double angle = FWordPartList.front()->FBounds.Angle;
    double left = std::numeric_limits<double>::max(), right = std::numeric_limits<double>::lowest();
    double top = std::numeric_limits<double>::lowest(), bottom = std::numeric_limits<double>::max();
    for (const TPDFTextWordPartPtr& part : FWordPartList) {
        TPDFTextFrameBox box = PDFGetTextFrameBox(part->FBounds, angle);
        left = std::min(left, box.Left);
        right = std::max(right, box.Right);
        top = std::max(top, box.Top);
        bottom = std::min(bottom, box.Bottom);
    }
    // The extremes are in the turned frame; the top left corner is turned back to page space,
    // while width and height are unaffected by rotation.
    TPointF corner = PDFRotateTextPoint({float(left), float(top)}, angle);
    FBounds = TPDFOrientedRect(float(angle), corner.X, corner.Y, float(right - left), float(top - bottom));
}

std::vector<TPDFTextWordPartPtr> TPDFTextLine::GetOrderedParts() const
{
    std::vector<TPDFTextWordPartPtr> parts = FWordPartList;
    const double angle = FBounds.Angle;
    // Sorting a copy leaves FWordPartList in its own order, and parts with the same left edge keep
    // their relative order.
    std::stable_sort(parts.begin(), parts.end(), [angle](const TPDFTextWordPartPtr& a, const TPDFTextWordPartPtr& b) {
        return PDFGetTextFrameBox(a->FBounds, angle).Left < PDFGetTextFrameBox(b->FBounds, angle).Left;
    });
    return parts;
}

std::u16string TPDFTextLine::CreateText() const
{
    // The builder is fed in visual order, left to right, and gives back the line's text. A space
    // follows only a part that ends its word, so a part wrapped to the next line adds none.
    TPDFBidiTextBuilder builder;
    for (const TPDFTextWordPartPtr& part : GetOrderedParts()) {
        for (const TPDFTextCharacter& character : part->FCharacters)
            builder.Append(character.Text);
        if (part->FWordEnded)
            builder.Append(u" ");
    }
    return builder.EndLine();
}

TPDFPageTextPosition TPDFTextLine::GetNearestPosition(TPointF point) const
{
    const double angle = FBounds.Angle;
    // Only the place along the line matters; the point's distance above or below it is ignored.
    const double x = PDFRotateTextPoint(point, -angle).X;
    TPDFPageTextPosition last;
    for (const TPDFTextWordPartPtr& part : GetOrderedParts()) {
        for (size_t i = 0; i < part->FCharacters.size(); ++i) {
            TPDFTextFrameBox box = PDFGetTextFrameBox(part->FCharacters[i].Bounds, angle);
            // The caret goes before the first character whose middle is not left of the point. For
            // a box from 10 to 20, x = 14 gives the place before it and x = 16 moves on to the
            // next character. Past the last middle, the result is the end of the last part that
            // has characters.
            if ((box.Left + box.Right) / 2 >= x)
                return {part->FWordIndex, part->FWrapOffset + static_cast<int32_t>(i)};
        }
        if (!part->FCharacters.empty())
            last = {part->FWordIndex, part->FWrapOffset + part->GetCharacterCount()};
    }
    return last;
}

std::vector<TPDFOrientedRect> TPDFTextLine::GetHighlightRects(const TPDFPageTextPosition& start,
                                                             const TPDFPageTextPosition& end) const
{
    std::vector<TPDFOrientedRect> rects;
    const double angle = FBounds.Angle;
    bool open = false;
    TPDFTextFrameBox current;
    auto flush = [&] {
        if (!open)
            return;
        TPointF corner = PDFRotateTextPoint({float(current.Left), float(current.Top)}, angle);
        rects.emplace_back(float(angle), corner.X, corner.Y, float(current.Right - current.Left), float(current.Top - current.Bottom));
        open = false;
    };
    for (const TPDFTextWordPartPtr& part : GetOrderedParts()) {
        const int32_t word = part->FWordIndex;
        if (word < start.WordIndex || word > end.WordIndex)
            continue;
        const int32_t count = part->GetCharacterCount();
        // Word offsets become indexes into this part. With FWrapOffset 3, a start offset of 5
        // gives 2, and one of 1 gives 0 because the selection began in an earlier part. An end
        // offset of 2 gives -1, so the loop takes nothing from this part.
        const int32_t from = word == start.WordIndex ? std::max(0, start.Offset - part->FWrapOffset) : 0;
        const int32_t to = word == end.WordIndex ? std::min(count, end.Offset - part->FWrapOffset) : count;
        const TPDFTextFrameBox partBox = PDFGetTextFrameBox(part->FBounds, angle);
        for (int32_t i = from; i < to; ++i) {
            TPDFTextFrameBox box = PDFGetTextFrameBox(part->FCharacters[static_cast<size_t>(i)].Bounds, angle);
            // Taking the height from the part keeps the band even, whatever the heights of single
            // characters.
            box.Top = partBox.Top;
            box.Bottom = partBox.Bottom;
            const double width = box.Right - box.Left;
            // A gap wider than two widths of the coming character starts a new rectangle. With the
            // current right edge at 100 and a width of 5, a box at 110 is joined and one at 111 is
            // not.
            if (open && box.Left > current.Right + 2 * width)
                flush();
            if (!open) {
                current = box;
                open = true;
            } else {
                current.Left = std::min(current.Left, box.Left);
                current.Right = std::max(current.Right, box.Right);
                current.Top = std::max(current.Top, box.Top);
                current.Bottom = std::min(current.Bottom, box.Bottom);
            }
        }
    }
    // The last rectangle is still open when the loop ends; with nothing selected this adds none.
    flush();
    return rects;
}

bool TPDFTextLine::ContainsPosition(const TPDFPageTextPosition& position) const
{
    // Both ends count, so the offset where a word wraps belongs to the line it leaves as well as
    // to the one it continues on.
    for (const TPDFTextWordPartPtr& part : FWordPartList)
        if (part->FWordIndex == position.WordIndex && position.Offset >= part->FWrapOffset &&
            position.Offset <= part->FWrapOffset + part->GetCharacterCount())
            return true;
    return false;
}

bool TPDFTextLine::PartContains(TPointF point, float marginX, float marginY) const
{
    for (const TPDFTextWordPartPtr& part : FWordPartList)
        if (part->FBounds.Contains(point, marginX, marginY))
            return true;
    return false;
}

// ---------------------------------------------------------------------------------------
// TPDFTextLineList

void TPDFTextLineList::Add(TPDFTextLinePtr line)
{
    FLines.push_back(std::move(line));
    // The word list is built from the lines, so a new line makes the kept one stale.
    FWords.reset();
}

const std::vector<TPDFTextWordPtr>& TPDFTextLineList::GetWords() const
{
    if (!FWords) {
        std::vector<TPDFTextWordPtr> words;
        // Positions carry a part's FWordIndex, and ResolveRange looks up word n at place n - 1
        // here, so lines and their words must be stored in the order of that numbering.
        for (const TPDFTextLinePtr& line : FLines)
            words.insert(words.end(), line->FWordList.begin(), line->FWordList.end());
        FWords = std::move(words);
    }
    return *FWords;
}

TPDFTextLinePtr TPDFTextLineList::Find(TPointF point, float marginX, float marginY) const
{
    TPDFTextLinePtr candidate;
    for (const TPDFTextLinePtr& line : FLines) {
        // A line hit without vertical margin wins at once, even over an earlier near hit. Near
        // hits are only remembered, the last one replacing those before it. The parts are tested
        // too, since a line's bounds also cover the gaps between them.
        if (line->FBounds.Contains(point, marginX, 0) && line->PartContains(point, marginX, 0))
            return line;
        if (line->FBounds.Contains(point, marginX, marginY) && line->PartContains(point, marginX, marginY))
            candidate = line;
    }
    return candidate;
}

bool TPDFTextLineList::ResolveRange(const TPDFPageTextRange& range, TPDFPageTextPosition& start,
                                    TPDFPageTextPosition& end) const
{
    const std::vector<TPDFTextWordPtr>& words = GetWords();
    const int32_t count = static_cast<int32_t>(words.size());
    if (count == 0 || range.PageIndex < 0)
        return false;
    auto length = [&](int32_t word) { return words[static_cast<size_t>(word - 1)]->GetCharacterCount(); };
    if (range.WholePage) {
        start = {1, 0};
        end = {count, length(count)};
        return true;
    }
    if (!range.StartPosition.IsValid() && !range.EndPosition.IsValid())
        return false;
    // A negative word index leaves that side open: word 0 stands for the first word at the start
    // and the last word at the end, and offset -1 for the end of the word. Indexes beyond the page
    // are lowered to the last word but keep their offset: with 5 words, an end of {9, 2} becomes
    // {5, 2}.
    start = range.StartPosition.WordIndex >= 0 ? range.StartPosition : TPDFPageTextPosition{0, 0};
    end = range.EndPosition.WordIndex >= 0 ? range.EndPosition : TPDFPageTextPosition{0, -1};
    start.WordIndex = start.WordIndex == 0 ? 1 : std::min(start.WordIndex, count);
    end.WordIndex = end.WordIndex == 0 ? count : std::min(end.WordIndex, count);
    if (start.Offset < 0)
        start.Offset = length(start.WordIndex);
    if (end.Offset < 0)
        end.Offset = length(end.WordIndex);
    // Equal positions pass as an empty range; a start behind the end is refused, not swapped.
    return std::make_pair(start.WordIndex, start.Offset) <= std::make_pair(end.WordIndex, end.Offset);
}

} // namespace quillan
