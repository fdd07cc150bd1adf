/*
 * Turns the packet data of one JPEG 2000 tile into wavelet-reconstructed samples for each
 * component. The constructor lays out resolution levels, sub-bands, code blocks and precincts;
 * Decode then reads the packets, which append bytes and segments to the code blocks, decodes the
 * blocks into one array per component and runs the inverse wavelet over it in place.
 * FDataPosition, FExhausted and each precinct's FLayersRead carry the reading state from packet to
 * packet. Too large a layout throws, whereas cut-off or damaged packet data just ends the reading,
 * and the blocks are decoded from what has arrived.
 */
#include "pdf/codecs/JPXTile.h"

#include "pdf/codecs/JPXException.h"
#include "pdf/codecs/JPXWavelet.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace quillan {

namespace {

// Bounds on the bookkeeping one tile may need; real images stay far below them.
constexpr uint64_t MaxCodeBlocksPerTile = uint64_t(1) << 21;
constexpr uint64_t MaxPrecinctsPerTile = uint64_t(1) << 20;
constexpr int MaxPassesPerCodeBlock = 255;
// ReadPacket gives up once its threshold passes 74, so the largest count it accepts is 73.
constexpr int MaxZeroBitPlanes = 74;
// Progression changes of one tile, and steps of the packet loops (packets read or passed over
// as read already); far above what real streams need, low enough that no header can make
// the loops run for long.
constexpr size_t MaxProgressionChanges = 256;
constexpr uint64_t MaxPacketLoopSteps = uint64_t(1) << 26;

// Gives 0 for 1 and for anything smaller; 5 goes to 2 and then 1 in two halvings and gives 2.
int FloorLog2(int value)
{
    int result = 0;
    while (value > 1) {
        value >>= 1;
        ++result;
    }
    return result;
}

// How many coding passes a codeword segment can hold under the code-block style: one with
// termination on every pass; in the lazy mode ten for the first (all arithmetic coded), then
// alternately two raw passes and one arithmetic-coded cleanup pass; otherwise all of them.
int SegmentCapacity(size_t segment, uint8_t style)
{
    if (style & JPXCodeBlockTerminateAll)
        return 1;
    if (style & JPXCodeBlockBypass)
        return segment == 0 ? 10 : (segment % 2 == 1 ? 2 : 1);
    return MaxPassesPerCodeBlock;
}

// A prefix code with few bits for small counts: 0 is 1, 10 is 2, 11 and two bits give 3 to 5, and
// a field of all ones moves on to the next wider one. For example 1111 00100 gives 6 + 4 = 10, and
// the largest result is 37 + 127 = 164.
int ReadPassCount(TJPXPacketHeaderReader& reader)
{
    if (!reader.ReadBit())
        return 1;
    if (!reader.ReadBit())
        return 2;
    uint32_t value = reader.ReadBits(2);
    if (value < 3)
        return 3 + int(value);
    value = reader.ReadBits(5);
    if (value < 31)
        return 6 + int(value);
    return 37 + int(reader.ReadBits(7));
}

} // namespace

// Needs a non-zero tilesAcross and, in data.FParameters, one coding style, quantisation and region
// shift for each component, since these lists are indexed unchecked.
TJPXTile::TJPXTile(const TJPXSize& size, uint32_t tilesAcross, uint32_t tileIndex, TJPXTileData& data,
                   int reduceLevels)
    : FSize(size), FData(data), FReduceLevels(reduceLevels)
{
    // Tiles are numbered row by row: with 3 across, index 4 is column 1, row 1. The nominal tile
    // is then cut to the image area, so tiles at the edges can be smaller.
    const uint32_t p = tileIndex % tilesAcross;
    const uint32_t q = tileIndex / tilesAcross;
    X0 = std::max<int64_t>(int64_t(size.FTileHorizontalOffset) + int64_t(p) * size.FTileWidth, size.FGridHorizontalOffset);
    Y0 = std::max<int64_t>(int64_t(size.FTileVerticalOffset) + int64_t(q) * size.FTileHeight, size.FGridVerticalOffset);
    X1 = std::min<int64_t>(int64_t(size.FTileHorizontalOffset) + int64_t(p + 1) * size.FTileWidth, size.FGridWidth);
    Y1 = std::min<int64_t>(int64_t(size.FTileVerticalOffset) + int64_t(q + 1) * size.FTileHeight, size.FGridHeight);
    const TJPXCodingParameters& parameters = data.FParameters;
    FComponents.resize(size.FComponents.size());
    for (size_t c = 0; c < FComponents.size(); ++c) {
        TJPXTileComponent& component = FComponents[c];
        const TJPXComponent& info = size.FComponents[c];
        component.FComponentIndex = int(c);
        // Rounding both ends up makes neighbouring tiles meet without gap or overlap: with
        // separation 2, a grid edge at 5 becomes 3 both for the tile that ends there and for the
        // one that starts there.
        component.X0 = JPXCeilDiv(X0, info.FHorizontalSeparation);
        component.Y0 = JPXCeilDiv(Y0, info.FVerticalSeparation);
        component.X1 = JPXCeilDiv(X1, info.FHorizontalSeparation);
        component.Y1 = JPXCeilDiv(Y1, info.FVerticalSeparation);
        component.FCodingStyle = parameters.FCodingStyleComponents[c];
        component.FQuantization = parameters.FQuantizationParameters[c];
        component.FRegionShift = parameters.FRegionShifts[c];
        BuildComponent(component);
        FMaxResolutionCount = std::max(FMaxResolutionCount, component.FCodingStyle.FDecompositionLevelCount + 1);
    }
}

// Builds the levels from the smallest up, because a level's band offsets need the size of the
// level below. Levels that will be discarded are built too, as their packet headers still have to
// be parsed.
void TJPXTile::BuildComponent(TJPXTileComponent& component)
{
    const TJPXCodingStyleComponent& style = component.FCodingStyle;
    const TJPXComponent& info = FSize.FComponents[size_t(component.FComponentIndex)];
    const int levelCount = style.FDecompositionLevelCount;
    component.FDiscardedLevels = std::min(FReduceLevels, levelCount);
    component.FResolutionLevels.resize(size_t(levelCount) + 1);
    for (int r = 0; r <= levelCount; ++r) {
        TJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
        const int shift = levelCount - r;
        level.X0 = JPXCeilDivPow2(component.X0, shift);
        level.Y0 = JPXCeilDivPow2(component.Y0, shift);
        level.X1 = JPXCeilDivPow2(component.X1, shift);
        level.Y1 = JPXCeilDivPow2(component.Y1, shift);
        level.FPrecinctWidthExponent = style.FPrecinctSizes[size_t(r)].FWidthExponent;
        level.FPrecinctHeightExponent = style.FPrecinctSizes[size_t(r)].FHeightExponent;
        const int ppx = level.FPrecinctWidthExponent, ppy = level.FPrecinctHeightExponent;
        // Precincts lie on a grid anchored at 0, so the first may begin before the level: X0 =
        // 100, X1 = 300 and exponent 7 give 3 - 0 = 3 across.
        const int64_t across = level.X1 > level.X0 ? JPXCeilDivPow2(level.X1, ppx) - (level.X0 >> ppx) : 0;
        const int64_t down = level.Y1 > level.Y0 ? JPXCeilDivPow2(level.Y1, ppy) - (level.Y0 >> ppy) : 0;
        FPrecinctTotal += uint64_t(across) * uint64_t(down);
        // Tested on the running total over all components and levels, before the counts are
        // narrowed to int and before the precincts are allocated.
        if (FPrecinctTotal > MaxPrecinctsPerTile)
            throw EJPXException();
        level.FPrecinctsAcross = int(across);
        level.FPrecinctsDown = int(down);

        // Sub-bands: LL alone at level 0, then HL, LH, HH.
        const int bandCount = r == 0 ? 1 : 3;
        // Levels 0 and 1 both come from the deepest decomposition. Above level 0 a band has half
        // the level's samples along each axis, so a precinct 128 wide covers 64 in the band, hence
        // the exponents less one.
        const int decomposition = r == 0 ? levelCount : levelCount - r + 1;
        const int bandPpx = r == 0 ? ppx : ppx - 1;
        const int bandPpy = r == 0 ? ppy : ppy - 1;
        // A code block must not span two precincts, so its size is capped by the precinct's extent
        // in the band.
        const int xcb = std::min(style.FCodeBlockWidthExponent, bandPpx);
        const int ycb = std::min(style.FCodeBlockHeightExponent, bandPpy);
        level.FBands.resize(size_t(bandCount));
        for (int b = 0; b < bandCount; ++b) {
            TJPXSubBand& band = level.FBands[size_t(b)];
            band.FOrientation = r == 0 ? boLL : TJPXBandOrientation(b + 1);
            const int xob = (band.FOrientation == boHL || band.FOrientation == boHH) ? 1 : 0;
            const int yob = (band.FOrientation == boLH || band.FOrientation == boHH) ? 1 : 0;
            // Without any decomposition the one band is the component itself, and the formula
            // below would shift by -1.
            if (decomposition == 0) {
                band.X0 = component.X0;
                band.Y0 = component.Y0;
                band.X1 = component.X1;
                band.Y1 = component.Y1;
            } else {
                // Low-pass and high-pass samples alternate, and the offset by half a period picks
                // the latter. For a component from 0 to 5 and decomposition 1, the low half is
                // ceil(5 / 2) = 3 wide and the high half ceil(4 / 2) = 2, together 5.
                const int64_t half = int64_t(1) << (decomposition - 1);
                band.X0 = JPXCeilDivPow2(component.X0 - half * xob, decomposition);
                band.Y0 = JPXCeilDivPow2(component.Y0 - half * yob, decomposition);
                band.X1 = JPXCeilDivPow2(component.X1 - half * xob, decomposition);
                band.Y1 = JPXCeilDivPow2(component.Y1 - half * yob, decomposition);
            }
            band.FCodeBlockWidthExponent = xcb;
            band.FCodeBlockHeightExponent = ycb;
            // Blocks are aligned to coordinate 0 as well. A band from 10 to 100 with exponent 5
            // has 4 columns: 10 to 32, 32 to 64, 64 to 96 and 96 to 100. FFirstBlockX is an
            // absolute column, so it is subtracted to get an index into FCodeBlocks.
            band.FFirstBlockX = band.X0 >> xcb;
            band.FFirstBlockY = band.Y0 >> ycb;
            const int64_t blocksAcross = band.X1 > band.X0 ? JPXCeilDivPow2(band.X1, xcb) - band.FFirstBlockX : 0;
            const int64_t blocksDown = band.Y1 > band.Y0 ? JPXCeilDivPow2(band.Y1, ycb) - band.FFirstBlockY : 0;
            FCodeBlockTotal += uint64_t(blocksAcross) * uint64_t(blocksDown);
            if (FCodeBlockTotal > MaxCodeBlocksPerTile)
                throw EJPXException();
            band.FCodeBlocksAcross = int(blocksAcross);
            band.FCodeBlocksDown = int(blocksDown);
            band.FCodeBlocks.resize(size_t(blocksAcross * blocksDown));
            for (int64_t j = 0; j < blocksDown; ++j)
                for (int64_t i = 0; i < blocksAcross; ++i) {
                    TJPXCodeBlock& block = band.FCodeBlocks[size_t(j * blocksAcross + i)];
                    block.X0 = std::max(band.X0, (band.FFirstBlockX + i) << xcb);
                    block.Y0 = std::max(band.Y0, (band.FFirstBlockY + j) << ycb);
                    block.X1 = std::min(band.X1, (band.FFirstBlockX + i + 1) << xcb);
                    block.Y1 = std::min(band.Y1, (band.FFirstBlockY + j + 1) << ycb);
                }

            // Quantisation: the step of this band and the number of bit planes it codes.
            const int bandIndex = r == 0 ? 0 : 3 * (r - 1) + b + 1;
            const int gain = band.FOrientation == boLL ? 0 : (band.FOrientation == boHH ? 2 : 1);
            // Steps are numbered across the levels: LL is 0, level 1 has 1 to 3, level 2 has 4 to
            // 6.
            const TJPXStepSize step = component.FQuantization.GetStepSize(bandIndex);
            // With 2 guard bits, exponent 9 and no region shift this is 10. A region shift adds
            // planes because it lifts the region's coefficients above the others. Each block's own
            // zero planes are taken off in DecodeCodeBlocks.
            band.FBitPlanes = component.FQuantization.FGuardBits + step.Exponent - 1 + component.FRegionShift;
            if (component.IsReversible() || component.FQuantization.FStyle == qsNone) {
                band.FStepSize = 1.0f;
            } else {
                // The mantissa is a fraction in 2048ths. For 8-bit samples in HH, exponent 10 and
                // mantissa 1024 give 1.5 * 2^(8 + 2 - 10) = 1.5, stored as 0.75.
                const double delta =
                    std::ldexp(1.0 + step.Mantissa / 2048.0, info.FBitsPerComponent + gain - step.Exponent);
                band.FStepSize = float(delta / 2); // magnitudes come doubled from tier 1
            }
            if (r == 0) {
                band.FOffsetX = band.FOffsetY = 0;
            } else {
                // The lower level takes the top left corner of the array, with HL to its right, LH
                // below it and HH diagonally across, so the four together fill this level's
                // rectangle.
                const TJPXResolutionLevel& lower = component.FResolutionLevels[size_t(r - 1)];
                band.FOffsetX = xob ? lower.X1 - lower.X0 : 0;
                band.FOffsetY = yob ? lower.Y1 - lower.Y0 : 0;
            }
        }

        // Precincts: the code blocks of each band that fall inside each precinct.
        level.FPrecincts.resize(size_t(across * down));
        // Precincts are stored row by row. The absolute precinct number shifted by the band
        // exponent gives the rectangle in band coordinates, which is then cut to the band.
        for (int64_t k = 0; k < across * down; ++k) {
            TJPXPrecinct& precinct = level.FPrecincts[size_t(k)];
            precinct.FIndex = int(k);
            const int64_t i = k % across, j = k / across;
            for (int b = 0; b < bandCount; ++b) {
                const TJPXSubBand& band = level.FBands[size_t(b)];
                TJPXPrecinctBand& part = precinct.FBands[b];
                const int64_t px0 = ((level.X0 >> ppx) + i) << bandPpx;
                const int64_t py0 = ((level.Y0 >> ppy) + j) << bandPpy;
                const int64_t sx = std::max(px0, band.X0), ex = std::min(px0 + (int64_t(1) << bandPpx), band.X1);
                const int64_t sy = std::max(py0, band.Y0), ey = std::min(py0 + (int64_t(1) << bandPpy), band.Y1);
                // A precinct can have samples at this resolution and yet none in this band; the
                // part is then left as constructed.
                if (sx >= ex || sy >= ey)
                    continue;
                part.BlockX0 = int((sx >> xcb) - band.FFirstBlockX);
                part.BlockY0 = int((sy >> ycb) - band.FFirstBlockY);
                part.BlocksAcross = int(JPXCeilDivPow2(ex, xcb) - (sx >> xcb));
                part.BlocksDown = int(JPXCeilDivPow2(ey, ycb) - (sy >> ycb));
            }
        }
    }

    // The array that the kept levels are reconstructed into.
    const TJPXResolutionLevel& top = component.FResolutionLevels[size_t(levelCount - component.FDiscardedLevels)];
    component.FOutputX0 = top.X0;
    component.FOutputY0 = top.Y0;
    component.FOutputWidth = int(top.X1 - top.X0);
    component.FOutputHeight = int(top.Y1 - top.Y0);
}

// ReadPacket calls this on a precinct's first packet, so precincts the data never reaches cost no
// trees. It must not run again later: Reset drops the decoded values, and later layers go on from
// the state earlier ones left.
void TJPXTile::MakePrecinctTrees(TJPXResolutionLevel& level, TJPXPrecinct& precinct)
{
    for (size_t b = 0; b < level.FBands.size(); ++b) {
        TJPXPrecinctBand& part = precinct.FBands[b];
        part.FInclusionTree.Reset(part.BlocksAcross, part.BlocksDown);
        part.FZeroBitPlaneTree.Reset(part.BlocksAcross, part.BlocksDown);
    }
    precinct.FTreesMade = true;
}

// Can run just once per tile, as it drops the resolution levels at the end. The sample arrays
// start at zero so that blocks for which no data arrived count as zero coefficients.
void TJPXTile::Decode()
{
    ReadPackets();
    for (TJPXTileComponent& component : FComponents) {
        const size_t count = size_t(component.FOutputWidth) * size_t(component.FOutputHeight);
        if (component.IsReversible())
            component.FIntegers.assign(count, 0);
        else
            component.FFloats.assign(count, 0.0f);
        DecodeCodeBlocks(component);
        Reconstruct(component);
        // The coded data is no longer needed once the samples are there.
        component.FResolutionLevels.clear();
        component.FResolutionLevels.shrink_to_fit();
    }
}

void TJPXTile::ReadPackets()
{
    FDataPosition = 0;
    FExhausted = false;
    FPackedHeaderReader.Initialize(FData.FPacketHeaders.data(), FData.FPacketHeaders.size());
    const TJPXDefaultCodingStyle& coding = FData.FParameters.FDefaultCodingStyle;
    std::vector<TJPXProgressionChange> volumes = FData.FParameters.FProgressionChanges;
    if (volumes.empty()) {
        TJPXProgressionChange whole;
        whole.LayerEnd = coding.FLayerCount;
        whole.ResolutionEnd = FMaxResolutionCount;
        whole.ComponentEnd = int(FComponents.size());
        whole.Order = coding.FProgressionOrder;
        volumes.push_back(whole);
    } else if (volumes.size() > MaxProgressionChanges) {
        throw EJPXException();
    }

    // Every precinct with its place on the reference grid, for the position-driven orders.
    std::vector<TPositionEntry> positions;
    // Relies on the order of the enumerators, with those driven by position from
    // poResolutionPositionComponentLayer on. The list is built just for them.
    const bool positional = std::any_of(volumes.begin(), volumes.end(), [](const TJPXProgressionChange& v) {
        return v.Order >= poResolutionPositionComponentLayer;
    });
    if (positional) {
        positions.reserve(size_t(FPrecinctTotal));
        for (const TJPXTileComponent& component : FComponents) {
            const TJPXComponent& info = FSize.FComponents[size_t(component.FComponentIndex)];
            const int levelCount = component.FCodingStyle.FDecompositionLevelCount;
            for (int r = 0; r <= levelCount; ++r) {
                const TJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
                for (int k = 0; k < int(level.FPrecincts.size()); ++k) {
                    const int64_t i = k % level.FPrecinctsAcross, j = k / level.FPrecinctsAcross;
                    const int64_t px = ((level.X0 >> level.FPrecinctWidthExponent) + i) << level.FPrecinctWidthExponent;
                    const int64_t py = ((level.Y0 >> level.FPrecinctHeightExponent) + j) << level.FPrecinctHeightExponent;
                    // Scales the precinct's corner to the reference grid: corner 128 one level
                    // below full size, with separation 2, gives 128 * 2 * 2 = 512. A first
                    // precinct that begins before the tile counts as lying at the tile's edge.
                    const int64_t x = std::max(X0, (px << (levelCount - r)) * info.FHorizontalSeparation);
                    const int64_t y = std::max(Y0, (py << (levelCount - r)) * info.FVerticalSeparation);
                    positions.push_back({x, y, component.FComponentIndex, r, k});
                }
            }
        }
    }

    // Starting from an order without positions makes the first positional volume sort; later ones
    // sort again only when the order changes.
    TJPXProgressionOrder sortedFor = poLayerResolutionComponentPosition;
    for (TJPXProgressionChange volume : volumes) {
        // Progression changes may name ends beyond what the tile has; cutting them keeps the loops
        // inside the component and level arrays.
        volume.LayerEnd = std::min(volume.LayerEnd, coding.FLayerCount);
        volume.ResolutionEnd = std::min(volume.ResolutionEnd, FMaxResolutionCount);
        volume.ComponentEnd = std::min(volume.ComponentEnd, int(FComponents.size()));
        if (volume.Order >= poResolutionPositionComponentLayer && volume.Order != sortedFor) {
            // The tuple lists the loop variables from the outermost in, so sorting by it replays
            // the nested loops without visiting empty grid positions. The layer is left out, since
            // it runs innermost for each entry.
            auto key = [order = volume.Order](const TPositionEntry& e) {
                switch (order) {
                case poResolutionPositionComponentLayer:
                    return std::make_tuple(int64_t(e.Resolution), e.Y, e.X, int64_t(e.Component));
                case poPositionComponentResolutionLayer:
                    return std::make_tuple(e.Y, e.X, int64_t(e.Component), int64_t(e.Resolution));
                default:
                    return std::make_tuple(int64_t(e.Component), e.Y, e.X, int64_t(e.Resolution));
                }
            };
            std::stable_sort(positions.begin(), positions.end(),
                             [&key](const TPositionEntry& a, const TPositionEntry& b) { return key(a) < key(b); });
            sortedFor = volume.Order;
        }
        if (!ReadPacketsOfVolume(volume, positions))
            break;
    }
}

// Visits the packets of one volume; false ends the reading of the whole tile. Layers start at 0 in
// each volume because ReadPacket passes over those already read. For a positional order, the
// positions must already be sorted for it.
bool TJPXTile::ReadPacketsOfVolume(const TJPXProgressionChange& volume, const std::vector<TPositionEntry>& positions)
{
    auto precinctCount = [this](int c, int r) -> int {
        const TJPXTileComponent& component = FComponents[size_t(c)];
        if (r > component.FCodingStyle.FDecompositionLevelCount)
            return 0;
        return int(component.FResolutionLevels[size_t(r)].FPrecincts.size());
    };
    // The components that have packets at each resolution, so that the layer loops only ever
    // visit packets.
    std::vector<std::vector<int>> componentsAt(size_t(std::max(volume.ResolutionEnd, 0)));
    for (int r = volume.ResolutionStart; r < volume.ResolutionEnd; ++r)
        for (int c = volume.ComponentStart; c < volume.ComponentEnd; ++c)
            if (precinctCount(c, r) > 0)
                componentsAt[size_t(r)].push_back(c);

    switch (volume.Order) {
    case poLayerResolutionComponentPosition:
        for (int l = 0; l < volume.LayerEnd; ++l)
            for (int r = volume.ResolutionStart; r < volume.ResolutionEnd; ++r) {
                // Counts the pair of layer and resolution itself, so that loops over resolutions
                // without packets also use up the step limit.
                if (!Step())
                    return false;
                for (int c : componentsAt[size_t(r)])
                    for (int k = 0, n = precinctCount(c, r); k < n; ++k)
                        if (!ReadPacket(c, r, k, l))
                            return false;
            }
        return true;
    case poResolutionLayerComponentPosition:
        for (int r = volume.ResolutionStart; r < volume.ResolutionEnd; ++r)
            for (int l = 0; l < volume.LayerEnd; ++l) {
                if (!Step())
                    return false;
                for (int c : componentsAt[size_t(r)])
                    for (int k = 0, n = precinctCount(c, r); k < n; ++k)
                        if (!ReadPacket(c, r, k, l))
                            return false;
            }
        return true;
    default:
        for (const TPositionEntry& entry : positions) {
            if (entry.Resolution < volume.ResolutionStart || entry.Resolution >= volume.ResolutionEnd ||
                entry.Component < volume.ComponentStart || entry.Component >= volume.ComponentEnd)
                continue;
            for (int l = 0; l < volume.LayerEnd; ++l)
                if (!ReadPacket(entry.Component, entry.Resolution, entry.Precinct, l))
                    return false;
        }
        return true;
    }
}

bool TJPXTile::Step()
{
    if (++FPacketLoopSteps <= MaxPacketLoopSteps)
        return true;
    // Recorded as exhaustion, so that hitting the limit ends the tile's reading just as missing
    // data does.
    FExhausted = true;
    return false;
}

// Reads one packet: an optional start marker, the header with each block's new passes and lengths,
// then the bodies. True is also the answer for a packet passed over. False stops the tile, because
// the next packet's start is known only once this one has been parsed in full.
bool TJPXTile::ReadPacket(int componentIndex, int resolution, int precinctIndex, int layer)
{
    TJPXTileComponent& component = FComponents[size_t(componentIndex)];
    TJPXResolutionLevel& level = component.FResolutionLevels[size_t(resolution)];
    TJPXPrecinct& precinct = level.FPrecincts[size_t(precinctIndex)];
    if (!Step())
        return false;
    // After a volume that read layers 0 to 2, FLayersRead is 3, so a later volume passes over
    // those three without touching the data and goes on with layer 3.
    if (precinct.FLayersRead != layer)
        return true; // read already by an earlier progression
    if (FExhausted)
        return false;
    ++precinct.FLayersRead;
    if (!precinct.FTreesMade)
        MakePrecinctTrees(level, precinct);

    const TJPXDefaultCodingStyle& coding = FData.FParameters.FDefaultCodingStyle;
    const uint8_t style = component.FCodingStyle.FCodeBlockCodingStyle;
    const std::vector<uint8_t>& data = FData.FPacketData;
    const bool packed = FData.FHasPackedHeaders;
    // Packed headers can still describe empty packets after the last body byte, so the end of the
    // data stops only headers that lie in it.
    if (!packed && FDataPosition >= data.size()) {
        FExhausted = true;
        return false;
    }
    // The 6-byte marker segment is optional even where the style allows it, hence the look at the
    // bytes. It belongs to the packet data even when the headers are packed elsewhere.
    if (coding.FUsesStartOfPacket && FDataPosition + 6 <= data.size() && data[FDataPosition] == 0xFF &&
        data[FDataPosition + 1] == 0x91)
        FDataPosition += 6;

    TJPXPacketHeaderReader local;
    TJPXPacketHeaderReader& reader = packed ? FPackedHeaderReader : local;
    if (!packed)
        local.Initialize(data.data() + FDataPosition, data.size() - FDataPosition);

    // Bodies follow the whole header, so their lengths are noted first. The segment is held by
    // index because FSegments may grow and move its elements; FCodeBlocks keeps its size here, so
    // the block pointer stays valid.
    struct TChunk {
        TJPXCodeBlock* Block;
        size_t Segment;
        uint32_t Length;
    };
    std::vector<TChunk> chunks;
    bool corrupt = false;
    if (reader.ReadBit()) {
        for (size_t b = 0; b < level.FBands.size() && !corrupt; ++b) {
            TJPXSubBand& band = level.FBands[b];
            TJPXPrecinctBand& part = precinct.FBands[b];
            for (int by = 0; by < part.BlocksDown && !corrupt; ++by) {
                for (int bx = 0; bx < part.BlocksAcross; ++bx) {
                    const int leaf = by * part.BlocksAcross + bx;
                    TJPXCodeBlock& block =
                        band.FCodeBlocks[size_t(part.BlockY0 + by) * size_t(band.FCodeBlocksAcross) + size_t(part.BlockX0 + bx)];
                    // The tree holds the layer in which a block first appears: in layer 2 the
                    // threshold is 3, which gives true for a value of 2 or less. After that first
                    // time one bit per packet is enough.
                    const bool included = block.FIsFirstInclusion
                                              ? part.FInclusionTree.Decode(reader, leaf, layer + 1)
                                              : reader.ReadBit() != 0;
                    if (reader.IsExhausted()) {
                        corrupt = true;
                        break;
                    }
                    if (!included)
                        continue;
                    if (block.FIsFirstInclusion) {
                        // Decode only tells whether the value is below the threshold, so the
                        // threshold rises until it is: 3 zero planes fail at 1, 2 and 3 and
                        // succeed at 4.
                        int threshold = 1;
                        while (!part.FZeroBitPlaneTree.Decode(reader, leaf, threshold)) {
                            if (reader.IsExhausted() || ++threshold > MaxZeroBitPlanes) {
                                corrupt = true;
                                break;
                            }
                        }
                        if (corrupt)
                            break;
                        block.FZeroBitPlanes = part.FZeroBitPlaneTree.GetValue(leaf);
                        block.FIsFirstInclusion = false;
                    }
                    int passes = ReadPassCount(reader);
                    // Each 1 bit widens the block's length fields by one bit, for this packet and
                    // for later ones.
                    while (reader.ReadBit()) {
                        if (++block.FLBlock > 32 || reader.IsExhausted()) {
                            corrupt = true;
                            break;
                        }
                    }
                    if (corrupt || block.FCodingPassCount + passes > MaxPassesPerCodeBlock) {
                        corrupt = true;
                        break;
                    }
                    block.FCodingPassCount += passes;
                    // Shares the new passes out to segments, each with its own length. In the lazy
                    // mode, a block with 8 passes so far that gets 5 more fills segment 0 with 2,
                    // segment 1 with 2 and segment 2 with 1. If FLBlock is 3, the lengths take 4,
                    // 4 and 3 bits.
                    while (passes > 0) {
                        if (block.FSegments.empty() ||
                            block.FSegments.back().PassCount >= SegmentCapacity(block.FSegments.size() - 1, style))
                            block.FSegments.push_back({});
                        const size_t segment = block.FSegments.size() - 1;
                        const int take =
                            std::min(passes, SegmentCapacity(segment, style) - block.FSegments.back().PassCount);
                        const int bits = block.FLBlock + FloorLog2(take);
                        if (bits > 32) {
                            corrupt = true;
                            break;
                        }
                        const uint32_t length = reader.ReadBits(bits);
                        block.FSegments.back().PassCount += take;
                        chunks.push_back({&block, segment, length});
                        passes -= take;
                    }
                    if (corrupt)
                        break;
                }
            }
        }
    }
    reader.AlignToByte();
    if (corrupt || reader.IsExhausted()) {
        FExhausted = true;
        return false;
    }
    if (packed) {
        const size_t at = reader.GetPosition();
        if (coding.FUsesEndOfPacketHeader && at + 2 <= reader.GetSize() && reader.GetData()[at] == 0xFF &&
            reader.GetData()[at + 1] == 0x92)
            reader.SetPosition(at + 2);
    } else {
        // The local reader counts from the start of this header, so its position is an advance,
        // not an absolute place.
        FDataPosition += reader.GetPosition();
        if (coding.FUsesEndOfPacketHeader && FDataPosition + 2 <= data.size() && data[FDataPosition] == 0xFF &&
            data[FDataPosition + 1] == 0x92)
            FDataPosition += 2;
    }

    // The bodies, in header order. Levels above the reconstructed ones are skipped over.
    const bool keep = resolution <= component.FCodingStyle.FDecompositionLevelCount - component.FDiscardedLevels;
    for (const TChunk& chunk : chunks) {
        // FDataPosition cannot be past the end here, since each advance above stays within the
        // data, so the subtraction does not wrap.
        const size_t available = std::min<size_t>(chunk.Length, data.size() - FDataPosition);
        if (keep) {
            chunk.Block->FEncodedData.insert(chunk.Block->FEncodedData.end(), data.begin() + ptrdiff_t(FDataPosition),
                                             data.begin() + ptrdiff_t(FDataPosition + available));
            // Adds the bytes copied, not the length announced, so that a block's segment lengths
            // still sum to its data size after a cut-off. The bytes lie in segment order, as only
            // the last segment can grow.
            chunk.Block->FSegments[chunk.Segment].Length += uint32_t(available);
        }
        FDataPosition += available;
        if (available < chunk.Length) {
            FExhausted = true;
            return false;
        }
    }
    return true;
}

// Writes the signed coefficients of the kept levels to their places in the component array. One
// FBlockDecoder serves all the blocks, so its rows are copied out before the next block is
// decoded.
void TJPXTile::DecodeCodeBlocks(TJPXTileComponent& component)
{
    const int kept = component.GetDecodedLevelCount();
    const size_t stride = size_t(component.FOutputWidth);
    const int shift = component.FRegionShift;
    for (int r = 0; r <= kept; ++r) {
        for (TJPXSubBand& band : component.FResolutionLevels[size_t(r)].FBands) {
            for (TJPXCodeBlock& block : band.FCodeBlocks) {
                if (block.FSegments.empty())
                    continue;
                const int width = int(block.X1 - block.X0), height = int(block.Y1 - block.Y0);
                FBlockDecoder.Decode(block.FEncodedData.data(), block.FSegments.data(), block.FSegments.size(), width,
                                     height, band.FOrientation, component.FCodingStyle.FCodeBlockCodingStyle,
                                     band.FBitPlanes - block.FZeroBitPlanes, block.FCodingPassCount);
                // The band's offset in the shared array plus the block's distance from the band's
                // own corner.
                const size_t x = size_t(band.FOffsetX + block.X0 - band.X0);
                const size_t y = size_t(band.FOffsetY + block.Y0 - band.Y0);
                // Region coefficients were scaled up past the background ones. As magnitudes are
                // doubled, the limit is 2 << shift: with shift 4 it is 32, so 160 becomes 10 while
                // a background 20 stays.
                const uint32_t regionLimit = shift > 0 && shift < 31 ? (2u << shift) : 0xFFFFFFFFu;
                for (int j = 0; j < height; ++j) {
                    const uint32_t* magnitudes = FBlockDecoder.GetMagnitudeRow(j);
                    const uint32_t* flags = FBlockDecoder.GetFlagRow(j);
                    if (component.IsReversible()) {
                        int32_t* out = component.FIntegers.data() + (y + size_t(j)) * stride + x;
                        for (int i = 0; i < width; ++i) {
                            uint32_t m = magnitudes[i];
                            if (m >= regionLimit)
                                m >>= shift;
                            // Drops the extra low bit of the doubled magnitude, so 11 gives 5. The
                            // sign follows afterwards, which makes the rounding go towards zero.
                            const int32_t value = int32_t(m >> 1);
                            out[i] = (flags[i] & TJPXCodeBlockDecoder::FlagSign) ? -value : value;
                        }
                    } else {
                        float* out = component.FFloats.data() + (y + size_t(j)) * stride + x;
                        const float step = band.FStepSize;
                        for (int i = 0; i < width; ++i) {
                            uint32_t m = magnitudes[i];
                            if (m >= regionLimit)
                                m >>= shift;
                            const float value = float(m) * step;
                            out[i] = (flags[i] & TJPXCodeBlockDecoder::FlagSign) ? -value : value;
                        }
                    }
                }
            }
        }
    }
}

// Each round merges the lower level in the top left corner with the three bands around it, so the
// levels must go upwards. With no level above 0 kept, the LL band already is the result.
void TJPXTile::Reconstruct(TJPXTileComponent& component)
{
    const int kept = component.GetDecodedLevelCount();
    const size_t stride = size_t(component.FOutputWidth);
    for (int r = 1; r <= kept; ++r) {
        const TJPXResolutionLevel& level = component.FResolutionLevels[size_t(r)];
        // Coordinates are passed rather than sizes, because whether a line begins with a low-pass
        // or a high-pass sample depends on its first coordinate being even or odd.
        const TJPXLevelBounds bounds{level.X0, level.Y0, level.X1, level.Y1};
        if (component.IsReversible())
            JPXInverseWavelet53(component.FIntegers.data(), stride, bounds);
        else
            JPXInverseWavelet97(component.FFloats.data(), stride, bounds);
    }
}

} // namespace quillan
