/*
 * Walks a chain of length-prefixed boxes and gathers what a decoder needs into one TJPXFileFormat.
 * JPXReadFileFormat loops over the top-level boxes and hands the header box to ReadHeader, which
 * runs the same ReadBox over the nested boxes and passes the known ones to a function that fills
 * its part of the result. Unknown box types are skipped at both levels. Damaged structure ends in
 * EJPXException, so a caller never gets a half-filled result. The walk stops at the first
 * codestream box, so header boxes placed after it have no effect.
 */
#include "pdf/codecs/JPXFileFormat.h"

#include "pdf/codecs/JPXException.h"
#include "pdf/codecs/JPXStreamReader.h"

namespace quillan {

namespace {

// Each value is the box type's four characters in file order, so it compares directly with what
// ReadUInt32 returns.
constexpr uint32_t BoxSignature = 0x6A502020;       // 'jP  '
constexpr uint32_t BoxFileType = 0x66747970;        // 'ftyp'
constexpr uint32_t BoxHeader = 0x6A703268;          // 'jp2h'
constexpr uint32_t BoxImageHeader = 0x69686472;     // 'ihdr'
constexpr uint32_t BoxColor = 0x636F6C72;           // 'colr'
constexpr uint32_t BoxPalette = 0x70636C72;         // 'pclr'
constexpr uint32_t BoxComponentMapping = 0x636D6170; // 'cmap'
constexpr uint32_t BoxChannelDefinition = 0x63646566; // 'cdef'
constexpr uint32_t BoxCodestream = 0x6A703263;      // 'jp2c'

// With at most 255 columns from a one-byte count, this keeps the table within 261120 values, about
// 2 MB.
constexpr int MaxPaletteEntries = 1024;

// Contents is a view into the bytes being parsed, not a copy.
struct TBox {
    uint32_t Type = 0;
    std::string_view Contents;
};

// Reads the next box header; a box that claims more than is left is an error unless tolerated
// (the codestream box of a cut-off file), in which case it is clipped to the data.
TBox ReadBox(TJPXStreamReader& reader, std::string_view data, bool tolerateShort)
{
    // Lengths count from here and include the header: a box at offset 12 with length 20 holds
    // bytes 20 to 31, and the next one starts at 32.
    const size_t start = reader.GetPosition();
    uint64_t length = reader.ReadUInt32();
    TBox box;
    box.Type = reader.ReadUInt32();
    size_t header = 8;
    if (length == 1) {
        length = reader.ReadUInt64();
        header = 16;
    } else if (length == 0) {
        // Zero means the box runs to the end of the enclosing data.
        length = data.size() - start;
    }
    // Rejects lengths 2 to 7, and extended lengths below 16; otherwise the subtraction for
    // Contents would wrap around.
    if (length < header)
        throw EJPXException();
    // Compared with what is left rather than as start + length, which could overflow for a huge
    // 64-bit length.
    if (length > data.size() - start) {
        const bool codestream = box.Type == BoxCodestream;
        if (!(tolerateShort && codestream))
            throw EJPXException();
        length = data.size() - start;
    }
    box.Contents = data.substr(start + header, size_t(length) - header);
    reader.Seek(start + size_t(length));
    return box;
}

void ReadColor(std::string_view contents, TJPXFileFormat& format)
{
    if (contents.size() <= 2)
        throw EJPXException();
    if (format.FColorMethod != 0)
        return; // the first colr box is the one that applies
    TJPXStreamReader reader(contents);
    const uint8_t method = reader.ReadUInt8();
    reader.Skip(2); // precedence and approximation
    if (method == 1) {
        // Seven bytes, or more for the enumerated spaces that carry parameters (CIELab).
        if (contents.size() < 7)
            throw EJPXException();
        format.FEnumeratedColorSpace = reader.ReadUInt32();
    } else if (method == 2 || method == 3) {
        format.FIccProfile.assign(contents.substr(3));
    }
    // Set last, as it also marks that a colr box was taken. An unknown method is recorded too,
    // with no space or profile beside it.
    format.FColorMethod = method;
}

void ReadPalette(std::string_view contents, TJPXFileFormat& format)
{
    TJPXStreamReader reader(contents);
    TJPXPalette& palette = format.FPalette;
    palette.FEntryCount = reader.ReadUInt16();
    const int columns = reader.ReadUInt8();
    if (palette.FEntryCount == 0 || palette.FEntryCount > MaxPaletteEntries || columns == 0)
        throw EJPXException();
    for (int i = 0; i < columns; ++i) {
        const uint8_t depth = reader.ReadUInt8();
        palette.FColumnSigned.push_back((depth & 0x80) != 0);
        // The low seven bits hold the depth less one: 0x87 is a signed column of 8 bits.
        palette.FColumnDepths.push_back((depth & 0x7F) + 1);
        if (palette.FColumnDepths.back() > 38)
            throw EJPXException();
    }
    palette.FEntries.resize(size_t(palette.FEntryCount) * size_t(columns));
    for (int e = 0; e < palette.FEntryCount; ++e)
        for (int i = 0; i < columns; ++i) {
            // Values take whole bytes, high byte first: a 12-bit column uses 2 bytes, and the
            // 38-bit maximum uses 5, which fits int64_t.
            const int bytes = (palette.FColumnDepths[size_t(i)] + 7) / 8;
            int64_t value = 0;
            for (int b = 0; b < bytes; ++b)
                value = (value << 8) | reader.ReadUInt8();
            palette.FEntries[size_t(e) * size_t(columns) + size_t(i)] = value;
        }
    format.FHasPalette = true;
}

void ReadComponentMapping(std::string_view contents, TJPXFileFormat& format)
{
    if (contents.empty() || contents.size() % 4 != 0)
        throw EJPXException();
    TJPXStreamReader reader(contents);
    while (!reader.AtEnd()) {
        TJPXComponentMapping mapping;
        mapping.FComponent = reader.ReadUInt16();
        const uint8_t type = reader.ReadUInt8();
        mapping.FUsesPalette = type == 1;
        mapping.FPaletteColumn = reader.ReadUInt8();
        if (type > 1)
            throw EJPXException();
        format.FComponentMappings.push_back(mapping);
    }
}

void ReadChannelDefinition(std::string_view contents, TJPXFileFormat& format)
{
    TJPXStreamReader reader(contents);
    const uint16_t count = reader.ReadUInt16();
    // Requires an exact fit: three definitions need 20 bytes.
    if (contents.size() != 2u + 6u * count)
        throw EJPXException();
    for (int i = 0; i < count; ++i) {
        TJPXChannelDefinition definition;
        definition.FChannel = reader.ReadUInt16();
        definition.FType = reader.ReadUInt16();
        definition.FAssociation = reader.ReadUInt16();
        format.FChannelDefinitions.push_back(definition);
    }
}

void ReadHeader(std::string_view contents, TJPXFileFormat& format)
{
    TJPXStreamReader reader(contents);
    const TBox imageHeader = ReadBox(reader, contents, false);
    // The image header must come first. Its dimensions are only checked for zero and not kept.
    if (imageHeader.Type != BoxImageHeader || imageHeader.Contents.size() != 14)
        throw EJPXException();
    TJPXStreamReader ihdr(imageHeader.Contents);
    const uint32_t height = ihdr.ReadUInt32();
    const uint32_t width = ihdr.ReadUInt32();
    const uint16_t components = ihdr.ReadUInt16();
    if (height == 0 || width == 0 || components == 0)
        throw EJPXException();
    bool colorSeen = false;
    while (!reader.AtEnd()) {
        const TBox box = ReadBox(reader, contents, false);
        switch (box.Type) {
        case BoxColor:
            ReadColor(box.Contents, format);
            colorSeen = true;
            break;
        case BoxPalette:
            ReadPalette(box.Contents, format);
            break;
        case BoxComponentMapping:
            ReadComponentMapping(box.Contents, format);
            break;
        case BoxChannelDefinition:
            ReadChannelDefinition(box.Contents, format);
            break;
        default:
            break;
        }
    }
    // A separate flag is needed because a colr box with method 0 leaves FColorMethod at 0.
    if (!colorSeen)
        throw EJPXException();
}

} // namespace

TJPXFileFormat JPXReadFileFormat(std::string_view data)
{
    TJPXFileFormat format;
    if (data.empty())
        throw EJPXException();
    if (uint8_t(data[0]) == 0xFF) {
        // FCodestream points into data on both paths, so the caller's buffer must outlive the
        // result.
        format.FCodestream = data;
        return format;
    }
    TJPXStreamReader reader(data);
    bool codestreamSeen = false;
    while (!reader.AtEnd() && !codestreamSeen) {
        // Short boxes are tolerated only at this level, where a cut-off file can still give a
        // partial codestream.
        const TBox box = ReadBox(reader, data, true);
        switch (box.Type) {
        case BoxSignature:
            if (box.Contents.size() != 4 || box.Contents != std::string_view("\x0D\x0A\x87\x0A", 4))
                throw EJPXException();
            break;
        case BoxFileType:
            if (box.Contents.size() < 12 || box.Contents.size() % 4 != 0)
                throw EJPXException();
            break;
        case BoxHeader:
            ReadHeader(box.Contents, format);
            break;
        case BoxCodestream:
            format.FCodestream = box.Contents;
            codestreamSeen = true;
            break;
        default:
            break;
        }
    }
    if (!codestreamSeen)
        throw EJPXException();
    return format;
}

} // namespace quillan
