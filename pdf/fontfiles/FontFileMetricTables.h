#pragma once

#include "FontFileTable.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quillan {

// "head": every field of the table. Change a field, then call Changed.
class TFontFileHeadTable : public TFontFileBinaryTable {
public:
    explicit TFontFileHeadTable(std::string data = {});

    int32_t FVersion = 0x00010000;
    int32_t FFontRevision = 0;
    uint32_t FCheckSumAdjustment = 0;
    uint32_t FMagicNumber = 0x5F0F3CF5;
    uint16_t FFlags = 0;
    uint16_t FUnitsPerEm = 2048;
    int64_t FCreated = 0;
    int64_t FModified = 0;
    int16_t FXMin = 0;
    int16_t FYMin = 0;
    int16_t FXMax = 0;
    int16_t FYMax = 0;
    uint16_t FMacStyle = 0;
    uint16_t FLowestRecPPEM = 0;
    int16_t FFontDirectionHint = 0;
    // 0: short loca offsets; any other stored value is held as 1 (long offsets).
    int16_t FIndexToLocFormat = 0;
    int16_t FGlyphDataFormat = 0;

    // Byte offset of checkSumAdjustment in the table.
    static constexpr size_t CheckSumAdjustmentOffset = 8;

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;
};

// "hhea": every field of the table.
class TFontFileHheaTable : public TFontFileBinaryTable {
public:
    explicit TFontFileHheaTable(std::string data = {});
    // A font whose ascender and descender are both 0 gets 1 and -1: platforms refuse or
    // misplace text of a font without vertical extent.
    void Validate();

    int32_t FVersion = 0x00010000;
    int16_t FAscender = 0;
    int16_t FDescender = 0;
    int16_t FLineGap = 0;
    uint16_t FAdvanceWidthMax = 0;
    int16_t FMinLeftSideBearing = 0;
    int16_t FMinRightSideBearing = 0;
    int16_t FXMaxExtent = 0;
    int16_t FCaretSlopeRise = 0;
    int16_t FCaretSlopeRun = 0;
    int16_t FCaretOffset = 0;
    int16_t FMetricDataFormat = 0;
    uint16_t FNumberOfHMetrics = 0;

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;
};

// "hmtx": raw bytes; the advance widths are read from them on demand.
class TFontFileHmtxTable : public TFontFileBinaryTable {
public:
    explicit TFontFileHmtxTable(std::string data = {}) : TFontFileBinaryTable("hmtx", std::move(data)) {}
    // glyphCount metrics of advance 0 and bearing 0.
    static std::unique_ptr<TFontFileHmtxTable> Create(uint32_t glyphCount);

    // One advance per glyph: the first numberOfHMetrics from the long metrics (as many as the
    // data holds), every further glyph repeating the last one.
    const std::vector<uint16_t>& GetAdvanceWidths(uint16_t numberOfHMetrics, uint32_t numGlyphs);

private:
    std::vector<uint16_t> FAdvanceWidths;
    bool FAdvanceWidthsBuilt = false;
};

// "maxp": raw bytes; numGlyphs (byte offset 4) is read and written in place.
class TFontFileMaxpTable : public TFontFileBinaryTable {
public:
    explicit TFontFileMaxpTable(std::string data = {});
    // Version 0.5 holding only the glyph count.
    static std::unique_ptr<TFontFileMaxpTable> Create(uint16_t glyphCount);

    uint16_t GetNumGlyphs() const { return FNumGlyphs; }
    void SetNumGlyphs(uint16_t value);

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;

private:
    uint16_t FNumGlyphs = 0;
};

// "OS/2": the fields of versions 0 to 5.
class TFontFileOS2Table : public TFontFileBinaryTable {
public:
    explicit TFontFileOS2Table(std::string data = {});

    void SetWinAscent(uint16_t value);
    void SetWinDescent(uint16_t value);
    // The font covers the symbol character set (code page bit 31).
    bool IsSymbolic() const { return (FCodePageRange1 & 0x80000000u) != 0; }
    // fsSelection bit 7: line metrics come from the typographic fields.
    bool UseTypoMetrics() const { return (FFsSelection & 0x80) != 0; }

    uint16_t FTableVersion = 0;
    int16_t FXAvgCharWidth = 0;
    uint16_t FWeightClass = 0;
    uint16_t FWidthClass = 0;
    uint16_t FFsType = 0;
    int16_t FSubscriptXSize = 0;
    int16_t FSubscriptYSize = 0;
    int16_t FSubscriptXOffset = 0;
    int16_t FSubscriptYOffset = 0;
    int16_t FSuperscriptXSize = 0;
    int16_t FSuperscriptYSize = 0;
    int16_t FSuperscriptXOffset = 0;
    int16_t FSuperscriptYOffset = 0;
    int16_t FStrikeoutSize = 0;
    int16_t FStrikeoutPosition = 0;
    int16_t FFamilyClass = 0;
    std::array<uint8_t, 10> FPanose{};
    std::array<uint32_t, 4> FUnicodeRange{};
    // Four characters.
    std::string FVendor = "    ";
    uint16_t FFsSelection = 0;
    uint16_t FFirstCharIndex = 0;
    uint16_t FLastCharIndex = 0;
    int16_t FTypoAscender = 0;
    int16_t FTypoDescender = 0;
    int16_t FTypoLineGap = 0;
    uint16_t FWinAscent = 0;
    uint16_t FWinDescent = 0;
    uint32_t FCodePageRange1 = 0;
    uint32_t FCodePageRange2 = 0;
    int16_t FXHeight = 0;
    int16_t FCapHeight = 0;
    uint16_t FDefaultChar = 0;
    uint16_t FBreakChar = 0;
    uint16_t FMaxContext = 0;
    uint16_t FLowerOpticalPointSize = 0;
    uint16_t FUpperOpticalPointSize = 0;

protected:
    void DoApplyChanges(TPDFBytesStream& stream) override;
};

// "kern": the horizontal format 0 pairs of Microsoft-style tables. Written back as raw bytes.
class TFontFileKernTable : public TFontFileBinaryTable {
public:
    explicit TFontFileKernTable(std::string data = {});
    int16_t GetKerning(uint16_t left, uint16_t right) const;

    // (left << 16) + right -> value; the first value of a pair wins.
    std::map<uint32_t, int16_t> FKerning;
};

} // namespace quillan
