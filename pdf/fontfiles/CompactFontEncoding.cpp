/*
 * Reads the encoding of a CFF font program, turns it into a map from character code to glyph name,
 * and writes it back. Parse picks a predefined, array or range object. The two custom kinds share
 * one flow: GetGlyphCodes lists glyph and code pairs, GetEncodingMap takes each glyph to its SID
 * and then its name, and supplements fill codes still free. DataLength and Write follow the same
 * layout and have to change together.
 */
#include "CompactFontEncoding.h"

#include "CompactFontTables.h"
#include "PDFEncodingTables.h"

namespace quillan {

std::unique_ptr<TType1FontEncoding> TType1FontEncoding::Parse(TCompactFontFormatStream& stream, double offset)
{
    // These two values are IDs and not positions, so they must be handled before the seek. FOffset
    // stays 0 for both.
    if (offset == 0 || offset == 1)
        return std::make_unique<TType1FontPredefinedEncoding>(static_cast<TType1FontPredefinedEncodingID>(offset));
    stream.Seek(offset);
    int64_t start = stream.GetPosition();
    uint8_t format = stream.ReadByte();
    std::unique_ptr<TType1FontCustomEncoding> encoding;
    // The low seven bits hold the format and the top bit announces supplements, so 0x81 is a range
    // encoding followed by supplements.
    if ((format & 0x7F) == 0) {
        auto array = std::make_unique<TType1FontArrayEncoding>();
        uint8_t count = stream.ReadByte();
        for (int i = 0; i < count; ++i)
            array->FArray.push_back(stream.ReadByte());
        encoding = std::move(array);
    } else if ((format & 0x7F) == 1) {
        auto ranges = std::make_unique<TType1FontRangeEncoding>();
        uint8_t count = stream.ReadByte();
        for (int i = 0; i < count; ++i) {
            TType1FontEncodingRange range;
            range.First = stream.ReadByte();
            range.Left = stream.ReadByte();
            ranges->FRanges.push_back(range);
        }
        encoding = std::move(ranges);
    } else {
        return nullptr;
    }
    if (format & 0x80) {
        uint8_t count = stream.ReadByte();
        for (int i = 0; i < count; ++i) {
            TType1FontEncodingSupplement supplement;
            supplement.Code = stream.ReadByte();
            supplement.SID = stream.ReadUShort();
            encoding->FSupplementData.push_back(supplement);
        }
    }
    encoding->FOffset = start;
    return encoding;
}

TType1FontCodeToNameMap TType1FontPredefinedEncoding::GetEncodingMap(const TType1FontSIDToGIDMap& /*sidToGID*/,
                                                                     const TCompactFontFormatStringIndex& strings) const
{
    TType1FontCodeToNameMap map;
    for (int code = 0; code < 256; ++code) {
        if (FID == peStandardEncoding) {
            // Codes without a glyph have a null name here, or SID 0 in the Expert table, and get
            // no map entry.
            if (const char* name = PDFStandardEncodingTable[static_cast<size_t>(code)])
                map.emplace(static_cast<uint8_t>(code), name);
        } else if (uint16_t sid = PDFCompactFontExpertEncoding()[static_cast<size_t>(code)]) {
            map.emplace(static_cast<uint8_t>(code), strings.GetString(sid));
        }
    }
    return map;
}

TType1FontCodeToNameMap TType1FontCustomEncoding::GetEncodingMap(const TType1FontSIDToGIDMap& sidToGID,
                                                                 const TCompactFontFormatStringIndex& strings) const
{
    // The charset maps SID to glyph, but the lookup below needs the reverse. If several SIDs share
    // a glyph, the last one visited wins.
    std::map<uint16_t, uint16_t> glyphToSID;
    for (const auto& [sid, glyph] : sidToGID)
        glyphToSID[glyph] = sid;
    TType1FontCodeToNameMap map;
    for (const auto& [glyph, code] : GetGlyphCodes()) {
        // The first glyph listed for a code keeps it. A range can run past 255, and those codes
        // are dropped here because the cast would wrap them onto low codes.
        if (code > 255 || map.count(static_cast<uint8_t>(code)))
            continue;
        if (auto found = glyphToSID.find(static_cast<uint16_t>(glyph)); glyph <= 0xFFFF && found != glyphToSID.end())
            map.emplace(static_cast<uint8_t>(code), strings.GetString(found->second));
    }
    // Supplements come last, so they never replace a code the main table has already named.
    for (const TType1FontEncodingSupplement& supplement : FSupplementData)
        if (!map.count(supplement.Code))
            map.emplace(supplement.Code, strings.GetString(supplement.SID));
    return map;
}

int64_t TType1FontCustomEncoding::DataLength() const
{
    int64_t length = 1 + GetFormatDataLength();
    // One count byte, then three bytes per supplement: one for the code, two for the SID. An array
    // of 3 codes with 2 supplements takes 1 + 4 + 7 = 12 bytes.
    if (!FSupplementData.empty())
        length += 1 + 3 * static_cast<int64_t>(FSupplementData.size());
    return length;
}

void TType1FontCustomEncoding::Write(TPDFBytesStream& stream) const
{
    stream.WriteByte(static_cast<uint8_t>(GetID() | (FSupplementData.empty() ? 0 : 0x80)));
    WriteFormatData(stream);
    if (FSupplementData.empty())
        return;
    stream.WriteByte(static_cast<uint8_t>(FSupplementData.size()));
    for (const TType1FontEncodingSupplement& supplement : FSupplementData) {
        stream.WriteByte(supplement.Code);
        stream.WriteUShort(supplement.SID);
    }
}

std::vector<std::pair<uint32_t, uint32_t>> TType1FontArrayEncoding::GetGlyphCodes() const
{
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    // Glyph 0 has no entry in the data, so index 0 belongs to glyph 1.
    for (size_t i = 0; i < FArray.size(); ++i)
        codes.emplace_back(static_cast<uint32_t>(i + 1), FArray[i]);
    return codes;
}

void TType1FontArrayEncoding::WriteFormatData(TPDFBytesStream& stream) const
{
    stream.WriteByte(static_cast<uint8_t>(FArray.size()));
    for (uint8_t code : FArray)
        stream.WriteByte(code);
}

std::vector<std::pair<uint32_t, uint32_t>> TType1FontRangeEncoding::GetGlyphCodes() const
{
    std::vector<std::pair<uint32_t, uint32_t>> codes;
    // The glyph number runs on across ranges: First 65, Left 2 gives glyphs 1 to 3 the codes 65 to
    // 67, and the next range starts at glyph 4.
    uint32_t glyph = 1;
    for (const TType1FontEncodingRange& range : FRanges)
        for (uint32_t i = 0; i <= range.Left; ++i)
            codes.emplace_back(glyph++, range.First + i);
    return codes;
}

void TType1FontRangeEncoding::WriteFormatData(TPDFBytesStream& stream) const
{
    stream.WriteByte(static_cast<uint8_t>(FRanges.size()));
    for (const TType1FontEncodingRange& range : FRanges) {
        stream.WriteByte(range.First);
        stream.WriteByte(range.Left);
    }
}

} // namespace quillan
