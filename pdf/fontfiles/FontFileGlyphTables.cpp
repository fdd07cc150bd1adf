#include "FontFileGlyphTables.h"

#include "FontFileMetricTables.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <utility>

namespace quillan {

namespace {

// Component record flags of composite glyphs.
constexpr uint16_t ARG_1_AND_2_ARE_WORDS = 0x1;
constexpr uint16_t WE_HAVE_A_SCALE = 0x8;
constexpr uint16_t MORE_COMPONENTS = 0x20;
constexpr uint16_t WE_HAVE_AN_X_AND_Y_SCALE = 0x40;
constexpr uint16_t WE_HAVE_A_TWO_BY_TWO = 0x80;
constexpr uint16_t WE_HAVE_INSTRUCTIONS = 0x100;

// A glyph needs its contour count and bounding box: anything up to this size is no glyph.
constexpr uint32_t MinGlyphSize = 10;

uint32_t Padded(size_t size) { return static_cast<uint32_t>((size + 3) & ~size_t(3)); }

// One component record of a composite glyph: where its bytes lie in the glyph's data.
struct TComponentRecord {
    size_t Offset;
    size_t Length;
    uint16_t Flags;
    uint16_t GlyphIndex;
};

uint16_t ReadWord(std::string_view data, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(data[at]) << 8 | static_cast<uint8_t>(data[at + 1]));
}

// The component records of a composite glyph's data (bounding box first), as far as they
// are complete.
std::vector<TComponentRecord> ReadComponentRecords(std::string_view data)
{
    std::vector<TComponentRecord> records;
    size_t position = 8; // after the bounding box
    while (data.size() >= position + 4) {
        TComponentRecord record{position, 0, ReadWord(data, position), ReadWord(data, position + 2)};
        size_t rest = (record.Flags & ARG_1_AND_2_ARE_WORDS) ? 4 : 2;
        if (record.Flags & WE_HAVE_A_SCALE)
            rest += 2;
        else if (record.Flags & WE_HAVE_AN_X_AND_Y_SCALE)
            rest += 4;
        else if (record.Flags & WE_HAVE_A_TWO_BY_TWO)
            rest += 8;
        record.Length = 4 + rest;
        if (record.Offset + record.Length > data.size())
            break;
        records.push_back(record);
        position += record.Length;
        if (!(record.Flags & MORE_COMPONENTS))
            break;
    }
    return records;
}

std::vector<uint16_t> ComponentGlyphs(std::string_view data)
{
    std::vector<uint16_t> glyphs;
    for (const TComponentRecord& record : ReadComponentRecords(data))
        glyphs.push_back(record.GlyphIndex);
    return glyphs;
}

// bytes: a glyph of at least MinGlyphSize bytes.
std::shared_ptr<TFontFileGlyphDescription> ParseGlyph(std::string_view bytes)
{
    auto glyph = std::make_shared<TFontFileGlyphDescription>();
    glyph->NumberOfContours = static_cast<int16_t>(ReadWord(bytes, 0));
    glyph->Data = std::string(bytes.substr(2));
    if (glyph->NumberOfContours < 0)
        glyph->GlyphIndexList = ComponentGlyphs(glyph->Data);
    return glyph;
}

// The component records that close a cycle, by the glyph that holds them: a depth-first walk
// from each root over components(glyph) (none for a glyph without components), where a
// reference to a glyph still being walked closes a cycle.
std::map<uint32_t, std::set<size_t>> FindComponentCycles(
    uint32_t glyphCount, const std::vector<uint32_t>& roots,
    const std::function<const std::vector<uint16_t>*(uint32_t)>& components)
{
    enum TState : uint8_t { gsNew, gsOpen, gsDone };
    std::vector<TState> state(glyphCount, gsNew);
    std::map<uint32_t, std::set<size_t>> cyclic;
    struct TFrame {
        uint32_t Glyph;
        size_t Next;
    };
    for (uint32_t root : roots) {
        if (root >= glyphCount || state[root] != gsNew)
            continue;
        std::vector<TFrame> stack{{root, 0}};
        state[root] = gsOpen;
        while (!stack.empty()) {
            TFrame& frame = stack.back();
            const std::vector<uint16_t>* list = components(frame.Glyph);
            if (!list || frame.Next >= list->size()) {
                state[frame.Glyph] = gsDone;
                stack.pop_back();
                continue;
            }
            const size_t record = frame.Next++;
            const uint16_t component = (*list)[record];
            if (component >= glyphCount)
                continue;
            if (state[component] == gsOpen) {
                cyclic[frame.Glyph].insert(record);
            } else if (state[component] == gsNew) {
                state[component] = gsOpen;
                stack.push_back({component, 0});
            }
        }
    }
    return cyclic;
}

// The composite glyph without the component records whose positions are listed; none when
// no component remains. The instructions that followed the last record stay at the end.
std::shared_ptr<const TFontFileGlyphDescription> WithoutComponents(const TFontFileGlyphDescription& glyph,
                                                                   const std::set<size_t>& removed)
{
    const std::vector<TComponentRecord> records = ReadComponentRecords(glyph.Data);
    std::vector<TComponentRecord> kept;
    for (size_t k = 0; k < records.size(); ++k) {
        if (!removed.count(k))
            kept.push_back(records[k]);
    }
    if (kept.empty())
        return nullptr;
    const TComponentRecord& last = records.back();
    const std::string instructions = glyph.Data.substr(last.Offset + last.Length);
    auto result = std::make_shared<TFontFileGlyphDescription>();
    result->NumberOfContours = glyph.NumberOfContours;
    result->Data = glyph.Data.substr(0, 8);
    for (size_t k = 0; k < kept.size(); ++k) {
        std::string bytes = glyph.Data.substr(kept[k].Offset, kept[k].Length);
        uint16_t flags = static_cast<uint16_t>(kept[k].Flags & ~(MORE_COMPONENTS | WE_HAVE_INSTRUCTIONS));
        if (k + 1 < kept.size())
            flags |= MORE_COMPONENTS;
        else
            flags |= last.Flags & WE_HAVE_INSTRUCTIONS;
        bytes[0] = static_cast<char>(flags >> 8);
        bytes[1] = static_cast<char>(flags & 0xFF);
        result->Data += bytes;
        result->GlyphIndexList.push_back(kept[k].GlyphIndex);
    }
    result->Data += instructions;
    return result;
}

} // namespace

// ---- loca ----

TFontFileLocaTable::TFontFileLocaTable(std::string data) : TFontFileBinaryTable("loca", std::move(data)) {}

void TFontFileLocaTable::ReadOffsets(const TFontFileHeadTable* head, TFontFileMaxpTable* maxp)
{
    FGlyphOffsets.clear();
    if (!head || !maxp)
        return;
    FIsShortFormat = head->FIndexToLocFormat == 0;
    const int64_t entrySize = FIsShortFormat ? 2 : 4;
    const int64_t entries = FDataStream.GetSize() / entrySize;
    const int64_t wanted = static_cast<int64_t>(maxp->GetNumGlyphs()) + 1;
    const int64_t count = std::min(entries, wanted);
    if (count < 2)
        return;
    TPDFBytesStream reader = CreateReader();
    FGlyphOffsets.reserve(static_cast<size_t>(count));
    for (int64_t i = 0; i < count; ++i)
        FGlyphOffsets.push_back(FIsShortFormat ? reader.ReadUShort() * 2u : reader.ReadUInt());
    if (entries < wanted)
        maxp->SetNumGlyphs(static_cast<uint16_t>(count - 1));
}

void TFontFileLocaTable::SetOffsets(std::vector<uint32_t> offsets)
{
    FGlyphOffsets = std::move(offsets);
    Changed();
}

bool TFontFileLocaTable::FitsShortFormat() const
{
    return std::all_of(FGlyphOffsets.begin(), FGlyphOffsets.end(),
                       [](uint32_t offset) { return offset % 2 == 0 && offset / 2 <= 0xFFFF; });
}

std::string TFontFileLocaTable::WriteOffsets(const std::vector<uint32_t>& offsets, bool shortFormat)
{
    TPDFBytesStream stream;
    for (uint32_t offset : offsets) {
        if (shortFormat)
            stream.WriteUShort(static_cast<uint16_t>(offset / 2));
        else
            stream.WriteUInt(offset);
    }
    return stream.GetData();
}

void TFontFileLocaTable::DoApplyChanges(TPDFBytesStream& stream)
{
    stream.WriteString(WriteOffsets(FGlyphOffsets, FIsShortFormat));
}

// ---- glyf ----

void TFontFileGlyphTable::ReadGlyphs(TFontFileLocaTable* loca, TFontFileMaxpTable* maxp)
{
    FGlyphs.clear();
    FGlyphOffsets.clear();
    FPendingOffsets.clear();
    FGlyphCount = 0;
    FPending = false;
    if (!loca || loca->FGlyphOffsets.size() < 2)
        return;
    // A table that needs no repair is written back as it is; its glyphs are read only when
    // they are asked for (most programs are only patched and registered).
    if (NeedsNoRepair(loca->FGlyphOffsets)) {
        FPendingOffsets = loca->FGlyphOffsets;
        FGlyphCount = static_cast<uint32_t>(FPendingOffsets.size() - 1);
        FPending = true;
        return;
    }
    if (!ParseGlyphs(loca->FGlyphOffsets))
        return;
    Changed();
    loca->SetOffsets(FGlyphOffsets);
    if (maxp)
        maxp->SetNumGlyphs(static_cast<uint16_t>(std::min<uint32_t>(FGlyphCount, 0xFFFF)));
}

bool TFontFileGlyphTable::NeedsNoRepair(const std::vector<uint32_t>& offsets) const
{
    // The checks of ParseGlyphs, over the stored bytes in place: offsets in order, every
    // glyph within the table and long enough to be one, no contour count of 0, no cycle of
    // components.
    const std::string_view data = GetStoredData();
    const uint32_t tableLength = static_cast<uint32_t>(std::min<size_t>(data.size(), UINT32_MAX));
    const uint32_t count = static_cast<uint32_t>(offsets.size() - 1);
    if (!std::is_sorted(offsets.begin(), offsets.end() - 1))
        return false;
    std::map<uint32_t, std::vector<uint16_t>> composites;
    uint64_t written = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t start = offsets[i];
        if (i > 0 && offsets[i - 1] == start)
            continue;
        // The next distinct offset, or the final entry for the last glyph.
        uint32_t j = i + 1;
        while (j < count && offsets[j] == start)
            ++j;
        if (j == count && offsets.back() < start)
            return false;
        const uint32_t end = j < count ? offsets[j] : offsets.back();
        if (end > tableLength)
            return false;
        const uint32_t extent = end - start;
        if (extent == 0)
            continue;
        if (extent < MinGlyphSize)
            return false;
        const std::string_view glyph = data.substr(start, extent);
        const auto contours = static_cast<int16_t>(ReadWord(glyph, 0));
        if (contours == 0)
            return false;
        if (contours < 0)
            composites.emplace(j - 1, ComponentGlyphs(glyph.substr(2)));
        written += Padded(extent);
    }
    const uint64_t budget = std::min<uint64_t>(2ull * tableLength + 4ull * count + 65536, 0xFFFF0000u);
    if (written > budget)
        return false;
    std::vector<uint32_t> roots;
    for (const auto& [glyph, list] : composites)
        roots.push_back(glyph);
    const auto components = [&](uint32_t glyph) -> const std::vector<uint16_t>* {
        auto found = composites.find(glyph);
        return found == composites.end() ? nullptr : &found->second;
    };
    return FindComponentCycles(count, roots, components).empty();
}

void TFontFileGlyphTable::EnsureGlyphs() const
{
    if (!FPending)
        return;
    FPending = false;
    const std::vector<uint32_t> offsets = std::move(FPendingOffsets);
    FPendingOffsets.clear();
    // Found to need no repair when read: nothing changes.
    ParseGlyphs(offsets);
}

bool TFontFileGlyphTable::ParseGlyphs(const std::vector<uint32_t>& offsets) const
{
    FGlyphs.clear();
    FGlyphOffsets.clear();
    FGlyphCount = 0;
    const std::string& data = GetStoredData();
    const uint32_t tableLength = static_cast<uint32_t>(std::min<size_t>(data.size(), UINT32_MAX));
    const uint32_t count = static_cast<uint32_t>(offsets.size() - 1);
    bool changed = false;

    std::vector<uint32_t> sorted(offsets.begin(), offsets.end() - 1);
    std::sort(sorted.begin(), sorted.end());
    if (!std::equal(sorted.begin(), sorted.end(), offsets.begin()))
        changed = true;
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    // Each distinct offset's glyph runs to the next one (the last to the final loca entry),
    // never past the table.
    std::map<uint32_t, uint32_t> extents;
    std::map<uint32_t, std::shared_ptr<const TFontFileGlyphDescription>> found;
    for (size_t k = 0; k < sorted.size(); ++k) {
        const uint32_t start = sorted[k];
        uint32_t end = k + 1 < sorted.size() ? sorted[k + 1] : offsets.back() >= start ? offsets.back() : tableLength;
        if (end > tableLength) {
            end = tableLength;
            changed = true;
        }
        end = std::max(end, start);
        const uint32_t extent = end - start;
        extents[start] = extent;
        if (extent >= MinGlyphSize) {
            auto glyph = ParseGlyph(std::string_view(data).substr(start, extent));
            if (glyph->NumberOfContours != 0)
                found[start] = std::move(glyph);
            else
                changed = true;
        } else if (extent > 0) {
            changed = true;
        }
    }

    // Several indices may share one description; their copies in the written table are
    // limited so that a hostile loca cannot multiply the table's size.
    uint64_t budget = std::min<uint64_t>(2ull * tableLength + 4ull * count + 65536, 0xFFFF0000u);
    for (uint32_t i = 0; i < count; ++i) {
        if (offsets[i] == offsets[i + 1])
            continue;
        if (static_cast<int64_t>(offsets[i + 1]) - offsets[i] != extents[offsets[i]])
            changed = true;
        auto glyph = found.find(offsets[i]);
        if (glyph == found.end())
            continue;
        const uint32_t size = Padded(glyph->second->Size());
        if (size > budget) {
            changed = true;
            continue;
        }
        budget -= size;
        FGlyphs.emplace(i, glyph->second);
    }

    FGlyphCount = count;
    if (BreakComponentCycles())
        changed = true;
    LayOut(nullptr, FGlyphOffsets, nullptr);
    return changed;
}

bool TFontFileGlyphTable::BreakComponentCycles() const
{
    std::vector<uint32_t> roots;
    for (const auto& [index, description] : FGlyphs)
        if (!description->GlyphIndexList.empty())
            roots.push_back(index);
    const auto components = [this](uint32_t glyph) -> const std::vector<uint16_t>* {
        auto found = FGlyphs.find(glyph);
        return found == FGlyphs.end() ? nullptr : &found->second->GlyphIndexList;
    };
    const std::map<uint32_t, std::set<size_t>> cyclic = FindComponentCycles(FGlyphCount, roots, components);
    for (const auto& [index, records] : cyclic) {
        if (auto replacement = WithoutComponents(*FGlyphs.at(index), records))
            FGlyphs[index] = std::move(replacement);
        else
            FGlyphs.erase(index);
    }
    return !cyclic.empty();
}

const TFontFileGlyphDescription* TFontFileGlyphTable::GetGlyph(uint32_t index) const
{
    EnsureGlyphs();
    auto found = FGlyphs.find(index);
    return found == FGlyphs.end() ? nullptr : found->second.get();
}

std::set<uint16_t> TFontFileGlyphTable::CollectGlyphs(const std::set<uint16_t>& glyphs) const
{
    EnsureGlyphs();
    std::set<uint16_t> result;
    std::vector<uint16_t> pending;
    for (uint16_t glyph : glyphs) {
        if (glyph < FGlyphCount && result.insert(glyph).second)
            pending.push_back(glyph);
    }
    // Each glyph enters once, so cyclic components end the walk too.
    while (!pending.empty()) {
        const uint16_t glyph = pending.back();
        pending.pop_back();
        if (const TFontFileGlyphDescription* description = GetGlyph(glyph)) {
            for (uint16_t component : description->GlyphIndexList) {
                if (component < FGlyphCount && result.insert(component).second)
                    pending.push_back(component);
            }
        }
    }
    return result;
}

std::string TFontFileGlyphTable::WriteGlyphs(const std::set<uint16_t>* subset, std::vector<uint32_t>& offsets) const
{
    EnsureGlyphs();
    TPDFBytesStream stream;
    LayOut(subset, offsets, &stream);
    return stream.GetData();
}

void TFontFileGlyphTable::LayOut(const std::set<uint16_t>* subset, std::vector<uint32_t>& offsets,
                                 TPDFBytesStream* stream) const
{
    offsets.assign(FGlyphCount + 1, 0);
    uint32_t offset = 0;
    for (uint32_t i = 0; i < FGlyphCount; ++i) {
        offsets[i] = offset;
        const TFontFileGlyphDescription* glyph = GetGlyph(i);
        if (!glyph || (subset && !subset->contains(static_cast<uint16_t>(i))))
            continue;
        const uint32_t size = Padded(glyph->Size());
        offset += size;
        if (stream) {
            stream->WriteShort(glyph->NumberOfContours);
            stream->WriteString(glyph->Data);
            stream->WriteString(std::string(size - glyph->Size(), '\0'));
        }
    }
    offsets[FGlyphCount] = offset;
}

void TFontFileGlyphTable::DoApplyChanges(TPDFBytesStream& stream)
{
    stream.WriteString(WriteGlyphs(nullptr, FGlyphOffsets));
}

} // namespace quillan
