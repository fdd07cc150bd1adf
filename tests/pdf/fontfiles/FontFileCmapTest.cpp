/*
 * Checks how character maps are read, looked up, repaired, built and written back. Font data is
 * given as byte strings assembled from 16-bit and 32-bit numbers, so the expected glyphs can be
 * worked out by hand from a case. Format 4 records are also tested on their own through
 * ReadFormat4 and SegmentsOf, while the table tests let TFontFileCMapTable choose a subtable, fill
 * an encoding or build a map from a charset. A repair may move, trim or add segments, so the tests
 * compare glyph lookups as well as segment bounds.
 */
#include "FontFileTesting.h"

#include "pdf/fontfiles/FontFileCmap.h"

#include <gtest/gtest.h>

#include <array>

namespace quillan {
namespace {

using namespace quillan::test;

using TSegments = std::vector<std::vector<int>>;

// Parses a lone format 4 subtable with no cmap directory around it. The full string length is
// passed as the size, whatever length the subtable states for itself.
std::unique_ptr<TFontFileCMapSegmentMappingRecord> ReadFormat4(const std::string& bytes)
{
    auto record = std::make_unique<TFontFileCMapSegmentMappingRecord>();
    TPDFBytesStream reader(bytes);
    record->Read(reader, reader.GetSize());
    return record;
}

// Reduces a record to start, end and delta. The range offset is left out because it counts from
// its own place in the offset array: it has to change when a segment moves, even if the glyphs
// stay the same. Those glyphs are compared through MapCode instead.
TSegments SegmentsOf(const TFontFileCMapSegmentMappingRecord& record)
{
    TSegments segments;
    for (size_t i = 0; i < record.FSegCount; ++i)
        segments.push_back({record.FStartCode[i], record.FEndCode[i], record.FIdDelta[i]});
    return segments;
}

// Segments: 65-70 by delta; 100-102 through the glyph array [7, 0, 9]; the closing segment.
const TSegments MappedSegments = {{65, 70, -64, 0}, {100, 102, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}};

TEST(FontFileCmapTest, SegmentMappingMapsCodes)
{
    // Segment 1 has range offset 4: two bytes for its own entry and two for the closing one lead
    // to the start of the glyph array, so 100 gives 7. Code 101 finds a 0 there, which means no
    // glyph. 0xFFFF plus delta 1 wraps to 0 in 16 bits, and 0x10000 must not be cut down to code
    // 0.
    const auto record = ReadFormat4(Format4(MappedSegments, {7, 0, 9}));
    for (auto [code, glyph] : {std::pair{65u, 1}, {70u, 6}, {71u, 0}, {100u, 7}, {101u, 0}, {102u, 9}, {0xFFFFu, 0},
                               {0x10000u, 0}, {0u, 0}})
        EXPECT_EQ(record->MapCode(code), glyph) << code;
    // A range packs its first code into the high 16 bits and its last into the low ones. The
    // closing 0xFFFF segment isn't reported.
    EXPECT_EQ(record->GetGlyphRanges(), (std::vector<uint32_t>{65 << 16 | 70, 100 << 16 | 102}));
    TPDFBytesStream written;
    record->Write(written);
    // Bytes 8 to 13 hold the three search fields, which the writer works out from the segment
    // count. For 3 segments the largest power of two is 2, giving 2 * 2 = 4, its logarithm 1, and
    // the rest 2 * 3 - 4 = 2.
    EXPECT_EQ(written.GetData(), Format4(MappedSegments, {7, 0, 9}).replace(8, 6, Words({4, 1, 2})));
}

TEST(FontFileCmapTest, ValidateRepairsSegments)
{
    // Input has a fourth number for the range offset, which Expected lacks. Changed is what the
    // first call of Validate() returns.
    struct TCase {
        const char* Name;
        TSegments Input;
        TSegments Expected; // start, end, delta
        bool Changed;
    };
    // Range offsets depend on the number of segments. In the case without a closing segment,
    // offset 4 at entry 1 of 2 reaches array index 1, so 100 maps to 0 and 101 to 9. With the
    // closing entry added, an unchanged 4 would reach index 0 and give 100 the glyph 7, so the
    // repair has to allow for the shift.
    const TCase cases[] = {
        {"well formed", MappedSegments, {{65, 70, -64}, {100, 102, 0}, {0xFFFF, 0xFFFF, 1}}, false},
        // The array segment moves from index 1 to 0 and keeps its glyphs.
        {"unsorted", {{100, 102, 0, 6}, {65, 70, -64, 0}, {0xFFFF, 0xFFFF, 1, 0}},
         {{65, 70, -64}, {100, 102, 0}, {0xFFFF, 0xFFFF, 1}}, true},
        {"missing 0xFFFF end", {{65, 70, -64, 0}, {100, 102, 0, 4}},
         {{65, 70, -64}, {100, 102, 0}, {0xFFFF, 0xFFFF, 1}}, true},
        // The segment with the lower end keeps the shared codes, as a search by end code finds it.
        {"overlapping", {{60, 70, -59, 0}, {65, 102, 0, 4}, {0xFFFF, 0xFFFF, 1, 0}},
         {{60, 70, -59}, {71, 102, 0}, {0xFFFF, 0xFFFF, 1}}, true},
        {"start after end", {{80, 75, 0, 0}, {65, 70, -64, 0}, {0xFFFF, 0xFFFF, 1, 0}},
         {{65, 70, -64}, {0xFFFF, 0xFFFF, 1}}, true},
        {"covered twice", {{65, 70, -64, 0}, {65, 68, 5, 0}, {0xFFFF, 0xFFFF, 1, 0}},
         {{65, 68, 5}, {69, 70, -64}, {0xFFFF, 0xFFFF, 1}}, true},
        {"empty", {}, {{0xFFFF, 0xFFFF, 1}}, true},
    };
    for (const TCase& c : cases) {
        const auto record = ReadFormat4(Format4(c.Input, {7, 0, 9}));
        std::vector<uint16_t> before;
        // The lookups are taken first because Validate() edits the record in place. Codes 60 to
        // 109 take in the ranges of the cases and the gaps around them.
        for (uint32_t code = 60; code < 110; ++code)
            before.push_back(record->MapCode(code));
        EXPECT_EQ(record->Validate(), c.Changed) << c.Name;
        EXPECT_EQ(SegmentsOf(*record), c.Expected) << c.Name;
        // Codes keep their glyphs, except shared ones that went to the segment with the lower end.
        const bool overlaps = std::string_view(c.Name) == "overlapping" || std::string_view(c.Name) == "covered twice";
        for (uint32_t code = 60; code < 110; ++code) {
            // In "covered twice", code 65 maps to 65 - 64 = 1 before the repair and to 65 + 5 = 70
            // after it, so the shared codes 65 to 70 are exempt in the two overlapping cases.
            if (!overlaps || code < 65 || code > 70) {
                EXPECT_EQ(record->MapCode(code), before[code - 60]) << c.Name << " " << code;
            }
        }
        // A second run must find nothing left to do, or a font would count as changed again after
        // being repaired.
        EXPECT_FALSE(record->Validate()) << c.Name;
    }
    // 100 maps through the array after the overlap moved the second segment's start.
    const auto overlap = ReadFormat4(Format4(cases[3].Input, {7, 0, 9}));
    overlap->Validate();
    // Both input segments hold 67. The first gives 67 - 59 = 8; the glyph array of the second
    // would give index 67 - 65 = 2, which is glyph 9.
    EXPECT_EQ(overlap->MapCode(67), 8);
}

TEST(FontFileCmapTest, ValidateKeepsBrokenArrayReferencesHarmless)
{
    // The range offset points far past the glyph array: the moved segment maps nothing.
    const auto record = ReadFormat4(Format4({{100, 102, 0, 0x7FF0}, {65, 70, -64, 0}}, {7}));
    // The segments are out of order and the closing one is missing, so a change is reported
    // whatever becomes of the bad offset.
    EXPECT_TRUE(record->Validate());
    for (uint32_t code : {100u, 101u, 102u})
        EXPECT_EQ(record->MapCode(code), 0) << code;
    // The neighbouring delta segment must come through the move intact: 65 - 64 = 1.
    EXPECT_EQ(record->MapCode(65), 1);
}

// One choice made by TFontFileCMapTable::Validate(). Subtables lists platform, encoding and bytes
// in directory order; Skip and Symbolic are the two arguments of the call, in that order; Mapping
// pairs codes with the glyphs expected afterwards.
struct TChoiceCase {
    const char* Name;
    std::vector<std::tuple<int, int, std::string>> Subtables;
    bool Skip;
    bool Symbolic;
    // True when no subtable can be taken as it stands. The table must then ask to be written and
    // hold a single new subtable in place of those it had.
    bool Rebuilt;
    int Encoding;
    std::vector<std::pair<uint32_t, int>> Mapping;
};

TEST(FontFileCmapTest, ValidateChoosesOrBuildsTheMicrosoftSubtable)
{
    // Both subtables lead to glyphs 5 and 6, from different codes: 65 - 60 = 5 here, and 0xF041 -
    // 0xF03C = 5 in the symbol one.
    const std::string unicode = Format4({{65, 66, -60, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    const std::string symbol = Format4({{0xF041, 0xF042, -0xF03C, 0}, {0xFFFF, 0xFFFF, 1, 0}});
    // The second group lies above 0xFFFF, out of reach of the 16-bit codes of a format 4 subtable.
    // That is why 0x1F600 maps to 0 once this coverage has been rebuilt.
    std::string coverage = Words({12, 0}) + Longs({16 + 24, 0, 2, 0x41, 0x42, 9, 0x1F600, 0x1F600, 3});
    // Macintosh bytes are rebuilt by the character they stand for: 0x80 is Adieresis and moves to
    // 0xC4, while 0xCA becomes the space at 0x20. For a symbolic font the byte is added to 0xF000
    // instead, so 65 moves to 0xF041 and 65 itself maps to nothing. With no usable subtable an
    // empty map is built, so the caller still gets a record.
    const TChoiceCase cases[] = {
        {"unicode font", {{0, 3, unicode}, {3, 1, unicode}}, false, false, false, 1, {{65, 5}}},
        {"symbol subtable for a symbolic font", {{3, 1, unicode}, {3, 0, symbol}}, false, true, false, 0,
         {{0xF041, 5}}},
        {"any encoding when told to skip", {{3, 0, symbol}}, true, false, false, 0, {{0xF042, 6}}},
        {"unicode subtable for a symbolic font", {{3, 1, unicode}}, false, true, true, 0, {{65, 5}}},
        {"mac roman bytes", {{1, 0, Format0({{65, 3}, {0x80, 4}, {0xCA, 5}})}}, false, false, true, 1,
         {{65, 3}, {0xC4, 4}, {0xA0, 0}, {0x20, 5}, {0x80, 0}}},
        {"mac roman bytes, symbolic", {{1, 0, Format0({{65, 3}})}}, false, true, true, 0, {{0xF041, 3}, {65, 0}}},
        {"trimmed from 32, symbolic", {{1, 0, Format6(32, {3, 4})}}, false, true, true, 0, {{0xF020, 3}, {0xF021, 4}}},
        {"trimmed from 32", {{1, 0, Format6(32, {3, 4})}}, false, false, true, 1, {{32, 3}, {33, 4}}},
        {"trimmed beats bytes", {{1, 0, Format6(32, {3})}, {1, 0, Format0({{65, 3}})}}, false, false, true, 1,
         {{32, 3}, {65, 0}}},
        {"segmented coverage", {{3, 10, coverage}}, false, false, true, 1, {{0x41, 9}, {0x42, 10}, {0x1F600, 0}}},
        {"nothing usable", {}, false, false, true, 1, {{0, 0}, {65, 0}}},
    };
    for (const TChoiceCase& c : cases) {
        TFontFileCMapTable table(CmapTable(c.Subtables));
        TFontFileCMapSegmentMappingRecord* chosen = table.Validate(c.Skip, c.Symbolic);
        ASSERT_NE(chosen, nullptr) << c.Name;
        EXPECT_EQ(table.GetNeedWrite(), c.Rebuilt) << c.Name;
        EXPECT_EQ(chosen->FPlatformId, 3) << c.Name;
        EXPECT_EQ(chosen->FEncodingId, c.Encoding) << c.Name;
        EXPECT_EQ(table.FCMapTables.size(), c.Rebuilt ? 1 : c.Subtables.size()) << c.Name;
        // The written table reads back with the same mapping.
        TFontFileCMapTable written(table.GetData());
        // Both the record in memory and the one read back are checked, so a mapping that is right
        // but badly written fails too.
        for (const auto& [code, glyph] : c.Mapping) {
            EXPECT_EQ(chosen->MapCode(code), glyph) << c.Name << " " << code;
            EXPECT_EQ(written.MapCode(code), glyph) << c.Name << " " << code;
        }
    }
}

TEST(FontFileCmapTest, PopulateEncodingPrefersSegmentSubtablesOfEncodingZero)
{
    // The subtables overlap on purpose and stand in a different order from the one they are used
    // in. The long delta expression comes to 0x20 - 0xF020, which takes 0xF020 to glyph 32 and
    // 0xF021 to 33.
    TFontFileCMapTable table(CmapTable({
        {3, 1, Format4({{32, 40, 100, 0}, {0xFFFF, 0xFFFF, 1, 0}})},
        {1, 0, Format0({{33, 50}, {34, 51}, {65, 52}})},
        {3, 0, Format4({{0xF020, 0xF021, 0x0FE0 - 0xF020 + 0x20 - 0x0FE0, 0}, {0xFFFF, 0xFFFF, 1, 0}})},
    }));
    TFontFileByteEncoding encoding{};
    // An entry that isn't zero counts as taken. The Macintosh subtable has glyph 52 for code 65,
    // yet 99 must stay.
    encoding[65] = 99;
    table.PopulateEncoding(encoding);
    EXPECT_EQ(encoding[32], 32);  // symbol subtable, moved down from 0xF020
    EXPECT_EQ(encoding[33], 33);
    EXPECT_EQ(encoding[34], 51);  // the Macintosh bytes
    EXPECT_EQ(encoding[35], 135); // last: the Unicode subtable
    EXPECT_EQ(encoding[65], 99);  // set before
    EXPECT_EQ(encoding[66], 0);
}

TEST(FontFileCmapTest, CharsetBuildsUnicodeSegments)
{
    // Standard strings: 1 space, 34 A, 109 fi.
    const auto table = TFontFileCMapTable::CreateFromCharset({{1, 3}, {34, 5}, {109, 7}, {400, 9}});
    for (auto [code, glyph] : {std::pair{0x20u, 3}, {0x41u, 5}, {0xFB01u, 7}, {0x42u, 0}})
        EXPECT_EQ(table->MapCode(code), glyph) << code;
    const auto* record = dynamic_cast<const TFontFileCMapSegmentMappingRecord*>(table->FCMapTables.at(0).get());
    EXPECT_EQ(record->FEncodingId, 1);
    // Deltas are kept in 16 signed bits, so 7 - 0xFB01 = -64250 is stored as 1286. String 400 is
    // beyond the 391 standard strings of CFF and gets no segment.
    const TSegments expected = {
        {0x20, 0x20, 3 - 0x20}, {0x41, 0x41, 5 - 0x41}, {0xFB01, 0xFB01, static_cast<int16_t>(7 - 0xFB01)},
        {0xFFFF, 0xFFFF, 1}};
    EXPECT_EQ(SegmentsOf(*record), expected);
    // An empty charset still yields a segment for code 0 ahead of the closing one.
    const auto empty = TFontFileCMapTable::CreateFromCharset({});
    EXPECT_EQ(SegmentsOf(dynamic_cast<const TFontFileCMapSegmentMappingRecord&>(*empty->FCMapTables.at(0))),
              (TSegments{{0, 0, 0}, {0xFFFF, 0xFFFF, 1}}));
}

TEST(FontFileCmapTest, GlyphMappingNamesCodes)
{
    const auto record = ReadFormat4(Format4(MappedSegments, {7, 0, 9}));
    std::vector<std::string> names(10);
    names[1] = "A";
    names[7] = "x";
    std::map<std::string, uint16_t, std::less<>> mapping;
    EXPECT_TRUE(record->CreateGlyphMapping(names, mapping));
    // Glyphs with an empty name are passed over, so two of the mapped codes appear.
    EXPECT_EQ(mapping, (std::map<std::string, uint16_t, std::less<>>{{"A", 65}, {"x", 100}}));
    names.resize(5);
    // With five names left, glyphs such as 6, 7 and 9 have no entry in the list, and the call
    // reports failure instead of reading past it.
    EXPECT_FALSE(record->CreateGlyphMapping(names, mapping));
}

TEST(FontFileCmapTest, OtherFormatsReadMapAndWriteBack)
{
    TPDFBytesStream format2;
    format2.WriteString(Words({2, 6 + 512 + 16 + 10, 0}));
    // A key is eight times the index of a subheader. High byte 0x81 uses subheader 1; the others
    // use subheader 0, which is for single bytes. So 0x81 alone and 0x4140 map to nothing.
    for (int high = 0; high < 256; ++high)
        format2.WriteUShort(high == 0x81 ? 8 : 0);
    // Two subheaders of first code, count, delta and range offset, then five glyphs. Offset 10
    // leads from the first subheader to array index 0, and offset 8 from the second to index 3, so
    // 0x8140 gives 4 + 10 = 14.
    format2.WriteString(Words({0x20, 3, 0, 10, 0x40, 2, 10, 8, 1, 2, 3, 4, 5}));
    TPDFBytesStream format14;
    // The header takes 10 bytes and the single selector record 11, which puts the default ranges
    // at 21. They take 8 bytes, so the other list starts at 29.
    format14.WriteString(Words({14}) + Longs({10 + 11 + 8 + 9, 1}));
    format14.WriteOffset(0xFE00, 3);
    format14.WriteString(Longs({21, 29, 1}));
    format14.WriteOffset(0x2600, 3);
    format14.WriteByte(2);
    format14.WriteString(Longs({1}));
    format14.WriteOffset(0x2764, 3);
    format14.WriteUShort(33);
    // Formats 12 and 13 get the same group to show how they differ: 12 counts up from glyph 40 and
    // gives 41 for 0x1F601, while 13 gives 40 to the whole range. Format 14 describes variation
    // sequences, so single codes map to 0.
    const std::vector<std::pair<std::string, std::vector<std::pair<uint32_t, int>>>> formats = {
        {Format0({{65, 3}}), {{65, 3}, {66, 0}, {300, 0}}},
        {format2.GetData(),
         {{0x20, 1}, {0x22, 3}, {0x23, 0}, {0x8140, 14}, {0x8141, 15}, {0x8142, 0}, {0x81, 0}, {0x4140, 0}}},
        {Format6(50, {4, 5}), {{49, 0}, {50, 4}, {51, 5}, {52, 0}}},
        {Words({8, 0}) + Longs({16 + 8192 + 12, 0}) + std::string(8192, '\0') + Longs({1, 0x10000, 0x10002, 20}),
         {{0x10001, 21}, {0x10003, 0}}},
        {Words({10, 0}) + Longs({20 + 4, 0, 0x10000, 2}) + Words({6, 7}), {{0x10001, 7}, {0x10002, 0}}},
        {Words({12, 0}) + Longs({16 + 12, 0, 1, 0x1F600, 0x1F602, 40}), {{0x1F601, 41}, {0x1F603, 0}}},
        {Words({13, 0}) + Longs({16 + 12, 0, 1, 0x1F600, 0x1F602, 40}), {{0x1F601, 40}, {0x1F603, 0}}},
        {format14.GetData(), {{0xFE00, 0}, {0x2600, 0}}},
    };
    for (const auto& [bytes, mapping] : formats) {
        TFontFileCMapTable table(CmapTable({{3, 10, bytes}}));
        ASSERT_EQ(table.FCMapTables.size(), 1u);
        for (const auto& [code, glyph] : mapping)
            EXPECT_EQ(table.MapCode(code), glyph) << table.FCMapTables[0]->GetFormat() << " " << code;
        // Marks the table as changed, so that GetData() has to write the subtable from its fields
        // and can't simply return the bytes it read.
        table.Changed();
        EXPECT_EQ(table.GetData(), CmapTable({{3, 10, bytes}})) << table.FCMapTables[0]->GetFormat();
    }
}

// Lookups search sorted ranges by halves and unsorted or overlapping ones in order; either
// way the first range of the subtable that holds a code maps it.
TEST(FontFileCmapTest, RangeLookupsFindTheFirstRangeHoldingTheCode)
{
    auto format12 = [](const std::vector<std::array<uint32_t, 3>>& groups) {
        std::string bytes = Words({12, 0}) + Longs({16 + 12 * uint32_t(groups.size()), 0, uint32_t(groups.size())});
        for (const auto& [start, end, glyph] : groups)
            bytes += Longs({start, end, glyph});
        return bytes;
    };
    std::vector<std::array<uint32_t, 3>> many;
    // Ranges of five codes with gaps of five. The last starts at 19990 with glyph 2000, so 19994
    // gives 2004 and 19995 falls in a gap.
    for (uint32_t i = 0; i < 2000; ++i)
        many.push_back({i * 10, i * 10 + 4, i + 1});
    const std::vector<std::pair<std::string, std::vector<std::pair<uint32_t, int>>>> tables = {
        {format12(many), {{0, 1}, {4, 5}, {5, 0}, {10, 2}, {19994, 2004}, {19995, 0}, {0x10000, 0}}},
        {format12({{100, 200, 1}, {50, 150, 1000}}), {{120, 21}, {60, 1010}, {250, 0}}},
    };
    for (const auto& [bytes, mapping] : tables) {
        TFontFileCMapTable table(CmapTable({{3, 10, bytes}}));
        for (const auto& [code, glyph] : mapping)
            EXPECT_EQ(table.MapCode(code), glyph) << code;
    }
    // The same overlap in format 4, where the delta is added to the code: 120 + 0 = 120 from the
    // first segment, and 60 + 1000 = 1060 from the second.
    const auto overlapping = ReadFormat4(Format4({{100, 200, 0, 0}, {50, 150, 1000, 0}, {0xFFFF, 0xFFFF, 1, 0}}, {}));
    for (auto [code, glyph] : {std::pair{120u, 120}, {60u, 1060}, {250u, 0}})
        EXPECT_EQ(overlapping->MapCode(code), glyph) << code;
}

TEST(FontFileCmapTest, HostileSubtablesStayInBounds)
{
    const std::string format4 = Format4(MappedSegments, {7, 0, 9});
    const std::vector<std::string> broken = {
        Words({0, 0xFFFF}),                                        // many records, no data
        Words({0, 1, 3, 1}) + Longs({0xFFFFFFF0}),                 // offset past the end
        Words({0, 1, 3, 1}) + Longs({12}) + Words({4, 0xFFFF, 0, 0xFFFE}), // huge segment count
        Words({0, 1, 3, 1}) + Longs({12}) + format4.substr(0, 20), // truncated arrays
        Words({0, 1, 3, 1}) + Longs({12}) + Words({2, 0xFFFF, 0}) + std::string(600, '\xFF'),
        Words({0, 1, 3, 1}) + Longs({12}) + Words({12, 0}) + Longs({0xFFFFFFFF, 0, 0xFFFFFFFF}),
        Words({0, 1, 0, 5}) + Longs({12}) + Words({14}) + Longs({0xFFFFFFFF, 0xFFFFFFFF}) + std::string(22, '\x01'),
    };
    for (const std::string& bytes : broken) {
        TFontFileCMapTable table(bytes);
        table.MapCode(0x41);
        TFontFileByteEncoding encoding{};
        table.PopulateEncoding(encoding);
        table.Validate(false, false);
        TFontFileCMapTable written(table.GetData());
        // Validate() leaves one subtable even where nothing could be read, so the written table is
        // well formed for each of these inputs.
        EXPECT_EQ(written.FCMapTables.size(), 1u);
    }
    // Many records sharing one large subtable are parsed only within a bound.
    std::string shared = Words({0, 0xFFFF});
    // The offset is just past the directory of 4 + 8 * 0xFFFF bytes. Parsing the subtable of 60024
    // bytes again for each of the 65535 records would handle nearly 4 GB from an input of under
    // 600 KB.
    for (int i = 0; i < 0xFFFF; ++i)
        shared += Words({3, 1}) + Longs({4 + 8 * 0xFFFF});
    shared += Format4({{0, 0xFFFE, 0, 0}}).replace(2, 2, Words({24 + 60000})) + std::string(60000, '\0');
    EXPECT_LT(TFontFileCMapTable(shared).FCMapTables.size(), 0xFFFFu);
}

} // namespace
} // namespace quillan
