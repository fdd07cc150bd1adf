/*
 * Renders small hand-written PDF pages and probes single pixels to check how shadings, shading
 * patterns and tiling patterns are painted. Each test puts a content stream and a shading or
 * pattern dictionary into a page layout, which is turned into a file, loaded and drawn to a bitmap
 * at one pixel a point. The probes are given in user space and compared, within a small tolerance,
 * with colours worked out from the geometry. Mesh shadings get their vertex data packed byte by
 * byte to match the bit widths their dictionaries declare. The last test feeds in malformed input
 * and expects the page to stay white.
 */
#include "pdf/content/PageTestFile.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// A 200 × 200 point page drawn at 72 dpi: user point (x, y) is the pixel (x, 200 - y).
struct TShadedPage {
    // Loaded before the page is drawn and kept as long as the bitmap, so a test may go on using
    // either.
    TPDFDocument Document;
    std::shared_ptr<TCanvasBitmap> Bitmap;

    explicit TShadedPage(const TTestPage& layout)
    {
        Document.Load(MakeFile(layout));
        Bitmap = PDFRenderPage(*Document.GetPages()->GetPage(0), 72);
    }
    // The pixel whose centre is nearest the user-space point.
    TCanvasColor AtUser(double x, double y) const
    {
        // Row 0 is the top of the page: y = 100.5 gives floor(99.5) = 99, the row that covers y
        // from 100 to 101. Probes end in .5 to sit on a pixel centre; a whole y lies on the border
        // of two rows and gets the lower one on the page.
        return Bitmap->GetPixel(static_cast<int>(std::floor(x)), static_cast<int>(std::floor(200 - y)));
    }
};

::testing::AssertionResult Near(TCanvasColor actual, TCanvasColor expected, int tolerance = 2)
{
    if (std::abs(actual.R - expected.R) <= tolerance && std::abs(actual.G - expected.G) <= tolerance &&
        std::abs(actual.B - expected.B) <= tolerance && std::abs(actual.A - expected.A) <= tolerance)
        return ::testing::AssertionSuccess();
    // The casts to int make the channels print as numbers; a byte would be streamed as a
    // character.
    return ::testing::AssertionFailure() << "got ARGB(" << int(actual.A) << ", " << int(actual.R) << ", " << int(actual.G)
                                         << ", " << int(actual.B) << "), expected (" << int(expected.A) << ", "
                                         << int(expected.R) << ", " << int(expected.G) << ", " << int(expected.B) << ")";
}

// The fields are in the order alpha, red, green, blue.
constexpr TCanvasColor White{255, 255, 255, 255};
constexpr TCanvasColor Red{255, 255, 0, 0};
constexpr TCanvasColor Blue{255, 0, 0, 255};

// Red to blue in RGB over t in 0…1.
const char* const RedToBlue = "<</FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1>>";

// The colour of t between red and blue, as the table of the painter rounds it.
TCanvasColor RedBlueAt(double t)
{
    // For t = 0.105 this is red 228 and blue 27. t must lie in 0…1, since a value outside it would
    // not fit a byte.
    return {255, static_cast<std::uint8_t>(std::lround((1 - t) * 255)), 0, static_cast<std::uint8_t>(std::lround(t * 255))};
}

// Big-endian fields for mesh data.
void Put(std::string& data, std::uint32_t value, int bytes)
{
    // The most significant byte goes first, and bits above the given number of bytes are dropped:
    // 0xFF0000 in 3 bytes becomes FF 00 00.
    for (int i = bytes - 1; i >= 0; --i)
        data += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A coordinate of 0…200 as a 16-bit field under Decode [0 200].
std::uint32_t Coordinate(double value)
{
    // 0 maps to 0 and 200 to 65535, the two ends of the Decode range; 50 gives 16383.75, stored as
    // 16384, which is off by less than a hundredth of a point.
    return static_cast<std::uint32_t>(std::lround(value / 200 * 65535));
}

// The shading is object 10 and is reachable in two ways: as /Sh for the sh operator, and through
// the pattern /P that wraps it. The content decides which of them is used.
TTestPage ShadingPage(const std::string& content, const std::string& shading)
{
    TTestPage layout(content, "<</Shading <</Sh 10 0 R>> /Pattern <</P 11 0 R>>>>");
    layout.Objects = {{10, shading}, {11, "<</PatternType 2 /Shading 10 0 R>>"}};
    return layout;
}

// Within the axis t is (x - 50) / 100, so x = 60.5 gives 0.105. Outside it a side is painted with
// its end colour only if its own Extend flag is set, which is why the mixed pairs probe the two
// sides apart.
TEST(ShadingRendering, AxialShadingWithAndWithoutExtend)
{
    // The axis runs from x = 50 to x = 150; the probes sit at pixel centres.
    struct TCase {
        const char* Extend;
        double X;
        TCanvasColor Expected;
    } cases[] = {
        {"[false false]", 20.5, White}, {"[false false]", 180.5, White}, {"[false false]", 60.5, RedBlueAt(0.105)},
        {"[false false]", 140.5, RedBlueAt(0.905)}, {"[true true]", 20.5, Red}, {"[true true]", 180.5, Blue},
        {"[true false]", 20.5, Red}, {"[true false]", 180.5, White}, {"[false true]", 20.5, White},
    };
    for (const TCase& c : cases) {
        TShadedPage page(ShadingPage("/Sh sh", std::string("<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [50 0 150 0] "
                                                           "/Extend ") +
                                                   c.Extend + " /Function " + RedToBlue + ">>"));
        EXPECT_TRUE(Near(page.AtUser(c.X, 100.5), c.Expected)) << c.Extend << " at x = " << c.X;
    }
}

// The probe at x = 170.5 is about 70.5 from the centre, beyond the outer radius of 50. It stays
// white unless the second Extend flag carries the last colour outwards.
TEST(ShadingRendering, RadialShadingWithAndWithoutExtend)
{
    // Concentric circles about (100, 100), radius 0 to 50: t is the distance over 50.
    struct TCase {
        const char* Extend;
        double X;
        double Y;
        TCanvasColor Expected;
    } cases[] = {
        {"[false false]", 124.5, 100.5, RedBlueAt(std::hypot(24.5, 0.5) / 50)},
        {"[false false]", 100.5, 140.5, RedBlueAt(std::hypot(0.5, 40.5) / 50)},
        {"[false false]", 170.5, 100.5, White},
        {"[false true]", 170.5, 100.5, Blue},
    };
    for (const TCase& c : cases) {
        TShadedPage page(ShadingPage("/Sh sh", std::string("<</ShadingType 3 /ColorSpace /DeviceRGB "
                                                           "/Coords [100 100 0 100 100 50] /Extend ") +
                                                   c.Extend + " /Function " + RedToBlue + ">>"));
        EXPECT_TRUE(Near(page.AtUser(c.X, c.Y), c.Expected)) << c.Extend << " at " << c.X << ", " << c.Y;
    }
}

// At t the circle has its centre at (100, 50 + 50t) and the radius 50t, so all the circles touch
// at (100, 50) and the squared term of the equation for t all but vanishes. What is left is nearly
// linear, with a single useful root.
TEST(ShadingRendering, AStartingPointOnTheEndingCircleHasOneRoot)
{
    // The point (100, 50) on the circle about (100, 100) of radius 50, written as a file
    // rounds it; with both extends, the side beyond the point stays unpainted.
    const std::string shading = std::string("<</ShadingType 3 /ColorSpace /DeviceRGB /Coords [100 50.00003 0 100 100 50] "
                                            "/Extend [true true] /Function ") +
                                RedToBlue + ">>";
    TShadedPage page(ShadingPage("/Sh sh", shading));
    EXPECT_TRUE(Near(page.AtUser(100.5, 30.5), White));
    // On the vertical through the common point a circle reaches up to y = 50 + 100t, so y = 60.5
    // is met at t = 0.105. By the same rule y = 190.5 needs t of about 1.4, in the extended blue,
    // and y = 30.5 a negative t, where the radius would be negative.
    EXPECT_TRUE(Near(page.AtUser(100.5, 60.5), RedBlueAt(0.105)));
    EXPECT_TRUE(Near(page.AtUser(100.5, 190.5), Blue));
}

TEST(ShadingRendering, ShadingPatternFillsWithBackgroundAndShShadesTheClipOnly)
{
    // There is no /Extend, so it takes its default of false on both sides and the strips left of x
    // = 50 and right of x = 150 belong to no part of the gradient. Only the background can colour
    // them.
    const std::string shading = std::string("<</ShadingType 2 /ColorSpace /DeviceRGB /Coords [50 0 150 0] "
                                            "/Background [0 1 0] /Function ") +
                                RedToBlue + ">>";
    // The pattern fills the path: its background covers what the gradient leaves.
    TShadedPage filled(ShadingPage("/Pattern cs /P scn 0 0 200 100 re f", shading));
    EXPECT_TRUE(Near(filled.AtUser(20.5, 50.5), {255, 0, 255, 0}));
    EXPECT_TRUE(Near(filled.AtUser(100.5, 50.5), RedBlueAt(0.505)));
    EXPECT_TRUE(Near(filled.AtUser(100.5, 150.5), White)) << "outside the path";

    // sh ignores the background and paints only within the clip.
    TShadedPage shaded(ShadingPage("0 0 200 100 re W n /Sh sh", shading));
    EXPECT_TRUE(Near(shaded.AtUser(20.5, 50.5), White));
    EXPECT_TRUE(Near(shaded.AtUser(100.5, 50.5), RedBlueAt(0.505)));
    EXPECT_TRUE(Near(shaded.AtUser(100.5, 150.5), White));

    // The BBox clips both.
    TShadedPage boxed(ShadingPage("/Sh sh", shading.substr(0, shading.size() - 2) + " /BBox [0 0 100 200]>>"));
    EXPECT_TRUE(Near(boxed.AtUser(90.5, 50.5), RedBlueAt(0.405)));
    EXPECT_TRUE(Near(boxed.AtUser(110.5, 50.5), White));
}

TEST(ShadingRendering, FunctionBasedShadingCoversItsDomainOnly)
{
    // The domain's unit square is placed on (50, 50)…(150, 150); its grey is the first input.
    TTestPage layout("/Sh sh", "<</Shading <</Sh 10 0 R>>>>");
    // With no /Domain the inputs run over 0…1 each, and the matrix takes (0, 0) to (50, 50) and
    // (1, 1) to (150, 150).
    layout.Objects = {{10, "<</ShadingType 1 /ColorSpace /DeviceGray /Matrix [100 0 0 100 50 50] /Function 11 0 R>>"}};
    // The second input is on top of the stack, so pop leaves the first one as the grey.
    layout.Streams = {{11, "<</FunctionType 4 /Domain [0 1 0 1] /Range [0 1]>>", "{ pop }"}};
    TShadedPage page(layout);
    for (double x : {60.5, 100.5, 140.5}) {
        // x = 60.5 maps back to the input 0.105 and so to grey 27. The two white probes below map
        // back to -0.095 across and 1.105 up, just outside the domain.
        const auto grey = static_cast<std::uint8_t>(std::lround((x - 50) / 100 * 255));
        EXPECT_TRUE(Near(page.AtUser(x, 100.5), {255, grey, grey, grey})) << x;
    }
    EXPECT_TRUE(Near(page.AtUser(40.5, 100.5), White));
    EXPECT_TRUE(Near(page.AtUser(100.5, 160.5), White));
}

TEST(ShadingRendering, TriangleMeshInterpolatesVertexColours)
{
    // One triangle: (0, 0) red, (200, 0) green, (0, 200) blue; at (x, y) the weights are
    // 1 - (x + y) / 200, x / 200 and y / 200.
    std::string data;
    // Each row is x, y and then red, green and blue in 0…1.
    const double vertices[3][5] = {{0, 0, 1, 0, 0}, {200, 0, 0, 1, 0}, {0, 200, 0, 0, 1}};
    for (const auto& v : vertices) {
        // Flag 0 starts a new triangle. A vertex is 1 flag byte, 2 + 2 coordinate bytes and 3
        // colour bytes; the order and the widths must match the BitsPer entries of the dictionary
        // below, or the later fields are read out of place.
        Put(data, 0, 1);
        Put(data, Coordinate(v[0]), 2);
        Put(data, Coordinate(v[1]), 2);
        for (int c = 2; c < 5; ++c)
            Put(data, static_cast<std::uint32_t>(v[c] * 255), 1);
    }
    TTestPage layout("/Sh sh", "<</Shading <</Sh 10 0 R>>>>");
    layout.Streams = {{10, "<</ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                           "/BitsPerFlag 8 /Decode [0 200 0 200 0 1 0 1 0 1]>>",
                       data}};
    TShadedPage page(layout);
    // At (50.5, 50.5) green and blue weigh 0.2525 each and red 0.495, which gives (126, 64, 64).
    // Only points inside the triangle may be passed, since r turns negative past the hypotenuse.
    auto expected = [](double x, double y) {
        const double g = x / 200, b = y / 200, r = 1 - g - b;
        return TCanvasColor{255, static_cast<std::uint8_t>(std::lround(r * 255)),
                            static_cast<std::uint8_t>(std::lround(g * 255)), static_cast<std::uint8_t>(std::lround(b * 255))};
    };
    for (auto [x, y] : {std::pair{50.5, 50.5}, std::pair{10.5, 150.5}, std::pair{120.5, 30.5}})
        EXPECT_TRUE(Near(page.AtUser(x, y), expected(x, y))) << x << ", " << y;
    EXPECT_TRUE(Near(page.AtUser(150.5, 150.5), White)) << "beyond the hypotenuse";

    // The same triangle with t at the vertices (0, 1, 0) mapped through a function.
    std::string tData;
    // The rows are x, y and t. Only the vertex at (200, 0) has t = 1, so t is x / 200 anywhere in
    // the triangle.
    const double tVertices[3][3] = {{0, 0, 0}, {200, 0, 1}, {0, 200, 0}};
    for (const auto& v : tVertices) {
        Put(tData, 0, 1);
        Put(tData, Coordinate(v[0]), 2);
        Put(tData, Coordinate(v[1]), 2);
        Put(tData, static_cast<std::uint32_t>(v[2] * 65535), 2);
    }
    // With a /Function the vertex carries the single value t instead of three colour components,
    // so Decode has one pair after the coordinates. The 16 bits a component match the 2-byte t
    // written above.
    layout.Streams = {{10, std::string("<</ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 16 "
                                       "/BitsPerFlag 8 /Decode [0 200 0 200 0 1] /Function ") +
                               RedToBlue + ">>",
                       tData}};
    TShadedPage withFunction(layout);
    EXPECT_TRUE(Near(withFunction.AtUser(50.5, 50.5), RedBlueAt(50.5 / 200)));
}

TEST(ShadingRendering, CoonsPatchInterpolatesCornerColours)
{
    // A square patch with straight edges: point (i, j) of its grid lies at (200 j / 3, 200 i / 3),
    // so u runs up the page and v across it. Corners: (0, 0) red, (200, 0) green, (200, 200)
    // blue, (0, 200) black.
    const int order[12][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {3, 0}, {2, 0}, {1, 0}};
    std::string data;
    Put(data, 0, 1);
    for (const auto& p : order) {
        // j is the horizontal index, so p[1] is written first as x. The third points land at 66.67
        // and 133.33, stored as 21845 and 43690.
        Put(data, Coordinate(200.0 * p[1] / 3), 2);
        Put(data, Coordinate(200.0 * p[0] / 3), 2);
    }
    for (std::uint32_t color : {0xFF0000u, 0x00FF00u, 0x0000FFu, 0x000000u})
        Put(data, color, 3);
    TTestPage layout("/Sh sh", "<</Shading <</Sh 10 0 R>>>>");
    layout.Streams = {{10, "<</ShadingType 6 /ColorSpace /DeviceRGB /BitsPerCoordinate 16 /BitsPerComponent 8 "
                           "/BitsPerFlag 8 /Decode [0 200 0 200 0 1 0 1 0 1]>>",
                       data}};
    TShadedPage page(layout);
    // The black corner has the weight u (1 - v) and adds nothing to a channel, so it needs no
    // term. At (50.5, 150.5), with v = 0.2525 and u = 0.7525, the colour is (47, 16, 48).
    auto expected = [](double x, double y) {
        const double v = x / 200, u = y / 200;
        const double red = (1 - u) * (1 - v), green = (1 - u) * v, blue = u * v;
        return TCanvasColor{255, static_cast<std::uint8_t>(std::lround(red * 255)),
                            static_cast<std::uint8_t>(std::lround(green * 255)), static_cast<std::uint8_t>(std::lround(blue * 255))};
    };
    for (auto [x, y] : {std::pair{50.5, 150.5}, std::pair{150.5, 50.5}, std::pair{100.5, 100.5}})
        EXPECT_TRUE(Near(page.AtUser(x, y), expected(x, y), 3)) << x << ", " << y;
}

// The cell is the content of pattern stream 10. /CS0 gives patterns an underlying RGB space, which
// an uncoloured pattern needs to take its colour from; the coloured ones use plain /Pattern.
TTestPage TilingPage(const std::string& content, const std::string& pattern, const std::string& cell)
{
    TTestPage layout(content, "<</Pattern <</P 10 0 R>> /ColorSpace <</CS0 [/Pattern /DeviceRGB]>>>>");
    layout.Streams = {{10, "<</PatternType 1 /TilingType 1 " + pattern + ">>", cell}};
    return layout;
}

// Without a matrix a point is red if both coordinates modulo 20 are below 10: (105, 145) leaves
// (5, 5), while (115, 145) leaves 15 across. With the matrix the grid moves right by 5, so x = 103
// becomes 98 and leaves 18, white, where the unmoved grid would have been red.
TEST(ShadingRendering, TilingPatternRepeatsWithItsStepAndPhase)
{
    // A red 10 × 10 square in a 20 × 20 step, filled over a small area (tile by tile) and over
    // the page (a repeated cell); the pattern matrix moves the phase.
    struct TCase {
        const char* Area;
        const char* Matrix;
        double X;
        double Y;
        bool Red;
    } cases[] = {
        {"0 0 30 30", "", 5, 5, true},        {"0 0 30 30", "", 15, 5, false},
        {"0 0 30 30", "", 25, 25, true},      {"0 0 200 200", "", 105, 145, true},
        {"0 0 200 200", "", 115, 145, false}, {"0 0 200 200", "", 105, 155, false},
        {"0 0 200 200", "/Matrix [1 0 0 1 5 0]", 107, 145, true},
        {"0 0 200 200", "/Matrix [1 0 0 1 5 0]", 103, 145, false},
    };
    for (const TCase& c : cases) {
        TShadedPage page(TilingPage(std::string("/Pattern cs /P scn ") + c.Area + " re f",
                                    std::string("/PaintType 1 /BBox [0 0 10 10] /XStep 20 /YStep 20 /Resources <<>> ") +
                                        c.Matrix,
                                    "1 0 0 rg 0 0 10 10 re f"));
        // c.Red is the case's flag, while the bare Red is the colour constant.
        EXPECT_TRUE(Near(page.AtUser(c.X + 0.5, c.Y + 0.5), c.Red ? Red : White))
            << c.Area << " " << c.Matrix << " at " << c.X << ", " << c.Y;
    }

    // Steps smaller than the box: each cell shows what its neighbours' boxes reach into it.
    // The bar at x = 15…20 of every box repeats every 10 points, at 5…10 within each step.
    for (const char* area : {"0 0 30 30", "0 0 200 200"}) {
        TShadedPage page(TilingPage(std::string("/Pattern cs /P scn ") + area + " re f",
                                    "/PaintType 1 /BBox [0 0 20 20] /XStep 10 /YStep 10 /Resources <<>>",
                                    "1 0 0 rg 15 0 5 20 re f"));
        // In the corner this pixel is reached only by the tile that starts at x = -10, whose bar
        // lies at 5…10. Tiles that begin outside the filled area therefore have to be drawn too.
        EXPECT_TRUE(Near(page.AtUser(7.5, 15.5), Red)) << area;
        EXPECT_TRUE(Near(page.AtUser(12.5, 15.5), White)) << area;
        EXPECT_TRUE(Near(page.AtUser(27.5, 25.5), Red)) << area;
    }
}

TEST(ShadingRendering, UncolouredPatternTakesTheFillColour)
{
    // The colour set inside the cell does not count: the one given with the pattern does.
    for (const char* area : {"0 0 30 30", "0 0 200 200"}) {
        // scn takes the colour components first and the pattern name last, here blue in the RGB
        // space beneath /CS0.
        TShadedPage page(TilingPage(std::string("/CS0 cs 0 0 1 /P scn ") + area + " re f",
                                    "/PaintType 2 /BBox [0 0 10 10] /XStep 20 /YStep 20 /Resources <<>>",
                                    "1 0 0 rg 0 0 10 10 re f"));
        EXPECT_TRUE(Near(page.AtUser(5.5, 5.5), Blue)) << area;
        EXPECT_TRUE(Near(page.AtUser(15.5, 5.5), White)) << area;
    }
}

TEST(ShadingRendering, PatternsFillTextAndStrokes)
{
    // The box is as large as the step, so the tiles leave no gaps and the pattern acts as solid
    // red. Any probe inside a shape can then expect red, wherever the tile borders fall.
    const std::string solidRed = "/PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Resources <<>>";
    TTestPage text = TilingPage("/Pattern cs /P scn BT /F1 120 Tf 40 40 Td (I) Tj ET", solidRed, "1 0 0 rg 0 0 10 10 re f");
    // This replaces the whole resource dictionary, so /P has to be listed again next to the font.
    // The pattern stream itself stays in the layout.
    text.Resources = "<</Pattern <</P 10 0 R>> /Font <</F1 11 0 R>>>>";
    text.Objects = {{11, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}};
    TShadedPage textPage(text);
    int red = 0, dark = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x) {
            const TCanvasColor c = textPage.Bitmap->GetPixel(x, y);
            // Red blended with white at a glyph's edge keeps its red channel at full and only
            // raises green and blue. Edge pixels may thus miss the red count but cannot enter the
            // dark one, which black text would.
            red += c.R > 200 && c.G < 60 && c.B < 60;
            dark += c.R < 100;
        }
    EXPECT_GT(red, 300) << "the glyph is painted with the pattern";
    EXPECT_EQ(dark, 0) << "and not in black";

    // The capital operators set the stroke colour. The line is 10 wide about y = 100, so it covers
    // 95…105, and its butt end leaves everything left of x = 20 white.
    TShadedPage stroke(TilingPage("/Pattern CS /P SCN 10 w 20 100 m 180 100 l S", solidRed, "1 0 0 rg 0 0 10 10 re f"));
    EXPECT_TRUE(Near(stroke.AtUser(100.5, 100.5), Red));
    EXPECT_TRUE(Near(stroke.AtUser(100.5, 110.5), White));
    EXPECT_TRUE(Near(stroke.AtUser(10.5, 100.5), White));
}

TEST(ShadingRendering, PatternsPaintThroughImageMasks)
{
    // The cell is red on its left half and blue on its right; a one-pixel mask stretched
    // over the middle of the page lets each half through where it lies.
    TTestPage layout("/Pattern cs /P scn q 100 0 0 100 50 50 cm /M Do Q",
                     "<</Pattern <</P 10 0 R>> /XObject <</M 11 0 R>>>>");
    // The cell is as large as the page, so a single tile covers it and the red and blue halves
    // meet at x = 100. In an image mask a sample of 0 marks a painted spot by default, so the one
    // zero byte opens the whole square from 50 to 150.
    layout.Streams = {{10, "<</PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 200 200] /XStep 200 /YStep 200 "
                           "/Resources <<>>>>",
                       "1 0 0 rg 0 0 100 200 re f 0 0 1 rg 100 0 100 200 re f"},
                      {11, "<</Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true /BitsPerComponent 1>>",
                       std::string(1, '\0')}};
    TShadedPage page(layout);
    EXPECT_TRUE(Near(page.AtUser(75.5, 100.5), Red));
    EXPECT_TRUE(Near(page.AtUser(125.5, 100.5), Blue));
    EXPECT_TRUE(Near(page.AtUser(25.5, 100.5), White));
}

TEST(ShadingRendering, BadShadingsAndPatternsPaintNothing)
{
    struct TCase {
        const char* Name;
        TTestPage Layout;
    };
    // Paints the same dictionary twice, by sh and as a pattern fill, so that a bad shading must
    // leave the page white by both routes.
    auto shading = [](const std::string& dictionary) { return ShadingPage("/Sh sh /Pattern cs /P scn 0 0 200 200 re f", dictionary); };
    auto mesh = [](const std::string& dictionary, const std::string& data) {
        TTestPage layout("/Sh sh", "<</Shading <</Sh 10 0 R>>>>");
        layout.Streams = {{10, dictionary, data}};
        return layout;
    };
    const std::string rgb = "/ColorSpace /DeviceRGB ";
    // The flag and one 16-bit coordinate, 3 bytes in all, where a full vertex of this mesh takes
    // 8; the data ends inside the first vertex.
    std::string oneVertex;
    Put(oneVertex, 0, 1);
    Put(oneVertex, 100, 2);
    // Each entry breaks one thing: geometry that collapses to a point, a function that is absent
    // or takes the wrong number of inputs, field widths or ranges that do not fit the mesh type,
    // or a tile grid without a usable size. The absurd row claims two billion vertices against 64
    // bytes of data, the tiny step would need some 200 million tiles across the page, and the last
    // cell names its own pattern as a resource.
    const TCase cases[] = {
        {"axis of no length", shading("<</ShadingType 2 " + rgb + "/Coords [50 50 50 50] /Extend [true true] /Function " + RedToBlue + ">>")},
        {"radii of nothing", shading("<</ShadingType 3 " + rgb + "/Coords [9 9 0 9 9 0] /Extend [true true] /Function " + RedToBlue + ">>")},
        {"no function", shading("<</ShadingType 2 " + rgb + "/Coords [0 0 200 0] /Extend [true true]>>")},
        {"not a function", shading("<</ShadingType 2 " + rgb + "/Coords [0 0 200 0] /Extend [true true] /Function 5>>")},
        {"function of two inputs", shading("<</ShadingType 2 " + rgb + "/Coords [0 0 200 0] /Extend [true true] /Function "
                                           "<</FunctionType 2 /Domain [0 1 0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1>>>>")},
        {"odd domain", shading("<</ShadingType 2 " + rgb + "/Domain [0] /Coords [0 0 200 0] /Function " + RedToBlue + ">>")},
        {"unknown type", shading("<</ShadingType 9 " + rgb + "/Function " + RedToBlue + ">>")},
        {"no colour space", shading(std::string("<</ShadingType 2 /Coords [0 0 200 0] /Function ") + RedToBlue + ">>")},
        {"truncated mesh", mesh("<</ShadingType 4 " + rgb + "/BitsPerCoordinate 16 /BitsPerComponent 8 /BitsPerFlag 8 "
                                "/Decode [0 200 0 200 0 1 0 1 0 1]>>", oneVertex)},
        {"absurd row", mesh("<</ShadingType 5 " + rgb + "/BitsPerCoordinate 16 /BitsPerComponent 8 /VerticesPerRow 2000000000 "
                            "/Decode [0 200 0 200 0 1 0 1 0 1]>>", std::string(64, '\xFF'))},
        {"bad coordinate width", mesh("<</ShadingType 6 " + rgb + "/BitsPerCoordinate 7 /BitsPerComponent 8 /BitsPerFlag 8 "
                                      "/Decode [0 200 0 200 0 1 0 1 0 1]>>", std::string(200, '\x40'))},
        {"short decode", mesh("<</ShadingType 7 " + rgb + "/BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                              "/Decode [0 200 0 200]>>", std::string(200, '\x40'))},
        {"zero step", TilingPage("/Pattern cs /P scn 0 0 200 200 re f",
                                 "/PaintType 1 /BBox [0 0 10 10] /XStep 0 /YStep 20 /Resources <<>>", "0 0 10 10 re f")},
        {"tiny step", TilingPage("/Pattern cs /P scn 0 0 200 200 re f",
                                 "/PaintType 1 /BBox [0 0 10 10] /XStep 0.000001 /YStep 0.000001 /Resources <<>>", "0 0 10 10 re f")},
        {"empty box", TilingPage("/Pattern cs /P scn 0 0 200 200 re f",
                                 "/PaintType 1 /BBox [0 0 0 0] /XStep 10 /YStep 10 /Resources <<>>", "0 0 10 10 re f")},
        {"flat matrix", TilingPage("/Pattern cs /P scn 0 0 200 200 re f",
                                   "/PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 /Matrix [0 0 0 0 0 0] /Resources <<>>",
                                   "0 0 10 10 re f")},
        {"cell filled with itself", TilingPage("/Pattern cs /P scn 0 0 200 200 re f",
                                               "/PaintType 1 /BBox [0 0 10 10] /XStep 10 /YStep 10 "
                                               "/Resources <</Pattern <</P 10 0 R>>>>",
                                               "/Pattern cs /P scn 0 0 10 10 re f")},
    };
    for (const TCase& c : cases) {
        // Loading and drawing have to come to an end without an exception as well, since one
        // thrown here fails the test.
        TShadedPage page(c.Layout);
        EXPECT_TRUE(Near(page.AtUser(100.5, 100.5), White)) << c.Name;
    }

    // A huge step: the one tile that shows is drawn, crisp.
    TShadedPage huge(TilingPage("/Pattern cs /P scn 0 0 200 200 re f",
                                "/PaintType 1 /BBox [0 0 100 100] /XStep 10000000000.0 /YStep 10000000000.0 /Resources <<>>",
                                "1 0 0 rg 0 0 100 100 re f"));
    EXPECT_TRUE(Near(huge.AtUser(50.5, 50.5), Red));
    // This point is inside the filled path but outside the 100 × 100 box, and the next tile is ten
    // billion points away.
    EXPECT_TRUE(Near(huge.AtUser(150.5, 150.5), White));
}

} // namespace
} // namespace quillan
