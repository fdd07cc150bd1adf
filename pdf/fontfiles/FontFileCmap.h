#pragma once

#include "FontFileCmapRecords.h"
#include "FontFileCmapSegments.h"
#include "FontFileTable.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace quillan {

// "cmap": the subtables in table order. Subtables of unknown formats are not kept.
class TFontFileCMapTable : public TFontFileBinaryTable {
public:
    explicit TFontFileCMapTable(std::string data = {});

    // The first non-zero glyph that a subtable gives, in table order; 0 when none does.
    uint16_t MapCode(uint32_t code) const;
    // Chooses the Microsoft format 4 subtable that the platform will use: the first one of
    // the wanted encoding (0 for symbolic fonts, 1 otherwise; any when skipEncodingValidation),
    // put in order when needed. Without one, a new subtable of the wanted encoding is built
    // from the best other subtable and replaces all of them.
    TFontFileCMapSegmentMappingRecord* Validate(bool skipEncodingValidation, bool isSymbolic);
    // Fills entries still 0 of a byte-code table from the subtables of encoding 0: format 4
    // first, then the other formats, then every subtable.
    void PopulateEncoding(TFontFileByteEncoding& encoding) const;
    void AddRecord(std::unique_ptr<TFontFileCMapCustomFormatRecord> record);

    // For a wrapped CFF program: one Microsoft Unicode subtable mapping the Unicode value of
    // each standard string (identifiers 1 to 149) that charset (string identifier -> glyph)
    // holds to its glyph.
    static std::unique_ptr<TFontFileCMapTable> CreateFromCharset(const std::map<uint16_t, uint16_t>& charset);

    uint16_t FVersion = 0;
    std::vector<std::unique_ptr<TFontFileCMapCustomFormatRecord>> FCMapTables;
    mutable std::unordered_map<uint32_t, uint16_t> FMappedGlyphCache;

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;
};

} // namespace quillan
