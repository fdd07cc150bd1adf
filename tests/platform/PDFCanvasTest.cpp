/*
 * Draws through the cairo canvas onto small bitmaps and reads single pixels back to check fills,
 * strokes, clips, images, textures and transforms. A typical test has the factory put a canvas
 * over a bitmap, sets state such as smoothing, clip or transform, draws, and then probes that same
 * bitmap, which the canvas paints into. State has to be set before the drawing call that depends
 * on it. Other cases pass values that are not numbers, flat shapes or absurd sizes, and expect
 * either nothing painted or an ECanvasException, with the canvas still working afterwards. The
 * last tests cover the bitmap's memory layout, copying pixels and PNG output.
 */
#include "platform/PDFCairoCanvas.h"
#include "platform/PDFCanvas.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quillan {
namespace {

// The order is alpha, red, green, blue, each from 0 to 255 and not premultiplied, so opaque red is
// 255, 255, 0, 0.
constexpr TCanvasColor Transparent{0, 0, 0, 0};
constexpr TCanvasColor Red{255, 255, 0, 0};
constexpr TCanvasColor Green{255, 0, 255, 0};
constexpr TCanvasColor Blue{255, 0, 0, 255};
constexpr TCanvasColor White{255, 255, 255, 255};
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// One expected pixel, counted from the upper left corner of the bitmap. Pixel (x, y) covers the
// square from x to x + 1 and y to y + 1, so a shape ending at 12 has its last pixel at 11.
struct TProbe {
    int X;
    int Y;
    TCanvasColor Color;
};

std::shared_ptr<TCanvasBitmap> NewBitmap(int width, int height)
{
    return std::make_shared<TCanvasBitmap>(width, height);
}

// Compares exact colours without any tolerance, so tests that use it probe away from blended
// edges, or turn smoothing or interpolation off.
void ExpectPixels(const TCanvasBitmap& bitmap, const std::vector<TProbe>& probes)
{
    for (const TProbe& probe : probes)
        EXPECT_EQ(bitmap.GetPixel(probe.X, probe.Y).ToARGB(), probe.Color.ToARGB())
            << "at (" << probe.X << ", " << probe.Y << ")";
}

// A five-pointed star drawn in one stroke: its inner pentagon is wound twice.
TCanvasPath Star(TCanvasFillRule rule)
{
    TCanvasPath path(rule);
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 5; ++i) {
        // Starts at the top, since y grows downwards: the first point is (20, 2). A step of 4/5 pi
        // is 144 degrees, two corners of a pentagon at a time, so the edges cross and enclose the
        // centre twice. The second point is near (30.6, 34.6).
        double angle = -pi / 2 + i * 4 * pi / 5;
        TPointF point{float(20 + 18 * std::cos(angle)), float(20 + 18 * std::sin(angle))};
        if (i == 0)
            path.StartFigure(point);
        else
            path.LineTo(point);
    }
    path.CloseFigure();
    return path;
}

TCanvasPath Rectangle(double x, double y, double width, double height)
{
    TCanvasPath path;
    // The path wants left, top, right and bottom, so the size is added to the origin: 0, 4, 8, 4
    // becomes the rectangle from (0, 4) to (8, 8).
    path.AddRectangle({float(x), float(y), float(x + width), float(y + height)});
    return path;
}

// Red, green over blue, white.
std::shared_ptr<TCanvasBitmap> Quadrants()
{
    auto bitmap = NewBitmap(2, 2);
    bitmap->SetPixel(0, 0, Red);
    bitmap->SetPixel(1, 0, Green);
    bitmap->SetPixel(0, 1, Blue);
    bitmap->SetPixel(1, 1, White);
    return bitmap;
}

TEST(CanvasFill, FillRulesDifferInsideTheOverlap)
{
    const struct {
        // The centre has winding number 2. That is not zero, so Winding paints it, but it is even,
        // so Alternate leaves it empty. Pixel (19, 8) lies in the top point of the star, which is
        // wound once and painted under both rules.
        TCanvasFillRule Rule;
        TCanvasColor Centre;
    } cases[] = {{TCanvasFillRule::Winding, Red}, {TCanvasFillRule::Alternate, Transparent}};
    for (const auto& c : cases) {
        auto bitmap = NewBitmap(40, 40);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->SetSmoothing(false);
        canvas->FillPath(Star(c.Rule), TCanvasBrush::Solid(Red));
        ExpectPixels(*bitmap, {{20, 20, c.Centre}, {19, 8, Red}, {1, 1, Transparent}, {38, 38, Transparent}});
    }
}

TEST(CanvasFill, SmoothingControlsPartialCoverage)
{
    for (bool smoothing : {true, false}) {
        auto bitmap = NewBitmap(20, 20);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->SetSmoothing(smoothing);
        EXPECT_EQ(canvas->GetSmoothing(), smoothing);
        TCanvasPath triangle;
        triangle.StartFigure({0, 0});
        triangle.LineTo({20, 0});
        // The slanting edge from (20, 0) to (0, 13) cuts through pixels. With smoothing some of
        // them get an alpha between 0 and 255; without it a pixel is either fully painted or left
        // alone.
        triangle.LineTo({0, 13});
        triangle.CloseFigure();
        canvas->FillPath(triangle, TCanvasBrush::Solid(Red));
        bool partial = false;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                std::uint8_t alpha = bitmap->GetPixel(x, y).A;
                partial = partial || (alpha != 0 && alpha != 255);
            }
        EXPECT_EQ(partial, smoothing);
    }
}

TEST(CanvasStroke, WidthCapsAndDashes)
{
    auto pen = [](double width, TCanvasLineCap cap, std::vector<double> dashes = {}, double offset = 0) {
        TCanvasPen result;
        result.Brush = TCanvasBrush::Solid(Red);
        result.Width = width;
        result.Cap = cap;
        result.DashPattern = std::move(dashes);
        result.DashOffset = offset;
        return result;
    };
    const auto flat = TCanvasLineCap::Flat;
    const struct {
        const char* Name;
        TCanvasPen Pen;
        float FromX;
        float ToX;
        // A width of 4 around y = 5 covers rows 3 to 6, and a flat line from 10 to 30 covers
        // columns 10 to 29. Round and square caps add half the width, reaching columns 8 to 31,
        // but only the square one fills the corner (8, 3). Dashes count in pen widths: 2, 2 at
        // width 2 means 4 pixels on and 4 off, and offset 1 skips the first 2 pixels, giving on to
        // 2, off to 6, on to 10.
        std::vector<std::pair<int, int>> On;
        std::vector<std::pair<int, int>> Off;
    } cases[] = {
        {"width", pen(4, flat), 10, 30, {{20, 3}, {20, 6}, {10, 5}, {29, 5}}, {{20, 2}, {20, 7}, {9, 5}, {30, 5}}},
        {"round cap", pen(4, TCanvasLineCap::Round), 10, 30, {{8, 5}, {31, 5}}, {{7, 5}, {8, 3}, {32, 5}}},
        {"square cap", pen(4, TCanvasLineCap::Square), 10, 30, {{8, 5}, {8, 3}, {31, 6}}, {{7, 5}, {32, 5}}},
        {"dash", pen(2, flat, {2, 2}), 0, 40, {{1, 5}, {9, 4}, {17, 5}}, {{5, 5}, {13, 4}, {1, 6}}},
        {"dash offset", pen(2, flat, {2, 2}, 1), 0, 40, {{1, 5}, {7, 5}}, {{3, 5}, {11, 5}}},
        {"negative dash is solid", pen(2, flat, {2, -1}), 0, 40, {{5, 5}, {13, 5}}, {}},
        {"all-zero dash is solid", pen(2, flat, {0, 0}), 0, 40, {{5, 5}, {13, 5}}, {}},
        {"zero width", pen(0, flat), 0, 40, {}, {{20, 5}}},
        {"width not a number", pen(NaN, flat), 0, 40, {}, {{20, 5}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bitmap = NewBitmap(40, 10);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->SetSmoothing(false);
        canvas->DrawLine({c.FromX, 5}, {c.ToX, 5}, c.Pen);
        for (auto [x, y] : c.On)
            EXPECT_EQ(bitmap->GetPixel(x, y), Red) << "on at (" << x << ", " << y << ")";
        for (auto [x, y] : c.Off)
            EXPECT_EQ(bitmap->GetPixel(x, y), Transparent) << "off at (" << x << ", " << y << ")";
    }
}

TEST(CanvasStroke, JoinsShapeTheCorner)
{
    // A right angle at (20, 20) stroked 8 wide: the miter fills the outer corner square, the
    // bevel cuts it diagonally, the round join stays within 4 of the corner point.
    const struct {
        // The centre of pixel (23, 16) is 3.5 right of and above the corner point, about 4.9 away
        // and so outside the round join's radius of 4. For (22, 17) it is 2.5 each way, about 3.5
        // away and inside; but 2.5 + 2.5 is more than 4, so the bevel leaves it out.
        TCanvasLineJoin Join;
        TCanvasColor Corner;     // at (23, 16): only in the miter square
        TCanvasColor NearCorner; // at (22, 17): beyond the bevel, within the round join
    } cases[] = {{TCanvasLineJoin::Miter, Red, Red},
                 {TCanvasLineJoin::Bevel, Transparent, Transparent},
                 {TCanvasLineJoin::Round, Transparent, Red}};
    for (const auto& c : cases) {
        auto bitmap = NewBitmap(40, 40);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->SetSmoothing(false);
        // The miter limit keeps its default, which must allow a ratio of about 1.41, that of a
        // right angle, or the miter case would turn into a bevel.
        TCanvasPen pen;
        pen.Brush = TCanvasBrush::Solid(Red);
        pen.Width = 8;
        pen.Join = c.Join;
        TCanvasPath path;
        path.StartFigure({0, 20});
        path.LineTo({20, 20});
        path.LineTo({20, 40});
        canvas->StrokePath(path, pen);
        ExpectPixels(*bitmap, {{23, 16, c.Corner}, {22, 17, c.NearCorner}, {10, 20, Red}, {20, 30, Red}});
    }
}

TEST(CanvasClip, RegionsIntersectInDevicePixels)
{
    auto bitmap = NewBitmap(20, 20);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    canvas->SetSmoothing(false);
    // A new canvas has no clip region, and the bounds then fall back to the whole bitmap.
    EXPECT_TRUE(canvas->GetClip().IsInfinite());
    EXPECT_EQ(canvas->GetClipBounds(), (TRectF{0, 0, 20, 20}));

    TCanvasRegion region = TCanvasRegion::FromRect({0, 0, 12, 12});
    region.Intersect(TCanvasRegion::FromRect({8, 8, 20, 20}));
    // Clip regions ignore the world transform.
    canvas->TranslateWorldTransform(3, 3);
    // Set while the world is shifted by 3, yet the bounds stay 8 to 12, the overlap of the two
    // rectangles, and do not become 11 to 15. The right and lower edges are exclusive: pixel 11 is
    // painted and 12 is not.
    canvas->SetClip(region);
    EXPECT_FALSE(canvas->GetClip().IsInfinite());
    EXPECT_EQ(canvas->GetClipBounds(), (TRectF{8, 8, 12, 12}));
    canvas->ResetWorldTransform();
    canvas->FillPath(Rectangle(0, 0, 20, 20), TCanvasBrush::Solid(Red));
    ExpectPixels(*bitmap, {{8, 8, Red}, {11, 11, Red}, {7, 10, Transparent}, {12, 10, Transparent},
                           {5, 5, Transparent}, {15, 15, Transparent}});

    // The second fill reaches the pixels that the clip had kept clear, which shows that the old
    // region is really gone.
    canvas->ResetClip();
    EXPECT_EQ(canvas->GetClipBounds(), (TRectF{0, 0, 20, 20}));
    canvas->FillPath(Rectangle(0, 0, 20, 20), TCanvasBrush::Solid(Blue));
    ExpectPixels(*bitmap, {{5, 5, Blue}, {15, 15, Blue}});
}

TEST(CanvasClip, PathRegionFollowsItsFillRule)
{
    auto bitmap = NewBitmap(40, 40);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    canvas->SetSmoothing(false);
    canvas->SetClip(TCanvasRegion::FromPath(Star(TCanvasFillRule::Alternate)));
    // Clear obeys the clip too. With the Alternate rule the star's centre is outside the region,
    // so it stays transparent.
    canvas->Clear(Green);
    ExpectPixels(*bitmap, {{19, 8, Green}, {20, 20, Transparent}, {1, 1, Transparent}});
}

TEST(CanvasClip, DisjointRegionsClipEverything)
{
    auto bitmap = NewBitmap(20, 20);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    TCanvasRegion region = TCanvasRegion::FromRect({0, 0, 5, 5});
    region.Intersect(TCanvasRegion::FromRect({10, 10, 15, 15}));
    canvas->SetClip(region);
    // An empty clip has to stay different from no clip at all. If the two were mixed up, Clear
    // would paint the entire bitmap.
    EXPECT_EQ(canvas->GetClipBounds(), TRectF{});
    canvas->Clear(Red);
    ExpectPixels(*bitmap, {{2, 2, Transparent}, {12, 12, Transparent}});
}

TEST(CanvasClip, NestedClipsStayBounded)
{
    // Rectangles merge into one; other paths stop accumulating at the cap.
    TCanvasRegion rectangles = TCanvasRegion::FromRect({0, 0, 100, 100});
    TCanvasRegion paths;
    for (int i = 0; i < 2000; ++i) {
        // The left edge moves from 0 to 9 and starts over, so the common part of all the
        // rectangles is x from 9 to 100. The number of passes must be no less than MaxPaths, or
        // the star region would not reach its cap.
        rectangles.Intersect(TCanvasRegion::FromRect({float(i % 10), 0, float(i % 10) + 100, 100}));
        paths.Intersect(TCanvasRegion::FromPath(Star(TCanvasFillRule::Winding)));
    }
    ASSERT_EQ(rectangles.GetPaths().size(), 1u);
    EXPECT_EQ(paths.GetPaths().size(), TCanvasRegion::MaxPaths);

    auto bitmap = NewBitmap(20, 20);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    // Cuts the merged rectangle down to x 9 to 30 and y 0 to 10. Pixel (5, 5) then falls outside
    // on the left and (12, 15) below, which proves that merging kept the exact bounds.
    rectangles.Intersect(TCanvasRegion::FromRect({0, 0, 30, 10}));
    canvas->SetClip(rectangles);
    canvas->Clear(Red);
    ExpectPixels(*bitmap, {{12, 5, Red}, {5, 5, Transparent}, {12, 15, Transparent}});
}

TEST(CanvasClip, PaintingIsRestrictedToTheTarget)
{
    auto bitmap = NewBitmap(20, 20);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    canvas->BeginPaint({0, 0, 10, 20});
    EXPECT_EQ(canvas->GetClipBounds(), (TRectF{0, 0, 10, 20}));
    // The region reaches past the paint target, and only the shared part, x from 5 to 10, can be
    // painted. The clip cannot widen what BeginPaint allowed.
    canvas->SetClip(TCanvasRegion::FromRect({5, 0, 25, 20}));
    EXPECT_EQ(canvas->GetClipBounds(), (TRectF{5, 0, 10, 20}));
    canvas->Clear(Red);
    canvas->EndPaint();
    ExpectPixels(*bitmap, {{7, 5, Red}, {2, 5, Transparent}, {12, 5, Transparent}});
    // EndPaint drops the target and also the clip set during the paint; had that clip remained,
    // the bounds would start at 5.
    EXPECT_EQ(canvas->GetClipBounds(), (TRectF{0, 0, 20, 20}));
}

TEST(CanvasImage, NearestNeighbourIntoParallelograms)
{
    const struct {
        const char* Name;
        TPDFTransformationMatrix World;
        // The points receive the image's upper left, upper right and lower left corners, and the
        // fourth follows from the parallelogram. In "turned" the upper left goes to (20, 0) and
        // the lower left to (0, 0), a quarter turn clockwise, so blue shows at the upper left. The
        // expected colours are named by their place on the bitmap, not in the image.
        std::array<TPointF, 3> Destination;
        TCanvasColor UpperLeft, UpperRight, LowerLeft, LowerRight;
    } cases[] = {
        {"upright", {}, {{{0, 0}, {20, 0}, {0, 20}}}, Red, Green, Blue, White},
        {"mirrored", {}, {{{20, 0}, {0, 0}, {20, 20}}}, Green, Red, White, Blue},
        {"turned", {}, {{{20, 0}, {20, 20}, {0, 0}}}, Blue, Red, White, Green},
        {"through the world transform", TPDFTransformationMatrix(10, 0, 0, 10, 0, 0), {{{0, 0}, {2, 0}, {0, 2}}}, Red, Green, Blue,
         White},
    };
    auto image = Quadrants();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        auto bitmap = NewBitmap(20, 20);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->SetInterpolation(TCanvasInterpolation::NearestNeighbor);
        canvas->SetWorldTransform(c.World);
        canvas->DrawImage(*image, c.Destination);
        // Each image pixel grows to 10 by 10. The probes sit on both sides of the border between
        // columns and rows 9 and 10, where any interpolation other than nearest neighbour would
        // blend the colours.
        ExpectPixels(*bitmap, {{0, 0, c.UpperLeft}, {9, 9, c.UpperLeft}, {10, 0, c.UpperRight}, {19, 9, c.UpperRight},
                               {0, 10, c.LowerLeft}, {9, 19, c.LowerLeft}, {10, 10, c.LowerRight},
                               {19, 19, c.LowerRight}});
    }
}

TEST(CanvasImage, DrawnAtAnIntegerPosition)
{
    auto bitmap = NewBitmap(10, 10);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    // The image is a temporary that ends with this statement, so the canvas must have finished
    // reading its pixels when the call returns. One image pixel lands on one device pixel, and the
    // neighbours probed below must stay clear.
    canvas->DrawImage(*Quadrants(), 3, 4);
    ExpectPixels(*bitmap, {{3, 4, Red}, {4, 4, Green}, {3, 5, Blue}, {4, 5, White}, {2, 4, Transparent},
                           {5, 5, Transparent}, {3, 3, Transparent}});
}

TEST(CanvasImage, AlphaFactorScalesCoverage)
{
    const struct {
        double Alpha;
        // The factor is limited to 0 to 1, and a value that is not a number counts as 0. A factor
        // of 0.5 gives 127.5 and 0.25 gives 63.75, hence the tolerance of 1 in the comparison.
        int ExpectedAlpha;
    } cases[] = {{1, 255}, {0.5, 128}, {0.25, 64}, {0, 0}, {-1, 0}, {2, 255}, {NaN, 0}};
    auto red = NewBitmap(1, 1);
    red->SetPixel(0, 0, Red);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Alpha);
        auto bitmap = NewBitmap(10, 10);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->DrawImage(*red, {{{0, 0}, {10, 0}, {0, 10}}}, c.Alpha);
        TCanvasColor pixel = bitmap->GetPixel(5, 5);
        EXPECT_NEAR(pixel.A, c.ExpectedAlpha, 1);
        // A fully transparent pixel keeps no colour, so red is checked only where something was
        // drawn. It reads near 255 even at half coverage, because GetPixel undoes the
        // premultiplication; the rounding in that accounts for the tolerance of 2.
        if (c.ExpectedAlpha > 0) {
            EXPECT_NEAR(pixel.R, 255, 2);
            EXPECT_EQ(pixel.G, 0);
        }
    }
}

TEST(CanvasImage, FlatOrUnplaceableDestinationsDrawNothing)
{
    const struct {
        std::array<TPointF, 3> Destination;
        // SetWorldTransform has to accept these matrices, since it is DrawImage that must refuse
        // to draw. The first squashes a height of 10 to almost nothing; the second row has its
        // three points on one line.
        TPDFTransformationMatrix World;
    } cases[] = {
        {{{{0, 0}, {10, 0}, {0, 10}}}, TPDFTransformationMatrix(1, 0, 0, 1e-12, 0, 0)},
        {{{{0, 0}, {10, 0}, {20, 0}}}, {}},
        {{{{NaN, 0}, {10, 0}, {0, 10}}}, {}},
        {{{{0, 0}, {std::numeric_limits<float>::infinity(), 0}, {0, 10}}}, {}},
        // Corners far beyond any device, where cairo's fixed-point coordinates wrap: drawn,
        // the image would leave the surface itself in error.
        {{{{0, 0}, {1, 0}, {0, 1}}}, TPDFTransformationMatrix(64, -1.7e9, 0, 64, 0, 0)},
        {{{{0, 0}, {10, 0}, {0, 10}}}, TPDFTransformationMatrix(1, 0, 0, 1, 1e8, 0)},
    };
    for (const auto& c : cases) {
        auto bitmap = NewBitmap(10, 10);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->SetWorldTransform(c.World);
        canvas->DrawImage(*Quadrants(), c.Destination);
        ExpectPixels(*bitmap, {{0, 0, Transparent}, {5, 5, Transparent}});
        // An error in a cairo context sticks, and later drawing is ignored. Blue arriving after
        // the refused image shows that the canvas was not harmed. The transform is reset first so
        // that the odd matrix plays no part.
        canvas->ResetWorldTransform();
        canvas->Clear(Blue);
        ExpectPixels(*bitmap, {{5, 5, Blue}});
    }
}

TEST(CanvasBrush, TextureRepeatsUnderItsTransform)
{
    const struct {
        TPDFTransformationMatrix Transform;
        // At scale 2 a texture pixel covers 2 by 2 device pixels and the pattern repeats after 4:
        // x = 7 gives texture column 3, which wraps to 1, green. In the second case the shift by 1
        // applies after the scaling, so red starts at x = 1, and x = 0 shows the green end of the
        // tile before it.
        std::vector<TProbe> Probes;
    } cases[] = {
        {TPDFTransformationMatrix(2, 0, 0, 2, 0, 0),
         {{0, 0, Red}, {2, 0, Green}, {4, 0, Red}, {7, 1, Green}, {0, 2, Blue}, {3, 3, White}, {4, 4, Red},
          {5, 7, Blue}, {7, 7, White}}},
        {TPDFTransformationMatrix::MultiplyMatrix(TPDFTransformationMatrix(2, 0, 0, 2, 0, 0), TPDFTransformationMatrix(1, 0, 0, 1, 1, 0)),
         {{0, 0, Green}, {1, 0, Red}, {3, 0, Green}, {5, 0, Red}, {1, 2, Blue}, {0, 2, White}}},
    };
    auto texture = std::shared_ptr<const TCanvasBitmap>(Quadrants());
    for (const auto& c : cases) {
        auto bitmap = NewBitmap(8, 8);
        auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
        canvas->SetInterpolation(TCanvasInterpolation::NearestNeighbor);
        canvas->FillPath(Rectangle(0, 0, 8, 8), TCanvasBrush::Texture(texture, c.Transform));
        ExpectPixels(*bitmap, c.Probes);
    }
}

TEST(CanvasBrush, TexturePensAndDegenerateTextures)
{
    auto texture = std::shared_ptr<const TCanvasBitmap>(Quadrants());
    auto bitmap = NewBitmap(8, 8);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    canvas->SetSmoothing(false);
    canvas->SetInterpolation(TCanvasInterpolation::NearestNeighbor);
    TCanvasPen pen;
    pen.Brush = TCanvasBrush::Texture(texture, TPDFTransformationMatrix(2, 0, 0, 2, 0, 0));
    pen.Width = 2;
    // The stroke covers rows 0 and 1, and the texture is laid out from the canvas origin, not from
    // the line, so the colours change at x = 2 and 4 just as in a fill.
    canvas->DrawLine({0, 1}, {8, 1}, pen);
    ExpectPixels(*bitmap, {{0, 1, Red}, {2, 1, Green}, {4, 0, Red}, {0, 2, Transparent}});

    // A matrix of zeros has no inverse, so no texture position exists for any pixel. The brush can
    // still be made and simply paints nothing, whereas a null texture is refused as soon as the
    // brush is created.
    canvas->FillPath(Rectangle(0, 4, 8, 4), TCanvasBrush::Texture(texture, TPDFTransformationMatrix(0, 0, 0, 0, 0, 0)));
    ExpectPixels(*bitmap, {{1, 5, Transparent}});
    EXPECT_THROW(TCanvasBrush::Texture(nullptr, {}), ECanvasException);

    // Scales beyond what the rasteriser's fixed-point transforms hold paint nothing and leave
    // the canvas working, rather than putting it into an error state.
    for (double scale : {1e-7, 1e7}) {
        SCOPED_TRACE(scale);
        canvas->FillPath(Rectangle(0, 4, 8, 4), TCanvasBrush::Texture(texture, TPDFTransformationMatrix(scale, 0, 0, scale, 0, 0)));
        EXPECT_NO_THROW(canvas->Flush());
        canvas->FillPath(Rectangle(6, 6, 2, 2), TCanvasBrush::Solid(Red));
        ExpectPixels(*bitmap, {{7, 7, Red}});
    }
}

TEST(CanvasTransform, SetTranslateMultiplyReset)
{
    auto bitmap = NewBitmap(20, 20);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    canvas->SetSmoothing(false);
    EXPECT_EQ(canvas->GetWorldTransform(), TPDFTransformationMatrix());
    canvas->TranslateWorldTransform(5, 5);
    EXPECT_EQ(canvas->GetWorldTransform(), TPDFTransformationMatrix(1, 0, 0, 1, 5, 5));
    // The new matrix applies before the one already set: points are doubled first and then moved
    // by 5. In the other order the offset would be 10. The 2 by 2 rectangle therefore covers
    // pixels 5 to 8.
    canvas->MultiplyWorldTransform(TPDFTransformationMatrix(2, 0, 0, 2, 0, 0));
    EXPECT_EQ(canvas->GetWorldTransform(), (TPDFTransformationMatrix(2, 0, 0, 2, 5, 5)));
    canvas->FillPath(Rectangle(0, 0, 2, 2), TCanvasBrush::Solid(Red));
    ExpectPixels(*bitmap, {{5, 5, Red}, {8, 8, Red}, {4, 4, Transparent}, {9, 9, Transparent}});

    // The zero matrix cannot be inverted, two others contain a value that is not a number, and in
    // the last one the product of the two scales underflows to zero although neither scale is
    // zero.
    const TPDFTransformationMatrix unusable[] = {
        {0, 0, 0, 0, 0, 0}, {1, 0, 0, NaN, 0, 0}, {1, 0, 0, 1, NaN, 0}, {1e-300, 0, 0, 1e-300, 0, 0}};
    for (const TPDFTransformationMatrix& matrix : unusable) {
        EXPECT_THROW(canvas->SetWorldTransform(matrix), ECanvasException);
        EXPECT_THROW(canvas->MultiplyWorldTransform(matrix), ECanvasException);
        // A refused matrix must leave the earlier transform in force, so a caller that catches the
        // exception can go on drawing.
        EXPECT_EQ(canvas->GetWorldTransform(), (TPDFTransformationMatrix(2, 0, 0, 2, 5, 5)));
    }
    EXPECT_THROW(canvas->TranslateWorldTransform(NaN, 0), ECanvasException);

    canvas->ResetWorldTransform();
    EXPECT_EQ(canvas->GetWorldTransform(), TPDFTransformationMatrix());
    canvas->FillPath(Rectangle(0, 0, 2, 2), TCanvasBrush::Solid(Blue));
    ExpectPixels(*bitmap, {{1, 1, Blue}, {2, 2, Transparent}});
}

TEST(CanvasPath, FiguresWithCoordinatesThatAreNotNumbersAreLeftOut)
{
    auto bitmap = NewBitmap(10, 10);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    canvas->SetSmoothing(false);
    TCanvasPath path;
    // One bad coordinate drops the whole figure up to CloseFigure, including its valid points, but
    // not the figures after it. The first rectangle is therefore painted, and the last, with its
    // bad right edge, is not.
    path.StartFigure({NaN, 0});
    path.LineTo({10, 10});
    path.BezierTo({0, NaN}, {3, 3}, {0, 10});
    path.CloseFigure();
    path.AddRectangle({0, 0, 4, 4});
    path.AddRectangle({6, 6, NaN, 8});
    canvas->FillPath(path, TCanvasBrush::Solid(Red));
    TCanvasPen pen;
    // Dashes, offset and miter limit that are not numbers must not make the stroke calls throw,
    // nor may the strokes change the probed pixels.
    pen.DashPattern = {NaN, 1};
    pen.DashOffset = NaN;
    pen.MiterLimit = NaN;
    canvas->StrokePath(path, pen);
    canvas->DrawLine({NaN, NaN}, {5, 5}, pen);
    ExpectPixels(*bitmap, {{2, 2, Red}, {6, 6, Transparent}, {8, 2, Transparent}});
}

TEST(CanvasBitmap, OffscreenImageStartsTransparent)
{
    TCanvasBitmap bitmap(7, 3);
    // A pixel takes 4 bytes, so 7 pixels make rows of 28. The loops then check that memory is
    // cleared on creation and does not start with leftover contents.
    EXPECT_EQ(bitmap.GetStride(), 28);
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        const std::uint8_t* row = bitmap.GetScanline(y);
        for (int i = 0; i < bitmap.GetStride(); ++i)
            ASSERT_EQ(row[i], 0) << "row " << y << " byte " << i;
    }
}

TEST(CanvasBitmap, PixelsArePremultipliedInMemory)
{
    auto bitmap = NewBitmap(2, 1);
    bitmap->SetPixel(0, 0, {128, 255, 0, 64});
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    // Limits the clear to the second pixel, so the first still holds exactly what SetPixel stored.
    canvas->SetClip(TCanvasRegion::FromRect({1, 0, 2, 1}));
    canvas->Clear({255, 10, 20, 30});
    canvas->Flush();

    TCanvasColor read = bitmap->GetPixel(0, 0);
    EXPECT_EQ(read.A, 128);
    EXPECT_EQ(read.R, 255);
    // Blue 64 at alpha 128 is stored as 32, and 32 * 255 / 128 gives 63.75 on the way back, so the
    // premultiplied form can lose a step.
    EXPECT_NEAR(read.B, 64, 1);
    const std::uint8_t* bytes = bitmap->GetScanline(0);
    // A pixel is one 32-bit number in the machine's own byte order, so the bytes run blue, green,
    // red, alpha only on little-endian machines. For the first pixel that is 32, 0, 128, 128.
    if constexpr (std::endian::native == std::endian::little) {
        const std::uint8_t expected[] = {32, 0, 128, 128, 30, 20, 10, 255};
        EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + 8), std::vector<std::uint8_t>(std::begin(expected), std::end(expected)));
    }
    EXPECT_EQ(bitmap->GetPixel(1, 0), (TCanvasColor{255, 10, 20, 30}));
    // Column 2 is one past a width of 2, and row 1 one past a height of 1. Raising here keeps such
    // an access from touching memory outside the pixels.
    EXPECT_THROW(bitmap->GetPixel(2, 0), ECanvasException);
    EXPECT_THROW(bitmap->SetPixel(0, -1, Red), ECanvasException);
    EXPECT_THROW(bitmap->GetScanline(1), ECanvasException);
}

TEST(CanvasBitmap, AbsurdSizesRaise)
{
    // Two negative sides have a positive product, so checking the area alone is not enough. 16384
    // by 16385 is one row more than 2^28 pixels, which at 4 bytes each take 2^30 bytes.
    const std::pair<int, int> sizes[] = {{100000, 100000}, {-1, 10},    {10, -1},
                                         {0, 0},           {0, 10},     {CanvasMaxBitmapSide + 1, 1},
                                         {16384, 16385},   {-100000, -100000}};
    for (auto [width, height] : sizes)
        EXPECT_THROW((TCanvasBitmap{width, height}), ECanvasException) << width << " x " << height;
    EXPECT_THROW(TCairoCanvasFactory::Instance().CreateCanvas(nullptr), ECanvasException);
}

TEST(CanvasBitmap, CopyPixelsReadsBackTheDevice)
{
    auto bitmap = NewBitmap(10, 10);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    canvas->DrawImage(*Quadrants(), 0, 0);
    // The rectangle is given as x, y, width and height. It starts one pixel outside the device, so
    // device pixel (0, 0) lands at (1, 1) of the copy, and the part without a device pixel is
    // transparent.
    auto copy = canvas->CopyPixels({-1, -1, 3, 3});
    ASSERT_EQ(copy->GetWidth(), 3);
    ExpectPixels(*copy, {{0, 0, Transparent}, {1, 1, Red}, {2, 1, Green}, {1, 2, Blue}, {2, 2, White}});
    EXPECT_THROW(canvas->CopyPixels({0, 0, 100000, 100000}), ECanvasException);
    EXPECT_THROW(canvas->CopyPixels({0, 0, -4, 4}), ECanvasException);
    // An origin close to the largest int is not an error; it is only outside the device and gives
    // a transparent pixel.
    auto outside = canvas->CopyPixels({std::numeric_limits<int>::max() - 1, 0, 1, 1});
    ExpectPixels(*outside, {{0, 0, Transparent}});
}

TEST(CanvasPNG, EncodesAndSaves)
{
    auto bitmap = Quadrants();
    const std::string png = EncodeCanvasBitmapPNG(*bitmap);
    ASSERT_GE(png.size(), 8u);
    // These 8 bytes are the signature that opens any PNG file. The length is passed explicitly so
    // that exactly 8 bytes are compared.
    EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));

    const auto path = std::filesystem::temp_directory_path() / "quillan-canvas-test.png";
    SaveCanvasBitmapPNG(*bitmap, path.string());
    std::ifstream file(path, std::ios::binary);
    std::string saved((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    file.close();
    std::filesystem::remove(path);
    // Saving must put the same bytes on disk as encoding in memory; the file is read in binary
    // mode so that no line ends are converted.
    EXPECT_EQ(saved, png);
    EXPECT_THROW(SaveCanvasBitmapPNG(*bitmap, "/nonexistent-quillan-folder/x.png"), ECanvasException);
}

} // namespace
} // namespace quillan
