#include "pdf/codecs/JBIG2Segment.h"

#include "pdf/codecs/CodecException.h"
#include "pdf/codecs/JBIG2StreamReader.h"

namespace quillan {

namespace {

constexpr uint32_t UnknownLength = 0xFFFFFFFF;
// More referred-to segments than any real file has.
constexpr uint32_t MaxReferredTo = 1 << 16;

// The data of an immediate generic region of unknown length end with a marker and the
// region's row count (T.88 7.2.7); returns the data length or npos.
size_t FindGenericRegionEnd(std::string_view rest, int64_t& rowCount)
{
    // Region information (17 bytes), then the flags.
    if (rest.size() < 18)
        return std::string_view::npos;
    const bool mmr = uint8_t(rest[17]) & 1;
    const char first = mmr ? '\x00' : '\xFF';
    const char second = mmr ? '\x00' : '\xAC';
    for (size_t i = 18; i + 6 <= rest.size(); ++i) {
        if (rest[i] == first && rest[i + 1] == second) {
            rowCount = int64_t(uint8_t(rest[i + 2])) << 24 | int64_t(uint8_t(rest[i + 3])) << 16 |
                       int64_t(uint8_t(rest[i + 4])) << 8 | int64_t(uint8_t(rest[i + 5]));
            return i + 6;
        }
    }
    return std::string_view::npos;
}

} // namespace

TJBIG2HeaderInfo TJBIG2HeaderInfo::Read(TJBIG2StreamReader& reader)
{
    TJBIG2HeaderInfo info;
    info.FNumber = reader.ReadUInt32();
    const uint8_t flags = reader.ReadUInt8();
    info.FType = flags & 0x3F;
    const bool largePage = flags & 0x40;
    const uint8_t countByte = reader.ReadUInt8();
    uint32_t count = countByte >> 5;
    if (count == 7) {
        // Long form: the count in the low 29 bits of four bytes, then the retention bits.
        reader.SetPosition(reader.GetPosition() - 1);
        count = reader.ReadUInt32() & 0x1FFFFFFF;
        if (count > MaxReferredTo)
            throw ECodecException("JBIG2 data: too many referred-to segments");
        reader.Skip((size_t(count) + 1 + 7) / 8);
    }
    const int numberSize = info.FNumber <= 256 ? 1 : info.FNumber <= 65536 ? 2 : 4;
    info.FReferredTo.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        info.FReferredTo.push_back(numberSize == 1 ? reader.ReadUInt8()
                                   : numberSize == 2 ? reader.ReadUInt16()
                                                     : reader.ReadUInt32());
    info.FPage = largePage ? reader.ReadUInt32() : reader.ReadUInt8();
    info.FDataLength = reader.ReadUInt32();
    if (info.FDataLength == UnknownLength) {
        const std::string_view rest = reader.GetRest();
        size_t length = std::string_view::npos;
        if (info.FType == 38 || info.FType == 39)
            length = FindGenericRegionEnd(rest, info.FRowCount);
        // Elsewhere an unknown length is not allowed; the segment takes what is left.
        if (length == std::string_view::npos)
            length = rest.size();
        info.FData = rest.substr(0, length);
        reader.Skip(length);
    } else {
        // Data cut short keep what there is: the decoding goes as far as it can.
        const size_t length = std::min<size_t>(info.FDataLength, reader.GetRemaining());
        info.FData = reader.GetBytes(length);
        reader.Skip(length);
    }
    return info;
}

TJBIG2RegionSegmentInfo TJBIG2RegionSegmentInfo::Read(TJBIG2StreamReader& reader)
{
    TJBIG2RegionSegmentInfo info;
    const uint32_t width = reader.ReadUInt32();
    const uint32_t height = reader.ReadUInt32();
    // A height of 0xFFFFFFFF (-1 here) is unknown: the data give the row count.
    if (width > uint32_t(INT32_MAX) || (height > uint32_t(INT32_MAX) && height != 0xFFFFFFFF))
        throw ECodecException("JBIG2 data: region size out of range");
    info.FWidth = int32_t(width);
    info.FHeight = height == 0xFFFFFFFF ? -1 : int32_t(height);
    info.FX = reader.ReadInt32();
    info.FY = reader.ReadInt32();
    info.FComposeOperator = TJBIG2ComposeOperator(reader.ReadUInt8() & 7);
    return info;
}

} // namespace quillan
