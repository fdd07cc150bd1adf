/*
 * Stores what a CMap says about character codes and cuts strings into codes with it. The Add
 * methods append a target to FTargets and paint its index over a range of codes, in one interval
 * map per code length, with separate maps for notdef ranges. A lookup finds the run that holds the
 * code and asks the parent CMap when there is none. Find first settles how many bytes form the
 * next code, and GetStringData repeats it along a string. CreateCharacterMappingData goes the
 * other way and writes the text of a CMap from a table of glyphs.
 */
#include "PDFCharacterMapping.h"
#include "pdf/common/PDFUnicode.h"

#include <algorithm>
#include <iterator>

namespace quillan {

namespace {

// The bytes 81 40 give 0x8140. Callers pass at most four bytes, which is what the result can hold.
uint32_t BigEndian(const uint8_t* bytes, size_t length)
{
    uint32_t value = 0;
    for (size_t i = 0; i < length; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

void AppendHex4(std::string& out, uint32_t value)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    // Writes the low 16 bits as exactly four digits, so 0x41 becomes 0041. Leading zeros matter,
    // since a reader takes the code length from the number of digits.
    for (int shift = 12; shift >= 0; shift -= 4)
        out += Digits[(value >> shift) & 0xF];
}

// Font names go into a CMap as a PostScript name and inside a literal string; anything that
// would end either (white space, delimiters, unbalanced parentheses) is replaced.
std::string SanitizedFontName(std::string_view name)
{
    std::string result;
    for (char c : name) {
        const auto byte = static_cast<uint8_t>(c);
        // Works byte by byte, so a character of several UTF-8 bytes turns into as many
        // underscores. "My Font" becomes "My_Font".
        const bool regular = byte > 0x20 && byte < 0x7F && std::string_view("()<>[]{}/%\\").find(c) == std::string_view::npos;
        result += regular ? c : '_';
    }
    // An empty name would leave a bare slash after /CMapName.
    return result.empty() ? std::string("Font") : result;
}

} // namespace

TPDFCharacterMappingSearchResult PDFCharacterMappingSearchResult(std::u16string value, uint32_t length)
{
    TPDFCharacterMappingSearchResult result;
    result.CodeLength = length;
    result.Mapped = true;
    result.Value = std::move(value);
    return result;
}

// ---- Building

void TPDFCharacterMapping::AddCodeSpaceRange(const TPDFCodeSpaceRange& range)
{
    // A range that is refused, or one beyond the limit, is dropped without a sign to the caller.
    // Since length 0 cannot get in, MatchCodeSpace may use 0 for "none found".
    if (range.Length == 0 || range.Length > MaxCodeLength || FCodeSpace.size() >= MaxCodeSpaceRanges)
        return;
    FCodeSpace.push_back(range);
    FMaxCodeLength = std::max<uint32_t>(FMaxCodeLength, range.Length);
}

bool TPDFCharacterMapping::AddTarget(uint32_t length, uint32_t first, uint32_t last, TTarget target)
{
    // All checks come before the first change, so a refused range leaves the mapping as it was.
    if (length == 0 || length > MaxCodeLength || first > last)
        return false;
    // The last code must fit into its bytes: 0x100 with length 1 is refused, since 0x100 >> 8 is
    // 1. The full length is left out because shifting a 32-bit value by 32 is undefined.
    if (length < MaxCodeLength && last >> (8 * length) != 0)
        return false;
    const TTargetKind kind = target.Kind;
    // Targets are only appended. One that is painted over entirely stays in the vector, so the
    // indexes held by other runs remain right.
    FTargets.push_back(std::move(target));
    const auto index = static_cast<uint32_t>(FTargets.size() - 1);
    // Runs cut from this mapping remember its first code, so offsets into the target stay
    // right wherever earlier mappings punch holes in it.
    Paint(kind == tkNotDef ? FNotDefs[length - 1] : FMappings[length - 1], first, last, index);
    FMaxCodeLength = std::max(FMaxCodeLength, length);
    return true;
}

// The CID belongs to the first code, and later codes count up from it. True means the range was
// stored.
bool TPDFCharacterMapping::AddCIDRange(uint32_t length, uint32_t first, uint32_t last, uint32_t cid)
{
    TTarget target;
    target.Kind = tkCID;
    target.CID = cid;
    return AddTarget(length, first, last, std::move(target));
}

// The text belongs to the first code; LookupCode counts up its last unit for the others.
bool TPDFCharacterMapping::AddTextRange(uint32_t length, uint32_t first, uint32_t last, std::u16string text)
{
    TTarget target;
    target.Kind = tkText;
    target.Text = std::move(text);
    return AddTarget(length, first, last, std::move(target));
}

bool TPDFCharacterMapping::AddTextArray(uint32_t length, uint32_t first, uint32_t last, std::vector<std::u16string> texts)
{
    // The order is tested first because the subtraction would wrap. The count is taken in 64 bits
    // so that the full 32-bit range does not come out as 0.
    if (first > last || texts.size() < uint64_t{last} - first + 1)
        return false;
    TTarget target;
    target.Kind = tkTextArray;
    target.Texts = std::move(texts);
    return AddTarget(length, first, last, std::move(target));
}

// Goes to the maps that NotDefCID reads, so a notdef range neither hides a real mapping nor makes
// a code count as mapped.
bool TPDFCharacterMapping::AddNotDefRange(uint32_t length, uint32_t first, uint32_t last, uint32_t cid)
{
    TTarget target;
    target.Kind = tkNotDef;
    target.CID = cid;
    return AddTarget(length, first, last, std::move(target));
}

void TPDFCharacterMapping::SetUseCMap(TPDFCharacterMappingPtr parent)
{
    // The ranges of the new parent are appended to the code space, and those of an earlier parent
    // would stay. The parser therefore sets at most one parent for a mapping.
    FUseCMap = std::move(parent);
    if (!FUseCMap)
        return;
    // The code space is inherited with the mappings.
    for (const TPDFCodeSpaceRange& range : FUseCMap->FCodeSpace)
        AddCodeSpaceRange(range);
    FMaxCodeLength = std::max(FMaxCodeLength, FUseCMap->FMaxCodeLength);
    // Only vertical writing is taken over; a horizontal parent leaves the flag alone. A /WMode
    // that is read later sets it anew.
    if (FUseCMap->FVertical)
        FVertical = true;
}

// Keeps the runs of a map free of overlap, each stored under its Low; the searches rely on that.
// With a run 0x10 to 0x1F in the map, painting 0x14 to 0x15 leaves 0x10 to 0x13, the new run, and
// 0x16 to 0x1F. The last piece keeps the origin 0x10, so code 0x16 still has offset 6 in the old
// target.
void TPDFCharacterMapping::Paint(TIntervalMap& map, uint32_t low, uint32_t high, uint32_t target)
{
    // The runs that [low, high] covers give way to it; what they hold beyond it stays.
    auto next = map.upper_bound(low);
    // The run before may start at or below low and still reach into the range, so the walk has to
    // begin there.
    if (next != map.begin() && std::prev(next)->second.High >= low)
        --next;
    while (next != map.end() && next->first <= high) {
        // Copied, because erasing the entry destroys it while its ends are still needed.
        const TInterval old = next->second;
        next = map.erase(next);
        // low - 1 cannot wrap, as a run that starts below low proves low to be above 0. The piece
        // goes in before next and does not disturb the walk.
        if (old.Low < low)
            map.emplace(old.Low, TInterval{old.Low, low - 1, old.Origin, old.Target});
        // high + 1 cannot wrap, since the old run ends above high. No later run can touch the
        // range then, so the walk stops.
        if (old.High > high) {
            map.emplace(high + 1, TInterval{high + 1, old.High, old.Origin, old.Target});
            break;
        }
    }
    map.emplace(low, TInterval{low, high, low, target});
}

// ---- Reading

const TPDFCharacterMapping::TInterval* TPDFCharacterMapping::FindInterval(const TIntervalMap& map, uint32_t code)
{
    // Finds the first run that starts behind the code. The one before it is the only run that can
    // hold the code, and its High tells whether it does. The pointer returned goes stale once that
    // run is erased.
    auto found = map.upper_bound(code);
    if (found == map.begin())
        return nullptr;
    --found;
    return found->second.High >= code ? &found->second : nullptr;
}

bool TPDFCharacterMapping::IsEmpty() const
{
    if (FUseCMap && !FUseCMap->IsEmpty())
        return false;
    // Notdef ranges, a name or the writing mode alone do not count as content.
    return FCodeSpace.empty() &&
           std::all_of(FMappings.begin(), FMappings.end(), [](const TIntervalMap& map) { return map.empty(); });
}

TPDFCharacterMappingSearchResult TPDFCharacterMapping::LookupCode(uint32_t length, uint32_t code) const
{
    TPDFCharacterMappingSearchResult result;
    result.CodeLength = length;
    if (length == 0 || length > MaxCodeLength)
        return result;
    const TInterval* interval = FindInterval(FMappings[length - 1], code);
    // Own mappings come first, and the parent is asked only for codes they leave open. Without an
    // answer the result carries the length but is not marked as mapped.
    if (!interval)
        return FUseCMap ? FUseCMap->LookupCode(length, code) : result;
    const TTarget& target = FTargets[interval->Target];
    // Counted from Origin because Low may have moved when a later mapping cut the run. If <20> to
    // <7E> starts at CID 1, code 0x41 has offset 0x21 and gets CID 34.
    const uint32_t offset = code - interval->Origin;
    result.Mapped = true;
    switch (target.Kind) {
    case tkCID:
    case tkNotDef:
        result.IsCID = true;
        result.CID = target.CID + offset;
        break;
    case tkText:
        result.Value = target.Text;
        // Only the last unit counts up: with the text "A1" for code 0x20, code 0x22 gives "A3".
        // The sum is cut to 16 bits and does not carry into the unit before.
        if (!result.Value.empty())
            result.Value.back() = static_cast<char16_t>(result.Value.back() + offset);
        break;
    case tkTextArray:
        // A place without a string in the array holds an empty text; its code still counts as
        // mapped.
        if (offset < target.Texts.size())
            result.Value = target.Texts[offset];
        break;
    }
    return result;
}

uint32_t TPDFCharacterMapping::NotDefCID(uint32_t length, uint32_t code) const
{
    if (length == 0 || length > MaxCodeLength)
        return 0;
    // All codes of a notdef range share one CID, so no offset is added here. Own ranges come
    // before the parent's, and 0 is the last resort.
    if (const TInterval* interval = FindInterval(FNotDefs[length - 1], code))
        return FTargets[interval->Target].CID;
    return FUseCMap ? FUseCMap->NotDefCID(length, code) : 0;
}

bool TPDFCharacterMapping::LeadsToMappedCode(uint32_t prefix, uint32_t prefixLength) const
{
    // Tells whether some longer mapped code starts with these bytes. For the prefix 0x81 and
    // length 2 it looks for a run that touches 0x8100 to 0x81FF.
    for (uint32_t length = prefixLength + 1; length <= MaxCodeLength; ++length) {
        const uint32_t shift = 8 * (length - prefixLength);
        const uint64_t low = uint64_t{prefix} << shift;
        const uint64_t high = low | ((uint64_t{1} << shift) - 1);
        const TIntervalMap& map = FMappings[length - 1];
        // As runs do not overlap, the last one that starts at or before high also reaches
        // furthest. If it ends below low, none touches the span.
        auto found = map.upper_bound(static_cast<uint32_t>(high));
        if (found != map.begin() && std::prev(found)->second.High >= low)
            return true;
    }
    return FUseCMap && FUseCMap->LeadsToMappedCode(prefix, prefixLength);
}

uint32_t TPDFCharacterMapping::MatchCodeSpace(const uint8_t* bytes, size_t available) const
{
    // Needs at least one byte, as bytes[0] is read further down. Shorter ranges are tried first,
    // so a one-byte match wins over a longer one.
    for (uint32_t length = 1; length <= MaxCodeLength && length <= available; ++length) {
        for (const TPDFCodeSpaceRange& range : FCodeSpace) {
            if (range.Length != length)
                continue;
            bool inside = true;
            // Each byte is held against its own bounds, not the code as one number. For <8140> to
            // <9FFC>, 0x8230 lies between the two numbers but is outside, because 0x30 is below
            // 0x40.
            for (uint32_t i = 0; i < length && inside; ++i)
                inside = bytes[i] >= range.Low[i] && bytes[i] <= range.High[i];
            if (inside)
                return length;
        }
    }
    // Outside the code space: as many bytes as the shortest range the first byte could
    // begin, else as the shortest range, so that one bad byte does not shift every later
    // code of a multi-byte encoding.
    uint32_t startable = 0;
    uint32_t shortest = 0;
    for (const TPDFCodeSpaceRange& range : FCodeSpace) {
        if (shortest == 0 || range.Length < shortest)
            shortest = range.Length;
        if (bytes[0] >= range.Low[0] && bytes[0] <= range.High[0] && (startable == 0 || range.Length < startable))
            startable = range.Length;
    }
    // With the ranges <00> to <80> and <8140> to <9FFC>, the bytes 81 20 match neither, but 81 can
    // start the second, so two bytes are taken. The byte FF starts neither and is taken alone.
    const uint32_t length = startable != 0 ? startable : std::max<uint32_t>(shortest, 1);
    // The top bit marks the length as one of an invalid code. Lengths do not go above four, so the
    // bit is free, and Find takes it off again.
    return static_cast<uint32_t>(std::min<size_t>(length, available)) | 0x80000000u;
}

TPDFCharacterMappingSearchResult TPDFCharacterMapping::Find(const uint8_t* bytes, size_t size, size_t position) const
{
    TPDFCharacterMappingSearchResult result;
    if (position >= size)
        return result;
    const uint8_t* at = bytes + position;
    const size_t available = size - position;
    if (HasCodeSpace()) {
        // With a code space the length is settled here, before any mapping is looked at. A mapping
        // for a code of another length is not tried.
        const uint32_t match = MatchCodeSpace(at, available);
        const uint32_t length = match & 0x7FFFFFFFu;
        if (match & 0x80000000u) {
            // Invalid code: the notdef glyph.
            result.CodeLength = length;
            result.IsCID = true;
            return result;
        }
        const uint32_t code = BigEndian(at, length);
        result = LookupCode(length, code);
        // Valid but unmapped: the notdef CID is filled in while Mapped stays unset, so callers can
        // still tell the two cases apart.
        if (!result.Mapped) {
            result.IsCID = true;
            result.CID = NotDefCID(length, code);
        }
        return result;
    }
    // Without a code space the shortest mapped code wins.
    for (uint32_t length = 1; length <= MaxCodeLength && length <= available; ++length) {
        result = LookupCode(length, BigEndian(at, length));
        if (result.Mapped)
            return result;
    }
    // The last failed lookup left its length in the result, so it is cleared. The loop then takes
    // bytes for as long as they could begin a mapped code. If only 0x8140 is mapped, the bytes 81
    // 20 give length 1; a first byte that begins no mapped code leaves the length unset.
    result = {};
    for (uint32_t length = 1; length <= MaxCodeLength && length <= available; ++length) {
        if (!LeadsToMappedCode(BigEndian(at, length), length))
            break;
        result.CodeLength = length;
    }
    return result;
}

TPDFCharacterMappingSearchResult TPDFCharacterMapping::FindCode(const std::vector<uint8_t>& bytes, size_t position) const
{
    return Find(bytes.data(), bytes.size(), position);
}

TPDFCharacterMappingSearchResult TPDFCharacterMapping::FindCode(std::string_view bytes, size_t position) const
{
    return Find(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), position);
}

TPDFCharacterMappingSearchResult TPDFCharacterMapping::Lookup(std::string_view code) const
{
    // BigEndian can hold no more than four bytes, so longer codes are turned away here. The whole
    // string is looked up as one code, with no regard to the code space.
    if (code.empty() || code.size() > MaxCodeLength)
        return {};
    const auto length = static_cast<uint32_t>(code.size());
    return LookupCode(length, BigEndian(reinterpret_cast<const uint8_t*>(code.data()), length));
}

// On entry glyphOffsets is indexed by byte position; on return it has one entry per glyph and one
// for the end. Two-byte codes in four bytes with the offsets a, 0, b, 0, c give a, b, c. An offset
// at a byte inside a code is dropped. An empty vector comes back filled with zeros.
TPDFStringData TPDFCharacterMapping::GetStringData(const std::vector<uint8_t>& bytes,
                                                   std::vector<double>& glyphOffsets) const
{
    TPDFStringData data;
    std::vector<double> offsets;
    const bool codeSpace = HasCodeSpace();
    size_t position = 0;
    while (position < bytes.size()) {
        const TPDFCharacterMappingSearchResult found = FindCode(bytes, position);
        size_t length = found.CodeLength;
        // Stays 32 where no code begins, and also for a code without text when there is no code
        // space. With a code space such a code gets glyph 0.
        uint32_t glyph = 32;
        if (length == 0) {
            // Zero would keep the loop on the same byte for ever.
            length = 1;
        } else if (found.IsCID) {
            glyph = found.CID;
        } else if (found.Mapped && !found.Value.empty()) {
            // Only the first UTF-16 unit of a text serves as the glyph.
            glyph = found.Value.front();
        } else if (codeSpace) {
            glyph = 0;
        }
        length = std::min(length, bytes.size() - position);
        data.CharacterCodes.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(position),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(position + length));
        // Glyphs are 16 bits wide; a larger CID loses its upper bits here.
        data.Glyphs.push_back(static_cast<uint16_t>(glyph));
        if (!glyphOffsets.empty())
            offsets.push_back(position < glyphOffsets.size() ? glyphOffsets[position] : 0.0);
        position += length;
    }
    if (glyphOffsets.empty())
        offsets.assign(data.Glyphs.size() + 1, 0.0);
    else
        // The adjustment after the last byte stays last, so a number after the string in a
        // TJ array still moves what follows.
        offsets.push_back(bytes.size() < glyphOffsets.size() ? glyphOffsets[bytes.size()] : 0.0);
    // Must stay a copy, since the next line moves the same vector out to the caller.
    data.Offsets = offsets;
    glyphOffsets = std::move(offsets);
    return data;
}

std::string TPDFCharacterMapping::MapCode(std::string_view code) const
{
    const TPDFCharacterMappingSearchResult found = Lookup(code);
    if (found.Mapped) {
        if (!found.IsCID)
            return PDFUTF16ToUTF8(found.Value);
        std::string text;
        // The CID itself is taken as a Unicode code point. Zero, the surrogates 0xD800 to 0xDFFF
        // and values above 0x10FFFF are none that can be written, so they give an empty text.
        if ((found.CID > 0 && found.CID < 0xD800) || (found.CID > 0xDFFF && found.CID <= 0x10FFFF))
            PDFAppendUTF8(text, found.CID);
        return text;
    }
    // An unmapped code of two or more bytes is read as UTF-16 itself, so 4E 2D gives U+4E2D. If
    // its first byte is zero the result is empty, and an odd last byte is left out.
    if (code.size() < 2 || code[0] == '\0')
        return {};
    std::u16string units;
    for (size_t i = 0; i + 1 < code.size(); i += 2)
        units += static_cast<char16_t>((static_cast<uint8_t>(code[i]) << 8) | static_cast<uint8_t>(code[i + 1]));
    return PDFUTF16ToUTF8(units);
}

std::string TPDFCharacterMapping::CreateCharacterMappingData(const std::map<uint16_t, std::string>& charMap,
                                                             std::string_view fontName)
{
    // Cleaned once and used both in the /Ordering string and in the /CMapName name.
    const std::string name = SanitizedFontName(fontName);
    std::string out;
    auto line = [&out](std::string_view text) {
        out += text;
        out += '\n';
    };
    for (std::string_view text : {"/CIDInit /ProcSet findresource begin", "12 dict begin", "begincmap",
                                  "/CIDSystemInfo", "<<", "/Registry (Adobe)"})
        line(text);
    line("/Ordering (" + name + ")");
    line("/Supplement 0");
    line(">> def");
    line("/CMapName /" + name + " def");
    line("/CMapType 2 def");
    line("1 begincodespacerange");
    // Glyph numbers have 16 bits, so each code is written with four digits and lies in this range.
    line("<0000> <FFFF>");
    line("endcodespacerange");

    std::vector<std::pair<uint16_t, std::u16string>> single;
    std::vector<std::pair<uint16_t, std::u16string>> other;
    for (const auto& [glyph, text] : charMap) {
        // The size counts UTF-16 units, not characters: one character beyond U+FFFF takes two
        // units and goes with the longer texts.
        std::u16string units = PDFUTF8ToUTF16(text);
        // Empty texts go with the single mappings as "<>": a range with an empty destination
        // would make a reader drop the whole CMap.
        (units.size() <= 1 ? single : other).emplace_back(glyph, std::move(units));
    }
    if (!single.empty()) {
        line(std::to_string(single.size()) + " beginbfchar");
        for (const auto& [glyph, units] : single) {
            std::string entry = "<";
            AppendHex4(entry, glyph);
            entry += "> <";
            if (!units.empty())
                AppendHex4(entry, units.front());
            entry += ">";
            line(entry);
        }
        line("endbfchar");
    }
    if (!other.empty()) {
        // Each entry is a range of a single code. Glyph 5 with the text "fi" is written as
        // <0005><0005><00660069>.
        line(std::to_string(other.size()) + " beginbfrange");
        for (const auto& [glyph, units] : other) {
            std::string entry = "<";
            AppendHex4(entry, glyph);
            entry += "><";
            AppendHex4(entry, glyph);
            entry += "><";
            for (char16_t unit : units)
                AppendHex4(entry, unit);
            entry += ">";
            line(entry);
        }
        line("endbfrange");
    }
    for (std::string_view text : {"endcmap", "CMapName currentdict /CMap defineresource pop", "end", "end"})
        line(text);
    return out;
}

} // namespace quillan
