/*
 * Reads, expands and writes the table that assigns each glyph of a CID-keyed font to a glyph
 * group. Parse returns an array selector for format 0, a range selector for format 3, and null
 * otherwise.
 */
#include "CompactFontGlyphGroup.h"

#include <algorithm>

namespace quillan {

std::unique_ptr<TType1FontCIDGlyphGroupSelector> TType1FontCIDGlyphGroupSelector::Parse(TCompactFontFormatStream& stream,
                                                                                        double offset, int glyphCount)
{
    stream.Seek(offset);
    // A negative count would turn into a huge size in the cast for reserve.
    glyphCount = std::max(glyphCount, 0);
    uint8_t format = stream.ReadByte();
    if (format == 0) {
        auto selector = std::make_unique<TType1FontCIDGlyphGroupArraySelector>();
        selector->FGlyphGroupIndexes.reserve(static_cast<size_t>(glyphCount));
        for (int i = 0; i < glyphCount; ++i)
            selector->FGlyphGroupIndexes.push_back(stream.ReadByte());
        return selector;
    }
    if (format == 3) {
        auto selector = std::make_unique<TType1FontCIDGlyphGroupRangeSelector>();
        selector->FGlyphCount = glyphCount;
        uint16_t count = stream.ReadUShort();
        // Ranges beyond the data would all read as zeros: stop where the data ends.
        for (int i = 0; i < count && stream.GetRemaining() >= 3; ++i) {
            TType1FontCIDGlyphGroupRange range;
            range.First = stream.ReadUShort();
            range.GlyphGroup = stream.ReadByte();
            selector->FRanges.push_back(range);
        }
        // Kept for Write; the expansion below ends the last range at the glyph count instead.
        selector->FSentinel = stream.ReadUShort();
        return selector;
    }
    return nullptr;
}

void TType1FontCIDGlyphGroupArraySelector::Write(TPDFBytesStream& stream) const
{
    // No count is written, so a reader must already know the number of glyphs.
    stream.WriteByte(0);
    for (uint8_t index : FGlyphGroupIndexes)
        stream.WriteByte(index);
}

std::vector<uint8_t> TType1FontCIDGlyphGroupRangeSelector::GetGlyphGroupIndexes() const
{
    std::vector<uint8_t> indexes(static_cast<size_t>(std::max(FGlyphCount, 0)), 0);
    std::vector<TType1FontCIDGlyphGroupRange> ranges = FRanges;
    // Sorting a copy leaves the stored order for Write. Of ranges with the same First, only the
    // last listed covers glyphs: with (0, 1), (5, 2), (5, 3) and 8 glyphs, 0 to 4 get group 1, the
    // second range is empty, and 5 to 7 get group 3. Glyphs before the first range stay in group
    // 0.
    std::stable_sort(ranges.begin(), ranges.end(), [](const auto& a, const auto& b) { return a.First < b.First; });
    for (size_t i = 0; i < ranges.size(); ++i) {
        size_t end = i + 1 < ranges.size() ? ranges[i + 1].First : indexes.size();
        for (size_t glyph = ranges[i].First; glyph < end && glyph < indexes.size(); ++glyph)
            indexes[glyph] = ranges[i].GlyphGroup;
    }
    return indexes;
}

void TType1FontCIDGlyphGroupRangeSelector::Write(TPDFBytesStream& stream) const
{
    stream.WriteByte(3);
    // Counts the ranges held, which can be fewer than the source declared if its data ended early.
    stream.WriteUShort(static_cast<uint16_t>(FRanges.size()));
    for (const TType1FontCIDGlyphGroupRange& range : FRanges) {
        stream.WriteUShort(range.First);
        stream.WriteByte(range.GlyphGroup);
    }
    stream.WriteUShort(FSentinel);
}

} // namespace quillan
