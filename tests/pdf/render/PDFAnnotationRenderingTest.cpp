#include "pdf/content/PageTestFile.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/render/PDFPrinting.h"
#include "platform/PDFCairoCanvas.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

// A 200 x 200 page whose Annots lists objects 10, 11, ... in order.
TTestPage AnnotatedPage(const std::vector<std::string>& annotations, std::string catalogEntries = {})
{
    TTestPage layout("");
    std::string list;
    for (size_t i = 0; i < annotations.size(); ++i) {
        layout.Objects.emplace_back(int32_t(10 + i), annotations[i]);
        list += std::to_string(10 + i) + " 0 R ";
    }
    layout.Boxes += " /Annots [" + list + "]";
    layout.CatalogEntries = std::move(catalogEntries);
    return layout;
}

struct TRendered {
    TPDFDocument Document;
    std::shared_ptr<TCanvasBitmap> Bitmap;

    explicit TRendered(const TTestPage& layout, bool printing = false)
    {
        Document.Load(MakeFile(layout));
        TPDFPage& page = *Document.GetPages()->GetPage(0);
        if (!printing) {
            Bitmap = PDFRenderPage(page, 72);
            return;
        }
        // The printing interpreter on a white sheet of the page's size.
        Bitmap = std::make_shared<TCanvasBitmap>(200, 200);
        std::unique_ptr<TCanvas> canvas = TCairoCanvasFactory::Instance().CreateCanvas(Bitmap);
        canvas->Clear({255, 255, 255, 255});
        TPDFRenderParameters parameters;
        parameters.ScaleFactor = 1;
        parameters.Canvas = canvas.get();
        parameters.CanvasFactory = &TCairoCanvasFactory::Instance();
        parameters.Rect = {0, 0, 200, 200};
        TPDFPrinting printer;
        page.Export(printer, parameters);
        canvas->Flush();
    }

    // A pixel at page coordinates (y upwards).
    TCanvasColor At(int x, int y) const { return Bitmap->GetPixel(x, 199 - y); }
    bool IsWhite(int x, int y) const { return At(x, y) == TCanvasColor{255, 255, 255, 255}; }
    bool IsRed(int x, int y) const { return At(x, y).R > 200 && At(x, y).G < 60 && At(x, y).B < 60; }
    bool IsBlue(int x, int y) const { return At(x, y).B > 200 && At(x, y).R < 60 && At(x, y).G < 60; }
    bool IsInked(int x, int y) const { return !IsWhite(x, y); }
    // Pixels that are not white in the page rectangle [x0, x1) x [y0, y1).
    int CountInk(int x0, int y0, int x1, int y1) const
    {
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                count += IsInked(x, y) ? 1 : 0;
        return count;
    }
    // The mean x of the dark pixels in the rectangle; -1 without any.
    double InkCentre(int x0, int y0, int x1, int y1) const
    {
        double sum = 0;
        int count = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (At(x, y).R < 128) {
                    sum += x;
                    ++count;
                }
        return count ? sum / count : -1;
    }
};

// A red square form of 10 x 10 units under object 20, a blue one under 21.
void AddSquareForms(TTestPage& layout)
{
    layout.Streams.emplace_back(20, "<</Type /XObject /Subtype /Form /BBox [0 0 10 10]>>", "1 0 0 rg 0 0 10 10 re f");
    layout.Streams.emplace_back(21, "<</Type /XObject /Subtype /Form /BBox [0 0 10 10]>>", "0 0 1 rg 0 0 10 10 re f");
}

TEST(AnnotationRendering, NormalAppearanceIsMappedOntoTheRectangle)
{
    // The form's box, after its matrix, fills the rectangle: a 10-unit box turned by a
    // quarter and doubled still lands exactly on [50 50 100 80].
    TTestPage layout = AnnotatedPage({"<</Type /Annot /Subtype /Square /Rect [50 50 100 80] /AP <</N 20 0 R>>>>"});
    layout.Streams.emplace_back(20, "<</Subtype /Form /BBox [0 0 10 20] /Matrix [0 2 -2 0 0 0]>>", "1 0 0 rg 0 0 10 20 re f");
    TRendered page(layout);
    EXPECT_TRUE(page.IsRed(52, 52));
    EXPECT_TRUE(page.IsRed(98, 78));
    EXPECT_TRUE(page.IsWhite(47, 65));
    EXPECT_TRUE(page.IsWhite(102, 65));
    EXPECT_TRUE(page.IsWhite(75, 83));
    EXPECT_TRUE(page.IsWhite(75, 47));
}

TEST(AnnotationRendering, AnnotationsStartFromThePageInitialState)
{
    // Content that ends in a clip and a scaled matrix, one of them saved and never restored.
    for (const std::string content : {"0 0 10 10 re W n", "q 0.1 0 0 0.1 0 0 cm 0 0 10 10 re W n", "q q q"}) {
        TTestPage layout = AnnotatedPage({"<</Type /Annot /Subtype /Stamp /Rect [20 20 60 60] /AP <</N 20 0 R>>>>"});
        layout.Content = content;
        AddSquareForms(layout);
        TRendered page(layout);
        EXPECT_TRUE(page.IsRed(40, 40)) << content;
        EXPECT_TRUE(page.IsWhite(70, 70)) << content;
    }
}

TEST(AnnotationRendering, AppearanceStateChoosesTheForm)
{
    struct TCase {
        std::string Entries;
        bool Red;
        bool Blue;
    };
    const TCase cases[] = {
        {"/FT /Btn /AS /On /AP <</N <</On 20 0 R /Off 21 0 R>>>>", true, false},
        {"/FT /Btn /AS /Off /AP <</N <</On 20 0 R /Off 21 0 R>>>>", false, true},
        // A check box without AS shows nothing; a push button takes its first state not Off.
        {"/FT /Btn /AP <</N <</Off 21 0 R /Yes 20 0 R>>>>", false, false},
        {"/FT /Btn /Ff 65536 /AP <</N <</Off 21 0 R /Yes 20 0 R>>>>", true, false},
        // A state the appearance does not list falls back as if AS were missing.
        {"/FT /Btn /Ff 65536 /AS /Gone /AP <</N <</Off 21 0 R /On 20 0 R>>>>", true, false},
        // A link with a single stream.
        {"/AP <</N 21 0 R>>", false, true},
    };
    for (const TCase& c : cases) {
        const std::string subtype = c.Entries.find("/FT") != std::string::npos ? "/Widget" : "/Link";
        TTestPage layout = AnnotatedPage({"<</Type /Annot /Subtype " + subtype + " /Rect [20 20 60 60] " + c.Entries + ">>"});
        AddSquareForms(layout);
        TRendered page(layout);
        EXPECT_EQ(page.IsRed(40, 40), c.Red) << c.Entries;
        EXPECT_EQ(page.IsBlue(40, 40), c.Blue) << c.Entries;
    }
}

TEST(AnnotationRendering, ACheckBoxWithoutAnyAppearanceStreamIsDrawnFromItsCharacteristics)
{
    const std::string box = "<</Type /Annot /Subtype /Widget /FT /Btn /Rect [20 20 60 60] /MK <</BC [1 0 0]>> ";
    struct TCase {
        std::string Entries;
        bool Border;
        bool Mark;
    };
    const TCase cases[] = {
        // States that are no streams, or no appearance at all: the border, and the mark when on.
        {"/AS /Off /AP <</N <</Yes <<>>>>>>", true, false},
        {"/AS /Yes /AP <</N <</Yes <<>>>>>>", true, true},
        {"/AS /Off", true, false},
        // A box with a look of its own for another state draws nothing for a state it lacks.
        {"/AS /Off /AP <</N <</Yes 20 0 R>>>>", false, false},
    };
    for (const TCase& c : cases) {
        TTestPage layout = AnnotatedPage({box + c.Entries + ">>"});
        AddSquareForms(layout);
        TRendered page(layout);
        EXPECT_EQ(page.IsRed(20, 40), c.Border) << c.Entries;
        EXPECT_EQ(page.CountInk(30, 30, 50, 50) > 20, c.Mark) << c.Entries;
    }
}

TEST(AnnotationRendering, FlagsAndLayersDecideWhereAnAnnotationShows)
{
    const std::string layers = "/OCProperties <</OCGs [30 0 R 31 0 R] /D <</OFF [31 0 R]>>>>";
    struct TCase {
        std::string Entries;
        bool Printing;
        bool Drawn;
        std::string Subtype = "Stamp";
    };
    const TCase cases[] = {
        {"", false, true},
        {"/F 2", false, false},   // hidden
        {"/F 32", false, false},  // not on screen
        {"/F 36", true, true},    // printed though not on screen
        {"/F 0", true, false},    // not printed without the print flag
        {"/F 4", true, true},
        {"/F 1", false, true},    // invisible only concerns unknown kinds
        {"/F 1", false, false, "QuillanUnknownKind"},
        {"/F 5", true, false, "QuillanUnknownKind"},
        {"", false, true, "QuillanUnknownKind"},
        {"/OC 30 0 R", false, true},
        {"/OC 31 0 R", false, false},
        {"/OC <</Type /OCMD /OCGs [31 0 R] /P /AllOn>>", false, false},
    };
    for (const TCase& c : cases) {
        TTestPage layout = AnnotatedPage({"<</Type /Annot /Subtype /" + c.Subtype + " /Rect [20 20 60 60] /AP <</N 20 0 R>> " +
                                          c.Entries + ">>"},
                                         layers);
        AddSquareForms(layout);
        layout.Objects.emplace_back(30, "<</Type /OCG /Name (On)>>");
        layout.Objects.emplace_back(31, "<</Type /OCG /Name (Off)>>");
        TRendered page(layout, c.Printing);
        EXPECT_EQ(page.IsRed(40, 40), c.Drawn) << c.Subtype << " " << c.Entries << (c.Printing ? " printed" : "");
    }
}

TEST(AnnotationRendering, MarkupWithoutAppearanceIsDrawnFromItsEntries)
{
    struct TCase {
        std::string Annotation;
        // A small area that must hold ink, and a point that must stay white.
        int InkLeft, InkBottom, InkRight, InkTop, WhiteX, WhiteY;
    };
    const TCase cases[] = {
        {"/Subtype /Highlight /Rect [20 20 120 40] /QuadPoints [20 40 120 40 20 20 120 20] /C [1 1 0]", 70, 30, 71, 31, 70, 50},
        {"/Subtype /Underline /Rect [20 20 120 40] /QuadPoints [20 40 120 40 20 20 120 20] /C [0 0 1]", 70, 20, 71, 23, 70, 35},
        {"/Subtype /StrikeOut /Rect [20 20 120 40] /QuadPoints [20 40 120 40 20 20 120 20] /C [1 0 0]", 70, 27, 71, 30, 70, 37},
        {"/Subtype /Squiggly /Rect [20 20 120 40] /QuadPoints [20 40 120 40 20 20 120 20] /C [0 0 0]", 68, 20, 73, 24, 70, 36},
        {"/Subtype /Square /Rect [20 20 120 100] /C [1 0 0] /BS <</W 4>>", 20, 59, 24, 61, 70, 60},
        {"/Subtype /Square /Rect [20 20 120 100] /IC [0 1 0] /C []", 70, 60, 71, 61, 10, 60},
        {"/Subtype /Circle /Rect [20 20 120 100] /C [0 0 1] /IC [0 0 1]", 70, 60, 71, 61, 22, 22},
        {"/Subtype /Line /Rect [0 0 200 200] /L [20 100 180 100] /C [0 0 0] /BS <</W 3>>", 100, 99, 101, 101, 100, 110},
        {"/Subtype /Line /Rect [0 0 200 200] /L [20 100 180 100] /LE [/None /ClosedArrow] /C [0 0 0]", 175, 101, 178, 102, 100, 110},
        {"/Subtype /Ink /Rect [0 0 200 200] /InkList [[20 20 180 180]] /C [0 0 0] /BS <</W 3>>", 100, 100, 101, 101, 100, 140},
        {"/Subtype /Polygon /Rect [0 0 200 200] /Vertices [20 20 180 20 100 180] /IC [1 0 0] /C [0 0 0]", 100, 60, 101, 61, 30, 150},
        {"/Subtype /PolyLine /Rect [0 0 200 200] /Vertices [20 20 180 20 180 180] /C [0 0 0] /BS <</W 2>>", 100, 19, 101, 22, 100, 100},
        {"/Subtype /Text /Rect [20 160 40 180]", 29, 169, 31, 171, 60, 170},
        {"/Subtype /FreeText /Rect [20 100 180 140] /Contents (MMMMMM) /DA (0 0 0 rg /Helv 20 Tf)", 22, 124, 60, 138, 40, 90},
    };
    for (const TCase& c : cases) {
        TRendered page(AnnotatedPage({"<</Type /Annot " + c.Annotation + ">>"}));
        EXPECT_GT(page.CountInk(c.InkLeft, c.InkBottom, c.InkRight, c.InkTop), 0) << c.Annotation;
        EXPECT_TRUE(page.IsWhite(c.WhiteX, c.WhiteY)) << c.Annotation;
    }
    // Kinds that have no drawing of their own, and markup with an appearance of its own
    // (even an empty one), draw nothing from their entries.
    for (const std::string other : {"/Subtype /Caret /Rect [20 20 120 100] /C [0 0 0]",
                                    "/Subtype /Square /Rect [20 20 120 100] /IC [0 0 0] /AP <</N 23 0 R>>"}) {
        TTestPage layout = AnnotatedPage({"<</Type /Annot " + other + ">>"});
        layout.Streams.emplace_back(23, "<</Subtype /Form /BBox [0 0 10 10]>>", "");
        TRendered page(layout);
        EXPECT_EQ(page.CountInk(0, 0, 200, 200), 0) << other;
    }
}

TEST(AnnotationRendering, HighlightMultipliesWithWhatLiesBelow)
{
    // Black text under a yellow highlight stays black; the white around it turns yellow.
    TTestPage layout = AnnotatedPage(
        {"<</Type /Annot /Subtype /Highlight /Rect [20 20 120 40] /QuadPoints [20 40 120 40 20 20 120 20] /C [1 1 0]>>"});
    layout.Content = "0 g 60 25 10 10 re f";
    TRendered page(layout);
    EXPECT_LT(page.At(65, 30).R, 30);
    EXPECT_GT(page.At(30, 30).R, 220);
    EXPECT_LT(page.At(30, 30).B, 30);
}

TEST(AnnotationRendering, BrokenAnnotationsDrawWhatTheyCan)
{
    const std::string red = "<</Type /Annot /Subtype /Stamp /Rect [150 150 190 190] /AP <</N 20 0 R>>>>";
    const std::string cases[] = {
        "null",
        "<</Type /Annot /Subtype /Stamp /AP <</N 20 0 R>>>>",
        "<</Type /Annot /Subtype /Stamp /Rect [1 2 3] /AP <</N 20 0 R>>>>",
        "<</Type /Annot /Subtype /Stamp /Rect (x) /AP 12 0 R>>",
        "<</Type /Annot /Subtype /Stamp /Rect [0 0 1e30 -1e30] /AP <</N 22 0 R>>>>",
        "<</Type /Annot /Subtype /Stamp /Rect [10 10 50 50] /AP <</N <</A 10 0 R /B 99 0 R>> /D 10 0 R>> /AS /A>>",
        "<</Type /Annot /Subtype /Widget /FT /Tx /Parent 10 0 R /Rect [10 10 50 50] /V (abc) /DA (/Nope 0 Tf)>>",
        "<</Type /Annot /Subtype /Widget /FT /Tx /Rect [10 10 50 50] /V [1 2] /DA 5 /MaxLen -3 /Ff 16777216>>",
        "<</Type /Annot /Subtype /Widget /FT /Tx /Rect [10 10 12 12] /V (aaaaaaaaaaaaaaaaaaaaaaaaaaa) /Ff 4096>>",
        "<</Type /Annot /Subtype /Link /Rect [10 10 50 50] /A 10 0 R /Dest [99 0 R /XYZ]>>",
        "<</Type /Annot /Subtype /Ink /Rect [0 0 100 100] /InkList [[1 2 3] 5 [(a)] []] /BS <</W -4>> /Border [-1 0 1]>>",
        "<</Type /Annot /Subtype /Highlight /Rect [0 0 100 100] /QuadPoints [1 2 3 4 5]>>",
        "<</Type /Annot /Subtype /Polygon /Rect [0 0 100 100] /Vertices 10 0 R /IC [2 3]>>",
        "<</Type /Annot /Subtype /Line /Rect [0 0 100 100] /L [1e300 0 0 -1e300] /LE [/ClosedArrow /Circle]>>",
        "<</Type /Annot /Subtype /FreeText /Rect [0 0 100 100] /Contents <FEFF> /DA (/F1 1e9 Tf)>>",
        "<</Type /Annot /Subtype /Squiggly /Rect [0 0 100 100] /QuadPoints [0 1e7 1e7 1e7 0 0 1e7 0]>>",
    };
    for (const std::string& broken : cases) {
        TTestPage layout = AnnotatedPage({broken, red});
        AddSquareForms(layout);
        // A form that draws itself, and a widget listed under its own parent.
        layout.Streams.emplace_back(22, "<</Subtype /Form /BBox [0 0 10 10] /Resources <</XObject <</X 22 0 R>>>>>>",
                                    "/X Do");
        std::unique_ptr<TRendered> page;
        ASSERT_NO_THROW(page = std::make_unique<TRendered>(layout)) << broken;
        EXPECT_TRUE(page->IsRed(170, 170)) << broken;
    }
    // Annots that is no array, or a list of itself, draws the page alone.
    for (const std::string annots : {"/Annots 5", "/Annots 3 0 R", "/Annots [3 0 R 2 0 R]"}) {
        TTestPage layout("1 0 0 rg 0 0 10 10 re f");
        layout.Boxes += " " + annots;
        TRendered page(layout);
        EXPECT_TRUE(page.IsRed(5, 5)) << annots;
    }
}

} // namespace
} // namespace quillan
