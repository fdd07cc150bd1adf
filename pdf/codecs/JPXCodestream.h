#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillan {

// Limits on what a codestream may ask for; anything above is refused before allocating.
inline constexpr uint32_t JPXMaxComponents = 16384;
inline constexpr uint64_t JPXMaxSamples = uint64_t(1) << 28;
// Decoding holds about five bytes a sample (the coefficients and the 8-bit result): a larger
// image is decoded at a lower resolution level, which a codestream of a few bytes could
// otherwise make cost over a gigabyte.
inline constexpr uint64_t JPXMaxDecodedSamples = uint64_t(1) << 26;
inline constexpr int JPXMaxDecompositionLevels = 32;
inline constexpr int JPXMaxBitDepth = 38;

// One component as the SIZ marker describes it.
struct TJPXComponent {
    bool FIsSigned = false;
    int FBitsPerComponent = 8;
    int FHorizontalSeparation = 1;
    int FVerticalSeparation = 1;
};

// Image and tile geometry on the reference grid (SIZ).
struct TJPXSize {
    uint32_t FGridWidth = 0;
    uint32_t FGridHeight = 0;
    uint32_t FGridHorizontalOffset = 0;
    uint32_t FGridVerticalOffset = 0;
    uint32_t FTileWidth = 0;
    uint32_t FTileHeight = 0;
    uint32_t FTileHorizontalOffset = 0;
    uint32_t FTileVerticalOffset = 0;
    std::vector<TJPXComponent> FComponents;
};

enum TJPXProgressionOrder : uint8_t {
    poLayerResolutionComponentPosition = 0,
    poResolutionLayerComponentPosition = 1,
    poResolutionPositionComponentLayer = 2,
    poPositionComponentResolutionLayer = 3,
    poComponentPositionResolutionLayer = 4,
};

// The parts of COD shared by all components.
struct TJPXDefaultCodingStyle {
    TJPXProgressionOrder FProgressionOrder = poLayerResolutionComponentPosition;
    int FLayerCount = 1;
    bool FMultipleTransformation = false;
    bool FUsesStartOfPacket = false;
    bool FUsesEndOfPacketHeader = false;
};

// Code-block style bits.
enum : uint8_t {
    JPXCodeBlockBypass = 0x01,
    JPXCodeBlockReset = 0x02,
    JPXCodeBlockTerminateAll = 0x04,
    JPXCodeBlockVerticalCausal = 0x08,
    JPXCodeBlockPredictableTermination = 0x10,
    JPXCodeBlockSegmentationSymbols = 0x20,
};

struct TJPXPrecinctSize {
    uint8_t FWidthExponent = 15;
    uint8_t FHeightExponent = 15;
};

// The per-component coding style (COD's SPcod or COC's SPcoc).
struct TJPXCodingStyleComponent {
    int FDecompositionLevelCount = 5;
    int FCodeBlockWidthExponent = 6;
    int FCodeBlockHeightExponent = 6;
    uint8_t FCodeBlockCodingStyle = 0;
    bool FUseWaveletTransformation = true; // true: reversible 5-3, false: irreversible 9-7
    std::vector<TJPXPrecinctSize> FPrecinctSizes;
};

enum TJPXQuantizationStyle : uint8_t {
    qsNone = 0,
    qsScalarDerived = 1,
    qsScalarExpounded = 2,
};

struct TJPXStepSize {
    int Exponent = 0;
    int Mantissa = 0;
};

// Quantisation of one component (QCD or QCC).
struct TJPXQuantizationComponentParameters {
    TJPXQuantizationStyle FStyle = qsNone;
    int FGuardBits = 0;
    std::vector<TJPXStepSize> FStepSizes;

    // The step of sub-band index (0: LL; then HL, LH, HH for each finer level).
    TJPXStepSize GetStepSize(int bandIndex) const;
};

// One progression volume of a POC marker.
struct TJPXProgressionChange {
    int ResolutionStart = 0;
    int ComponentStart = 0;
    int LayerEnd = 0;
    int ResolutionEnd = 0;
    int ComponentEnd = 0;
    TJPXProgressionOrder Order = poLayerResolutionComponentPosition;
};

// Everything that governs the decoding of one tile: the main header's values with the tile's
// own markers applied over them.
struct TJPXCodingParameters {
    TJPXDefaultCodingStyle FDefaultCodingStyle;
    std::vector<TJPXCodingStyleComponent> FCodingStyleComponents;
    std::vector<TJPXQuantizationComponentParameters> FQuantizationParameters;
    std::vector<int> FRegionShifts;
    std::vector<TJPXProgressionChange> FProgressionChanges;
};

// What the codestream holds for one tile: its parameters and the bytes of its tile-parts.
struct TJPXTileData {
    bool FPresent = false;
    TJPXCodingParameters FParameters;
    std::vector<uint8_t> FPacketData;   // the tile-parts' bodies, joined
    std::vector<uint8_t> FPacketHeaders; // packed headers (PPM/PPT), joined; empty when none
    bool FHasPackedHeaders = false;
};

// The codestream's markers, read once: main header, then every tile-part.
class TJPXCodestream {
public:
    void Parse(std::string_view data);

    const TJPXSize& GetSize() const { return FSize; }
    const TJPXCodingParameters& GetMainParameters() const { return FMain; }
    uint32_t GetTilesAcross() const { return FTilesAcross; }
    uint32_t GetTilesDown() const { return FTilesDown; }
    std::vector<TJPXTileData>& GetTiles() { return FTiles; }

private:
    void ReadSIZ(std::string_view body);
    void ReadCOD(std::string_view body, TJPXCodingParameters& target, std::vector<bool>& componentSet);
    void ReadCOC(std::string_view body, TJPXCodingParameters& target, std::vector<bool>& componentSet);
    void ReadQCD(std::string_view body, TJPXCodingParameters& target, std::vector<bool>& componentSet);
    void ReadQCC(std::string_view body, TJPXCodingParameters& target, std::vector<bool>& componentSet);
    void ReadRGN(std::string_view body, TJPXCodingParameters& target);
    void ReadPOC(std::string_view body, TJPXCodingParameters& target);
    int ReadComponentIndex(class TJPXStreamReader& reader) const;
    void ReadCodingStyleComponent(TJPXStreamReader& reader, bool explicitPrecincts,
                                  TJPXCodingStyleComponent& style) const;
    TJPXQuantizationComponentParameters ReadQuantization(TJPXStreamReader& reader) const;

    TJPXSize FSize;
    TJPXCodingParameters FMain;
    uint32_t FTilesAcross = 0;
    uint32_t FTilesDown = 0;
    std::vector<TJPXTileData> FTiles;
    std::vector<uint8_t> FPackedMainHeaders; // PPM bodies joined
    bool FHasPackedMainHeaders = false;
};

// Integer helpers on the reference grid.
inline int64_t JPXCeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }
inline int64_t JPXCeilDivPow2(int64_t a, int e) { return (a + (int64_t(1) << e) - 1) >> e; }
inline int64_t JPXFloorDivPow2(int64_t a, int e) { return a >> e; }

} // namespace quillan
