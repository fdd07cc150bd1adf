/*
 * Turns sfnt bytes into a dictionary of table objects and writes such a dictionary back as a font
 * file. The constructor and the CFF extraction take their records from one tolerant directory
 * walk, ForEachTable; loca and glyf are linked once all tables are in. Writing goes through
 * LayOut, which fixes order, offsets and checksums before GetData, GetImage or CreateSubset emits
 * the bytes. A layout holds views of the table objects and of replacement buffers, so both must
 * stay unchanged until the output is built. Line metrics are computed from the parsed tables at
 * the end.
 */
#include "FontFile.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <set>

namespace quillan {

namespace {

// Tables may overlap in hostile data; copies beyond this multiple of the data size are
// dropped, so that a directory cannot multiply memory without bound.
constexpr int64_t TableCopyFactor = 2;
// Byte offset of indexToLocFormat in "head".
constexpr size_t IndexToLocFormatOffset = 50;
// An empty table is written as four zero bytes; tables are padded with zeros to 4 bytes.
constexpr std::string_view ZeroBytes("\0\0\0\0", 4);

// Below this many bytes of tables left as they were, a patched file is not made of parts.
constexpr size_t MinSharedImageBytes = 64 * 1024;

// Rounds up to a multiple of 4: 54 gives 57 & ~3 = 56, and 56 stays 56.
size_t Padded(size_t size)
{
    return (size + 3) & ~size_t(3);
}

// Puts "OS/2" between "name" and "post", where plain byte order would put it before "cmap".
bool LessIgnoringCase(const std::string& a, const std::string& b)
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // The casts matter: std::tolower is undefined for a negative char, and tags come from file
        // bytes.
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

// Gives the constructors one common signature, so that their addresses fit the registry's function
// pointer type.
template <class T>
std::unique_ptr<TFontFileBinaryTable> Make(std::string data)
{
    return std::make_unique<T>(std::move(data));
}

} // namespace

std::unique_ptr<TFontFileBinaryTable> TFontFile::CreateTable(const std::string& tag, std::string data)
{
    using TFactory = std::unique_ptr<TFontFileBinaryTable> (*)(std::string);
    static const std::map<std::string, TFactory, std::less<>> registry = {
        {"cmap", &Make<TFontFileCMapTable>}, {"CFF ", &Make<TFontFileCFFTable>},
        {"glyf", &Make<TFontFileGlyphTable>}, {"head", &Make<TFontFileHeadTable>},
        {"hhea", &Make<TFontFileHheaTable>}, {"hmtx", &Make<TFontFileHmtxTable>},
        {"loca", &Make<TFontFileLocaTable>}, {"kern", &Make<TFontFileKernTable>},
        {"maxp", &Make<TFontFileMaxpTable>}, {"name", &Make<TFontFileNameTable>},
        {"OS/2", &Make<TFontFileOS2Table>},  {"post", &Make<TFontFilePostTable>},
    };
    // The match is on the exact tag, so case and the trailing space in "CFF " count.
    if (auto found = registry.find(tag); found != registry.end())
        return found->second(std::move(data));
    return std::make_unique<TFontFileBinaryTable>(tag, std::move(data));
}

// The version follows isOpenType alone, not the signature in data. The size recorded here is what
// IsEqual compares, and adding tables later does not change it.
TFontFile::TFontFile(std::string_view data, bool isOpenType)
    : FVersion(isOpenType ? OpenTypeVersion : TrueTypeVersion), FInitalFontSize(data.size())
{
    if (!data.empty())
        ReadTables(data);
}

void TFontFile::ForEachTable(std::string_view data, const std::function<void(std::string tag, std::string_view bytes)>& use)
{
    // Offsets and lengths are 32-bit in the file; in 64 bits their sum cannot wrap and slip past
    // the range check below.
    const int64_t size = static_cast<int64_t>(data.size());
    // A collection's first font stands for the collection: documents embed whole .ttc files.
    // Its table offsets count from the start of the data, as a single font's do.
    int64_t start = 0;
    if (data.substr(0, 4) == "ttcf") {
        TPDFBytesStream collection{std::string(data.substr(0, 16))};
        // The first font's offset follows the tag, the version and the font count, 4 bytes each.
        // The range check after it also keeps the substr calls below from throwing on a start
        // beyond the data.
        collection.SetPosition(12);
        start = collection.ReadUInt();
        if (start + 12 > size)
            return;
    }
    TPDFBytesStream header{std::string(data.substr(static_cast<size_t>(start), 12))};
    header.SetPosition(4);
    const uint16_t tableCount = header.ReadUShort();
    TPDFBytesStream directory{std::string(data.substr(static_cast<size_t>(start), 12 + 16 * static_cast<size_t>(tableCount)))};
    int64_t budget = TableCopyFactor * size;
    std::set<std::string> seen;
    // Stops at the last record that lies wholly inside the data. With 50 bytes and start 0,
    // records ending at 28 and 44 are read and one ending at 60 is not, whatever count the header
    // claims.
    for (uint16_t i = 0; i < tableCount && start + 12 + 16 * (i + 1) <= size; ++i) {
        directory.SetPosition(12 + 16 * i);
        std::string tag = directory.ReadString(4);
        directory.ReadUInt(); // checksum
        const int64_t offset = directory.ReadUInt();
        int64_t length = directory.ReadUInt();
        // A glyf record of length 0 is taken to run to the end of the data. If its offset is past
        // the end, the length turns negative and the next test drops it.
        if (tag == "glyf" && length == 0)
            length = size - offset;
        // A rejected record is skipped without entering seen, so a later record of the same tag
        // can still be used. For 1000 bytes of data the budget is 2000: two tables of 900 leave
        // 200, a third of 900 is dropped, and a later one of 150 still fits.
        if (offset == 0 || length <= 0 || offset + length > size || tag == "EBLC" || length > budget ||
            seen.contains(tag))
            continue;
        budget -= length;
        // Must come before the call, which moves tag away.
        seen.insert(tag);
        use(std::move(tag), data.substr(static_cast<size_t>(offset), static_cast<size_t>(length)));
    }
}

// Linking waits until the whole directory is read, because records may come in any order. Then
// loca needs head for its offset format and maxp for the glyph count, and glyf needs the finished
// loca.
void TFontFile::ReadTables(std::string_view data)
{
    ForEachTable(data, [this](std::string tag, std::string_view bytes) {
        // Each table gets its own copy of its bytes, so data need not outlive the constructor.
        auto table = CreateTable(tag, std::string(bytes));
        FTableDictionary.emplace(std::move(tag), std::move(table));
    });
    TFontFileHeadTable* head = GetHeadTable();
    // A missing head or a zero unitsPerEm keeps the default factor for 2048 units and avoids a
    // division by zero.
    if (head && head->FUnitsPerEm != 0)
        FTTFToFontFileFactor = 1000.0 / head->FUnitsPerEm;
    TFontFileMaxpTable* maxp = GetMaxpTable();
    if (TFontFileLocaTable* loca = GetLocaTable()) {
        loca->ReadOffsets(head, maxp);
        if (TFontFileGlyphTable* glyf = GetGlyphTable())
            glyf->ReadGlyphs(loca, maxp);
    }
    // Runs last, since reading the glyphs may have repaired the offsets.
    UpdateLocaFormat();
}

// Short entries store half the offset in 16 bits: 0x20000 would need 0x10000, which does not fit.
// Both tables change together, since a reader decodes loca by the format in head; without head
// nothing is switched. The switch goes one way, from short to long.
void TFontFile::UpdateLocaFormat()
{
    TFontFileLocaTable* loca = GetLocaTable();
    TFontFileHeadTable* head = GetHeadTable();
    if (!loca || !head || !loca->FIsShortFormat || loca->FitsShortFormat())
        return;
    loca->FIsShortFormat = false;
    loca->Changed();
    head->FIndexToLocFormat = 1;
    head->Changed();
}

// A null table is ignored. Replacing a table destroys the old object, so pointers to it from
// GetTable become invalid. The linking done by ReadTables is not repeated for tables added here.
void TFontFile::AddTable(std::unique_ptr<TFontFileBinaryTable> table)
{
    if (!table)
        return;
    std::string tag = table->Tag();
    FTableDictionary[std::move(tag)] = std::move(table);
}

// The dictionary keeps ownership of the result. An absent tag gives null, which the typed getters
// pass on.
TFontFileBinaryTable* TFontFile::GetTable(std::string_view tag) const
{
    auto found = FTableDictionary.find(std::string(tag));
    return found == FTableDictionary.end() ? nullptr : found->second.get();
}

std::vector<std::string> TFontFile::GetTableTags() const
{
    std::vector<std::string> tags;
    for (const auto& [tag, table] : FTableDictionary)
        tags.push_back(tag);
    return tags;
}

std::string TFontFile::GetData()
{
    return InternalGetData(GetTableTags(), {});
}

std::string TFontFile::GetData(const std::map<std::string, std::string_view>& tables)
{
    std::vector<std::string> tags = GetTableTags();
    // Tags already in the dictionary are not listed again, or LayOut would write two records for
    // them.
    for (const auto& [tag, bytes] : tables)
        if (!FTableDictionary.contains(tag))
            tags.push_back(tag);
    return InternalGetData(std::move(tags), tables);
}

// A replacement wins over the table in the dictionary, and a tag found in neither is skipped;
// CreateSubset relies on that for its fixed list.
TFontFile::TLayout TFontFile::LayOut(std::vector<std::string> tags, const std::map<std::string, std::string_view>& replaced)
{
    std::sort(tags.begin(), tags.end(), LessIgnoringCase);
    TLayout layout;
    for (const std::string& tag : tags) {
        std::string_view bytes;
        if (auto replacement = replaced.find(tag); replacement != replaced.end())
            bytes = replacement->second;
        else if (TFontFileBinaryTable* table = GetTable(tag))
            bytes = table->GetData();
        else
            continue;
        // The placeholder is recorded with length 4, as a record of length 0 would be dropped by
        // ReadTableRecords and, glyf apart, by ForEachTable.
        layout.Tables.push_back({tag, bytes.empty() ? ZeroBytes : bytes});
    }
    const uint32_t count = static_cast<uint32_t>(std::min<size_t>(layout.Tables.size(), 0xFFFF));
    // The directory's table count is a 16-bit field.
    layout.Tables.resize(count);
    // The search fields describe a binary search over 16-byte records. For 10 tables the logarithm
    // is 3, searchRange is 16 * 8 = 128 and the last field is 160 - 128 = 32.
    const uint16_t searchRange = count == 0 ? 0 : static_cast<uint16_t>(16u << FontFileLog2(count));

    TPDFBytesStream stream;
    stream.WriteUInt(FVersion);
    stream.WriteUShort(static_cast<uint16_t>(count));
    stream.WriteUShort(searchRange);
    stream.WriteUShort(count == 0 ? 0 : FontFileLog2(count));
    stream.WriteUShort(static_cast<uint16_t>(16 * count - searchRange));
    // Table data starts right after the directory, at 172 for 10 tables, which is always a
    // multiple of 4.
    uint32_t offset = 12 + 16 * count;
    // Every part starts on a 4-byte boundary, so the file's sum is the sum of its parts' sums.
    uint32_t fileChecksum = 0;
    for (const TLayout::TTable& table : layout.Tables) {
        // Zero padding adds nothing to a checksum.
        uint32_t checksum = FontFileChecksum(table.Data);
        // The head checksum is taken with checkSumAdjustment at 0; the adjustment is set last.
        if (table.Tag == "head" && Padded(table.Data.size()) >= TFontFileHeadTable::CheckSumAdjustmentOffset + 4)
            checksum -= FontFileChecksum(table.Data.substr(TFontFileHeadTable::CheckSumAdjustmentOffset, 4));
        fileChecksum += checksum;
        std::string tag = table.Tag;
        // A tag of any other length would shift every field after it in the directory.
        tag.resize(4, ' ');
        stream.WriteString(tag);
        stream.WriteUInt(checksum);
        stream.WriteUInt(offset);
        // The record holds the true length while the offset advances by the padded one: a table of
        // 54 bytes is listed as 54 and the next starts 56 further on.
        stream.WriteUInt(static_cast<uint32_t>(table.Data.size()));
        offset += static_cast<uint32_t>(Padded(table.Data.size()));
    }
    layout.Directory = stream.GetData();
    // Needs the finished directory, whose own bytes count in the file's sum. The subtraction wraps
    // modulo 2^32 as the checksum does. Setting the adjustment later leaves the directory valid,
    // because head's recorded checksum excludes it.
    layout.Adjustment = FileChecksum - fileChecksum - FontFileChecksum(layout.Directory);
    return layout;
}

// Uses the same size test as LayOut, so the bytes overwritten are the ones left out of the sum.
// The value goes in high byte first: 0x12345678 becomes 12 34 56 78.
std::string TFontFile::TLayout::WithAdjustment(const TTable& table) const
{
    std::string bytes(table.Data);
    bytes.resize(Padded(bytes.size()), '\0');
    if (table.Tag == "head" && bytes.size() >= TFontFileHeadTable::CheckSumAdjustmentOffset + 4)
        for (size_t i = 0; i < 4; ++i)
            bytes[TFontFileHeadTable::CheckSumAdjustmentOffset + i] = static_cast<char>(Adjustment >> (24 - 8 * i));
    return bytes;
}

std::string TFontFile::InternalGetData(std::vector<std::string> tags,
                                       const std::map<std::string, std::string_view>& replaced)
{
    // Written straight from the tables' own bytes into one buffer of the file's size: a large
    // program is copied once, not once per step.
    const TLayout layout = LayOut(std::move(tags), replaced);
    size_t size = layout.Directory.size();
    for (const TLayout::TTable& table : layout.Tables)
        size += Padded(table.Data.size());
    std::string file;
    file.reserve(size);
    file.append(layout.Directory);
    // The order and padding must match LayOut's, since the offsets in the directory are already
    // fixed.
    for (const TLayout::TTable& table : layout.Tables) {
        if (table.Tag == "head") {
            file.append(layout.WithAdjustment(table));
            continue;
        }
        file.append(table.Data);
        file.append(Padded(table.Data.size()) - table.Data.size(), '\0');
    }
    return file;
}

TFontFileImage TFontFile::GetImage(const TFontFileBytes& source)
{
    std::map<std::string, std::string_view, std::less<>> original;
    // A failed read may leave some records in the map. Once cleared, no table counts as shared and
    // the file is written in one piece.
    if (!ReadTableRecords(source, original))
        original.clear();
    const TLayout layout = LayOut(GetTableTags(), {});
    // Parts save nothing on a small file: it is written in one piece, which the font engine
    // reads in place, where parts are read through copies.
    size_t shared = 0;
    // Tables are matched by tag and content, so one that sits elsewhere in the new file can still
    // be shared.
    for (const TLayout::TTable& table : layout.Tables)
        if (auto found = original.find(table.Tag); found != original.end() && found->second == table.Data)
            shared += table.Data.size();
    if (shared < MinSharedImageBytes)
        return TFontFileBytes(InternalGetData(GetTableTags(), {}));
    TFontFileImage::TBuilder builder(source);
    // The directory is copied because the layout is local and ends with this call.
    builder.AddCopy(layout.Directory);
    for (const TLayout::TTable& table : layout.Tables) {
        auto found = original.find(table.Tag);
        // head is copied even when unchanged, as the adjustment has to be written into it.
        if (table.Tag == "head" || found == original.end() || found->second != table.Data) {
            builder.AddCopy(layout.WithAdjustment(table));
            continue;
        }
        builder.AddView(found->second);
        // Adds 0 to 3 zero bytes. ZeroBytes views a string literal, so the image may keep pointing
        // at it.
        builder.AddView(ZeroBytes.substr(0, Padded(table.Data.size()) - table.Data.size()));
    }
    return builder.Finish();
}

// Works on copies and replacements, leaving the tables of this object as they are. The glyph set
// is first widened by the components that composite glyphs use, or those would lose parts of their
// outlines.
std::string TFontFile::CreateSubset(const std::set<uint16_t>& glyphs)
{
    TFontFileGlyphTable* glyf = GetGlyphTable();
    TFontFileLocaTable* loca = GetLocaTable();
    if (!glyf || !loca || glyf->GetGlyphCount() == 0)
        return {};
    const std::set<uint16_t> subset = glyf->CollectGlyphs(glyphs);
    std::vector<uint32_t> offsets;
    const std::string outlines = glyf->WriteGlyphs(&subset, offsets);
    // The last offset is the end of the outlines and so the largest entry: 131070 / 2 = 65535
    // still fits, 131072 / 2 = 65536 does not. A loca that was long stays long.
    const bool shortFormat = loca->FIsShortFormat && offsets.back() / 2 <= 0xFFFF;
    const std::string locations = TFontFileLocaTable::WriteOffsets(offsets, shortFormat);
    // The map holds views, so outlines, locations and header must live until the file has been
    // written.
    std::map<std::string, std::string_view> replaced{{"glyf", outlines}, {"loca", locations}};
    std::string header;
    if (TFontFileHeadTable* head = GetHeadTable()) {
        header = head->GetData();
        // The format is a big-endian 16-bit value, 0 for short and 1 for long, and must agree with
        // the locations written above.
        if (header.size() >= IndexToLocFormatOffset + 2) {
            header[IndexToLocFormatOffset] = 0;
            header[IndexToLocFormatOffset + 1] = shortFormat ? 0 : 1;
        }
        replaced["head"] = header;
    }
    // The order here does not matter, as LayOut sorts. Without cmap, users of the subset must
    // address glyphs by index.
    return InternalGetData({"head", "hhea", "maxp", "hmtx", "glyf", "loca", "cvt ", "fpgm", "prep"}, replaced);
}

// Scales the advance by the unitsPerEm factor: 1024 units in a 2048-unit font give 500. Without
// maxp, the metric count in hhea stands in for the glyph count.
double TFontFile::GetCharacterWidth(uint32_t glyphIndex)
{
    TFontFileHmtxTable* hmtx = GetHmtxTable();
    TFontFileHheaTable* hhea = GetHheaTable();
    if (!hmtx || !hhea)
        return 0;
    const TFontFileMaxpTable* maxp = GetMaxpTable();
    const uint32_t glyphCount = maxp ? maxp->GetNumGlyphs() : hhea->FNumberOfHMetrics;
    const std::vector<uint16_t>& widths = hmtx->GetAdvanceWidths(hhea->FNumberOfHMetrics, glyphCount);
    return glyphIndex < widths.size() ? widths[glyphIndex] * FTTFToFontFileFactor : 0;
}

std::string TFontFile::GetCFFData(std::string_view data)
{
    // Collections fail this test too, since they start with "ttcf".
    if (data.size() < 4 || data.substr(0, 4) != "OTTO")
        return {};
    // Only the CFF table is copied out; the rest of the program is not read.
    std::string_view cff;
    ForEachTable(data, [&](const std::string& tag, std::string_view bytes) {
        if (tag == "CFF ")
            cff = bytes;
    });
    return std::string(cff);
}

// The strict counterpart of ForEachTable: one bad record fails the whole call. On false the map
// may hold the records before the bad one, so callers must not use it.
bool TFontFile::ReadTableRecords(std::string_view data, std::map<std::string, std::string_view, std::less<>>& tables)
{
    tables.clear();
    // Does no bounds check; the size tests below must come before each use.
    const auto readUInt = [&](size_t offset) {
        uint32_t value = 0;
        for (size_t i = 0; i < 4; ++i)
            value = value << 8 | static_cast<uint8_t>(data[offset + i]);
        return value;
    };
    if (data.size() < 12)
        return false;
    const uint32_t version = readUInt(0);
    if (version != TrueTypeVersion && version != OpenTypeVersion && version != 0x74727565) // "true"
        return false;
    const size_t count = static_cast<uint8_t>(data[4]) << 8 | static_cast<uint8_t>(data[5]);
    if (12 + 16 * count > data.size())
        return false;
    for (size_t i = 0; i < count; ++i) {
        const size_t record = 12 + 16 * i;
        std::string tag(data.substr(record, 4));
        const uint64_t offset = readUInt(record + 8);
        const uint64_t length = readUInt(record + 12);
        // The emplace stands last because it moves tag, which the "EBLC" test still reads. Its
        // second member is false for a repeated tag.
        if (offset == 0 || length == 0 || offset + length > data.size() || tag == "EBLC" ||
            !tables.emplace(std::move(tag), data.substr(offset, length)).second)
            return false;
    }
    return true;
}

// Without OS/2 and hhea the line metrics stay 0, and without head the box keeps its default.
TFontFileFontMetrics::TFontFileFontMetrics(const TFontFile& fontFile)
{
    const TFontFileHeadTable* head = fontFile.GetHeadTable();
    const double unitsPerEm = head && head->FUnitsPerEm != 0 ? head->FUnitsPerEm : 2048;
    if (head) {
        const double scale = 1000 / unitsPerEm;
        FEmBBox.Left = static_cast<float>(head->FXMin * scale);
        FEmBBox.Bottom = static_cast<float>(head->FYMin * scale);
        FEmBBox.Right = static_cast<float>(head->FXMax * scale);
        FEmBBox.Top = static_cast<float>(head->FYMax * scale);
    }
    const TFontFileHheaTable* hhea = fontFile.GetHheaTable();
    const TFontFileOS2Table* os2 = fontFile.GetOS2Table();
    if (os2 && !os2->UseTypoMetrics()) {
        FAscent = os2->FWinAscent / unitsPerEm;
        FDescent = os2->FWinDescent / unitsPerEm;
        FLineSpacing = FAscent + FDescent;
        if (hhea) {
            // Adds only the part of hhea's line height that the Windows ascent and descent do not
            // cover. With 1000 units, hhea 800, -200 and gap 100, Windows values 750 and 250 leave
            // 100, for a spacing of 1.1; 900 and 250 give -50, which counts as 0, for 1.15.
            const double gap = hhea->FLineGap + hhea->FAscender - hhea->FDescender - os2->FWinAscent - os2->FWinDescent;
            FLineSpacing += std::max(0.0, gap / unitsPerEm);
        }
    } else if (os2) {
        FAscent = os2->FTypoAscender / unitsPerEm;
        // Typographic and hhea descenders are negative below the baseline, so they are negated;
        // the Windows descent above is already positive.
        FDescent = -os2->FTypoDescender / unitsPerEm;
        FLineSpacing = FAscent + FDescent + os2->FTypoLineGap / unitsPerEm;
    } else if (hhea) {
        FAscent = hhea->FAscender / unitsPerEm;
        FDescent = -hhea->FDescender / unitsPerEm;
        FLineSpacing = FAscent + FDescent + hhea->FLineGap / unitsPerEm;
    }
}

} // namespace quillan
