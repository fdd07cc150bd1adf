/*
 * Turns a compact font's charset, the list that gives each glyph its SID, into an object, and
 * writes such objects back as bytes. Parse picks the representation from the offset or the leading
 * format byte. Whatever the form, GetSIDs yields the SIDs in glyph order starting at glyph 1, and
 * the SID-to-glyph map is built from that list on first request.
 */
#include "CompactFontCharset.h"

#include "CompactFontTables.h"

#include <algorithm>

namespace quillan {

std::unique_ptr<TType1FontCustomCharset> TType1FontCustomCharset::Parse(TCompactFontFormatStream& stream, double offset,
                                                                        int glyphCount)
{
    // Offsets 0 to 2 select a predefined charset by its ID, so nothing is read from the stream.
    if (offset == 0 || offset == 1 || offset == 2)
        return std::make_unique<TType1FontPredefinedCharset>(static_cast<TType1FontPredefinedCharsetID>(offset),
                                                             glyphCount);
    stream.Seek(offset);
    int64_t start = stream.GetPosition();
    // Glyph 0 is not listed.
    int n = std::max(glyphCount - 1, 0);
    std::unique_ptr<TType1FontCustomCharset> charset;
    uint8_t format = stream.ReadByte();
    if (format == 0) {
        auto array = std::make_unique<TType1FontArrayCharset>();
        array->FCharset.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            array->FCharset.push_back(stream.ReadUShort());
        charset = std::move(array);
    } else if (format == 1 || format == 2) {
        std::unique_ptr<TType1FontCustomRangeCharset> ranges;
        if (format == 1)
            ranges = std::make_unique<TType1FontByteRangeCharset>();
        else
            ranges = std::make_unique<TType1FontWordRangeCharset>();
        // Every range covers at least one glyph, so this ends after n ranges at most.
        for (int covered = 0; covered < n;) {
            TType1FontCharsetRange range;
            range.First = stream.ReadUShort();
            int remain = format == 1 ? stream.ReadByte() : stream.ReadUShort();
            // Cuts a range that runs past the last glyph. With 10 glyphs n is 9; after 6 are
            // covered, a stored 5 becomes 2, so covered ends at exactly 9.
            range.Remain = static_cast<uint16_t>(std::min(remain, n - covered - 1));
            covered += range.Remain + 1;
            ranges->FRanges.push_back(range);
        }
        charset = std::move(ranges);
    } else {
        // An unknown format gives null, which callers must handle.
        return nullptr;
    }
    charset->FOffset = start;
    return charset;
}

const TType1FontSIDToGIDMap& TType1FontCustomCharset::GetSIDToGIDMapping() const
{
    // Built once even when several threads ask together. Entry i belongs to glyph i + 1, and the
    // 0xFFFF bound keeps that within 16 bits. If a SID repeats, the last glyph wins.
    std::call_once(FMappingOnce, [this] {
        std::vector<uint16_t> sids = GetSIDs();
        for (size_t i = 0; i < sids.size() && i < 0xFFFF; ++i)
            FCIDToGIDMapping.insert_or_assign(sids[i], static_cast<uint16_t>(i + 1));
    });
    return FCIDToGIDMapping;
}

void TType1FontArrayCharset::Write(TPDFBytesStream& stream) const
{
    // No count is written: a reader needs the glyph count to know where the list ends.
    stream.WriteByte(0);
    for (uint16_t sid : FCharset)
        stream.WriteUShort(sid);
}

std::vector<uint16_t> TType1FontCustomRangeCharset::GetSIDs() const
{
    std::vector<uint16_t> sids;
    // Remain excludes the first SID, so First 10 with Remain 2 gives 10, 11, 12. The 32-bit
    // counter lets a Remain of 65535 terminate.
    for (const TType1FontCharsetRange& range : FRanges)
        for (uint32_t i = 0; i <= range.Remain; ++i)
            sids.push_back(static_cast<uint16_t>(range.First + i));
    return sids;
}

void TType1FontByteRangeCharset::Write(TPDFBytesStream& stream) const
{
    stream.WriteByte(1);
    for (const TType1FontCharsetRange& range : FRanges) {
        stream.WriteUShort(range.First);
        // Fits in a byte for parsed ranges, since format 1 stores Remain as one.
        stream.WriteByte(static_cast<uint8_t>(range.Remain));
    }
}

void TType1FontWordRangeCharset::Write(TPDFBytesStream& stream) const
{
    stream.WriteByte(2);
    for (const TType1FontCharsetRange& range : FRanges) {
        stream.WriteUShort(range.First);
        stream.WriteUShort(range.Remain);
    }
}

std::vector<uint16_t> TType1FontPredefinedCharset::GetSIDs() const
{
    // Glyphs beyond the end of the predefined table get no SID, so the result can be shorter than
    // count.
    size_t count = static_cast<size_t>(std::max(FGlyphCount - 1, 0));
    std::vector<uint16_t> sids;
    if (FID == pcISOAdobe) {
        for (uint16_t sid = 1; sid <= CompactFontISOAdobeCharsetLastSID && sids.size() < count; ++sid)
            sids.push_back(sid);
    } else {
        std::span<const uint16_t> table =
            FID == pcExpert ? PDFCompactFontExpertCharset() : PDFCompactFontExpertSubsetCharset();
        sids.assign(table.begin(), table.begin() + static_cast<std::ptrdiff_t>(std::min(count, table.size())));
    }
    return sids;
}

} // namespace quillan
