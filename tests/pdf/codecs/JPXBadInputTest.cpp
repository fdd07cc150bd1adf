/*
 * Feeds TJPXDecoder::Decode malformed, cut and damaged streams. The header cases are put together
 * by hand from marker segments, need no outside program and expect EJPXException. The other tests
 * get a real layered stream from LayeredStream, which runs opj_compress, and are skipped without
 * the tools. One cut at 60% must still decode to a close picture; the loops over cuts and random
 * damage accept either EJPXException or an image with a consistent pixel count.
 */
#include "pdf/codecs/JPXDecoder.h"

#include "JPXStreamBuilder.h"
#include "JPXTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace quillan {
namespace {

using namespace test;

// GTEST_SKIP returns from the function it stands in, so this belongs directly in a test body;
// inside a helper the test would carry on.
#define REQUIRE_OPENJPEG_TOOLS()                                                    \
    if (!test::HaveOpenJPEGTools())                                                 \
    GTEST_SKIP() << "opj_compress/opj_decompress (libopenjp2-tools) not installed"

std::string WithSize(const TSizeFields& size, int levels = 1, int blockCode = 4)
{
    // A block code is the exponent less two: 0 gives 4x4 code blocks and the default 4 gives
    // 64x64.
    return Codestream(SIZ(size) + COD(levels, blockCode, blockCode) + QCD(levels), {std::string(1, '\0')});
}

TSizeFields Size(uint32_t width, uint32_t height, uint32_t components = 1)
{
    TSizeFields size;
    size.Width = size.TileWidth = width;
    size.Height = size.TileHeight = height;
    size.Components = components;
    return size;
}

struct THeaderCase {
    const char* Name;
    std::string Stream;
};

class JPXBadHeaderTest : public ::testing::TestWithParam<THeaderCase> {};

TEST_P(JPXBadHeaderTest, IsRejectedBeforeAnyLargeAllocation)
{
    // A std::bad_alloc that escapes Decode fails this check too, so running out of memory does not
    // count as a rejection.
    EXPECT_THROW(TJPXDecoder::Decode(GetParam().Stream), EJPXException);
}

THeaderCase HugeImage()
{
    // 65536 * 65536 is 2^32 samples, a product that wraps to 0 in 32-bit arithmetic.
    return {"HugeImage", WithSize(Size(1u << 16, 1u << 16))};
}

THeaderCase ManyComponentsOverLimit()
{
    // 4096 * 4096 * 17 is 285,212,672 samples, one component more than 2^28.
    return {"TooManySamples", WithSize(Size(4096, 4096, 17))};
}

THeaderCase TinyCodeBlocksOverLargeImage()
{
    // 2^26 samples in 4x4 code blocks: more bookkeeping than any real image needs.
    return {"TinyCodeBlocksOverLargeImage", WithSize(Size(8192, 8192), 0, 0)};
}

THeaderCase ThousandsOfTinyTilesOfManyComponents()
{
    // 255 * 257 one-pixel tiles make 65535, the most the format allows, and 4096 components bring
    // 268,431,360 samples, just under 2^28. The load is in the bookkeeping: 33 resolutions per
    // component of a tile.
    TSizeFields size = Size(255, 257, 4096);
    size.TileWidth = size.TileHeight = 1;
    return {"ThousandsOfTinyTilesOfManyComponents",
            Codestream(SIZ(size) + COD(32) + QCD(32), {std::string(1, '\0')})};
}

THeaderCase Field(const char* name, void (*change)(TSizeFields&))
{
    // Starting from a plain 16x16 image leaves the changed field as the reason for the rejection.
    TSizeFields size = Size(16, 16);
    change(size);
    return {name, WithSize(size)};
}

// SIZLengthWrong drops the old marker and length (4 bytes) and wraps the rest again with two extra
// bytes. MarkerLengthPastEnd announces a COD segment of 0x7FFF bytes with nothing behind it. Block
// code 9 means 2^11 samples a side, above the format's 2^10, and 40 levels exceed its 32.
INSTANTIATE_TEST_SUITE_P(
    Streams, JPXBadHeaderTest,
    ::testing::Values(
        THeaderCase{"Empty", ""}, THeaderCase{"NotACodestream", "GIF89a and some more bytes"},
        THeaderCase{"SOCOnly", std::string("\xFF\x4F", 2)},
        THeaderCase{"SIZMissing", std::string("\xFF\x4F", 2) + COD(1) + QCD(1)},
        THeaderCase{"CODMissing", Codestream(SIZ(Size(16, 16)) + QCD(1), {std::string(1, '\0')})},
        THeaderCase{"QCDMissing", Codestream(SIZ(Size(16, 16)) + COD(1), {std::string(1, '\0')})},
        THeaderCase{"CodeBlockTooLarge", Codestream(SIZ(Size(16, 16)) + COD(1, 9, 9) + QCD(1), {std::string(1, '\0')})},
        THeaderCase{"TooManyLevels", Codestream(SIZ(Size(16, 16)) + COD(40) + QCD(1), {std::string(1, '\0')})},
        THeaderCase{"NoLayers", Codestream(SIZ(Size(16, 16)) + COD(1, 4, 4, 0) + QCD(1), {std::string(1, '\0')})},
        THeaderCase{"SIZLengthWrong", std::string("\xFF\x4F", 2) + Marker(0x51, SIZ(Size(16, 16)).substr(4) + "xx") +
                                          COD(1) + QCD(1)},
        THeaderCase{"MarkerLengthPastEnd", std::string("\xFF\x4F", 2) + SIZ(Size(16, 16)) + "\xFF\x52\x7F\xFF"},
        THeaderCase{"GarbageInMainHeader", std::string("\xFF\x4F", 2) + SIZ(Size(16, 16)) + "garbage"},
        THeaderCase{"TileIndexOutOfRange", std::string("\xFF\x4F", 2) + SIZ(Size(16, 16)) + COD(1) + QCD(1) +
                                               SOT(7, 15) + "\xFF\x93\x00\xFF\xD9"},
        HugeImage(), ManyComponentsOverLimit(), TinyCodeBlocksOverLargeImage(),
        ThousandsOfTinyTilesOfManyComponents(),
        Field("ZeroWidth", [](TSizeFields& s) { s.Width = 0; }),
        Field("ZeroTileWidth", [](TSizeFields& s) { s.TileWidth = 0; }),
        Field("NoComponents", [](TSizeFields& s) { s.Components = 0; }),
        Field("ZeroSeparation", [](TSizeFields& s) { s.XSeparation = 0; }),
        Field("OffsetBeyondImage", [](TSizeFields& s) { s.XOffset = 20; }),
        Field("TileOffsetBeyondImageOffset", [](TSizeFields& s) { s.TileXOffset = 4; }),
        Field("TooManyTiles", [](TSizeFields& s) {
            // 4096 / 8 is 512 tiles each way, 262,144 in total, more than a 16-bit tile index can
            // number.
            s.Width = s.Height = 4096;
            s.TileWidth = s.TileHeight = 8;
        })),
    [](const auto& info) { return std::string(info.param.Name); });

// A layered lossless stream of a drawn picture, for cutting and damaging.
std::string LayeredStream(TJPXPicture& picture)
{
    // The last ratio in -r is 1, which makes the final layer lossless. Tiles of 64x64 split the
    // 120x80 picture into 2x2.
    picture = DrawPicture(120, 80, 3);
    TJPXToolFolder folder;
    return folder.Compress("in.ppm", EncodePNM(picture), "out.j2k", "-r 60,15,4,1 -n 4 -t 64,64 -SOP -EPH");
}

double MeanDifference(const TJPXPicture& picture, const TJPXImage& image)
{
    // Indexes both arrays by the picture's sample count, so the caller must have compared the
    // sizes first.
    double sum = 0;
    for (size_t i = 0; i < picture.Samples.size(); ++i)
        sum += std::abs(int(picture.Samples[i]) - int(image.Pixels[i]));
    return sum / double(picture.Samples.size());
}

TEST(JPXBadInputTest, TruncatedStreamDecodesWhatItHolds)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXPicture picture;
    const std::string stream = LayeredStream(picture);
    ASSERT_FALSE(stream.empty());
    // Cut within the packet data: the image keeps its size and gets the layers that arrived.
    const TJPXImage partial = TJPXDecoder::Decode(stream.substr(0, stream.size() * 6 / 10));
    ASSERT_EQ(partial.Width, picture.Width);
    ASSERT_EQ(partial.Height, picture.Height);
    ASSERT_EQ(partial.Pixels.size(), picture.Samples.size());
    const double error = MeanDifference(picture, partial);
    // A zero error would mean that the cut removed nothing that matters to the picture.
    EXPECT_GT(error, 0.0);
    EXPECT_LT(error, 12.0);
}

TEST(JPXBadInputTest, EveryCutEitherDecodesOrIsRejected)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXPicture picture;
    const std::string stream = LayeredStream(picture);
    ASSERT_FALSE(stream.empty());
    // The step is 1 up to length 11, 2 from 12 and 101 at 1200, so cuts lie densest in the headers
    // and the number of decodes stays small.
    for (size_t length = 0; length < stream.size(); length += 1 + length / 12) {
        try {
            const TJPXImage image = TJPXDecoder::Decode(stream.substr(0, length));
            EXPECT_EQ(image.Pixels.size(), picture.Samples.size()) << "cut at " << length;
        } catch (const EJPXException&) {
        }
    }
}

TEST(JPXBadInputTest, DamagedBytesNeverCrash)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXPicture picture;
    const std::string stream = LayeredStream(picture);
    ASSERT_FALSE(stream.empty());
    // A fixed seed makes a failing round repeatable. The generator wraps modulo 2^32, and its low
    // 8 bits are dropped because they repeat with short periods.
    uint32_t seed = 99;
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 300; ++round) {
        std::string damaged = stream;
        const int changes = 1 + int(next() % 4);
        for (int i = 0; i < changes; ++i) {
            // Mostly the headers, where damage does the most harm, sometimes anywhere.
            const size_t limit = round % 3 == 0 ? damaged.size() : std::min<size_t>(damaged.size(), 300);
            const size_t at = next() % limit;
            // 0xFF begins a marker, so every fifth round plants false marker starts instead of
            // random values.
            damaged[at] = round % 5 == 0 ? '\xFF' : char(next());
        }
        try {
            const TJPXImage image = TJPXDecoder::Decode(damaged);
            // The size is checked against the image's own fields, not the picture's, because
            // damage to SIZ can change the dimensions and still leave a decodable stream.
            EXPECT_EQ(image.Pixels.size(), size_t(image.Width) * image.Height * image.ComponentCount);
        } catch (const EJPXException&) {
        }
    }
}

} // namespace
} // namespace quillan
