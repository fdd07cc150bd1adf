#pragma once

#include "pdf/codecs/JPXCodeBlockDecoder.h"
#include "pdf/codecs/JPXCodestream.h"
#include "pdf/codecs/JPXPacketHeaderReader.h"
#include "pdf/codecs/JPXTagTree.h"

#include <cstdint>
#include <vector>

namespace quillan {

// A code block: its place in the sub-band and what the packets brought for it.
struct TJPXCodeBlock {
    int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    uint8_t FLBlock = 3;
    bool FIsFirstInclusion = true;
    int FZeroBitPlanes = 0;
    int FCodingPassCount = 0;
    std::vector<uint8_t> FEncodedData; // all chunks joined
    std::vector<TJPXCodeBlockSegment> FSegments;
};

// A sub-band of one resolution level.
struct TJPXSubBand {
    TJPXBandOrientation FOrientation = boLL;
    int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    int FCodeBlockWidthExponent = 0;
    int FCodeBlockHeightExponent = 0;
    int64_t FFirstBlockX = 0; // index of the first code-block column on the code-block grid
    int64_t FFirstBlockY = 0;
    int FCodeBlocksAcross = 0;
    int FCodeBlocksDown = 0;
    std::vector<TJPXCodeBlock> FCodeBlocks;
    int FBitPlanes = 0;     // magnitude bit planes, region shift included
    float FStepSize = 1.0f; // for irreversible data
    int64_t FOffsetX = 0;   // where the band lies in the tile-component's coefficient array
    int64_t FOffsetY = 0;
};

// The code blocks of one sub-band that a precinct holds, with the precinct's tag trees.
struct TJPXPrecinctBand {
    int BlockX0 = 0; // relative to the band's first code block
    int BlockY0 = 0;
    int BlocksAcross = 0;
    int BlocksDown = 0;
    TJPXTagTree FInclusionTree;
    TJPXTagTree FZeroBitPlaneTree;
};

struct TJPXPrecinct {
    int FIndex = 0;
    int FLayersRead = 0;
    bool FTreesMade = false;
    TJPXPrecinctBand FBands[3];
};

struct TJPXResolutionLevel {
    int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    int FPrecinctWidthExponent = 15;
    int FPrecinctHeightExponent = 15;
    int FPrecinctsAcross = 0;
    int FPrecinctsDown = 0;
    std::vector<TJPXPrecinct> FPrecincts;
    std::vector<TJPXSubBand> FBands; // LL alone at level 0; HL, LH, HH above
};

// One component of one tile, decoded to its coefficient array and then to samples.
struct TJPXTileComponent {
    int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    int FComponentIndex = 0;
    TJPXCodingStyleComponent FCodingStyle;
    TJPXQuantizationComponentParameters FQuantization;
    int FRegionShift = 0;
    int FDiscardedLevels = 0; // top resolution levels not reconstructed
    std::vector<TJPXResolutionLevel> FResolutionLevels;
    // The reconstructed samples at the kept resolution: integers for reversible data,
    // floats otherwise.
    int64_t FOutputX0 = 0, FOutputY0 = 0;
    int FOutputWidth = 0;
    int FOutputHeight = 0;
    std::vector<int32_t> FIntegers;
    std::vector<float> FFloats;

    int GetDecodedLevelCount() const { return FCodingStyle.FDecompositionLevelCount - FDiscardedLevels; }
    bool IsReversible() const { return FCodingStyle.FUseWaveletTransformation; }
};

// One tile: built from the codestream's parameters, fed its packets, then reconstructed.
class TJPXTile {
public:
    TJPXTile(const TJPXSize& size, uint32_t tilesAcross, uint32_t tileIndex, TJPXTileData& data, int reduceLevels);

    // Reads every packet present, decodes the code blocks and runs the inverse wavelet
    // transform of each component.
    void Decode();

    int64_t X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
    std::vector<TJPXTileComponent> FComponents;
    const TJPXCodingParameters& GetParameters() const { return FData.FParameters; }
    uint64_t GetCodeBlockCount() const { return FCodeBlockTotal; }

private:
    struct TPositionEntry {
        int64_t X, Y;
        int Component, Resolution, Precinct;
    };

    void BuildComponent(TJPXTileComponent& component);
    void MakePrecinctTrees(TJPXResolutionLevel& level, TJPXPrecinct& precinct);
    void ReadPackets();
    bool ReadPacketsOfVolume(const TJPXProgressionChange& volume, const std::vector<TPositionEntry>& positions);
    bool ReadPacket(int component, int resolution, int precinct, int layer);
    void DecodeCodeBlocks(TJPXTileComponent& component);
    // Counts a step of the packet loops; false (and no more packets) once the budget is spent.
    bool Step();
    void Reconstruct(TJPXTileComponent& component);

    const TJPXSize& FSize;
    TJPXTileData& FData;
    int FReduceLevels = 0;
    int FMaxResolutionCount = 0;
    uint64_t FCodeBlockTotal = 0;
    uint64_t FPrecinctTotal = 0;
    // Where packet bodies (and, without packed headers, packet headers) are read from.
    size_t FDataPosition = 0;
    TJPXPacketHeaderReader FPackedHeaderReader;
    bool FExhausted = false;
    uint64_t FPacketLoopSteps = 0;
    TJPXCodeBlockDecoder FBlockDecoder;
};

} // namespace quillan
