#pragma once

#include "FontFileTable.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace quillan {

class TFontFileHeadTable;
class TFontFileMaxpTable;

// One glyph of a "glyf" table.
struct TFontFileGlyphDescription {
    // The glyph bytes after the contour count (bounding box first).
    std::string Data;
    // The component glyphs of a composite glyph.
    std::vector<uint16_t> GlyphIndexList;
    // Negative for composite glyphs.
    int16_t NumberOfContours = 0;

    size_t Size() const { return Data.size() + 2; }
};

// "loca": one byte offset per glyph into "glyf", plus the end of the last glyph.
class TFontFileLocaTable : public TFontFileBinaryTable {
public:
    explicit TFontFileLocaTable(std::string data = {});

    // Reads the offsets in the format head names, at most numGlyphs + 1 of them; a table
    // holding fewer lowers numGlyphs to match. Fewer than 2 entries give no offsets.
    void ReadOffsets(const TFontFileHeadTable* head, TFontFileMaxpTable* maxp);
    void SetOffsets(std::vector<uint32_t> offsets);
    // Whether every offset can be stored halved in 16 bits.
    bool FitsShortFormat() const;
    static std::string WriteOffsets(const std::vector<uint32_t>& offsets, bool shortFormat);

    bool FIsShortFormat = false;
    std::vector<uint32_t> FGlyphOffsets;

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;
};

// "glyf": the glyph descriptions by glyph index. Reading repairs the layout that "loca"
// describes (unsorted, overlapping or out-of-range offsets, glyphs too short to be glyphs);
// a repaired table is written in glyph order with each glyph padded to 4 bytes.
class TFontFileGlyphTable : public TFontFileBinaryTable {
public:
    explicit TFontFileGlyphTable(std::string data = {}) : TFontFileBinaryTable("glyf", std::move(data)) {}

    // Reads the glyphs at the loca offsets; when the layout had to be repaired, the table,
    // loca and numGlyphs of maxp take the new layout.
    void ReadGlyphs(TFontFileLocaTable* loca, TFontFileMaxpTable* maxp);
    // The glyph, or none for an empty or unknown index.
    const TFontFileGlyphDescription* GetGlyph(uint32_t index) const;
    uint32_t GetGlyphCount() const { return FGlyphCount; }
    // glyphs and, transitively, the components they use (indices within the glyph count).
    std::set<uint16_t> CollectGlyphs(const std::set<uint16_t>& glyphs) const;
    // The glyph bytes in glyph order, each padded to 4 bytes; only the glyphs of subset
    // when it is given. offsets receives the matching loca offsets.
    std::string WriteGlyphs(const std::set<uint16_t>* subset, std::vector<uint32_t>& offsets) const;

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;

private:
    // Whether reading the glyphs at these offsets would change nothing: checked on the
    // stored bytes without reading the glyphs out.
    bool NeedsNoRepair(const std::vector<uint32_t>& offsets) const;
    // Reads the glyphs a table that needed no repair left for later.
    void EnsureGlyphs() const;
    // Reads the glyphs at the offsets and lays them out in index order; true when that
    // repaired the layout.
    bool ParseGlyphs(const std::vector<uint32_t>& offsets) const;
    // Drops the component references that make a composite glyph contain itself, directly or
    // through others, so that the rest of it still draws; true when one was dropped.
    bool BreakComponentCycles() const;
    // Offsets of the glyphs laid out in index order (and their bytes, when stream is given).
    void LayOut(const std::set<uint16_t>* subset, std::vector<uint32_t>& offsets, TPDFBytesStream* stream) const;

    // Read on first use when the table needed no repair (FPending, from FPendingOffsets).
    // Shared between glyph indices whose loca entries point at the same bytes.
    mutable std::map<uint32_t, std::shared_ptr<const TFontFileGlyphDescription>> FGlyphs;
    mutable std::vector<uint32_t> FGlyphOffsets;
    mutable uint32_t FGlyphCount = 0;
    mutable bool FPending = false;
    mutable std::vector<uint32_t> FPendingOffsets;
};

} // namespace quillan
