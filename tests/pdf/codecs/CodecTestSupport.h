#pragma once

// Helpers shared by the codec tests: bilevel pictures, running a reference tool on
// files in a private temporary folder, and reading its TIFF and PBM output.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace quillan::codectest {

// Packs a text of '0' and '1' characters (anything else ignored) into bytes, 0 bits after
// the end.
inline std::string Bits(const std::string& text)
{
    std::string bytes;
    int count = 0;
    uint8_t current = 0;
    for (char c : text) {
        if (c != '0' && c != '1')
            continue;
        current = uint8_t((current << 1) | (c == '1'));
        if (++count == 8) {
            bytes += char(current);
            count = 0;
            current = 0;
        }
    }
    if (count > 0)
        bytes += char(current << (8 - count));
    return bytes;
}

// Packed rows, first pixel in the most significant bit, 1 = black.
struct TBilevelPicture {
    int32_t FWidth = 0;
    int32_t FHeight = 0;
    std::vector<uint8_t> FRows;

    TBilevelPicture(int32_t width, int32_t height)
        : FWidth(width), FHeight(height), FRows(size_t(GetStride()) * size_t(height), 0)
    {
    }
    int32_t GetStride() const { return (FWidth + 7) / 8; }
    void Set(int32_t x, int32_t y, bool black)
    {
        uint8_t& byte = FRows[size_t(y) * size_t(GetStride()) + size_t(x / 8)];
        const uint8_t mask = uint8_t(0x80 >> (x % 8));
        byte = black ? uint8_t(byte | mask) : uint8_t(byte & ~mask);
    }
    bool Get(int32_t x, int32_t y) const
    {
        return (FRows[size_t(y) * size_t(GetStride()) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    // The rows with the bits past the width cleared, for comparisons.
    std::vector<uint8_t> Masked(const std::string& rows) const
    {
        std::vector<uint8_t> result(rows.begin(), rows.end());
        const int32_t stride = GetStride();
        if (FWidth % 8 != 0) {
            const uint8_t mask = uint8_t(0xFF << (8 - FWidth % 8));
            for (size_t i = size_t(stride) - 1; i < result.size(); i += size_t(stride))
                result[i] &= mask;
        }
        return result;
    }
};

// A picture with a bit of everything fax coders meet: long and short runs, edges that
// move by small and large steps, noise, and runs touching both ends of a line.
inline TBilevelPicture DrawTestPicture(int32_t width, int32_t height, uint32_t seed)
{
    TBilevelPicture picture(width, height);
    uint32_t state = seed;
    auto random = [&state]() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    const int32_t cx = width / 3, cy = height / 2, r = std::min(width, height) / 3;
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            bool black = false;
            const int32_t dx = x - cx, dy = y - cy;
            if (dx * dx + dy * dy < r * r)
                black = true;
            if (y % 17 < 3 && x > width / 2)
                black = !black;
            if (x < 2 || x >= width - 1)
                black = true;
            if (y >= height - 4 && (random() % 7) == 0)
                black = !black;
            if (y % 11 == 5 && x % 5 == 0)
                black = true;
            picture.Set(x, y, black);
        }
    }
    // A full black line and a full white line.
    if (height > 8) {
        for (int32_t x = 0; x < width; ++x) {
            picture.Set(x, 7, true);
            picture.Set(x, 8, false);
        }
    }
    return picture;
}

// A private temporary folder, removed with the object.
class TTempFolder {
public:
    TTempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillan-codecs-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            FPath = pattern;
    }
    ~TTempFolder()
    {
        std::error_code error;
        if (!FPath.empty())
            std::filesystem::remove_all(FPath, error);
    }
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    const std::filesystem::path& GetPath() const { return FPath; }

private:
    std::filesystem::path FPath;
};

// The shared corpus of real files (absent on a fresh clone: tests using it skip).
inline std::filesystem::path CorpusFolder()
{
#ifdef QUILLAN_CORPUS_DIR
    return QUILLAN_CORPUS_DIR;
#else
    return "/work/shared/corpus";
#endif
}

inline bool HaveTool(const char* name)
{
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

inline std::string ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream input(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream output(path, std::ios::binary);
    output.write(bytes.data(), std::streamsize(bytes.size()));
}

// Quotes a path of our own temporary folder for the shell.
inline std::string Quote(const std::filesystem::path& path)
{
    std::string result = "'";
    for (char c : path.string()) {
        if (c == '\'')
            result += "'\\''";
        else
            result += c;
    }
    return result + "'";
}

// An uncompressed one-strip TIFF, 1 bit per pixel, 0 = white.
inline std::string WriteTIFF(const TBilevelPicture& picture)
{
    std::string out;
    auto put16 = [&out](uint32_t v) {
        out += char(v & 0xFF);
        out += char((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    const uint32_t dataOffset = 8;
    const uint32_t dataSize = uint32_t(picture.FRows.size());
    out += "II";
    put16(42);
    put32(dataOffset + dataSize + (dataSize & 1));
    out.append(picture.FRows.begin(), picture.FRows.end());
    if (dataSize & 1)
        out += '\0';
    struct TEntry {
        uint16_t FTag, FType;
        uint32_t FValue;
    };
    const TEntry entries[] = {
        {256, 4, uint32_t(picture.FWidth)}, {257, 4, uint32_t(picture.FHeight)}, {258, 3, 1}, {259, 3, 1},
        {262, 3, 0}, {273, 4, dataOffset}, {277, 3, 1}, {278, 4, uint32_t(picture.FHeight)}, {279, 4, dataSize},
    };
    put16(uint16_t(std::size(entries)));
    for (const TEntry& entry : entries) {
        put16(entry.FTag);
        put16(entry.FType);
        put32(1);
        if (entry.FType == 3) {
            put16(entry.FValue);
            put16(0);
        } else {
            put32(entry.FValue);
        }
    }
    put32(0);
    return out;
}

// The bytes of the first strip of a little- or big-endian TIFF file.
inline std::optional<std::string> ReadFirstStrip(const std::string& tiff)
{
    if (tiff.size() < 8)
        return std::nullopt;
    const bool little = tiff[0] == 'I';
    auto get = [&](size_t at, int size) -> uint32_t {
        uint32_t v = 0;
        for (int i = 0; i < size; ++i) {
            const uint32_t b = uint8_t(tiff[at + size_t(i)]);
            v = little ? v | (b << (8 * i)) : (v << 8) | b;
        }
        return v;
    };
    const uint32_t ifd = get(4, 4);
    if (ifd + 2 > tiff.size())
        return std::nullopt;
    const uint32_t count = get(ifd, 2);
    uint32_t offset = 0, length = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const size_t entry = ifd + 2 + size_t(i) * 12;
        if (entry + 12 > tiff.size())
            return std::nullopt;
        const uint32_t tag = get(entry, 2), type = get(entry + 2, 2);
        const uint32_t value = type == 3 ? get(entry + 8, 2) : get(entry + 8, 4);
        if (tag == 273)
            offset = value;
        if (tag == 279)
            length = value;
    }
    if (size_t(offset) + length > tiff.size())
        return std::nullopt;
    return tiff.substr(offset, length);
}

// The pixels of a binary PBM file (1 = black).
inline std::optional<TBilevelPicture> ReadPBM(const std::string& pbm)
{
    std::istringstream input(pbm);
    std::string magic;
    input >> magic;
    if (magic != "P4")
        return std::nullopt;
    auto readNumber = [&input]() -> int32_t {
        int32_t value = -1;
        while (input >> std::ws && input.peek() == '#') {
            std::string comment;
            std::getline(input, comment);
        }
        input >> value;
        return value;
    };
    const int32_t width = readNumber(), height = readNumber();
    if (width <= 0 || height <= 0)
        return std::nullopt;
    input.get();
    TBilevelPicture picture(width, height);
    input.read(reinterpret_cast<char*>(picture.FRows.data()), std::streamsize(picture.FRows.size()));
    if (!input)
        return std::nullopt;
    return picture;
}

} // namespace quillan::codectest
