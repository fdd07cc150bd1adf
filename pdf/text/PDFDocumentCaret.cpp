/*
 * Places the text caret on a page and works out where a key press takes it. Move turns a caret and
 * a direction into a new text position, and Create turns a position into a caret by asking
 * GetViewData for its angle, height and top point. Both find the caret's line through LineOf, so
 * they agree on which line a position at a wrap belongs to. Word indices start at 1, and offsets
 * count from the start of the whole word, even in a part that has wrapped onto a later line. Moves
 * that leave a page skip pages without text lines.
 */
#include "PDFDocumentCaret.h"

#include "PDFSelection.h"
#include "PDFTextGeometry.h"
#include "pdf/document/PDFDocument.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace quillan {

namespace {

// The tolerance is relative for large values and absolute below 1: at 1000 it is 0.01, at 0.5 it
// is 0.00001. NaN never counts as the same.
bool SameFloat(float a, float b)
{
    return std::fabs(double(a) - double(b)) <= 1e-5 * std::max(1.0, std::max(std::fabs(double(a)), std::fabs(double(b))));
}

using TLines = std::vector<TPDFTextLinePtr>;

const TLines& Lines(const TPDFRecognizedContent& content)
{
    return content.GetTextLines().GetLines();
}

// The first line the position lies on; the end of a line's last part belongs to the next
// line when the same word goes on there.
int LineOf(const TPDFRecognizedContent& content, const TPDFPageTextPosition& position)
{
    const TLines& lines = Lines(content);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i]->ContainsPosition(position))
            continue;
        const std::vector<TPDFTextWordPartPtr> parts = lines[i]->GetOrderedParts();
        if (i + 1 < lines.size() && !parts.empty()) {
            // Where a word is split, its break offset lies on both lines. If word 7 has 5
            // characters here and goes on below, offset 5 is the end of this part and the start of
            // the next, and the lower line wins.
            const TPDFTextWordPartPtr& last = parts.back();
            const std::vector<TPDFTextWordPartPtr> next = lines[i + 1]->GetOrderedParts();
            if (last->FWordIndex == position.WordIndex && position.Offset == last->FWrapOffset + last->GetCharacterCount() &&
                !next.empty() && next.front()->FWordIndex == position.WordIndex)
                return static_cast<int>(i + 1);
        }
        return static_cast<int>(i);
    }
    return -1;
}

// A line may begin in the middle of a word, so the offset is the first part's wrap offset, not 0.
TPDFPageTextPosition LineStart(const TPDFTextLine& line)
{
    const std::vector<TPDFTextWordPartPtr> parts = line.GetOrderedParts();
    return parts.empty() ? TPDFPageTextPosition::Invalid() : TPDFPageTextPosition{parts.front()->FWordIndex, parts.front()->FWrapOffset};
}

// The end offset is measured from the start of the word: a last part with wrap offset 5 and 4
// characters ends at 9.
TPDFPageTextPosition LineEnd(const TPDFTextLine& line)
{
    const std::vector<TPDFTextWordPartPtr> parts = line.GetOrderedParts();
    if (parts.empty())
        return TPDFPageTextPosition::Invalid();
    return {parts.back()->FWordIndex, parts.back()->FWrapOffset + parts.back()->GetCharacterCount()};
}

// The nearest page with text from the page in the step's direction, not the page itself.
int PageWithText(TPDFDocument& document, int page, int step, TPDFRecognizedContentPtr& content)
{
    // The starting page is never tested, so callers may pass -1 or the page count to search the
    // whole document. On success content holds the page found; otherwise it is reset to null.
    for (int i = page + step; i >= 0 && i < document.GetPageCount(); i += step) {
        content = PDFGetPageContent(document, i);
        if (content && !Lines(*content).empty())
            return i;
    }
    content = nullptr;
    return -1;
}

// An index outside 1 to the word count gives length 0.
int WordLength(const TPDFRecognizedContent& content, int32_t word)
{
    const auto& words = content.GetWords();
    return word >= 1 && word <= static_cast<int32_t>(words.size()) ? words[static_cast<size_t>(word - 1)]->GetCharacterCount() : 0;
}

} // namespace

// Only the start coordinates are compared with a tolerance; the position and the view data must
// match exactly.
bool TPDFDocumentCaret::Same(const TPDFDocumentCaret& other) const
{
    return Position == other.Position && SameFloat(StartCoordinates.X, other.StartCoordinates.X) &&
           SameFloat(StartCoordinates.Y, other.StartCoordinates.Y) && ViewData == other.ViewData;
}

TPDFDocumentCaretViewData TPDFDocumentCaret::GetViewData(const TPDFRecognizedContent& content, const TPDFPageTextPosition& position)
{
    const int index = LineOf(content, position);
    // A position on no line gets height 0, which makes IsValid false for the caret.
    if (index < 0)
        return {0, 0, {0, 0}};
    const TPDFTextLine& line = *Lines(content)[static_cast<size_t>(index)];
    TPDFDocumentCaretViewData data{float(line.GetAngle()), 0, {0, 0}};
    for (const TPDFTextWordPartPtr& part : line.FWordPartList) {
        const int32_t count = part->GetCharacterCount();
        // Both ends of a part count as inside it, so the caret can stand after the last character.
        // Empty parts are skipped, as they have no character to measure from.
        if (part->FWordIndex != position.WordIndex || position.Offset < part->FWrapOffset ||
            position.Offset > part->FWrapOffset + count || count == 0)
            continue;
        const int32_t k = position.Offset - part->FWrapOffset;
        const double angle = part->FBounds.Angle;
        TPointF reference;
        if (k == count) {
            // After the last character there is no next box to use, so the point is that
            // character's top-left corner moved by its width along the text's angle.
            const TPDFOrientedRect& last = part->FCharacters.back().Bounds;
            reference = {float(last.Left + last.Width * std::cos(angle)), float(last.Top + last.Width * std::sin(angle))};
        } else {
            const TPDFOrientedRect& character = part->FCharacters[static_cast<size_t>(k)].Bounds;
            reference = {character.Left, character.Top};
        }
        // The foot of the perpendicular from the reference point onto the part's top edge.
        const double x = PDFRotateTextPoint(reference, -angle).X;
        // Turning by -angle makes the text horizontal, so X can come from the character and Y from
        // the part. The caret then keeps one top and height along the whole part, however tall the
        // single characters are.
        const double top = PDFRotateTextPoint({part->FBounds.Left, part->FBounds.Top}, -angle).Y;
        data.TopLeft = PDFRotateTextPoint({float(x), float(top)}, angle);
        data.Height = part->FBounds.Height;
        return data;
    }
    return data;
}

TPDFDocumentCaret TPDFDocumentCaret::Create(TPDFDocument& document, const TPDFTextPosition& position)
{
    TPDFDocumentCaret caret;
    caret.Position = position;
    if (TPDFRecognizedContentPtr content = PDFGetPageContent(document, position.PageIndex))
        caret.ViewData = GetViewData(*content, position.Position);
    else
        caret.ViewData = {0, 0, {0, 0}};
    // Vertical moves aim at this point. Move returns only a position, so a caret created from its
    // result aims from its own new place.
    caret.StartCoordinates = caret.ViewData.TopLeft;
    return caret;
}

TPDFMovementDirection TPDFDocumentCaret::RotateDirection(TPDFMovementDirection direction, TPDFViewRotation rotation)
{
    // Only the four arrow directions turn; they hold the values 0 to 3 in steps of 90 degrees, so
    // the enum's order matters here.
    if (direction > mdUp)
        return direction;
    // With a view rotation of 90 degrees, mdUp gives 3 * 90 + 360 - 90 = 540, which is 180 modulo
    // 360, so it becomes mdRight. The second addition of 360 keeps the remainder from being
    // negative.
    const int angle = ((static_cast<int>(direction) * 90 + 360 - PDFViewRotationDegrees(rotation)) % 360 + 360) % 360;
    switch (angle) {
    case 0:
        return mdLeft;
    case 90:
        return mdDown;
    case 180:
        return mdRight;
    default:
        return mdUp;
    }
}

std::optional<TPDFTextPosition> TPDFDocumentCaret::Move(TPDFDocument& document, const TPDFDocumentCaret& caret,
                                                         TPDFMovementDirection direction)
{
    const int page = caret.Position.PageIndex;
    const int32_t w = caret.Position.Position.WordIndex;
    const int32_t o = caret.Position.Position.Offset;
    TPDFRecognizedContentPtr content = PDFGetPageContent(document, page);
    if (!content)
        return std::nullopt;
    const int32_t wordCount = static_cast<int32_t>(content->GetWords().size());
    const int line = LineOf(*content, caret.Position.Position);
    const TLines& lines = Lines(*content);
    TPDFRecognizedContentPtr other;
    switch (direction) {
    case mdLeft: {
        if (o > 0)
            return TPDFTextPosition{page, {w, o - 1}};
        // Before the first character of a word, the caret goes to the end of the previous word.
        // Word 1 has none before it, so the search moves to earlier pages.
        if (w >= 2)
            return TPDFTextPosition{page, {w - 1, TPDFSelectionUtils::GetWordEndOffset(*content, w - 1)}};
        const int previous = PageWithText(document, page, -1, other);
        if (previous < 0)
            return std::nullopt;
        return TPDFTextPosition{previous, LineEnd(*Lines(*other).back())};
    }
    case mdRight: {
        // The end of a word is a stop of its own: in a word of 5 characters, offset 4 goes to 5,
        // and only the next move reaches offset 0 of the following word.
        if (o < WordLength(*content, w))
            return TPDFTextPosition{page, {w, o + 1}};
        if (w < wordCount)
            return TPDFTextPosition{page, {w + 1, 0}};
        const int next = PageWithText(document, page, 1, other);
        if (next < 0)
            return std::nullopt;
        return TPDFTextPosition{next, {1, 0}};
    }
    case mdUp:
    case mdDown: {
        if (line < 0)
            return std::nullopt;
        const int target = direction == mdUp ? line - 1 : line + 1;
        if (target >= 0 && target < static_cast<int>(lines.size()))
            return TPDFTextPosition{page, lines[static_cast<size_t>(target)]->GetNearestPosition(caret.StartCoordinates)};
        // Past the first or last line, the move goes on to the nearest line of another page: the
        // last line going up, the first going down. The same aim point is used there, which keeps
        // the caret near its column.
        const int next = PageWithText(document, page, direction == mdUp ? -1 : 1, other);
        if (next < 0)
            return std::nullopt;
        const TPDFTextLine& edge = direction == mdUp ? *Lines(*other).back() : *Lines(*other).front();
        return TPDFTextPosition{next, edge.GetNearestPosition(caret.StartCoordinates)};
    }
    case mdNextWord: {
        if (w < wordCount)
            return TPDFTextPosition{page, {w + 1, 0}};
        const int next = PageWithText(document, page, 1, other);
        if (next >= 0)
            return TPDFTextPosition{next, {1, 0}};
        // With no later word in the document, the caret goes to the end of the current one instead
        // of reporting no target.
        return TPDFTextPosition{page, {w, WordLength(*content, w)}};
    }
    case mdPreviousWord: {
        // Inside a word, the first move goes to its start; only from offset 0 does it reach the
        // word before.
        if (o != 0)
            return TPDFTextPosition{page, {w, 0}};
        if (w > 1)
            return TPDFTextPosition{page, {w - 1, 0}};
        const int previous = PageWithText(document, page, -1, other);
        if (previous < 0)
            return std::nullopt;
        // LineEnd serves only to find the last word of that page; the caret goes to its start.
        return TPDFTextPosition{previous, {LineEnd(*Lines(*other).back()).WordIndex, 0}};
    }
    case mdLineStart:
    case mdLineEnd:
        if (line < 0)
            return std::nullopt;
        return TPDFTextPosition{page, direction == mdLineStart ? LineStart(*lines[static_cast<size_t>(line)])
                                                               : LineEnd(*lines[static_cast<size_t>(line)])};
    case mdDocumentStart: {
        // Starting at -1 makes page 0 the first one tested.
        const int first = PageWithText(document, -1, 1, other);
        return first < 0 ? std::nullopt : std::optional(TPDFTextPosition{first, {1, 0}});
    }
    case mdDocumentEnd: {
        // Starting one past the last page includes the last page in the search.
        const int last = PageWithText(document, document.GetPageCount(), -1, other);
        return last < 0 ? std::nullopt : std::optional(TPDFTextPosition{last, LineEnd(*Lines(*other).back())});
    }
    }
    return std::nullopt;
}

} // namespace quillan
