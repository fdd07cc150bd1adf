/*
 * Draws glyph runs into small in-memory bitmaps and measures the painted pixels to test the canvas
 * font engine. A typical test gets a font from MakeFont, wraps it in a run with TextRun, renders
 * it through Draw on a new Cairo canvas and inspects the bitmap with FindInk or SamePixels. Fonts
 * come from installed families, from files found under /usr/share/fonts, or from SquareSymbolFont,
 * whose single square makes exact pixel positions computable. The font registry is one instance
 * shared by the tests and their threads, so fonts are registered under names from FreshName. Tests
 * that cannot do without a particular font file skip themselves when it is absent.
 */
#include "platform/PDFCairoCanvas.h"
#include "platform/PDFCanvas.h"
#include "platform/PDFFontEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace quillan {
namespace {

// FindInk compares fully covered pixels with this colour, so a run drawn in another colour would
// be counted under WrongColour.
constexpr TCanvasColor Red{255, 255, 0, 0};

// The bounds and kind of the painted pixels of a bitmap.
struct TInk {
    // The bounds start inside out, so the first painted pixel sets all four through min and max.
    int Left = INT_MAX;
    int Top = INT_MAX;
    int Right = INT_MIN;
    int Bottom = INT_MIN;
    int Count = 0;
    // Pixels painted but not fully covered, as antialiased edges leave them.
    int Partial = 0;
    // Fully covered pixels not in the run's colour.
    int WrongColour = 0;

    // Both bounds are inclusive, hence the + 1. Without ink the bounds are still inside out and
    // subtracting them would overflow an int, so the count is checked first.
    int Width() const { return Count ? Right - Left + 1 : 0; }
    int Height() const { return Count ? Bottom - Top + 1 : 0; }
};

// Columns run from fromX up to but not including toX, both clamped to the bitmap; the reported
// bounds stay in bitmap coordinates. A range without ink gives a TInk whose Count is 0.
TInk FindInk(const TCanvasBitmap& bitmap, int fromX = 0, int toX = INT_MAX)
{
    TInk ink;
    for (int y = 0; y < bitmap.GetHeight(); ++y) {
        for (int x = std::max(fromX, 0); x < std::min(toX, bitmap.GetWidth()); ++x) {
            TCanvasColor pixel = bitmap.GetPixel(x, y);
            if (pixel.A == 0)
                continue;
            ink.Left = std::min(ink.Left, x);
            ink.Right = std::max(ink.Right, x);
            ink.Top = std::min(ink.Top, y);
            ink.Bottom = std::max(ink.Bottom, y);
            ++ink.Count;
            // The colour is compared for fully covered pixels only, so a blended edge pixel is not
            // mistaken for a wrong colour.
            if (pixel.A < 255)
                ++ink.Partial;
            else if (!(pixel == Red))
                ++ink.WrongColour;
        }
    }
    return ink;
}

// The mean x of the painted pixels in rows top…bottom.
double InkCentre(const TCanvasBitmap& bitmap, int top, int bottom)
{
    double sum = 0;
    int count = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = 0; x < bitmap.GetWidth(); ++x)
            if (bitmap.GetPixel(x, y).A > 0) {
                sum += x;
                ++count;
            }
    // Blank rows give -1, which cannot be a real column.
    return count ? sum / count : -1;
}

// Sizes are compared first, because the row comparison reads as many bytes from b as a row of a
// has.
bool SamePixels(const TCanvasBitmap& a, const TCanvasBitmap& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight())
        return false;
    for (int y = 0; y < a.GetHeight(); ++y)
        if (!std::equal(a.GetScanline(y), a.GetScanline(y) + a.GetStride(), b.GetScanline(y)))
            return false;
    return true;
}

std::shared_ptr<TCanvasFont> MakeFont(TCanvasFontSpec spec)
{
    return TCanvasFont::Create(spec);
}

// Each char of the text becomes one character code, so callers pass plain ASCII. Advances are the
// distances from one glyph's origin to the next: n glyphs need at least n - 1 of them, and a
// single glyph can have none.
TCanvasGlyphRun TextRun(std::shared_ptr<TCanvasFont> font, std::string_view text, std::vector<double> advances,
                        double x, double y)
{
    TCanvasGlyphRun run;
    run.Font = std::move(font);
    run.Kind = TCanvasGlyphKind::CharacterCode;
    run.Glyphs.assign(text.begin(), text.end());
    run.Advances = std::move(advances);
    run.X = x;
    run.Y = y;
    run.Color = Red;
    return run;
}

// The bitmap is shared with the canvas and outlives it. The optional prepare step runs before the
// glyphs are drawn, which is what lets a test set a clip or a transform that affects them.
std::shared_ptr<TCanvasBitmap> Draw(const TCanvasGlyphRun& run, int width, int height,
                                    const std::function<void(TCanvas&)>& prepare = {})
{
    auto bitmap = std::make_shared<TCanvasBitmap>(width, height);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    if (prepare)
        prepare(*canvas);
    canvas->DrawGlyphRun(run);
    // Pending drawing has to reach the bitmap before the caller reads its pixels.
    canvas->Flush();
    return bitmap;
}

// The path of the first of the font files found under the system's font folder.
std::string FindFontFile(const std::vector<std::string>& names)
{
    namespace fs = std::filesystem;
    std::map<std::string, std::string> found;
    // With an error code in place of exceptions, a missing font folder ends the search with
    // nothing found, and the caller sees an empty path.
    std::error_code error;
    fs::recursive_directory_iterator it("/usr/share/fonts", fs::directory_options::skip_permission_denied, error);
    // emplace keeps the first path met for a file name; later files of the same name are ignored.
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error))
        found.emplace(it->path().filename().string(), it->path().string());
    // The order of the names is the order of preference, whatever order the folders were walked
    // in.
    for (const std::string& name : names)
        if (auto hit = found.find(name); hit != found.end())
            return hit->second;
    return {};
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<std::uint8_t> ReadFile(const std::string& fileName)
{
    std::ifstream file(fileName, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A face name no other test uses.
std::string FreshName()
{
    // Atomic because threads of one test ask for names at the same time. The names run QTEST1234,
    // QTEST1235 and so on.
    static std::atomic<int> counter{0};
    return "QTEST" + std::to_string(1234 + counter++);
}

// Big-endian font data.
struct TFontWriter {
    std::vector<std::uint8_t> Bytes;

    // Keeps the low 16 bits, high byte first: -200 & 0xFFFF is 0xFF38 and is written as FF 38.
    // Returning the writer lets a table be written as one chain.
    TFontWriter& U16(int value)
    {
        Bytes.push_back(std::uint8_t(value >> 8));
        Bytes.push_back(std::uint8_t(value));
        return *this;
    }
    TFontWriter& U32(std::uint32_t value) { return U16(int(value >> 16)).U16(int(value & 0xFFFF)); }
    TFontWriter& Zeros(std::size_t count)
    {
        Bytes.insert(Bytes.end(), count, 0);
        return *this;
    }
};

// A TrueType font of 1000 units per em whose glyph 1 is the square from (100, 0) to (900, 800),
// reached only through a symbol character map at 0xF041, with an average width of 250.
std::vector<std::uint8_t> SquareSymbolFont()
{
    // The map sorts the tags by byte value, which puts "OS/2" before the lower-case tags. The
    // table directory has to be in that order, and both loops below rely on it to agree on the
    // offsets.
    std::map<std::string, std::vector<std::uint8_t>> tables;
    // The second value is the average character width, 250 units. The 48 zero bytes cover the
    // subscript, superscript and strikeout metrics and family class (22), the panose (10) and the
    // Unicode ranges (16).
    tables["OS/2"] = TFontWriter()
                         .U16(1).U16(250).U16(400).U16(5).U16(0)
                         .Zeros(22 + 10 + 16)
                         .U32(0x20202020).U16(0).U16(0xF041).U16(0xF041)
                         .U16(800).U16(-200 & 0xFFFF).U16(0).U16(800).U16(200)
                         .U32(0x80000000).U32(0)
                         .Bytes;
    // One format 4 subtable for platform 3, encoding 0, the symbol encoding. The glyph is the code
    // plus the segment's delta, modulo 65536: the delta for 0xF041 is 0x0FC0, and 0xF041 + 0x0FC0
    // = 0x10001, so glyph 1. The closing segment at 0xFFFF has delta 1 and lands on glyph 0.
    tables["cmap"] = TFontWriter()
                         .U16(0).U16(1).U16(3).U16(0).U32(12)
                         .U16(4).U16(32).U16(0).U16(4).U16(4).U16(1).U16(0)
                         .U16(0xF041).U16(0xFFFF).U16(0).U16(0xF041).U16(0xFFFF)
                         .U16((1 - 0xF041) & 0xFFFF).U16(1).U16(0).U16(0)
                         .Bytes;
    // One contour of four on-curve points, stored as differences from the point before: x steps
    // 100, 800, 0, -800 and y steps 0, 0, 800, 0 give (100, 0), (900, 0), (900, 800), (100, 800).
    tables["glyf"] = TFontWriter()
                         .U16(1).U16(100).U16(0).U16(900).U16(800).U16(3).U16(0)
                         .U32(0x01010101)
                         .U16(100).U16(800).U16(0).U16(-800 & 0xFFFF)
                         .U16(0).U16(0).U16(800).U16(0)
                         .Bytes;
    // The 1000 after the flags is the units per em. The zero before the last one selects short
    // glyph offsets, which "loca" must match by storing half the byte offset.
    tables["head"] = TFontWriter()
                         .U32(0x10000).U32(0x10000).U32(0).U32(0x5F0F3CF5).U16(0).U16(1000)
                         .Zeros(16).U16(0).U16(0).U16(1000).U16(1000).U16(0).U16(8).U16(2).U16(0).U16(0)
                         .Bytes;
    tables["hhea"] = TFontWriter()
                         .U32(0x10000).U16(800).U16(-200 & 0xFFFF).U16(0).U16(1000).U16(0).U16(0).U16(1000)
                         .U16(1).U16(0).U16(0).Zeros(8).U16(0).U16(2)
                         .Bytes;
    // Advance and left bearing of glyphs 0 and 1. The bearing of 100 matches the square's left
    // edge, and "hhea" must announce these two entries.
    tables["hmtx"] = TFontWriter().U16(1000).U16(0).U16(1000).U16(100).Bytes;
    // Glyph 0 starts and ends at 0 and so is empty. Glyph 1 takes the whole 34 bytes of "glyf",
    // stored as 17. The table is read here, so it has to be built before this line.
    tables["loca"] = TFontWriter().U16(0).U16(0).U16(int(tables["glyf"].size() / 2)).Bytes;
    tables["maxp"] = TFontWriter().U32(0x10000).U16(2).U16(4).U16(1).U16(0).U16(0).U16(2).Zeros(16).Bytes;

    TFontWriter font;
    // The three values after the table count are search hints that hold for eight tables: 8 * 16 =
    // 128, log2 8 = 3, and nothing left over. Adding or dropping a table means changing them too.
    font.U32(0x10000).U16(int(tables.size())).U16(128).U16(3).U16(0);
    // Table data starts after the 12-byte header and one 16-byte directory entry per table, here
    // at 12 + 128 = 140.
    std::size_t offset = 12 + 16 * tables.size();
    for (const auto& [tag, data] : tables) {
        font.Bytes.insert(font.Bytes.end(), tag.begin(), tag.end());
        // The checksum is written as 0. The length is the unpadded size, while the offset moves on
        // by the padded one.
        font.U32(0).U32(std::uint32_t(offset)).U32(std::uint32_t(data.size()));
        // Rounds up to a multiple of four: the 34 bytes of "glyf" take up 36.
        offset += (data.size() + 3) / 4 * 4;
    }
    for (const auto& [tag, data] : tables) {
        font.Bytes.insert(font.Bytes.end(), data.begin(), data.end());
        // Must add exactly the padding counted into the offsets above: 34 bytes get 2 more. The
        // outer remainder keeps a size that is already a multiple of four from getting 4.
        font.Zeros((4 - data.size() % 4) % 4);
    }
    return font.Bytes;
}

// At height 40 a font unit is 0.04 pixels, so the average width of 250 is 10 and the square runs
// from 4 to 36. With advances 40 and 45 from x = 5, the glyphs start at 5, 45 and 90, and the two
// squares fill columns 9 to 40 and 94 to 125, in rows 18 to 49.
TEST(CanvasFontEngine, GlyphsSitAtTheSumOfTheAdvances)
{
    const std::string name = FreshName();
    ASSERT_TRUE(TCanvasFontRegistry::Instance().RegisterFontData(name, SquareSymbolFont()));
    auto font = MakeFont({.FaceName = name, .Height = 40});
    EXPECT_EQ(font->GetAverageCharWidth(), 10);

    // Each square covers x + 4 … x + 36 and the 32 rows above the baseline y = 50; the glyph
    // in the middle is not in the font, and its advance still counts.
    struct TCase {
        TCanvasGlyphKind Kind;
        std::vector<std::uint32_t> Glyphs;
    };
    // The cases must paint the same picture. 'A' is 0x41 and finds the glyph at 0xF041, so both
    // codes give the square; 'B', 0xF042 and index 2 have no glyph.
    const TCase cases[] = {
        {TCanvasGlyphKind::CharacterCode, {'A', 'B', 0xF041}},
        {TCanvasGlyphKind::CharacterCode, {0xF041, 0xF042, 'A'}},
        {TCanvasGlyphKind::GlyphIndex, {1, 2, 1}},
    };
    for (const TCase& c : cases) {
        TCanvasGlyphRun run = TextRun(font, "", {40, 45, 40}, 5, 50);
        run.Kind = c.Kind;
        run.Glyphs = c.Glyphs;
        auto bitmap = Draw(run, 140, 60);
        for (int x : {9, 40, 94, 125})
            for (int y : {18, 49})
                EXPECT_EQ(bitmap->GetPixel(x, y), Red) << x << ", " << y;
        for (int x : {8, 41, 93, 126})
            EXPECT_EQ(bitmap->GetPixel(x, 30).A, 0) << x;
        EXPECT_EQ(bitmap->GetPixel(20, 17).A, 0);
        EXPECT_EQ(bitmap->GetPixel(20, 50).A, 0);
        EXPECT_EQ(FindInk(*bitmap, 42, 93).Count, 0);
        // The square's edges fall on whole pixels at this size and position, so even an
        // antialiased font leaves no partly covered pixel.
        EXPECT_EQ(FindInk(*bitmap).Partial, 0);
    }
    EXPECT_TRUE(TCanvasFontRegistry::Instance().Unregister(name));
}

TEST(CanvasFontEngine, FacesAskedLongAgoAnswerAsBefore)
{
    // The first font's glyphs by code and by index, then many more fonts asked after it (so
    // that its query face is closed), then the first again, with glyphs it has not been asked
    // for yet.
    auto& registry = TCanvasFontRegistry::Instance();
    const auto draw = [](const std::shared_ptr<TCanvasFont>& font, TCanvasGlyphKind kind,
                         std::vector<std::uint32_t> glyphs) {
        // There is one advance fewer than glyphs, so the list must hold at least one glyph or the
        // unsigned subtraction wraps round.
        TCanvasGlyphRun run = TextRun(font, "", std::vector<double>(glyphs.size() - 1, 45), 5, 50);
        run.Kind = kind;
        run.Glyphs = std::move(glyphs);
        return Draw(run, 140, 60);
    };
    std::vector<std::string> names(300);
    for (std::string& name : names) {
        name = FreshName();
        ASSERT_TRUE(registry.RegisterFontData(name, SquareSymbolFont()));
    }
    auto first = MakeFont({.FaceName = names.front(), .Height = 40});
    const auto byCode = draw(first, TCanvasGlyphKind::CharacterCode, {'A', 0xF042});
    // One full square is 32 * 32 = 1024 pixels; 0xF042 adds nothing.
    ASSERT_GT(FindInk(*byCode).Count, 1000);
    // The pictures are thrown away. The font has no glyph for 'B', but looking it up still makes
    // the engine ask each face.
    for (const std::string& name : names)
        draw(MakeFont({.FaceName = name, .Height = 40}), TCanvasGlyphKind::CharacterCode, {'B'});
    EXPECT_TRUE(SamePixels(*byCode, *draw(first, TCanvasGlyphKind::CharacterCode, {'A', 0xF042})));
    // The first request by index on this font comes after the other 300 were used. Index 1 is the
    // square and index 2 does not exist, so the picture equals the one drawn by code.
    const auto byIndex = draw(first, TCanvasGlyphKind::GlyphIndex, {1, 2});
    EXPECT_TRUE(SamePixels(*byCode, *byIndex));
    EXPECT_GT(first->GetAverageCharWidth(), 0);
    for (const std::string& name : names)
        EXPECT_TRUE(registry.Unregister(name));
}

TEST(CanvasFontEngine, FacesComingAndGoingOnSeveralThreadsStayUsable)
{
    // Faces made, asked and released on four threads at once, more than keep their query
    // face open: each still draws, whichever thread closes whose query face.
    auto& registry = TCanvasFontRegistry::Instance();
    std::atomic<int> drawn{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                const std::string name = FreshName();
                // A failed registration is not reported here but shows up as a total below 400.
                if (!registry.RegisterFontData(name, SquareSymbolFont()))
                    continue;
                auto font = MakeFont({.FaceName = name, .Height = 20});
                // The name goes before the first drawing, so the font alone has to keep its face
                // and data alive.
                registry.Unregister(name);
                TCanvasGlyphRun run = TextRun(font, "A", {}, 5, 30);
                // At height 20 the square is 16 * 16 = 256 pixels, well above the limit.
                if (FindInk(*Draw(run, 40, 40)).Count > 100)
                    ++drawn;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(drawn.load(), 400);
}

TEST(CanvasFontEngine, GlyphsKeepTheFractionOfTheirPlaceAlongTheLine)
{
    const std::string name = FreshName();
    ASSERT_TRUE(TCanvasFontRegistry::Instance().RegisterFontData(name, SquareSymbolFont()));
    // Where a square's left edge lies in a row: its first inked pixel, less the part of that
    // pixel the square covers.
    const auto leftEdge = [](const TCanvasBitmap& bitmap, int row, int from) {
        // At height 16 and x = 5 the square starts at 5 + 1.6 = 6.6. Pixel 6 is covered by 0.4,
        // which gives 6 + 1 - 0.4 = 6.6 again. This holds while the square also covers the right
        // side of its first inked pixel.
        for (int x = from; x < bitmap.GetWidth(); ++x)
            if (int alpha = bitmap.GetPixel(x, row).A; alpha > 0)
                return x + 1 - alpha / 255.0;
        return -1.0;
    };
    // Ordinary text is placed to the quarter pixel, large text to the half; the baseline stays
    // on its pixel.
    const struct {
        int Height;
        double Step;
    } sizes[] = {{16, 0.25}, {40, 0.5}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(size.Height);
        auto font = MakeFont({.FaceName = name, .Height = size.Height});
        // Half the font height above the baseline is well inside the square, which is 0.8 of the
        // height tall, so coverage in this row comes from the vertical edges alone.
        const int row = 50 - size.Height / 2;
        const auto edges = [&](double x) {
            auto bitmap = Draw(TextRun(font, "AA", {size.Height + 0.75}, x, 50.4), 140, 60);
            const double first = leftEdge(*bitmap, row, 0);
            // Steps over the first square to the blank column after it, so that the second search
            // does not find the first square's ink again.
            int gap = int(first) + 1;
            while (gap < bitmap->GetWidth() && bitmap->GetPixel(gap, row).A > 0)
                ++gap;
            return std::pair{first, leftEdge(*bitmap, row, gap)};
        };
        const auto [first, second] = edges(5);
        // For height 16 the distance 16.75 is a multiple of 0.25 and stays. For height 40 the
        // distance 40.75 is 81.5 half pixels, which rounds to 82, so 41 is expected. The tolerance
        // of 0.1 absorbs the coarseness of the coverage values.
        EXPECT_NEAR(second - first, std::round((size.Height + 0.75) / size.Step) * size.Step, 0.1);
        for (double fraction : {0.25, 0.5, 0.75}) {
            SCOPED_TRACE(fraction);
            // With half-pixel steps the shifts 0.25, 0.5 and 0.75 become 0.5, 0.5 and 1, because
            // halves round away from zero. With quarter steps they stay as they are.
            EXPECT_NEAR(edges(5 + fraction).first - first, std::round(fraction / size.Step) * size.Step, 0.1);
        }
        // With the baseline left at 50.4 the square would cover 0.4 of row 50, so a blank pixel
        // there shows that it was moved to 50. The column lies two pixels inside the square's left
        // edge.
        EXPECT_EQ(Draw(TextRun(font, "A", {}, 5, 50.4), 140, 60)->GetPixel(int(first) + 2, 50).A, 0)
            << "the baseline moves to the nearest pixel";
    }
    EXPECT_TRUE(TCanvasFontRegistry::Instance().Unregister(name));
}

// Uses installed families, so the limits are loose enough for both designs and not exact pixel
// positions.
TEST(CanvasFontEngine, CharacterCodesDrawWhereTheAdvancesPutThem)
{
    for (const char* family : {"DejaVu Sans", "Liberation Sans"}) {
        SCOPED_TRACE(family);
        auto font = MakeFont({.FaceName = family, .Height = 40});
        // Two capitals 60 pixels apart on the baseline y = 60.
        TCanvasGlyphRun run = TextRun(font, "HI", {60, 25}, 10, 60);
        auto bitmap = Draw(run, 160, 80);

        // The letters start at x = 10 and 70, so splitting the bitmap at column 50 separates their
        // ink.
        TInk first = FindInk(*bitmap, 0, 50);
        ASSERT_GT(first.Count, 100);
        EXPECT_EQ(first.WrongColour, 0);
        // A capital stands on the baseline and reaches about three quarters of the em up.
        EXPECT_GE(first.Left, 10);
        EXPECT_LE(first.Left, 16);
        EXPECT_LE(first.Bottom, 60);
        EXPECT_GE(first.Bottom, 58);
        EXPECT_GE(first.Top, 60 - 34);
        EXPECT_LE(first.Top, 60 - 26);
        EXPECT_LE(first.Right, 45);

        TInk second = FindInk(*bitmap, 50);
        ASSERT_GT(second.Count, 30);
        EXPECT_GE(second.Left, 70);
        EXPECT_LE(second.Left, 78);

        // The world transform does not move glyphs.
        auto scaled = Draw(run, 160, 80, [](TCanvas& canvas) {
            canvas.SetWorldTransform({3, 0, 0, 2, 40, 10});
        });
        EXPECT_TRUE(SamePixels(*bitmap, *scaled));
    }
}

// Escapement is in tenths of a degree, 900 being a quarter turn. The text starts at the centre of
// the bitmap, so a wrong direction of rotation puts ink outside the expected rectangle.
TEST(CanvasFontEngine, EscapementTurnsTheBaselineCounterclockwise)
{
    struct TCase {
        int Escapement;
        // The rectangle the ink must lie in, around the origin (100, 100).
        int Left, Top, Right, Bottom;
        // Whether the baseline runs horizontally, which decides which side of the ink must be the
        // long one.
        bool AlongX;
    };
    const TCase cases[] = {
        {0, 100, 68, 195, 100, true},     // rightward, glyphs above the baseline
        {900, 68, 5, 100, 100, false},    // upward, glyphs to its left
        {1800, 5, 100, 100, 132, true},   // leftward, glyphs upside down below it
        {2700, 100, 100, 132, 195, false}, // downward, glyphs to its right
        {-900, 100, 100, 132, 195, false}, // the same as 2700
    };
    auto bitmapOf = [](int escapement) {
        auto font = MakeFont({.FaceName = "DejaVu Sans", .Height = 30, .Escapement = escapement});
        return Draw(TextRun(font, "HHH", {30, 30}, 100, 100), 200, 200);
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Escapement);
        TInk ink = FindInk(*bitmapOf(c.Escapement));
        ASSERT_GT(ink.Count, 300);
        // One pixel of slack on each side allows for antialiased edges.
        EXPECT_GE(ink.Left, c.Left - 1);
        EXPECT_GE(ink.Top, c.Top - 1);
        EXPECT_LE(ink.Right, c.Right + 1);
        EXPECT_LE(ink.Bottom, c.Bottom + 1);
        // Three capitals along the baseline are far longer than one is tall.
        if (c.AlongX)
            EXPECT_GT(ink.Width(), 2 * ink.Height());
        else
            EXPECT_GT(ink.Height(), 2 * ink.Width());
    }
}

// The letters start at x = 5, 35, 65 and 95, so without a limit the last two would leave ink
// beyond column 41.
TEST(CanvasFontEngine, ClipAndPaintRectangleLimitTheInk)
{
    auto font = MakeFont({.FaceName = "Liberation Sans", .Height = 40});
    const TCanvasGlyphRun run = TextRun(font, "HHHH", {30, 30, 30}, 5, 50);
    const std::function<void(TCanvas&)> limits[] = {
        [](TCanvas& canvas) { canvas.SetClip(TCanvasRegion::FromRect({0, 0, 40.5, 60})); },
        [](TCanvas& canvas) { canvas.BeginPaint({0, 0, 40, 60}); },
    };
    for (const auto& limit : limits) {
        auto bitmap = Draw(run, 140, 60, limit);
        // Column 40 is left out of both checks, because the clip at 40.5 passes through the middle
        // of it.
        EXPECT_GT(FindInk(*bitmap, 0, 40).Count, 100);
        EXPECT_EQ(FindInk(*bitmap, 41).Count, 0);
    }
}

// The text is turned by 15 degrees so that slanted edges cross pixels. Upright stems could happen
// to lie on whole pixels and leave nothing for antialiasing to show.
TEST(CanvasFontEngine, AntialiasingCanBeTurnedOff)
{
    for (bool antialias : {true, false}) {
        SCOPED_TRACE(antialias);
        auto font = MakeFont({.FaceName = "DejaVu Sans", .Height = 25, .Escapement = 150, .Antialias = antialias});
        TInk ink = FindInk(*Draw(TextRun(font, "Wavy", {20, 15, 12}, 5, 40), 100, 60));
        ASSERT_GT(ink.Count, 100);
        EXPECT_EQ(ink.WrongColour, 0);
        if (antialias)
            EXPECT_GT(ink.Partial, 20);
        else
            EXPECT_EQ(ink.Partial, 0);
    }
}

// A Width other than 0 sets the average character width in pixels, and the glyphs stretch by its
// ratio to the natural average; 0 keeps the natural shape.
TEST(CanvasFontEngine, WidthAndRunTransformStretchTheGlyphs)
{
    auto natural = MakeFont({.FaceName = "Liberation Sans", .Height = 40});
    const int average = natural->GetAverageCharWidth();
    EXPECT_GE(average, 12);
    EXPECT_LE(average, 32);
    // Measured once without stretching, as the base for the ratios below.
    const int naturalWidth = FindInk(*Draw(TextRun(natural, "H", {}, 10, 50), 200, 60)).Width();
    ASSERT_GT(naturalWidth, 10);

    struct TCase {
        int Width;
        std::optional<TPDFTransformationMatrix> Transform;
        double Ratio;
    };
    const TCase cases[] = {
        {2 * average, std::nullopt, 2},
        {average / 2, std::nullopt, 0.5},
        // Twice as wide about the origin: x' = 2x − 10.
        {0, TPDFTransformationMatrix(2, 0, 0, 1, -10, 0), 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Ratio);
        auto font = MakeFont({.FaceName = "Liberation Sans", .Height = 40, .Width = c.Width});
        if (c.Width) {
            EXPECT_EQ(font->GetAverageCharWidth(), c.Width);
        }
        TCanvasGlyphRun run = TextRun(font, "H", {}, 10, 50);
        run.Transform = c.Transform;
        TInk ink = FindInk(*Draw(run, 200, 60));
        // The tolerance is 15 percent of the ratio, since ink widths are whole pixels and average
        // / 2 drops a fraction. An average of 23, for example, gives 11 and a ratio of 0.48,
        // within 0.425 to 0.575.
        EXPECT_NEAR(double(ink.Width()) / naturalWidth, c.Ratio, 0.15 * c.Ratio);
        // Stretching must leave the run's origin in place. The matrix keeps x = 10 where it is, as
        // 2 * 10 - 10 = 10.
        EXPECT_GE(ink.Left, 10);
        EXPECT_LE(ink.Left, 10 + 8 * c.Ratio);
        EXPECT_LE(ink.Bottom, 50);
    }
}

TEST(CanvasFontEngine, RegisteredDataIsDrawnByItsName)
{
    const std::string file = FindFontFile({"LiberationSerif-Regular.ttf", "DejaVuSerif.ttf"});
    if (file.empty())
        GTEST_SKIP() << "no serif font file installed";
    // The family has to belong to the file that was found, because the test expects the registered
    // bytes to draw exactly like the installed family.
    const std::string family = file.find("Liberation") != std::string::npos ? "Liberation Serif" : "DejaVu Serif";
    const std::string name = FreshName();
    auto& registry = TCanvasFontRegistry::Instance();
    ASSERT_TRUE(registry.RegisterFontData(name, ReadFile(file)));

    auto draw = [](const std::shared_ptr<TCanvasFont>& font) {
        return Draw(TextRun(font, "Hag", {30, 25}, 5, 45), 100, 60);
    };
    auto registered = MakeFont({.FaceName = name, .Height = 40});
    auto withName = draw(registered);
    EXPECT_TRUE(SamePixels(*withName, *draw(MakeFont({.FaceName = family, .Height = 40}))));
    // An unregistered name still gives a font that draws. This picture is compared again at the
    // end, once the registered name is gone.
    auto fallback = draw(MakeFont({.FaceName = name + "Unknown", .Height = 40}));
    EXPECT_GT(FindInk(*fallback).Count, 100);
    EXPECT_FALSE(SamePixels(*withName, *fallback));

    // Glyph indexes of the face; an index past its last glyph is skipped, and the font
    // draws on as before.
    TCanvasGlyphRun indexes;
    indexes.Font = registered;
    // The glyphs start at x = 5, 30, 55 and 80. Index 60000 must leave columns 55 to 79 blank
    // while its advance still moves the last glyph to 80. Kind is left at its default here.
    indexes.Glyphs = {36, 68, 60000, 74};
    indexes.Advances = {25, 25, 25};
    indexes.X = 5;
    indexes.Y = 45;
    indexes.Color = Red;
    auto byIndex = Draw(indexes, 100, 60);
    EXPECT_GT(FindInk(*byIndex, 0, 55).Count, 100);
    EXPECT_EQ(FindInk(*byIndex, 55, 80).Count, 0);
    EXPECT_GT(FindInk(*byIndex, 80).Count, 20);
    EXPECT_TRUE(SamePixels(*withName, *draw(registered)));

    // A font made before the name goes keeps its face.
    EXPECT_TRUE(registry.Unregister(name));
    // A second removal finds nothing and reports false.
    EXPECT_FALSE(registry.Unregister(name));
    EXPECT_TRUE(SamePixels(*withName, *draw(registered)));
    EXPECT_TRUE(SamePixels(*fallback, *draw(MakeFont({.FaceName = name, .Height = 40}))));
}

// Registers one font file as a list of views into a shared buffer, split in different ways, and
// expects the same pixels as from a single block of data.
TEST(CanvasFontEngine, DataInPartsDrawsAsInOnePiece)
{
    const std::string file = FindFontFile({"DejaVuSans.ttf", "LiberationSans-Regular.ttf"});
    if (file.empty())
        GTEST_SKIP() << "no sans-serif font file installed";
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(ReadFile(file));
    // A view into the shared bytes, not a copy, so it is valid only while they are kept. The parts
    // below are cut from it, and the shared pointer is handed to the registry along with them.
    const std::string_view whole(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    auto& registry = TCanvasFontRegistry::Instance();
    const std::string single = FreshName();
    ASSERT_TRUE(registry.RegisterFontData(single, *bytes));
    auto draw = [](const std::string& name, TCanvasGlyphKind kind, std::vector<std::uint32_t> glyphs) {
        TCanvasGlyphRun run;
        run.Font = MakeFont({.FaceName = name, .Height = 40});
        run.Kind = kind;
        run.Glyphs = std::move(glyphs);
        // Has to come after the glyphs are moved in, since it takes its length from them, and
        // needs at least one glyph.
        run.Advances = std::vector<double>(run.Glyphs.size() - 1, 25);
        run.X = 5;
        run.Y = 45;
        run.Color = Red;
        return Draw(run, 120, 60);
    };
    const auto text = draw(single, TCanvasGlyphKind::CharacterCode, {'H', 'a', 'g'});
    const auto indexes = draw(single, TCanvasGlyphKind::GlyphIndex, {36, 68, 74});
    ASSERT_GT(FindInk(*text).Count, 100);

    // Split where no table boundary is, at a single byte and into many parts.
    const std::vector<std::vector<std::size_t>> splits = {
        {whole.size() / 2 + 3}, {1, 2, 1001, whole.size() - 1}, {13, 29, 4099, 70001, 140003, 300007}};
    // Cuts must ascend and stay within the file, because substr throws for a start past the end. n
    // cuts make n + 1 parts: {1, 2, 1001, size - 1} gives lengths 1, 1, 999, size - 1002 and 1.
    for (const auto& cuts : splits) {
        std::vector<std::string_view> parts;
        std::size_t from = 0;
        for (std::size_t cut : cuts) {
            parts.push_back(whole.substr(from, cut - from));
            from = cut;
        }
        parts.push_back(whole.substr(from));
        const std::string name = FreshName();
        ASSERT_TRUE(registry.RegisterFontData(name, bytes, parts)) << cuts.size();
        EXPECT_TRUE(SamePixels(*text, *draw(name, TCanvasGlyphKind::CharacterCode, {'H', 'a', 'g'}))) << cuts.size();
        EXPECT_TRUE(SamePixels(*indexes, *draw(name, TCanvasGlyphKind::GlyphIndex, {36, 68, 74}))) << cuts.size();
        EXPECT_TRUE(registry.Unregister(name));
    }
    // Parts that end early are a damaged font: refused, or drawn without reading past them.
    const std::string cut = FreshName();
    // The two parts join up but cover only the first 1000 + size / 3 bytes, so tables beyond that
    // point are cut off.
    if (registry.RegisterFontData(cut, bytes, {whole.substr(0, 1000), whole.substr(1000, whole.size() / 3)})) {
        EXPECT_NO_FATAL_FAILURE(draw(cut, TCanvasGlyphKind::CharacterCode, {'H', 'a', 'g', 0x416}));
        registry.Unregister(cut);
    }
    // An empty list of parts and a missing owner of the bytes are both refused, so these names
    // need no removal.
    EXPECT_FALSE(registry.RegisterFontData(FreshName(), bytes, {}));
    EXPECT_FALSE(registry.RegisterFontData(FreshName(), nullptr, {whole}));
    EXPECT_TRUE(registry.Unregister(single));
}

// Only one regular face is registered under the name, so bold and italic have to be derived from
// it.
TEST(CanvasFontEngine, SyntheticStylesForFacesWithoutThem)
{
    const std::string file = FindFontFile({"DejaVuSans.ttf", "LiberationSans-Regular.ttf"});
    if (file.empty())
        GTEST_SKIP() << "no sans-serif font file installed";
    const std::string name = FreshName();
    ASSERT_TRUE(TCanvasFontRegistry::Instance().RegisterFontData(name, ReadFile(file)));

    auto draw = [&](int weight, bool italic) {
        auto font = MakeFont({.FaceName = name, .Height = 60, .Weight = weight, .Italic = italic});
        return Draw(TextRun(font, "l", {}, 20, 70), 80, 80);
    };
    auto regular = draw(400, false);
    TInk regularInk = FindInk(*regular);
    ASSERT_GT(regularInk.Count, 100);
    const int top = regularInk.Top, bottom = regularInk.Bottom;
    // The stem of an upright 'l' is as far right at its top as at its foot.
    EXPECT_NEAR(InkCentre(*regular, top, top + 5), InkCentre(*regular, bottom - 5, bottom), 1);

    auto oblique = draw(400, true);
    // The rows measured on the upright letter are reused, as slanting shifts ink sideways and
    // leaves its height alone. The top has to lie more than 6 pixels further right than the foot.
    EXPECT_GT(InkCentre(*oblique, top, top + 5) - InkCentre(*oblique, bottom - 5, bottom), 6);

    // Bold must cover over 20 percent more pixels: a regular stem of 300 pixels would need more
    // than 360.
    EXPECT_GT(FindInk(*draw(700, false)).Count, regularInk.Count * 6 / 5);
    EXPECT_TRUE(TCanvasFontRegistry::Instance().Unregister(name));
}

TEST(CanvasFontEngine, BadDataAndBadRunsFailCleanly)
{
    auto& registry = TCanvasFontRegistry::Instance();
    const std::string file = FindFontFile({"LiberationSans-Regular.ttf", "DejaVuSans.ttf"});
    std::vector<std::uint8_t> real = file.empty() ? std::vector<std::uint8_t>() : ReadFile(file);

    std::vector<std::uint8_t> noise(1000);
    for (std::size_t i = 0; i < noise.size(); ++i)
        noise[i] = std::uint8_t(i * 7919 >> 3);
    // An sfnt header whose table directory runs past the end.
    std::vector<std::uint8_t> header = {0, 1, 0, 0, 0, 9, 0, 0x80, 0, 3, 0, 0x10, 'g', 'l', 'y', 'f'};
    // Takes at most 64 bytes, and none when no font file was found, so the test also runs without
    // one.
    std::vector<std::uint8_t> truncated(real.begin(), real.begin() + std::min<std::size_t>(real.size(), 64));
    // The header is 16 bytes long but announces nine tables, whose directory would need 12 + 9 *
    // 16 = 156.
    for (const auto& data : {std::vector<std::uint8_t>(), noise, header, truncated})
        EXPECT_FALSE(registry.RegisterFontData(FreshName(), data));
    // Checked only with a real font, because empty data would be refused whatever the name is.
    if (!real.empty()) {
        EXPECT_FALSE(registry.RegisterFontData("", real));
    }
    EXPECT_FALSE(registry.RegisterFontFiles(FreshName(), "/nonexistent/font.pfb", "/nonexistent/font.pfm"));
    // The path exists but is a folder, not a font file.
    EXPECT_FALSE(registry.RegisterFontFiles(FreshName(), "/usr/share/fonts", ""));

    // The same canvas takes the bad runs below and the good one at the end, so damage left by any
    // of them would show there.
    auto bitmap = std::make_shared<TCanvasBitmap>(100, 60);
    auto canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    auto font = MakeFont({.FaceName = "DejaVu Sans", .Height = 30});
    EXPECT_THROW(MakeFont({.FaceName = "DejaVu Sans", .Height = 0}), ECanvasException);
    EXPECT_THROW(canvas->DrawGlyphRun(TextRun(nullptr, "H", {}, 5, 40)), ECanvasException);
    // Three glyphs need two advances and the run has one.
    EXPECT_THROW(canvas->DrawGlyphRun(TextRun(font, "HHH", {20}, 5, 40)), ECanvasException);
    // A flat transform covers nothing; an enormous font either draws or raises.
    TCanvasGlyphRun flat = TextRun(font, "H", {}, 5, 40);
    flat.Transform = TPDFTransformationMatrix(0, 0, 0, 1, 0, 0);
    EXPECT_NO_THROW(canvas->DrawGlyphRun(flat));
    // Both outcomes pass, but an exception of another type would escape and fail the test.
    try {
        canvas->DrawGlyphRun(TextRun(MakeFont({.FaceName = "DejaVu Sans", .Height = 200000}), "H", {}, -50000, 90000));
    } catch (const ECanvasException&) {
    }

    // A real font overwritten in the middle or cut in half: whatever FreeType accepts of it
    // draws or raises, and never breaks the canvas.
    std::vector<std::vector<std::uint8_t>> damages;
    // The minimum size keeps the fill range valid: it starts a third of the way in and stops 1024
    // bytes before the end.
    if (real.size() > 4096) {
        damages.push_back(real);
        std::fill(damages.back().begin() + std::ptrdiff_t(real.size() / 3), damages.back().end() - 1024,
                  std::uint8_t(0xFF));
        damages.emplace_back(real.begin(), real.begin() + std::ptrdiff_t(real.size() / 2));
    }
    for (const auto& damaged : damages) {
        const std::string name = FreshName();
        if (registry.RegisterFontData(name, damaged)) {
            auto broken = MakeFont({.FaceName = name, .Height = 30});
            TCanvasGlyphRun run = TextRun(broken, "", {}, 5, 40);
            // Runs through 560 values, used first as character codes and then as glyph indexes, to
            // reach many damaged glyphs. The advance of 1 is added for the last glyph too, one
            // more than needed.
            for (std::uint32_t code = 32; code < 0x250; ++code) {
                run.Glyphs.push_back(code);
                run.Advances.push_back(1);
            }
            for (TCanvasGlyphKind kind : {TCanvasGlyphKind::CharacterCode, TCanvasGlyphKind::GlyphIndex}) {
                run.Kind = kind;
                try {
                    canvas->DrawGlyphRun(run);
                } catch (const ECanvasException&) {
                }
            }
            registry.Unregister(name);
        }
    }

    // Ink left by the damaged fonts could satisfy the count below by itself, so the bitmap is
    // wiped first.
    canvas->Clear({});
    canvas->DrawGlyphRun(TextRun(font, "H", {}, 5, 40));
    canvas->Flush();
    EXPECT_GT(FindInk(*bitmap).Count, 50);
}

// The checks that need no Type 1 font come first, so they still count when the test skips halfway.
TEST(CanvasFontEngine, Type1FilesSubstitutesAndInstalledFamilies)
{
    auto& registry = TCanvasFontRegistry::Instance();
    std::vector<std::string> families = registry.GetInstalledFamilies();
    EXPECT_TRUE(std::is_sorted(families.begin(), families.end()));
    // Looking at neighbours finds duplicates only because the list is sorted.
    EXPECT_EQ(std::adjacent_find(families.begin(), families.end()), families.end());
    for (const char* family : {"DejaVu Sans", "Liberation Sans", "Liberation Serif"})
        EXPECT_NE(std::find(families.begin(), families.end(), family), families.end()) << family;

    // An unknown family still gives a face that draws.
    auto substitute = MakeFont({.FaceName = "No Such Family 4711", .Height = 30});
    EXPECT_GT(FindInk(*Draw(TextRun(substitute, "H", {}, 5, 40), 60, 50)).Count, 50);

    const std::string pfb = FindFontFile({"NimbusSans-Regular.pfb", "NimbusSans-Regular.t1"});
    if (pfb.empty())
        GTEST_SKIP() << "no Type 1 font installed";
    const std::string name = FreshName();
    // A metrics file that cannot be read is no reason to refuse the font.
    ASSERT_TRUE(registry.RegisterFontFiles(name, pfb, "/nonexistent/metrics.pfm"));
    auto type1 = MakeFont({.FaceName = name, .Height = 30});
    auto bitmap = Draw(TextRun(type1, "HH", {40}, 5, 40), 80, 50);
    EXPECT_GT(FindInk(*bitmap, 0, 40).Count, 50);
    EXPECT_GT(FindInk(*bitmap, 40).Count, 50);
    // The substitute face would also leave ink in both halves, so differing from it shows that the
    // Type 1 file was really used.
    EXPECT_FALSE(SamePixels(*bitmap, *Draw(TextRun(substitute, "HH", {40}, 5, 40), 80, 50)));
    EXPECT_TRUE(registry.Unregister(name));
}

// The expected pictures are drawn on one thread before the others start. Four threads then draw
// through the same font object at once, and each picture must match to the byte.
TEST(CanvasFontEngine, CanvasesOnSeveralThreadsShareAFont)
{
    auto font = MakeFont({.FaceName = "DejaVu Sans", .Height = 24, .Escapement = 300});
    std::vector<TCanvasGlyphRun> runs = {TextRun(font, "Quillan", {14, 12, 7, 7, 7, 12}, 5, 60),
                                         TextRun(font, "glyphs", {12, 7, 12, 12, 12}, 5, 60)};
    runs[1].Transform = TPDFTransformationMatrix(1.5, 0, 0.3, 1, -20, 0);
    std::vector<std::shared_ptr<TCanvasBitmap>> expected;
    for (const auto& run : runs)
        expected.push_back(Draw(run, 120, 70));

    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 25; ++i) {
                // Threads with an even and an odd number begin with different runs, so both the
                // plain and the transformed run are likely to be in use at the same moment.
                std::size_t which = std::size_t(t + i) % runs.size();
                if (!SamePixels(*Draw(runs[which], 120, 70), *expected[which]))
                    ++mismatches;
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// The runs share letters but differ in order, in fraction of a pixel (5.25, 7.5 and 6) and in
// antialiasing, so a mask reused for the wrong position or mode would change the picture.
TEST(CanvasFontEngine, GlyphMasksKeptFromEarlierCanvasesDrawAsFreshOnes)
{
    // Each canvas below is new, but the thread keeps the masks the earlier ones made; a thread
    // of its own draws every run from masks made afresh.
    std::vector<TCanvasGlyphRun> runs;
    for (bool antialias : {true, false}) {
        auto font = MakeFont({.FaceName = "DejaVu Sans", .Height = 18, .Antialias = antialias});
        runs.push_back(TextRun(font, "Quillan", {11, 9, 5, 5, 5, 9}, 5.25, 40));
        runs.push_back(TextRun(font, "nalliuQ", {9, 9, 5, 5, 5, 9}, 7.5, 40));
        runs.push_back(TextRun(font, "Quillan", {11, 9, 5, 5, 5, 9}, 6, 40));
    }
    std::vector<std::shared_ptr<TCanvasBitmap>> fresh(runs.size());
    // Each thread is joined before the next one starts. The threads are there for their empty mask
    // store, not for concurrency, and the joins make the results ready to read.
    for (std::size_t i = 0; i < runs.size(); ++i)
        std::thread([&, i] { fresh[i] = Draw(runs[i], 90, 50); }).join();
    // The second pass repeats the runs once the first has made their masks on this thread.
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 0; i < runs.size(); ++i)
            EXPECT_TRUE(SamePixels(*Draw(runs[i], 90, 50), *fresh[i])) << "run " << i << ", pass " << pass;
}

} // namespace
} // namespace quillan
