#pragma once

// Test data for the JPEG 2000 decoder: pictures drawn by the tests, encoded at test time with
// OpenJPEG's command-line tools (Debian package libopenjp2-tools), which also serve as the
// reference decoder for lossy data.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace quillan::test {

// A picture with one or more channels of samples up to 16 bits.
struct TJPXPicture {
    int Width = 0;
    int Height = 0;
    int Channels = 1;
    int MaxValue = 255;
    std::vector<uint16_t> Samples; // interleaved

    uint16_t At(int x, int y, int c) const { return Samples[(size_t(y) * Width + x) * Channels + c]; }
};

// Smooth gradients, a sine pattern and some fine texture, different in every channel, so that
// every sub-band gets something to code.
inline TJPXPicture DrawPicture(int width, int height, int channels, int maxValue = 255)
{
    TJPXPicture picture{width, height, channels, maxValue, {}};
    picture.Samples.resize(size_t(width) * height * channels);
    uint32_t seed = 2024;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < channels; ++c) {
                seed = seed * 1103515245u + 12345u;
                const double wave = std::sin(x / (6.0 + c) + y / (4.0 + 2 * c));
                double v = 0.35 * (x + 2 * y) / double(width + 2 * height) + 0.35 * (wave + 1) / 2 +
                           0.3 * ((seed >> 16) % 64) / 64.0 * ((x / 16 + y / 16) % 2);
                if (c == 3)
                    v = double((x * 7 + y * 3) % 256) / 255.0; // an alpha ramp
                picture.Samples[(size_t(y) * width + x) * channels + c] = uint16_t(std::lround(v * maxValue));
            }
    return picture;
}

// The 8-bit value a sample of maxValue-based depth scales to.
inline uint8_t To8Bits(uint16_t value, int maxValue)
{
    if (maxValue == 255)
        return uint8_t(value);
    return uint8_t((uint32_t(value) * 255 + uint32_t(maxValue) / 2) / uint32_t(maxValue));
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary);
    out.write(data.data(), std::streamsize(data.size()));
}

// PGM (one channel) or PPM (three channels), 8 or 16 bits.
inline std::string EncodePNM(const TJPXPicture& picture)
{
    std::ostringstream out;
    out << (picture.Channels == 1 ? "P5" : "P6") << "\n" << picture.Width << " " << picture.Height << "\n"
        << picture.MaxValue << "\n";
    std::string data = out.str();
    for (uint16_t sample : picture.Samples) {
        if (picture.MaxValue > 255)
            data += char(sample >> 8);
        data += char(sample & 0xFF);
    }
    return data;
}

// Reads the 8-bit PGM/PPM that opj_decompress writes.
inline TJPXPicture DecodePNM(const std::string& data)
{
    TJPXPicture picture;
    std::istringstream in(data);
    std::string magic;
    in >> magic;
    auto skipComments = [&in]() {
        in >> std::ws;
        while (in.peek() == '#') {
            std::string comment;
            std::getline(in, comment);
            in >> std::ws;
        }
    };
    skipComments();
    in >> picture.Width;
    skipComments();
    in >> picture.Height;
    skipComments();
    in >> picture.MaxValue;
    in.get();
    picture.Channels = magic == "P5" ? 1 : 3;
    const size_t count = size_t(picture.Width) * picture.Height * picture.Channels;
    const std::string rest(std::istreambuf_iterator<char>(in), {});
    const int bytes = picture.MaxValue > 255 ? 2 : 1;
    if (rest.size() < count * bytes)
        return {};
    picture.Samples.resize(count);
    for (size_t i = 0; i < count; ++i)
        picture.Samples[i] = bytes == 1 ? uint8_t(rest[i]) : uint16_t((uint8_t(rest[2 * i]) << 8) | uint8_t(rest[2 * i + 1]));
    return picture;
}

inline bool HaveOpenJPEGTools()
{
    return std::system("command -v opj_compress >/dev/null 2>&1 && command -v opj_decompress >/dev/null 2>&1") == 0;
}

// A private working folder for the tools, removed afterwards.
class TJPXToolFolder {
public:
    TJPXToolFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillan-jpx-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            FPath = pattern;
    }
    ~TJPXToolFolder()
    {
        std::error_code error;
        if (!FPath.empty())
            std::filesystem::remove_all(FPath, error);
    }
    const std::filesystem::path& Path() const { return FPath; }

    // Runs opj_compress on the file, with options that come from the tests' own tables.
    std::string Compress(const std::string& inputName, const std::string& input, const std::string& outputName,
                         const std::string& options)
    {
        WriteFile(FPath / inputName, input);
        const std::string command = "opj_compress -i '" + (FPath / inputName).string() + "' -o '" +
                                    (FPath / outputName).string() + "' " + options + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return {};
        return ReadFile(FPath / outputName);
    }

    // The reference decoder's picture of a file, at a reduced resolution if asked.
    TJPXPicture Decompress(const std::string& inputName, const std::string& input, int reduce = 0)
    {
        WriteFile(FPath / inputName, input);
        const std::filesystem::path output = FPath / "reference.pnm";
        std::string command = "opj_decompress -i '" + (FPath / inputName).string() + "' -o '" + output.string() + "'";
        if (reduce > 0)
            command += " -r " + std::to_string(reduce);
        command += " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            return {};
        return DecodePNM(ReadFile(output));
    }

private:
    std::filesystem::path FPath;
};

} // namespace quillan::test
