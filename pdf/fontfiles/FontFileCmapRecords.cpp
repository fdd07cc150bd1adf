/*
 * Reads, writes and searches the cmap subtable formats other than format 4. A Read starts with the
 * reader on the format word, works out where the subtable ends, and cuts every declared count down
 * to what fits before that end, so the vectors hold only entries backed by data. Write takes its
 * counts from those vectors, not from the counts once read, and GetSize has to agree with it byte
 * for byte. The formats built on groups share one search, whose speed depends on a sorted flag set
 * after reading.
 */
#include "FontFileCmapRecords.h"

#include <algorithm>

namespace quillan {

namespace {

// Groups are 12 bytes each; counts are bounded by the bytes that can hold them.
std::vector<TFontFileCMapGroup> ReadGroups(TPDFBytesStream& reader, int64_t end, uint32_t count, int64_t available)
{
    std::vector<TFontFileCMapGroup> groups;
    // The reservation follows the bytes present, not the declared count: a count of 1000000 with
    // 40 bytes left gives 40 / 12 = 3 groups.
    const int64_t readable = std::min<int64_t>(count, available / 12);
    groups.reserve(static_cast<size_t>(readable));
    for (int64_t i = 0; i < readable && reader.GetPosition() + 12 <= end; ++i) {
        TFontFileCMapGroup group;
        group.StartCharCode = reader.ReadUInt();
        group.EndCharCode = reader.ReadUInt();
        group.GlyphId = reader.ReadUInt();
        groups.push_back(group);
    }
    return groups;
}

} // namespace

// True when each group runs forwards and starts after the previous one ends, which also holds for
// an empty list. Groups 10-20 and 20-30 fail because both hold code 20. FontFileFindGroup may use
// its binary search only under this condition.
bool FontFileGroupsAreSorted(const std::vector<TFontFileCMapGroup>& groups)
{
    for (size_t i = 0; i < groups.size(); ++i) {
        if (groups[i].StartCharCode > groups[i].EndCharCode)
            return false;
        if (i > 0 && groups[i].StartCharCode <= groups[i - 1].EndCharCode)
            return false;
    }
    return true;
}

// The flag must describe the groups as they are now, so code that changes them has to work it out
// again. With groups 10-20 and 30-40, code 25 lands on the second, whose start of 30 is too high,
// and gives null. The pointer leads into the vector and lasts only as long as its elements stay
// put.
const TFontFileCMapGroup* FontFileFindGroup(const std::vector<TFontFileCMapGroup>& groups, bool sorted,
                                            uint32_t code)
{
    if (sorted) {
        // Sorted without overlaps: the first group ending at or after the code is the only
        // one that can hold it.
        auto found = std::lower_bound(groups.begin(), groups.end(), code,
                                      [](const TFontFileCMapGroup& group, uint32_t value) { return group.EndCharCode < value; });
        return found != groups.end() && found->StartCharCode <= code ? &*found : nullptr;
    }
    // Overlapping groups are possible here; the first in table order wins.
    for (const TFontFileCMapGroup& group : groups)
        if (code >= group.StartCharCode && code <= group.EndCharCode)
            return &group;
    return nullptr;
}

namespace {

void WriteGroups(TPDFBytesStream& stream, const std::vector<TFontFileCMapGroup>& groups)
{
    stream.WriteUInt(static_cast<uint32_t>(groups.size()));
    for (const TFontFileCMapGroup& group : groups) {
        stream.WriteUInt(group.StartCharCode);
        stream.WriteUInt(group.EndCharCode);
        stream.WriteUInt(group.GlyphId);
    }
}

std::vector<uint16_t> ReadWords(TPDFBytesStream& reader, int64_t count, int64_t available)
{
    std::vector<uint16_t> words;
    // An odd last byte is left unread: 7 bytes hold 3 words, even if 10 are declared.
    const int64_t readable = std::clamp<int64_t>(count, 0, available / 2);
    words.reserve(static_cast<size_t>(readable));
    for (int64_t i = 0; i < readable; ++i)
        words.push_back(reader.ReadUShort());
    return words;
}

void WriteWords(TPDFBytesStream& stream, const std::vector<uint16_t>& words)
{
    for (uint16_t word : words)
        stream.WriteUShort(word);
}

} // namespace

// ---- base ----

void TFontFileCMapCustomFormatRecord::UpdateEncoding(TFontFileByteEncoding& encoding) const
{
    // Entries that already have a glyph are kept, so records applied earlier take precedence over
    // later ones.
    for (uint32_t code = 0; code < encoding.size(); ++code) {
        if (encoding[code] == 0)
            encoding[code] = MapCode(code);
    }
}

int64_t TFontFileCMapCustomFormatRecord::Available(const TPDFBytesStream& reader, int64_t end)
{
    // The position can lie past the end, for instance when the declared length is shorter than the
    // header; that counts as nothing left.
    return std::max<int64_t>(0, end - reader.GetPosition());
}

// Returns the position where the subtable ends, counted from the format word and never past the
// table: a start of 100 and a length of 300 in a 350-byte table give 350. The reader is left just
// after the language field, where the format's own data begins.
int64_t TFontFileCMapShortFormatRecord::ReadHeader(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t start = reader.GetPosition();
    reader.ReadUShort(); // format
    const uint16_t length = reader.ReadUShort();
    FLanguage = reader.ReadUShort();
    return std::min(start + length, tableEnd);
}

void TFontFileCMapShortFormatRecord::WriteHeader(TPDFBytesStream& stream) const
{
    stream.WriteUShort(GetFormat());
    // The length field has 16 bits. A larger size is written as 65535 rather than wrapped, which
    // would turn 70000 into 4464.
    stream.WriteUShort(static_cast<uint16_t>(std::min<uint32_t>(GetSize(), 0xFFFF)));
    stream.WriteUShort(static_cast<uint16_t>(FLanguage));
}

// The counterpart for formats with 32-bit length and language fields. The sum is made in 64 bits,
// so a huge length cannot wrap before it is limited to the table's end.
int64_t TFontFileCMapLongRecord::ReadHeader(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t start = reader.GetPosition();
    reader.Skip(4); // format, reserved
    const uint32_t length = reader.ReadUInt();
    FLanguage = reader.ReadUInt();
    return std::min<int64_t>(start + length, tableEnd);
}

void TFontFileCMapLongRecord::WriteHeader(TPDFBytesStream& stream) const
{
    stream.WriteUShort(GetFormat());
    stream.WriteUShort(0);
    stream.WriteUInt(GetSize());
    stream.WriteUInt(FLanguage);
}

// ---- format 0 ----

void TFontFileCMapByteEncodingRecord::Read(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t end = ReadHeader(reader, tableEnd);
    // With fewer than 256 bytes present, the remaining entries are left as they were.
    const int64_t count = std::min<int64_t>(256, Available(reader, end));
    for (int64_t i = 0; i < count; ++i)
        FGlyphIdArray[static_cast<size_t>(i)] = reader.ReadByte();
}

void TFontFileCMapByteEncodingRecord::Write(TPDFBytesStream& stream) const
{
    WriteHeader(stream);
    stream.WriteArray(FGlyphIdArray);
}

// ---- format 2 ----

uint32_t TFontFileCMapHighByteMappingThroughRecord::GetSize() const
{
    // Header, 256 two-byte keys, sub-headers, glyph words. Two sub-headers and 100 glyphs take 6 +
    // 512 + 16 + 200 = 734 bytes.
    return 6 + 512 + 8 * static_cast<uint32_t>(FSubHeaders.size()) + 2 * static_cast<uint32_t>(FGlyphIdArray.size());
}

void TFontFileCMapHighByteMappingThroughRecord::Read(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t end = ReadHeader(reader, tableEnd);
    uint16_t maxKey = 0;
    for (uint16_t& key : FSubHeaderKeys) {
        key = reader.GetPosition() + 2 <= end ? reader.ReadUShort() : 0;
        maxKey = std::max(maxKey, key);
    }
    // A key is a sub-header's index times 8, and the number of sub-headers is not stored, so the
    // largest key tells it: 24 means indexes 0 to 3, thus 4 sub-headers.
    const int64_t headerCount = std::min<int64_t>(maxKey / 8 + 1, Available(reader, end) / 8);
    for (int64_t i = 0; i < headerCount; ++i) {
        TSubHeader header;
        header.FirstCode = reader.ReadUShort();
        header.EntryCount = reader.ReadUShort();
        header.IdDelta = reader.ReadShort();
        header.IdRangeOffset = reader.ReadUShort();
        FSubHeaders.push_back(header);
    }
    // The glyph array has no count of its own either; it takes all that is left of the subtable.
    FGlyphIdArray = ReadWords(reader, Available(reader, end) / 2, Available(reader, end));
}

void TFontFileCMapHighByteMappingThroughRecord::Write(TPDFBytesStream& stream) const
{
    WriteHeader(stream);
    for (uint16_t key : FSubHeaderKeys)
        stream.WriteUShort(key);
    for (const TSubHeader& header : FSubHeaders) {
        stream.WriteUShort(header.FirstCode);
        stream.WriteUShort(header.EntryCount);
        stream.WriteShort(header.IdDelta);
        stream.WriteUShort(header.IdRangeOffset);
    }
    WriteWords(stream, FGlyphIdArray);
}

uint16_t TFontFileCMapHighByteMappingThroughRecord::MapCode(uint32_t code) const
{
    if (code > 0xFFFF)
        return 0;
    // A code below 256 is a single byte only when its key selects sub-header 0; a two-byte
    // code needs a high byte whose key selects another sub-header.
    const uint32_t high = code < 256 ? code : code >> 8;
    // For the two-byte code 0x8141 the key comes from 0x81 and the low byte is 0x41. A single byte
    // serves as both.
    const size_t index = FSubHeaderKeys[high] / 8;
    if ((code < 256) != (index == 0) || index >= FSubHeaders.size())
        return 0;
    const TSubHeader& header = FSubHeaders[index];
    const int64_t low = code & 0xFF;
    if (low < header.FirstCode || low >= static_cast<int64_t>(header.FirstCode) + header.EntryCount)
        return 0;
    // idRangeOffset counts from its own position: the sub-header's last word.
    const int64_t rangeOffsetPosition = 518 + 8 * static_cast<int64_t>(index) + 6;
    const int64_t arrayStart = 518 + 8 * static_cast<int64_t>(FSubHeaders.size());
    // Turns the offset, which is relative to the sub-header, into one within FGlyphIdArray. With
    // two sub-headers, index 1, an IdRangeOffset of 2 and low one above FirstCode: 532 + 2 + 2 -
    // 534 = 2, so word 1. An offset that falls before the array, between words or past the end
    // maps to nothing.
    const int64_t byteOffset = rangeOffsetPosition + header.IdRangeOffset + 2 * (low - header.FirstCode) - arrayStart;
    if (byteOffset < 0 || byteOffset % 2 != 0 || byteOffset / 2 >= static_cast<int64_t>(FGlyphIdArray.size()))
        return 0;
    const uint16_t glyph = FGlyphIdArray[static_cast<size_t>(byteOffset / 2)];
    // A stored 0 means no glyph and must not be shifted by the delta. Other sums wrap at 16 bits:
    // glyph 5 with delta -3 gives 2.
    return glyph == 0 ? 0 : static_cast<uint16_t>(glyph + header.IdDelta);
}

// ---- format 6 ----

void TFontFileCMapTrimmedMappingRecord::Read(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t end = ReadHeader(reader, tableEnd);
    FFirstCode = reader.ReadUShort();
    const uint16_t count = reader.ReadUShort();
    FGlyphIdArray = ReadWords(reader, count, Available(reader, end));
    // Holds the number of words really read, which may be lower than the declared count.
    FEntryCount = static_cast<uint16_t>(FGlyphIdArray.size());
}

void TFontFileCMapTrimmedMappingRecord::Write(TPDFBytesStream& stream) const
{
    WriteHeader(stream);
    stream.WriteUShort(FFirstCode);
    stream.WriteUShort(static_cast<uint16_t>(FGlyphIdArray.size()));
    WriteWords(stream, FGlyphIdArray);
}

uint16_t TFontFileCMapTrimmedMappingRecord::MapCode(uint32_t code) const
{
    // The first test keeps the unsigned subtraction from wrapping. With first code 32 and 3
    // glyphs, codes 32 to 34 map, while 35 gives index 3 and so 0.
    if (code < FFirstCode || code - FFirstCode >= FGlyphIdArray.size())
        return 0;
    return FGlyphIdArray[code - FFirstCode];
}

// ---- format 8 ----

void TFontFileCMapMixedCoverageRecord::Read(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t end = ReadHeader(reader, tableEnd);
    const int64_t count = std::min<int64_t>(FIs32.size(), Available(reader, end));
    // These bytes are kept so that Write can return them; MapCode does not consult them and
    // compares the whole code with the groups.
    for (int64_t i = 0; i < count; ++i)
        FIs32[static_cast<size_t>(i)] = reader.ReadByte();
    const uint32_t groupCount = reader.ReadUInt();
    FGroups = ReadGroups(reader, end, groupCount, Available(reader, end));
    FSortedGroups = FontFileGroupsAreSorted(FGroups);
}

void TFontFileCMapMixedCoverageRecord::Write(TPDFBytesStream& stream) const
{
    WriteHeader(stream);
    stream.WriteArray(FIs32);
    WriteGroups(stream, FGroups);
}

uint16_t TFontFileCMapMixedCoverageRecord::MapCode(uint32_t code) const
{
    const TFontFileCMapGroup* group = FontFileFindGroup(FGroups, FSortedGroups, code);
    // Glyphs count up with the codes: in a group starting at 0x10000 with glyph 50, code 0x10003
    // gives 53. The result is cut to 16 bits.
    return group ? static_cast<uint16_t>(group->GlyphId + (code - group->StartCharCode)) : 0;
}

// ---- format 10 ----

void TFontFileCMapTrimmedArrayRecord::Read(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t end = ReadHeader(reader, tableEnd);
    FStartCharCode = reader.ReadUInt();
    const uint32_t count = reader.ReadUInt();
    // The count is not stored; Write and MapCode go by the size of FGlyphs.
    FGlyphs = ReadWords(reader, count, Available(reader, end));
}

void TFontFileCMapTrimmedArrayRecord::Write(TPDFBytesStream& stream) const
{
    WriteHeader(stream);
    stream.WriteUInt(FStartCharCode);
    stream.WriteUInt(static_cast<uint32_t>(FGlyphs.size()));
    WriteWords(stream, FGlyphs);
}

uint16_t TFontFileCMapTrimmedArrayRecord::MapCode(uint32_t code) const
{
    if (code < FStartCharCode || code - FStartCharCode >= FGlyphs.size())
        return 0;
    return FGlyphs[code - FStartCharCode];
}

// ---- formats 12 and 13 ----

void TFontFileCMapRangeMappingRecord::Read(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t end = ReadHeader(reader, tableEnd);
    const uint32_t groupCount = reader.ReadUInt();
    FGroups = ReadGroups(reader, end, groupCount, Available(reader, end));
    // Must follow the reading of the groups, since MapCode picks its search by this flag.
    FSortedGroups = FontFileGroupsAreSorted(FGroups);
}

void TFontFileCMapRangeMappingRecord::Write(TPDFBytesStream& stream) const
{
    WriteHeader(stream);
    WriteGroups(stream, FGroups);
}

uint16_t TFontFileCMapRangeMappingRecord::MapCode(uint32_t code) const
{
    // Groups are sorted by start code in a valid table; unsorted ones are searched in order.
    const TFontFileCMapGroup* group = FontFileFindGroup(FGroups, FSortedGroups, code);
    // The search only finds the group; GroupGlyph decides which glyph the code gets within it.
    return group ? static_cast<uint16_t>(GroupGlyph(*group, code)) : 0;
}

// ---- format 14 ----

uint32_t TFontFileCMapUnicodeVariationSequenciesRecord::GetSize() const
{
    // 10 bytes of header and 11 for each selector: a 3-byte value and two 4-byte offsets. A table
    // that is present costs 4 bytes for its count even when empty, so one selector with an empty
    // default table and 2 mappings takes 10 + 11 + 4 + 4 + 10 = 39.
    uint32_t size = 10 + 11 * static_cast<uint32_t>(FSelectors.size());
    for (const TVariationSelector& selector : FSelectors) {
        if (selector.HasDefaultUVS)
            size += 4 + 4 * static_cast<uint32_t>(selector.DefaultUVS.size());
        if (selector.HasNonDefaultUVS)
            size += 4 + 5 * static_cast<uint32_t>(selector.NonDefaultUVS.size());
    }
    return size;
}

void TFontFileCMapUnicodeVariationSequenciesRecord::Read(TPDFBytesStream& reader, int64_t tableEnd)
{
    const int64_t start = reader.GetPosition();
    reader.ReadUShort(); // format
    // This format has a 32-bit length but no language field, so neither ReadHeader fits it.
    const int64_t end = std::min<int64_t>(start + reader.ReadUInt(), tableEnd);
    const uint32_t count = reader.ReadUInt();
    const int64_t readable = std::min<int64_t>(count, Available(reader, end) / 11);
    // Selectors may share their UVS tables; copies are limited to a multiple of the data.
    int64_t budget = 4 * std::max<int64_t>(0, end - start);
    for (int64_t i = 0; i < readable; ++i) {
        // Reading the UVS tables moves the reader away, so each selector record is located afresh.
        reader.SetPosition(start + 10 + 11 * i);
        TVariationSelector selector;
        selector.VarSelector = reader.ReadOffset(3);
        const uint32_t defaultOffset = reader.ReadUInt();
        const uint32_t nonDefaultOffset = reader.ReadUInt();
        // Tested before a selector's tables are read, so the last selector kept may overdraw the
        // budget. This selector and the ones after it are dropped.
        if (budget <= 0)
            break;
        // Offset 0 means that the selector has no such table. One whose count would not fit before
        // the end is treated the same way, and Write then gives it offset 0.
        if (defaultOffset != 0 && start + defaultOffset + 4 <= end) {
            selector.HasDefaultUVS = true;
            reader.SetPosition(start + defaultOffset);
            const uint32_t rangeCount = reader.ReadUInt();
            const int64_t ranges = std::min<int64_t>(rangeCount, Available(reader, end) / 4);
            budget -= 4 * ranges;
            for (int64_t k = 0; k < ranges; ++k) {
                TUnicodeRange range;
                range.StartUnicodeValue = reader.ReadOffset(3);
                range.AdditionalCount = reader.ReadByte();
                selector.DefaultUVS.push_back(range);
            }
        }
        if (nonDefaultOffset != 0 && start + nonDefaultOffset + 4 <= end) {
            selector.HasNonDefaultUVS = true;
            reader.SetPosition(start + nonDefaultOffset);
            const uint32_t mappingCount = reader.ReadUInt();
            const int64_t mappings = std::min<int64_t>(mappingCount, Available(reader, end) / 5);
            budget -= 5 * mappings;
            for (int64_t k = 0; k < mappings; ++k) {
                TUVSMapping mapping;
                mapping.UnicodeValue = reader.ReadOffset(3);
                mapping.GlyphId = reader.ReadUShort();
                selector.NonDefaultUVS.push_back(mapping);
            }
        }
        FSelectors.push_back(std::move(selector));
    }
}

// Works in two passes that must agree: the first gives out offsets by adding up table sizes, the
// second writes the tables in the same order. With two selectors the first table starts at 10 + 22
// = 32. Each selector writes its own copy, so tables shared in the source are repeated.
void TFontFileCMapUnicodeVariationSequenciesRecord::Write(TPDFBytesStream& stream) const
{
    stream.WriteUShort(14);
    stream.WriteUInt(GetSize());
    stream.WriteUInt(static_cast<uint32_t>(FSelectors.size()));
    // The UVS tables follow the selector records, in selector order.
    uint32_t offset = 10 + 11 * static_cast<uint32_t>(FSelectors.size());
    for (const TVariationSelector& selector : FSelectors) {
        stream.WriteOffset(selector.VarSelector, 3);
        uint32_t defaultOffset = 0, nonDefaultOffset = 0;
        if (selector.HasDefaultUVS) {
            defaultOffset = offset;
            offset += 4 + 4 * static_cast<uint32_t>(selector.DefaultUVS.size());
        }
        if (selector.HasNonDefaultUVS) {
            nonDefaultOffset = offset;
            offset += 4 + 5 * static_cast<uint32_t>(selector.NonDefaultUVS.size());
        }
        stream.WriteUInt(defaultOffset);
        stream.WriteUInt(nonDefaultOffset);
    }
    // Within a selector the default table comes first, as the offsets above assume.
    for (const TVariationSelector& selector : FSelectors) {
        if (selector.HasDefaultUVS) {
            stream.WriteUInt(static_cast<uint32_t>(selector.DefaultUVS.size()));
            for (const TUnicodeRange& range : selector.DefaultUVS) {
                stream.WriteOffset(range.StartUnicodeValue, 3);
                stream.WriteByte(range.AdditionalCount);
            }
        }
        if (selector.HasNonDefaultUVS) {
            stream.WriteUInt(static_cast<uint32_t>(selector.NonDefaultUVS.size()));
            for (const TUVSMapping& mapping : selector.NonDefaultUVS) {
                stream.WriteOffset(mapping.UnicodeValue, 3);
                stream.WriteUShort(mapping.GlyphId);
            }
        }
    }
}

} // namespace quillan
