/*
 * Builds TrueType and OpenType tables as byte strings, and takes finished sfnt files apart again.
 * The table builders return plain strings, which BuildSfnt joins behind a directory; subtable
 * builders such as Format4 feed CmapTable first. ReadDirectory and SumWords go the other way,
 * using the stream class but no font code, so a mistake in the writer cannot hide in them. Nothing
 * is shared between calls. The builders do not check their arguments, so a test can also describe
 * an inconsistent font.
 */
#pragma once

// Small sfnt fonts written by the tests themselves, and a directory reader that checks what
// the font file writer produced independently of it.

#include "pdf/base/PDFBytesStream.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quillan::test {

// Each value is cut to its low 16 bits, so -1 and 0xFFFF give the same two bytes.
inline std::string Words(std::initializer_list<int> values)
{
    TPDFBytesStream stream;
    for (int value : values)
        stream.WriteUShort(static_cast<uint16_t>(value));
    return stream.GetData();
}

inline std::string Longs(std::initializer_list<uint32_t> values)
{
    TPDFBytesStream stream;
    for (uint32_t value : values)
        stream.WriteUInt(value);
    return stream.GetData();
}

// An sfnt file holding the tables in the given order, with zero checksums.
inline std::string BuildSfnt(const std::vector<std::pair<std::string, std::string>>& tables,
                             uint32_t version = 0x00010000)
{
    TPDFBytesStream stream;
    stream.WriteUInt(version);
    stream.WriteUShort(static_cast<uint16_t>(tables.size()));
    // The three search fields of the header stay zero; a reader that relies on them finds nothing
    // useful here.
    stream.WriteString(Words({0, 0, 0}));
    // The first table starts after the 12 header bytes and 16 bytes per table. Two tables of 5 and
    // 8 bytes get the offsets 44 and 52, as the first is padded to 8.
    uint32_t offset = 12 + 16 * static_cast<uint32_t>(tables.size());
    std::string body;
    for (const auto& [tag, data] : tables) {
        // Tags must be four characters long, or all later directory fields shift.
        stream.WriteString(tag);
        stream.WriteUInt(0);
        stream.WriteUInt(offset);
        // The directory states the length without padding, while the offset below moves on by the
        // padded size.
        stream.WriteUInt(static_cast<uint32_t>(data.size()));
        std::string padded = data;
        padded.resize((padded.size() + 3) & ~size_t(3), '\0');
        body += padded;
        offset += static_cast<uint32_t>(padded.size());
    }
    stream.WriteString(body);
    return stream.GetData();
}

inline std::string HeadTable(int unitsPerEm, int indexToLocFormat, std::initializer_list<int> box = {0, 0, 0, 0})
{
    TPDFBytesStream stream;
    // The third value lies in the checksum adjustment field and is not computed from any file.
    stream.WriteString(Longs({0x00010000, 0x00010000, 0x12345678, 0x5F0F3CF5}));
    stream.WriteString(Words({0x000B, unitsPerEm}));
    stream.WriteString(Longs({0, 0x11111111, 0, 0x22222222}));
    // The box needs exactly four values: only then does indexToLocFormat land at byte 50 of the
    // 54.
    for (int value : box)
        stream.WriteShort(static_cast<int16_t>(value));
    stream.WriteString(Words({0, 8, 2, indexToLocFormat, 0}));
    return stream.GetData();
}

inline std::string HheaTable(int ascender, int descender, int lineGap, int numberOfHMetrics)
{
    // Sixteen words follow the version, which puts numberOfHMetrics in the last two of the 36
    // bytes.
    return Longs({0x00010000}) + Words({ascender, descender, lineGap, 1200, 0, 0, 1100, 1, 0, 7, 0, 0, 0, 0, 0,
                                       numberOfHMetrics});
}

inline std::string MaxpTable(int numGlyphs)
{
    return Longs({0x00010000}) + Words({numGlyphs, 10, 2, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0});
}

inline std::string HmtxTable(std::initializer_list<int> advances)
{
    TPDFBytesStream stream;
    // Full records of advance and side bearing (here 10), with no bare bearings after them. A
    // numberOfHMetrics in hhea above the number of advances would point past the end of the table.
    for (int advance : advances)
        stream.WriteString(Words({advance, 10}));
    return stream.GetData();
}

inline std::string LocaTable(const std::vector<uint32_t>& offsets, bool shortFormat)
{
    TPDFBytesStream stream;
    for (uint32_t offset : offsets) {
        // The short format stores half the offset, so 10 is written as 5. An odd offset loses its
        // last bit, and one above 131070 no longer fits.
        if (shortFormat)
            stream.WriteUShort(static_cast<uint16_t>(offset / 2));
        else
            stream.WriteUInt(offset);
    }
    return stream.GetData();
}

// A simple glyph: one contour, a box, then filler bytes (size bytes in all).
inline std::string SimpleGlyph(size_t size, char fill)
{
    // The header takes 10 bytes, so size must be at least 10: a smaller one wraps around in the
    // unsigned subtraction. The filler is no real outline data.
    return Words({1, 0, 0, 500, 700}) + std::string(size - 10, fill);
}

// A composite glyph of two components (word arguments for the first).
inline std::string CompositeGlyph(int first, int second)
{
    // A contour count of 0xFFFF (-1) marks a composite. Flags 0x0021 say that the arguments are
    // words and that another component follows; flags 0 end the list, with both arguments packed
    // as bytes into 0x0102.
    return Words({0xFFFF, 0, 0, 500, 700}) + Words({0x0021, first, 5, 6}) + Words({0x0000, second, 0x0102});
}

// A format 4 subtable from (start, end, delta, rangeOffset) segments and a glyph array.
inline std::string Format4(const std::vector<std::vector<int>>& segments, std::initializer_list<int> glyphs = {})
{
    const int count = static_cast<int>(segments.size());
    TPDFBytesStream stream;
    // The length is 14 header bytes, 2 reserved bytes and 8 per segment, plus the glyph array: two
    // segments and three glyphs give 16 + 16 + 6 = 38.
    stream.WriteString(Words({4, 16 + 8 * count + 2 * static_cast<int>(glyphs.size()), 0, 2 * count, 0, 0, 0}));
    // The end codes come first, apart from the other three arrays. Segments are neither sorted nor
    // completed, so the caller passes the closing 0xFFFF segment too.
    for (const auto& segment : segments)
        stream.WriteUShort(static_cast<uint16_t>(segment[1]));
    stream.WriteUShort(0);
    // A range offset counts bytes from its own word. In the last segment, 2 therefore means the
    // first entry of the glyph array.
    for (int field : {0, 2, 3}) {
        for (const auto& segment : segments)
            stream.WriteUShort(static_cast<uint16_t>(segment[field]));
    }
    for (int glyph : glyphs)
        stream.WriteUShort(static_cast<uint16_t>(glyph));
    return stream.GetData();
}

inline std::string Format0(const std::map<int, int>& glyphs)
{
    std::string bytes = Words({0, 262, 0});
    std::string array(256, '\0');
    // Codes must lie in 0 to 255, as the index is not checked. Glyph numbers are cut to one byte,
    // and codes not listed map to glyph 0.
    for (const auto& [code, glyph] : glyphs)
        array[static_cast<size_t>(code)] = static_cast<char>(glyph);
    return bytes + array;
}

inline std::string Format6(int firstCode, std::initializer_list<int> glyphs)
{
    const int count = static_cast<int>(glyphs.size());
    // The glyphs belong to consecutive codes: firstCode 65 with three glyphs covers 65 to 67, in
    // 10 + 6 = 16 bytes.
    std::string bytes = Words({6, 10 + 2 * count, 0, firstCode, count});
    for (int glyph : glyphs)
        bytes += Words({glyph});
    return bytes;
}

// A cmap table of (platform, encoding, subtable) entries.
inline std::string CmapTable(const std::vector<std::tuple<int, int, std::string>>& subtables)
{
    TPDFBytesStream stream;
    stream.WriteString(Words({0, static_cast<int>(subtables.size())}));
    // Offsets count from the start of the cmap table, not of the file. The entries keep the given
    // order, and a subtable passed twice is stored twice.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(subtables.size());
    std::string body;
    for (const auto& [platform, encoding, data] : subtables) {
        stream.WriteString(Words({platform, encoding}));
        stream.WriteUInt(offset);
        offset += static_cast<uint32_t>(data.size());
        body += data;
    }
    return stream.GetData() + body;
}

// The tables of an sfnt file as its directory describes them.
struct TDirectoryEntry {
    uint32_t Checksum = 0;
    uint32_t Offset = 0;
    uint32_t Length = 0;
    // May be shorter than Length, when the table runs past the end of the file.
    std::string Data;
};

struct TDirectory {
    uint32_t Version = 0;
    uint16_t SearchRange = 0;
    uint16_t EntrySelector = 0;
    uint16_t RangeShift = 0;
    // Tags in directory order, repeated ones included; Tables is sorted by tag and keeps the last
    // entry of a repeated one.
    std::vector<std::string> Order;
    std::map<std::string, TDirectoryEntry> Tables;
};

inline TDirectory ReadDirectory(const std::string& file)
{
    TDirectory directory;
    TPDFBytesStream stream(file);
    directory.Version = stream.ReadUInt();
    const uint16_t count = stream.ReadUShort();
    directory.SearchRange = stream.ReadUShort();
    directory.EntrySelector = stream.ReadUShort();
    directory.RangeShift = stream.ReadUShort();
    for (uint16_t i = 0; i < count; ++i) {
        TDirectoryEntry entry;
        const std::string tag = stream.ReadString(4);
        entry.Checksum = stream.ReadUInt();
        entry.Offset = stream.ReadUInt();
        entry.Length = stream.ReadUInt();
        // substr throws for a start beyond the end, hence the test. It cuts a length that is too
        // large: offset 90 and length 20 in a file of 100 bytes give 10 bytes.
        entry.Data = entry.Offset <= file.size() ? file.substr(entry.Offset, entry.Length) : std::string();
        directory.Order.push_back(tag);
        directory.Tables[tag] = entry;
    }
    return directory;
}

// The sum of big-endian 32-bit words, the last one padded with zeros.
inline uint32_t SumWords(const std::string& data)
{
    std::string padded = data;
    padded.resize((padded.size() + 3) & ~size_t(3), '\0');
    TPDFBytesStream stream(padded);
    uint32_t sum = 0;
    // The padding lets each read find four whole bytes. The sum wraps at 32 bits, as sfnt
    // checksums do: 00 00 00 01 02 gives 1 + 0x02000000 = 0x02000001.
    while (!stream.GetIsEndOfData())
        sum += stream.ReadUInt();
    return sum;
}

// A simple glyph filling the rectangle from (left, bottom) to (right, top), in font units.
inline std::string RectangleGlyph(int left, int bottom, int right, int top)
{
    TPDFBytesStream stream;
    // After the box come the index of the last point, 3, and an instruction length of 0.
    for (int value : {1, left, bottom, right, top, 3, 0})
        stream.WriteShort(static_cast<int16_t>(value));
    // Flag 1 alone means a point on the curve whose deltas are signed words; the 34-byte layout
    // depends on it.
    stream.WriteString(std::string(4, '\x01'));
    for (int delta : {left, 0, right - left, 0}) // (left, bottom) (left, top) (right, top) (right, bottom)
        stream.WriteShort(static_cast<int16_t>(delta));
    for (int delta : {bottom, top - bottom, 0, bottom - top})
        stream.WriteShort(static_cast<int16_t>(delta));
    return stream.GetData();
}

// One lookup of a GSUB table: a single substitution of (glyph, substitute) pairs, in format 1
// (the first pair's delta for all; the glyphs listed by ranges) or format 2 (glyphs listed
// one by one), wrapped in an extension lookup or not.
struct TGsubLookup {
    std::vector<std::pair<int, int>> Pairs;
    // Only the pair with the lowest glyph sets the delta; the substitutes of the others are not
    // looked at.
    bool Delta = false;
    bool Extension = false;
};

// A GSUB table: scripts (tag, the feature indexes of its default language), features (tag,
// lookup indexes) and lookups, in the order given.
inline std::string GsubTable(const std::vector<std::pair<std::string, std::vector<int>>>& scripts,
                             const std::vector<std::pair<std::string, std::vector<int>>>& features,
                             const std::vector<TGsubLookup>& lookups)
{
    const auto words = [](const std::vector<int>& values) {
        TPDFBytesStream stream;
        for (int value : values)
            stream.WriteUShort(static_cast<uint16_t>(value));
        return stream.GetData();
    };
    // A list of records (tag and offset, or offset alone) followed by the tables they point to.
    const auto list = [&](const std::vector<std::string>& tags, const std::vector<std::string>& tables) {
        // Empty tags select the records of a bare offset. A list without any tables comes out as
        // the single count word 0 either way.
        const size_t record = tags.empty() ? 2 : 6;
        // Offsets count from the start of the list: two tagged tables of 6 bytes get 2 + 12 = 14
        // and 20.
        size_t offset = 2 + record * tables.size();
        std::string head = words({static_cast<int>(tables.size())}), body;
        for (size_t i = 0; i < tables.size(); ++i) {
            head += (tags.empty() ? std::string() : tags[i]) + words({static_cast<int>(offset)});
            offset += tables[i].size();
            body += tables[i];
        }
        return head + body;
    };
    std::vector<std::string> tags, tables;
    for (const auto& [tag, indexes] : scripts) {
        // The language system begins 4 bytes in, right after the script's own two words; 0xFFFF
        // means that no feature is required.
        std::vector<int> language = {4, 0, 0, 0xFFFF, static_cast<int>(indexes.size())};
        language.insert(language.end(), indexes.begin(), indexes.end());
        tags.push_back(tag);
        tables.push_back(words(language));
    }
    const std::string scriptList = list(tags, tables);
    // Both vectors are used again for the next list, which would otherwise repeat the scripts.
    tags.clear(), tables.clear();
    for (const auto& [tag, indexes] : features) {
        std::vector<int> feature = {0, static_cast<int>(indexes.size())};
        feature.insert(feature.end(), indexes.begin(), indexes.end());
        tags.push_back(tag);
        tables.push_back(words(feature));
    }
    const std::string featureList = list(tags, tables);
    tags.clear(), tables.clear();
    for (const TGsubLookup& lookup : lookups) {
        std::vector<std::pair<int, int>> pairs = lookup.Pairs;
        // Coverage tables must list glyphs in ascending order, and format 2 finds a substitute by
        // its glyph's place in that order.
        std::sort(pairs.begin(), pairs.end());
        std::string subtable;
        if (lookup.Delta) {
            std::vector<int> ranges;
            for (size_t i = 0; i < pairs.size(); ++i) {
                // The ranges are flat triples of first glyph, last glyph and coverage index of the
                // first, so size() - 2 is the last glyph of the open range. Glyphs 5, 6, 9 give 5
                // 6 0 and 9 9 2.
                if (ranges.empty() || pairs[i].first != ranges[ranges.size() - 2] + 1)
                    ranges.insert(ranges.end(), {pairs[i].first, pairs[i].first, static_cast<int>(i)});
                else
                    ranges[ranges.size() - 2] = pairs[i].first;
            }
            std::vector<int> coverage = {2, static_cast<int>(ranges.size() / 3)};
            coverage.insert(coverage.end(), ranges.begin(), ranges.end());
            // A negative delta is stored modulo 65536: 20 to 10 becomes 0xFFF6.
            const int delta = pairs.empty() ? 0 : pairs[0].second - pairs[0].first;
            subtable = words({1, 6, delta}) + words(coverage);
        } else {
            // The coverage table follows the substitutes, so its offset grows with them: three
            // pairs put it at 12.
            std::vector<int> head = {2, 6 + 2 * static_cast<int>(pairs.size()), static_cast<int>(pairs.size())};
            std::vector<int> coverage = {1, static_cast<int>(pairs.size())};
            for (const auto& [glyph, substitute] : pairs) {
                head.push_back(substitute);
                coverage.push_back(glyph);
            }
            subtable = words(head) + words(coverage);
        }
        // The wrapper names the real lookup type, 1, and a 32-bit offset of 8 written as two
        // words, which leads just past the wrapper.
        if (lookup.Extension)
            subtable = words({1, 1, 0, 8}) + subtable;
        tables.push_back(words({lookup.Extension ? 7 : 1, 0, 1, 8}) + subtable);
    }
    const std::string lookupList = list({}, tables);
    // The header is five words. All offsets in it are 16 bits wide, so the lists must stay below
    // 64 KB together.
    const int scriptOffset = 10, featureOffset = scriptOffset + static_cast<int>(scriptList.size());
    const int lookupOffset = featureOffset + static_cast<int>(featureList.size());
    return words({1, 0, scriptOffset, featureOffset, lookupOffset}) + scriptList + featureList + lookupList;
}

} // namespace quillan::test
