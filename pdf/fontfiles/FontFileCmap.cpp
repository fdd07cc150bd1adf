/*
 * Parses the subtables of a "cmap" table into record objects, answers code-to-glyph queries from
 * them and writes them back. The constructor walks the directory and lets each record read its own
 * data; lookups ask the records in table order and keep the answers in FMappedGlyphCache. A change
 * that can alter a mapping has to clear that cache and call Changed, as AddRecord and Validate do.
 * DoApplyChanges relies on each record's GetSize matching what its Write produces.
 */
#include "FontFileCmap.h"

#include "CompactFontTables.h"

#include "FontFileEncodings.h"
#include "PDFGlyphNames.h"

#include <algorithm>

namespace quillan {

namespace {

// Several encoding records may share one subtable; the parsed copies are limited to a
// multiple of the table size, so a hostile directory cannot multiply memory without bound.
constexpr int64_t SubtableCopyFactor = 4;

std::unique_ptr<TFontFileCMapCustomFormatRecord> CreateRecord(uint16_t format)
{
    switch (format) {
    case 0: return std::make_unique<TFontFileCMapByteEncodingRecord>();
    case 2: return std::make_unique<TFontFileCMapHighByteMappingThroughRecord>();
    case 4: return std::make_unique<TFontFileCMapSegmentMappingRecord>();
    case 6: return std::make_unique<TFontFileCMapTrimmedMappingRecord>();
    case 8: return std::make_unique<TFontFileCMapMixedCoverageRecord>();
    case 10: return std::make_unique<TFontFileCMapTrimmedArrayRecord>();
    case 12: return std::make_unique<TFontFileCMapSegmentedCoverageRecord>();
    case 13: return std::make_unique<TFontFileCMapManyToOneRangeMappingRecord>();
    case 14: return std::make_unique<TFontFileCMapUnicodeVariationSequenciesRecord>();
    default: return nullptr;
    }
}

} // namespace

TFontFileCMapTable::TFontFileCMapTable(std::string data) : TFontFileBinaryTable("cmap", std::move(data))
{
    Changed(FDataStream.GetSize() == 0);
    TPDFBytesStream reader = CreateReader();
    const int64_t size = reader.GetSize();
    FVersion = reader.ReadUShort();
    const uint16_t count = reader.ReadUShort();
    // Each record kept is charged at its own GetSize. A 1000-byte table starts with 4 * 1000 +
    // 1048576 = 1052576 bytes.
    int64_t budget = SubtableCopyFactor * size + (1 << 20);
    // An entry is read only when all 8 of its bytes lie inside the table: 20 bytes hold two
    // entries at most, whatever count says. The budget is tested before a subtable is read, so the
    // last one may overdraw it.
    for (uint16_t i = 0; i < count && 4 + 8 * (i + 1) <= size && budget > 0; ++i) {
        reader.SetPosition(4 + 8 * i);
        const uint16_t platform = reader.ReadUShort();
        const uint16_t encoding = reader.ReadUShort();
        const uint32_t offset = reader.ReadUInt();
        // The format word must fit, as it chooses the record class; a bad offset drops this entry
        // alone.
        if (static_cast<int64_t>(offset) + 2 > size)
            continue;
        reader.SetPosition(offset);
        auto record = CreateRecord(reader.ReadUShort());
        if (!record)
            continue;
        record->FPlatformId = platform;
        record->FEncodingId = encoding;
        // Back to the format word: Read measures the subtable's length and inner offsets from
        // there.
        reader.SetPosition(offset);
        record->Read(reader, size);
        budget -= record->GetSize();
        FCMapTables.push_back(std::move(record));
    }
}

// Misses are cached as 0 too, so an unmapped code is searched for once until the cache is cleared.
uint16_t TFontFileCMapTable::MapCode(uint32_t code) const
{
    if (auto found = FMappedGlyphCache.find(code); found != FMappedGlyphCache.end())
        return found->second;
    uint16_t glyph = 0;
    for (const auto& record : FCMapTables) {
        glyph = record->MapCode(code);
        if (glyph != 0)
            break;
    }
    FMappedGlyphCache.emplace(code, glyph);
    return glyph;
}

// Takes ownership and appends, so in MapCode the new record answers only codes that the earlier
// ones map to 0. A cached 0 may now have a glyph, hence the clearing.
void TFontFileCMapTable::AddRecord(std::unique_ptr<TFontFileCMapCustomFormatRecord> record)
{
    FCMapTables.push_back(std::move(record));
    FMappedGlyphCache.clear();
    Changed();
}

// The result stays owned by FCMapTables. Until a match is found, the loop notes the last subtable
// seen of each usable kind.
TFontFileCMapSegmentMappingRecord* TFontFileCMapTable::Validate(bool skipEncodingValidation, bool isSymbolic)
{
    const uint16_t wantedEncoding = isSymbolic ? 0 : 1;
    const TFontFileCMapTrimmedMappingRecord* trimmed = nullptr;
    const TFontFileCMapByteEncodingRecord* byteEncoding = nullptr;
    const TFontFileCMapSegmentMappingRecord* unsuitable = nullptr;
    const TFontFileCMapSegmentedCoverageRecord* coverage = nullptr;
    for (const auto& record : FCMapTables) {
        if (auto* segments = dynamic_cast<TFontFileCMapSegmentMappingRecord*>(record.get())) {
            if (segments->FPlatformId == 3 && (skipEncodingValidation || segments->FEncodingId == wantedEncoding)) {
                if (segments->Validate()) {
                    FMappedGlyphCache.clear();
                    Changed();
                }
                return segments;
            }
            unsuitable = segments;
        } else if (auto* format6 = dynamic_cast<const TFontFileCMapTrimmedMappingRecord*>(record.get())) {
            trimmed = format6;
        } else if (auto* format0 = dynamic_cast<const TFontFileCMapByteEncodingRecord*>(record.get())) {
            byteEncoding = format0;
        } else if (auto* format12 = dynamic_cast<const TFontFileCMapSegmentedCoverageRecord*>(record.get())) {
            coverage = format12;
        }
    }
    std::unique_ptr<TFontFileCMapSegmentMappingRecord> built;
    // Order of preference: format 6, format 0, a format 4 of another platform or encoding, format
    // 12, then a default.
    if (trimmed)
        built = TFontFileCMapSegmentMappingRecord::CreateFromTrimmedMapping(wantedEncoding, *trimmed);
    else if (byteEncoding)
        built = TFontFileCMapSegmentMappingRecord::CreateFromByteEncoding(wantedEncoding, *byteEncoding);
    else if (unsuitable)
        built = TFontFileCMapSegmentMappingRecord::CreateFromSegmentMapping(wantedEncoding, *unsuitable);
    else if (coverage)
        built = TFontFileCMapSegmentMappingRecord::CreateFromSegmentedCoverage(wantedEncoding, *coverage);
    else
        built = TFontFileCMapSegmentMappingRecord::CreateDefault(wantedEncoding);
    // A copied subtable may be as disordered as its source.
    built->Validate();
    TFontFileCMapSegmentMappingRecord* result = built.get();
    // The source pointers lead into FCMapTables, so it is emptied only after the new record has
    // been built from them.
    FCMapTables.clear();
    AddRecord(std::move(built));
    return result;
}

// The base UpdateEncoding fills only entries still 0, so the order of the passes sets which
// subtable wins a code.
void TFontFileCMapTable::PopulateEncoding(TFontFileByteEncoding& encoding) const
{
    for (const auto& record : FCMapTables) {
        if (record->FEncodingId == 0 && record->GetFormat() == 4)
            record->UpdateEncoding(encoding);
    }
    for (const auto& record : FCMapTables) {
        if (record->FEncodingId == 0 && record->GetFormat() != 4)
            record->UpdateEncoding(encoding);
    }
    for (const auto& record : FCMapTables)
        record->UpdateEncoding(encoding);
}

std::unique_ptr<TFontFileCMapTable> TFontFileCMapTable::CreateFromCharset(const std::map<uint16_t, uint16_t>& charset)
{
    const auto& strings = PDFCompactFontStandardStrings();
    std::vector<std::pair<uint16_t, uint16_t>> codes;
    // Identifier 0 is .notdef, which stands for no character, so the search starts at 1.
    for (uint16_t sid = 1; sid < strings.size(); ++sid) {
        auto glyph = charset.find(sid);
        uint16_t unicode = 0;
        if (glyph != charset.end() && PDFGlyphNameToUnicode(strings[sid], unicode))
            codes.emplace_back(unicode, glyph->second);
    }
    auto table = std::make_unique<TFontFileCMapTable>();
    table->AddRecord(TFontFileCMapSegmentMappingRecord::CreateFromCodes(1, std::move(codes)));
    return table;
}

void TFontFileCMapTable::DoApplyChanges(TPDFBytesStream& stream)
{
    stream.WriteUShort(FVersion);
    stream.WriteUShort(static_cast<uint16_t>(FCMapTables.size()));
    // Offsets count from the table's start. With two subtables, the first of 262 bytes, they are 4
    // + 8 * 2 = 20 and 20 + 262 = 282.
    uint32_t offset = 4 + 8 * static_cast<uint32_t>(FCMapTables.size());
    for (const auto& record : FCMapTables) {
        stream.WriteUShort(record->FPlatformId);
        stream.WriteUShort(record->FEncodingId);
        stream.WriteUInt(offset);
        offset += record->GetSize();
    }
    for (const auto& record : FCMapTables)
        record->Write(stream);
}

} // namespace quillan
