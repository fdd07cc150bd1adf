/*
 * Renders small hand-written PDF pages and compares single pixels, or counts of dark ones, with
 * values worked out from the content stream. A test usually fills a TTestPage with content,
 * resources, numbered objects and streams, and TRenderedPage turns it into a file, loads it and
 * renders its first page with the default canvases. Tests that care how the drawing was done, not
 * just how it looks, pass a recording factory and read its log of canvas calls, and one exports
 * through a device class of its own. The cases run from fills, lines and clips through layers,
 * text modes and Type 3 fonts to groups, soft masks, blend modes, transfer functions and limits on
 * size and length. Unless a test says otherwise the page is 200 points square at 72 dpi, so page
 * point (x, y) is read at pixel (x, 200 - y).
 */
#include "pdf/content/PageTestFile.h"
#include "pdf/render/RecordingCanvas.h"

#include "pdf/common/PDFExceptions.h"
#include "platform/PDFCairoCanvas.h"
#include "pdf/content/commands/PDFCommandStreamParser.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// A rendered page of a 200 × 200 point document, with the document kept alive.
struct TRenderedPage {
    TPDFDocument Document;
    std::shared_ptr<TCanvasBitmap> Bitmap;

    // At the default 72 dpi one point is one pixel; with another value the coordinates given to At
    // are still pixels and have to be scaled by the caller.
    explicit TRenderedPage(const TTestPage& layout, double dpi = 72)
    {
        Document.Load(MakeFile(layout));
        Bitmap = PDFRenderPage(*Document.GetPages()->GetPage(0), dpi);
    }

    TCanvasColor At(int x, int y) const { return Bitmap->GetPixel(x, y); }
    // Dark means that all three channels are low, so pure red or blue is neither dark nor white
    // here. The counting methods below look at red alone and do count blue or green as dark.
    bool IsDark(int x, int y) const { return At(x, y).R < 128 && At(x, y).G < 128 && At(x, y).B < 128; }
    bool IsWhite(int x, int y) const { return At(x, y) == TCanvasColor{255, 255, 255, 255}; }
    // The accessor maps a running index to a pixel, which lets rows and columns share one loop.
    int CountDark(const std::function<TCanvasColor(int)>& pixel, int count) const
    {
        int dark = 0;
        for (int i = 0; i < count; ++i)
            dark += pixel(i).R < 128 ? 1 : 0;
        return dark;
    }
    int DarkInRow(int y) const
    {
        return CountDark([&](int x) { return At(x, y); }, Bitmap->GetWidth());
    }
    int DarkInColumn(int x) const
    {
        return CountDark([&](int y) { return At(x, y); }, Bitmap->GetHeight());
    }
};

TEST(RenderingInterpreter, PageIsWhiteAndSizedByResolution)
{
    TRenderedPage page(TTestPage(""), 144);
    // 200 points at 144 dpi are 200 × 144 / 72 = 400 pixels.
    EXPECT_EQ(page.Bitmap->GetWidth(), 400);
    EXPECT_EQ(page.Bitmap->GetHeight(), 400);
    EXPECT_TRUE(page.IsWhite(0, 0));
    EXPECT_TRUE(page.IsWhite(399, 399));
}

TEST(RenderingInterpreter, FillUsesTheColourAndTheDeviceMapping)
{
    // y grows upwards on the page and downwards on the device.
    TRenderedPage page(TTestPage("1 0 0 rg 10 20 30 40 re f"));
    // The rectangle covers x 10 to 40 and y 20 to 60. Point (15, 25) lies inside, (15, 65) just
    // above it and (45, 25) just right of it, so a missing flip of y or a swap of width and height
    // shows up.
    EXPECT_EQ(page.At(15, 200 - 25), (TCanvasColor{255, 255, 0, 0}));
    EXPECT_TRUE(page.IsWhite(15, 200 - 65));
    EXPECT_TRUE(page.IsWhite(45, 200 - 25));

    // Grey and CMYK colours are drawn in RGB.
    TRenderedPage other(TTestPage("0.5 g 0 0 10 10 re f 0 0 0 1 k 20 0 10 10 re f 1 0 0 0 k 40 0 10 10 re f"));
    // Half of 255 is 127.5, which is expected to round up to 128.
    EXPECT_EQ(other.At(5, 195), (TCanvasColor{255, 128, 128, 128}));
    EXPECT_LT(other.At(25, 195).R, 40) << "full black ink is near black";
    EXPECT_LT(other.At(45, 195).R, 100);
    EXPECT_GT(other.At(45, 195).B, 200);

    // A pattern that cannot be painted paints nothing, rather than black.
    TRenderedPage pattern(TTestPage("/Pattern cs /Missing scn 0 0 100 100 re f"));
    // Point (50, 50) is the middle of the rectangle that the missing pattern would have filled.
    EXPECT_TRUE(pattern.IsWhite(50, 150));
}

TEST(RenderingInterpreter, NarrowRectanglesAndThinLinesKeepOnePixel)
{
    struct TCase {
        const char* Content;
        double Dpi;
        // Tells which way to count: a horizontal line is measured down a column, an upright
        // rectangle along a row.
        bool Column;
    } cases[] = {
        {"10.3 50 0.2 100 re f", 72, false},
        {"10.3 50 0.2 100 re f", 216, false},
        {"0.05 w 20 100.2 m 180 100.2 l S", 72, true},
        {"0.05 w 20 100.2 m 180 100.2 l S", 288, true},
    };
    for (const TCase& c : cases) {
        TRenderedPage page(TTestPage(c.Content), c.Dpi);
        // The bitmap is square, so half its width serves as the middle row too. At 216 dpi that is
        // row 300, page y 100, within the rectangle's 50 to 150; at 288 dpi it is column 400, page
        // x 100, within the line's 20 to 180.
        const int middle = page.Bitmap->GetWidth() / 2;
        const int dark = c.Column ? page.DarkInColumn(middle) : page.DarkInRow(middle);
        // In device pixels the shapes are 0.2, 0.6, 0.05 and 0.2 wide. Plain antialiasing would
        // leave the thinnest of them too pale to count as dark, and rounding outwards could give
        // two pixels.
        EXPECT_EQ(dark, 1) << c.Content << " at " << c.Dpi << " dpi";
    }
}

TEST(RenderingInterpreter, RectangleEdgesUnderUnequalScalesAreAsThickAsTheScaleAcrossThem)
{
    // 4 units wide: x is scaled by 4 and y by 1, so vertical edges are 16 pixels, horizontal 4.
    TRenderedPage page(TTestPage("4 0 0 1 0 0 cm 4 w 10 50 30 100 re S"));
    // The scaled rectangle spans x 40 to 160 and y 50 to 150. Column 100 crosses its two
    // horizontal edges, 4 pixels each, and row 100 its two vertical ones, 16 pixels each.
    EXPECT_EQ(page.DarkInColumn(100), 2 * 4);
    EXPECT_EQ(page.DarkInRow(100), 2 * 16);
    EXPECT_TRUE(page.IsDark(40, 200 - 50));   // the corners are filled
    EXPECT_TRUE(page.IsWhite(100, 200 - 100)); // and the inside is not
}

TEST(RenderingInterpreter, ZeroLengthLineWithRoundCapShowsADot)
{
    TRenderedPage page(TTestPage("1 J 3 w 50 50 m 50 50 l S"));
    EXPECT_TRUE(page.IsDark(50, 150));
    TRenderedPage butt(TTestPage("0 J 3 w 50 50 m 50 50 l S"));
    // With butt caps the dot has no length of its own, so the test asks just for some ink in the
    // row.
    EXPECT_GT(butt.DarkInRow(150), 0) << "a zero-length line is one pixel long";

    // Closed, a point that goes nowhere is a round dot too, not the joins of a closed figure.
    for (const char* path : {"50 50 m h", "50 50 m 50 50 l h", "50 50 m 50 50 l 50 50 l h"}) {
        // The pen is 20 wide, so the dot has a radius of 10, and samples 8 pixels from the centre
        // still lie inside it. Taking them left, right and above shows that the mark spreads in
        // both directions.
        TRenderedPage closed(TTestPage(std::string("1 J 20 w ") + path + " S"));
        EXPECT_TRUE(closed.IsDark(50 - 8, 150)) << path;
        EXPECT_TRUE(closed.IsDark(50 + 8, 150)) << path;
        EXPECT_TRUE(closed.IsDark(50, 150 - 8)) << path;
    }
}

TEST(RenderingInterpreter, ClipsIntersectAndLastUntilRestore)
{
    TRenderedPage page(TTestPage("q 20 20 100 100 re W n 60 60 100 100 re W n 0 0 200 200 re f Q "
                                 "1 0 0 rg 150 150 20 20 re f"));
    // The two clips share the square from 60 to 120. Point (70, 70) is in both, (30, 30) in the
    // first alone and (140, 140) in the second alone, so replacing one clip by the other, or
    // joining them, would darken a point expected to be white.
    EXPECT_TRUE(page.IsDark(70, 200 - 70));
    EXPECT_TRUE(page.IsWhite(30, 200 - 30));
    EXPECT_TRUE(page.IsWhite(140, 200 - 140));
    EXPECT_EQ(page.At(160, 200 - 160), (TCanvasColor{255, 255, 0, 0})) << "Q lifted the clip";
}

TEST(RenderingInterpreter, PathBeforeClipOperatorIsStillPainted)
{
    // W marks the path for clipping; the painting operator that follows still paints it.
    TRenderedPage page(TTestPage("10 10 50 50 re W f 0 0 1 rg 0 0 200 200 re f"));
    // The first fill is black, and the blue one after it goes through the clip that the first path
    // left behind. Blue at (30, 30) therefore shows the second fill arrived, and white at (100,
    // 100) shows that the clip held it in.
    EXPECT_EQ(page.At(30, 200 - 30), (TCanvasColor{255, 0, 0, 255}));
    EXPECT_TRUE(page.IsWhite(100, 100));
}

TEST(RenderingInterpreter, ClipWrittenBeforeItsPathClipsByThePathTheNextOperatorEnds)
{
    // Ending the path without painting, by filling and by stroking must each set the clip. The
    // blue square drawn afterwards covers whatever black the path itself left inside.
    for (const char* end : {"n", "f", "S"}) {
        SCOPED_TRACE(end);
        TRenderedPage page(TTestPage(std::string("W 40 20 m 160 20 l 160 80 l 40 80 l h ") + end +
                                     " 0 0 1 rg 0 0 200 200 re f"));
        // The path is the box from (40, 20) to (160, 80): the first sample is inside it, the
        // second left of it and the third above it.
        EXPECT_EQ(page.At(100, 200 - 50), (TCanvasColor{255, 0, 0, 255}));
        EXPECT_TRUE(page.IsWhite(20, 200 - 50));
        EXPECT_TRUE(page.IsWhite(100, 200 - 150));
    }
}

TEST(RenderingInterpreter, HiddenLayersPaintNothingButKeepTheirStateChanges)
{
    // The nested /Span names no layer, so its square is hidden just because the content around it
    // is. The form is called outside any marked content and is hidden through the /OC entry of its
    // own dictionary.
    TTestPage layout("/OC /Off BDC 1 0 0 rg 0 100 100 100 re f /Span BMC 60 60 10 10 re f EMC EMC "
                     "/OC /On BDC 100 100 100 100 re f EMC "
                     "0 0 50 50 re f /Form Do",
                     "<</Properties <</Off 10 0 R /On 11 0 R>> /XObject <</Form 20 0 R>>>>");
    layout.CatalogEntries = "/OCProperties <</OCGs [10 0 R 11 0 R] /D <</OFF [10 0 R]>>>>";
    layout.Objects = {{10, "<</Type /OCG /Name (Off)>>"}, {11, "<</Type /OCG /Name (On)>>"}};
    layout.Streams = {{20, "<</Type /XObject /Subtype /Form /BBox [0 0 200 200] /OC 10 0 R>>", "0 0 0 rg 100 0 100 100 re f"}};
    TRenderedPage page(layout);
    EXPECT_TRUE(page.IsWhite(50, 200 - 150));   // the hidden layer's square
    EXPECT_TRUE(page.IsWhite(65, 200 - 65));    // marked content nested in it
    EXPECT_TRUE(page.IsWhite(150, 200 - 50));   // a form on the hidden layer
    const TCanvasColor red{255, 255, 0, 0};
    // Red was set inside the hidden layer and no later operator sets a colour on the page.
    // Skipping hidden operators wholesale, instead of just their painting, would leave these two
    // squares black.
    EXPECT_EQ(page.At(150, 200 - 150), red);    // the shown layer, in the colour set while hidden
    EXPECT_EQ(page.At(25, 200 - 25), red);
}

TEST(RenderingInterpreter, DashesAreMultiplesOfTheLineWidth)
{
    TRenderedPage page(TTestPage("2 w [4 4] 0 d 20 100 m 180 100 l S"));
    int runs = 0;
    bool previous = false;
    for (int x = 20; x < 180; ++x) {
        // A 2-point line centred on y 100 covers device rows 99 and 100, so either of them may
        // show the dash.
        const bool dark = page.At(x, 100).R < 128 || page.At(x, 99).R < 128;
        // Counts the step from light to dark, once for each dash however many pixels long it is.
        runs += dark && !previous;
        previous = dark;
    }
    // One dash and one gap take 8 points, and 160 / 8 = 20. The lengths are thus plain user units;
    // scaled by the line width of 2 they would give 10 dashes.
    EXPECT_EQ(runs, 20) << "160 points of 4-point dashes and 4-point gaps";

    // Dashes finer than a pixel draw the line solid instead of billions of dashes.
    TRenderedPage fine(TTestPage("1 w [0.000001 0.000001] 0 d -100000 100 m 100000 100 l S"));
    // The line is 200000 points long and a period is 0.000002, which would make 100 billion
    // dashes. Centred between rows 99 and 100, the solid line may darken either of them.
    EXPECT_TRUE(fine.IsDark(100, 100) || fine.IsDark(100, 99));
}

TEST(RenderingInterpreter, TransparencyOfPathsAndText)
{
    TTestPage layout("/GS1 gs 0 0 0 rg 10 10 50 50 re f "
                     "BT /F1 60 Tf 100 100 Td (I) Tj ET");
    layout.Resources = "<</ExtGState <</GS1 <</ca 0.5>>>> /Font <</F1 10 0 R>>>>";
    layout.Objects = {{10, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}};
    TRenderedPage page(layout);
    // Black at half opacity over white gives 127.5, with room for rounding either way.
    EXPECT_NEAR(page.At(30, 170).R, 128, 2);
    // Glyph edges are antialiased and lighter than the stem, so the minimum over the area around
    // the letter finds its full colour. Opaque text would bring it down to 0.
    int darkest = 255;
    for (int y = 40; y < 110; ++y)
        for (int x = 95; x < 130; ++x)
            darkest = std::min<int>(darkest, page.At(x, y).R);
    EXPECT_NEAR(darkest, 128, 3) << "text is half transparent";
}

TEST(RenderingInterpreter, TextIsFilledStrokedAndAddedToTheClipAsItsModeSays)
{
    struct TCase {
        // The flags follow the modes: from 4 on they repeat modes 0 to 3 with the text added to
        // the clip, so mode 7 paints nothing itself but still limits the square drawn after it.
        int Mode;
        bool Filled, Stroked, Clipped;
    } cases[] = {{0, true, false, false}, {1, false, true, false}, {2, true, true, false}, {3, false, false, false},
                 {4, true, false, true},  {5, false, true, true},  {6, true, true, true},  {7, false, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        // A red fill, a blue stroke 3 wide; after the text a green square to the right of it.
        TTestPage layout("1 0 0 rg 0 0 1 RG 3 w BT /F1 80 Tf " + std::to_string(c.Mode) +
                         " Tr 20 100 Td (H) Tj ET 0 1 0 rg 120 0 80 200 re f");
        layout.Resources = "<</Font <</F1 10 0 R>>>>";
        layout.Objects = {{10, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}};
        TRenderedPage page(layout);
        int red = 0, blue = 0;
        // The scan stops at column 120, where the green square begins. The narrow colour limits
        // leave out blended edge pixels and count solid ink.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 120; ++x) {
                const TCanvasColor color = page.At(x, y);
                red += color.R > 200 && color.G < 80 && color.B < 80;
                blue += color.B > 200 && color.R < 80 && color.G < 80;
            }
        EXPECT_EQ(red > 0, c.Filled);
        EXPECT_EQ(blue > 0, c.Stroked);
        // The text clips what follows to its glyphs, which lie left of the square.
        EXPECT_EQ(page.At(160, 100).G == 255 && page.At(160, 100).R == 0, !c.Clipped);
    }
}

TEST(RenderingInterpreter, StandInFacesDrawEachGlyphAsWideAsTheFontsWidths)
{
    // A font the file does not embed is drawn with an installed face whose H is 722/1000 em
    // wide; the widths ask for half, the same and twice that. Filled or used as a clip, each
    // glyph is stretched to its width about its origin: the ink widens with it and the second
    // H starts one width after the first.
    const auto inkColumns = [](const TRenderedPage& page, int from, int to) {
        int left = -1, right = -1;
        for (int x = from; x < to; ++x)
            if (page.DarkInColumn(x) > 0) {
                if (left < 0)
                    left = x;
                right = x;
            }
        return std::pair{left, right};
    };
    for (const char* mode : {"0 Tr", "7 Tr"}) {
        // Gathers the ink widths of one text mode, so that the three settings can be compared with
        // each other after the inner loop.
        std::map<int, int> inkWidth;
        for (int width : {361, 722, 1444}) {
            SCOPED_TRACE(std::string(mode) + " " + std::to_string(width));
            // The square after the text shows the clip; filled text shows itself.
            const bool clips = std::string_view(mode) == "7 Tr";
            TTestPage layout(std::string("BT /F1 50 Tf ") + mode + " 10 100 Td (HH) Tj ET" +
                             (clips ? " 0 g 0 0 200 200 re f" : ""));
            layout.Resources = "<</Font <</F1 10 0 R>>>>";
            // Code 72 is the letter H, the one character shown, so a single entry in /Widths is
            // enough.
            layout.Objects = {{10, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 72 /LastChar 72 "
                                   "/Widths [" + std::to_string(width) + "]>>"}};
            TRenderedPage page(layout);
            // Widths are thousandths of the 50-point size: 361 gives 18.05 points, 722 gives 36.1
            // and 1444 gives 72.2.
            const double step = width * 0.05;
            // The text starts at x 10, so the first H is searched for up to 10 + step and the
            // second from there on. For 361 the border is column 28, for 1444 it is column 82.
            const auto [left, right] = inkColumns(page, 0, int(10 + step));
            const auto [secondLeft, secondRight] = inkColumns(page, int(10 + step), 200);
            // A value of -1 means no ink was found; leaving here keeps it out of the distances and
            // widths computed below.
            ASSERT_GE(left, 0);
            ASSERT_GE(secondLeft, 0);
            EXPECT_NEAR(secondLeft - left, step, 1.5);
            inkWidth[width] = right - left + 1;
        }
        // Comparing ink with ink cancels the side bearings of the installed face, which stretch
        // along with the glyph. The tolerances allow for edges that fall between pixels.
        EXPECT_NEAR(inkWidth[361], inkWidth[722] / 2.0, 2);
        EXPECT_NEAR(inkWidth[1444], inkWidth[722] * 2.0, 3);
    }
}

TEST(RenderingInterpreter, Type3GlyphsRunTheirProcedures)
{
    TTestPage layout("BT /T3 50 Tf 20 20 Td (aa) Tj ET");
    layout.Resources = "<</Font <</T3 10 0 R>>>>";
    // The font matrix and the size of 50 turn 100 glyph units into 100 × 0.01 × 50 = 50 points.
    // The width of 200 becomes an advance of 100 points, so the squares cover x 20 to 70 and 120
    // to 170 with a gap between them.
    layout.Objects = {{10, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [0.01 0 0 0.01 0 0] "
                           "/CharProcs <</square 11 0 R>> /Encoding <</Differences [97 /square]>> "
                           "/FirstChar 97 /LastChar 97 /Widths [200]>>"}};
    layout.Streams = {{11, "<<>>", "100 0 d0 0 0 100 100 re f"}};
    TRenderedPage page(layout);
    // Each glyph is a 50-point square; the second starts 100 points on.
    EXPECT_TRUE(page.IsDark(40, 200 - 40));
    // Column 90 lies in the gap, which would be filled if the advance followed the shape rather
    // than /Widths.
    EXPECT_TRUE(page.IsWhite(90, 200 - 40));
    EXPECT_TRUE(page.IsDark(140, 200 - 40));
}

TEST(RenderingInterpreter, TurnedGlyphSpacesRunTheTextTheWayTheyPoint)
{
    // A square glyph 20 points wide at size 40, advancing 30 points, shown three times from
    // (100, 100). Dark and white places are page points.
    struct TCase {
        const char* Name;
        const char* Matrix;
        const char* Width;
        const char* Size;
        std::vector<TPointF> Dark, White;
        // Stays as the default unless a case names its own operators; the case with several
        // strings does, to check that the position carries over from one string to the next.
        const char* Shown = "(aaa) Tj";
    } cases[] = {
        {"upright", "0.01 0 0 0.01 0 0", "75", "40", {{110, 110}, {140, 110}, {170, 110}}, {{90, 90}, {125, 110}}},
        {"a negative size turns the glyphs half round and runs the text leftwards", "0.01 0 0 0.01 0 0", "75", "-40",
         {{90, 90}, {60, 90}, {30, 90}}, {{110, 110}, {75, 90}}},
        {"so do the strings after it", "0.01 0 0 0.01 0 0", "75", "-40", {{90, 90}, {60, 90}, {30, 90}},
         {{110, 110}, {75, 90}}, "(a) Tj (a) Tj [(a)] TJ"},
        {"a mirrored font matrix with negative widths still advances", "-0.01 0 0 0.01 0 0", "-75", "40",
         {{90, 110}, {120, 110}, {150, 110}}, {{110, 90}, {105, 110}}},
    };
    // Upright, the squares start at x 100, 130 and 160, and (125, 110) falls in a gap. At size -40
    // a square reaches from 100 back to 80 and the next is 30 points further left, at 50 to 70, so
    // (75, 90) is white. With the mirrored matrix the shapes also point left, but -75 × -0.01 × 40
    // = 30 still moves the text to the right.
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestPage layout(std::string("BT /T3 ") + c.Size + " Tf 100 100 Td " + c.Shown + " ET");
        layout.Resources = "<</Font <</T3 10 0 R>>>>";
        layout.Objects = {{10, std::string("<</Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [") + c.Matrix +
                                   "] /CharProcs <</square 11 0 R>> /Encoding <</Differences [97 /square]>> "
                                   "/FirstChar 97 /LastChar 97 /Widths [" + c.Width + "]>>"}};
        layout.Streams = {{11, "<<>>", "75 0 d0 0 0 50 50 re f"}};
        TRenderedPage page(layout);
        for (TPointF p : c.Dark)
            EXPECT_TRUE(page.IsDark(int(p.X), 200 - int(p.Y))) << p.X << " " << p.Y;
        // The first white point of each case lies on the far side of the origin, where the glyph
        // would land if it were turned the wrong way.
        for (TPointF p : c.White)
            EXPECT_TRUE(page.IsWhite(int(p.X), 200 - int(p.Y))) << p.X << " " << p.Y;
    }
}

TEST(RenderingInterpreter, UncolouredType3GlyphsTakeTheTextsColour)
{
    // The glyph sets red; shown in blue. d0 glyphs keep their own colour, d1 glyphs ignore it.
    for (const auto& [procedure, expected] : {std::pair{"75 0 d0 1 0 0 rg 0 0 50 50 re f", TCanvasColor{255, 255, 0, 0}},
                                              std::pair{"75 0 0 0 50 50 d1 1 0 0 rg /DeviceRGB cs 0 0 50 50 re f",
                                                        TCanvasColor{255, 0, 0, 255}}}) {
        SCOPED_TRACE(procedure);
        // The small square after the text is painted without setting a colour again, which shows
        // whether the red set inside the d0 glyph leaked out.
        TTestPage layout("0 0 1 rg BT /T3 40 Tf 100 100 Td (a) Tj ET 20 20 10 10 re f");
        layout.Resources = "<</Font <</T3 10 0 R>>>>";
        layout.Objects = {{10, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [0.01 0 0 0.01 0 0] "
                               "/CharProcs <</square 11 0 R>> /Encoding <</Differences [97 /square]>> "
                               "/FirstChar 97 /LastChar 97 /Widths [75]>>"}};
        layout.Streams = {{11, "<<>>", procedure}};
        TRenderedPage page(layout);
        EXPECT_EQ(page.At(110, 200 - 110), expected);
        EXPECT_EQ(page.At(25, 200 - 25), (TCanvasColor{255, 0, 0, 255})) << "the page's colour is the text's again";
    }
}

TEST(RenderingInterpreter, Type3FontsWithoutResourcesUseThoseOfTheContentShowingThem)
{
    // The glyph paints the form /Sq. A font without resources finds it where the text is shown,
    // on the page or in the form that shows the text; a font with resources keeps its own.
    const std::string font = "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [0.01 0 0 0.01 0 0] "
                             "/CharProcs <</square 11 0 R>> /Encoding <</Differences [97 /square]>> "
                             "/FirstChar 97 /LastChar 97 /Widths [75]";
    const std::string text = "BT /T3 40 Tf 100 100 Td (a) Tj ET";
    const std::string form = "<</Type /XObject /Subtype /Form /BBox [0 0 100 100]";
    struct TCase {
        std::string Content, Resources, Font;
        std::string FormResources;
        TCanvasColor Expected;
    };
    const TCanvasColor red{255, 255, 0, 0}, blue{255, 0, 0, 255};
    // In the first case /Sq is found in the page's resources; in the second the page knows just
    // /Fm, and both the font and /Sq come from that form's resources. In the third the page's /Sq
    // is red and the font's own is blue, so the colour tells which one was used.
    for (const TCase& c : std::vector<TCase>{
             {text, "<</Font <</T3 10 0 R>> /XObject <</Sq 20 0 R>>>>", font + ">>", "<<>>", red},
             {"/Fm Do", "<</XObject <</Fm 22 0 R>>>>", font + ">>", "<</Font <</T3 10 0 R>> /XObject <</Sq 20 0 R>>>>", red},
             {text, "<</Font <</T3 10 0 R>> /XObject <</Sq 20 0 R>>>>",
              font + " /Resources <</XObject <</Sq 21 0 R>>>>>>", "<<>>", blue}}) {
        SCOPED_TRACE(c.Content + " " + c.Font);
        TTestPage layout(c.Content);
        layout.Resources = c.Resources;
        layout.Objects = {{10, c.Font}};
        // The glyph only calls /Sq. Its form paints a square of 50 glyph units, 20 points at size
        // 40, so from (100, 100) it covers the sampled point (110, 110).
        layout.Streams = {{11, "<<>>", "75 0 d0 /Sq Do"},
                          {20, form + ">>", "1 0 0 rg 0 0 50 50 re f"},
                          {21, form + ">>", "0 0 1 rg 0 0 50 50 re f"},
                          {22, "<</Type /XObject /Subtype /Form /BBox [0 0 200 200] /Resources " + c.FormResources + ">>", text}};
        TRenderedPage page(layout);
        EXPECT_EQ(page.At(110, 200 - 110), c.Expected);
    }
}

TEST(RenderingInterpreter, ChainsOfType3FontsEndWithoutExhaustingTheStack)
{
    // Each font's only glyph selects the next font and shows its glyph: thousands of levels
    // must neither recurse through font loading nor through drawing.
    constexpr int Levels = 5000;
    TTestPage layout("BT /F 50 Tf 20 20 Td (a) Tj ET");
    layout.Resources = "<</Font <</F 10 0 R>>>>";
    for (int i = 0; i < Levels; ++i) {
        // Fonts take the even numbers from 10 and their glyph procedures the odd ones between.
        // Font 10 draws through stream 11 and names font 12, and so on; the last one names object
        // 10010, which the layout does not define, and the chain ends there.
        const int font = 10 + 2 * i;
        layout.Objects.push_back(
            {font, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1 1] /FontMatrix [0.01 0 0 0.01 0 0] "
                   "/CharProcs <</a " + std::to_string(font + 1) + " 0 R>> /Encoding <</Differences [97 /a]>> "
                   "/FirstChar 97 /LastChar 97 /Widths [100] /Resources <</Font <</F " +
                       std::to_string(font + 2) + " 0 R>>>>>>"});
        // The inner text has size 1 in glyph space, so the next square is one unit wide where this
        // one is 100. From the second level on the drawing is too small to matter for the pixel
        // checked below.
        layout.Streams.push_back({font + 1, "<<>>", "100 0 d0 0 0 100 100 re f BT /F 1 Tf (a) Tj ET"});
    }
    TRenderedPage page(layout);
    EXPECT_TRUE(page.IsDark(40, 200 - 40)) << "the first glyph still draws";
}

TEST(RenderingInterpreter, ContentBeyondTheOperatorCapIsLeftOutWithAWarning)
{
    // A flood of state saves and restores between two rectangles: the first draws, reading
    // stops at the cap, and the second never does.
    std::string content = "0 g 0 0 50 50 re f ";
    // Each round adds two operators, so the loop alone uses up about the whole cap. With the three
    // operators of the first rectangle before it, the limit is passed before the second rectangle
    // is reached.
    for (size_t i = 0; i < TPDFCommandStreamParser::MaxCommandCount / 2; ++i)
        content += "q Q ";
    content += "100 100 50 50 re f";
    TPDFWarningLog warnings;
    // The scope has to be in place before the page is loaded and rendered, or the warning would
    // not reach this log. Declared after the log it points to, it is also destroyed before it.
    TPDFWarningScope scope(&warnings);
    // The braces matter: with round ones, TTestPage(content) could be read as a parameter named
    // content, and the line would declare a function.
    TRenderedPage page{TTestPage(content)};
    EXPECT_TRUE(page.IsDark(25, 200 - 25));
    EXPECT_TRUE(page.IsWhite(125, 200 - 125));
    // One warning stands for everything left out, however many operators follow the cap.
    ASSERT_EQ(warnings.GetWarnings().size(), 1u);
    EXPECT_EQ(warnings.GetWarnings()[0].Kind, "content");
}

// Transparency groups and soft masks: a form with a group over the page's left half,
// drawn under an ExtGState whose soft mask is white over the given box.
TTestPage GroupPage(const std::string& content, const std::string& maskBox)
{
    TTestPage layout(content);
    layout.Resources = "<</ExtGState <</M 10 0 R>> /XObject <</G 11 0 R>>>>";
    // The mask has no /BC entry, so outside its box it starts from black, which has no luminosity
    // and hides what is drawn there. The white fill inside the box lets the drawing through.
    layout.Objects = {{10, "<</SMask <</S /Luminosity /G 12 0 R>>>>"}};
    layout.Streams = {
        {11, "<</Subtype /Form /BBox [0 0 100 200] /Group <</S /Transparency>>>>", "0 0 0 rg 0 0 200 200 re f"},
        {12, "<</Subtype /Form /BBox " + maskBox + " /Group <</S /Transparency /CS /DeviceGray>>>>",
         "1 g 0 0 200 200 re f"},
    };
    return layout;
}

TEST(RenderingInterpreter, SoftMasksApplyToGroupsAndToWhatIsPaintedDirectly)
{
    // The mask covers the lower half of the page and the group its left half. Pixel (50, 150) is
    // in both, (50, 50) in the group alone and (150, 150) in the mask alone.
    TRenderedPage group(GroupPage("/M gs /G Do", "[0 0 200 100]"));
    EXPECT_TRUE(group.IsDark(50, 150)) << "inside the mask";
    EXPECT_TRUE(group.IsWhite(50, 50)) << "masked out";
    EXPECT_TRUE(group.IsWhite(150, 150)) << "outside the group";

    TRenderedPage path(GroupPage("/M gs 0 0 0 rg 0 0 200 200 re f", "[0 0 200 100]"));
    EXPECT_TRUE(path.IsDark(50, 150)) << "a path inside the mask";
    EXPECT_TRUE(path.IsWhite(50, 50)) << "a path masked out";

    // The group ends at x 100 and the mask starts at 120, so their overlap is empty, and it has to
    // lead to no drawing rather than to an unmasked group.
    TRenderedPage apart(GroupPage("/M gs /G Do", "[120 0 200 200]"));
    EXPECT_TRUE(apart.IsWhite(50, 150)) << "a mask box apart from the group draws nothing";
}

TEST(RenderingInterpreter, SoftMaskEntriesShapeTheMask)
{
    // A black square over the page under a mask whose group paints its lower half.
    struct TCase {
        const char* Name;
        std::string Mask;
        std::string MaskContent;
        std::string Content;
        // Row 50 is page y 150, above the mask group's box; row 150 is page y 50, inside it.
        int UpperValue; // expected red byte at (100, 50)
        int LowerValue; // and at (100, 150)
    };
    const std::string paint = "0 g 0 0 200 200 re f";
    // With /BC [1] the mask is white outside the box and the group paints black inside, so the
    // black square shows in the upper half alone. The inverting function swaps the halves in the
    // same way. For /Alpha the group's opacity of 0.5 leaves the lower half at 128. In the last
    // case cm moves the square but not the mask set before it; a mask that moved along would swap
    // the two expected values.
    const std::vector<TCase> cases = {
        {"backdrop colour outside the group's box", "/S /Luminosity /BC [1]", "0 g 0 0 200 100 re f", "/M gs " + paint, 0,
         255},
        {"transfer function inverts", "/S /Luminosity /TR <</FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1>>",
         "1 g 0 0 200 100 re f", "/M gs " + paint, 0, 255},
        {"alpha of the group", "/S /Alpha", "/H gs 0 g 0 0 200 100 re f", "/M gs " + paint, 255, 128},
        {"the mask keeps the space of its gs", "/S /Luminosity", "1 g 0 0 200 100 re f",
         "/M gs 1 0 0 1 0 100 cm 0 g 0 -100 200 200 re f", 255, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestPage layout(c.Content);
        layout.Resources = "<</ExtGState <</M 10 0 R>>>>";
        layout.Objects = {{10, "<</SMask <<" + c.Mask + " /G 12 0 R>>>>"}};
        layout.Streams = {{12,
                           "<</Subtype /Form /BBox [0 0 200 100] /Group <</S /Transparency /CS /DeviceGray>> "
                           "/Resources <</ExtGState <</H <</ca 0.5>>>>>>>>",
                           c.MaskContent}};
        TRenderedPage page(layout);
        EXPECT_NEAR(page.At(100, 50).R, c.UpperValue, 2);
        EXPECT_NEAR(page.At(100, 150).R, c.LowerValue, 2);
    }
}

TEST(RenderingInterpreter, KnockoutGroupObjectsReplaceWhatTheyCover)
{
    // Red, then half-transparent blue overlapping it: in a knockout group the blue replaces
    // the red, elsewhere it lies over it.
    for (const bool knockout : {true, false}) {
        SCOPED_TRACE(knockout ? "knockout" : "ordinary");
        TTestPage layout("/G Do");
        layout.Resources = "<</XObject <</G 11 0 R>>>>";
        layout.Streams = {{11,
                           std::string("<</Subtype /Form /BBox [0 0 200 200] /Group <</S /Transparency /I true /K ") +
                               (knockout ? "true" : "false") + ">> /Resources <</ExtGState <</H <</ca 0.5>>>>>>>>",
                           "1 0 0 rg 0 0 120 200 re f /H gs 0 0 1 rg 80 0 120 200 re f"}};
        TRenderedPage page(layout);
        // Left of x 80 there is just red, which stays solid in both kinds of group.
        EXPECT_EQ(page.At(40, 100), (TCanvasColor{255, 255, 0, 0}));
        const TCanvasColor overlap = page.At(100, 100);
        // The objects overlap from x 80 to 120. Knocked out, half blue meets the empty backdrop
        // and then the white page: (128, 128, 255). Otherwise it lies over red: (128, 0, 128). Red
        // is 128 both times, so green and blue tell the two apart.
        EXPECT_NEAR(overlap.R, 128, 2);
        EXPECT_NEAR(overlap.G, knockout ? 128 : 0, 2);
        EXPECT_NEAR(overlap.B, 255 - (knockout ? 0 : 127), 2);
    }
}

TEST(RenderingInterpreter, KnockoutGroupObjectsInABlendModeMeetOnlyTheGroupsBackdrop)
{
    // Cyan, then magenta overlapping it, both Multiply, in a knockout group over yellow. Each
    // object meets the group's backdrop, never the objects before it: over the page (not
    // isolated) cyan makes green and magenta red, also where they overlap; over the empty
    // backdrop of an isolated group they keep their colours.
    const TCanvasColor green{255, 0, 255, 0}, red{255, 255, 0, 0}, cyan{255, 0, 255, 255}, magenta{255, 255, 0, 255};
    // Multiplying with yellow (1, 1, 0) turns cyan (0, 1, 1) into green (0, 1, 0) and magenta (1,
    // 0, 1) into red (1, 0, 0). Had magenta met the cyan before it, the overlap would be blue over
    // an isolated backdrop and black over the page.
    for (const auto& [isolated, first, second] :
         {std::tuple{"false", green, red}, std::tuple{"true", cyan, magenta}}) {
        SCOPED_TRACE(isolated);
        TTestPage layout("1 1 0 rg 0 0 200 200 re f /G Do");
        layout.Resources = "<</XObject <</G 11 0 R>>>>";
        layout.Streams = {{11,
                           std::string("<</Subtype /Form /BBox [0 0 200 200] /Group <</S /Transparency /K true /I ") +
                               isolated + ">> /Resources <</ExtGState <</M <</BM /Multiply>>>>>>>>",
                           "0 1 1 rg /M gs 20 20 100 100 re f 1 0 1 rg 80 80 100 100 re f"}};
        TRenderedPage page(layout);
        // Cyan covers 20 to 120 and magenta 80 to 180 in both directions. The samples are the page
        // points (50, 50), (100, 100), (150, 150) and (150, 50), the last of them outside both
        // squares.
        EXPECT_EQ(page.At(50, 150), first);
        EXPECT_EQ(page.At(100, 100), second) << "the overlap";
        EXPECT_EQ(page.At(150, 50), second);
        EXPECT_EQ(page.At(150, 150), (TCanvasColor{255, 255, 255, 0})) << "the page where nothing was painted";
    }
}

TEST(RenderingInterpreter, ContentOfNonIsolatedGroupsBlendsWithThePage)
{
    // Blue multiplied onto red is black when the group sees the page, blue when it is isolated.
    for (const bool isolated : {false, true}) {
        SCOPED_TRACE(isolated ? "isolated" : "non-isolated");
        TTestPage layout("1 0 0 rg 0 0 200 200 re f /G Do");
        layout.Resources = "<</XObject <</G 11 0 R>>>>";
        layout.Streams = {{11,
                           std::string("<</Subtype /Form /BBox [0 0 200 200] /Group <</S /Transparency /I ") +
                               (isolated ? "true" : "false") + ">> /Resources <</ExtGState <</B <</BM /Multiply>>>>>>>>",
                           "/B gs 0 0 1 rg 50 50 100 100 re f"}};
        TRenderedPage page(layout);
        // Blue (0, 0, 1) times red (1, 0, 0) is 0 in every channel. In the isolated group there is
        // nothing to multiply with, and the blue result is then laid on the page in the normal
        // mode.
        EXPECT_EQ(page.At(100, 100), isolated ? (TCanvasColor{255, 0, 0, 255}) : (TCanvasColor{255, 0, 0, 0}));
    }
}

TEST(RenderingInterpreter, TransferFunctionsMapTheDeviceColours)
{
    const std::string invert = "<</FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1>>";
    const std::string red = "1 0 0 rg 50 50 100 100 re f";
    struct TCase {
        const char* Name;
        std::string State;
        std::string Content;
        TCanvasColor Expected;
    };
    // Inverting red (1, 0, 0) gives (0, 1, 1). In the array the first function takes red to 0
    // while the identities leave green and blue at 0, hence black. /TR2 /Default wins over the
    // inverting /TR. The shading is black from end to end and turns white. The image's three bytes
    // are passed with their length, because a string built from the literal alone would stop at
    // the first zero byte.
    const std::vector<TCase> cases = {
        {"one function for every component", "/TR " + invert, red, {255, 0, 255, 255}},
        {"one function per component", "/TR [" + invert + " /Identity /Identity /Identity]", red, {255, 0, 0, 0}},
        {"TR2 stands in for TR", "/TR " + invert + " /TR2 /Default", red, {255, 255, 0, 0}},
        {"shadings", "/TR " + invert, "/Sh sh", {255, 255, 255, 255}},
        {"images", "/TR " + invert,
         "q 100 0 0 100 50 50 cm BI /W 1 /H 1 /CS /RGB /BPC 8 ID " + std::string("\xff\x00\x00", 3) + " EI Q",
         {255, 0, 255, 255}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestPage layout("/T gs " + c.Content);
        layout.Resources = "<</ExtGState <</T <<" + c.State +
                           ">>>> /Shading <</Sh <</ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 200 0] "
                           "/Function <</FunctionType 2 /Domain [0 1] /C0 [0] /C1 [0] /N 1>>>>>>>>";
        TRenderedPage page(layout);
        EXPECT_EQ(page.At(100, 100), c.Expected);
    }
}

TEST(RenderingInterpreter, MultiplyGroupDarkensTheBackdrop)
{
    TTestPage layout("1 0 0 rg 0 0 200 200 re f /B gs /G Do");
    layout.Resources = "<</ExtGState <</B <</BM /Multiply>>>> /XObject <</G 11 0 R>>>>";
    layout.Streams = {{11, "<</Subtype /Form /BBox [0 0 100 200] /Group <</S /Transparency>>>>",
                       "0 0 1 rg 0 0 100 200 re f"}};
    TRenderedPage page(layout);
    // The blend mode is set on the page before /G Do, so it applies to the group's result as a
    // whole and not to the fill inside the group.
    EXPECT_EQ(page.At(50, 100), (TCanvasColor{255, 0, 0, 0})) << "red times blue is black";
    EXPECT_EQ(page.At(150, 100), (TCanvasColor{255, 255, 0, 0}));
}

TEST(RenderingInterpreter, BlendModesCombineWhatIsDrawnWithTheBackdropByTheirFormulas)
{
    // Backdrop (1, 0.2, 0) under source (0.6, 0.6, 0.6), channel by channel.
    const double b[] = {1, 0.2, 0}, s = 0.6;
    struct TCase {
        const char* Mode;
        std::function<double(double, double)> Blend;
    };
    // For green, Screen gives 0.2 + 0.6 - 0.12 = 0.68, a byte of about 173, and HardLight gives
    // 0.2 + 0.2 - 0.04 = 0.36, about 92.
    const std::vector<TCase> cases = {
        {"Normal", [](double, double src) { return src; }},
        {"Multiply", [](double bd, double src) { return bd * src; }},
        {"Screen", [](double bd, double src) { return bd + src - bd * src; }},
        {"Darken", [](double bd, double src) { return std::min(bd, src); }},
        {"Lighten", [](double bd, double src) { return std::max(bd, src); }},
        {"Difference", [](double bd, double src) { return std::fabs(bd - src); }},
        {"Exclusion", [](double bd, double src) { return bd + src - 2 * bd * src; }},
        {"HardLight", [](double bd, double src) { return src <= 0.5 ? bd * 2 * src : bd + (2 * src - 1) - bd * (2 * src - 1); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Mode);
        TTestPage layout("1 0.2 0 rg 0 0 200 200 re f /B gs 0.6 0.6 0.6 rg 50 50 100 100 re f");
        layout.Resources = std::string("<</ExtGState <</B <</BM /") + c.Mode + ">>>>>>";
        TRenderedPage page(layout);
        const TCanvasColor blended = page.At(100, 100);
        const int channels[] = {blended.R, blended.G, blended.B};
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(channels[k], c.Blend(b[k], s) * 255, 2) << "channel " << k;
        // Green of 0.2 is 51 as a byte; the point lies outside the blended square, so the mode
        // must leave it alone.
        EXPECT_EQ(page.At(10, 10), (TCanvasColor{255, 255, 51, 0})) << "the backdrop outside";
    }
}

TEST(RenderingInterpreter, OffscreenGroupsAreDrawnOnCanvasesOfTheGivenFactory)
{
    TTestPage layout("1 0 0 rg 0 0 200 200 re f /B gs /G Do");
    layout.Resources = "<</ExtGState <</B <</BM /Multiply>>>> /XObject <</G 11 0 R>>>>";
    layout.Streams = {{11, "<</Subtype /Form /BBox [0 0 100 200] /Group <</S /Transparency>>>>",
                       "0 0 1 rg 0 0 100 200 re f"}};
    // TRenderedPage does not take a factory, so the document is loaded and rendered here directly,
    // with the recording factory as the last argument.
    TPDFDocument document;
    document.Load(MakeFile(layout));
    test::TRecordingCanvasFactory factory;
    PDFRenderPage(*document.GetPages()->GetPage(0), 72, ra0, {}, &factory);
    ASSERT_GE(factory.CanvasCount(), 2u) << "the page and the group's offscreen canvas";
    // Logs are numbered by canvas: 0 is the page's and 1 the group's. A blue fill in the page's
    // log would mean that the group was drawn straight onto the page instead of being composed
    // first.
    const std::vector<std::string>& page = factory.Log(0);
    EXPECT_EQ(std::count(page.begin(), page.end(), "FillPath"), 1) << "the red rectangle only";
    EXPECT_EQ(std::count(page.begin(), page.end(), "DrawImage"), 1) << "the group laid on the page";
    const std::vector<std::string>& group = factory.Log(1);
    EXPECT_EQ(std::count(group.begin(), group.end(), "FillPath"), 1) << "the blue rectangle";
}

TEST(RenderingInterpreter, RestoringAStateReappliesTheClipOnlyWhenItChanged)
{
    // A clip, then a thousand saves and restores that change nothing, then one that clips.
    std::string content = "10 10 100 100 re W n ";
    for (int i = 0; i < 1000; ++i)
        content += "q Q ";
    content += "q 0 0 50 50 re W n 0 g 0 0 200 200 re f Q 0 g 60 60 20 20 re f";
    TPDFDocument document;
    document.Load(MakeFile(TTestPage(content)));
    test::TRecordingCanvasFactory factory;
    std::shared_ptr<TCanvasBitmap> bitmap = PDFRenderPage(*document.GetPages()->GetPage(0), 72, ra0, {}, &factory);
    const std::vector<std::string>& page = factory.Log(0);
    // The content changes the clip three times, by two W operators and the last Q. Setting it
    // again at each of the thousand empty restores would go far past the limit.
    EXPECT_LE(std::count(page.begin(), page.end(), "SetClip"), 5);
    // Both clips hold while the inner one lasts; after its Q only the first does.
    EXPECT_EQ(bitmap->GetPixel(30, 200 - 30), (TCanvasColor{255, 0, 0, 0}));
    // Point (5, 5) is in the inner rectangle but outside the first clip, and (100, 100) is in the
    // first clip but outside the inner one. The last square, 60 to 80, lies outside the inner clip
    // and shows that Q lifted it.
    EXPECT_EQ(bitmap->GetPixel(5, 200 - 5), (TCanvasColor{255, 255, 255, 255}));
    EXPECT_EQ(bitmap->GetPixel(100, 200 - 100), (TCanvasColor{255, 255, 255, 255}));
    EXPECT_EQ(bitmap->GetPixel(70, 200 - 70), (TCanvasColor{255, 0, 0, 0}));
}

TEST(RenderingInterpreter, GroupBoxesAreTrimmedToThePage)
{
    // A box of two million points a side would need an image of terapixels untrimmed.
    TTestPage layout("/G Do");
    layout.Resources = "<</XObject <</G 11 0 R>>>>";
    layout.Streams = {{11, "<</Subtype /Form /BBox [-1000000 -1000000 1000000 1000000] /Group <</S /Transparency /I true>>>>",
                       "0 0 1 rg 50 50 100 100 re f"}};
    TRenderedPage page(layout);
    // The trimming must not shift the content: the square from 50 to 150 still lands in the middle
    // of the page.
    EXPECT_EQ(page.At(100, 100), (TCanvasColor{255, 0, 0, 255}));
    EXPECT_TRUE(page.IsWhite(20, 20));
}

TEST(RenderingInterpreter, NestedGroupsCoverTheirWholeBox)
{
    // The inner group is trimmed to the outer group's image, not to the page's user space.
    TTestPage layout("0.5 0 0 0.5 0 0 cm /G Do");
    layout.Resources = "<</XObject <</G 11 0 R>>>>";
    layout.Streams = {
        {11, "<</Subtype /Form /BBox [0 0 400 400] /Group <</S /Transparency /I true>> /Resources <</XObject <</H 12 0 R>>>>>>",
         "/H Do"},
        {12, "<</Subtype /Form /BBox [0 0 400 400] /Group <</S /Transparency /I true>>>>", "0 0 1 rg 0 0 400 400 re f"},
    };
    TRenderedPage page(layout);
    // Scaled by a half, the 400-unit boxes fill the page exactly. Trimmed to 200 units of its own
    // space, the inner group would end at page point 100 and leave this upper right corner white.
    EXPECT_EQ(page.At(190, 10), (TCanvasColor{255, 0, 0, 255}));
    EXPECT_EQ(page.At(10, 190), (TCanvasColor{255, 0, 0, 255}));
}

// A device whose images decode to a 2 × 2 picture: red above, blue below.
class TTestImageDevice : public TPDFGraphicsDevice {
protected:
    std::optional<TPDFDecodedImage> GetDecodedImage(TPDFDocumentImage* /*image*/,
                                                    const TPDFTransformationMatrix& /*placement*/) override
    {
        // The picture is made up here whatever the file's image data holds, so the test depends on
        // placement alone. Two colours in two rows make an upside-down image visible.
        auto bitmap = std::make_shared<TCanvasBitmap>(2, 2);
        for (int x = 0; x < 2; ++x) {
            bitmap->SetPixel(x, 0, {255, 255, 0, 0});
            bitmap->SetPixel(x, 1, {255, 0, 0, 255});
        }
        return TPDFDecodedImage{bitmap, 8, false};
    }
};

TEST(RenderingInterpreter, ImagesFillTheirUnitSquareWithTheFirstRowOnTop)
{
    TPDFDocument document;
    // The twelve data bytes match 2 × 2 pixels of three bytes each, so the inline image ends where
    // EI stands; their values do not matter.
    document.Load(MakeFile(TTestPage("q 100 0 0 50 20 30 cm BI /W 2 /H 2 /CS /RGB /BPC 8 ID 012345678901 EI Q")));
    auto bitmap = std::make_shared<TCanvasBitmap>(200, 200);
    std::unique_ptr<TCanvas> canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    TPDFRenderParameters parameters;
    // The parameters hold a plain pointer, so the canvas has to live until Export has returned.
    parameters.Canvas = canvas.get();
    parameters.CanvasFactory = &TCairoCanvasFactory::Instance();
    parameters.Rect = {0, 0, 200, 200};
    TTestImageDevice device;
    document.GetPages()->GetPage(0)->Export(device, parameters);
    // Drawing may still be pending on the canvas, so it is flushed before the bitmap is read
    // directly.
    canvas->Flush();
    // The image covers x 20…120 and page y 30…80, that is device rows 120…170.
    EXPECT_EQ(bitmap->GetPixel(70, 130), (TCanvasColor{255, 255, 0, 0}));
    EXPECT_EQ(bitmap->GetPixel(70, 160), (TCanvasColor{255, 0, 0, 255}));
    EXPECT_EQ(bitmap->GetPixel(10, 130), (TCanvasColor{255, 255, 255, 255}));
    EXPECT_EQ(bitmap->GetPixel(70, 110), (TCanvasColor{255, 255, 255, 255}));
}

TEST(RenderingInterpreter, PagesWithoutAUsableMediaBoxAreUSLetter)
{
    struct TCase {
        const char* Boxes;
        int Width, Height;
        // A page point inside the red square (10..30) and where it lands.
        int X, Y;
    } cases[] = {
        {"", 612, 792, 20, 792 - 20},
        {"/MediaBox [0 0 0 0]", 612, 792, 20, 792 - 20},
        {"/MediaBox [0 0 200 0]", 612, 792, 20, 792 - 20},
        {"/MediaBox (Letter)", 612, 792, 20, 792 - 20},
        {"/MediaBox [0 0 200 200] /CropBox [300 300 400 400]", 200, 200, 20, 200 - 20},
        {"/MediaBox [0 0 200 200] /CropBox [5 5 400 400]", 195, 195, 20 - 5, 195 - 15},
    };
    // A crop box that misses the media box altogether is ignored, leaving 200 × 200. One that
    // reaches past it is cut to 5 to 200, which makes 195 points; page point (20, 20) then lies 15
    // from the left and the bottom, at pixel (15, 180).
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Boxes);
        TTestPage layout("1 0 0 rg 10 10 20 20 re f");
        layout.Boxes = c.Boxes;
        TRenderedPage page(layout);
        // A wrong size ends the test here, before pixels are read at places that might lie outside
        // the bitmap.
        ASSERT_EQ(page.Bitmap->GetWidth(), c.Width);
        ASSERT_EQ(page.Bitmap->GetHeight(), c.Height);
        EXPECT_EQ(page.At(c.X, c.Y), (TCanvasColor{255, 255, 0, 0}));
        EXPECT_TRUE(page.IsWhite(c.Width - 1, 0));
    }
}

TEST(RenderingInterpreter, AbsurdPageSizesAreRefused)
{
    struct TCase {
        const char* Boxes;
        double Dpi;
    } cases[] = {{"/MediaBox [0 0 1000000000 1000000000]", 72}, {"/MediaBox [0 0 200 200]", 72000}};
    for (const TCase& c : cases) {
        TTestPage layout("0 0 0 rg 0 0 10 10 re f");
        layout.Boxes = c.Boxes;
        TPDFDocument document;
        document.Load(MakeFile(layout));
        // Loading comes before this statement, so the file itself is accepted and it is the
        // rendering that has to throw.
        EXPECT_THROW(PDFRenderPage(*document.GetPages()->GetPage(0), c.Dpi), EPDFException) << c.Boxes;
    }
}

TEST(RenderingInterpreter, CancelledRenderDrawsNothing)
{
    TPDFDocument document;
    document.Load(MakeFile(TTestPage("0 0 0 rg 0 0 200 200 re f")));
    // The callback asks for cancellation from its first call on. A bitmap is still returned, and
    // the test requires just that the black square did not get onto it.
    auto bitmap = PDFRenderPage(*document.GetPages()->GetPage(0), 72, ra0, [] { return true; });
    EXPECT_NE(bitmap->GetPixel(100, 100), (TCanvasColor{255, 0, 0, 0}));
}

} // namespace
} // namespace quillan
