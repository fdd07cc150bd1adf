/*
 * Splits a JPEG 2000 codestream into its image size, coding parameters and per-tile packet data,
 * without decoding any packets. Parse drives it: SIZ comes first because its component count sizes
 * the parameter lists, then the main header fills FMain, then each tile-part adds to its tile. A
 * tile starts from a copy of FMain and its own header segments change that copy. Flags per
 * component record where a component-specific segment was read, so that a general one doesn't
 * overwrite it, whichever comes first. Errors before the first complete tile-part raise
 * EJPXException, while several kinds of later damage just end the reading and keep the tiles
 * gathered so far.
 */
#include "pdf/codecs/JPXCodestream.h"

#include "pdf/codecs/JPXException.h"
#include "pdf/codecs/JPXStreamReader.h"

#include <algorithm>

namespace quillan {

namespace {

// The second byte of each marker; the first is 0xFF. Where a marker is read as 16 bits, 0xFF00 is
// added for the comparison.
enum : uint8_t {
    MarkerSOC = 0x4F,
    MarkerSIZ = 0x51,
    MarkerCOD = 0x52,
    MarkerCOC = 0x53,
    MarkerTLM = 0x55,
    MarkerPLM = 0x57,
    MarkerPLT = 0x58,
    MarkerQCD = 0x5C,
    MarkerQCC = 0x5D,
    MarkerRGN = 0x5E,
    MarkerPOC = 0x5F,
    MarkerPPM = 0x60,
    MarkerPPT = 0x61,
    MarkerCRG = 0x63,
    MarkerCOM = 0x64,
    MarkerSOT = 0x90,
    MarkerSOD = 0x93,
    MarkerEOC = 0xD9,
};

// Marker segments whose body holds no length field.
bool HasNoLength(uint8_t code)
{
    // Reading a body after one of these would take unrelated bytes for a length. Both header loops
    // therefore test for them before calling ReadMarkerBody.
    return code == MarkerSOC || code == MarkerSOD || code == MarkerEOC || (code >= 0x30 && code <= 0x3F);
}

// Reads a marker's body; the length field counts itself.
std::string_view ReadMarkerBody(TJPXStreamReader& reader)
{
    const uint16_t length = reader.ReadUInt16();
    // A length of 2 is the smallest valid one and gives an empty body; a length of 5 gives 3
    // bytes. Testing for less than 2 first keeps the subtraction from going negative.
    if (length < 2 || reader.GetRemaining() < size_t(length - 2))
        throw EJPXException();
    return reader.ReadBytes(length - 2u);
}

} // namespace

// Bands are numbered from the lowest resolution up: 0 is LL, 1 to 3 belong to resolution 1, 4 to 6
// to resolution 2, and so on. Without any step sizes the result is a default one.
TJPXStepSize TJPXQuantizationComponentParameters::GetStepSize(int bandIndex) const
{
    if (FStepSizes.empty())
        return {};
    if (FStyle == qsScalarDerived) {
        // The finer levels derive their exponent from the LL band's single step.
        TJPXStepSize step = FStepSizes[0];
        // Resolution 1 keeps the exponent of LL and each further one lowers it by 1, not below 0.
        // With a base exponent of 10, band 5 has resolution (5 - 1) / 3 + 1 = 2 and exponent 10 -
        // 2 + 1 = 9. The mantissa stays the same.
        if (bandIndex > 0) {
            const int resolution = (bandIndex - 1) / 3 + 1;
            step.Exponent = std::max(0, step.Exponent - resolution + 1);
        }
        return step;
    }
    // When fewer steps were given than there are bands, the remaining bands share the last one.
    const size_t index = std::min<size_t>(size_t(bandIndex), FStepSizes.size() - 1);
    return FStepSizes[index];
}

// Reads the main header, then the tile-parts, in a single pass over the data. The packet bytes are
// copied into the tiles, and the parts of one tile are joined in the order they appear in the
// stream.
void TJPXCodestream::Parse(std::string_view data)
{
    TJPXStreamReader reader(data);
    // The size test comes first so that both markers can be read, and the reads run left to right:
    // SOC, then SIZ.
    if (reader.GetRemaining() < 4 || reader.ReadUInt16() != 0xFF00 + MarkerSOC || reader.ReadUInt16() != 0xFF00 + MarkerSIZ)
        throw EJPXException();
    ReadSIZ(ReadMarkerBody(reader));

    const size_t componentCount = FSize.FComponents.size();
    // The lists must have their full length before any other segment is read, since COC, QCC and
    // RGN write to them by component index.
    FMain.FCodingStyleComponents.assign(componentCount, {});
    FMain.FQuantizationParameters.assign(componentCount, {});
    FMain.FRegionShifts.assign(componentCount, 0);
    std::vector<bool> mainCocSet(componentCount, false), mainQccSet(componentCount, false);
    bool codSeen = false, qcdSeen = false;

    // Main header.
    while (true) {
        if (reader.GetRemaining() < 2)
            throw EJPXException();
        if (reader.ReadUInt8() != 0xFF)
            throw EJPXException();
        const uint8_t code = reader.ReadUInt8();
        if (code == MarkerSOT || code == MarkerEOC) {
            // Steps back over the marker so that the tile-part loop reads it again. If it is EOC,
            // that loop ends at once and no tile is marked present.
            reader.Seek(reader.GetPosition() - 2);
            break;
        }
        if (HasNoLength(code))
            throw EJPXException();
        const std::string_view body = ReadMarkerBody(reader);
        switch (code) {
        case MarkerCOD:
            ReadCOD(body, FMain, mainCocSet);
            codSeen = true;
            break;
        case MarkerCOC:
            ReadCOC(body, FMain, mainCocSet);
            break;
        case MarkerQCD:
            ReadQCD(body, FMain, mainQccSet);
            qcdSeen = true;
            break;
        case MarkerQCC:
            ReadQCC(body, FMain, mainQccSet);
            break;
        case MarkerRGN:
            ReadRGN(body, FMain);
            break;
        case MarkerPOC:
            ReadPOC(body, FMain);
            break;
        case MarkerPPM:
            if (body.empty())
                throw EJPXException();
            // The first byte is the segment's index and not header data. The segments are joined
            // before anything is taken out, because a packed entry may run from one segment into
            // the next.
            FPackedMainHeaders.insert(FPackedMainHeaders.end(), body.begin() + 1, body.end());
            FHasPackedMainHeaders = true;
            break;
        case MarkerSIZ:
            // A second SIZ could change the component count after the parameter lists were sized
            // by the first.
            throw EJPXException();
        default:
            break; // TLM, PLM, CRG, COM and unknown segments carry nothing needed here
        }
    }
    // COC and QCC cover single components only, so a default from both COD and QCD is required.
    if (!codSeen || !qcdSeen)
        throw EJPXException();

    // ReadSIZ has limited the product to 65535, so a 16-bit tile index can address each tile.
    FTiles.assign(size_t(FTilesAcross) * FTilesDown, {});
    std::vector<std::vector<bool>> tileCocSet(FTiles.size()), tileQccSet(FTiles.size());
    std::vector<bool> tilePocSeen(FTiles.size(), false);
    // Reads from FPackedMainHeaders in place, so that buffer must be complete here and must not
    // grow while the tile-parts are read.
    TJPXStreamReader packedMain(
        std::string_view(reinterpret_cast<const char*>(FPackedMainHeaders.data()), FPackedMainHeaders.size()));
    bool anyTilePart = false;

    // Tile-parts. A stream cut short simply ends the list; a damaged marker where the first
    // tile-part should begin is an error, one after good tile-parts ends the reading there.
    while (reader.GetRemaining() >= 2) {
        const size_t start = reader.GetPosition();
        const int32_t marker = reader.ReadUInt16();
        if (marker == 0xFF00 + MarkerEOC)
            break;
        if (marker != 0xFF00 + MarkerSOT) {
            if (anyTilePart)
                break;
            throw EJPXException();
        }
        // SOT needs at least 10 more bytes: 2 for the length and 8 for the body.
        if (reader.GetRemaining() < 10) {
            if (anyTilePart)
                break;
            throw EJPXException();
        }
        const std::string_view sot = ReadMarkerBody(reader);
        if (sot.size() < 8)
            throw EJPXException();
        TJPXStreamReader sotReader(sot);
        const uint16_t tileIndex = sotReader.ReadUInt16();
        const uint32_t partLength = sotReader.ReadUInt32();
        if (tileIndex >= FTiles.size())
            throw EJPXException();
        TJPXTileData& tile = FTiles[tileIndex];
        // Only the tile's first part copies the main parameters. Copying again for a later part
        // would discard what the earlier headers of the tile had set. The component flags start
        // out clear, so main header COC and QCC settings count as defaults here.
        if (!tile.FPresent) {
            tile.FPresent = true;
            tile.FParameters = FMain;
            tileCocSet[tileIndex].assign(componentCount, false);
            tileQccSet[tileIndex].assign(componentCount, false);
        }
        TJPXCodingParameters& parameters = tile.FParameters;
        bool sodSeen = false;
        // A broken tile-part header is fatal only while no tile-part has been completed. Later on
        // it ends the reading, and what the header had already changed stays in the tile, which
        // may then be present without packet data.
        try {
            while (reader.GetRemaining() >= 2) {
                if (reader.ReadUInt8() != 0xFF)
                    throw EJPXException();
                const uint8_t code = reader.ReadUInt8();
                if (code == MarkerSOD) {
                    sodSeen = true;
                    break;
                }
                if (HasNoLength(code))
                    throw EJPXException();
                const std::string_view body = ReadMarkerBody(reader);
                switch (code) {
                case MarkerCOD: {
                    // A tile's COD overrides the main header's COC for the components that
                    // have no COC of the tile's own.
                    ReadCOD(body, parameters, tileCocSet[tileIndex]);
                    break;
                }
                case MarkerCOC:
                    ReadCOC(body, parameters, tileCocSet[tileIndex]);
                    break;
                case MarkerQCD:
                    ReadQCD(body, parameters, tileQccSet[tileIndex]);
                    break;
                case MarkerQCC:
                    ReadQCC(body, parameters, tileQccSet[tileIndex]);
                    break;
                case MarkerRGN:
                    ReadRGN(body, parameters);
                    break;
                case MarkerPOC:
                    // The first POC of a tile replaces the progression changes copied from the
                    // main header. Further ones for the same tile, also in later tile-parts, are
                    // appended.
                    if (!tilePocSeen[tileIndex]) {
                        parameters.FProgressionChanges.clear();
                        tilePocSeen[tileIndex] = true;
                    }
                    ReadPOC(body, parameters);
                    break;
                case MarkerPPT:
                    if (body.empty())
                        throw EJPXException();
                    tile.FPacketHeaders.insert(tile.FPacketHeaders.end(), body.begin() + 1, body.end());
                    tile.FHasPackedHeaders = true;
                    break;
                default:
                    break;
                }
            }
        } catch (const EJPXException&) {
            if (!anyTilePart)
                throw;
            break;
        }
        // The data ran out inside the header, so there is no packet data to take.
        if (!sodSeen)
            break;
        const size_t bodyStart = reader.GetPosition();
        // The length counts from the first byte of the SOT marker, and 0 means up to the end of
        // the data. With start 100, length 500 and a header of 14 bytes including SOD, the packet
        // data are bytes 114 to 599.
        size_t end = partLength == 0 ? data.size() : start + size_t(partLength);
        if (end > data.size())
            end = data.size(); // truncated: keep what is there
        if (end < bodyStart)
            throw EJPXException();
        tile.FPacketData.insert(tile.FPacketData.end(), reinterpret_cast<const uint8_t*>(data.data()) + bodyStart,
                                reinterpret_cast<const uint8_t*>(data.data()) + end);
        // The packed list holds one entry per tile-part: a 4-byte count, then that many header
        // bytes. An entry must be taken for each tile-part, even if its count is 0, or the
        // following tile-parts would get the wrong headers.
        if (FHasPackedMainHeaders) {
            // Each tile-part takes its packet headers from the main header's packed list in turn.
            // A list cut short gives the tile-parts after the cut no headers.
            const uint32_t count = packedMain.GetRemaining() >= 4 ? packedMain.ReadUInt32() : 0;
            const std::string_view headers = packedMain.ReadBytes(std::min<size_t>(count, packedMain.GetRemaining()));
            tile.FPacketHeaders.insert(tile.FPacketHeaders.end(), headers.begin(), headers.end());
            tile.FHasPackedHeaders = true;
        }
        anyTilePart = true;
        // The reader still stands at the start of the packet data, which must be jumped over and
        // not searched for markers.
        reader.Seek(end);
    }
}

// Fills FSize and the tile counts. ReadComponentIndex and ReadPOC depend on the component count
// set here, so this has to run before any other segment is interpreted.
void TJPXCodestream::ReadSIZ(std::string_view body)
{
    TJPXStreamReader reader(body);
    reader.ReadUInt16(); // capabilities
    FSize.FGridWidth = reader.ReadUInt32();
    FSize.FGridHeight = reader.ReadUInt32();
    FSize.FGridHorizontalOffset = reader.ReadUInt32();
    FSize.FGridVerticalOffset = reader.ReadUInt32();
    FSize.FTileWidth = reader.ReadUInt32();
    FSize.FTileHeight = reader.ReadUInt32();
    FSize.FTileHorizontalOffset = reader.ReadUInt32();
    FSize.FTileVerticalOffset = reader.ReadUInt32();
    const uint16_t componentCount = reader.ReadUInt16();
    // The fixed part takes 2 + 8 * 4 + 2 = 36 bytes and each component 3 more, so three components
    // need exactly 45.
    if (componentCount == 0 || componentCount > JPXMaxComponents || body.size() != 36u + 3u * componentCount)
        throw EJPXException();
    const TJPXSize& s = FSize;
    // The image area must not be empty, and the first tile must begin at or before the image's
    // corner and reach beyond it. The sums are formed in 64 bits because offset plus tile size can
    // exceed 32. The first two tests also keep the subtractions below from wrapping.
    if (s.FGridWidth <= s.FGridHorizontalOffset || s.FGridHeight <= s.FGridVerticalOffset || s.FTileWidth == 0 ||
        s.FTileHeight == 0 || s.FTileHorizontalOffset > s.FGridHorizontalOffset ||
        s.FTileVerticalOffset > s.FGridVerticalOffset ||
        uint64_t(s.FTileHorizontalOffset) + s.FTileWidth <= s.FGridHorizontalOffset ||
        uint64_t(s.FTileVerticalOffset) + s.FTileHeight <= s.FGridVerticalOffset)
        throw EJPXException();
    const uint64_t width = s.FGridWidth - s.FGridHorizontalOffset;
    const uint64_t height = s.FGridHeight - s.FGridVerticalOffset;
    if (width * height * componentCount > JPXMaxSamples)
        throw EJPXException();
    FSize.FComponents.resize(componentCount);
    for (TJPXComponent& component : FSize.FComponents) {
        // The top bit is the sign flag and the rest is the depth minus one: 0x87 is signed with 8
        // bits, 0x07 unsigned with 8 bits.
        const uint8_t depth = reader.ReadUInt8();
        component.FIsSigned = (depth & 0x80) != 0;
        component.FBitsPerComponent = (depth & 0x7F) + 1;
        component.FHorizontalSeparation = reader.ReadUInt8();
        component.FVerticalSeparation = reader.ReadUInt8();
        if (component.FBitsPerComponent > JPXMaxBitDepth || component.FHorizontalSeparation == 0 ||
            component.FVerticalSeparation == 0)
            throw EJPXException();
    }
    // Tiles are counted from the tile offset, not from the image offset, and a partial tile at the
    // edge counts as a whole one. A grid 1000 wide with tiles of 256 and offset 0 gives 4 across.
    FTilesAcross = uint32_t(JPXCeilDiv(int64_t(s.FGridWidth) - s.FTileHorizontalOffset, s.FTileWidth));
    FTilesDown = uint32_t(JPXCeilDiv(int64_t(s.FGridHeight) - s.FTileVerticalOffset, s.FTileHeight));
    if (uint64_t(FTilesAcross) * FTilesDown > 65535)
        throw EJPXException();
}

// The width of the field depends on the image: one byte with up to 256 components, two from 257
// on. The result is checked, so callers can use it as an index directly.
int TJPXCodestream::ReadComponentIndex(TJPXStreamReader& reader) const
{
    const int index = FSize.FComponents.size() < 257 ? reader.ReadUInt8() : reader.ReadUInt16();
    if (size_t(index) >= FSize.FComponents.size())
        throw EJPXException();
    return index;
}

// Reads the part that COD and COC have in common. explicitPrecincts comes from the caller's own
// style byte, since each segment carries that flag ahead of these fields.
void TJPXCodestream::ReadCodingStyleComponent(TJPXStreamReader& reader, bool explicitPrecincts,
                                              TJPXCodingStyleComponent& style) const
{
    style.FDecompositionLevelCount = reader.ReadUInt8();
    // The nibble is the exponent minus 2, so a stored 4 gives 6, a width of 64 samples. Besides
    // the limit of 10 for each side, the sum may not exceed 12, that is 4096 samples per block: 64
    // by 64 and 1024 by 4 both just fit.
    style.FCodeBlockWidthExponent = (reader.ReadUInt8() & 0x0F) + 2;
    style.FCodeBlockHeightExponent = (reader.ReadUInt8() & 0x0F) + 2;
    style.FCodeBlockCodingStyle = reader.ReadUInt8();
    const uint8_t transformation = reader.ReadUInt8();
    if (style.FDecompositionLevelCount > JPXMaxDecompositionLevels || style.FCodeBlockWidthExponent > 10 ||
        style.FCodeBlockHeightExponent > 10 || style.FCodeBlockWidthExponent + style.FCodeBlockHeightExponent > 12 ||
        transformation > 1)
        throw EJPXException();
    // Both values stand for a wavelet: 1 is the reversible 5-3 filter and 0 the irreversible 9-7
    // one. False therefore doesn't mean that the component is untransformed.
    style.FUseWaveletTransformation = transformation == 1;
    // One entry per resolution, which is one more than the decomposition levels: 5 levels give 6
    // entries. They keep their default sizes unless explicit ones follow.
    style.FPrecinctSizes.assign(size_t(style.FDecompositionLevelCount) + 1, TJPXPrecinctSize{});
    if (explicitPrecincts) {
        for (size_t r = 0; r < style.FPrecinctSizes.size(); ++r) {
            const uint8_t value = reader.ReadUInt8();
            // Width in the low nibble, height in the high one.
            style.FPrecinctSizes[r].FWidthExponent = value & 0x0F;
            style.FPrecinctSizes[r].FHeightExponent = value >> 4;
            // A value of 0x76 gives precincts of 64 by 128. Exponent 0 is allowed at the lowest
            // resolution only; at the others a precinct is halved to fit the sub-bands, which a
            // size of 1 doesn't permit.
            if (r > 0 && (style.FPrecinctSizes[r].FWidthExponent == 0 || style.FPrecinctSizes[r].FHeightExponent == 0))
                throw EJPXException();
        }
    }
}

// Sets the defaults for the components without a COC at the same level, main header or tile. Both
// results are built locally and stored after the whole body was read, so a segment that throws
// leaves the target as it was.
void TJPXCodestream::ReadCOD(std::string_view body, TJPXCodingParameters& target, std::vector<bool>& componentSet)
{
    TJPXStreamReader reader(body);
    const uint8_t scod = reader.ReadUInt8();
    TJPXDefaultCodingStyle style;
    const uint8_t order = reader.ReadUInt8();
    if (order > poComponentPositionResolutionLayer)
        throw EJPXException();
    style.FProgressionOrder = TJPXProgressionOrder(order);
    style.FLayerCount = reader.ReadUInt16();
    if (style.FLayerCount == 0)
        throw EJPXException();
    style.FMultipleTransformation = reader.ReadUInt8() != 0;
    style.FUsesStartOfPacket = (scod & 0x02) != 0;
    style.FUsesEndOfPacketHeader = (scod & 0x04) != 0;
    TJPXCodingStyleComponent component;
    ReadCodingStyleComponent(reader, (scod & 0x01) != 0, component);
    target.FDefaultCodingStyle = style;
    for (size_t c = 0; c < target.FCodingStyleComponents.size(); ++c)
        if (!componentSet[c])
            target.FCodingStyleComponents[c] = component;
}

// Marks the component so that a COD read later at the same level passes over it. Only the precinct
// flag of the style byte is used; the packet marker flags come from COD alone.
void TJPXCodestream::ReadCOC(std::string_view body, TJPXCodingParameters& target, std::vector<bool>& componentSet)
{
    TJPXStreamReader reader(body);
    const int index = ReadComponentIndex(reader);
    const uint8_t scoc = reader.ReadUInt8();
    TJPXCodingStyleComponent component;
    ReadCodingStyleComponent(reader, (scoc & 0x01) != 0, component);
    target.FCodingStyleComponents[size_t(index)] = component;
    componentSet[size_t(index)] = true;
}

TJPXQuantizationComponentParameters TJPXCodestream::ReadQuantization(TJPXStreamReader& reader) const
{
    TJPXQuantizationComponentParameters parameters;
    const uint8_t sqcd = reader.ReadUInt8();
    // The low five bits are the style and the top three the guard bits: 0x42 is style 2 with 2
    // guard bits.
    const int style = sqcd & 0x1F;
    parameters.FGuardBits = sqcd >> 5;
    if (style > qsScalarExpounded)
        throw EJPXException();
    parameters.FStyle = TJPXQuantizationStyle(style);
    if (style == qsNone) {
        // Without quantisation each band has one byte with the exponent in its upper five bits, so
        // 0x48 gives 9. The mantissa is 0.
        while (!reader.AtEnd())
            parameters.FStepSizes.push_back({reader.ReadUInt8() >> 3, 0});
    } else {
        // Each value holds a 5-bit exponent above an 11-bit mantissa: 0x6F00 gives 13 and 1792.
        // The derived style reads just one, the LL step from which GetStepSize works out the rest;
        // the expounded style goes on while two bytes are left.
        do {
            const uint16_t value = reader.ReadUInt16();
            parameters.FStepSizes.push_back({value >> 11, value & 0x7FF});
        } while (style == qsScalarExpounded && reader.GetRemaining() >= 2);
    }
    if (parameters.FStepSizes.empty())
        throw EJPXException();
    return parameters;
}

// Follows the same precedence as ReadCOD, with flags of its own: a QCC protects a component from
// QCD but not from COD.
void TJPXCodestream::ReadQCD(std::string_view body, TJPXCodingParameters& target, std::vector<bool>& componentSet)
{
    TJPXStreamReader reader(body);
    const TJPXQuantizationComponentParameters parameters = ReadQuantization(reader);
    for (size_t c = 0; c < target.FQuantizationParameters.size(); ++c)
        if (!componentSet[c])
            target.FQuantizationParameters[c] = parameters;
}

void TJPXCodestream::ReadQCC(std::string_view body, TJPXCodingParameters& target, std::vector<bool>& componentSet)
{
    TJPXStreamReader reader(body);
    const int index = ReadComponentIndex(reader);
    // The index precedes the quantisation data in the body, so it has to be read first. If
    // ReadQuantization throws, neither the parameters nor the flag change.
    target.FQuantizationParameters[size_t(index)] = ReadQuantization(reader);
    componentSet[size_t(index)] = true;
}

// Only style 0, the implicit region of interest, is accepted. There is no default form of this
// segment, so no flags are needed: a shift in a tile header simply replaces the one copied from
// the main header.
void TJPXCodestream::ReadRGN(std::string_view body, TJPXCodingParameters& target)
{
    TJPXStreamReader reader(body);
    const int index = ReadComponentIndex(reader);
    const uint8_t style = reader.ReadUInt8();
    const uint8_t shift = reader.ReadUInt8();
    if (style != 0 || shift > 37)
        throw EJPXException();
    target.FRegionShifts[size_t(index)] = shift;
}

// Appends to the list, so the order of the entries is kept. Parse clears the inherited entries
// before a tile's first call.
void TJPXCodestream::ReadPOC(std::string_view body, TJPXCodingParameters& target)
{
    TJPXStreamReader reader(body);
    const bool wide = FSize.FComponents.size() >= 257;
    // An entry is 1 + 1 + 2 + 1 + 1 + 1 = 7 bytes, or 9 when both component fields are two bytes
    // wide. Requiring a whole number of entries means that the loop can't run out of data in the
    // middle of one.
    const size_t entrySize = wide ? 9 : 7;
    if (body.size() < entrySize || body.size() % entrySize != 0)
        throw EJPXException();
    while (!reader.AtEnd()) {
        TJPXProgressionChange change;
        change.ResolutionStart = reader.ReadUInt8();
        change.ComponentStart = wide ? reader.ReadUInt16() : reader.ReadUInt8();
        change.LayerEnd = reader.ReadUInt16();
        change.ResolutionEnd = reader.ReadUInt8();
        change.ComponentEnd = wide ? reader.ReadUInt16() : reader.ReadUInt8();
        // 256 doesn't fit one byte and is coded as 0. The end may therefore lie beyond the actual
        // component count, as with 256 for an image of 3 components.
        if (!wide && change.ComponentEnd == 0)
            change.ComponentEnd = 256;
        const uint8_t order = reader.ReadUInt8();
        if (order > poComponentPositionResolutionLayer)
            throw EJPXException();
        change.Order = TJPXProgressionOrder(order);
        target.FProgressionChanges.push_back(change);
    }
}

} // namespace quillan
