/*
 * Checks TJPXDecoder::Decode against streams that opj_compress makes from drawn pictures. Lossless
 * streams must give back the drawn samples; lossy and reduced ones are compared with what
 * opj_decompress makes of the same bytes, within a small tolerance. The parameterised suites share
 * one path: draw, encode as PNM, compress in a tool folder with the case's options, decode,
 * compare. Single tests at the end cover subsampling, signed and 12-bit samples, colour space
 * reporting and the limit on reduction.
 */
#include "pdf/codecs/JPXDecoder.h"

#include "JPXTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace quillan {
namespace {

using test::DrawPicture;
using test::TJPXPicture;
using test::TJPXToolFolder;

// The skip leaves only the function that contains it, so use this in the test body itself, before
// any call that needs the tools.
#define REQUIRE_OPENJPEG_TOOLS()                                                    \
    if (!test::HaveOpenJPEGTools())                                                 \
    GTEST_SKIP() << "opj_compress/opj_decompress (libopenjp2-tools) not installed"

// Every sample of the decoded image equals the picture's, brought to 8 bits.
void ExpectSamePixels(const TJPXPicture& picture, const TJPXImage& image)
{
    // These assertions come before the loop because it indexes image.Pixels by the picture's
    // sample count. A failure returns from this helper, not from the calling test.
    ASSERT_EQ(image.Width, picture.Width);
    ASSERT_EQ(image.Height, picture.Height);
    ASSERT_EQ(image.ComponentCount, picture.Channels);
    // Counting mismatches gives one failure message for a bad picture instead of one per sample.
    size_t mismatches = 0;
    for (size_t i = 0; i < picture.Samples.size(); ++i)
        if (image.Pixels[i] != test::To8Bits(picture.Samples[i], picture.MaxValue))
            ++mismatches;
    EXPECT_EQ(mismatches, 0u);
}

// The largest difference between the decoded image and a reference picture of 8-bit samples.
int MaxDifference(const TJPXPicture& reference, const TJPXImage& image)
{
    // ASSERT macros need a function returning void, so the shape is checked with EXPECT and the
    // size test below guards the indexing.
    EXPECT_EQ(image.Width, reference.Width);
    EXPECT_EQ(image.Height, reference.Height);
    EXPECT_EQ(image.ComponentCount, reference.Channels);
    if (image.Pixels.size() != reference.Samples.size())
        return 256;
    // Differences of 8-bit samples reach at most 255, so the 256 returned above for a wrong size
    // exceeds any tolerance in use.
    int worst = 0;
    for (size_t i = 0; i < reference.Samples.size(); ++i)
        worst = std::max(worst, std::abs(int(image.Pixels[i]) - int(reference.Samples[i])));
    return worst;
}

struct TLosslessCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* Name;
    // MaxValue sets the sample depth: 255 for 8 bits, 4095 for 12 and 65535 for 16. Deeper samples
    // are compared after scaling to 8 bits.
    int Width, Height, Channels, MaxValue;
    // Passed to opj_compress. It must keep the stream lossless: no -I, and a list after -r has to
    // end in 1.
    const char* Options;
    const char* Output; // file name; the extension picks JP2 or a bare codestream
};

class JPXLosslessTest : public ::testing::TestWithParam<TLosslessCase> {};

TEST_P(JPXLosslessTest, DecodesTheEncodedSamplesExactly)
{
    REQUIRE_OPENJPEG_TOOLS();
    const TLosslessCase& c = GetParam();
    const TJPXPicture picture = DrawPicture(c.Width, c.Height, c.Channels, c.MaxValue);
    TJPXToolFolder folder;
    // opj_compress tells formats by the file extension, so one channel needs .pgm and three need
    // .ppm.
    const std::string encoded =
        folder.Compress(c.Channels == 1 ? "in.pgm" : "in.ppm", test::EncodePNM(picture), c.Output, c.Options);
    ASSERT_FALSE(encoded.empty()) << "opj_compress failed: " << c.Options;
    const TJPXImage image = TJPXDecoder::Decode(encoded);
    ExpectSamePixels(picture, image);
}

// 131x77 is no multiple of the tile and block sizes, so partial ones occur at the edges: tiles of
// 48x32 give 3 columns, the last 35 wide, and 3 rows, the last 13 high. -n counts resolutions, so
// -n 1 means no wavelet decomposition. -M is a bit mask of code block styles, and 63 is the sum of
// 1, 2, 4, 8, 16 and 32. In a list after -r, the final 1 adds the layer that makes the picture
// exact.
const TLosslessCase LosslessCases[] = {
    {"Default", 131, 77, 3, 255, "", "out.j2k"},
    {"DefaultJP2", 131, 77, 3, 255, "", "out.jp2"},
    {"Grey", 90, 65, 1, 255, "", "out.jp2"},
    {"Grey12Bits", 90, 65, 1, 4095, "", "out.j2k"},
    {"Grey16Bits", 64, 40, 1, 65535, "", "out.j2k"},
    {"TinyImage", 3, 2, 3, 255, "-n 2", "out.j2k"},
    {"OnePixelWide", 1, 37, 1, 255, "-n 1", "out.j2k"},
    {"OrderRLCP", 131, 77, 3, 255, "-p RLCP -r 4,2,1", "out.j2k"},
    {"OrderRPCL", 131, 77, 3, 255, "-p RPCL -r 4,2,1", "out.j2k"},
    {"OrderPCRL", 131, 77, 3, 255, "-p PCRL -r 4,2,1", "out.j2k"},
    {"OrderCPRL", 131, 77, 3, 255, "-p CPRL -r 4,2,1", "out.j2k"},
    {"Tiles", 131, 77, 3, 255, "-t 48,32 -n 3", "out.j2k"},
    {"TilesWithOffsets", 131, 77, 3, 255, "-t 40,30 -d 5,3 -T 2,1 -n 3", "out.j2k"},
    {"TilePartsByResolution", 131, 77, 3, 255, "-t 64,64 -TP R -n 4", "out.j2k"},
    {"TilePartsByComponent", 131, 77, 3, 255, "-t 64,64 -TP C -p CPRL -n 4", "out.j2k"},
    {"Precincts", 131, 77, 3, 255, "-c [32,32],[16,16] -b 8,8", "out.j2k"},
    {"NonSquarePrecinctsRPCL", 131, 77, 3, 255, "-c [64,32],[32,16] -b 16,8 -p RPCL", "out.j2k"},
    {"PrecinctsPCRLTiles", 131, 77, 3, 255, "-c [32,32] -b 16,16 -p PCRL -t 64,48", "out.j2k"},
    {"SmallCodeBlocks", 131, 77, 3, 255, "-b 4,4", "out.j2k"},
    {"WideCodeBlocks", 131, 77, 3, 255, "-b 256,4", "out.j2k"},
    {"Bypass", 131, 77, 3, 255, "-M 1", "out.j2k"},
    {"ContextReset", 131, 77, 3, 255, "-M 2", "out.j2k"},
    {"TerminateEachPass", 131, 77, 3, 255, "-M 4", "out.j2k"},
    {"VerticalCausal", 131, 77, 3, 255, "-M 8", "out.j2k"},
    {"PredictableTermination", 131, 77, 3, 255, "-M 16", "out.j2k"},
    {"SegmentationSymbols", 131, 77, 3, 255, "-M 32", "out.j2k"},
    {"AllCodeBlockStyles", 131, 77, 3, 255, "-M 63 -r 8,2,1", "out.j2k"},
    {"BypassWithLayers", 131, 77, 3, 255, "-M 1 -r 20,5,1", "out.j2k"},
    {"Layers", 131, 77, 3, 255, "-r 40,10,3,1", "out.j2k"},
    {"StartOfPacketAndEndOfHeader", 131, 77, 3, 255, "-SOP -EPH -r 4,1", "out.j2k"},
    {"ProgressionChanges", 131, 77, 3, 255, "-r 2,1 -POC T1=0,0,2,6,3,CPRL", "out.j2k"},
    {"NoComponentTransform", 131, 77, 3, 255, "-mct 0", "out.j2k"},
    {"NoDecomposition", 60, 40, 3, 255, "-n 1", "out.j2k"},
    {"ManyLevels", 300, 200, 1, 255, "-n 8", "out.j2k"},
    {"PacketLengthMarkers", 131, 77, 3, 255, "-PLT -TLM", "out.j2k"},
};

// The generator must return std::string, and the returned name distinguishes the cases in test
// output and filters.
INSTANTIATE_TEST_SUITE_P(Streams, JPXLosslessTest, ::testing::ValuesIn(LosslessCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TLossyCase {
    const char* Name;
    int Channels;
    // -I selects the irreversible wavelet, whose rounding loses information even without a rate
    // limit, as in NearlyLossless.
    const char* Options;
};

class JPXLossyTest : public ::testing::TestWithParam<TLossyCase> {};

TEST_P(JPXLossyTest, MatchesTheReferenceDecoderClosely)
{
    REQUIRE_OPENJPEG_TOOLS();
    const TLossyCase& c = GetParam();
    const TJPXPicture picture = DrawPicture(157, 93, c.Channels);
    TJPXToolFolder folder;
    const std::string encoded =
        folder.Compress(c.Channels == 1 ? "in.pgm" : "in.ppm", test::EncodePNM(picture), "out.j2k", c.Options);
    ASSERT_FALSE(encoded.empty()) << "opj_compress failed: " << c.Options;
    // The encoder has already changed the samples, so the drawn picture is no measure of the
    // decoder; the other decoder's output for the same stream is.
    const TJPXPicture reference = folder.Decompress("out.j2k", encoded);
    ASSERT_FALSE(reference.Samples.empty());
    // Two decoders may round the irreversible transforms differently, which the margin of 2 levels
    // allows for.
    EXPECT_LE(MaxDifference(reference, TJPXDecoder::Decode(encoded)), 2);
}

// -r gives compression ratios and -q a quality in dB. The region of interest case shifts up the
// coefficients of component 0 by 3 bits, which the decoder has to undo.
const TLossyCase LossyCases[] = {
    {"Rate20", 3, "-I -r 20"},
    {"Rate20Grey", 1, "-I -r 20"},
    {"Quality30", 3, "-I -q 30"},
    {"LayersAndPrecincts", 3, "-I -r 40,20,5 -c [32,32] -b 16,16 -p RPCL"},
    {"AllCodeBlockStyles", 3, "-I -r 10 -M 63"},
    {"Tiles", 3, "-I -r 15 -t 64,40"},
    {"RegionOfInterest", 3, "-I -r 10 -ROI c=0,U=3"},
    {"NoComponentTransform", 3, "-I -r 10 -mct 0"},
    {"NearlyLossless", 3, "-I"},
};

INSTANTIATE_TEST_SUITE_P(Streams, JPXLossyTest, ::testing::ValuesIn(LossyCases),
                         [](const auto& info) { return std::string(info.param.Name); });

struct TReducedCase {
    const char* Name;
    const char* Options;
    // Number of times the size is halved, rounding up: 3 turns 301x203 into 38x26.
    int Reduce;
    // Zero for the reversible wavelet, whose integer arithmetic leaves no room for rounding
    // differences, and 1 for the irreversible one.
    int Tolerance;
};

class JPXReducedResolutionTest : public ::testing::TestWithParam<TReducedCase> {};

TEST_P(JPXReducedResolutionTest, MatchesTheReferenceAtTheSameReduction)
{
    REQUIRE_OPENJPEG_TOOLS();
    const TReducedCase& c = GetParam();
    const TJPXPicture picture = DrawPicture(301, 203, 3);
    TJPXToolFolder folder;
    const std::string encoded = folder.Compress("in.ppm", test::EncodePNM(picture), "out.j2k", c.Options);
    ASSERT_FALSE(encoded.empty());
    // The reference is reduced by the same number of levels, so both sides should have the same
    // dimensions as well as close samples.
    const TJPXPicture reference = folder.Decompress("out.j2k", encoded, c.Reduce);
    ASSERT_FALSE(reference.Samples.empty());
    const TJPXImage image = TJPXDecoder::Decode(encoded, c.Reduce);
    // Decode lowers a reduction that the stream cannot supply, so this confirms that the requested
    // one was really applied.
    EXPECT_EQ(image.ReducedLevels, c.Reduce);
    EXPECT_LE(MaxDifference(reference, image), c.Tolerance);
}

// Tiles of 100x70 over 301x203 leave a last column one pixel wide. Reduced by two levels it spans
// 75 to 76, still one sample, so the case also covers the rounding of tile edges.
const TReducedCase ReducedCases[] = {
    {"ReversibleByOne", "", 1, 0},
    {"ReversibleByThree", "", 3, 0},
    {"ReversibleTilesByTwo", "-t 100,70", 2, 0},
    {"IrreversibleByTwo", "-I -r 10", 2, 1},
    {"IrreversiblePrecinctsByOne", "-I -r 10 -c [64,64],[32,32] -p RPCL", 1, 1},
};

INSTANTIATE_TEST_SUITE_P(Streams, JPXReducedResolutionTest, ::testing::ValuesIn(ReducedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(JPXDecoderTest, ReductionBeyondTheLevelsStopsAtTheSmallestResolution)
{
    REQUIRE_OPENJPEG_TOOLS();
    const TJPXPicture picture = DrawPicture(64, 48, 1);
    TJPXToolFolder folder;
    const std::string encoded = folder.Compress("in.pgm", test::EncodePNM(picture), "out.j2k", "-n 3");
    ASSERT_FALSE(encoded.empty());
    // -n 3 stores three resolutions, that is two halvings, so a request for 10 ends at 2 and 64x48
    // becomes 16x12.
    const TJPXImage image = TJPXDecoder::Decode(encoded, 10);
    EXPECT_EQ(image.ReducedLevels, 2);
    EXPECT_EQ(image.Width, 16);
    EXPECT_EQ(image.Height, 12);
}

// Chroma planes at half size (4:2:0) are enlarged to the image size by repeating samples.
TEST(JPXDecoderTest, SubsampledComponentsAreEnlargedToTheImageSize)
{
    REQUIRE_OPENJPEG_TOOLS();
    const int width = 96, height = 60, chromaWidth = 48, chromaHeight = 30;
    const TJPXPicture luma = DrawPicture(width, height, 1);
    const TJPXPicture chroma = DrawPicture(chromaWidth, chromaHeight, 2);
    // The raw input is planar: the luma plane of 5760 bytes, then two chroma planes of 1440 bytes.
    std::string raw;
    for (uint16_t v : luma.Samples)
        raw += char(v);
    // DrawPicture interleaves its channels, so sample i of channel c sits at i * 2 + c and is
    // picked out here into its own plane.
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < chromaWidth * chromaHeight; ++i)
            raw += char(chroma.Samples[size_t(i) * 2 + c]);
    // The component transform mixes samples at equal positions and needs components of equal size,
    // hence -mct 0.
    TJPXToolFolder folder;
    const std::string encoded =
        folder.Compress("in.raw", raw, "out.j2k", "-F 96,60,3,8,u@1x1:2x2:2x2 -mct 0");
    ASSERT_FALSE(encoded.empty());
    const TJPXImage image = TJPXDecoder::Decode(encoded);
    ASSERT_EQ(image.Width, width);
    ASSERT_EQ(image.Height, height);
    ASSERT_EQ(image.ComponentCount, 3);
    size_t mismatches = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The decoded image is interleaved at full size. Pixel (5, 3) must repeat chroma
            // sample (2, 1), without any interpolation.
            const uint8_t* pixel = &image.Pixels[(size_t(y) * width + x) * 3];
            mismatches += pixel[0] != luma.At(x, y, 0);
            mismatches += pixel[1] != chroma.At(x / 2, y / 2, 0);
            mismatches += pixel[2] != chroma.At(x / 2, y / 2, 1);
        }
    EXPECT_EQ(mismatches, 0u);
}

TEST(JPXDecoderTest, SignedSamplesAreShiftedToUnsigned)
{
    REQUIRE_OPENJPEG_TOOLS();
    const TJPXPicture picture = DrawPicture(20, 10, 1);
    // The same bytes as in an unsigned picture; the s in the -F option is what makes the encoder
    // take them as signed.
    std::string raw;
    for (uint16_t v : picture.Samples)
        raw += char(v); // read back as signed bytes: -128..127
    TJPXToolFolder folder;
    const std::string encoded = folder.Compress("in.raw", raw, "out.j2k", "-F 20,10,1,8,s -n 2");
    ASSERT_FALSE(encoded.empty());
    const TJPXImage image = TJPXDecoder::Decode(encoded);
    ASSERT_EQ(image.Pixels.size(), raw.size());
    // Byte 200 reads as -56 and must come out as 72; byte 10 must come out as 138.
    size_t mismatches = 0;
    for (size_t i = 0; i < raw.size(); ++i)
        mismatches += image.Pixels[i] != uint8_t(int(int8_t(raw[i])) + 128);
    EXPECT_EQ(mismatches, 0u);
}

TEST(JPXDecoderTest, JP2FileAndItsBareCodestreamDecodeAlike)
{
    REQUIRE_OPENJPEG_TOOLS();
    const TJPXPicture picture = DrawPicture(70, 50, 3);
    TJPXToolFolder folder;
    // Both runs use the same picture and options, so the container is the only intended difference
    // and the lossy pixels can be compared exactly.
    const std::string jp2 = folder.Compress("in.ppm", test::EncodePNM(picture), "out.jp2", "-I -q 40");
    const std::string j2k = folder.Compress("in.ppm", test::EncodePNM(picture), "out.j2k", "-I -q 40");
    ASSERT_FALSE(jp2.empty());
    ASSERT_FALSE(j2k.empty());
    const TJPXImage fromFile = TJPXDecoder::Decode(jp2);
    const TJPXImage fromCodestream = TJPXDecoder::Decode(j2k);
    EXPECT_EQ(fromFile.Pixels, fromCodestream.Pixels);
    // The colour space is stated by the colr box of the JP2 file, where 16 stands for sRGB. A bare
    // codestream has no such box.
    EXPECT_EQ(fromFile.ColorSpace, jcsRGB);
    EXPECT_EQ(fromFile.EnumeratedColorSpace, 16u);
    EXPECT_EQ(fromCodestream.ColorSpace, jcsUnspecified);
}

TEST(JPXDecoderTest, GreyJP2ReportsItsColourSpace)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXToolFolder folder;
    const std::string jp2 = folder.Compress("in.pgm", test::EncodePNM(DrawPicture(20, 10, 1)), "out.jp2", "-n 2");
    ASSERT_FALSE(jp2.empty());
    const TJPXImage image = TJPXDecoder::Decode(jp2);
    EXPECT_EQ(image.ColorSpace, jcsGray);
    EXPECT_EQ(image.ComponentCount, 1);
    // 20 * 10 * 1: grey stays at one byte per pixel and is not widened to RGB.
    EXPECT_EQ(image.Pixels.size(), 200u);
}

TEST(JPXDecoderTest, TwelveBitSamplesAreScaledToEightBits)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXPicture picture = DrawPicture(16, 4, 1, 4095);
    // Both ends of the 12-bit range and a value near its middle are set by hand, so the expected
    // results do not depend on the drawing.
    picture.Samples[0] = 4095;
    picture.Samples[1] = 0;
    picture.Samples[2] = 2048;
    TJPXToolFolder folder;
    const std::string encoded = folder.Compress("in.pgm", test::EncodePNM(picture), "out.j2k", "-n 2");
    ASSERT_FALSE(encoded.empty());
    const TJPXImage image = TJPXDecoder::Decode(encoded);
    // Reports the depth in the stream, although Pixels holds 8-bit samples.
    EXPECT_EQ(image.BitsPerComponent, 12);
    ASSERT_GE(image.Pixels.size(), 3u);
    EXPECT_EQ(image.Pixels[0], 255);
    EXPECT_EQ(image.Pixels[1], 0);
    // 2048 * 255 / 4095 is 127.53, which rounds to 128.
    EXPECT_EQ(image.Pixels[2], 128);
}

} // namespace
} // namespace quillan
