#include "PDFTextLayout.h"

#include "PDFRecognizedTextUtils.h"
#include "PDFTextGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillan {
namespace {

struct TLayoutPart {
    TPDFTextFrameBox Box;
    const TPDFTextWordPart* Part = nullptr;
};

// A row keeps the extent of the line that opened it, so that a row cannot grow down the page
// line by line and swallow the rows below.
struct TLayoutRow {
    double Top = 0;
    double Bottom = 0;
    double LowestBottom = 0;
    std::vector<TLayoutPart> Parts;
};

// The lines that run in one direction.
struct TLayoutDirection {
    double Angle = 0;
    std::vector<const TPDFTextLine*> Lines;
    size_t Characters = 0;
};

// Angles are normalised into [0, 2π); lines drawn at one angle agree to far better than this.
constexpr double SameAngleTolerance = 1e-3;

// Lines share a row when their heights overlap by half of the smaller.
constexpr double RowOverlapShare = 0.5;

// Words closer together than this many average characters are written as one piece.
constexpr double PieceGapInCharacters = 3;

// Indentation stops here: a page of tiny type would otherwise fill every row with thousands
// of spaces.
constexpr double MaxColumn = 512;

std::vector<TLayoutDirection> GroupByDirection(const TPDFTextLineList& lines)
{
    std::vector<TLayoutDirection> directions;
    for (const TPDFTextLinePtr& line : lines.GetLines()) {
        if (line->FWordPartList.empty())
            continue;
        const double angle = line->GetAngle();
        auto found = std::find_if(directions.begin(), directions.end(), [angle](const TLayoutDirection& direction) {
            return std::abs(direction.Angle - angle) < SameAngleTolerance;
        });
        if (found == directions.end())
            found = directions.insert(directions.end(), TLayoutDirection{angle, {}, 0});
        found->Lines.push_back(line.Get());
        for (const TPDFTextWordPartPtr& part : line->FWordPartList)
            found->Characters += part->FCharacters.size();
    }
    std::stable_sort(directions.begin(), directions.end(),
                     [](const TLayoutDirection& a, const TLayoutDirection& b) { return a.Characters > b.Characters; });
    return directions;
}

std::vector<TLayoutRow> BuildRows(const TLayoutDirection& direction)
{
    struct TPlacedLine {
        double Top;
        double Bottom;
        const TPDFTextLine* Line;
    };
    std::vector<TPlacedLine> placed;
    for (const TPDFTextLine* line : direction.Lines) {
        const TPDFTextFrameBox box = PDFGetTextFrameBox(line->GetBounds(), direction.Angle);
        placed.push_back({box.Top, box.Bottom, line});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const TPlacedLine& a, const TPlacedLine& b) { return a.Top > b.Top; });

    std::vector<TLayoutRow> rows;
    for (const TPlacedLine& line : placed) {
        bool joins = false;
        if (!rows.empty()) {
            const TLayoutRow& row = rows.back();
            const double overlap = std::min(row.Top, line.Top) - std::max(row.Bottom, line.Bottom);
            joins = overlap >= RowOverlapShare * std::min(row.Top - row.Bottom, line.Top - line.Bottom);
        }
        if (!joins)
            rows.push_back({line.Top, line.Bottom, line.Bottom, {}});
        TLayoutRow& row = rows.back();
        row.LowestBottom = std::min(row.LowestBottom, line.Bottom);
        for (const TPDFTextWordPartPtr& part : line.Line->FWordPartList)
            row.Parts.push_back({PDFGetTextFrameBox(part->FBounds, direction.Angle), part.Get()});
    }
    for (TLayoutRow& row : rows)
        std::stable_sort(row.Parts.begin(), row.Parts.end(),
                         [](const TLayoutPart& a, const TLayoutPart& b) { return a.Box.Left < b.Box.Left; });
    return rows;
}

// A run of nearby words of a row, written in its logical order, and where it starts.
struct TLayoutPiece {
    double Left = 0;
    std::u16string Text;
};

std::vector<TLayoutPiece> SplitIntoPieces(const TLayoutRow& row, double characterWidth)
{
    std::vector<TLayoutPiece> pieces;
    const std::vector<TLayoutPart>& parts = row.Parts;
    for (size_t first = 0; first < parts.size();) {
        TPDFBidiTextBuilder builder;
        double right = parts[first].Box.Right;
        size_t next = first;
        for (;;) {
            for (const TPDFTextCharacter& character : parts[next].Part->FCharacters)
                builder.Append(character.Text);
            ++next;
            if (next == parts.size() || parts[next].Box.Left - right >= PieceGapInCharacters * characterWidth)
                break;
            // Parts of one line that the recogniser did not part by a space (a word and the
            // punctuation after it) stay together unless they stand apart on the page.
            if (parts[next - 1].Part->FWordEnded || parts[next].Box.Left - right > characterWidth / 2)
                builder.Append(u" ");
            right = std::max(right, parts[next].Box.Right);
        }
        std::u16string text = builder.EndLine();
        if (!text.empty())
            pieces.push_back({parts[first].Box.Left, std::move(text)});
        first = next;
    }
    return pieces;
}

// The width of a column of text: the average character, narrowed where a piece would
// otherwise run into the next one on its row (proportional type is wider than average on
// some rows), but never below half the average.
double ColumnWidth(const std::vector<std::vector<TLayoutPiece>>& rows, double averageWidth)
{
    double width = averageWidth;
    for (const std::vector<TLayoutPiece>& pieces : rows)
        for (size_t i = 1; i < pieces.size(); ++i)
            width = std::min(width, (pieces[i].Left - pieces[i - 1].Left) / double(pieces[i - 1].Text.size() + 1));
    return std::max(width, averageWidth / 2);
}

std::u16string WriteRow(const std::vector<TLayoutPiece>& pieces, double origin, double columnWidth)
{
    std::u16string text;
    for (const TLayoutPiece& piece : pieces) {
        size_t column = static_cast<size_t>(std::clamp(std::round((piece.Left - origin) / columnWidth), 0.0, MaxColumn));
        if (!text.empty())
            column = std::max(column, text.size() + 1);
        text.append(column - std::min(column, text.size()), u' ');
        text += piece.Text;
    }
    return text;
}

} // namespace

std::vector<std::u16string> PDFLayoutTextRows(const TPDFTextLineList& lines)
{
    std::vector<std::u16string> out;
    for (const TLayoutDirection& direction : GroupByDirection(lines)) {
        const std::vector<TLayoutRow> rows = BuildRows(direction);
        double origin = std::numeric_limits<double>::max(), width = 0;
        size_t characters = 0;
        for (const TLayoutRow& row : rows)
            for (const TLayoutPart& part : row.Parts) {
                origin = std::min(origin, part.Box.Left);
                width += part.Box.Right - part.Box.Left;
                characters += part.Part->FCharacters.size();
            }
        // One unit where the boxes give no width to go by.
        const double averageWidth = characters > 0 && width / double(characters) > 1 ? width / double(characters) : 1;
        std::vector<std::vector<TLayoutPiece>> pieces;
        for (const TLayoutRow& row : rows)
            pieces.push_back(SplitIntoPieces(row, averageWidth));
        const double columnWidth = ColumnWidth(pieces, averageWidth);
        if (!out.empty())
            out.emplace_back();
        for (size_t i = 0; i < rows.size(); ++i) {
            if (pieces[i].empty())
                continue;
            if (i > 0 && !out.empty() && !out.back().empty() &&
                rows[i - 1].LowestBottom - rows[i].Top > rows[i - 1].Top - rows[i - 1].Bottom)
                out.emplace_back();
            out.push_back(WriteRow(pieces[i], origin, columnWidth));
        }
    }
    return out;
}

} // namespace quillan
