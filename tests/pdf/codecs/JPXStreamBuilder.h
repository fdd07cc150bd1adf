#pragma once

// Builders for codestream markers and JP2 boxes, so that tests can make headers (good or
// deliberately broken) and wrap codestreams in files with the boxes they need.

#include <cstdint>
#include <string>
#include <vector>

namespace quillan::test {

inline std::string Word(uint32_t value)
{
    return {char((value >> 8) & 0xFF), char(value & 0xFF)};
}

inline std::string Cardinal(uint32_t value)
{
    return Word(value >> 16) + Word(value & 0xFFFF);
}

inline std::string Marker(uint8_t code, const std::string& body)
{
    return std::string("\xFF", 1) + char(code) + Word(uint32_t(body.size() + 2)) + body;
}

struct TSizeFields {
    uint32_t Width = 16, Height = 16, XOffset = 0, YOffset = 0;
    uint32_t TileWidth = 16, TileHeight = 16, TileXOffset = 0, TileYOffset = 0;
    uint32_t Components = 1;
    uint8_t Depth = 8; // bits
    uint8_t XSeparation = 1, YSeparation = 1;
};

inline std::string SIZ(const TSizeFields& f)
{
    std::string body = Word(0) + Cardinal(f.Width) + Cardinal(f.Height) + Cardinal(f.XOffset) + Cardinal(f.YOffset) +
                       Cardinal(f.TileWidth) + Cardinal(f.TileHeight) + Cardinal(f.TileXOffset) +
                       Cardinal(f.TileYOffset) + Word(f.Components);
    for (uint32_t c = 0; c < f.Components; ++c)
        body += std::string{char(f.Depth - 1), char(f.XSeparation), char(f.YSeparation)};
    return Marker(0x51, body);
}

// COD: LRCP, one layer, no component transform, reversible; exponents as coded (size - 2).
inline std::string COD(int levels, int blockWidthCode = 4, int blockHeightCode = 4, int layers = 1)
{
    return Marker(0x52, std::string{0, 0} + Word(uint32_t(layers)) +
                            std::string{0, char(levels), char(blockWidthCode), char(blockHeightCode), 0, 1});
}

// QCD without quantisation, two guard bits, exponents for an 8-bit component.
inline std::string QCD(int levels)
{
    std::string body(1, char(2 << 5));
    body += char(8 << 3);
    for (int r = 0; r < levels; ++r)
        body += std::string{char(9 << 3), char(9 << 3), char(10 << 3)};
    return Marker(0x5C, body);
}

inline std::string SOT(uint16_t tile, uint32_t length)
{
    return Marker(0x90, Word(tile) + Cardinal(length) + std::string{0, 1});
}

// A whole codestream: main header, one tile-part per tile holding the given packet bytes, EOC.
inline std::string Codestream(const std::string& mainHeader, const std::vector<std::string>& tileData)
{
    std::string stream = std::string("\xFF\x4F", 2) + mainHeader;
    for (size_t t = 0; t < tileData.size(); ++t) {
        const uint32_t length = uint32_t(12 + 2 + tileData[t].size());
        stream += SOT(uint16_t(t), length) + std::string("\xFF\x93", 2) + tileData[t];
    }
    return stream + std::string("\xFF\xD9", 2);
}

inline std::string Box(const char* type, const std::string& contents)
{
    return Cardinal(uint32_t(contents.size() + 8)) + std::string(type, 4) + contents;
}

inline std::string ImageHeaderBox(uint32_t width, uint32_t height, uint16_t components, int depth = 8)
{
    return Box("ihdr", Cardinal(height) + Cardinal(width) + Word(components) + std::string{char(depth - 1), 7, 0, 0});
}

inline std::string EnumeratedColorBox(uint32_t space)
{
    return Box("colr", std::string{1, 0, 0} + Cardinal(space));
}

inline std::string IccColorBox(const std::string& profile)
{
    return Box("colr", std::string{2, 0, 0} + profile);
}

// Signature, file type, the JP2 header with the given boxes, the codestream.
inline std::string JP2File(const std::string& headerBoxes, const std::string& codestream)
{
    return Box("jP  ", "\x0D\x0A\x87\x0A") + Box("ftyp", "jp2 " + Cardinal(0) + "jp2 ") + Box("jp2h", headerBoxes) +
           Box("jp2c", codestream);
}

} // namespace quillan::test
