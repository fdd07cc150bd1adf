/*
 * Reorders vertical text blocks in place so that columns read right to left within each tier. The
 * entry point cuts the list into runs of vertical blocks at one angle; each longer run is split
 * into columns, the columns into tiers, and the blocks are moved to match. Positions are compared
 * after turning by minus the angle, where X runs down the column and Y across the page.
 */
#include "PDFVerticalColumns.h"

#include "PDFTextGeometry.h"

#include <algorithm>
#include <iterator>

namespace quillan {
namespace {

// A column: blocks [First, Last) of the run; where it stands across the page (larger is
// further right for upright text) and the extent it covers down the page, in the blocks'
// own frame.
struct TColumn {
    size_t First = 0;
    size_t Last = 0;
    double Across = 0;
    double Start = 0;
    double End = 0;
};

// Normalising lets angles a full turn apart match; beyond that the comparison is exact, without
// tolerance.
bool SameDirection(const TPDFTextBlock& a, const TPDFTextBlock& b)
{
    return a.FVertical && b.FVertical &&
           TPDFOrientedRect::NormalizeAngle(a.FAngle) == TPDFOrientedRect::NormalizeAngle(b.FAngle);
}

// The extent of a block's characters along its direction, in its frame.
void Extend(const TPDFTextBlock& block, TColumn& column, bool first)
{
    // Stopping at the shorter of the two lists keeps both indexes valid.
    for (size_t i = 0; i < block.FCharLocations.size() && i < block.FCharacters.size(); ++i) {
        const double start = PDFRotateTextPoint(block.FCharLocations[i], -block.FAngle).X;
        const double end = start + block.FCharacters[i].Bounds.Width;
        column.Start = first ? start : std::min(column.Start, start);
        column.End = first ? end : std::max(column.End, end);
        first = false;
    }
}

void OrderRun(std::vector<TPDFTextBlock>& blocks, size_t begin, size_t end,
              const std::function<bool(const TPDFTextBlock&, const TPDFTextBlock&)>& sameColumn)
{
    std::vector<TColumn> columns;
    for (size_t i = begin; i < end; ++i) {
        // The empty test comes first, so blocks[i - 1] is never read for the run's first block.
        // Each block is compared with the one drawn just before it.
        if (columns.empty() || !sameColumn(blocks[i - 1], blocks[i])) {
            TColumn column;
            column.First = i;
            column.Across = PDFRotateTextPoint(blocks[i].FLocation, -blocks[i].FAngle).Y;
            Extend(blocks[i], column, true);
            columns.push_back(column);
        } else {
            Extend(blocks[i], columns.back(), false);
        }
        columns.back().Last = i + 1;
    }
    if (columns.size() < 2)
        return;
    std::vector<TColumn> ordered;
    ordered.reserve(columns.size());
    for (size_t first = 0; first < columns.size();) {
        double start = columns[first].Start, stop = columns[first].End;
        size_t last = first + 1;
        // Tiers follow drawing order, and their extent grows with each column. With a tier at
        // 0-100, a column at 120-200 fails (100 > 120) and opens the next; merely touching edges
        // also do.
        while (last < columns.size() && std::min(stop, columns[last].End) > std::max(start, columns[last].Start)) {
            start = std::min(start, columns[last].Start);
            stop = std::max(stop, columns[last].End);
            ++last;
        }
        const size_t from = ordered.size();
        ordered.insert(ordered.end(), columns.begin() + std::ptrdiff_t(first), columns.begin() + std::ptrdiff_t(last));
        // Stable, so columns equally far across keep their drawn order.
        std::stable_sort(ordered.begin() + std::ptrdiff_t(from), ordered.end(),
                         [](const TColumn& a, const TColumn& b) { return a.Across > b.Across; });
        first = last;
    }
    // Column indexes refer to the original positions, so blocks are gathered aside before any slot
    // is overwritten.
    std::vector<TPDFTextBlock> run;
    run.reserve(end - begin);
    for (const TColumn& column : ordered)
        for (size_t i = column.First; i < column.Last; ++i)
            run.push_back(std::move(blocks[i]));
    std::move(run.begin(), run.end(), blocks.begin() + std::ptrdiff_t(begin));
}

} // namespace

void PDFOrderVerticalColumns(std::vector<TPDFTextBlock>& blocks,
                             const std::function<bool(const TPDFTextBlock&, const TPDFTextBlock&)>& sameColumn)
{
    for (size_t begin = 0; begin < blocks.size();) {
        // A block that isn't vertical forms a run of one and stays put.
        size_t end = begin + 1;
        if (blocks[begin].FVertical)
            while (end < blocks.size() && SameDirection(blocks[begin], blocks[end]))
                ++end;
        if (end - begin > 1)
            OrderRun(blocks, begin, end, sameColumn);
        begin = end;
    }
}

} // namespace quillan
