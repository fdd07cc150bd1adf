/*
 * Checks colour conversion along two paths: a single colour given as component values, and an
 * image given as packed samples. ParseColorSpace builds a space from PDF text, with the extra
 * objects a case refers to by number, and Transform is then called on that space. Single colours
 * are compared within a tolerance because their expected values are rounded, while image output is
 * compared byte for byte, along with its pixel format and mask. The last tests cover images that
 * must be refused and the Decode ranges a space has by default.
 */
#include "ColorSpaceTestDocument.h"

#include "pdf/content/colorspaces/PDFColorSpaceTransformation.h"

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::ParseColorSpace;
using test::Stream;
using test::TTestObject;

// The length comes from the list, so zero bytes survive: Bytes({0, 0}) holds two bytes, where a
// plain string literal would end at the first zero. Values above 127, such as 0xA0, keep their bit
// pattern through the cast even where char is signed.
std::string Bytes(std::initializer_list<int> values)
{
    std::string result;
    for (int value : values)
        result.push_back(static_cast<char>(value));
    return result;
}

// Samples are packed as in a PDF image: the components of a pixel follow each other and each row
// starts on a new byte. The data may be shorter than the size calls for, and some cases rely on
// that. An empty colorKey means no colour key mask; otherwise it is meant to hold one range of
// sample values per component.
TPDFImageInfo Image(int width, int height, int bpc, std::string data, std::vector<TPDFRange> colorKey = {})
{
    TPDFImageInfo info;
    info.Width = width;
    info.Height = height;
    info.BitsPerComponent = bpc;
    info.Data = std::move(data);
    info.ColorKeyMask = std::move(colorKey);
    return info;
}

// The size check has to come first, because the loop indexes both vectors by the length of actual.
// A fatal failure here leaves only this helper, so the calling test still goes on to its next
// case.
void ExpectComponents(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// A linear tint towards cyan: with exponent 1 the output is C0 + t * (C1 - C0), so tint 0.5 gives
// 0.5 0 0 0. It is spliced into the Separation arrays as text, so those cases need no extra
// object.
const char* const CmykTint = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] /N 1 >>";
// Two inputs with two samples each and three 8-bit outputs take 2 * 2 * 3 = 12 bytes. The length
// is passed explicitly because the data holds zero bytes, at which the string would otherwise end.
// The object number must match the "9 0 R" in the DeviceN spaces that use it.
const TTestObject TwoInkSampledFunction = Stream(
    9, "<< /FunctionType 0 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] /Size [2 2] /BitsPerSample 8 >>",
    std::string("\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\x00\x00\x00", 12));

// Single colours at points worked out from the conversion formulas.
TEST(ColorConversionSingle, KnownPoints)
{
    // Space may refer to Objects by number, as "3 0 R" does. Objects has a default and stands
    // last, so rows without references leave it out.
    struct TCase {
        std::string Space;
        std::vector<double> Input;
        std::vector<double> Expected;
        std::vector<TTestObject> Objects = {};
    };
    const std::string d65 = "/WhitePoint [0.9505 1 1.089]";
    // The Lab and CalRGB values end in the sRGB encoding. With the 0.5 matrix, input 0.5 0 0 gives
    // X = Y = Z = 0.25, and 1.055 * 0.25^(1/2.4) - 0.055 = 0.5371. In the Indexed rows 1.5 rounds
    // to 2 and is then held to 1, the last index, while an input of two components is no index and
    // comes back as given. The gray table has two bytes for three entries, and the missing entry
    // reads as 0.
    const std::vector<TCase> cases = {
        // Device spaces clamp, and keep the number of components they were given.
        {"/DeviceRGB", {1.5, 0.5, -1}, {1, 0.5, 0}},
        {"/DeviceRGB", {0.25}, {0.25}},
        {"/DeviceGray", {0.3}, {0.3}},
        {"/DeviceCMYK", {0, 0, 0, 2}, {0, 0, 0, 1}},
        // Indexed: the index rounds half to even and stays within the table.
        {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", {1}, {0, 1, 0}},
        {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", {0.5}, {1, 0, 0}},
        {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", {1.5}, {0, 1, 0}},
        {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", {7}, {0, 1, 0}},
        {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", {-3}, {1, 0, 0}},
        {"[/Indexed /DeviceRGB 1 <FF000000FF00>]", {0, 1}, {0, 1}},
        {"[/Indexed /DeviceGray 2 <0033>]", {2}, {0}},
        {"[/Pattern /DeviceRGB]", {2, 0.5, 0}, {1, 0.5, 0}},
        {"[/ICCBased 3 0 R]", {0.5, 0.5, 0.5, 1.5}, {0.5, 0.5, 0.5, 1}, {Stream(3, "<< /N 4 >>", "")}},
        // Separation and DeviceN: the tint transform, then the alternate.
        {std::string("[/Separation /Spot /DeviceCMYK ") + CmykTint + "]", {0.5}, {0.5, 0, 0, 0}},
        {"[/DeviceN [/A /B] /DeviceRGB 9 0 R]", {1, 0}, {1, 0, 0}, {TwoInkSampledFunction}},
        {"[/DeviceN [/A /B] /DeviceRGB 9 0 R]", {0, 1}, {0, 0, 1}, {TwoInkSampledFunction}},
        // CalGray: L* of the luminance, 116 * 0.5^(1/3) - 16 = 76.07.
        {"[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", {0.5}, {0.7607, 0.7607, 0.7607}},
        // 0.5^2.2 = 0.2176; 116 * 0.2176^(1/3) - 16 = 53.78.
        {"[/CalGray << /WhitePoint [0.9505 1 1.089] /Gamma 2.2 >>]", {0.5}, {0.5378, 0.5378, 0.5378}},
        {"[/CalGray << /WhitePoint [0.9505 1 1.089] >>]", {0}, {0, 0, 0}},
        // Lab 50 0 0: Y = (66/116)^3 = 0.18419, sRGB-encoded 0.4663, for both white points
        // (the D50 point takes the other matrix).
        {"[/Lab << " + d65 + " >>]", {50, 0, 0}, {0.4663, 0.4663, 0.4663}},
        {"[/Lab << /WhitePoint [0.9642 1 0.8249] >>]", {50, 0, 0}, {0.4663, 0.4663, 0.4663}},
        {"[/Lab << " + d65 + " >>]", {100, 0, 0}, {1, 1, 1}},
        {"[/Lab << " + d65 + " >>]", {0, 0, 0}, {0, 0, 0}},
        // a* and b* are used as they are; Range only bounds them.
        {"[/Lab << " + d65 + " /Range [-128 127 -128 127] >>]", {50, 0, 0}, {0.4663, 0.4663, 0.4663}},
        {"[/Lab << " + d65 + " /Range [0 10 0 10] >>]", {50, -40, -40}, {0.4663, 0.4663, 0.4663}},
        // CalRGB with the identity matrix reads the components as sRGB's: white is white and
        // grey stays grey whatever the white point says.
        {"[/CalRGB << " + d65 + " >>]", {1, 1, 1}, {1, 1, 1}},
        {"[/CalRGB << " + d65 + " >>]", {0, 0, 0}, {0, 0, 0}},
        {"[/CalRGB << /WhitePoint [2 1 0.7] >>]", {1, 1, 1}, {1, 1, 1}},
        {"[/CalRGB << /WhitePoint [2 1 0.7] >>]", {0.5, 0.5, 0.5}, {0.5, 0.5, 0.5}},
        // Other white points are adapted to the conversion's own: the space's white (here
        // the equal-energy white, A = B = 1) is drawn white, a quarter of it as sRGB 0.5371 grey.
        {"[/CalRGB << /WhitePoint [1 1 1] /Matrix [0.5 0.5 0.5 0.5 0.5 0.5 0 0 0] >>]", {1, 1, 0}, {1, 1, 1}},
        {"[/CalRGB << /WhitePoint [1 1 1] /Matrix [0.5 0.5 0.5 0.5 0.5 0.5 0 0 0] >>]", {0.5, 0, 0},
         {0.5371, 0.5371, 0.5371}},
        {"[/Lab << /WhitePoint [2 1 0.7] >>]", {50, 0, 0}, {0.4663, 0.4663, 0.4663}},
        // CalRGB with the sRGB matrix: linear red 0.5 comes back as sRGB red 0.7354.
        {"[/CalRGB << " + d65 +
             " /Matrix [0.4124 0.2126 0.0193 0.3576 0.7152 0.1192 0.1805 0.0722 0.9505] >>]",
         {0.5, 0, 0},
         {0.7354, 0.0001, 0}},
    };
    for (const TCase& c : cases) {
        // The input is part of the trace because many rows share one space string.
        SCOPED_TRACE(c.Space + " " + ::testing::PrintToString(c.Input));
        TPDFPtr<TPDFCustomColorSpace> space = ParseColorSpace(c.Space, c.Objects);
        ASSERT_TRUE(space);
        // The expected values are written with at most four decimals, so rounding them can cost up
        // to 0.00005, which this tolerance leaves room for.
        ExpectComponents(space->Transform(c.Input), c.Expected, 1e-4);
    }
}

TEST(ColorConversionSingle, ColorKeepsPatternAndCmykPaintsAsInterpolated)
{
    TPDFPtr<TPDFCustomColorSpace> rgb = TPDFCustomColorSpace::CreateColorSpace("DeviceRGB", nullptr);
    // Any referenced object will do as the pattern, because only its identity is compared: the
    // converted colour must refer to this same object.
    auto pattern = MakePDF<TPDFReferencedObject>();
    TPDFPtr<TPDFColor> color = rgb->Transform(TPDFColor({2, 0.5, -1}, pattern));
    // An exact comparison works here because 1, 0.5 and 0 have exact binary forms and clamping
    // does no arithmetic on them.
    EXPECT_EQ(color->FComponents, (std::vector<double>{1, 0.5, 0}));
    EXPECT_EQ(color->FPattern.Get(), pattern.Get());

    // A CMYK colour keeps its four components; the drawn colour comes from the corner table.
    TPDFPtr<TPDFCustomColorSpace> cmyk = TPDFCustomColorSpace::CreateColorSpace("DeviceCMYK", nullptr);
    struct TCase {
        std::vector<double> Ink;
        double Red, Green, Blue;
    };
    // Black ink alone draws as a dark grey, about 35 31 32 in bytes, and only the four full inks
    // together give pure black. Image rows have their own numbers: the "cmyk 8 bit" case expects 0
    // 0 0 for the same ink, so these values can't be carried over from one path to the other.
    const std::vector<TCase> cases = {
        {{0, 0, 0, 0}, 1, 1, 1}, {{0, 0, 0, 1}, 0.1373, 0.1216, 0.1255}, {{1, 1, 1, 1}, 0, 0, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.Ink));
        // The transformed colour still has four components; the step to red, green and blue
        // happens when TPDFARGBColor is built from it.
        TPDFARGBColor drawn(*cmyk->Transform(TPDFColor(c.Ink)));
        EXPECT_NEAR(drawn.FRed, c.Red, 1e-3);
        EXPECT_NEAR(drawn.FGreen, c.Green, 1e-3);
        EXPECT_NEAR(drawn.FBlue, c.Blue, 1e-3);
    }
}

// Rows are filled by position, so the order of the fields matters, and a row that needs Objects
// must write an empty Mask before it. An empty Mask is a check of its own: the conversion must
// then return no mask bytes.
struct TImageCase {
    std::string Name;
    std::string Space;
    TPDFImageInfo Info;
    std::vector<TPDFRange> Decode;
    TPDFPixelFormat Format;
    std::string Data;
    std::string Mask = {};
    std::vector<TTestObject> Objects = {};
};

// A space that doesn't parse or a result marked invalid ends the helper, so the remaining rows are
// not run. The test that called it carries on, because a fatal assertion returns only from the
// function it stands in.
void RunImageCases(const std::vector<TImageCase>& cases)
{
    for (const TImageCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFPtr<TPDFCustomColorSpace> space = ParseColorSpace(c.Space, c.Objects);
        ASSERT_TRUE(space);
        TPDFColorSpaceTransformResult result = space->Transform(c.Info, c.Decode);
        ASSERT_FALSE(result.IsInvalid);
        EXPECT_EQ(result.PixelFormat, c.Format);
        EXPECT_EQ(result.Data, c.Data);
        EXPECT_EQ(result.MaskData, c.Mask);
    }
}

TEST(ColorConversionImage, DeviceRows)
{
    const std::string opaque = Bytes({255});
    // Byte 0x1B holds the 2-bit samples 0 1 2 3, which are scaled by 255 / 3 = 85; 4-bit samples
    // are scaled by 17, so 7 becomes 119. One-bit gray stays packed, and inverting it flips whole
    // bytes, unused bits included: 0xA0 becomes 0x5F. For 4-bit RGB the three samples F 0 8 fill a
    // byte and a half, and the rest of the row is skipped.
    RunImageCases({
        {"gray 1 bit as stored, rows padded", "/DeviceGray", Image(3, 2, 1, Bytes({0xA0, 0x40})), {}, pfGray1bit,
         Bytes({0xA0, 0x40})},
        {"gray 1 bit, Decode [1 0] inverts", "/DeviceGray", Image(3, 2, 1, Bytes({0xA0, 0x40})), {{1, 0}}, pfGray1bit,
         Bytes({0x5F, 0xBF})},
        {"gray 2 bit scaled", "/DeviceGray", Image(4, 1, 2, Bytes({0x1B})), {}, pfGray8bit, Bytes({0, 85, 170, 255})},
        {"gray 4 bit scaled, rows restart", "/DeviceGray", Image(1, 2, 4, Bytes({0xF0, 0x70})), {}, pfGray8bit,
         Bytes({255, 119})},
        {"gray 8 bit", "/DeviceGray", Image(2, 1, 8, Bytes({7, 200})), {}, pfGray8bit, Bytes({7, 200})},
        {"gray 16 bit takes the high byte", "/DeviceGray", Image(2, 1, 16, Bytes({0x12, 0x34, 0xAB, 0xCD})), {},
         pfGray8bit, Bytes({0x12, 0xAB})},
        {"gray 8 bit, Decode [1 0]", "/DeviceGray", Image(2, 1, 8, Bytes({0, 55})), {{1, 0}}, pfGray8bit,
         Bytes({255, 200})},
        {"gray 2 bit, Decode [1 0]", "/DeviceGray", Image(4, 1, 2, Bytes({0x1B})), {{1, 0}}, pfGray8bit,
         Bytes({255, 170, 85, 0})},
        {"rgb 8 bit", "/DeviceRGB", Image(1, 1, 8, Bytes({1, 2, 3})), {}, pfArgb24bpp, Bytes({1, 2, 3})},
        {"rgb 4 bit", "/DeviceRGB", Image(1, 1, 4, Bytes({0xF0, 0x80})), {}, pfArgb24bpp, Bytes({255, 0, 136})},
        {"rgb Decode of the wrong length is ignored", "/DeviceRGB", Image(1, 1, 8, Bytes({1, 2, 3})), {{1, 0}, {1, 0}},
         pfArgb24bpp, Bytes({1, 2, 3})},
        {"rgb Decode inverts one component", "/DeviceRGB", Image(1, 1, 8, Bytes({1, 2, 3})), {{1, 0}, {0, 1}, {0, 1}},
         pfArgb24bpp, Bytes({254, 2, 3})},
        {"rgb short data is padded", "/DeviceRGB", Image(2, 1, 8, Bytes({9, 9})), {}, pfArgb24bpp,
         Bytes({9, 9, 0, 0, 0, 0})},
        {"cmyk 8 bit", "/DeviceCMYK", Image(3, 1, 8, Bytes({0, 0, 0, 255, 255, 0, 0, 0, 0, 0, 0, 0})), {},
         pfArgb24bpp, Bytes({0, 0, 0, 0, 172, 239, 255, 255, 255})},
    });
}

TEST(ColorConversionImage, ColorKeyMasks)
{
    // A mask byte is 0 where every component of the pixel lies within its range and 255 elsewhere;
    // the colours themselves are output as usual. In the 4-bit case the pixels are 1 2 3 and 1 2
    // 2, so only the first matches the key, although its output bytes are 17 34 51. One range for
    // three components yields no mask at all.
    RunImageCases({
        {"rgb key, ends included", "/DeviceRGB", Image(3, 1, 8, Bytes({10, 20, 30, 11, 20, 30, 12, 20, 30}),
                                                       {{11, 12}, {20, 20}, {0, 255}}),
         {}, pfArgb24bpp, Bytes({10, 20, 30, 11, 20, 30, 12, 20, 30}), Bytes({255, 0, 0})},
        // The ends round half to even: 10.5 is 10, 12.5 is 12.
        {"rgb key ends rounded", "/DeviceRGB", Image(3, 1, 8, Bytes({10, 20, 30, 11, 20, 30, 12, 20, 30}),
                                                     {{10.5, 10.5}, {0, 255}, {12.5, 30}}),
         {}, pfArgb24bpp, Bytes({10, 20, 30, 11, 20, 30, 12, 20, 30}), Bytes({0, 255, 255})},
        {"rgb key compares 4-bit samples as stored", "/DeviceRGB",
         Image(2, 1, 4, Bytes({0x12, 0x31, 0x22}), {{1, 1}, {2, 2}, {3, 3}}), {}, pfArgb24bpp,
         Bytes({17, 34, 51, 17, 34, 34}), Bytes({0, 255})},
        {"cmyk key", "/DeviceCMYK", Image(2, 1, 8, Bytes({0, 0, 0, 0, 0, 0, 0, 255}), {{0, 0}, {0, 0}, {0, 0}, {0, 5}}),
         {}, pfArgb24bpp, Bytes({255, 255, 255, 0, 0, 0}), Bytes({0, 255})},
        {"gray key", "/DeviceGray", Image(2, 1, 8, Bytes({3, 4}), {{4, 9}}), {}, pfGray8bit, Bytes({3, 4}),
         Bytes({255, 0})},
        {"key compares samples before Decode", "/DeviceGray", Image(2, 1, 8, Bytes({0, 255}), {{0, 0}}), {{1, 0}},
         pfGray8bit, Bytes({255, 0}), Bytes({0, 255})},
        {"too few key ranges are ignored", "/DeviceRGB", Image(1, 1, 8, Bytes({1, 2, 3}), {{0, 255}}), {},
         pfArgb24bpp, Bytes({1, 2, 3})},
    });
}

TEST(ColorConversionImage, IndexedRows)
{
    // Entries: 0 red, 1 green, 2 blue, 3 white; hival 2 leaves index 3 outside the table.
    const std::string palette = "[/Indexed /DeviceRGB 2 <FF000000FF000000FFFFFFFF>]";
    const std::string red = Bytes({255, 0, 0}), green = Bytes({0, 255, 0}), blue = Bytes({0, 0, 255}),
                      none = Bytes({0, 0, 0});
    // Byte 0xA0 starts with the bits 1 0 1, so the first row is green, red, green. Decode maps the
    // sample to an index before the lookup: with [3 0] the 2-bit samples 0 and 1 become the
    // indices 3 and 2. An index beyond the table gives zeros here, whereas a single colour with
    // too high an index takes the last entry.
    RunImageCases({
        {"1 bit, rows restart on a byte", palette, Image(3, 2, 1, Bytes({0xA0, 0x40})), {}, pfArgb24bpp,
         green + red + green + red + green + red},
        {"2 bit, index above hival gives zeros", palette, Image(4, 1, 2, Bytes({0x1B})), {}, pfArgb24bpp,
         red + green + blue + none},
        {"4 bit", palette, Image(3, 1, 4, Bytes({0x21, 0x30})), {}, pfArgb24bpp, blue + green + none},
        {"8 bit", palette, Image(3, 1, 8, Bytes({2, 0, 200})), {}, pfArgb24bpp, blue + red + none},
        {"8 bit short data reads index 0", palette, Image(2, 1, 8, Bytes({1})), {}, pfArgb24bpp, green + red},
        {"key on the index", palette, Image(3, 1, 8, Bytes({0, 1, 2}), {{1, 2}}), {}, pfArgb24bpp, red + green + blue,
         Bytes({255, 0, 0})},
        {"Decode [1 0] on 1-bit indices", palette, Image(2, 1, 1, Bytes({0x80})), {{1, 0}}, pfArgb24bpp,
         red + green},
        {"Decode [3 0] on 2-bit indices", palette, Image(2, 1, 2, Bytes({0x10})), {{3, 0}}, pfArgb24bpp,
         none + blue},
        {"gray base", "[/Indexed /DeviceGray 1 <10E0>]", Image(2, 1, 8, Bytes({1, 0})), {}, pfGray8bit,
         Bytes({0xE0, 0x10})},
        {"cmyk base", "[/Indexed /DeviceCMYK 0 <FF000000>]", Image(1, 1, 8, Bytes({0})), {}, pfArgb24bpp,
         Bytes({0, 172, 239})},
    });
}

TEST(ColorConversionImage, SpecialAndCIERows)
{
    const std::string d65 = "/WhitePoint [0.9505 1 1.089]";
    // In the icc Range case the sample 51 is 51 / 255 = 0.2, Decode [0 50] turns that into 10, and
    // 10 within [0 100] is 0.1, so the output is 25.5, rounded to 26. A Separation image has one
    // sample per pixel and the DeviceN image two, one for each colorant.
    RunImageCases({
        {"separation into cmyk", std::string("[/Separation /Spot /DeviceCMYK ") + CmykTint + "]",
         Image(3, 1, 8, Bytes({0, 255, 0})), {}, pfArgb24bpp, Bytes({255, 255, 255, 0, 172, 239, 255, 255, 255})},
        {"devicen into rgb", "[/DeviceN [/A /B] /DeviceRGB 9 0 R]", Image(2, 1, 8, Bytes({255, 0, 255, 255})), {},
         pfArgb24bpp, Bytes({255, 0, 0, 0, 0, 0}), {}, {TwoInkSampledFunction}},
        {"icc paints as its alternate", "[/ICCBased 3 0 R]", Image(1, 1, 8, Bytes({0, 0, 0, 255})), {}, pfArgb24bpp,
         Bytes({0, 0, 0}), {}, {Stream(3, "<< /N 4 >>", "")}},
        {"icc Range decodes against its ranges", "[/ICCBased 3 0 R]", Image(1, 1, 8, Bytes({51})), {{0, 50}},
         pfGray8bit, Bytes({26}), {}, {Stream(3, "<< /N 1 /Range [0 100] >>", "")}},
        {"pattern base", "[/Pattern /DeviceGray]", Image(1, 1, 8, Bytes({9})), {}, pfGray8bit, Bytes({9})},
        {"calrgb keeps the samples", "[/CalRGB << " + d65 + " >>]", Image(1, 1, 8, Bytes({1, 2, 3})), {}, pfArgb24bpp,
         Bytes({1, 2, 3})},
        // Gray level 0.5 paints 0.7607 * 255 = 193.98 -> 194; 1 bit paints 0.0 and 1.0.
        {"calgray 8 bit", "[/CalGray << " + d65 + " >>]", Image(2, 1, 8, Bytes({0, 255})), {}, pfArgb24bpp,
         Bytes({0, 0, 0, 255, 255, 255})},
        {"calgray 1 bit", "[/CalGray << " + d65 + " >>]", Image(2, 1, 1, Bytes({0x40})), {}, pfArgb24bpp,
         Bytes({0, 0, 0, 255, 255, 255})},
        // L byte 255 is L* 100 (white), L byte 0 is black; a and b bytes 128 are 0 in [-128 127].
        {"lab", "[/Lab << " + d65 + " /Range [-128 127 -128 127] >>]",
         Image(2, 1, 8, Bytes({255, 128, 128, 0, 128, 128})), {}, pfArgb24bpp, Bytes({255, 255, 255, 0, 0, 0})},
    });

    TPDFPtr<TPDFCustomColorSpace> calGray = ParseColorSpace("[/CalGray << " + d65 + " >>]");
    TPDFColorSpaceTransformResult half = calGray->Transform(Image(1, 1, 8, Bytes({128})), {});
    // 128/255 = 0.50196: 116 * 0.50196^(1/3) - 16 = 76.17 -> 0.7617 * 255 = 194.2.
    EXPECT_EQ(half.Data, Bytes({194, 194, 194}));
}

TEST(ColorConversionImage, UnconvertibleImagesAreInvalid)
{
    struct TCase {
        std::string Space;
        TPDFImageInfo Info;
        std::vector<TTestObject> Objects = {};
    };
    // The accepted sample sizes depend on the space: 4 bits work for DeviceRGB but not for
    // DeviceCMYK or Separation, and 16 bits work for DeviceGray but not for Indexed. In the
    // largest case each side still fits a 32-bit int, but the pixel count is 4 * 10^18, and three
    // bytes for each would overflow a signed 64-bit number.
    const std::vector<TCase> cases = {
        {"/DeviceGray", Image(1, 1, 3, Bytes({0}))},
        {"/DeviceRGB", Image(1, 1, 5, Bytes({0, 0}))},
        {"/DeviceCMYK", Image(1, 1, 4, Bytes({0, 0}))},
        {"[/Indexed /DeviceRGB 0 <000000>]", Image(1, 1, 16, Bytes({0, 0}))},
        {std::string("[/Separation /S /DeviceCMYK ") + CmykTint + "]", Image(1, 1, 4, Bytes({0}))},
        {"/DeviceRGB", Image(0, 5, 8, "")},
        {"/DeviceRGB", Image(-3, 5, 8, "")},
        // Far more pixels than any real image: refused before anything is allocated.
        {"/DeviceRGB", Image(2000000000, 2000000000, 8, Bytes({1, 2, 3}))},
        {"[/Indexed /DeviceRGB 0 <000000>]", Image(1 << 20, 1 << 20, 8, Bytes({0}))},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Space + " " + std::to_string(c.Info.BitsPerComponent));
        TPDFPtr<TPDFCustomColorSpace> space = ParseColorSpace(c.Space, c.Objects);
        // The space itself must parse, so that the refusal checked next can only come from the
        // image.
        ASSERT_TRUE(space);
        EXPECT_TRUE(space->Transform(c.Info, {}).IsInvalid);
    }
}

TEST(ColorConversionImage, DefaultDecodeArrays)
{
    struct TCase {
        std::string Space;
        int BitsPerComponent;
        std::vector<TPDFRange> Expected;
        std::vector<TTestObject> Objects = {};
    };
    // For an Indexed space the upper end depends on the sample size, 2^4 - 1 = 15 for 4 bits,
    // because a sample is used as an index and not scaled to 0..1. Lab puts 0 to 100 for L* before
    // the two pairs of its Range, and ICCBased takes its Range as it stands.
    const std::vector<TCase> cases = {
        {"/DeviceRGB", 8, {{0, 1}, {0, 1}, {0, 1}}},
        {"[/Indexed /DeviceRGB 0 <000000>]", 4, {{0, 15}}},
        {"[/Lab << /WhitePoint [1 1 1] /Range [-128 127 -50 50] >>]", 8, {{0, 100}, {-128, 127}, {-50, 50}}},
        {"[/ICCBased 3 0 R]", 8, {{0, 100}, {-1, 1}}, {Stream(3, "<< /N 2 /Range [0 100 -1 1] >>", "")}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Space);
        TPDFPtr<TPDFCustomColorSpace> space = ParseColorSpace(c.Space, c.Objects);
        ASSERT_TRUE(space);
        std::vector<TPDFRange> ranges = space->CreateDefaultDecodeArray(c.BitsPerComponent);
        // The sizes must agree before the loop reads Expected by the index of ranges.
        ASSERT_EQ(ranges.size(), c.Expected.size());
        for (size_t i = 0; i < ranges.size(); ++i)
            EXPECT_TRUE(ranges[i].IsSame(c.Expected[i])) << i;
        // A Decode array equal to the default changes nothing, so it must not ask for decoding.
        EXPECT_FALSE(space->NeedDataDecoding(c.Expected, c.BitsPerComponent));
    }
}

} // namespace
} // namespace quillan
