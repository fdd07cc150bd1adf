/*
 * Checks the JPEG decoder with pictures whose colours are known beforehand. One path has cjpeg
 * compress a four-colour picture built in memory and compares the centres of the decoded quadrants
 * within a tolerance; without cjpeg those tests are skipped. The other writes flat blocks by hand,
 * which fixes the stored samples and the Adobe marker, so that colour transforms can be checked
 * almost exactly. Cut, altered and oversized files go through the same decoder: a refusal must
 * leave no pixels, and a success must give a buffer of stride times height.
 */
#include "platform/PDFJpegDecoder.h"

#include "support/PDFCjpeg.h"
#include "support/PDFFlatJpeg.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace quillan {
namespace {


// ---- Test images

// A 64 × 48 picture of four flat quadrants: red, green, blue and a mid grey.
constexpr uint32_t PictureWidth = 64;
constexpr uint32_t PictureHeight = 48;

// MakePPM paints with these colours and ExpectQuadrants compares with them, so the two cannot
// drift apart. The middle lines belong to the right and bottom quadrants: (31, 23) is red and (32,
// 24) is grey.
std::array<uint8_t, 3> QuadrantColor(uint32_t x, uint32_t y)
{
    const bool right = x >= PictureWidth / 2;
    const bool bottom = y >= PictureHeight / 2;
    if (!right && !bottom)
        return {220, 30, 30};
    if (right && !bottom)
        return {30, 200, 40};
    if (!right && bottom)
        return {40, 50, 210};
    return {128, 128, 128};
}

std::string MakePPM()
{
    // P6 is the binary form of PPM, and a maximum of 255 makes each sample one byte, so 64 × 48 ×
    // 3 = 9216 bytes follow the header.
    std::string ppm = "P6\n" + std::to_string(PictureWidth) + " " + std::to_string(PictureHeight) + "\n255\n";
    for (uint32_t y = 0; y < PictureHeight; ++y)
        for (uint32_t x = 0; x < PictureWidth; ++x)
            for (uint8_t sample : QuadrantColor(x, y))
                ppm.push_back(static_cast<char>(sample));
    return ppm;
}

// cjpeg run on the quadrant picture with the given options; empty when cjpeg is missing or
// fails.
std::string RunCjpeg(const std::vector<std::string>& options)
{
    return test::RunCjpeg(MakePPM(), options);
}

uint8_t Sample(const TPDFJpegImage& image, uint32_t x, uint32_t y, int component)
{
    return static_cast<uint8_t>(image.Pixels[y * image.Stride + x * static_cast<uint32_t>(image.Components) +
                                             static_cast<uint32_t>(component)]);
}

// Each quadrant's centre, compared with the picture's colour (or its grey value).
void ExpectQuadrants(const TPDFJpegImage& image, int tolerance)
{
    // Maps full-size positions onto a reduced image: a width of 8 gives scale 8, and the centre
    // (48, 36) is read at (6, 4). Width must not be zero.
    const uint32_t scale = PictureWidth / image.Width;
    for (uint32_t y : {PictureHeight / 4, 3 * PictureHeight / 4}) {
        for (uint32_t x : {PictureWidth / 4, 3 * PictureWidth / 4}) {
            const auto color = QuadrantColor(x, y);
            if (image.Components == 1) {
                // The weights are those of JPEG luma in thousandths; red (220, 30, 30) gives 86810
                // / 1000 = 86.
                const int grey = (299 * color[0] + 587 * color[1] + 114 * color[2]) / 1000;
                EXPECT_NEAR(Sample(image, x / scale, y / scale, 0), grey, tolerance) << x << "," << y;
            } else {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NEAR(Sample(image, x / scale, y / scale, c), color[static_cast<size_t>(c)], tolerance)
                        << x << "," << y << " component " << c;
            }
        }
    }
}

// ---- Files made by cjpeg

struct TCjpegCase {
    // Becomes the suffix of the test's name, so it must be unique in the suite and hold only
    // letters, digits or underscores.
    const char* Name;
    std::vector<std::string> Options;
    int Components;
    bool Progressive;
};

class PDFJpegDecoderCjpegTest : public ::testing::TestWithParam<TCjpegCase> {};

TEST_P(PDFJpegDecoderCjpegTest, DecodesQuadrantsWithinTolerance)
{
    if (!test::HasCjpeg())
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    const TCjpegCase& test = GetParam();
    const std::string jpeg = RunCjpeg(test.Options);
    ASSERT_FALSE(jpeg.empty());

    TPDFJpegHeader header;
    ASSERT_TRUE(TPDFJpegDecoder::ReadHeader(jpeg, header));
    EXPECT_EQ(header.Width, PictureWidth);
    EXPECT_EQ(header.Height, PictureHeight);
    EXPECT_EQ(header.Components, test.Components);
    EXPECT_EQ(header.Progressive, test.Progressive);
    EXPECT_FALSE(header.AdobeMarker);

    TPDFJpegImage image;
    ASSERT_TRUE(TPDFJpegDecoder::Decode(jpeg, {}, image));
    EXPECT_FALSE(image.Incomplete);
    EXPECT_EQ(image.Width, PictureWidth);
    EXPECT_EQ(image.Height, PictureHeight);
    EXPECT_EQ(image.Components, test.Components);
    EXPECT_EQ(image.Stride, PictureWidth * static_cast<uint32_t>(test.Components));
    EXPECT_EQ(image.RowsDecoded, PictureHeight);
    ExpectQuadrants(image, 12);
}

// Beyond the plain file, the cases cover a single component, several scans, a restart marker after
// every MCU (1B counts MCUs, a bare number counts rows of them) and chroma kept at full
// resolution.
INSTANTIATE_TEST_SUITE_P(Files, PDFJpegDecoderCjpegTest,
                         ::testing::Values(TCjpegCase{"Baseline", {"-quality", "95"}, 3, false},
                                           TCjpegCase{"Grey", {"-quality", "95", "-grayscale"}, 1, false},
                                           TCjpegCase{"Progressive", {"-quality", "95", "-progressive"}, 3, true},
                                           TCjpegCase{"Restart", {"-quality", "95", "-restart", "1B"}, 3, false},
                                           TCjpegCase{"NoSubsampling", {"-quality", "95", "-sample", "1x1"}, 3,
                                                      false}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PDFJpegDecoderTest, DecodesReducedToTheTargetSize)
{
    if (!test::HasCjpeg())
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    const std::string jpeg = RunCjpeg({"-quality", "95"});
    ASSERT_FALSE(jpeg.empty());
    struct TCase {
        uint32_t TargetWidth, TargetHeight, Denominator, Width, Height;
    };
    // A target of 0 × 0 asks for no reduction. For 40 × 10 a half-size image would be only 32
    // wide, so the full size stays; 1 × 1 ends at 1/8, which gives 8 × 6.
    for (const TCase& test : {TCase{0, 0, 1, 64, 48}, TCase{64, 48, 1, 64, 48}, TCase{40, 10, 1, 64, 48},
                              TCase{32, 24, 2, 32, 24}, TCase{16, 12, 4, 16, 12}, TCase{1, 1, 8, 8, 6}}) {
        TPDFJpegDecodeOptions options;
        options.TargetWidth = test.TargetWidth;
        options.TargetHeight = test.TargetHeight;
        TPDFJpegImage image;
        ASSERT_TRUE(TPDFJpegDecoder::Decode(jpeg, options, image));
        EXPECT_EQ(image.ScaleDenominator, test.Denominator) << test.TargetWidth;
        EXPECT_EQ(image.Width, test.Width) << test.TargetWidth;
        EXPECT_EQ(image.Height, test.Height) << test.TargetWidth;
        ExpectQuadrants(image, 16);
    }
}

TEST(PDFJpegDecoderTest, ChoosesTheLargestReductionThatStillCoversTheTarget)
{
    EXPECT_EQ(TPDFJpegDecoder::ChooseScaleDenominator(6000, 4000, 0, 0), 1u);
    // 6000 / 8 = 750 and 4000 / 8 = 500 meet the target exactly, which counts as covering it.
    EXPECT_EQ(TPDFJpegDecoder::ChooseScaleDenominator(6000, 4000, 750, 500), 8u);
    EXPECT_EQ(TPDFJpegDecoder::ChooseScaleDenominator(6000, 4000, 751, 500), 4u);
    // Both sides must be covered: 1/4 suits the width, but even 1/2 is only 2000 high, one row
    // short.
    EXPECT_EQ(TPDFJpegDecoder::ChooseScaleDenominator(6000, 4000, 1500, 2001), 1u);
    EXPECT_EQ(TPDFJpegDecoder::ChooseScaleDenominator(6000, 4000, 3000, 2000), 2u);
    // Reduced sizes round up: 9 pixels at 1/8 are still 2.
    EXPECT_EQ(TPDFJpegDecoder::ChooseScaleDenominator(9, 9, 2, 2), 8u);
}

TEST(PDFJpegDecoderTest, TruncatedDataDecodeAsFarAsTheyGo)
{
    if (!test::HasCjpeg())
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    for (bool progressive : {false, true}) {
        std::vector<std::string> options{"-quality", "95", "-sample", "1x1"};
        if (progressive)
            options.push_back("-progressive");
        const std::string jpeg = RunCjpeg(options);
        ASSERT_FALSE(jpeg.empty());
        TPDFJpegHeader header;
        ASSERT_TRUE(TPDFJpegDecoder::ReadHeader(jpeg, header));
        // Cut the first scan's entropy-coded data in half.
        const size_t scan = jpeg.find("\xFF\xDA");
        // FF DA starts a scan. Within entropy-coded data an FF byte is followed by 00 or a restart
        // code, so the pattern cannot turn up there by chance.
        ASSERT_NE(scan, std::string::npos);
        const size_t next = jpeg.find("\xFF\xDA", scan + 2);
        const size_t end = next == std::string::npos ? jpeg.size() : next;
        const std::string truncated = jpeg.substr(0, scan + (end - scan) / 2);
        TPDFJpegImage image;
        // Missing scan data are not a failure once the headers are whole: Decode succeeds, and
        // Incomplete tells the caller.
        ASSERT_TRUE(TPDFJpegDecoder::Decode(truncated, {}, image)) << progressive;
        EXPECT_TRUE(image.Incomplete);
        EXPECT_EQ(image.Width, PictureWidth);
        EXPECT_EQ(image.Height, PictureHeight);
        EXPECT_EQ(image.Pixels.size(), image.Stride * image.Height);
        // The first scan of a progressive file carries only DC coefficients, a coarse picture, so
        // the colour is checked for the baseline file alone.
        if (!progressive) {
            // The top rows were in the data that remain.
            const auto red = QuadrantColor(0, 0);
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(Sample(image, 8, 4, c), red[static_cast<size_t>(c)], 12);
        }
    }
}

TEST(PDFJpegDecoderTest, DamagedDataNeverCrash)
{
    if (!test::HasCjpeg())
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    const std::string jpeg = RunCjpeg({"-quality", "90"});
    ASSERT_FALSE(jpeg.empty());
    // Only a header, cut in the middle of the frame header, or noise.
    for (size_t length : {size_t{2}, size_t{20}, size_t{170}}) {
        // In the layout libjpeg writes, 2 bytes are the start marker alone and 20 add the JFIF
        // segment of 18. Two quantization tables of 69 bytes each then reach 158, so 170 falls
        // inside the 19-byte frame header.
        TPDFJpegImage image;
        EXPECT_FALSE(TPDFJpegDecoder::Decode(jpeg.substr(0, length), {}, image)) << length;
        EXPECT_TRUE(image.Pixels.empty());
    }
    TPDFJpegImage image;
    EXPECT_FALSE(TPDFJpegDecoder::Decode("not a JPEG stream at all", {}, image));
    EXPECT_FALSE(TPDFJpegDecoder::Decode({}, {}, image));

    // Noise over the entropy-coded data: whatever comes out, it is a whole image.
    std::string damaged = jpeg;
    // Each byte visited really changes: v * 31 + 7 differs from v by 30v + 7, which is odd and so
    // no multiple of 256. The last 8 bytes are left alone, which keeps the end marker.
    for (size_t i = damaged.size() / 2; i + 8 < damaged.size(); i += 7)
        damaged[i] = static_cast<char>(damaged[i] * 31 + 7);
    if (TPDFJpegDecoder::Decode(damaged, {}, image)) {
        EXPECT_EQ(image.Pixels.size(), image.Stride * image.Height);
    }
}

TEST(PDFJpegDecoderTest, CutAndDamagedFilesNeverCrash)
{
    if (!test::HasCjpeg())
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    const std::string jpeg = RunCjpeg({"-quality", "80", "-progressive", "-restart", "1"});
    ASSERT_FALSE(jpeg.empty());
    // What must hold for any input: success gives a full buffer and a row count within the height,
    // refusal gives no pixels. A fresh image per call keeps an earlier result from being mistaken
    // for this one.
    auto exercise = [](const std::string& data) {
        TPDFJpegImage image;
        if (TPDFJpegDecoder::Decode(data, {}, image)) {
            EXPECT_EQ(image.Pixels.size(), image.Stride * image.Height);
            EXPECT_LE(image.RowsDecoded, image.Height);
        } else {
            EXPECT_TRUE(image.Pixels.empty());
        }
    };
    for (size_t length = 0; length <= jpeg.size(); length += 5)
        exercise(jpeg.substr(0, length));
    // One byte is altered at a time, in a fresh copy. FF is the byte that introduces markers, and
    // a 00 after it makes it plain data.
    for (size_t i = 0; i < jpeg.size(); i += 3)
        for (char replacement : {'\x00', '\xFF', '\x7F'}) {
            std::string damaged = jpeg;
            damaged[i] = replacement;
            exercise(damaged);
        }
}

TEST(PDFJpegDecoderTest, RefusesHugeDeclaredSizesBeforeDecoding)
{
    // A frame declaring 65000 × 65000 pixels (more than 2^31) over data for one block.
    std::string jpeg = test::TFlatJpegWriter().Write({{200}}, -1);
    const size_t frame = jpeg.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // Two marker bytes, two of length and one of precision come first, so height and width start
    // at offset 5, two bytes each with the high byte first: FD E8 is 253 × 256 + 232 = 65000.
    jpeg.replace(frame + 5, 4, "\xFD\xE8\xFD\xE8");

    TPDFJpegHeader header;
    ASSERT_TRUE(TPDFJpegDecoder::ReadHeader(jpeg, header));
    EXPECT_EQ(header.Width, 65000u);
    EXPECT_EQ(header.Height, 65000u);
    TPDFJpegImage image;
    EXPECT_FALSE(TPDFJpegDecoder::Decode(jpeg, {}, image));
    EXPECT_TRUE(image.Pixels.empty());
}

// ---- Colour transforms and the Adobe marker (hand-made flat files)

struct TTransformCase {
    const char* Name;
    std::vector<uint8_t> Stored;
    int AdobeTransform; // -1: no Adobe marker
    // -1 leaves the choice to the Adobe marker, or to the number of components when there is none;
    // 0 forbids the transform and 1 forces it, both overruling the marker.
    int32_t ColorTransform;
    // When set, four-component samples under an Adobe marker are inverted back, so a stored 10
    // becomes 245.
    bool NormalizeCMYK;
    std::vector<uint8_t> Expected;
    // 0 where samples are passed on or merely inverted, 1 or 2 where a colour conversion rounds.
    int Tolerance;
};

class PDFJpegDecoderTransformTest : public ::testing::TestWithParam<TTransformCase> {};

TEST_P(PDFJpegDecoderTransformTest, DeliversTheExpectedSamples)
{
    const TTransformCase& test = GetParam();
    // Two blocks so the DC prediction is exercised: the sample under test, then mid grey.
    std::vector<std::vector<uint8_t>> blocks{test.Stored, std::vector<uint8_t>(test.Stored.size(), 128)};
    const std::string jpeg = test::TFlatJpegWriter().Write(blocks, test.AdobeTransform);

    TPDFJpegHeader header;
    ASSERT_TRUE(TPDFJpegDecoder::ReadHeader(jpeg, header));
    EXPECT_EQ(header.AdobeMarker, test.AdobeTransform >= 0);
    EXPECT_EQ(header.AdobeTransform, test.AdobeTransform);

    TPDFJpegDecodeOptions options;
    options.ColorTransform = test.ColorTransform;
    options.NormalizeCMYK = test.NormalizeCMYK;
    TPDFJpegImage image;
    ASSERT_TRUE(TPDFJpegDecoder::Decode(jpeg, options, image));
    EXPECT_FALSE(image.Incomplete);
    ASSERT_EQ(image.Components, static_cast<int32_t>(test.Expected.size()));
    EXPECT_EQ(image.Width, 16u);
    EXPECT_EQ(image.Height, 8u);
    EXPECT_EQ(image.AdobeMarker, test.AdobeTransform >= 0);
    // All three conditions count: plain CMYK without a marker and Adobe CMYK delivered as stored
    // must both leave the flag off.
    EXPECT_EQ(image.CMYKInverted, test.NormalizeCMYK && test.AdobeTransform >= 0 && test.Expected.size() == 4);
    // These positions all lie in the first block; the grey one starts at x = 8 and is not
    // compared.
    for (uint32_t y : {0u, 7u})
        for (uint32_t x : {0u, 3u, 7u})
            for (size_t c = 0; c < test.Expected.size(); ++c)
                EXPECT_NEAR(Sample(image, x, y, static_cast<int>(c)), test.Expected[c], test.Tolerance)
                    << "component " << c;
}

// The red cases work out as R = 76 + 1.402 × 127 = 254, G = 76 + 0.344 × 43 - 0.714 × 127 = 0 and
// B = 76 - 1.772 × 43 = 0. In CMYKTransformForced the luma of 100 becomes CMY 155, while K stays
// 30 because nothing is normalised.
INSTANTIATE_TEST_SUITE_P(
    Files, PDFJpegDecoderTransformTest,
    ::testing::Values(
        TTransformCase{"Grey", {37}, -1, -1, true, {37}, 0},
        // Three components without markers are YCbCr; Y 76, Cb 85, Cr 255 is pure red.
        TTransformCase{"YCbCrByDefault", {76, 85, 255}, -1, -1, true, {254, 0, 0}, 2},
        TTransformCase{"YCbCrForced", {76, 85, 255}, 0, 1, true, {254, 0, 0}, 2},
        TTransformCase{"RGBByAdobeMarker", {76, 85, 255}, 0, -1, true, {76, 85, 255}, 0},
        TTransformCase{"TransformForbidden", {76, 85, 255}, 1, 0, true, {76, 85, 255}, 0},
        // Four components without a marker: plain CMYK, delivered as stored.
        TTransformCase{"CMYK", {10, 60, 200, 250}, -1, -1, true, {10, 60, 200, 250}, 0},
        // With the Adobe marker the samples are stored inverted.
        TTransformCase{"AdobeCMYKNormalized", {10, 60, 200, 250}, 0, -1, true, {245, 195, 55, 5}, 0},
        TTransformCase{"AdobeCMYKAsStored", {10, 60, 200, 250}, 0, -1, false, {10, 60, 200, 250}, 0},
        // YCCK: Y 100 with neutral chroma is RGB 100, stored CMY 155, which normalises to 100.
        TTransformCase{"YCCK", {100, 128, 128, 30}, 2, -1, true, {100, 100, 100, 225}, 1},
        TTransformCase{"YCCKTransformForbidden", {100, 128, 128, 30}, 2, 0, true, {155, 127, 127, 225}, 0},
        TTransformCase{"CMYKTransformForced", {100, 128, 128, 30}, 0, 1, false, {155, 155, 155, 30}, 1}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace quillan
