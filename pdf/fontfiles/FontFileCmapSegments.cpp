/*
 * Reads, writes and queries subtables made of 16-bit code segments, and builds platform 3 ones
 * from other subtables. Parallel arrays describe the segments, so one index means the same segment
 * in all of them. Every lookup picks a segment and hands it to MapSegment, which turns the code
 * into a glyph. Range offsets depend on a segment's position and on the number of segments, so
 * they go stale when segments are added or removed; Validate recomputes them when it changes the
 * list.
 */
#include "FontFileCmapSegments.h"

#include "FontFileEncodings.h"
#include "FontFileTable.h"

#include <algorithm>
#include <numeric>
#include <type_traits>

namespace quillan {

namespace {

// A subtable's length is 16-bit: 16 header bytes and 8 bytes per segment leave room for
// this many segments.
constexpr size_t MaxSegments = (0xFFFF - 16) / 8;
// Codes of the symbol area that Microsoft symbol fonts map byte codes to.
constexpr uint32_t SymbolAreaStart = 0xF000;

} // namespace

uint32_t TFontFileCMapSegmentMappingRecord::GetSize() const
{
    return 16 + 8 * static_cast<uint32_t>(FSegCount) + 2 * static_cast<uint32_t>(FGlyphIdArray.size());
}

void TFontFileCMapSegmentMappingRecord::AddSegment(uint16_t start, uint16_t end, int16_t delta, uint16_t rangeOffset)
{
    FSortedSegments = false;
    FStartCode.push_back(start);
    FEndCode.push_back(end);
    FIdDelta.push_back(delta);
    FIdRangeOffset.push_back(rangeOffset);
    FSegCount = static_cast<uint16_t>(FEndCode.size());
}

void TFontFileCMapSegmentMappingRecord::Read(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t start = reader.GetPosition();
    const int64_t declaredEnd = ReadHeader(reader, tableEnd);
    const int64_t segCount = reader.ReadUShort() / 2;
    // Large subtables overflow the 16-bit length; the segment arrays then run on regardless.
    const int64_t arraysEnd = start + 16 + 8 * segCount;
    const int64_t end = declaredEnd < arraysEnd ? tableEnd : declaredEnd;
    // A segment is kept only if its entry in the last array, the range offsets, is there. With
    // segCount 4 and 44 bytes, (44 - 16 - 24) / 2 gives 2 segments. Data cut like this ends before
    // the glyph array, which stays empty, so non-zero range offsets map to 0 whatever FSegCount
    // is.
    const int64_t complete = std::clamp<int64_t>((end - start - 16 - 6 * segCount) / 2, 0, segCount);
    // The arrays are spaced by the stored count even when fewer entries are kept, so the reader is
    // positioned anew for each one.
    auto readArray = [&](int64_t offset, auto& values) {
        reader.SetPosition(start + offset);
        values.resize(static_cast<size_t>(complete));
        for (auto& value : values)
            value = static_cast<std::remove_reference_t<decltype(value)>>(reader.ReadUShort());
    };
    readArray(14, FEndCode);
    readArray(16 + 2 * segCount, FStartCode);
    readArray(16 + 4 * segCount, FIdDelta);
    readArray(16 + 6 * segCount, FIdRangeOffset);
    FSegCount = static_cast<uint16_t>(complete);
    FGlyphIdArray.clear();
    reader.SetPosition(arraysEnd);
    const int64_t glyphCount = std::max<int64_t>(0, (std::min(end, tableEnd) - arraysEnd) / 2);
    FGlyphIdArray.reserve(static_cast<size_t>(glyphCount));
    for (int64_t i = 0; i < glyphCount; ++i)
        FGlyphIdArray.push_back(reader.ReadUShort());
    // Each start must lie above the previous end: [1, 5] followed by [5, 9] already leaves the
    // flag false, and MapCode then scans in table order.
    FSortedSegments = true;
    for (size_t i = 0; i < FSegCount && FSortedSegments; ++i)
        FSortedSegments = FStartCode[i] <= FEndCode[i] && (i == 0 || FStartCode[i] > FEndCode[i - 1]);
}

void TFontFileCMapSegmentMappingRecord::Write(TPDFBytesStream& stream) const
{
    WriteHeader(stream);
    const uint16_t segCountX2 = static_cast<uint16_t>(2 * FSegCount);
    // An empty record gets 0, since a shifted 2 would exceed segCountX2 and make the subtraction
    // below wrap. With 5 segments and a logarithm of 2 the four fields are 10, 8, 2 and 2.
    const uint16_t searchRange = FSegCount == 0 ? 0 : static_cast<uint16_t>(2 << FontFileLog2(FSegCount));
    stream.WriteUShort(segCountX2);
    stream.WriteUShort(searchRange);
    stream.WriteUShort(FontFileLog2(FSegCount));
    stream.WriteUShort(static_cast<uint16_t>(segCountX2 - searchRange));
    for (uint16_t code : FEndCode)
        stream.WriteUShort(code);
    stream.WriteUShort(0); // reserved pad
    for (uint16_t code : FStartCode)
        stream.WriteUShort(code);
    for (int16_t delta : FIdDelta)
        stream.WriteShort(delta);
    for (uint16_t offset : FIdRangeOffset)
        stream.WriteUShort(offset);
    for (uint16_t glyph : FGlyphIdArray)
        stream.WriteUShort(glyph);
}

// The caller makes sure that the code lies in the segment. Sums are modulo 65536: code 0x41 with
// delta -29 gives glyph 36, and 0xFFFF with the closing segment's delta 1 gives 0.
uint16_t TFontFileCMapSegmentMappingRecord::MapSegment(size_t segment, uint32_t code) const
{
    const uint16_t delta = static_cast<uint16_t>(FIdDelta[segment]);
    if (FIdRangeOffset[segment] == 0)
        return static_cast<uint16_t>(code + delta);
    // The offset counts bytes from the segment's own range-offset entry, and the glyph array
    // starts after the last entry, so the entries in between are subtracted. With two segments,
    // offset 4 in segment 0 gives 2 + 0 + 0 - 2 = 0 for the start code, the first glyph.
    const int64_t index = FIdRangeOffset[segment] / 2 + (static_cast<int64_t>(code) - FStartCode[segment]) +
                          static_cast<int64_t>(segment) - FSegCount;
    if (index < 0 || index >= static_cast<int64_t>(FGlyphIdArray.size()))
        return 0;
    const uint16_t glyph = FGlyphIdArray[static_cast<size_t>(index)];
    // Entry 0 means no glyph and must stay 0; adding the delta would turn it into a real glyph
    // number.
    return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + delta);
}

uint16_t TFontFileCMapSegmentMappingRecord::MapCode(uint32_t code) const
{
    if (FSortedSegments) {
        // The first segment ending at or after the code is the only one that can hold it.
        const auto last = FEndCode.begin() + FSegCount;
        const auto found = std::lower_bound(FEndCode.begin(), last, code,
                                            [](uint16_t end, uint32_t value) { return end < value; });
        const size_t i = size_t(found - FEndCode.begin());
        // A code in a gap finds the segment after the gap, hence the check of the start code. A
        // code above 0xFFFF finds none, so that test must come before FStartCode is read.
        return found != last && FStartCode[i] <= code ? MapSegment(i, code) : 0;
    }
    for (size_t i = 0; i < FSegCount; ++i) {
        if (FEndCode[i] >= code && FStartCode[i] <= code)
            return MapSegment(i, code);
    }
    return 0;
}

void TFontFileCMapSegmentMappingRecord::UpdateEncoding(TFontFileByteEncoding& encoding) const
{
    const bool symbol = IsMicrosoftSymbol();
    for (size_t i = 0; i < FSegCount; ++i) {
        // A symbol segment from 0xF020 to 0xF0FF stands for bytes 0x20 to 0xFF. The shift is
        // chosen for each segment, so segments below 0xF000 keep their own codes.
        const uint32_t shift = symbol && FStartCode[i] >= SymbolAreaStart ? SymbolAreaStart : 0;
        const uint32_t start = FStartCode[i] - shift;
        // A reversed segment must be skipped before the subtraction below: an end under the shift
        // would wrap to a huge value, be cut to 255 and fill entries the segment does not hold.
        if (start >= encoding.size() || FEndCode[i] < FStartCode[i])
            continue;
        const uint32_t end = std::min<uint32_t>(FEndCode[i] - shift, encoding.size() - 1);
        for (uint32_t code = start; code <= end; ++code) {
            // Filled entries stay, so earlier subtables and segments win; a segment that yields 0
            // leaves the entry to later ones.
            if (encoding[code] == 0)
                encoding[code] = MapSegment(i, code + shift);
        }
    }
}

// Works on a copy of the segments and leaves the members alone until it is known that something
// changed.
bool TFontFileCMapSegmentMappingRecord::Validate()
{
    struct TSegment {
        uint16_t Start;
        uint16_t End;
        int16_t Delta;
        uint16_t RangeOffset;
        // Glyph-array index of the start code, for segments that use the array.
        int64_t First;
    };
    bool changed = false;
    std::vector<TSegment> segments;
    segments.reserve(FSegCount);
    for (size_t i = 0; i < FSegCount; ++i) {
        if (FStartCode[i] > FEndCode[i]) {
            changed = true;
            continue;
        }
        // Computed now, as MapSegment does for the start code, because the steps below change the
        // position and count it depends on.
        const int64_t first = FIdRangeOffset[i] / 2 + static_cast<int64_t>(i) - FSegCount;
        segments.push_back({FStartCode[i], FEndCode[i], FIdDelta[i], FIdRangeOffset[i], first});
    }
    auto byEnd = [](const TSegment& a, const TSegment& b) { return a.End < b.End; };
    if (!std::is_sorted(segments.begin(), segments.end(), byEnd)) {
        std::stable_sort(segments.begin(), segments.end(), [](const TSegment& a, const TSegment& b) {
            return std::tie(a.End, a.Start, a.Delta, a.RangeOffset) < std::tie(b.End, b.Start, b.Delta, b.RangeOffset);
        });
        changed = true;
    }
    std::vector<TSegment> result;
    for (TSegment segment : segments) {
        if (!result.empty() && segment.Start <= result.back().End) {
            changed = true;
            if (segment.End <= result.back().End)
                continue;
            // The end is above the previous one here, so adding 1 cannot pass 0xFFFF. First skips
            // the codes cut off: after [10, 20], a segment [15, 30] becomes [21, 30] and First
            // grows by 6.
            const uint16_t start = static_cast<uint16_t>(result.back().End + 1);
            segment.First += start - segment.Start;
            segment.Start = start;
        }
        result.push_back(segment);
    }
    // A last segment that already reaches 0xFFFF, even one of many codes, serves as the closing
    // segment.
    if (result.empty() || result.back().End != 0xFFFF) {
        result.push_back({0xFFFF, 0xFFFF, 1, 0, 0});
        changed = true;
    }
    if (result.size() > MaxSegments) {
        // Removes segments from before the last one so that the closing segment survives: of 8195,
        // the first 8188 and the last remain.
        result.erase(result.begin() + MaxSegments - 1, result.end() - 1);
        changed = true;
    }
    if (!changed)
        return false;

    // Range offsets count from each segment's own entry, so they are recomputed for the new
    // positions, from the last segment back. A reference that cannot be expressed (it pointed
    // outside the glyph array) points at one zero entry instead and maps nothing.
    std::vector<TSegment> kept;
    int64_t zeroIndex = -1;
    // Kept segments behind the current one. Dropped segments are not counted, which is why the
    // walk starts at the back: each distance is final when it is computed.
    int64_t following = 0;
    for (auto it = result.rbegin(); it != result.rend(); ++it) {
        TSegment segment = *it;
        const int64_t remaining = following + 1;
        if (segment.RangeOffset != 0) {
            // Inverts the index formula of MapSegment. The segment before the closing one, with
            // First 0, gets 2 * (0 + 2) = 4.
            int64_t value = 2 * (segment.First + remaining);
            if (segment.First < 0 || segment.First >= static_cast<int64_t>(FGlyphIdArray.size()) || value > 0xFFFE) {
                if (zeroIndex < 0) {
                    zeroIndex = static_cast<int64_t>(FGlyphIdArray.size());
                    FGlyphIdArray.push_back(0);
                }
                // The zero entry is the last of the array, so the start code reads 0 and later
                // codes fall past the end, where MapSegment returns 0 too.
                value = 2 * (zeroIndex + remaining);
                if (value > 0xFFFE)
                    continue;
            }
            segment.RangeOffset = static_cast<uint16_t>(value);
        }
        kept.push_back(segment);
        ++following;
    }
    FStartCode.clear();
    FEndCode.clear();
    FIdDelta.clear();
    FIdRangeOffset.clear();
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        AddSegment(it->Start, it->End, it->Delta, it->RangeOffset);
    return true;
}

std::vector<uint32_t> TFontFileCMapSegmentMappingRecord::GetGlyphRanges() const
{
    std::vector<uint32_t> ranges;
    // Stops at the first segment that ends at 0xFFFF, so [0xFFF0, 0xFFFF] is left out as well.
    // [0x20, 0x7E] gives 0x0020007E.
    for (size_t i = 0; i < FSegCount && FEndCode[i] != 0xFFFF; ++i)
        ranges.push_back(static_cast<uint32_t>(FStartCode[i]) << 16 | FEndCode[i]);
    return ranges;
}

bool TFontFileCMapSegmentMappingRecord::CreateGlyphMapping(const std::vector<std::string>& glyphNames,
                                                          std::map<std::string, uint16_t, std::less<>>& mapping) const
{
    // Each code is visited once, whatever the segments' overlaps: at most 65536 steps.
    std::vector<size_t> order(FSegCount);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return FStartCode[a] < FStartCode[b]; });
    // The lowest code not visited yet; 32 bits wide because it becomes 0x10000 after a segment
    // ending at 0xFFFF.
    uint32_t next = 0;
    for (size_t segment : order) {
        for (uint32_t code = std::max<uint32_t>(FStartCode[segment], next); code <= FEndCode[segment]; ++code) {
            const uint16_t glyph = MapSegment(segment, code);
            if (glyph == 0)
                continue;
            if (glyph >= glyphNames.size())
                return false;
            // Codes come in rising order and emplace keeps what is there, so a name reached from
            // several codes gets the lowest one.
            if (!glyphNames[glyph].empty())
                mapping.emplace(glyphNames[glyph], static_cast<uint16_t>(code));
        }
        next = std::max<uint32_t>(next, FEndCode[segment] + 1u);
    }
    return true;
}

std::unique_ptr<TFontFileCMapSegmentMappingRecord> TFontFileCMapSegmentMappingRecord::CreateDefault(uint16_t encodingID)
{
    auto record = std::make_unique<TFontFileCMapSegmentMappingRecord>();
    record->FPlatformId = 3;
    record->FEncodingId = encodingID;
    // Code 0 through the glyph array (its only entry, 0), then the closing segment.
    record->AddSegment(0, 0, 0, 4);
    record->FGlyphIdArray = {0};
    record->AddClosingSegment();
    return record;
}

std::unique_ptr<TFontFileCMapSegmentMappingRecord>
TFontFileCMapSegmentMappingRecord::CreateFromTrimmedMapping(uint16_t encodingID,
                                                            const TFontFileCMapTrimmedMappingRecord& source)
{
    uint32_t first = source.FFirstCode;
    uint32_t count = static_cast<uint32_t>(source.FGlyphIdArray.size());
    // The limit keeps the moved run clear of 0xFFFF: with first + count at 4095, the last code is
    // 0xF000 + 4094 = 0xFFFE.
    if (encodingID == 0 && first + count <= 4095)
        first += SymbolAreaStart;
    // The run must end before the closing segment and fit the subtable's 16-bit length.
    count = std::min({count, 0xFFFFu - std::min(first, 0xFFFFu), (0xFFFFu - 16 - 16) / 2});
    // True for an empty source and for a run starting at 0xFFFF, which leaves no code before the
    // closing segment.
    if (count == 0)
        return CreateDefault(encodingID);
    auto record = std::make_unique<TFontFileCMapSegmentMappingRecord>();
    record->FPlatformId = 3;
    record->FEncodingId = encodingID;
    // Offset 4 holds for exactly two segments, this one and the closing one; with a third it would
    // have to be 6.
    record->AddSegment(static_cast<uint16_t>(first), static_cast<uint16_t>(first + count - 1), 0, 4);
    record->FGlyphIdArray.assign(source.FGlyphIdArray.begin(), source.FGlyphIdArray.begin() + count);
    record->AddClosingSegment();
    return record;
}

std::unique_ptr<TFontFileCMapSegmentMappingRecord>
TFontFileCMapSegmentMappingRecord::CreateFromByteEncoding(uint16_t encodingID,
                                                          const TFontFileCMapByteEncodingRecord& source)
{
    const TFontFileMacRomanEncoding macRoman;
    std::vector<std::pair<uint16_t, uint16_t>> codes;
    for (uint32_t byte = 0; byte < source.FGlyphIdArray.size(); ++byte) {
        const uint16_t glyph = source.FGlyphIdArray[byte];
        if (glyph == 0)
            continue;
        uint16_t code = static_cast<uint16_t>(byte);
        // Byte 0x41 becomes 0xF041 for the symbol encoding. Otherwise a Macintosh byte goes
        // through its glyph name to Unicode, as 0x8A, adieresis, becomes 0x00E4, and a byte of
        // another platform is used as the code itself.
        if (encodingID == 0) {
            code = static_cast<uint16_t>(byte + SymbolAreaStart);
        } else if (source.FPlatformId == 1) {
            const char* name = macRoman.GetGlyphName(static_cast<uint8_t>(byte));
            if (!name || !TFontFileUnicodeConverter::Instance().FindCode(name, code))
                continue;
        }
        // Pairs are added in byte order, so when two bytes lead to one code, CreateFromCodes keeps
        // the glyph of the lower byte.
        codes.emplace_back(code, glyph);
    }
    return CreateFromCodes(encodingID, std::move(codes));
}

std::unique_ptr<TFontFileCMapSegmentMappingRecord>
TFontFileCMapSegmentMappingRecord::CreateFromSegmentMapping(uint16_t encodingID,
                                                            const TFontFileCMapSegmentMappingRecord& source)
{
    auto record = std::make_unique<TFontFileCMapSegmentMappingRecord>(source);
    record->FPlatformId = 3;
    record->FEncodingId = encodingID;
    record->FLanguage = 0;
    return record;
}

std::unique_ptr<TFontFileCMapSegmentMappingRecord>
TFontFileCMapSegmentMappingRecord::CreateFromSegmentedCoverage(uint16_t encodingID,
                                                               const TFontFileCMapSegmentedCoverageRecord& source)
{
    auto record = std::make_unique<TFontFileCMapSegmentMappingRecord>();
    record->FPlatformId = 3;
    record->FEncodingId = encodingID;
    for (const TFontFileCMapGroup& group : source.FGroups) {
        // Stops at 8188 segments, which leaves room for the closing one.
        if (record->FSegCount + 1u >= MaxSegments)
            break;
        if (group.StartCharCode > 0xFFFE || group.StartCharCode > group.EndCharCode)
            continue;
        const uint32_t end = std::min<uint32_t>(group.EndCharCode, 0xFFFE);
        // The delta wraps to 16 bits and MapSegment wraps back: start 0x4E00 with glyph 100 stores
        // -19868, and code 0x4E01 gives 101.
        record->AddSegment(static_cast<uint16_t>(group.StartCharCode), static_cast<uint16_t>(end),
                           static_cast<int16_t>(group.GlyphId - group.StartCharCode), 0);
    }
    // Groups may be unsorted or overlap, so Validate orders them. As no segment reaches 0xFFFF
    // here, it also adds the closing one.
    record->Validate();
    return record;
}

std::unique_ptr<TFontFileCMapSegmentMappingRecord>
TFontFileCMapSegmentMappingRecord::CreateFromCodes(uint16_t encodingID,
                                                   std::vector<std::pair<uint16_t, uint16_t>> codes)
{
    // Removing duplicates only compares neighbours, so the sort must come first, and it must be
    // stable for the first pair of a code to win.
    std::stable_sort(codes.begin(), codes.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    auto sameCode = [](const auto& a, const auto& b) { return a.first == b.first; };
    codes.erase(std::unique(codes.begin(), codes.end(), sameCode), codes.end());
    // 0xFFFF belongs to the closing segment.
    if (!codes.empty() && codes.back().first == 0xFFFF)
        codes.pop_back();
    if (codes.size() > MaxSegments - 1)
        codes.resize(MaxSegments - 1);
    auto record = std::make_unique<TFontFileCMapSegmentMappingRecord>();
    record->FPlatformId = 3;
    record->FEncodingId = encodingID;
    if (codes.empty())
        record->AddSegment(0, 0, 0, 0);
    for (const auto& [code, glyph] : codes)
        record->AddSegment(code, code, static_cast<int16_t>(glyph - code), 0);
    record->AddClosingSegment();
    return record;
}

} // namespace quillan
