/*
 * Parses and rewrites two sfnt tables: the naming records with the family and PostScript names
 * found in them, and the PostScript table with its glyph names. Each constructor reads the stored
 * bytes and marks the table for writing only when there are none, so an untouched table goes out
 * byte for byte. Once a table is marked as changed, the base class has DoApplyChanges lay it out
 * again from the fields. Truncated data is no error: the loops stop where the bytes end and keep
 * what they have read. AddName takes UTF-8 text, cuts it by characters and encodes it per platform
 * into new records.
 */
#include "FontFileNamingTables.h"
#include "pdf/common/PDFUnicode.h"

#include "FontFileCmap.h"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace quillan {

namespace {

// Shared strings may let many records point at the same bytes; copies beyond this multiple
// of the table size are not kept, so a hostile table cannot make reading allocate without bound.
constexpr int64_t NameCopyFactor = 4;
// Counted in code points, so cutting a name never splits a multi-byte character.
constexpr uint16_t MaxFaceNameLength = 31;

bool IsUnicodePlatform(uint16_t platform) { return platform == 0 || platform == 3; }

// The code points of UTF-8 text; a malformed byte stands for itself.
std::vector<uint32_t> Utf8ToCodePoints(std::string_view text)
{
    std::vector<uint32_t> codes;
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        const size_t extra = lead >= 0xF0 && lead < 0xF8   ? 3
                             : lead >= 0xE0 && lead < 0xF0 ? 2
                             : lead >= 0xC0 && lead < 0xE0 ? 1
                                                           : 0;
        // The mask keeps the payload bits of the lead byte. For C3 A9, extra is 1 and the mask
        // 0x1F, which leaves 3; the next byte gives (3 << 6) | 0x29 = 0xE9.
        uint32_t code = extra == 0 ? lead : (lead & (0x3Fu >> extra));
        size_t k = 1;
        for (; k <= extra && i + k < text.size() && (static_cast<uint8_t>(text[i + k]) & 0xC0) == 0x80; ++k)
            code = (code << 6) | (static_cast<uint8_t>(text[i + k]) & 0x3F);
        // The loop ended early when k is still within extra: the sequence is cut short or broken.
        // Then only the lead byte is consumed, and the bytes after it are decoded afresh.
        codes.push_back(k <= extra ? lead : code);
        i += k <= extra ? 1 : extra + 1;
    }
    return codes;
}

// Platform 1 gets one byte per character, with '?' for every code from 0x80 up. The other
// platforms get big-endian UTF-16, without a byte order mark or terminator.
std::string EncodeName(const std::vector<uint32_t>& codes, uint16_t platform)
{
    std::string bytes;
    for (uint32_t code : codes) {
        if (platform == 1) {
            // Macintosh records are single-byte text.
            bytes += static_cast<char>(code < 0x80 ? code : '?');
            continue;
        }
        std::u16string units;
        PDFAppendUTF16(units, code);
        bytes += PDFUTF16ToBigEndian(units);
    }
    return bytes;
}

} // namespace

// ---- name ----

TFontFileNameTable::TFontFileNameTable(std::string data) : TFontFileBinaryTable("name", std::move(data))
{
    // Parsed tables start unmarked, so GetData returns the original bytes until something changes.
    // A table without bytes is marked and gets at least its 6-byte header when written.
    Changed(FDataStream.GetSize() == 0);
    const std::string& bytes = GetStoredData();
    const int64_t size = static_cast<int64_t>(bytes.size());
    TPDFBytesStream reader = CreateReader();
    reader.ReadUShort(); // format
    const uint16_t count = reader.ReadUShort();
    const int64_t stringOffset = reader.ReadUShort();
    // A table of 1000 bytes may give 4 * 1000 + 65536 = 69536 bytes of copied text. The constant
    // part leaves small tables with shared strings room for at least one string of the greatest
    // length.
    int64_t budget = NameCopyFactor * size + 65536;
    // A record takes 12 bytes. The count is not relied on alone: a table that ends early gives
    // fewer records.
    for (uint16_t i = 0; i < count && reader.GetRemaining() >= 12; ++i) {
        TFontFileNameRecord record;
        record.FPlatformID = reader.ReadUShort();
        record.FEncodingID = reader.ReadUShort();
        record.FLanguageID = reader.ReadUShort();
        record.FNameID = reader.ReadUShort();
        const int64_t length = reader.ReadUShort();
        // The stored offset counts from the start of the string area. The sum is 64-bit, so two
        // large 16-bit values cannot wrap around and pass the range check below.
        const int64_t offset = stringOffset + reader.ReadUShort();
        if (offset + length <= size && length <= budget) {
            budget -= length;
            record.FNameBytes = bytes.substr(static_cast<size_t>(offset), static_cast<size_t>(length));
            record.FName = IsUnicodePlatform(record.FPlatformID) ? PDFUTF16ToUTF8(PDFUTF16FromBigEndian(record.FNameBytes)) : record.FNameBytes;
        }
        // A record whose string is out of range or over the budget is still kept, with its IDs and
        // empty text.
        FNamingTable.push_back(std::move(record));
    }
    UpdateNames();
}

// Caches the names from the records. The first record with text wins: a later match is taken only
// while the field is still empty. The Windows and Macintosh family names are kept apart, while the
// PostScript name may come from any platform. Code that edits FNamingTable directly does not
// refresh these fields.
void TFontFileNameTable::UpdateNames()
{
    FFamilyName.clear();
    FMacFamilyName.clear();
    FPostScriptName.clear();
    for (const TFontFileNameRecord& record : FNamingTable) {
        if (record.FNameID == 1 && record.FPlatformID == 3 && FFamilyName.empty())
            FFamilyName = record.FName;
        if (record.FNameID == 1 && record.FPlatformID == 1 && FMacFamilyName.empty())
            FMacFamilyName = record.FName;
        if (record.FNameID == 6 && FPostScriptName.empty())
            FPostScriptName = record.FName;
    }
}

void TFontFileNameTable::AddName(const TFontFileCMapTable* cmap, std::string_view fontName)
{
    std::vector<uint32_t> codes = Utf8ToCodePoints(fontName);
    if (codes.size() > MaxFaceNameLength)
        codes.resize(MaxFaceNameLength);
    // One set per platform and encoding; readers search the records in sorted order.
    std::set<std::pair<uint16_t, uint16_t>> encodings;
    // The set drops duplicates, so two subtables with the same platform and encoding give one
    // group of records. It also iterates in ascending order, which the written table needs.
    if (cmap) {
        for (const auto& subtable : cmap->FCMapTables)
            encodings.emplace(subtable->FPlatformId, subtable->FEncodingId);
    }
    // Without any subtable the names are registered for Windows with the Unicode encoding, so the
    // table never ends up empty.
    if (encodings.empty())
        encodings.emplace(3, 1);
    std::string name;
    for (uint32_t code : codes)
        PDFAppendUTF8(name, code);
    // The name IDs ascend and each group has a single language, so the records come out sorted
    // without a separate step. With encodings (1, 0) and (3, 1) there are twelve records: IDs 1 to
    // 6 for Macintosh, then 1 to 6 for Windows.
    const std::pair<uint16_t, std::string> texts[] = {
        {1, name}, {2, "Regular"}, {3, name}, {4, name}, {5, "0.0"}, {6, name},
    };
    FNamingTable.clear();
    for (const auto& [platform, encoding] : encodings) {
        for (const auto& [nameID, text] : texts) {
            TFontFileNameRecord record;
            record.FPlatformID = platform;
            record.FEncodingID = encoding;
            // 1033 is US English in the Windows language numbering; 0 is English on Macintosh.
            record.FLanguageID = platform == 3 ? 1033 : 0;
            record.FNameID = nameID;
            record.FNameBytes = EncodeName(Utf8ToCodePoints(text), platform);
            record.FName = text;
            FNamingTable.push_back(std::move(record));
        }
    }
    // The cached names still describe the removed records until this runs.
    UpdateNames();
    Changed();
}

void TFontFileNameTable::DoApplyChanges(TPDFBytesStream& stream)
{
    // Counts, lengths and offsets are 16-bit: records that cannot be addressed are left out.
    std::vector<const TFontFileNameRecord*> records;
    size_t offset = 0;
    for (const TFontFileNameRecord& record : FNamingTable) {
        // (65535 - 6) / 12 is 5460 records. The string area then starts at 6 + 12 * 5460 = 65526,
        // which still fits its 16-bit field.
        if (records.size() == (0xFFFF - 6) / 12)
            break;
        // Only the start of a string must be addressable, so the last one may run past 65535. An
        // overlong string is skipped on its own, and shorter ones after it are still written.
        if (record.FNameBytes.size() > 0xFFFF || offset > 0xFFFF)
            continue;
        records.push_back(&record);
        offset += record.FNameBytes.size();
    }
    stream.WriteUShort(0);
    stream.WriteUShort(static_cast<uint16_t>(records.size()));
    stream.WriteUShort(static_cast<uint16_t>(6 + 12 * records.size()));
    // This second pass must go through the same records in the same order as the string loop
    // below, or the offsets would point at other texts. Each record gets its own copy of its
    // bytes; equal strings are not shared.
    offset = 0;
    for (const TFontFileNameRecord* record : records) {
        stream.WriteUShort(record->FPlatformID);
        stream.WriteUShort(record->FEncodingID);
        stream.WriteUShort(record->FLanguageID);
        stream.WriteUShort(record->FNameID);
        stream.WriteUShort(static_cast<uint16_t>(record->FNameBytes.size()));
        stream.WriteUShort(static_cast<uint16_t>(offset));
        offset += record->FNameBytes.size();
    }
    for (const TFontFileNameRecord* record : records)
        stream.WriteString(record->FNameBytes);
}

// ---- post ----

const std::vector<std::string_view>& TFontFilePostTable::GetStandardGlyphNames()
{
    // The position of a name is the index stored in font files, for example 3 for "space".
    // Inserting, removing or reordering an entry would rename glyphs both on reading and on
    // writing.
    static const std::vector<std::string_view> names = {
        ".notdef", ".null", "nonmarkingreturn", "space", "exclam", "quotedbl", "numbersign", "dollar", "percent",
        "ampersand", "quotesingle", "parenleft", "parenright", "asterisk", "plus", "comma", "hyphen", "period",
        "slash", "zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "colon",
        "semicolon", "less", "equal", "greater", "question", "at", "A", "B", "C", "D", "E", "F", "G", "H", "I",
        "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z", "bracketleft",
        "backslash", "bracketright", "asciicircum", "underscore", "grave", "a", "b", "c", "d", "e", "f", "g", "h",
        "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z", "braceleft",
        "bar", "braceright", "asciitilde", "Adieresis", "Aring", "Ccedilla", "Eacute", "Ntilde", "Odieresis",
        "Udieresis", "aacute", "agrave", "acircumflex", "adieresis", "atilde", "aring", "ccedilla", "eacute",
        "egrave", "ecircumflex", "edieresis", "iacute", "igrave", "icircumflex", "idieresis", "ntilde", "oacute",
        "ograve", "ocircumflex", "odieresis", "otilde", "uacute", "ugrave", "ucircumflex", "udieresis", "dagger",
        "degree", "cent", "sterling", "section", "bullet", "paragraph", "germandbls", "registered", "copyright",
        "trademark", "acute", "dieresis", "notequal", "AE", "Oslash", "infinity", "plusminus", "lessequal",
        "greaterequal", "yen", "mu", "partialdiff", "summation", "product", "pi", "integral", "ordfeminine",
        "ordmasculine", "Omega", "ae", "oslash", "questiondown", "exclamdown", "logicalnot", "radical", "florin",
        "approxequal", "Delta", "guillemotleft", "guillemotright", "ellipsis", "nonbreakingspace", "Agrave",
        "Atilde", "Otilde", "OE", "oe", "endash", "emdash", "quotedblleft", "quotedblright", "quoteleft",
        "quoteright", "divide", "lozenge", "ydieresis", "Ydieresis", "fraction", "currency", "guilsinglleft",
        "guilsinglright", "fi", "fl", "daggerdbl", "periodcentered", "quotesinglbase", "quotedblbase",
        "perthousand", "Acircumflex", "Ecircumflex", "Aacute", "Edieresis", "Egrave", "Iacute", "Icircumflex",
        "Idieresis", "Igrave", "Oacute", "Ocircumflex", "apple", "Ograve", "Uacute", "Ucircumflex", "Ugrave",
        "dotlessi", "circumflex", "tilde", "macron", "breve", "dotaccent", "ring", "cedilla", "hungarumlaut",
        "ogonek", "caron", "Lslash", "lslash", "Scaron", "scaron", "Zcaron", "zcaron", "brokenbar", "Eth", "eth",
        "Yacute", "yacute", "Thorn", "thorn", "minus", "multiply", "onesuperior", "twosuperior", "threesuperior",
        "onehalf", "onequarter", "threequarters", "franc", "Gbreve", "gbreve", "Idotaccent", "Scedilla",
        "scedilla", "Cacute", "cacute", "Ccaron", "ccaron", "dcroat",
    };
    return names;
}

TFontFilePostTable::TFontFilePostTable(std::string data) : TFontFileBinaryTable("post", std::move(data))
{
    // A table made from nothing is written from its fields.
    Changed(FDataStream.GetSize() == 0);
    if (FDataStream.GetSize() == 0)
        return;
    TPDFBytesStream reader = CreateReader();
    FVersion = reader.ReadInt();
    FItalicAngle = reader.ReadFixed();
    FUnderlinePosition = reader.ReadShort();
    FUnderlineThickness = reader.ReadShort();
    FIsFixedPitch = reader.ReadUInt();
    // Only version 2.0 carries a name list, and it starts after the 32-byte header. For other
    // versions FGlyphNames stays empty.
    if (FVersion != 0x00020000 || FDataStream.GetSize() <= 32)
        return;
    // Skips four 32-bit fields at offsets 16 to 31 that the class does not keep; DoApplyChanges
    // writes zeros in their place.
    reader.SetPosition(32);
    const uint16_t glyphCount = reader.ReadUShort();
    std::vector<uint16_t> indices;
    for (uint16_t i = 0; i < glyphCount && reader.GetRemaining() >= 2; ++i)
        indices.push_back(reader.ReadUShort());
    // The string area: length-prefixed names, addressed by index - 258.
    std::vector<std::string> strings;
    // All strings are read before any index is resolved, because the glyphs may refer to them in
    // any order.
    while (!reader.GetIsEndOfData()) {
        const uint8_t length = reader.ReadByte();
        strings.push_back(reader.ReadString(length));
    }
    const auto& standard = GetStandardGlyphNames();
    FGlyphNames.reserve(indices.size());
    for (uint16_t index : indices) {
        // Index 3 gives "space"; index 260 gives strings[260 - 258], the third stored string. An
        // index beyond the stored strings gives an empty name, so that later names stay with their
        // glyphs.
        if (index < standard.size())
            FGlyphNames.emplace_back(standard[index]);
        else if (index - standard.size() < strings.size())
            FGlyphNames.push_back(strings[index - standard.size()]);
        else
            FGlyphNames.emplace_back();
    }
}

void TFontFilePostTable::DoApplyChanges(TPDFBytesStream& stream)
{
    const bool withNames = !FGlyphNames.empty();
    // The version follows from the names alone; a value set in FVersion before is overwritten.
    FVersion = withNames ? 0x00020000 : 0x00030000;
    stream.WriteInt(FVersion);
    stream.WriteFixed(FItalicAngle);
    stream.WriteShort(FUnderlinePosition);
    stream.WriteShort(FUnderlineThickness);
    stream.WriteUInt(FIsFixedPitch);
    // These four zero fields bring the header to its full 32 bytes, the offset where the reader
    // expects the glyph count.
    for (int i = 0; i < 4; ++i)
        stream.WriteUInt(0);
    if (!withNames)
        return;
    static const std::map<std::string_view, uint16_t> standardIndex = [] {
        std::map<std::string_view, uint16_t> index;
        const auto& names = GetStandardGlyphNames();
        for (size_t i = 0; i < names.size(); ++i)
            index.emplace(names[i], static_cast<uint16_t>(i));
        return index;
    }();
    const size_t count = std::min<size_t>(FGlyphNames.size(), 0xFFFF);
    // The keys are views into FGlyphNames, which must not change while the table is being written.
    std::map<std::string_view, uint16_t> added;
    std::string strings;
    stream.WriteUShort(static_cast<uint16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        // A Pascal string holds at most 255 bytes.
        const std::string_view name = std::string_view(FGlyphNames[i]).substr(0, 255);
        if (auto found = standardIndex.find(name); found != standardIndex.end()) {
            stream.WriteUShort(found->second);
            continue;
        }
        // The index is computed before the insertion: the first added name gets 258, the next 259.
        // A repeated name finds its earlier entry and reuses that index, so its string is stored
        // once. An empty name is stored as a string of length 0 and reads back as empty.
        auto [entry, isNew] = added.emplace(name, static_cast<uint16_t>(standardIndex.size() + added.size()));
        if (isNew) {
            strings += static_cast<char>(name.size());
            strings += name;
        }
        stream.WriteUShort(entry->second);
    }
    // The strings follow the complete index array, which is why they were collected aside.
    stream.WriteString(strings);
}

} // namespace quillan
