/*
 * Checks how TJPXDecoder::Decode reads the boxes of a JP2 file and the image geometry in a
 * codestream. Most tests compress raw planes with RawCodestream, wrap the result in hand-made
 * boxes through JP2File and compare the pixels with the planes they started from. Others use
 * EmptyGreyCodestream, which needs no tool and has a known result, so that boxes alone can be
 * tested. Files with a defect in their boxes must end in EJPXException.
 */
#include "pdf/codecs/JPXDecoder.h"

#include "JPXStreamBuilder.h"
#include "JPXTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace quillan {
namespace {

using namespace test;

// Tests built on EmptyGreyCodestream do not need this. Where it is used, it must stand in the test
// body, since the skip returns from the enclosing function.
#define REQUIRE_OPENJPEG_TOOLS()                                                    \
    if (!test::HaveOpenJPEGTools())                                                 \
    GTEST_SKIP() << "opj_compress/opj_decompress (libopenjp2-tools) not installed"

// A lossless codestream of the given planar raw samples.
std::string RawCodestream(TJPXToolFolder& folder, int width, int height, const std::vector<std::vector<uint8_t>>& planes)
{
    // Planes are appended whole, one after another, so each must hold width * height bytes to
    // match the sizes given in -F.
    std::string raw;
    for (const auto& plane : planes)
        raw.append(plane.begin(), plane.end());
    // With -mct 0 the planes stay independent, so plane n comes back as component n unchanged. It
    // also allows plane counts other than three.
    const std::string options = "-F " + std::to_string(width) + "," + std::to_string(height) + "," +
                                std::to_string(planes.size()) + ",8,u -mct 0 -n 2";
    return folder.Compress("in.raw", raw, "out.j2k", options);
}

std::vector<uint8_t> Plane(int width, int height, int seed)
{
    std::vector<uint8_t> plane(size_t(width) * height);
    // The seed changes slope and offset, so planes mixed up by the decoder show as mismatches.
    // Sample 5 of row 0 is 60 for seed 1 and 105 for seed 2.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            plane[size_t(y) * width + x] = uint8_t((x * (seed + 3) + y * (2 * seed + 1) + seed * 40) & 0xFF);
    return plane;
}

// A small 8-bit codestream made without any tool: its packets are all empty, so it decodes to
// mid-grey.
std::string EmptyGreyCodestream(uint32_t width, uint32_t height)
{
    TSizeFields size;
    size.Width = size.TileWidth = width;
    size.Height = size.TileHeight = height;
    // A first header bit of 0 marks a packet as empty, so the zero byte carries no coefficients.
    // The samples are then 0 before the level shift, which adds 128 for unsigned 8-bit data.
    return Codestream(SIZ(size) + COD(0) + QCD(0), {std::string(1, '\0')});
}

TEST(JPXFileFormatTest, ICCProfileIsHandedOut)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXToolFolder folder;
    const int w = 24, h = 16;
    const std::vector<std::vector<uint8_t>> planes = {Plane(w, h, 1), Plane(w, h, 2), Plane(w, h, 3)};
    const std::string codestream = RawCodestream(folder, w, h, planes);
    ASSERT_FALSE(codestream.empty());
    // The length is given because the text begins with zero bytes, where a plain C string would
    // end: 4 + 18 = 22. The contents are compared byte for byte.
    const std::string profile("\x00\x00\x02\x0C" "lcms profile bytes", 22);
    const TJPXImage image = TJPXDecoder::Decode(JP2File(ImageHeaderBox(w, h, 3) + IccColorBox(profile), codestream));
    EXPECT_EQ(image.ColorSpace, jcsICC);
    EXPECT_TRUE(image.HasIccProfile());
    EXPECT_EQ(image.IccProfile, profile);
    ASSERT_EQ(image.ComponentCount, 3);
    // Pixel 5 of the first row, second component: 105 by the formula in Plane.
    EXPECT_EQ(image.Pixels[3 * 5 + 1], planes[1][5]);
}

TEST(JPXFileFormatTest, PaletteMapsIndicesToColours)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXToolFolder folder;
    const int w = 20, h = 12, entries = 6;
    std::vector<uint8_t> indices(size_t(w) * h);
    // Indices stay below the number of palette entries.
    for (size_t i = 0; i < indices.size(); ++i)
        indices[i] = uint8_t((i * 7 / 3) % entries);
    const std::string codestream = RawCodestream(folder, w, h, {indices});
    ASSERT_FALSE(codestream.empty());
    // Three columns: 8-bit red and green, 12-bit blue.
    std::string pclr = Word(entries) + std::string{3, 7, 7, 11};
    // An entry takes 1 + 1 + 2 bytes, as the 12-bit column needs a whole word. The largest blue, 5
    // * 800 = 4000, still fits in 12 bits.
    for (int e = 0; e < entries; ++e)
        pclr += std::string{char(e * 40), char(255 - e * 30)} + Word(uint32_t(e * 800));
    // Three channels, each made from component 0 through the palette (type 1), using columns 0, 1
    // and 2.
    const std::string cmap = Word(0) + std::string{1, 0} + Word(0) + std::string{1, 1} + Word(0) + std::string{1, 2};
    // The image header counts the components of the codestream, here one of indices, not the three
    // colours that come out.
    const std::string header =
        ImageHeaderBox(w, h, 1) + EnumeratedColorBox(16) + Box("pclr", pclr) + Box("cmap", cmap);
    const TJPXImage image = TJPXDecoder::Decode(JP2File(header, codestream));
    ASSERT_EQ(image.ComponentCount, 3);
    ASSERT_EQ(image.Pixels.size(), indices.size() * 3);
    size_t mismatches = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        const int e = indices[i];
        mismatches += image.Pixels[3 * i] != uint8_t(e * 40);
        mismatches += image.Pixels[3 * i + 1] != uint8_t(255 - e * 30);
        // Scales 12 bits to 8 with rounding: for entry 1, 800 * 255 / 4095 is 49.8 and gives 50.
        mismatches += image.Pixels[3 * i + 2] != uint8_t((e * 800 * 255 + 2047) / 4095);
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(JPXFileFormatTest, ChannelDefinitionsOrderColoursAndSetOpacityApart)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXToolFolder folder;
    const int w = 18, h = 14;
    const std::vector<std::vector<uint8_t>> planes = {Plane(w, h, 1), Plane(w, h, 2), Plane(w, h, 3), Plane(w, h, 4)};
    const std::string codestream = RawCodestream(folder, w, h, planes);
    ASSERT_FALSE(codestream.empty());
    // Channel 0 is opacity; channels 3, 1, 2 are red, green and blue.
    const std::string cdef = Word(4) + Word(0) + Word(1) + Word(0) + Word(1) + Word(0) + Word(2) + Word(2) + Word(0) +
                             Word(3) + Word(3) + Word(0) + Word(1);
    const TJPXImage image = TJPXDecoder::Decode(
        JP2File(ImageHeaderBox(w, h, 4) + EnumeratedColorBox(16) + Box("cdef", cdef), codestream));
    ASSERT_EQ(image.ComponentCount, 3);
    // Opacity is handed out in a plane of its own, one byte per pixel, and is not counted in
    // ComponentCount.
    ASSERT_EQ(image.Alpha.size(), size_t(w) * h);
    // Type 1 means plain opacity; premultiplied opacity has type 2.
    EXPECT_FALSE(image.AlphaPremultiplied);
    size_t mismatches = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        mismatches += image.Alpha[i] != planes[0][i];
        mismatches += image.Pixels[3 * i] != planes[3][i];
        mismatches += image.Pixels[3 * i + 1] != planes[1][i];
        mismatches += image.Pixels[3 * i + 2] != planes[2][i];
    }
    EXPECT_EQ(mismatches, 0u);
}

TEST(JPXFileFormatTest, SYCCIsConvertedToRGB)
{
    REQUIRE_OPENJPEG_TOOLS();
    TJPXToolFolder folder;
    const int w = 16, h = 8;
    const std::vector<std::vector<uint8_t>> planes = {Plane(w, h, 1), Plane(w, h, 2), Plane(w, h, 3)};
    const std::string codestream = RawCodestream(folder, w, h, planes);
    ASSERT_FALSE(codestream.empty());
    const TJPXImage image =
        TJPXDecoder::Decode(JP2File(ImageHeaderBox(w, h, 3) + EnumeratedColorBox(18), codestream));
    // Pixels are already RGB here, while EnumeratedColorSpace keeps the 18 (sYCC) that the file
    // states.
    EXPECT_EQ(image.ColorSpace, jcsRGB);
    EXPECT_EQ(image.EnumeratedColorSpace, 18u);
    int worst = 0;
    for (size_t i = 0; i < size_t(w) * h; ++i) {
        // Chroma is stored around 128. With Y 100, Cb 128 and Cr 228 the formulas give red 240.2,
        // green 28.6 and blue 100.
        const double y = planes[0][i], cb = planes[1][i] - 128.0, cr = planes[2][i] - 128.0;
        const double rgb[3] = {y + 1.402 * cr, y - 0.344136 * cb - 0.714136 * cr, y + 1.772 * cb};
        for (int c = 0; c < 3; ++c) {
            // Clamping is part of the expected result, since many combinations of the three planes
            // fall outside 0 to 255.
            const int expected = int(std::lround(std::clamp(rgb[c], 0.0, 255.0)));
            worst = std::max(worst, std::abs(expected - int(image.Pixels[3 * i + size_t(c)])));
        }
    }
    // One level of difference leaves room for a conversion that rounds differently from this one.
    EXPECT_LE(worst, 1);
}

TEST(JPXFileFormatTest, EmptyPacketsDecodeToMidGrey)
{
    const TJPXImage image = TJPXDecoder::Decode(EmptyGreyCodestream(5, 3));
    EXPECT_EQ(image.Width, 5);
    EXPECT_EQ(image.Height, 3);
    EXPECT_EQ(image.Pixels, std::vector<uint8_t>(15, 128));
}

TEST(JPXFileFormatTest, ImageOffsetIsNotPartOfThePicture)
{
    TSizeFields size;
    size.Width = 20;
    size.Height = 12;
    size.XOffset = 8;
    size.YOffset = 4;
    size.TileWidth = 32;
    size.TileHeight = 32;
    const TJPXImage image = TJPXDecoder::Decode(Codestream(SIZ(size) + COD(1) + QCD(1), {std::string(1, '\0')}));
    // Width and Height in SIZ are the far edges on the reference grid, so the picture is 20 - 8 =
    // 12 by 12 - 4 = 8, or 96 samples.
    EXPECT_EQ(image.Width, 12);
    EXPECT_EQ(image.Height, 8);
    EXPECT_EQ(image.Pixels, std::vector<uint8_t>(96, 128));
}

TEST(JPXFileFormatTest, ComponentWithoutSamplesInTheImageDecodesAsZero)
{
    // With offset 5 and separation 10, neither component has a sample in columns 5..9.
    TSizeFields size;
    // Samples lie at multiples of 10, and the count is ceil(10 / 10) - ceil(5 / 10) = 0.
    size.Width = 10;
    size.Height = 2;
    size.XOffset = 5;
    size.TileWidth = size.TileHeight = 16;
    size.Components = 2;
    size.XSeparation = 10;
    const std::string stream = Codestream(SIZ(size) + COD(0) + QCD(0), {std::string(2, '\0')});
    const TJPXImage image = TJPXDecoder::Decode(stream);
    EXPECT_EQ(image.Width, 5);
    EXPECT_EQ(image.ComponentCount, 2);
    // 5 * 2 * 2 bytes. They are 0 and not 128, as there are no samples for the level shift to act
    // on.
    EXPECT_EQ(image.Pixels, std::vector<uint8_t>(20, 0));
}

TEST(JPXFileFormatTest, CodestreamBoxCutShortStillDecodes)
{
    const std::string file = JP2File(ImageHeaderBox(5, 3, 1) + EnumeratedColorBox(17), EmptyGreyCodestream(5, 3));
    // The box now claims two bytes more than the file holds; the decoder has to use what is there.
    const TJPXImage image = TJPXDecoder::Decode(file.substr(0, file.size() - 2)); // EOC gone
    EXPECT_EQ(image.Pixels, std::vector<uint8_t>(15, 128));
    EXPECT_EQ(image.ColorSpace, jcsGray);
}

struct TBrokenFileCase {
    const char* Name;
    std::string File;
};

class JPXBrokenFileTest : public ::testing::TestWithParam<TBrokenFileCase> {};

TEST_P(JPXBrokenFileTest, IsRejected)
{
    EXPECT_THROW(TJPXDecoder::Decode(GetParam().File), EJPXException);
}

// Describes the 5x3 grey image of EmptyGreyCodestream(5, 3), so a case that uses it fails for its
// own defect and not for a mismatch.
const std::string GoodHeader = ImageHeaderBox(5, 3, 1) + EnumeratedColorBox(17);

// EnumeratedColourCutShort has three of the four bytes of the colour space number. BadSignature
// differs from the right signature in its last byte, 0x0B for 0x0A. HeaderBoxLongerThanFile
// announces 4000 bytes. PaletteWithoutEntries describes one 8-bit column but zero entries.
INSTANTIATE_TEST_SUITE_P(
    Files, JPXBrokenFileTest,
    ::testing::Values(
        TBrokenFileCase{"NoColourSpecification", JP2File(ImageHeaderBox(5, 3, 1), EmptyGreyCodestream(5, 3))},
        TBrokenFileCase{"HeaderWithoutImageHeader", JP2File(EnumeratedColorBox(17), EmptyGreyCodestream(5, 3))},
        TBrokenFileCase{"ZeroSizedImageHeader",
                        JP2File(ImageHeaderBox(0, 3, 1) + EnumeratedColorBox(17), EmptyGreyCodestream(5, 3))},
        TBrokenFileCase{"EnumeratedColourCutShort",
                        JP2File(ImageHeaderBox(5, 3, 1) + Box("colr", std::string{1, 0, 0, 0, 0, 17}),
                                EmptyGreyCodestream(5, 3))},
        TBrokenFileCase{"BadSignature", Box("jP  ", "\x0D\x0A\x87\x0B") + Box("jp2c", EmptyGreyCodestream(5, 3))},
        TBrokenFileCase{"HeaderBoxLongerThanFile",
                        Box("jP  ", "\x0D\x0A\x87\x0A") + Cardinal(4000) + "jp2h" + GoodHeader},
        TBrokenFileCase{"NoCodestream", Box("jP  ", "\x0D\x0A\x87\x0A") + Box("jp2h", GoodHeader)},
        TBrokenFileCase{"PaletteWithoutEntries",
                        JP2File(GoodHeader + Box("pclr", Word(0) + std::string{1, 7}), EmptyGreyCodestream(5, 3))}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace quillan
