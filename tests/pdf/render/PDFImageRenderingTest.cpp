#include "pdf/content/PageTestFile.h"
#include "pdf/codecs/JPXTestSupport.h"
#include "support/PDFAllocationPeak.h"
#include "support/PDFCjpeg.h"
#include "support/PDFFlatJpeg.h"

#include "pdf/content/images/PDFDocumentImageDataStorage.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/render/PDFImagePainter.h"
#include "platform/PDFCairoCanvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace quillan {
namespace {

using namespace std::string_literals;
using test::MakeFile;
using test::TTestPage;

// A 200 × 200 point page that draws image 5 (its dictionary and data given) on the square
// 50…150 at 72 dpi, after the extra content, over white.
struct TImagePage {
    TPDFDocument Document;
    std::shared_ptr<TCanvasBitmap> Bitmap;

    TImagePage(const std::string& dictionary, const std::string& data, const std::string& before = "",
               std::vector<std::tuple<int32_t, std::string, std::string>> streams = {}, double dpi = 72)
    {
        TTestPage page("q " + before + " 100 0 0 100 50 50 cm /Im1 Do Q", "<</XObject <</Im1 5 0 R>>>>");
        page.Streams = std::move(streams);
        page.Streams.emplace_back(5, "<</Type /XObject /Subtype /Image " + dictionary + ">>", data);
        Document.Load(MakeFile(page));
        Bitmap = PDFRenderPage(*Document.GetPages()->GetPage(0), dpi);
    }

    TCanvasColor At(int x, int y) const { return Bitmap->GetPixel(x, y); }
    // The middle of the image's left and right halves (images of two samples per row).
    TCanvasColor Left() const { return At(75, 100); }
    TCanvasColor Right() const { return At(125, 100); }
    TPDFDocumentImageDataStorage* Storage() const
    {
        return TPDFDocumentImageDataStorage::Get(Document.GetRepository());
    }
};

constexpr TCanvasColor White{255, 255, 255, 255};
constexpr TCanvasColor Black{255, 0, 0, 0};
constexpr TCanvasColor Red{255, 255, 0, 0};
constexpr TCanvasColor Blue{255, 0, 0, 255};

bool Near(TCanvasColor a, TCanvasColor b, int tolerance)
{
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

TEST(ImageRendering, SamplesOfEveryDepthAndDecodeArray)
{
    struct TCase {
        const char* Name;
        std::string Dictionary;
        std::string Data;
        TCanvasColor Left, Right;
    } cases[] = {
        {"1 bit", "/ColorSpace /DeviceGray /BitsPerComponent 1", "\x40"s, Black, White},
        {"1 bit decoded [1 0]", "/ColorSpace /DeviceGray /BitsPerComponent 1 /Decode [1 0]", "\x40"s, White, Black},
        {"2 bits", "/ColorSpace /DeviceGray /BitsPerComponent 2", "\x30"s, Black, White},
        {"4 bits", "/ColorSpace /DeviceGray /BitsPerComponent 4", "\x0F"s, Black, White},
        {"8 bits", "/ColorSpace /DeviceGray /BitsPerComponent 8", "\x00\xFF"s, Black, White},
        {"16 bits", "/ColorSpace /DeviceGray /BitsPerComponent 16", "\x00\x00\xFF\xFF"s, Black, White},
        {"8 bits decoded [0 0.5]", "/ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [0 0.5]", "\x00\xFF"s,
         Black, TCanvasColor{255, 128, 128, 128}},
        {"RGB", "/ColorSpace /DeviceRGB /BitsPerComponent 8", "\xFF\x00\x00\x00\x00\xFF"s, Red, Blue},
        {"RGB at 4 bits", "/ColorSpace /DeviceRGB /BitsPerComponent 4", "\xF0\x00\x0F"s, Red, Blue},
        {"CMYK", "/ColorSpace /DeviceCMYK /BitsPerComponent 8", "\x00\x00\x00\x00\x00\x00\x00\xFF"s, White, Black},
        {"indexed", "/ColorSpace [/Indexed /DeviceRGB 1 <FF00000000FF>] /BitsPerComponent 8", "\x00\x01"s, Red, Blue},
        {"indexed at 1 bit", "/ColorSpace [/Indexed /DeviceRGB 1 <FF00000000FF>] /BitsPerComponent 1", "\x40"s, Red,
         Blue},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImagePage page("/Width 2 /Height 1 " + c.Dictionary, c.Data);
        EXPECT_TRUE(Near(page.Left(), c.Left, 2)) << int(page.Left().R) << " " << int(page.Left().G) << " " << int(page.Left().B);
        EXPECT_TRUE(Near(page.Right(), c.Right, 2)) << int(page.Right().R) << " " << int(page.Right().G) << " " << int(page.Right().B);
        EXPECT_EQ(page.At(25, 100), White) << "outside the image";
    }
}

TEST(ImageRendering, JpegTwoThousandSamplesHaveTheCodestreamsDepth)
{
    if (!test::HaveOpenJPEGTools())
        GTEST_SKIP() << "opj_compress is not installed";
    test::TJPXToolFolder tools;
    // Two-bit indices 1 and 2, and an 8-bit black and white pair.
    const std::string indices = tools.Compress("indices.pgm", test::EncodePNM({2, 1, 1, 3, {1, 2}}), "indices.j2k", "-n 1");
    const std::string grey = tools.Compress("grey.pgm", test::EncodePNM({2, 1, 1, 255, {0, 255}}), "grey.j2k", "-n 1");
    ASSERT_FALSE(indices.empty());
    ASSERT_FALSE(grey.empty());
    const std::string palette = "/ColorSpace [/Indexed /DeviceRGB 3 <000000FF00000000FFFFFFFF>] ";
    struct TCase {
        const char* Name;
        std::string Dictionary;
        const std::string& Data;
        TCanvasColor Left, Right;
    } cases[] = {
        {"indices, as deep as the dictionary says", palette + "/BitsPerComponent 2", indices, Red, Blue},
        {"indices without BitsPerComponent", palette, indices, Red, Blue},
        {"indices under a wrong BitsPerComponent", palette + "/BitsPerComponent 8", indices, Red, Blue},
        {"a Decode array is ignored", "/ColorSpace /DeviceGray /BitsPerComponent 8 /Decode [1 0]", grey, Black, White},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImagePage page("/Width 2 /Height 1 /Filter /JPXDecode " + c.Dictionary, c.Data);
        EXPECT_TRUE(Near(page.Left(), c.Left, 2)) << int(page.Left().R) << " " << int(page.Left().G) << " " << int(page.Left().B);
        EXPECT_TRUE(Near(page.Right(), c.Right, 2)) << int(page.Right().R) << " " << int(page.Right().G) << " " << int(page.Right().B);
    }
}

TEST(ImageRendering, EnlargedPixelsStaySharpUnlessInterpolationIsAsked)
{
    // Two samples drawn 100 points wide: each covers 50 pixels, the edge between them at x 100.
    struct TCase {
        std::string Dictionary;
        std::string Data;
        std::string Before;
    };
    const std::vector<TCase> cases = {
        {"/Width 2 /Height 1 /BitsPerComponent 8 /ColorSpace /DeviceRGB", "\xFF\x00\x00\x00\x00\xFF"s, ""},
        {"/Width 2 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray", "\x40"s, ""},
        {"/Width 2 /Height 1 /ImageMask true", "\x40"s, "0 0 1 rg"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Dictionary);
        TImagePage sharp(c.Dictionary, c.Data, c.Before);
        EXPECT_EQ(sharp.At(99, 100), sharp.Left());
        EXPECT_EQ(sharp.At(100, 100), sharp.Right());
        EXPECT_NE(sharp.Left(), sharp.Right());

        TImagePage smooth(c.Dictionary + " /Interpolate true", c.Data, c.Before);
        EXPECT_NE(smooth.At(99, 100), smooth.Left());
        EXPECT_NE(smooth.At(100, 100), smooth.Right());
    }
}

TEST(ImageRendering, UprightImagesFillWholePixels)
{
    // Images of 300 × 300 samples, drawn reduced, their box moved to 50.3…150.3 across and
    // 49.4…149.4 down the device, upright and turned on its side: the edges go to the nearest
    // pixel boundaries, so the pixels on them are either wholly image or wholly page.
    std::string red;
    for (int i = 0; i < 300 * 300; ++i)
        red += "\xFF\x00\x00"s;
    const struct {
        std::string Dictionary;
        std::string Data;
        TCanvasColor Ink;
    } images[] = {
        {"/ColorSpace /DeviceRGB /BitsPerComponent 8", red, Red},
        {"/ColorSpace /DeviceGray /BitsPerComponent 1", std::string(38 * 300, '\0'), Black},
    };
    for (const char* before : {"1 0 0 1 0.3 0.6 cm", "0 1 -1 0 200.3 0.6 cm"}) {
        SCOPED_TRACE(before);
        for (const auto& image : images) {
            SCOPED_TRACE(image.Dictionary);
            TImagePage page("/Width 300 /Height 300 " + image.Dictionary, image.Data, before);
            EXPECT_EQ(page.At(50, 100), image.Ink);
            EXPECT_EQ(page.At(149, 100), image.Ink);
            EXPECT_EQ(page.At(150, 100), White);
            EXPECT_EQ(page.At(100, 49), image.Ink);
            EXPECT_EQ(page.At(100, 148), image.Ink);
            EXPECT_EQ(page.At(100, 149), White);
        }
    }
}

TEST(ImageRendering, ImagesThinnerThanAPixelKeepOneWholePixel)
{
    // A stencil one sample big, drawn 180 points wide and under half a point high (and the
    // same on its side): a rule that is shown whole, not as a faint smear.
    for (const char* placement : {"180 0 0 -0.48 10 25.3 cm", "0 180 0.48 0 25.3 10 cm"}) {
        SCOPED_TRACE(placement);
        test::TTestPage layout(std::string("q ") + placement + " BI /IM true /W 1 /H 1 /BPC 1 ID " + '\0' + " EI Q");
        TPDFDocument document;
        document.Load(MakeFile(layout));
        auto bitmap = PDFRenderPage(*document.GetPages()->GetPage(0), 72);
        int darkest = 255, dark = 0;
        for (int i = 0; i < 200; ++i) {
            const TCanvasColor pixel = placement[0] == '1' ? bitmap->GetPixel(100, i) : bitmap->GetPixel(i, 100);
            darkest = std::min<int>(darkest, pixel.R);
            dark += pixel.R < 128 ? 1 : 0;
        }
        EXPECT_EQ(darkest, 0);
        EXPECT_EQ(dark, 1);
    }
}

TEST(ImageRendering, InlineImagesDecodeThroughTheirFilters)
{
    TPDFDocument document;
    document.Load(MakeFile(TTestPage("q 100 0 0 100 50 50 cm BI /W 2 /H 1 /CS /RGB /BPC 8 /F /AHx ID FF00000000FF> EI Q "
                                     "q 100 0 0 20 50 0 cm BI /W 2 /H 1 /IM true /D [1 0] ID \x40 EI Q")));
    std::shared_ptr<TCanvasBitmap> bitmap = PDFRenderPage(*document.GetPages()->GetPage(0), 72);
    EXPECT_TRUE(Near(bitmap->GetPixel(75, 100), Red, 3));
    EXPECT_TRUE(Near(bitmap->GetPixel(125, 100), Blue, 3));
    // An inline image mask decoded [1 0] paints its set bits in the fill colour.
    EXPECT_EQ(bitmap->GetPixel(75, 190), White);
    EXPECT_EQ(bitmap->GetPixel(125, 190), Black);
}

TEST(ImageRendering, DamagedOrAbsurdImagesDrawNothing)
{
    struct TCase {
        const char* Name;
        std::string Dictionary;
        std::string Data;
    } cases[] = {
        {"one byte short", "/Width 3 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8", std::string(17, '\0')},
        {"absurd size", "/Width 2000000000 /Height 2000000000 /ColorSpace /DeviceGray /BitsPerComponent 8", "\0\0"s},
        {"no size", "/ColorSpace /DeviceGray /BitsPerComponent 8", "\0\0"s},
        {"corrupt JPEG", "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode", "\xFF\xD8junk"s},
        {"corrupt Flate", "/Width 2 /Height 1 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode", "junk"s},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TImagePage page(c.Dictionary, c.Data);
        EXPECT_EQ(page.At(100, 100), White);
    }
}

TEST(ImageRendering, AnImageReachingBeyondAnyDeviceIsNeitherDecodedNorDrawn)
{
    // 48 MB of samples, placed by a damaged matrix billions of pixels tall, or flat.
    const std::string samples = test::Deflate(std::string(size_t{4000} * 4000 * 3, '\0'));
    for (const char* matrix : {"1 0 0 30000000 0 0 cm", "0 0 0 0 0 0 cm"}) {
        SCOPED_TRACE(matrix);
        test::TPDFAllocationPeak peak;
        TImagePage page("/Width 4000 /Height 4000 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode",
                        samples, matrix);
        EXPECT_EQ(page.At(100, 100), White);
        if (test::TPDFAllocationPeak::Available()) {
            EXPECT_LT(peak.Get(), size_t{8} << 20);
        }
    }
}

TEST(ImageRendering, ColourKeyStencilAndImageMasks)
{
    // Pixels whose components all lie in the key ranges are transparent.
    TImagePage key("/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask [0 10 0 10 0 10]",
                   "\x05\x0A\x00\xFF\x00\x00"s);
    EXPECT_EQ(key.Left(), White);
    EXPECT_EQ(key.Right(), Red);

    // A stencil Mask decoded [1 0] paints where its bits are 1.
    TImagePage stencil("/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask 6 0 R",
                       "\xFF\x00\x00\xFF\x00\x00"s, "",
                       {{6, "<</Type /XObject /Subtype /Image /ImageMask true /Width 2 /Height 1 /Decode [1 0]>>", "\x40"s}});
    EXPECT_EQ(stencil.Left(), White);
    EXPECT_EQ(stencil.Right(), Red);

    // A grey picture given as Mask without being an image mask shows the image where it is
    // white.
    TImagePage grey("/Width 2 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Mask 6 0 R",
                    "\xFF\x00\x00\xFF\x00\x00"s, "",
                    {{6, "<</Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 1 /Width 2 /Height 1>>",
                      "\x40"s}});
    EXPECT_EQ(grey.Left(), White);
    EXPECT_EQ(grey.Right(), Red);

    // An image mask paints the fill colour where its bits are 0.
    TImagePage mask("/ImageMask true /Width 2 /Height 1", "\x40"s, "0 0 1 rg");
    EXPECT_EQ(mask.Left(), Blue);
    EXPECT_EQ(mask.Right(), White);
}

TEST(ImageRendering, SoftMasksMeetTheImageAtTheLargerSize)
{
    const std::string red(100 * 100 * 3, '\0');
    std::string image = red;
    for (size_t i = 0; i < image.size(); i += 3)
        image[i] = '\xFF';
    struct TCase {
        int MaskSide;
        int ExpectedSide;
    } cases[] = {{50, 100}, {200, 200}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.MaskSide);
        // The mask's left half is transparent, its right half opaque.
        std::string mask;
        for (int y = 0; y < c.MaskSide; ++y)
            for (int x = 0; x < c.MaskSide; ++x)
                mask.push_back(x < c.MaskSide / 2 ? '\0' : '\xFF');
        TImagePage page("/Width 100 /Height 100 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R", image, "",
                        {{6,
                          "<</Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 /Width " +
                              std::to_string(c.MaskSide) + " /Height " + std::to_string(c.MaskSide) + ">>",
                          mask}},
                        144);
        EXPECT_EQ(page.At(2 * 60, 200), White);
        EXPECT_EQ(page.At(2 * 140, 200), Red);
        TPDFDocumentImagePtr drawn = page.Storage()->TryGetReference(5);
        ASSERT_TRUE(drawn);
        TPDFDocumentImageDataPtr data = drawn->CreateImageData();
        ASSERT_TRUE(data);
        EXPECT_EQ(data->GetWidth(), c.ExpectedSide);
        EXPECT_EQ(data->GetHeight(), c.ExpectedSide);
    }
}

TEST(ImageRendering, SoftMaskCutShortHidesWhatItDoesNotCover)
{
    // Two rows of red; the mask has its first row only.
    const std::string image = "\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00"s;
    TImagePage page("/Width 2 /Height 2 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R", image, "",
                    {{6, "<</Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 /Width 2 /Height 2>>",
                      "\xFF\xFF"s}});
    EXPECT_EQ(page.At(100, 75), Red) << "the top row is covered";
    EXPECT_EQ(page.At(100, 125), White) << "the bottom row is not";
}

TEST(ImageRendering, MatteIsTakenOutOfPreblendedColours)
{
    // Black at half opacity, pre-blended with white: stored as mid grey.
    TImagePage page("/Width 1 /Height 1 /ColorSpace /DeviceRGB /BitsPerComponent 8 /SMask 6 0 R", "\x80\x80\x80"s, "",
                    {{6, "<</Type /XObject /Subtype /Image /ColorSpace /DeviceGray /BitsPerComponent 8 /Width 1 "
                         "/Height 1 /Matte [1 1 1]>>",
                      "\x80"s}});
    // Black at half opacity over white is mid grey; blending the stored grey again would
    // give a light grey.
    EXPECT_TRUE(Near(page.At(100, 100), TCanvasColor{255, 128, 128, 128}, 3)) << int(page.At(100, 100).R);
}

// A picture of red left and blue right halves, as a PPM file.
std::string HalvesPPM(int width, int height)
{
    std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ppm += x < width / 2 ? "\xFF\x00\x00"s : "\x00\x00\xFF"s;
    return ppm;
}

TEST(ImageRendering, CmykJpegInkIsInvertedOnceWhateverSaysSo)
{
    // Red ink is C 0, M 1, Y 1, K 0. Writers that put Adobe's marker store it inverted; some
    // of them say so again with an inverting Decode array, and the two mean the same thing.
    const std::vector<uint8_t> ink{0, 255, 255, 0}, inverted{255, 0, 0, 255};
    const struct {
        const char* Name;
        int AdobeTransform;
        std::vector<uint8_t> Stored;
        const char* Decode;
    } cases[] = {
        {"plain", -1, ink, ""},
        {"plain, Decode inverts", -1, inverted, "/Decode [1 0 1 0 1 0 1 0]"},
        {"Adobe marker", 0, inverted, ""},
        {"Adobe marker, Decode inverts", 0, inverted, "/Decode [1 0 1 0 1 0 1 0]"},
    };
    for (const auto& c : cases) {
        const std::string jpeg = test::TFlatJpegWriter().Write({c.Stored, c.Stored}, c.AdobeTransform);
        TImagePage page("/Width 16 /Height 8 /ColorSpace /DeviceCMYK /BitsPerComponent 8 /Filter /DCTDecode "s +
                            c.Decode,
                        jpeg);
        const TCanvasColor colour = page.Left();
        EXPECT_TRUE(colour.R > 200 && colour.G < 80 && colour.B < 80)
            << c.Name << ": " << int(colour.R) << " " << int(colour.G) << " " << int(colour.B);
    }
}

TEST(ImageRendering, JpegImagesAreDecodedReducedWhenDrawnSmall)
{
    if (!test::HasCjpeg())
        GTEST_SKIP() << "cjpeg (libjpeg-turbo-progs) is not installed";
    const std::string jpeg = test::RunCjpeg(HalvesPPM(800, 800), {"-quality", "95"});
    ASSERT_FALSE(jpeg.empty());
    const std::string dictionary = "/Width 800 /Height 800 /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode";
    // 800 samples on 100 points at 72 dpi: an eighth of the pixels is enough.
    TImagePage page(dictionary, jpeg);
    EXPECT_TRUE(Near(page.Left(), Red, 12));
    EXPECT_TRUE(Near(page.Right(), Blue, 12));
    TPDFDocumentImagePtr image = page.Storage()->TryGetReference(5);
    ASSERT_TRUE(image);
    TPDFDocumentImageDataPtr small = page.Storage()->GetImageData(image.Get(), {100, 100});
    ASSERT_TRUE(small);
    EXPECT_EQ(small->FReduction, 8u);
    EXPECT_EQ(small->GetWidth(), 100);
    // The cached data serve any size they still cover, and are replaced when more is needed.
    EXPECT_EQ(page.Storage()->GetImageData(image.Get(), {90, 90}), small);
    TPDFDocumentImageDataPtr large = page.Storage()->GetImageData(image.Get(), {800, 800});
    ASSERT_TRUE(large);
    EXPECT_EQ(large->GetWidth(), 800);

    // Grey JPEG data, and JPEG data cut short, which draw as far as they go.
    TImagePage grey("/Width 800 /Height 800 /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /DCTDecode",
                    test::RunCjpeg(HalvesPPM(800, 800), {"-grayscale"}));
    EXPECT_LT(grey.Left().R, 100);
    EXPECT_EQ(grey.Left().R, grey.Left().B);
    TImagePage cut(dictionary, jpeg.substr(0, jpeg.size() / 2));
    EXPECT_TRUE(Near(cut.At(75, 60), Red, 12)) << "the rows before the cut are drawn";
}

TEST(ImageRendering, FlateImagesDrawnSmallAreNeverHeldWhole)
{
    // 2000 × 2000 RGB, red left and blue right, rows with the PNG Up predictor: 12 MB decoded,
    // drawn on 100 points at 72 dpi.
    const std::string row = "\x02"s + std::string(6000, '\0');
    std::string first = "\x00"s;
    for (int x = 0; x < 2000; ++x)
        first += x < 1000 ? "\xFF\x00\x00"s : "\x00\x00\xFF"s;
    std::string rows = first;
    for (int y = 1; y < 2000; ++y)
        rows += row;
    const std::string dictionary = "/Width 2000 /Height 2000 /ColorSpace /DeviceRGB /BitsPerComponent 8 "
                                   "/Filter /FlateDecode /DecodeParms <</Predictor 15 /Colors 3 /Columns 2000>>";
    const std::string deflated = test::Deflate(rows);
    test::TPDFAllocationPeak peak;
    TImagePage page(dictionary, deflated);
    EXPECT_EQ(page.Left(), Red);
    EXPECT_EQ(page.Right(), Blue);
    if (test::TPDFAllocationPeak::Available()) {
        EXPECT_LT(peak.Get(), size_t{3} << 20) << "the decoded image is reduced as it is inflated";
    }
    TPDFDocumentImagePtr image = page.Storage()->TryGetReference(5);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetDecodedImageData({100, 100}).Width, 125);

    // Cut short, the picture is not drawn, as when it is decoded whole.
    TImagePage cut(dictionary, test::Deflate(rows.substr(0, rows.size() / 2)));
    EXPECT_EQ(cut.Left(), White);
}

TEST(ImageRendering, IndexedImagesDrawnSmallAverageTheirColoursAsTheBaseSpaceWould)
{
    // 800 × 800 indices on 100 points (reduced eightfold) against the same picture stored as
    // its base space's samples: every pixel alike. Indices past the palette are black.
    const std::string palette = "\xFF\x00\x00\x00\x80\xFF\x10\x20\x30"s;
    for (int bpc : {8, 4, 1}) {
        SCOPED_TRACE(bpc);
        std::string indices, colours;
        const int maxIndex = bpc == 1 ? 1 : 3;
        for (int y = 0; y < 800; ++y) {
            int packed = 0, bits = 0;
            for (int x = 0; x < 800; ++x) {
                const int index = (x / 3 + y / 5) % (maxIndex + 1);
                packed = packed << bpc | index;
                if ((bits += bpc) == 8) {
                    indices.push_back(static_cast<char>(packed));
                    packed = bits = 0;
                }
                colours += index < 3 ? palette.substr(size_t(index) * 3, 3) : "\0\0\0"s;
            }
        }
        TImagePage indexed("/Width 800 /Height 800 /BitsPerComponent " + std::to_string(bpc) +
                               " /ColorSpace [/Indexed /DeviceRGB 2 <FF0000 0080FF 102030>]",
                           indices);
        TImagePage direct("/Width 800 /Height 800 /BitsPerComponent 8 /ColorSpace /DeviceRGB", colours);
        int differing = 0;
        for (int y = 50; y < 150; ++y)
            for (int x = 50; x < 150; ++x)
                differing += !(indexed.At(x, y) == direct.At(x, y));
        EXPECT_EQ(differing, 0);
        TPDFDocumentImagePtr image = indexed.Storage()->TryGetReference(5);
        ASSERT_TRUE(image);
        EXPECT_EQ(image->GetDecodedImageData({100, 100}).Width, 100) << "the indices are reduced, not kept whole";
    }
}

TEST(ImageRendering, AnImageDrawnAgainAtOneSizeLooksAsWhenDrawnOnce)
{
    // A 64 × 64 picture of stripes and gradients, drawn reduced to 30 pixels: the third draw
    // at one size and place copies the picture scaled at the second. Every draw, upright or
    // flipped, opaque or half transparent, in every sampling mode, must give the pixels of a
    // draw that scales anew (nothing, far off the canvas).
    auto source = std::make_shared<TCanvasBitmap>(64, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            source->SetPixel(x, y, TCanvasColor{255, uint8_t(x * 4), uint8_t((x / 3) % 2 ? 255 : 0), uint8_t(y * 4)});
    TCairoCanvasFactory& factory = TCairoCanvasFactory::Instance();
    const TPDFTransformationMatrix placements[] = {{30, 0, 0, 30, 17, 23}, {-30, 0, 0, 30, 57, 23},
                                                   {30, 0, 0, -30, 17, 61}, {30, 0, 0, 30, 40, 3},
                                                   {30, 0, 0, 30, 1e12, 23}};
    using TMode = TImagePainter::TMode;
    for (TMode mode : {TMode::Smooth, TMode::Tiled, TMode::Nearest, TMode::Interpolated}) {
        for (double alpha : {1.0, 0.5}) {
            TImagePainter kept;
            for (const TPDFTransformationMatrix& placement : placements) {
                SCOPED_TRACE(testing::Message() << int(mode) << " " << alpha << " " << placement.a << " " << placement.e);
                auto drawn = [&](bool again) {
                    auto bitmap = std::make_shared<TCanvasBitmap>(100, 100);
                    std::unique_ptr<TCanvas> canvas = factory.CreateCanvas(bitmap);
                    canvas->Clear(White);
                    if (again)
                        kept.Draw(*canvas, &factory, source, placement, alpha, mode);
                    else
                        TImagePainter().Draw(*canvas, *source, placement, alpha, mode);
                    canvas->Flush();
                    return bitmap;
                };
                const auto once = drawn(false);
                for (int draw = 0; draw < 3; ++draw) {
                    const auto again = drawn(true);
                    int differing = 0;
                    for (int y = 0; y < 100; ++y)
                        for (int x = 0; x < 100; ++x)
                            differing += !(again->GetPixel(x, y) == once->GetPixel(x, y));
                    EXPECT_EQ(differing, 0) << "draw " << draw;
                }
            }
        }
    }
}

TEST(ImageRendering, ImagesAreDecodedOnceAndEvictedOldestFirst)
{
    // Two images share one object, drawn twice on the page.
    TTestPage layout("q 50 0 0 50 0 0 cm /A Do Q q 50 0 0 50 100 0 cm /B Do Q", "<</XObject <</A 5 0 R /B 5 0 R>>>>");
    layout.Streams.emplace_back(5, "<</Type /XObject /Subtype /Image /Width 2 /Height 1 /ColorSpace /DeviceGray "
                                   "/BitsPerComponent 8>>",
                                "\x00\xFF"s);
    TPDFDocument document;
    document.Load(MakeFile(layout));
    PDFRenderPage(*document.GetPages()->GetPage(0), 72);
    TPDFDocumentImageDataStorage* storage = TPDFDocumentImageDataStorage::Get(document.GetRepository());
    TPDFDocumentImagePtr image = storage->TryGetReference(5);
    ASSERT_TRUE(image);
    TPDFDocumentImageDataPtr first = storage->GetImageData(image.Get());
    PDFRenderPage(*document.GetPages()->GetPage(0), 72);
    EXPECT_EQ(storage->GetImageData(image.Get()), first) << "a page drawn again reuses the decoded image";
    EXPECT_EQ(storage->GetSize(), first->GetByteCount());

    // Two images of 1.44 MB do not fit in 2 MB: the older one goes, and is decoded anew
    // when it is drawn again.
    TPDFDocumentImageDataStorage limited(2);
    auto older = TPDFDocumentImage::Create(std::string(600 * 600, '\x80'), nullptr, false, 8, 600, 600, {},
                                           image->FColorSpace.Get());
    auto newer = TPDFDocumentImage::Create(std::string(600 * 600, '\x40'), nullptr, false, 8, 600, 600, {},
                                           image->FColorSpace.Get());
    TPDFDocumentImageDataPtr olderData = limited.GetImageData(older.Get());
    ASSERT_TRUE(olderData);
    limited.GetImageData(newer.Get());
    EXPECT_FALSE(limited.Contains(older.Get()));
    EXPECT_TRUE(limited.Contains(newer.Get()));
    EXPECT_NE(limited.GetImageData(older.Get()), olderData);
    EXPECT_FALSE(limited.Contains(newer.Get()));
    // An image wider than a bitmap can be is reduced to fit, and that reduced image is reused.
    auto wide = TPDFDocumentImage::Create(std::string(40000, '\x80'), nullptr, false, 8, 1, 40000, {},
                                          image->FColorSpace.Get());
    TPDFDocumentImageDataPtr fitted = limited.GetImageData(wide.Get());
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->GetWidth(), 20000);
    EXPECT_EQ(limited.GetImageData(wide.Get()), fitted);
    wide = nullptr;

    // A destroyed image leaves no entry and no bytes behind.
    const int64_t size = limited.GetSize();
    older = nullptr;
    EXPECT_EQ(limited.GetSize(), size - olderData->GetByteCount());
    EXPECT_EQ(limited.GetSize(), 0);
}

} // namespace
} // namespace quillan
