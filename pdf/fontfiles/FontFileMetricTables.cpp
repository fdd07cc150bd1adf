#include "FontFileMetricTables.h"

#include <algorithm>
#include <utility>

namespace quillan {

// ---- head ----

TFontFileHeadTable::TFontFileHeadTable(std::string data) : TFontFileBinaryTable("head", std::move(data))
{
    // A table made from nothing is written from its fields.
    Changed(FDataStream.GetSize() == 0);
    if (FDataStream.GetSize() == 0)
        return;
    TPDFBytesStream reader = CreateReader();
    FVersion = reader.ReadInt();
    FFontRevision = reader.ReadInt();
    FCheckSumAdjustment = reader.ReadUInt();
    FMagicNumber = reader.ReadUInt();
    FFlags = reader.ReadUShort();
    FUnitsPerEm = reader.ReadUShort();
    FCreated = reader.ReadLong();
    FModified = reader.ReadLong();
    FXMin = reader.ReadShort();
    FYMin = reader.ReadShort();
    FXMax = reader.ReadShort();
    FYMax = reader.ReadShort();
    FMacStyle = reader.ReadUShort();
    FLowestRecPPEM = reader.ReadUShort();
    FFontDirectionHint = reader.ReadShort();
    FIndexToLocFormat = reader.ReadShort() != 0 ? 1 : 0;
    FGlyphDataFormat = reader.ReadShort();
}

void TFontFileHeadTable::DoApplyChanges(TPDFBytesStream& stream)
{
    stream.WriteInt(FVersion);
    stream.WriteInt(FFontRevision);
    stream.WriteUInt(FCheckSumAdjustment);
    stream.WriteUInt(FMagicNumber);
    stream.WriteUShort(FFlags);
    stream.WriteUShort(FUnitsPerEm);
    stream.WriteLong(FCreated);
    stream.WriteLong(FModified);
    stream.WriteShort(FXMin);
    stream.WriteShort(FYMin);
    stream.WriteShort(FXMax);
    stream.WriteShort(FYMax);
    stream.WriteUShort(FMacStyle);
    stream.WriteUShort(FLowestRecPPEM);
    stream.WriteShort(FFontDirectionHint);
    stream.WriteShort(FIndexToLocFormat);
    stream.WriteShort(FGlyphDataFormat);
}

// ---- hhea ----

TFontFileHheaTable::TFontFileHheaTable(std::string data) : TFontFileBinaryTable("hhea", std::move(data))
{
    // A table made from nothing is written from its fields.
    Changed(FDataStream.GetSize() == 0);
    if (FDataStream.GetSize() == 0)
        return;
    TPDFBytesStream reader = CreateReader();
    FVersion = reader.ReadInt();
    FAscender = reader.ReadShort();
    FDescender = reader.ReadShort();
    FLineGap = reader.ReadShort();
    FAdvanceWidthMax = reader.ReadUShort();
    FMinLeftSideBearing = reader.ReadShort();
    FMinRightSideBearing = reader.ReadShort();
    FXMaxExtent = reader.ReadShort();
    FCaretSlopeRise = reader.ReadShort();
    FCaretSlopeRun = reader.ReadShort();
    FCaretOffset = reader.ReadShort();
    reader.Skip(8); // four reserved words
    FMetricDataFormat = reader.ReadShort();
    FNumberOfHMetrics = reader.ReadUShort();
}

void TFontFileHheaTable::Validate()
{
    if (FAscender == 0 && FDescender == 0) {
        FAscender = 1;
        FDescender = -1;
        Changed();
    }
}

void TFontFileHheaTable::DoApplyChanges(TPDFBytesStream& stream)
{
    stream.WriteInt(FVersion);
    stream.WriteShort(FAscender);
    stream.WriteShort(FDescender);
    stream.WriteShort(FLineGap);
    stream.WriteUShort(FAdvanceWidthMax);
    stream.WriteShort(FMinLeftSideBearing);
    stream.WriteShort(FMinRightSideBearing);
    stream.WriteShort(FXMaxExtent);
    stream.WriteShort(FCaretSlopeRise);
    stream.WriteShort(FCaretSlopeRun);
    // The caret offset of slanted fonts is kept; the four reserved words are zero.
    stream.WriteShort(FCaretOffset);
    for (int i = 0; i < 4; ++i)
        stream.WriteShort(0);
    stream.WriteShort(FMetricDataFormat);
    stream.WriteUShort(FNumberOfHMetrics);
}

// ---- hmtx ----

std::unique_ptr<TFontFileHmtxTable> TFontFileHmtxTable::Create(uint32_t glyphCount)
{
    return std::make_unique<TFontFileHmtxTable>(std::string(static_cast<size_t>(glyphCount) * 4, '\0'));
}

const std::vector<uint16_t>& TFontFileHmtxTable::GetAdvanceWidths(uint16_t numberOfHMetrics, uint32_t numGlyphs)
{
    if (FAdvanceWidthsBuilt)
        return FAdvanceWidths;
    FAdvanceWidthsBuilt = true;
    const int64_t metricCount = std::min<int64_t>(numberOfHMetrics, GetStoredData().size() / 4);
    const uint32_t glyphCount = std::max<uint32_t>(numGlyphs, static_cast<uint32_t>(metricCount));
    FAdvanceWidths.reserve(glyphCount);
    TPDFBytesStream reader = CreateReader();
    for (int64_t i = 0; i < metricCount; ++i) {
        FAdvanceWidths.push_back(reader.ReadUShort());
        reader.Skip(2);
    }
    const uint16_t last = FAdvanceWidths.empty() ? 0 : FAdvanceWidths.back();
    FAdvanceWidths.resize(metricCount == 0 ? 0 : glyphCount, last);
    return FAdvanceWidths;
}

// ---- maxp ----

TFontFileMaxpTable::TFontFileMaxpTable(std::string data) : TFontFileBinaryTable("maxp", std::move(data))
{
    TPDFBytesStream reader = CreateReader(4);
    FNumGlyphs = reader.ReadUShort();
}

std::unique_ptr<TFontFileMaxpTable> TFontFileMaxpTable::Create(uint16_t glyphCount)
{
    auto table = std::make_unique<TFontFileMaxpTable>();
    table->SetNumGlyphs(glyphCount);
    return table;
}

void TFontFileMaxpTable::SetNumGlyphs(uint16_t value)
{
    FNumGlyphs = value;
    Changed();
}

void TFontFileMaxpTable::DoApplyChanges(TPDFBytesStream& stream)
{
    const std::string& data = GetStoredData();
    if (data.size() < 6) {
        stream.WriteUInt(0x00005000); // version 0.5
        stream.WriteUShort(FNumGlyphs);
        return;
    }
    stream.WriteString(std::string_view(data).substr(0, 4));
    stream.WriteUShort(FNumGlyphs);
    stream.WriteString(std::string_view(data).substr(6));
}

// ---- OS/2 ----

TFontFileOS2Table::TFontFileOS2Table(std::string data) : TFontFileBinaryTable("OS/2", std::move(data))
{
    // A table made from nothing is written from its fields.
    Changed(FDataStream.GetSize() == 0);
    if (FDataStream.GetSize() == 0)
        return;
    TPDFBytesStream reader = CreateReader();
    FTableVersion = reader.ReadUShort();
    FXAvgCharWidth = reader.ReadShort();
    FWeightClass = reader.ReadUShort();
    FWidthClass = reader.ReadUShort();
    FFsType = reader.ReadUShort();
    FSubscriptXSize = reader.ReadShort();
    FSubscriptYSize = reader.ReadShort();
    FSubscriptXOffset = reader.ReadShort();
    FSubscriptYOffset = reader.ReadShort();
    FSuperscriptXSize = reader.ReadShort();
    FSuperscriptYSize = reader.ReadShort();
    FSuperscriptXOffset = reader.ReadShort();
    FSuperscriptYOffset = reader.ReadShort();
    FStrikeoutSize = reader.ReadShort();
    FStrikeoutPosition = reader.ReadShort();
    FFamilyClass = reader.ReadShort();
    for (uint8_t& value : FPanose)
        value = reader.ReadByte();
    for (uint32_t& value : FUnicodeRange)
        value = reader.ReadUInt();
    FVendor = reader.ReadString(4);
    FVendor.resize(4, ' ');
    FFsSelection = reader.ReadUShort();
    FFirstCharIndex = reader.ReadUShort();
    FLastCharIndex = reader.ReadUShort();
    FTypoAscender = reader.ReadShort();
    FTypoDescender = reader.ReadShort();
    FTypoLineGap = reader.ReadShort();
    FWinAscent = reader.ReadUShort();
    FWinDescent = reader.ReadUShort();
    if (FTableVersion == 0)
        return;
    FCodePageRange1 = reader.ReadUInt();
    FCodePageRange2 = reader.ReadUInt();
    if (FTableVersion < 2)
        return;
    FXHeight = reader.ReadShort();
    FCapHeight = reader.ReadShort();
    FDefaultChar = reader.ReadUShort();
    FBreakChar = reader.ReadUShort();
    FMaxContext = reader.ReadUShort();
    if (FTableVersion < 5)
        return;
    FLowerOpticalPointSize = reader.ReadUShort();
    FUpperOpticalPointSize = reader.ReadUShort();
}

void TFontFileOS2Table::SetWinAscent(uint16_t value)
{
    FWinAscent = value;
    Changed();
}

void TFontFileOS2Table::SetWinDescent(uint16_t value)
{
    FWinDescent = value;
    Changed();
}

void TFontFileOS2Table::DoApplyChanges(TPDFBytesStream& stream)
{
    stream.WriteUShort(FTableVersion);
    stream.WriteShort(FXAvgCharWidth);
    stream.WriteUShort(FWeightClass);
    stream.WriteUShort(FWidthClass);
    stream.WriteUShort(FFsType);
    stream.WriteShort(FSubscriptXSize);
    stream.WriteShort(FSubscriptYSize);
    stream.WriteShort(FSubscriptXOffset);
    stream.WriteShort(FSubscriptYOffset);
    stream.WriteShort(FSuperscriptXSize);
    stream.WriteShort(FSuperscriptYSize);
    stream.WriteShort(FSuperscriptXOffset);
    stream.WriteShort(FSuperscriptYOffset);
    stream.WriteShort(FStrikeoutSize);
    stream.WriteShort(FStrikeoutPosition);
    stream.WriteShort(FFamilyClass);
    stream.WriteArray(FPanose);
    for (uint32_t value : FUnicodeRange)
        stream.WriteUInt(value);
    std::string vendor = FVendor;
    vendor.resize(4, ' ');
    stream.WriteString(vendor);
    stream.WriteUShort(FFsSelection);
    stream.WriteUShort(FFirstCharIndex);
    stream.WriteUShort(FLastCharIndex);
    stream.WriteShort(FTypoAscender);
    stream.WriteShort(FTypoDescender);
    stream.WriteShort(FTypoLineGap);
    stream.WriteUShort(FWinAscent);
    stream.WriteUShort(FWinDescent);
    if (FTableVersion >= 1) {
        stream.WriteUInt(FCodePageRange1);
        stream.WriteUInt(FCodePageRange2);
    }
    if (FTableVersion >= 2) {
        stream.WriteShort(FXHeight);
        stream.WriteShort(FCapHeight);
        stream.WriteUShort(FDefaultChar);
        stream.WriteUShort(FBreakChar);
        stream.WriteUShort(FMaxContext);
    }
    // A table that claims version 5 must hold its optical size fields, or readers reject it.
    if (FTableVersion >= 5) {
        stream.WriteUShort(FLowerOpticalPointSize);
        stream.WriteUShort(FUpperOpticalPointSize);
    }
}

// ---- kern ----

TFontFileKernTable::TFontFileKernTable(std::string data) : TFontFileBinaryTable("kern", std::move(data))
{
    TPDFBytesStream reader = CreateReader();
    reader.ReadUShort(); // version
    const uint16_t tableCount = reader.ReadUShort();
    for (uint16_t table = 0; table < tableCount && reader.GetRemaining() >= 6; ++table) {
        const int64_t start = reader.GetPosition();
        reader.ReadUShort(); // subtable version
        const uint16_t length = reader.ReadUShort();
        const uint16_t coverage = reader.ReadUShort();
        if ((coverage & ~0x8u) == 1) {
            const uint16_t pairCount = reader.ReadUShort();
            reader.Skip(6);
            // Large tables overflow the 16-bit length, so the pairs are bounded by the data
            // and the next subtable starts after them at the earliest.
            for (uint16_t pair = 0; pair < pairCount && reader.GetRemaining() >= 6; ++pair) {
                const uint32_t left = reader.ReadUShort();
                const uint32_t right = reader.ReadUShort();
                FKerning.emplace((left << 16) | right, reader.ReadShort());
            }
        } else if (length < 6) {
            break;
        }
        reader.SetPosition(std::max<int64_t>(start + length, reader.GetPosition()));
    }
}

int16_t TFontFileKernTable::GetKerning(uint16_t left, uint16_t right) const
{
    auto found = FKerning.find((static_cast<uint32_t>(left) << 16) | right);
    return found == FKerning.end() ? 0 : found->second;
}

} // namespace quillan
