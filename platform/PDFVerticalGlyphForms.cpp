/*
 * Flattens the vertical substitutions of a raw GSUB table into one map from glyph to glyph. Read
 * follows offsets from script to language, feature and lookup, turns each chosen lookup into a map
 * of its own, then runs the glyphs through those maps in order and keeps the net change. Table
 * bytes are reached through a bounds-checked reader, and a value it cannot supply ends or skips
 * the part being parsed, so a damaged table yields fewer forms and no error. One glyph budget is
 * shared by the lookups of a Read call.
 */
#include "platform/PDFVerticalGlyphForms.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

namespace quillan {

namespace {

// Big-endian reads that answer nothing past the table's end.
class TTableReader {
public:
    explicit TTableReader(std::string_view data) : FData(data) {}

    std::optional<std::uint16_t> UInt16(std::size_t offset) const
    {
        // Testing the offset first keeps the unsigned subtraction from wrapping. In 10 bytes,
        // offset 8 reads the last two and offset 9 gives nothing.
        if (offset > FData.size() || FData.size() - offset < 2)
            return std::nullopt;
        return std::uint16_t(std::uint8_t(FData[offset]) << 8 | std::uint8_t(FData[offset + 1]));
    }
    std::optional<std::uint32_t> UInt32(std::size_t offset) const
    {
        const auto high = UInt16(offset), low = UInt16(offset + 2);
        if (!high || !low)
            return std::nullopt;
        return std::uint32_t(*high) << 16 | *low;
    }
    std::string_view Tag(std::size_t offset) const
    {
        // The empty view equals no four-letter tag, so a cut-off record simply fails to match.
        if (offset > FData.size() || FData.size() - offset < 4)
            return {};
        return FData.substr(offset, 4);
    }

private:
    // A view only: the table's bytes must outlive the reader.
    std::string_view FData;
};

// Single substitution is lookup type 1; an extension (type 7) holds a lookup of another type
// at a 32-bit offset.
constexpr std::uint16_t SingleSubstitution = 1;
constexpr std::uint16_t ExtensionSubstitution = 7;

// Work stays bounded for any table: fonts have a few vertical lookups of some hundred glyphs.
constexpr std::size_t MaxLookups = 64;
// Room for 16 coverages of all 65,536 glyph numbers, counted over a whole Read call and not per
// lookup.
constexpr std::size_t MaxCoverageGlyphs = std::size_t(1) << 20;

// The glyphs a coverage table lists, in coverage order.
std::vector<std::uint16_t> ReadCoverage(const TTableReader& table, std::size_t offset, std::size_t& budget)
{
    // A glyph's position here is its coverage index, which the second substitution format uses to
    // find the substitute.
    std::vector<std::uint16_t> glyphs;
    const auto format = table.UInt16(offset), count = table.UInt16(offset + 2);
    if (!format || !count)
        return glyphs;
    if (*format == 1) {
        for (std::size_t i = 0; i < *count; ++i) {
            const auto glyph = table.UInt16(offset + 4 + 2 * i);
            if (!glyph || budget == 0)
                break;
            --budget;
            glyphs.push_back(*glyph);
        }
    } else if (*format == 2) {
        // A range 100 to 104 at index 0 gives five glyphs, so the next record must say index 5.
        // Any other value would pair later glyphs with the wrong substitutes, so the whole
        // coverage is dropped, whereas a merely truncated one keeps what was read.
        for (std::size_t i = 0; i < *count; ++i) {
            const std::size_t record = offset + 4 + 6 * i;
            const auto first = table.UInt16(record), last = table.UInt16(record + 2), index = table.UInt16(record + 4);
            if (!first || !last || !index)
                break;
            // Ranges list their glyphs at consecutive coverage indexes from the record's.
            if (*first > *last || *index != glyphs.size() || std::size_t(*last - *first) >= budget)
                return {};
            // Both ends count, so 100 to 104 costs 5. The test above compares the difference, 4,
            // so a budget of exactly 5 is enough and the subtraction cannot wrap.
            budget -= std::size_t(*last - *first) + 1;
            // The counter is wider than a glyph number: with last at 0xFFFF a 16-bit one would
            // wrap to 0 and never end the loop.
            for (std::uint32_t glyph = *first; glyph <= *last; ++glyph)
                glyphs.push_back(std::uint16_t(glyph));
        }
    }
    return glyphs;
}

// One single-substitution subtable: its input glyph and output glyph pairs.
void ReadSingleSubstitution(const TTableReader& table, std::size_t offset, std::map<std::uint16_t, std::uint16_t>& forms,
                            std::size_t& budget)
{
    const auto format = table.UInt16(offset), coverageOffset = table.UInt16(offset + 2);
    if (!format || !coverageOffset)
        return;
    const std::vector<std::uint16_t> coverage = ReadCoverage(table, offset + *coverageOffset, budget);
    if (*format == 1) {
        // The delta is added modulo 65536, so it can also lower the number: glyph 50 with delta
        // 0xFFFF gives 49.
        const auto delta = table.UInt16(offset + 4);
        if (!delta)
            return;
        // The earlier subtable of a lookup wins for a glyph both cover.
        for (std::uint16_t glyph : coverage)
            forms.emplace(glyph, std::uint16_t(glyph + *delta));
    } else if (*format == 2) {
        // Substitutes are listed by coverage index; the shorter of the two lists sets the end.
        // Here too emplace keeps the pair of an earlier subtable.
        const auto count = table.UInt16(offset + 4);
        for (std::size_t i = 0; count && i < coverage.size() && i < *count; ++i)
            if (const auto substitute = table.UInt16(offset + 6 + 2 * i))
                forms.emplace(coverage[i], *substitute);
    }
}

// The substitutions of one lookup, when it is a single substitution (directly or through an
// extension).
std::map<std::uint16_t, std::uint16_t> ReadLookup(const TTableReader& table, std::size_t offset, std::size_t& budget)
{
    // A lookup of another type leaves this empty, and an empty map changes nothing when the
    // lookups are chained.
    std::map<std::uint16_t, std::uint16_t> forms;
    const auto type = table.UInt16(offset), count = table.UInt16(offset + 4);
    if (!type || !count || (*type != SingleSubstitution && *type != ExtensionSubstitution))
        return forms;
    for (std::size_t i = 0; i < *count && budget > 0; ++i) {
        const auto subtable = table.UInt16(offset + 6 + 2 * i);
        if (!subtable)
            break;
        std::size_t at = offset + *subtable;
        if (*type == ExtensionSubstitution) {
            const auto format = table.UInt16(at), inner = table.UInt16(at + 2);
            const auto extension = table.UInt32(at + 4);
            if (!format || *format != 1 || !inner || *inner != SingleSubstitution || !extension)
                continue;
            // The 32-bit offset counts from the extension subtable itself, not from the lookup as
            // the 16-bit ones do.
            at += *extension;
        }
        ReadSingleSubstitution(table, at, forms, budget);
    }
    return forms;
}

// The feature indexes of a script's default language (else its first language), the
// required feature included.
std::vector<std::uint16_t> ReadScriptFeatures(const TTableReader& table, std::size_t script)
{
    std::vector<std::uint16_t> features;
    const auto defaultOffset = table.UInt16(script), languages = table.UInt16(script + 2);
    // Zero stands for no language found; a script without one has no features.
    std::size_t language = 0;
    if (defaultOffset && *defaultOffset != 0)
        language = script + *defaultOffset;
    else if (languages && *languages > 0)
        if (const auto first = table.UInt16(script + 8))
            language = script + *first;
    if (language == 0)
        return features;
    // 0xFFFF means that the language has no required feature.
    const auto required = table.UInt16(language + 2), count = table.UInt16(language + 4);
    if (required && *required != 0xFFFF)
        features.push_back(*required);
    for (std::size_t i = 0; count && i < *count; ++i)
        if (const auto feature = table.UInt16(language + 6 + 2 * i))
            features.push_back(*feature);
    return features;
}

// The lookup indexes of those features that carry the tag, in lookup order.
std::vector<std::uint16_t> LookupsOf(const TTableReader& table, std::size_t featureList,
                                     const std::vector<std::uint16_t>& features, std::string_view tag)
{
    std::vector<std::uint16_t> lookups;
    const auto featureCount = table.UInt16(featureList);
    for (std::uint16_t index : features) {
        if (!featureCount || index >= *featureCount)
            continue;
        // A feature record takes 6 bytes, a 4-byte tag and a 2-byte offset that counts from the
        // start of the feature list.
        const std::size_t record = featureList + 2 + 6 * std::size_t(index);
        const auto offset = table.UInt16(record + 4);
        if (table.Tag(record) != tag || !offset)
            continue;
        const std::size_t feature = featureList + *offset;
        const auto count = table.UInt16(feature + 2);
        for (std::size_t i = 0; count && i < *count; ++i)
            if (const auto lookup = table.UInt16(feature + 4 + 2 * i))
                lookups.push_back(*lookup);
    }
    // Features listing lookups 7, 3 and 3 give 3, 7. A lookup left in twice would run twice, and
    // one mapping both A to B and B to C would then carry A on to C.
    std::sort(lookups.begin(), lookups.end());
    lookups.erase(std::unique(lookups.begin(), lookups.end()), lookups.end());
    return lookups;
}

} // namespace

TVerticalGlyphForms TVerticalGlyphForms::Read(std::string_view gsub)
{
    TVerticalGlyphForms result;
    const TTableReader table(gsub);
    const auto major = table.UInt16(0), scriptOffset = table.UInt16(4), featureOffset = table.UInt16(6),
               lookupOffset = table.UInt16(8);
    if (!major || *major != 1 || !scriptOffset || !featureOffset || !lookupOffset)
        return result;
    const std::size_t scriptList = *scriptOffset, featureList = *featureOffset, lookupList = *lookupOffset;

    // The scripts in the order they are tried.
    static constexpr std::array<std::string_view, 5> Preferred = {"hani", "kana", "hang", "bopo", "DFLT"};
    std::vector<std::pair<std::size_t, std::size_t>> scripts; // (rank, offset)
    const auto scriptCount = table.UInt16(scriptList);
    for (std::size_t i = 0; scriptCount && i < *scriptCount; ++i) {
        const std::size_t record = scriptList + 2 + 6 * i;
        const auto offset = table.UInt16(record + 4);
        if (!offset)
            break;
        const std::string_view tag = table.Tag(record);
        // An unlisted tag gets rank 5, one past DFLT.
        const std::size_t rank = std::size_t(std::find(Preferred.begin(), Preferred.end(), tag) - Preferred.begin());
        scripts.emplace_back(rank, scriptList + *offset);
    }
    // Stability keeps unlisted scripts in table order: latn, kana, cyrl rank 5, 1, 5 and are tried
    // as kana, latn, cyrl.
    std::stable_sort(scripts.begin(), scripts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<std::uint16_t> lookups;
    // The tag is the outer loop, so vert in any script, even an unlisted one, comes before vrt2 in
    // hani. A script whose feature names no lookups is passed over.
    for (std::string_view tag : {std::string_view("vert"), std::string_view("vrt2")}) {
        for (const auto& script : scripts) {
            lookups = LookupsOf(table, featureList, ReadScriptFeatures(table, script.second), tag);
            if (!lookups.empty())
                break;
        }
        if (!lookups.empty())
            break;
    }

    const auto lookupCount = table.UInt16(lookupList);
    std::vector<std::map<std::uint16_t, std::uint16_t>> steps;
    std::size_t budget = MaxCoverageGlyphs;
    for (std::uint16_t index : lookups) {
        if (!lookupCount || index >= *lookupCount || steps.size() >= MaxLookups)
            continue;
        if (const auto offset = table.UInt16(lookupList + 2 + 2 * std::size_t(index)))
            steps.push_back(ReadLookup(table, lookupList + *offset, budget));
    }
    // Each glyph that any lookup changes goes through all of them in order.
    for (const auto& step : steps)
        for (const auto& [glyph, form] : step) {
            // The chain below starts from the first lookup whichever map the glyph came from, so a
            // second pass would give the same form.
            if (result.FForms.count(glyph))
                continue;
            // With lookups 5 to 9 and then 9 to 12, glyph 5 ends at 12, and so does glyph 9, which
            // only the second lookup changes.
            std::uint16_t current = glyph;
            for (const auto& later : steps)
                if (auto found = later.find(current); found != later.end())
                    current = found->second;
            // A glyph that the chain brings back to itself is left out, so the count covers real
            // changes only.
            if (current != glyph)
                result.FForms.emplace(glyph, current);
        }
    return result;
}

std::uint32_t TVerticalGlyphForms::Map(std::uint32_t glyph) const
{
    // Without this test the cast would cut the number to 16 bits, and 0x10005 would get the form
    // of glyph 5.
    if (glyph > 0xFFFF)
        return glyph;
    const auto found = FForms.find(std::uint16_t(glyph));
    return found == FForms.end() ? glyph : found->second;
}

} // namespace quillan
