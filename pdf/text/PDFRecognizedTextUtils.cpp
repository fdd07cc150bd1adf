#include "PDFRecognizedTextUtils.h"

#include "PDFTextGeometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quillan {

namespace {

// Covers the control codes below 0x20 and from 0x7F to 0x9F besides white space. CR and LF are
// among them, so GetRangeText must add its line break after EndLine has trimmed.
bool IsTrimmed(char16_t unit)
{
    return unit < 0x20 || (unit >= 0x7F && unit < 0xA0) || TPDFTextUnicode::IsWhiteSpace(unit);
}

std::u16string Trim(std::u16string text)
{
    size_t first = 0, last = text.size();
    while (first < last && IsTrimmed(text[first]))
        ++first;
    // Bounded by first, so a text of nothing but trimmed units ends with first == last and gives
    // an empty string.
    while (last > first && IsTrimmed(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

} // namespace

// ---------------------------------------------------------------------------------------
// TPDFBidiTextBuilder

void TPDFBidiTextBuilder::Append(std::u16string_view text)
{
    if (text.empty())
        text = u" ";
    TBidiCharacterClass cls = TPDFTextUnicode::GetBidiClass(text[0]);
    // Characters the table does not list (ideographs and the like) read left to right.
    if (cls == bccUnknown)
        cls = bccLTR;
    if (FRuns.empty())
        FRuns.emplace_back();
    TRun* run = &FRuns.back();
    // A left-to-right run is written out as its sequences stand, so there they need not be
    // told apart: the text joins the last one whatever its class, unless it turns the run.
    if (!run->Sequences.empty() && (run->Sequences.back().Class == cls || (run->Direction == bccLTR && cls != bccRTL))) {
        std::u16string& stored = run->Sequences.back().Text;
        if (cls == bccRTL)
            stored.append(text.rbegin(), text.rend());
        else
            stored.append(text);
        return;
    }
    if (cls == bccLTR || cls == bccRTL) {
        if (run->Direction == bccUnknown) {
            run->Direction = cls;
        } else if (run->Direction != cls) {
            CloseRun();
            FRuns.emplace_back();
            run = &FRuns.back();
            run->Direction = cls;
        }
    }
    TSequence sequence{cls, {}};
    if (cls == bccRTL)
        sequence.Text.assign(text.rbegin(), text.rend());
    else
        sequence.Text.assign(text);
    run->Sequences.push_back(std::move(sequence));
}

void TPDFBidiTextBuilder::CloseRun()
{
    // Neutral characters at the end of a right-to-left run that left-to-right text follows
    // stand between the two: they stay where they are instead of moving to the run's front.
    TRun& run = FRuns.back();
    if (run.Direction != bccRTL)
        return;
    // For "cba X" on the page, with X left-to-right, the space moves to a run of its own and the
    // line reads "abc X"; left in the run it would give " abcX". The loop stops at a number, which
    // stays in the run.
    TRun tail;
    while (!run.Sequences.empty() && run.Sequences.back().Class == bccOther) {
        tail.Sequences.insert(tail.Sequences.begin(), std::move(run.Sequences.back()));
        run.Sequences.pop_back();
    }
    if (!tail.Sequences.empty())
        FRuns.push_back(std::move(tail));
}

std::u16string TPDFBidiTextBuilder::EndLine()
{
    // A right-to-left run at the line's end keeps its neutrals: they read with it.
    std::u16string line;
    for (const TRun& run : FRuns) {
        if (run.Direction != bccRTL) {
            for (const TSequence& sequence : run.Sequences)
                line += sequence.Text;
            continue;
        }
        // Page order "cba 12 fed" is written from its last sequence to its first, letters reversed
        // and digits kept, as "def 12 abc".
        for (auto sequence = run.Sequences.rbegin(); sequence != run.Sequences.rend(); ++sequence) {
            if (sequence->Class == bccNumeric) {
                line += sequence->Text;
                continue;
            }
            for (auto unit = sequence->Text.rbegin(); unit != sequence->Text.rend(); ++unit)
                line += TPDFTextUnicode::MirrorBracket(*unit);
        }
    }
    FRuns.clear();
    return Trim(std::move(line));
}

// ---------------------------------------------------------------------------------------
// TPDFRecognizedTextUtils

namespace {

// How the next line goes on from this one: nullopt when it starts a line of its own; the
// text between the two when it is the rest of this line's row, parted from it where a sub-
// or superscript in a size close to the line's own made the recogniser start a new line.
std::optional<std::u16string_view> RowContinuation(const TPDFTextLine& line, const TPDFTextLine& next)
{
    const double angle = line.GetAngle();
    if (std::abs(TPDFOrientedRect::NormalizeAngle(next.GetAngle()) - TPDFOrientedRect::NormalizeAngle(angle)) > 1e-3)
        return std::nullopt;
    const TPDFTextFrameBox a = PDFGetTextFrameBox(line.GetBounds(), angle);
    const TPDFTextFrameBox b = PDFGetTextFrameBox(next.GetBounds(), angle);
    const double smaller = std::min(a.Top - a.Bottom, b.Top - b.Bottom);
    const double overlap = std::min(a.Top, b.Top) - std::max(a.Bottom, b.Bottom);
    const double gap = b.Left - a.Right;
    // Farther apart than a line's height, the two are columns of their own.
    if (!(smaller > 0) || overlap < 0.5 * smaller || gap < -0.2 * smaller || gap > std::max(a.Top - a.Bottom, b.Top - b.Bottom))
        return std::nullopt;
    return gap > 0.15 * smaller ? std::u16string_view(u" ") : std::u16string_view();
}

} // namespace

std::u16string TPDFRecognizedTextUtils::GetRangeText(const TPDFTextLineList& lines, const TPDFPageTextRange& range,
                                                     std::u16string_view lineBreak)
{
    TPDFPageTextPosition start, end;
    if (!lines.ResolveRange(range, start, end))
        return {};
    const std::vector<TPDFTextWordPtr>& words = lines.GetWords();
    std::u16string text;
    TPDFBidiTextBuilder builder;
    const std::vector<TPDFTextLinePtr>& all = lines.GetLines();
    for (size_t index = 0; index < all.size(); ++index) {
        const TPDFTextLinePtr& line = all[index];
        for (const TPDFTextWordPartPtr& part : line->GetOrderedParts()) {
            const int32_t word = part->FWordIndex;
            if (word < start.WordIndex || word > end.WordIndex)
                continue;
            const int32_t count = part->GetCharacterCount();
            int32_t from = word == start.WordIndex ? std::max(0, start.Offset - part->FWrapOffset) : 0;
            int32_t to = word == end.WordIndex ? std::min(count, end.Offset - part->FWrapOffset) : count;
            for (int32_t i = from; i < to; ++i)
                builder.Append(part->FCharacters[static_cast<size_t>(i)].Text);
            if (part->FWordEnded && to == count && from < to)
                builder.Append(u" ");
        }
        if (builder.IsLineEmpty())
            continue;
        text += builder.EndLine();
        // A line break follows when the range goes on past the line's last word.
        int32_t last = 0;
        for (const TPDFTextWordPartPtr& part : line->FWordPartList)
            last = std::max(last, part->FWordIndex);
        const int32_t lastLength = last >= 1 && last <= static_cast<int32_t>(words.size())
                                       ? words[static_cast<size_t>(last - 1)]->GetCharacterCount()
                                       : 0;
        if (last >= start.WordIndex && (end.WordIndex > last || (end.WordIndex == last && end.Offset >= lastLength))) {
            const std::optional<std::u16string_view> joint =
                index + 1 < all.size() ? RowContinuation(*line, *all[index + 1]) : std::nullopt;
            text += joint ? *joint : lineBreak;
        }
    }
    return text;
}

std::vector<std::u16string> TPDFRecognizedTextUtils::GetLineTexts(const TPDFTextLineList& lines)
{
    std::vector<std::u16string> texts;
    texts.reserve(lines.GetLines().size());
    // Lines with empty text keep their entry, so an index here matches the index in GetLines.
    for (const TPDFTextLinePtr& line : lines.GetLines())
        texts.push_back(line->GetText());
    return texts;
}

std::u16string TPDFRecognizedTextUtils::GetWordsText(const std::vector<TPDFTextWordPtr>& words, size_t index, size_t count)
{
    TPDFBidiTextBuilder builder;
    for (size_t i = index; i < words.size() && i < index + count; ++i) {
        const std::vector<TPDFTextWordPartPtr>& parts = words[i]->FWordPartList;
        for (size_t p = 0; p < parts.size(); ++p) {
            const TPDFTextWordPartPtr& part = parts[p];
            // The hyphen that split a word across lines is no part of the word.
            size_t shown = part->FCharacters.size();
            // Only parts that another part follows lose their last character: "exam-" and "ple"
            // give "example". The size test keeps the unsigned count from wrapping round on an
            // empty part.
            if (p + 1 < parts.size() && shown > 0)
                --shown;
            for (size_t c = 0; c < shown; ++c) {
                std::u16string text = part->FCharacters[c].Text;
                // Done before Append, so that the class is looked up for the digit that is finally
                // written.
                for (char16_t& unit : text)
                    unit = TPDFTextUnicode::ReplaceArabicDigit(unit);
                builder.Append(text);
            }
            if (part->FWordEnded)
                builder.Append(u" ");
        }
    }
    return builder.EndLine();
}

} // namespace quillan
