#pragma once

#include "pdf/base/PDFBytesStream.h"

#include <array>
#include <cstdint>
#include <vector>

namespace quillan {

// A code-to-glyph table of 256 byte codes.
using TFontFileByteEncoding = std::array<uint16_t, 256>;

// One subtable of a "cmap" table. Subtables are read from a stream over the whole cmap
// table, positioned at their start; they never read past tableEnd.
class TFontFileCMapCustomFormatRecord {
public:
    virtual ~TFontFileCMapCustomFormatRecord() = default;

    virtual uint16_t GetFormat() const = 0;
    // The size of the subtable as Write writes it.
    virtual uint32_t GetSize() const = 0;
    virtual void Read(TPDFBytesStream& reader, int64_t tableEnd) = 0;
    virtual void Write(TPDFBytesStream& stream) const = 0;
    // The glyph of a character code, 0 when the subtable does not map it.
    virtual uint16_t MapCode(uint32_t code) const = 0;
    // Gives each byte code whose entry is still 0 the glyph this subtable maps it to.
    virtual void UpdateEncoding(TFontFileByteEncoding& encoding) const;

    bool IsMicrosoftSymbol() const { return FPlatformId == 3 && FEncodingId == 0; }

    uint16_t FEncodingId = 0;
    uint32_t FLanguage = 0;
    uint16_t FPlatformId = 0;

protected:
    // Bytes left before end, never negative.
    static int64_t Available(const TPDFBytesStream& reader, int64_t end);
};

// Formats 0, 2, 4 and 6: 16-bit length and language.
class TFontFileCMapShortFormatRecord : public TFontFileCMapCustomFormatRecord {
protected:
    // Reads format, length and language; the end of the subtable within the table.
    int64_t ReadHeader(TPDFBytesStream& reader, int64_t tableEnd);
    void WriteHeader(TPDFBytesStream& stream) const;
};

// Format 0: one glyph byte per byte code.
class TFontFileCMapByteEncodingRecord : public TFontFileCMapShortFormatRecord {
public:
    uint16_t GetFormat() const override { return 0; }
    uint32_t GetSize() const override { return 262; }
    void Read(TPDFBytesStream& reader, int64_t tableEnd) override;
    void Write(TPDFBytesStream& stream) const override;
    uint16_t MapCode(uint32_t code) const override { return code < 256 ? FGlyphIdArray[code] : 0; }

    std::array<uint8_t, 256> FGlyphIdArray{};
};

// Format 2: one- and two-byte codes through sub-headers.
class TFontFileCMapHighByteMappingThroughRecord : public TFontFileCMapShortFormatRecord {
public:
    struct TSubHeader {
        uint16_t FirstCode = 0;
        uint16_t EntryCount = 0;
        int16_t IdDelta = 0;
        uint16_t IdRangeOffset = 0;
    };

    uint16_t GetFormat() const override { return 2; }
    uint32_t GetSize() const override;
    void Read(TPDFBytesStream& reader, int64_t tableEnd) override;
    void Write(TPDFBytesStream& stream) const override;
    uint16_t MapCode(uint32_t code) const override;

    std::array<uint16_t, 256> FSubHeaderKeys{};
    std::vector<TSubHeader> FSubHeaders;
    std::vector<uint16_t> FGlyphIdArray;
};

// Format 6: a dense run of codes from FFirstCode.
class TFontFileCMapTrimmedMappingRecord : public TFontFileCMapShortFormatRecord {
public:
    uint16_t GetFormat() const override { return 6; }
    uint32_t GetSize() const override { return 10 + 2 * static_cast<uint32_t>(FGlyphIdArray.size()); }
    void Read(TPDFBytesStream& reader, int64_t tableEnd) override;
    void Write(TPDFBytesStream& stream) const override;
    uint16_t MapCode(uint32_t code) const override;

    uint16_t FFirstCode = 0;
    // Always the length of FGlyphIdArray.
    uint16_t FEntryCount = 0;
    std::vector<uint16_t> FGlyphIdArray;
};

// Formats 8, 10, 12 and 13: 32-bit length and language.
class TFontFileCMapLongRecord : public TFontFileCMapCustomFormatRecord {
protected:
    int64_t ReadHeader(TPDFBytesStream& reader, int64_t tableEnd);
    void WriteHeader(TPDFBytesStream& stream) const;
};

// A run of 32-bit character codes and the glyph of its first code.
struct TFontFileCMapGroup {
    uint32_t StartCharCode = 0;
    uint32_t EndCharCode = 0;
    uint32_t GlyphId = 0;
};

// Whether the groups are in increasing order without overlaps, as a valid table has them:
// then a code's group can be found by binary search.
bool FontFileGroupsAreSorted(const std::vector<TFontFileCMapGroup>& groups);
// The first group that holds the code (binary search when sorted), or none.
const TFontFileCMapGroup* FontFileFindGroup(const std::vector<TFontFileCMapGroup>& groups, bool sorted,
                                            uint32_t code);

// Format 8: mixed 16-bit and 32-bit coverage.
class TFontFileCMapMixedCoverageRecord : public TFontFileCMapLongRecord {
public:
    uint16_t GetFormat() const override { return 8; }
    uint32_t GetSize() const override { return 16 + 8192 + 12 * static_cast<uint32_t>(FGroups.size()); }
    void Read(TPDFBytesStream& reader, int64_t tableEnd) override;
    void Write(TPDFBytesStream& stream) const override;
    uint16_t MapCode(uint32_t code) const override;

    // Bit set: the 16-bit value is the first half of a 32-bit code.
    std::array<uint8_t, 8192> FIs32{};
    std::vector<TFontFileCMapGroup> FGroups;
    // Set by Read when the groups are sorted; text extraction asks for every 16-bit code,
    // and a table of many groups must not make each lookup a walk through all of them.
    bool FSortedGroups = false;
};

// Format 10: a dense run of 32-bit codes.
class TFontFileCMapTrimmedArrayRecord : public TFontFileCMapLongRecord {
public:
    uint16_t GetFormat() const override { return 10; }
    uint32_t GetSize() const override { return 20 + 2 * static_cast<uint32_t>(FGlyphs.size()); }
    void Read(TPDFBytesStream& reader, int64_t tableEnd) override;
    void Write(TPDFBytesStream& stream) const override;
    uint16_t MapCode(uint32_t code) const override;

    uint32_t FStartCharCode = 0;
    std::vector<uint16_t> FGlyphs;
};

// Formats 12 and 13: groups of 32-bit codes.
class TFontFileCMapRangeMappingRecord : public TFontFileCMapLongRecord {
public:
    uint32_t GetSize() const override { return 16 + 12 * static_cast<uint32_t>(FGroups.size()); }
    void Read(TPDFBytesStream& reader, int64_t tableEnd) override;
    void Write(TPDFBytesStream& stream) const override;
    uint16_t MapCode(uint32_t code) const override;

    std::vector<TFontFileCMapGroup> FGroups;
    // Set by Read when the groups are sorted (see format 8).
    bool FSortedGroups = false;

protected:
    virtual uint32_t GroupGlyph(const TFontFileCMapGroup& group, uint32_t code) const = 0;
};

// Format 12: consecutive glyphs for each group.
class TFontFileCMapSegmentedCoverageRecord : public TFontFileCMapRangeMappingRecord {
public:
    uint16_t GetFormat() const override { return 12; }

protected:
    uint32_t GroupGlyph(const TFontFileCMapGroup& group, uint32_t code) const override
    {
        return group.GlyphId + (code - group.StartCharCode);
    }
};

// Format 13: one glyph for every code of a group.
class TFontFileCMapManyToOneRangeMappingRecord : public TFontFileCMapRangeMappingRecord {
public:
    uint16_t GetFormat() const override { return 13; }

protected:
    uint32_t GroupGlyph(const TFontFileCMapGroup& group, uint32_t) const override { return group.GlyphId; }
};

// Format 14: Unicode variation sequences. It maps no single code.
class TFontFileCMapUnicodeVariationSequenciesRecord : public TFontFileCMapCustomFormatRecord {
public:
    struct TUnicodeRange {
        uint32_t StartUnicodeValue = 0;
        uint8_t AdditionalCount = 0;
    };
    struct TUVSMapping {
        uint32_t UnicodeValue = 0;
        uint16_t GlyphId = 0;
    };
    struct TVariationSelector {
        uint32_t VarSelector = 0;
        bool HasDefaultUVS = false;
        std::vector<TUnicodeRange> DefaultUVS;
        bool HasNonDefaultUVS = false;
        std::vector<TUVSMapping> NonDefaultUVS;
    };

    uint16_t GetFormat() const override { return 14; }
    uint32_t GetSize() const override;
    void Read(TPDFBytesStream& reader, int64_t tableEnd) override;
    void Write(TPDFBytesStream& stream) const override;
    uint16_t MapCode(uint32_t) const override { return 0; }

    std::vector<TVariationSelector> FSelectors;
};

} // namespace quillan
