/*
 * Turns JPEG 2000 data into an interleaved 8-bit image with an optional separate alpha plane.
 * Decode parses the file format and the codestream, picks how many resolution levels to drop,
 * builds an 8-bit lookup table per output channel, then decodes the tiles one at a time. A tile
 * goes through the inverse component transform before WriteToPlane shifts, clamps and stores its
 * samples, either straight in the output or in a component plane. Planes are expanded through the
 * tables once the last tile is in, and sYCC conversion follows because it needs finished pixels.
 * Exceeding a size limit raises EJPXException.
 */
#include "pdf/codecs/JPXDecoder.h"

#include "pdf/codecs/JPXCodestream.h"
#include "pdf/codecs/JPXFileFormat.h"
#include "pdf/codecs/JPXTile.h"

#include <algorithm>
#include <cmath>

namespace quillan {

namespace {

// Bounds on the bookkeeping of the whole image: resolution levels over all tile-components,
// and code blocks over all tiles. Real images stay far below them; a header that asks for
// more (thousands of one-pixel tiles of thousands of components) is refused up front.
constexpr uint64_t MaxTileComponentLevels = uint64_t(1) << 24;
constexpr uint64_t MaxCodeBlocks = uint64_t(1) << 24;

// Values of FEnumeratedColorSpace that the switch at the end of Decode recognises; other values
// become jcsOther.
constexpr uint32_t ColorSpaceCMYK = 12;
constexpr uint32_t ColorSpaceSRGB = 16;
constexpr uint32_t ColorSpaceGray = 17;
constexpr uint32_t ColorSpaceSYCC = 18;

// The samples of one component over the whole image at the decoded resolution, level shifted
// to unsigned values of at most 16 bits.
struct TComponentPlane {
    // Origin in the component's own reduced coordinates: sample (x, y) lives at index (y - Y0) *
    // Width + (x - X0).
    int64_t X0 = 0, Y0 = 0;
    int Width = 0, Height = 0;
    int Depth = 8;
    // Stays empty for a component that is written straight to the output or that no channel shows.
    std::vector<uint16_t> Samples;
};

// Where a component's samples lie with the finest reduce levels dropped; no samples yet.
TComponentPlane PlaceComponentPlane(const TJPXSize& size, const TJPXComponent& info, int reduce)
{
    TComponentPlane plane;
    // Both edges are divided first by the separation and then by the power of two, rounding up
    // each time. A grid width of 101 with separation 2 and reduce 1 gives 51, then 26.
    plane.X0 = JPXCeilDivPow2(JPXCeilDiv(size.FGridHorizontalOffset, info.FHorizontalSeparation), reduce);
    plane.Y0 = JPXCeilDivPow2(JPXCeilDiv(size.FGridVerticalOffset, info.FVerticalSeparation), reduce);
    plane.Width = int(JPXCeilDivPow2(JPXCeilDiv(size.FGridWidth, info.FHorizontalSeparation), reduce) - plane.X0);
    plane.Height = int(JPXCeilDivPow2(JPXCeilDiv(size.FGridHeight, info.FVerticalSeparation), reduce) - plane.Y0);
    plane.Depth = std::min(info.FBitsPerComponent, 16);
    return plane;
}

// A channel of the output: a component taken as it is or through a palette column.
struct TChannel {
    int Component = 0;
    bool UsesPalette = false;
    int PaletteColumn = 0;
    std::vector<uint8_t> Table; // sample (or palette index) to 8-bit value
};

// Scales a value of depth bits to 0..255, rounding to nearest by adding half the divisor: depth 4,
// value 7 gives (7 * 255 + 7) / 15 = 119. Values above the maximum are clamped, except at depth 8,
// where the shortcut only narrows the type and the caller must stay within 255. Palette depths
// reach 38 bits, which still leaves value * 255 well inside 64 bits.
uint8_t ScaleTo8Bits(uint64_t value, int depth)
{
    if (depth == 8)
        return uint8_t(value);
    const uint64_t maximum = (uint64_t(1) << depth) - 1;
    if (value > maximum)
        value = maximum;
    return uint8_t((value * 255 + maximum / 2) / maximum);
}

// Undoes the multiple component transform in place on the first three components, leaving red,
// green and blue in that order; further components are not touched. It has to run before
// WriteToPlane, because it works on values still centred on zero, before level shift and clamping.
void ApplyComponentTransform(TJPXTile& tile)
{
    if (!tile.GetParameters().FDefaultCodingStyle.FMultipleTransformation || tile.FComponents.size() < 3)
        return;
    TJPXTileComponent& c0 = tile.FComponents[0];
    TJPXTileComponent& c1 = tile.FComponents[1];
    TJPXTileComponent& c2 = tile.FComponents[2];
    // One index walks all three arrays and one sample type is assumed for them, so components that
    // differ in size or in reversibility are left untransformed.
    if (c0.FOutputWidth != c1.FOutputWidth || c0.FOutputWidth != c2.FOutputWidth ||
        c0.FOutputHeight != c1.FOutputHeight || c0.FOutputHeight != c2.FOutputHeight ||
        c0.IsReversible() != c1.IsReversible() || c0.IsReversible() != c2.IsReversible())
        return;
    const size_t count = size_t(c0.FOutputWidth) * size_t(c0.FOutputHeight);
    if (c0.IsReversible()) {
        int32_t* y0 = c0.FIntegers.data();
        int32_t* y1 = c1.FIntegers.data();
        int32_t* y2 = c2.FIntegers.data();
        // Sums wrap rather than overflow on damaged data (see the wavelet's lifting).
        auto add = [](int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); };
        for (size_t i = 0; i < count; ++i) {
            // Green comes first because the other two are stored as differences from it. Stored
            // values 20, 11, -10 give g = 20 - (1 >> 2) = 20, r = -10 + 20 = 10 and b = 11 + 20 =
            // 31.
            const int32_t g = add(y0[i], -(add(y1[i], y2[i]) >> 2));
            const int32_t r = add(y2[i], g);
            const int32_t b = add(y1[i], g);
            y0[i] = r;
            y1[i] = g;
            y2[i] = b;
        }
    } else {
        float* y0 = c0.FFloats.data();
        float* y1 = c1.FFloats.data();
        float* y2 = c2.FFloats.data();
        for (size_t i = 0; i < count; ++i) {
            const float y = y0[i], cb = y1[i], cr = y2[i];
            y0[i] = y + 1.402f * cr;
            y1[i] = y - 0.34413f * cb - 0.71414f * cr;
            y2[i] = y + 1.772f * cb;
        }
    }
}

// Where a component's samples go: its plane, or, when a channel shows the component as it is
// and at full size, straight into the interleaved output through the channel's 8-bit table.
struct TComponentTarget {
    uint8_t* Output = nullptr; // null: the plane
    // Distance in bytes between neighbouring pixels: the channel count for the interleaved pixels,
    // 1 for the alpha plane.
    size_t Step = 1;
    const uint8_t* Table = nullptr;
};

// Rounds half to even for the magnitudes samples can have, faster than the library's rint.
inline int32_t RoundToInt(float value)
{
    // Adding 1.5 * 2^23 moves the clamped value into 2^23..2^24, where floats lie exactly 1 apart,
    // so the addition itself rounds and the subtraction leaves a whole number: 2.5 becomes 2, 3.5
    // becomes 4. The clamp to 2^22 keeps the sum in that range. This relies on the default
    // rounding mode and on the compiler not folding the addition and subtraction away.
    constexpr float limit = 4194304.0f; // 2^22
    constexpr float magic = 12582912.0f; // 1.5 * 2^23
    // Written so that a NaN (damaged data can overflow the filters) lands on a bound too.
    value = value > limit ? limit : (value >= -limit ? value : -limit);
    const float shifted = value + magic;
    return int32_t(shifted - magic);
}

// Copies a tile-component's samples into the component's plane (or output): level shift,
// clamp, rounding (half to even) and, for depths above 16 bits, the drop of the lowest bits.
void WriteToPlane(const TJPXTileComponent& component, const TJPXComponent& info, int reduce, TComponentPlane& plane,
                  const TComponentTarget& target)
{
    const int depth = info.FBitsPerComponent;
    // For 8 bits the shift is 128 and the maximum 255, so -128 maps to 0 and 127 to 255. For 20
    // bits the plane holds 16, so drop is 4 and the clamped maximum 1048575 becomes 65535. Stored
    // samples therefore never exceed the last index of the channel's table.
    const int64_t shift = int64_t(1) << (depth - 1);
    const int64_t maximum = (int64_t(1) << depth) - 1;
    const int drop = depth - plane.Depth;
    // A component with fewer levels than asked to discard is reconstructed larger; it is
    // sampled down to the others' size.
    const int extra = reduce - component.FDiscardedLevels;
    const int64_t x0 = JPXCeilDivPow2(component.X0, reduce), x1 = JPXCeilDivPow2(component.X1, reduce);
    const int64_t y0 = JPXCeilDivPow2(component.Y0, reduce), y1 = JPXCeilDivPow2(component.Y1, reduce);
    if (component.FOutputWidth <= 0 || component.FOutputHeight <= 0)
        return;
    // Only the part of the tile that lies inside the plane is written, which keeps the output
    // indices below within bounds.
    const int64_t xs = std::max(x0, plane.X0), xe = std::min(x1, plane.X0 + plane.Width);
    if (xs >= xe)
        return;
    std::vector<uint16_t> line(size_t(xe - xs));
    for (int64_t y = std::max(y0, plane.Y0); y < std::min(y1, plane.Y0 + plane.Height); ++y) {
        // With reduce 3 and a component that discarded only 1 level, extra is 2, so row 5 of the
        // plane reads row 20 of the larger reconstruction. The clamp repeats the tile's edge row
        // where the scaled position falls outside it.
        const int64_t sy = std::clamp<int64_t>((y << extra) - component.FOutputY0, 0, component.FOutputHeight - 1);
        const size_t rowStart = size_t(sy) * size_t(component.FOutputWidth);
        // Direct output still needs the table lookup, so its row is gathered in the line buffer
        // first; otherwise the row goes straight into the plane.
        uint16_t* out = target.Output ? line.data() : plane.Samples.data() + size_t(y - plane.Y0) * size_t(plane.Width) + size_t(xs - plane.X0);
        if (extra == 0 && component.IsReversible()) {
            const int32_t* in = component.FIntegers.data() + rowStart + size_t(xs - component.FOutputX0);
            for (int64_t i = 0; i < xe - xs; ++i)
                out[i] = uint16_t(std::clamp<int64_t>(in[i] + shift, 0, maximum) >> drop);
        } else if (extra == 0) {
            const float* in = component.FFloats.data() + rowStart + size_t(xs - component.FOutputX0);
            for (int64_t i = 0; i < xe - xs; ++i)
                out[i] = uint16_t(std::clamp<int64_t>(RoundToInt(in[i]) + shift, 0, maximum) >> drop);
        } else {
            for (int64_t x = xs; x < xe; ++x) {
                const int64_t sx = std::clamp<int64_t>((x << extra) - component.FOutputX0, 0, component.FOutputWidth - 1);
                const int64_t value = component.IsReversible() ? component.FIntegers[rowStart + size_t(sx)]
                                                               : RoundToInt(component.FFloats[rowStart + size_t(sx)]);
                out[x - xs] = uint16_t(std::clamp<int64_t>(value + shift, 0, maximum) >> drop);
            }
        }
        if (target.Output) {
            // The plane's width serves as the row length of the output. That holds because only
            // components with separation 1 both ways get a direct target, and their plane has the
            // image's dimensions.
            uint8_t* to = target.Output + (size_t(y - plane.Y0) * size_t(plane.Width) + size_t(xs - plane.X0)) * target.Step;
            for (int64_t i = 0; i < xe - xs; ++i)
                to[size_t(i) * target.Step] = target.Table[line[size_t(i)]];
        }
    }
}

// Column (or row) of a component plane for every output column (row): components with a
// separation are enlarged by repeating samples.
std::vector<int> MakeSampleMap(int outputSize, int64_t outputOrigin, int separation, int64_t planeOrigin, int planeSize)
{
    // With separation 2, both origins 0 and a plane of 3 samples, five output columns map to 0, 0,
    // 1, 1, 2. Clamping to the plane covers positions before its first or after its last sample;
    // an empty plane maps everything to 0, so the caller must not read through the map then.
    std::vector<int> map(size_t(std::max(outputSize, 0)));
    for (int i = 0; i < outputSize; ++i) {
        const int64_t position = (outputOrigin + i) / separation;
        map[size_t(i)] = int(std::clamp<int64_t>(position - planeOrigin, 0, std::max(planeSize - 1, 0)));
    }
    return map;
}

// Converts the first three samples of every pixel in place and leaves further channels alone;
// channels must be at least 3 or neighbouring pixels would overlap. The chroma samples are centred
// on 128: (100, 128, 228) becomes (240, 29, 100).
void ConvertYCCToRGB(std::vector<uint8_t>& pixels, int channels)
{
    for (size_t i = 0; i + 2 < pixels.size(); i += size_t(channels)) {
        const float y = pixels[i], cb = pixels[i + 1] - 128.0f, cr = pixels[i + 2] - 128.0f;
        auto toByte = [](float v) { return uint8_t(std::clamp(std::lrint(v), 0L, 255L)); };
        pixels[i] = toByte(y + 1.402f * cr);
        pixels[i + 1] = toByte(y - 0.344136f * cb - 0.714136f * cr);
        pixels[i + 2] = toByte(y + 1.772f * cb);
    }
}

} // namespace

TJPXImage TJPXDecoder::Decode(std::string_view data, int reduceLevels, uint64_t maxSamples)
{
    const TJPXFileFormat format = JPXReadFileFormat(data);
    TJPXCodestream codestream;
    codestream.Parse(format.FCodestream);
    const TJPXSize& size = codestream.GetSize();
    const TJPXCodingParameters& main = codestream.GetMainParameters();
    const size_t componentCount = size.FComponents.size();

    // The component with the fewest levels sets the limit, so that all components can be reduced
    // alike. A tile whose own parameters have fewer levels is evened out in WriteToPlane.
    int mostLevels = JPXMaxDecompositionLevels;
    for (const TJPXCodingStyleComponent& style : main.FCodingStyleComponents)
        mostLevels = std::min(mostLevels, style.FDecompositionLevelCount);
    auto samplesAt = [&](int levels) {
        uint64_t samples = 0;
        for (const TJPXComponent& info : size.FComponents) {
            const TComponentPlane plane = PlaceComponentPlane(size, info, levels);
            samples += uint64_t(plane.Width) * uint64_t(plane.Height);
        }
        return samples;
    };
    // The request is clamped to 0..mostLevels, then one more level is dropped until the samples
    // fit. With a limit of 1,000,000, a one-component image of 4000 by 3000 goes from 12,000,000
    // to 3,000,000 to 750,000 samples, so reduce ends at 2.
    int reduce = std::min(std::max(reduceLevels, 0), mostLevels);
    while (reduce < mostLevels && samplesAt(reduce) > maxSamples)
        ++reduce;
    if (samplesAt(reduce) > maxSamples)
        throw EJPXException();

    std::vector<TJPXTileData>& tiles = codestream.GetTiles();
    uint64_t levelsPerTile = 0;
    // A component with n decompositions has n + 1 resolution levels, the smallest image being one
    // of its own.
    for (const TJPXCodingStyleComponent& style : main.FCodingStyleComponents)
        levelsPerTile += uint64_t(style.FDecompositionLevelCount) + 1;
    if (levelsPerTile * tiles.size() > MaxTileComponentLevels)
        throw EJPXException();

    TJPXImage image;
    image.ReducedLevels = reduce;
    // The reduced edges are subtracted, rather than the width being reduced: a grid from 3 to 6 at
    // reduce 1 gives 3 - 2 = 1 column, because only the even position 4 survives.
    image.Width = int(JPXCeilDivPow2(size.FGridWidth, reduce) - JPXCeilDivPow2(size.FGridHorizontalOffset, reduce));
    image.Height = int(JPXCeilDivPow2(size.FGridHeight, reduce) - JPXCeilDivPow2(size.FGridVerticalOffset, reduce));

    std::vector<TComponentPlane> planes(componentCount);
    for (size_t c = 0; c < componentCount; ++c)
        planes[c] = PlaceComponentPlane(size, size.FComponents[c], reduce);

    // Output channels: the components, or the palette's columns when the file maps them.
    std::vector<TChannel> channels;
    // A palette counts only together with a component mapping; without one, the components are
    // shown as they are. The indices are checked here because the component count is not known
    // until the codestream has been parsed.
    if (format.FHasPalette && !format.FComponentMappings.empty()) {
        const size_t columns = format.FPalette.FColumnDepths.size();
        for (const TJPXComponentMapping& mapping : format.FComponentMappings) {
            if (size_t(mapping.FComponent) >= componentCount ||
                (mapping.FUsesPalette && size_t(mapping.FPaletteColumn) >= columns))
                throw EJPXException();
            channels.push_back({mapping.FComponent, mapping.FUsesPalette, mapping.FPaletteColumn, {}});
        }
    } else {
        for (size_t c = 0; c < componentCount; ++c)
            channels.push_back({int(c), false, 0, {}});
    }
    for (TChannel& channel : channels) {
        if (channel.UsesPalette) {
            const TJPXPalette& palette = format.FPalette;
            const size_t columns = palette.FColumnDepths.size();
            const int depth = palette.FColumnDepths[size_t(channel.PaletteColumn)];
            const bool isSigned = palette.FColumnSigned[size_t(channel.PaletteColumn)];
            // One entry for each value the plane can hold, at most 65536, so later lookups need no
            // bounds check.
            const size_t indexCount = size_t(1) << planes[size_t(channel.Component)].Depth;
            channel.Table.resize(indexCount);
            for (size_t index = 0; index < indexCount; ++index) {
                // Indices past the end of the palette take its last entry.
                const size_t entry = std::min<size_t>(index, size_t(palette.FEntryCount) - 1);
                uint64_t value = uint64_t(palette.FEntries[entry * columns + size_t(channel.PaletteColumn)]);
                // At depth 8 the stored byte 0x80 (-128) becomes 0 and 0x7F (127) becomes 255.
                if (isSigned) // two's complement in depth bits, shifted to unsigned
                    value = (value + (uint64_t(1) << (depth - 1))) & ((uint64_t(1) << depth) - 1);
                channel.Table[index] = ScaleTo8Bits(value, depth);
            }
        } else {
            const int depth = planes[size_t(channel.Component)].Depth;
            channel.Table.resize(size_t(1) << depth);
            for (size_t value = 0; value < channel.Table.size(); ++value)
                channel.Table[value] = ScaleTo8Bits(value, depth);
        }
    }
    {
        // Taken from the first channel in file order, before colours are sorted, and at its full
        // coded depth even where the plane holds only 16 bits.
        const TChannel& first = channels.front();
        image.BitsPerComponent = first.UsesPalette ? format.FPalette.FColumnDepths[size_t(first.PaletteColumn)]
                                                   : size.FComponents[size_t(first.Component)].FBitsPerComponent;
    }

    // Channel meanings: colour channels in the order of their association, an opacity
    // channel apart.
    std::vector<size_t> colorOrder;
    int alphaChannel = -1;
    if (!format.FChannelDefinitions.empty()) {
        // The first opacity channel becomes the alpha plane. Channels without a definition,
        // further opacity channels and colours without an association go to others, which follow
        // the colours in the pixels and count towards ComponentCount.
        std::vector<std::pair<int, size_t>> colors, others;
        for (size_t i = 0; i < channels.size(); ++i) {
            const auto definition =
                std::find_if(format.FChannelDefinitions.begin(), format.FChannelDefinitions.end(),
                             [i](const TJPXChannelDefinition& d) { return size_t(d.FChannel) == i; });
            if (definition == format.FChannelDefinitions.end()) {
                others.push_back({0, i});
            } else if ((definition->FType == JPXChannelOpacity || definition->FType == JPXChannelPremultipliedOpacity) &&
                       alphaChannel < 0) {
                alphaChannel = int(i);
                image.AlphaPremultiplied = definition->FType == JPXChannelPremultipliedOpacity;
            } else if (definition->FType == JPXChannelColor && definition->FAssociation > 0) {
                colors.push_back({definition->FAssociation, i});
            } else {
                others.push_back({0, i});
            }
        }
        // Channels 0, 1, 2 associated with colours 3, 2, 1 come out in the order 2, 1, 0. The
        // stable sort keeps file order where two channels claim the same colour.
        std::stable_sort(colors.begin(), colors.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& entry : colors)
            colorOrder.push_back(entry.second);
        for (const auto& entry : others)
            colorOrder.push_back(entry.second);
    } else {
        for (size_t i = 0; i < channels.size(); ++i)
            colorOrder.push_back(i);
    }

    image.ComponentCount = int(colorOrder.size());
    const size_t pixelCount = size_t(image.Width) * size_t(image.Height);
    image.Pixels.resize(pixelCount * colorOrder.size());
    if (alphaChannel >= 0)
        image.Alpha.resize(pixelCount);

    // A component that one channel shows as it is, at full size, goes straight to the output;
    // the others (palette indices, smaller components, components used twice) keep a plane.
    std::vector<int> uses(componentCount, 0);
    for (const TChannel& channel : channels)
        ++uses[size_t(channel.Component)];
    std::vector<TComponentTarget> targets(componentCount);
    std::vector<bool> channelDone(channels.size(), false);
    auto directTarget = [&](size_t channelIndex, uint8_t* base, size_t step) {
        const TChannel& channel = channels[channelIndex];
        const size_t c = size_t(channel.Component);
        const TJPXComponent& info = size.FComponents[c];
        if (channel.UsesPalette || uses[c] != 1 || info.FHorizontalSeparation != 1 || info.FVerticalSeparation != 1)
            return;
        // The target keeps raw pointers into the channel's table and the output buffer, so neither
        // channels nor the image's vectors may be resized until the tiles are written.
        targets[c] = {base, step, channel.Table.data()};
        channelDone[channelIndex] = true;
    };
    for (size_t k = 0; k < colorOrder.size(); ++k)
        directTarget(colorOrder[k], image.Pixels.data() + k, colorOrder.size());
    if (alphaChannel >= 0)
        directTarget(size_t(alphaChannel), image.Alpha.data(), 1);
    // A plane is allocated only where a channel will read it; the zeros remain wherever no tile
    // writes.
    for (size_t c = 0; c < componentCount; ++c)
        if (!targets[c].Output && uses[c] > 0)
            planes[c].Samples.assign(size_t(planes[c].Width) * size_t(planes[c].Height), 0);

    uint64_t levelTotal = 0, codeBlockTotal = 0;
    for (uint32_t t = 0; t < tiles.size(); ++t) {
        TJPXTileData& tileData = tiles[t];
        // A tile that never appeared in the codestream has no parameters of its own and is decoded
        // with the main ones.
        if (!tileData.FPresent)
            tileData.FParameters = main;
        // The earlier check assumed the main parameters for all tiles; a tile may carry its own,
        // so the levels are counted again as they really are.
        for (const TJPXCodingStyleComponent& style : tileData.FParameters.FCodingStyleComponents)
            levelTotal += uint64_t(style.FDecompositionLevelCount) + 1;
        if (levelTotal > MaxTileComponentLevels)
            throw EJPXException();
        TJPXTile tile(size, codestream.GetTilesAcross(), t, tileData, reduce);
        codeBlockTotal += tile.GetCodeBlockCount();
        if (codeBlockTotal > MaxCodeBlocks)
            throw EJPXException();
        tile.Decode();
        // Components that no channel shows still take part in the transform, since the visible
        // ones may depend on them; only the writing skips them.
        ApplyComponentTransform(tile);
        for (size_t c = 0; c < componentCount; ++c)
            if (uses[c] > 0)
                WriteToPlane(tile.FComponents[c], size.FComponents[c], reduce, planes[c], targets[c]);
        // Releases the tile's compressed bytes at once, so memory falls as decoding proceeds.
        tileData.FPacketData.clear();
        tileData.FPacketData.shrink_to_fit();
    }

    // The channels that go through a plane: palettes, enlargement of smaller components.
    const int64_t originX = JPXCeilDivPow2(size.FGridHorizontalOffset, reduce);
    const int64_t originY = JPXCeilDivPow2(size.FGridVerticalOffset, reduce);
    // Fills one output channel from its component's plane, unless the tiles have already written
    // it directly. The maps are built once per channel, so the inner loop needs only two lookups
    // per pixel.
    auto fromPlane = [&](size_t channelIndex, uint8_t* base, size_t step) {
        if (channelDone[channelIndex])
            return;
        const TChannel& channel = channels[channelIndex];
        const TComponentPlane& plane = planes[size_t(channel.Component)];
        // A component so sparse that the image holds none of its samples stays 0.
        if (plane.Samples.empty())
            return;
        const TJPXComponent& info = size.FComponents[size_t(channel.Component)];
        const std::vector<int> columnMap =
            MakeSampleMap(image.Width, originX, info.FHorizontalSeparation, plane.X0, plane.Width);
        const std::vector<int> rowMap =
            MakeSampleMap(image.Height, originY, info.FVerticalSeparation, plane.Y0, plane.Height);
        const uint8_t* table = channel.Table.data();
        for (int y = 0; y < image.Height; ++y) {
            const uint16_t* row = plane.Samples.data() + size_t(rowMap[size_t(y)]) * size_t(plane.Width);
            uint8_t* out = base + size_t(y) * size_t(image.Width) * step;
            for (int x = 0; x < image.Width; ++x)
                out[size_t(x) * step] = table[row[columnMap[size_t(x)]]];
        }
    };
    for (size_t k = 0; k < colorOrder.size(); ++k)
        fromPlane(colorOrder[k], image.Pixels.data() + k, colorOrder.size());
    if (alphaChannel >= 0)
        fromPlane(size_t(alphaChannel), image.Alpha.data(), 1);

    // Colour space.
    if (format.FColorMethod == 1) {
        // Kept as declared, so a converted sYCC image still reports 18 here while ColorSpace says
        // jcsRGB.
        image.EnumeratedColorSpace = format.FEnumeratedColorSpace;
        switch (format.FEnumeratedColorSpace) {
        case ColorSpaceSRGB:
            image.ColorSpace = jcsRGB;
            break;
        case ColorSpaceGray:
            image.ColorSpace = jcsGray;
            break;
        case ColorSpaceCMYK:
            image.ColorSpace = jcsCMYK;
            break;
        case ColorSpaceSYCC:
            // The conversion needs three samples per pixel; with fewer, the pixels stay as
            // decoded.
            if (image.ComponentCount >= 3) {
                ConvertYCCToRGB(image.Pixels, image.ComponentCount);
                image.ColorSpace = jcsRGB;
            } else {
                image.ColorSpace = jcsOther;
            }
            break;
        default:
            image.ColorSpace = jcsOther;
            break;
        }
    } else if (format.FColorMethod == 2 || format.FColorMethod == 3) {
        // Methods 2 and 3 carry a profile, and an empty one counts as no colour space. Any other
        // method, or a bare codestream, leaves the default jcsUnspecified.
        image.ColorSpace = format.FIccProfile.empty() ? jcsUnspecified : jcsICC;
        image.IccProfile = format.FIccProfile;
    }
    return image;
}

} // namespace quillan
