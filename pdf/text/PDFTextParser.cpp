#include "PDFTextParser.h"
#include "pdf/common/PDFUnicode.h"

#include "PDFTextFolding.h"
#include "PDFTextGeometry.h"
#include "PDFTextUnicode.h"
#include "PDFVerticalColumns.h"
#include "pdf/content/interpreter/PDFGraphicsState.h"
#include "pdf/fonts/PDFFont.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <string_view>

namespace quillan {

namespace {

// A sub- or superscript is set at most this many times smaller than its line's text.
constexpr double MinIndexSizeRatio = 1.15;

// A gap between two glyphs wider than this share of the font size is a word space.
constexpr double WordGapEmShare = 0.15;

// A word ends after one of these, not before it, because UpdateFlags tests the previous character:
// "a,b" gives the words "a," and "b".
constexpr std::u16string_view SeparatorCharacters = u",.!#$%^&*()+_=\\{}[];:<>/?|-@\"`";

// A glyph whose text is longer than one unit, such as a ligature, is never a separator.
bool IsSeparatorText(std::u16string_view text)
{
    return text.size() == 1 && SeparatorCharacters.find(text[0]) != std::u16string_view::npos;
}

// Takes the hyphen-minus, the hyphen and the soft hyphen; a dash at the end of a line does not
// carry a word over.
bool IsHyphenText(std::u16string_view text)
{
    return text == u"-" || text == u"\u2010" || text == u"\u00AD";
}

// The combining mark of a spacing accent, 0 for any other text.
char16_t CombiningMarkOf(std::u16string_view text)
{
    if (text.size() != 1)
        return 0;
    switch (text[0]) {
    case u'\u0060': return u'\u0300';
    case u'\u00B4': return u'\u0301';
    case u'\u02C6': return u'\u0302';
    case u'\u02DC': return u'\u0303';
    case u'\u00AF': return u'\u0304';
    case u'\u02D8': return u'\u0306';
    case u'\u02D9': return u'\u0307';
    case u'\u00A8': return u'\u0308';
    case u'\u02DA': return u'\u030A';
    case u'\u02DD': return u'\u030B';
    case u'\u02C7': return u'\u030C';
    case u'\u00B8': return u'\u0327';
    case u'\u02DB': return u'\u0328';
    // A slash drawn over a relation to negate it is its overlay already.
    case u'\u0338': return u'\u0338';
    default: return 0;
    }
}

// An accent drawn on its own over (or under) a letter, as TeX sets accents in formulas and in
// fonts without accented letters, belongs to that letter: the two are made the letter and its
// combining mark. They belong together when they overlap by half the narrower one's width.
bool IsAccentOfTheOther(const TPDFTextCharacter& first, const TPDFTextCharacter& second, double angle)
{
    // Exactly one of the two must be an accent, and the other must have text, or the mark would be
    // left without a letter to stand on.
    const char16_t firstMark = CombiningMarkOf(first.Text), secondMark = CombiningMarkOf(second.Text);
    if ((firstMark == 0) == (secondMark == 0) || (firstMark ? second : first).Text.empty())
        return false;
    // The overlap is measured along the writing direction, so turned text works too. A letter from
    // 10 to 16 and an accent from 12 to 15 overlap by 3, at least half of 3, and belong together;
    // an accent from 15 to 18 overlaps by 1 and does not.
    const TPDFTextFrameBox a = PDFGetTextFrameBox(first.Bounds, angle), b = PDFGetTextFrameBox(second.Bounds, angle);
    const double overlap = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    return overlap >= 0.5 * std::min(first.Bounds.Width, second.Bounds.Width);
}

// Makes each accent and its letter within a word part the letter and its combining mark.
void CombineAccents(std::vector<TPDFTextCharacter>& characters, double angle)
{
    for (size_t i = 0; i + 1 < characters.size(); ++i) {
        TPDFTextCharacter& first = characters[i];
        TPDFTextCharacter& second = characters[i + 1];
        if (!IsAccentOfTheOther(first, second, angle))
            continue;
        const char16_t firstMark = CombiningMarkOf(first.Text), secondMark = CombiningMarkOf(second.Text);
        // The mark follows its letter; an accent drawn first keeps its box and takes the
        // letter's text.
        if (firstMark != 0) {
            // The letter must be copied before its place is overwritten by the mark. Both entries
            // stay, so the character count does not change.
            first.Text = second.Text;
            second.Text = std::u16string(1, firstMark);
        } else {
            second.Text = std::u16string(1, secondMark);
        }
        // The pair is used up. Without this step a slash overlay, which is still a mark after the
        // exchange, could be paired again with the next letter.
        ++i;
    }
}

// Text made of combining marks only.
bool IsMarkText(std::u16string_view text)
{
    // No mark comes before U+0300.
    if (text.empty() || text[0] < 0x300)
        return false;
    for (size_t i = 0; i < text.size();) {
        const TUTF16CodePoint read = PDFReadUTF16(text, i);
        if (!TPDFTextFolding::IsMark(read.Value))
            return false;
        i += read.Units;
    }
    return true;
}

// The limit keeps values in a range where a float still tells whole units apart; NaN and
// infinities fail as well.
bool IsFiniteValue(double value)
{
    return std::isfinite(value) && std::fabs(value) < 1e7;
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFFontData

TPDFFontData::TPDFFontData(TPDFCustomFont* font) : FFont(font), FMapper(font)
{
    if (!font)
        return;
    // Glyphs without a width of their own need a positive one, since IsUsable drops boxes of no
    // width. The negated comparison also catches NaN.
    FMissingWidth = font->GetMissingWidth();
    if (!(FMissingWidth > 1) || !std::isfinite(FMissingWidth))
        FMissingWidth = 1;
    if (auto* type3 = dynamic_cast<TPDFType3Font*>(font)) {
        // The corners may come in either order, so top and bottom are sorted first; a flat box is
        // not taken.
        const TRectF& box = type3->FFontBBox;
        const double top = std::max(box.Top, box.Bottom), bottom = std::min(box.Top, box.Bottom);
        if (top > bottom) {
            FAscent = top;
            FDescent = bottom;
            FHeight = FBBoxHeight = top - bottom;
        }
    } else if (TPDFFontDescriptor* descriptor = font->GetFontDescriptor(); descriptor && font->HasFontDescriptor()) {
        // The descent is negative below the baseline, so the difference is the full height: 750
        // and -250 give 1000.
        FAscent = descriptor->GetActualAscent();
        FDescent = descriptor->GetActualDescent();
        FHeight = FAscent - FDescent;
    }
    // Without usable metrics a glyph is taken as an em high, three quarters of it above the
    // baseline, so that its box can still be compared with its neighbours'.
    if (!(FHeight > 1) || !IsFiniteValue(FHeight)) {
        // The height factor scales glyph units to an em, so its inverse is the em in those units:
        // 0.001 gives 1000, with 750 above the baseline and 250 below.
        const double em = font->GetHeightFactor() != 0 ? 1 / std::fabs(font->GetHeightFactor()) : 1000;
        FAscent = em * 0.75;
        FDescent = -em * 0.25;
        FHeight = em;
    }
}

// The result is in the font's own glyph units; AddBlock scales it to the page. The missing width
// stands in when the lookup finds none or gives a value that is not finite.
double TPDFFontData::GetWidth(uint32_t glyph) const
{
    double width = FMissingWidth;
    if (FFont)
        FFont->TryGetWidth(glyph, width);
    return std::isfinite(width) ? width : FMissingWidth;
}

// ---------------------------------------------------------------------------------------
// Blocks

TPDFTextParser::TPDFTextParser(const TRectF& bounds)
    : FWidth(std::fabs(bounds.Right - bounds.Left)), FHeight(std::fabs(bounds.Top - bounds.Bottom))
{
}

TPDFTextParser::~TPDFTextParser() = default;

// One entry is kept for each font. The blocks hold plain pointers to these entries, which stay
// valid as the map grows because the entries are allocated on their own.
TPDFFontData* TPDFTextParser::GetFontData(TPDFCustomFont* font)
{
    auto found = FFontData.find(font);
    if (found == FFontData.end())
        found = FFontData.emplace(font, std::make_unique<TPDFFontData>(font)).first;
    return found->second.get();
}

void TPDFTextParser::AddBlock(const TPDFStringData& data, const TPDFTextState& textState, double angle, TPointF location,
                              const std::vector<double>& glyphOffsets, double heightFactor, double widthFactor)
{
    auto* font = dynamic_cast<TPDFCustomFont*>(textState.FFont.Get());
    const size_t count = std::min(data.Glyphs.size(), data.CharacterCodes.size());
    if (!font || count == 0 || glyphOffsets.empty())
        return;
    if (FCharacterCount >= MaxCharacterCount) {
        FTruncated = true;
        return;
    }
    if (!IsFiniteValue(location.X) || !IsFiniteValue(location.Y) || !std::isfinite(angle) || !std::isfinite(heightFactor) ||
        !std::isfinite(widthFactor))
        return;
    TPDFFontData* fontData = GetFontData(font);
    // Vertical writing: the glyphs run down the column from their vertical origins.
    auto* vertical = font->GetIsVertical() ? dynamic_cast<TPDFCompositeFont*>(font) : nullptr;

    const double f = widthFactor * textState.FHorizontalScaling / 100;
    const double absoluteSize = textState.GetAbsoluteFontSize();
    const double fontSize = heightFactor * absoluteSize;
    const double e = std::fabs(font->GetHeightFactor()) * fontSize;
    const double glyphFactor = std::fabs(f * font->GetWidthFactor() * absoluteSize);

    TPDFTextBlock block;
    block.FFontData = fontData;
    block.FCharacterSpacing = (vertical ? heightFactor : f) * textState.FCharacterSpacing;
    // A Type 3 font's glyph space has no fixed em: its glyphs can be any number of units wide.
    block.FEmWidth = dynamic_cast<TPDFType3Font*>(font) ? 0 : vertical ? fontSize : std::fabs(f) * absoluteSize;
    block.FLocation = location;
    block.FAngle = angle;
    block.FVertical = vertical != nullptr;
    double descent = fontData->FDescent * e;
    double height = fontData->FHeight * e;
    // The block's direction in vertical writing is a quarter turn clockwise from the text's;
    // across it a column is an em wide, centred on the vertical origins.
    if (vertical) {
        block.FAngle = angle - std::numbers::pi / 2;
        height = fontSize;
        descent = -fontSize / 2;
    }
    if (!IsFiniteValue(descent) || !IsFiniteValue(height))
        return;
    block.FFontDescent = static_cast<float>(descent);
    block.FFontHeight = static_cast<float>(height);
    block.FFontSize = fontSize;

    const size_t limit = std::min(count, MaxCharacterCount - FCharacterCount);
    if (limit < count)
        FTruncated = true;
    block.FCharacters.reserve(limit);
    block.FCharLocations.reserve(limit);
    const double c = std::cos(block.FAngle), s = std::sin(block.FAngle);
    for (size_t j = 0; j < limit; ++j) {
        const double offset = j < glyphOffsets.size() ? glyphOffsets[j] : glyphOffsets.back();
        const double glyphWidth = glyphFactor * fontData->GetWidth(data.Glyphs[j]);
        // Along the text direction, and from the start point up to the top edge and across. A
        // glyph with a negative width (Type 3 fonts allow them) moves the pen backwards but is
        // still drawn forwards from its origin.
        double width = std::fabs(glyphWidth), up = height + descent, across = height;
        if (vertical) {
            // A glyph's cell runs down by its vertical displacement; across, the glyph stands
            // where its position vector puts it, on the column's right of its vertical origin
            // by what is left of its width.
            const TPDFVerticalMetrics metrics = vertical->GetVerticalMetrics(data.Glyphs[j]);
            width = std::fabs(metrics.Advance) * 0.001 * fontSize;
            up = glyphWidth - glyphFactor * metrics.OriginX;
            across = glyphWidth;
        }
        if (!IsFiniteValue(offset) || !IsFiniteValue(width) || !IsFiniteValue(up))
            continue;
        TPointF start{static_cast<float>(location.X + offset * c), static_cast<float>(location.Y + offset * s)};
        TPointF turned = PDFRotateTextPoint(start, -block.FAngle);
        TPointF topLeft = PDFRotateTextPoint({turned.X, static_cast<float>(turned.Y + up)}, block.FAngle);
        TPDFTextCharacter character;
        character.Bounds = TPDFOrientedRect(static_cast<float>(block.FAngle), topLeft.X, topLeft.Y, static_cast<float>(width),
                                            static_cast<float>(across));
        character.FontSize = static_cast<float>(fontSize);
        if (const std::u16string* text = fontData->FMapper.GetText(data.CharacterCodes[j], data.Glyphs[j]))
            character.Text = *text;
        else
            block.FWithoutText.push_back(block.FCharacters.size());
        block.FCharacters.push_back(std::move(character));
        block.FCharLocations.push_back(start);
    }
    if (block.FCharacters.empty())
        return;
    block.FNormalizedAngle = TPDFOrientedRect::NormalizeAngle(block.FAngle);
    block.FTurnedLocation = PDFRotateTextPoint(block.FLocation, -block.FAngle);
    FCharacterCount += block.FCharacters.size();
    FBlocks.push_back(std::move(block));
}

void TPDFTextParser::ReplaceText(size_t firstBlock, std::u16string text)
{
    if (firstBlock >= FBlocks.size())
        return;
    size_t dropped = 0;
    for (size_t i = firstBlock; i < FBlocks.size(); ++i)
        dropped += FBlocks[i].FCharacters.size();
    if (text.empty()) {
        FBlocks.resize(firstBlock);
    } else {
        // Blocks are only added with characters, so the first has one to carry the text.
        TPDFTextBlock& block = FBlocks[firstBlock];
        TPDFTextCharacter& character = block.FCharacters.front();
        const TPointF first = block.FCharLocations.front(), last = block.FCharLocations.back();
        const double reach = (double(last.X) - first.X) * std::cos(block.FAngle) +
                             (double(last.Y) - first.Y) * std::sin(block.FAngle) + block.FCharacters.back().Bounds.Width;
        if (IsFiniteValue(reach) && reach > character.Bounds.Width)
            character.Bounds.Width = static_cast<float>(reach);
        character.Text = std::move(text);
        block.FCharacters.resize(1);
        block.FCharLocations.resize(1);
        block.FWithoutText.clear();
        FBlocks.resize(firstBlock + 1);
        --dropped;
    }
    FCharacterCount -= dropped;
}

// ---------------------------------------------------------------------------------------
// Walking the characters

const TPDFTextCharacter& TPDFTextParser::Current() const
{
    // Valid only while the walk is not finished, as the block index then lies past the end.
    return FBlocks[FState.FBlockIndex].FCharacters[FState.FCharIndex];
}

const TPDFTextCharacter& TPDFTextParser::Previous() const
{
    return FBlocks[FState.FPreviousBlockIndex].FCharacters[FState.FPreviousCharIndex];
}

// Puts the cursor on the first character. The flags stay at their initial values, for there is no
// earlier character to compare with.
void TPDFTextParser::Start()
{
    FState = TPDFTextParserState();
    while (FState.FBlockIndex < FBlocks.size() && FBlocks[FState.FBlockIndex].FCharacters.empty())
        ++FState.FBlockIndex;
    FState.FIsFinished = FState.FBlockIndex >= FBlocks.size();
}

void TPDFTextParser::MoveNext()
{
    if (FState.FIsFinished)
        return;
    // The old position must be saved before the cursor moves, because UpdateFlags compares the
    // two.
    FState.FPreviousBlockIndex = FState.FBlockIndex;
    FState.FPreviousCharIndex = FState.FCharIndex;
    FState.FHasPrevious = true;
    if (++FState.FCharIndex >= FBlocks[FState.FBlockIndex].FCharacters.size()) {
        FState.FCharIndex = 0;
        do
            ++FState.FBlockIndex;
        while (FState.FBlockIndex < FBlocks.size() && FBlocks[FState.FBlockIndex].FCharacters.empty());
    }
    if (FState.FBlockIndex >= FBlocks.size()) {
        FState.FIsFinished = true;
        // Clears the flags of the last border, so that a finished walk does not also report a line
        // start or a wrap.
        FState.FIsLineStart = FState.FIsSpace = FState.FIsSeparator = FState.FIsWrap = FState.FIsCJKWord = false;
        return;
    }
    UpdateFlags();
}

void TPDFTextParser::UpdateFlags()
{
    const TPDFTextCharacter& current = Current();
    const TPDFTextCharacter& previous = Previous();
    const TPDFTextBlock& currentBlock = FBlocks[FState.FBlockIndex];
    const TPDFTextBlock& previousBlock = FBlocks[FState.FPreviousBlockIndex];
    FState.FIsRTL = TPDFTextUnicode::ContainsRTL(current.Text) || TPDFTextUnicode::ContainsRTL(previous.Text);
    // An ideograph is a word of its own, whichever side of it the walk stands on.
    FState.FIsCJKWord = TPDFTextUnicode::ContainsCJK(current.Text) || TPDFTextUnicode::ContainsCJK(previous.Text);
    FState.FIsLineStart = false;
    if (FState.FBlockIndex != FState.FPreviousBlockIndex)
        FState.FIsLineStart = currentBlock.FNormalizedAngle != previousBlock.FNormalizedAngle ||
                              IsNewLine(previousBlock, currentBlock);
    FState.FIsSpace = FState.FIsLineStart || (current.Text.size() == 1 && TPDFTextUnicode::IsWhiteSpace(current.Text[0])) ||
                      IsGap();
    FState.FIsSeparator = IsSeparatorText(previous.Text);
    FState.FIsWrap = false;
    if (FState.FIsLineStart && IsHyphenText(LastTextOf(previousBlock, FState.FPreviousCharIndex).Text)) {
        const float previousY = previousBlock.FTurnedLocation.Y;
        const float currentY = PDFRotateTextPoint(currentBlock.FLocation, -previousBlock.FAngle).Y;
        FState.FIsWrap = currentY <= previousY;
    }
}

const TPDFTextCharacter& TPDFTextParser::LastTextOf(const TPDFTextBlock& block, size_t index) const
{
    size_t last = std::min(index, block.FCharacters.size() - 1);
    while (last > 0 && TPDFTextUnicode::IsSpaceText(block.FCharacters[last].Text))
        --last;
    return block.FCharacters[last];
}

void TPDFTextParser::SkipTrailingSpaces()
{
    if (FState.FIsFinished || FState.FIsLineStart || !FState.FIsSpace)
        return;
    const TPDFTextBlock& block = FBlocks[FState.FBlockIndex];
    for (size_t i = FState.FCharIndex; i < block.FCharacters.size(); ++i)
        if (!TPDFTextUnicode::IsSpaceText(block.FCharacters[i].Text))
            return;
    const size_t blockIndex = FState.FBlockIndex;
    while (!FState.FIsFinished && FState.FBlockIndex == blockIndex)
        MoveNext();
    // Past the spaces a new word starts in any case.
    FState.FIsSpace = true;
}

bool TPDFTextParser::IsNewLine(const TPDFTextBlock& previous, const TPDFTextBlock& current) const
{
    const TPointF a = previous.FTurnedLocation;
    const TPointF b = current.FTurnedLocation;
    const double smaller = std::min(previous.FFontHeight, current.FFontHeight);
    if (std::fabs(double(a.Y) - b.Y) <= 0.3 * smaller)
        return false;
    // A sub- or superscript: a block clearly smaller than its neighbour that still overlaps
    // its height stays on the neighbour's line.
    const bool previousIsRow = previous.FFontHeight >= current.FFontHeight;
    const TPDFTextBlock& row = previousIsRow ? previous : current;
    const TPDFTextBlock& index = previousIsRow ? current : previous;
    if (!(index.FFontHeight > 0) || row.FFontHeight / index.FFontHeight <= 1.3)
        return true;
    // An index is set in a smaller size. Fonts of one size can differ this much in height by
    // their metrics alone, and a line that starts in such a font below one that ended in
    // another is no index of it.
    if (!(index.FFontSize > 0) || row.FFontSize / index.FFontSize < MinIndexSizeRatio)
        return true;
    const double rowTop = (previousIsRow ? a.Y : b.Y) + row.FFontDescent + row.FFontHeight;
    const double indexTop = (previousIsRow ? b.Y : a.Y) + index.FFontDescent + index.FFontHeight;
    const double overlap = std::min(rowTop, indexTop) - std::max(rowTop - row.FFontHeight, indexTop - index.FFontHeight);
    return overlap < 0.35 * index.FFontHeight;
}

bool TPDFTextParser::IsGap() const
{
    const TPDFTextBlock& previousBlock = FBlocks[FState.FPreviousBlockIndex];
    const TPDFTextBlock& currentBlock = FBlocks[FState.FBlockIndex];
    const TPDFTextCharacter& previous = Previous();
    const TPDFTextCharacter& current = Current();
    // A combining mark belongs to the letter before it wherever it was placed.
    if (IsMarkText(current.Text))
        return false;
    // An accent and the letter it stands over are one word however far back the pen moved.
    if (previousBlock.FNormalizedAngle == currentBlock.FNormalizedAngle &&
        IsAccentOfTheOther(previous, current, previousBlock.FAngle))
        return false;
    const double previousWidth = previous.Bounds.Width, currentWidth = current.Bounds.Width;
    double w = (currentWidth + previousWidth) * 0.3 / 2;
    // Between wide letters (m, M, W) the share of their widths exceeds a tight word space of
    // justified text; no letter gap of a font reaches 0.15 em (the thin space set after an
    // operator name in mathematics, a sixth of an em, is a word space), so such a gap always
    // parts two words.
    if (IsFiniteValue(previousBlock.FEmWidth) && previousBlock.FEmWidth > 0)
        w = std::min(w, WordGapEmShare * previousBlock.FEmWidth);
    const TPointF p = previousBlock.FCharLocations[FState.FPreviousCharIndex];
    const TPointF q = currentBlock.FCharLocations[FState.FCharIndex];
    const double angle = previousBlock.FAngle;
    double gap = 0;
    if (FState.FIsRTL) {
        // Right-to-left text may be drawn either way round: the gap is the free space between
        // the two boxes, on whichever side the new one lies.
        const double pLeft = PDFRotateTextPoint(p, -angle).X, qLeft = PDFRotateTextPoint(q, -angle).X;
        gap = std::max(qLeft - (pLeft + previousWidth), pLeft - (qLeft + currentWidth));
        return gap > w;
    }
    const TPDFTextDirection direction = PDFGetTextDirection(angle);
    const double distance = (double(q.X) - p.X) * direction.Cos + (double(q.Y) - p.Y) * direction.Sin;
    gap = distance - previousWidth;
    bool space = gap < -0.1 ? std::fabs(gap) > previousWidth + w : gap > w;
    if (space && previousBlock.FCharacterSpacing != 0)
        space = std::fabs(gap / previousBlock.FCharacterSpacing) > 1.3;
    return space;
}

// ---------------------------------------------------------------------------------------
// Words and lines

bool TPDFTextParser::IsUsable(const TPDFTextCharacter& character) const
{
    // Combining marks (Thai vowels and tones, Devanagari signs, accents) are often drawn
    // without an advance of their own, over the letter before them.
    const bool mark = character.Bounds.Width == 0 && IsMarkText(character.Text);
    if (!(character.Bounds.Width > 0 || mark) || !(character.Bounds.Height > 0))
        return false;
    // The axis-aligned box of the turned rectangle must meet the page.
    const TPDFTextDirection direction = PDFGetTextDirection(character.Bounds.Angle);
    const double c = direction.Cos, s = direction.Sin;
    const double x0 = character.Bounds.Left, y0 = character.Bounds.Top;
    const double wx = character.Bounds.Width * c, wy = character.Bounds.Width * s;
    // The left edge runs downwards: a quarter turn clockwise from the top edge.
    const double hx = character.Bounds.Height * s, hy = -character.Bounds.Height * c;
    const double xs[4] = {x0, x0 + wx, x0 + hx, x0 + wx + hx};
    const double ys[4] = {y0, y0 + wy, y0 + hy, y0 + wy + hy};
    const double left = *std::min_element(xs, xs + 4), right = *std::max_element(xs, xs + 4);
    const double bottom = *std::min_element(ys, ys + 4), top = *std::max_element(ys, ys + 4);
    return (right > left || mark) && top > bottom && right >= 0 && left <= FWidth && top >= 0 && bottom <= FHeight;
}

TPDFTextWordPtr TPDFTextParser::BuildWord(double lineXOffset)
{
    std::vector<TPDFTextWordPartPtr> parts;
    int32_t wrapOffset = 0;
    // The part's characters gather in one vector kept across words, so that each part
    // allocates its own once, at its size.
    std::vector<TPDFTextCharacter>& characters = FPartCharacters;
    while (true) {
        auto part = MakePDF<TPDFTextWordPart>();
        part->FWrapOffset = wrapOffset;
        characters.clear();
        bool first = true;
        double minX = 0, maxX = 0, minY = 0, maxY = 0, angle = 0;
        bool rtl = false;
        while (!FState.FIsFinished) {
            const TPDFTextBlock& block = FBlocks[FState.FBlockIndex];
            const TPDFTextCharacter& character = block.FCharacters[FState.FCharIndex];
            if (!TPDFTextUnicode::IsSpaceText(character.Text)) {
                const double y = block.FTurnedLocation.Y;
                const double x = PDFRotateTextPoint(block.FCharLocations[FState.FCharIndex], -block.FAngle).X;
                const double low = y + block.FFontDescent, high = low + block.FFontHeight;
                if (first) {
                    minX = maxX = x;
                    minY = low;
                    maxY = high;
                    angle = block.FAngle;
                    first = false;
                } else {
                    minY = std::min(minY, low);
                    maxY = std::max(maxY, high);
                }
                if (IsUsable(character)) {
                    characters.push_back(character);
                    maxX = std::max(maxX, x + character.Bounds.Width);
                    minX = std::min(minX, x);
                    rtl = rtl || TPDFTextUnicode::ContainsRTL(character.Text);
                }
            }
            MoveNext();
            if (FState.FIsSpace || FState.FIsSeparator || FState.FIsFinished || FState.FIsCJKWord)
                break;
        }
        // Spaces that end a string ("exam- ") stand before the line's end: the walk goes on
        // to the next string, so that a word hyphenated before them still continues there.
        SkipTrailingSpaces();
        bool hasText = false;
        for (const TPDFTextCharacter& character : characters)
            hasText = hasText || !character.Text.empty();
        if (!hasText) {
            if (parts.empty())
                return nullptr;
            parts.back()->FWordEnded = true;
            break;
        }
        CombineAccents(characters, angle);
        // Right-to-left letters drawn from right to left are put in page order, as the text
        // builder expects them.
        if (rtl)
            std::stable_sort(characters.begin(), characters.end(), [angle](const auto& a, const auto& b) {
                return PDFRotateTextPoint({a.Bounds.Left, a.Bounds.Top}, -angle).X <
                       PDFRotateTextPoint({b.Bounds.Left, b.Bounds.Top}, -angle).X;
            });
        part->FCharacters.assign(std::make_move_iterator(characters.begin()), std::make_move_iterator(characters.end()));
        const TPointF topLeft = PDFRotateTextPoint({float(minX), float(maxY)}, angle);
        part->FBounds = TPDFOrientedRect(float(angle), topLeft.X, topLeft.Y, float(maxX - minX), float(maxY - minY));
        const bool wrap = FState.FIsWrap && minX >= lineXOffset;
        part->FWordEnded = !wrap && (FState.FIsSpace || FState.FIsFinished);
        const int32_t count = part->GetCharacterCount();
        parts.push_back(std::move(part));
        if (wrap && count > 1 && !FState.FIsFinished) {
            wrapOffset += count;
            continue;
        }
        if (wrap)
            parts.back()->FWordEnded = true;
        break;
    }
    auto word = MakePDF<TPDFTextWord>();
    word->FWordPartList = std::move(parts);
    word->FBounds = word->FWordPartList.front()->FBounds;
    return word;
}

bool TPDFTextParser::IsDuplicate(const TPDFTextWord& word, const std::vector<TPDFTextWordPtr>& lineWords,
                                 const std::vector<TPDFOrientedRect>& lineBoxes) const
{
    const size_t first = lineWords.size() > MaxDuplicateCheckWords ? lineWords.size() - MaxDuplicateCheckWords : 0;
    const TPDFOrientedRect& box = word.FWordPartList.front()->FBounds;
    for (size_t i = first; i < lineWords.size(); ++i) {
        // The boxes first, from a list of their own: words of a line rarely overlap, and the
        // words' parts and texts cost more to reach.
        if (!box.Overlaps(lineBoxes[i]))
            continue;
        const TPDFTextWord& other = *lineWords[i];
        if (other.FWordPartList.size() != word.FWordPartList.size())
            continue;
        bool overlapping = true;
        for (size_t p = 1; p < word.FWordPartList.size() && overlapping; ++p)
            overlapping = word.FWordPartList[p]->FBounds.Overlaps(other.FWordPartList[p]->FBounds);
        if (overlapping && other.GetCharacterCount() == word.GetCharacterCount() && other.GetText() == word.GetText())
            return true;
    }
    return false;
}

void TPDFTextParser::DropCharactersWithoutText()
{
    for (TPDFTextBlock& block : FBlocks) {
        if (block.FWithoutText.empty())
            continue;
        size_t kept = 0, next = 0;
        for (size_t i = 0; i < block.FCharacters.size(); ++i) {
            if (next < block.FWithoutText.size() && block.FWithoutText[next] == i) {
                ++next;
                continue;
            }
            if (kept != i) {
                block.FCharacters[kept] = std::move(block.FCharacters[i]);
                block.FCharLocations[kept] = block.FCharLocations[i];
            }
            ++kept;
        }
        block.FCharacters.resize(kept);
        block.FCharLocations.resize(kept);
        block.FWithoutText.clear();
    }
}

void TPDFTextParser::Parse(TPDFTextLineList& lines)
{
    DropCharactersWithoutText();
    PDFOrderVerticalColumns(FBlocks, [this](const TPDFTextBlock& previous, const TPDFTextBlock& current) {
        return !IsNewLine(previous, current);
    });
    Start();
    if (FState.FIsFinished)
        return;
    int32_t wordNumber = 0;
    // The right edge of the line's words so far, in their turned frame: a hyphenated part
    // must lie right of it to be the line's last word. Each line starts it afresh, since the
    // lines above say nothing about where this one ends.
    constexpr double LineStart = -std::numeric_limits<double>::infinity();
    double lineXOffset = LineStart;
    std::vector<TPDFTextWordPtr> lineWords;
    // The bounds of each line word's first part, in the order of lineWords.
    std::vector<TPDFOrientedRect> lineBoxes;
    std::vector<TPDFTextWordPartPtr> carriedParts;

    auto closeLine = [&] {
        if (lineWords.empty() && carriedParts.empty())
            return;
        auto line = MakePDF<TPDFTextLine>();
        const double angle = !lineWords.empty() ? lineWords.front()->FWordPartList.front()->FBounds.Angle
                                                : carriedParts.front()->FBounds.Angle;
        std::stable_sort(lineWords.begin(), lineWords.end(), [angle](const TPDFTextWordPtr& a, const TPDFTextWordPtr& b) {
            return PDFGetTextFrameBox(a->FWordPartList.front()->FBounds, angle).Left <
                   PDFGetTextFrameBox(b->FWordPartList.front()->FBounds, angle).Left;
        });
        line->FWordPartList = carriedParts;
        for (const TPDFTextWordPtr& word : lineWords) {
            word->FIndex = ++wordNumber;
            for (const TPDFTextWordPartPtr& part : word->FWordPartList)
                part->FWordIndex = word->FIndex;
            line->FWordPartList.push_back(word->FWordPartList.front());
        }
        line->FWordList = std::move(lineWords);
        line->UpdateBounds();
        lines.Add(line);
        lineWords.clear();
        lineBoxes.clear();
        carriedParts.clear();
    };

    while (true) {
        TPDFTextWordPtr word = BuildWord(lineXOffset);
        if (word && IsDuplicate(*word, lineWords, lineBoxes))
            word = nullptr;
        if (word) {
            // The line, and after it the page's lines, keep the word alive.
            const TPDFTextWord& added = *word;
            lineBoxes.push_back(added.FWordPartList.front()->FBounds);
            lineWords.push_back(std::move(word));
            const TPDFTextWordPart& first = *added.FWordPartList.front();
            lineXOffset = std::max(lineXOffset, PDFGetTextFrameBox(first.FBounds, first.FBounds.Angle).Right);
            const size_t partCount = added.FWordPartList.size();
            if (partCount >= 2) {
                closeLine();
                for (size_t i = 1; i + 1 < partCount; ++i) {
                    carriedParts = {added.FWordPartList[i]};
                    closeLine();
                }
                const TPDFTextWordPart& last = *added.FWordPartList.back();
                carriedParts = {added.FWordPartList.back()};
                lineXOffset = PDFGetTextFrameBox(last.FBounds, last.FBounds.Angle).Right;
            }
        }
        if (FState.FIsLineStart || FState.FIsFinished) {
            closeLine();
            if (FState.FIsFinished)
                break;
            lineXOffset = LineStart;
        }
    }
}

} // namespace quillan
