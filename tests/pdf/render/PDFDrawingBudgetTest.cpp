// Pages that ask for far more drawing than they show: each stops at its drawing budget with a
// warning, and what repeats is drawn once and reused.

#include "pdf/content/PageTestFile.h"

#include "pdf/common/PDFWarnings.h"
#include "pdf/content/shadings/PDFMeshShading.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/render/PDFShadingPainter.h"
#include "platform/PDFCairoCanvas.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quillan {
namespace {

using test::MakeFile;
using test::TTestPage;

bool HasWarning(const TPDFWarningLog& log, std::string_view kind)
{
    for (const TPDFWarning& warning : log.GetWarnings())
        if (warning.Kind == kind)
            return true;
    return false;
}

// The page at 72 dpi, drawn by a device with the soft-mask budget, its warnings in log.
std::shared_ptr<TCanvasBitmap> Render(const TTestPage& layout, TPDFWarningLog& log,
                                      std::int64_t softMaskBudget = TPDFRenderingInterpreter::MaxSoftMaskPixels)
{
    TPDFDocument document;
    document.Load(MakeFile(layout));
    auto bitmap = std::make_shared<TCanvasBitmap>(200, 200);
    std::unique_ptr<TCanvas> canvas = TCairoCanvasFactory::Instance().CreateCanvas(bitmap);
    TPDFRenderParameters parameters;
    parameters.Canvas = canvas.get();
    parameters.CanvasFactory = &TCairoCanvasFactory::Instance();
    parameters.Rect = {0, 0, 200, 200};
    parameters.Warnings = &log;
    TPDFGraphicsDevice device;
    device.SetSoftMaskPixelBudget(softMaskBudget);
    document.GetPages()->GetPage(0)->Export(device, parameters);
    canvas->Flush();
    return bitmap;
}

TEST(DrawingBudget, MeshPaintingStopsAtItsBudget)
{
    // Patches covering the whole raster, one over the other: each costs about its area.
    TPDFPatchMeshShading shading(false);
    TPDFMeshPatch patch;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            patch.Points[size_t(4 * i + j)] = {64.0 * j / 3, 64.0 * i / 3};
    for (auto& color : patch.Colors)
        color = {0.5f, 0.5f, 0.5f};
    shading.FPatches.assign(50, patch);
    std::vector<std::uint32_t> pixels(64 * 64);
    TPDFShadingRaster raster;
    raster.Pixels = pixels.data();
    raster.Width = raster.Height = 64;
    const struct {
        std::int64_t Budget;
        bool Finishes;
    } cases[] = {{TPDFShadingRaster::MaxMeshPixels, true}, {20 * 64 * 64, false}};
    for (const auto& testCase : cases) {
        TPDFWarningLog log;
        TPDFWarningScope scope(&log);
        raster.MeshPixelBudget = testCase.Budget;
        std::fill(pixels.begin(), pixels.end(), 0u);
        EXPECT_EQ(TPDFMeshShadingPainter::Paint(shading, raster), testCase.Finishes);
        EXPECT_EQ(HasWarning(log, "Shading"), !testCase.Finishes);
        // What was painted before the budget ran out stays.
        EXPECT_NE(pixels[32 * 64 + 32], 0u);
    }
}

// Soft masks whose groups paint twice under the next mask, depth levels deep: 2^depth mask
// pictures in all.
TTestPage NestedSoftMasks(int depth)
{
    TTestPage layout("/M gs 0 0 1 rg 0 0 200 200 re f", "<</ExtGState <</M 10 0 R>>>>");
    for (int level = 0; level < depth; ++level) {
        const int state = 10 + 2 * level, group = state + 1;
        layout.Objects.push_back({state, "<</Type /ExtGState /SMask <</S /Luminosity /G " + std::to_string(group) + " 0 R>>>>"});
        const bool last = level + 1 == depth;
        layout.Streams.push_back(
            {group,
             "<</Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group <</S /Transparency /CS /DeviceGray>> /Resources " +
                 (last ? std::string("<<>>") : "<</ExtGState <</M " + std::to_string(state + 2) + " 0 R>>>>") + ">>",
             last ? "1 g 0 0 200 200 re f" : "/M gs 1 g 0 0 200 200 re f 0 0 100 100 re f"});
    }
    return layout;
}

TEST(DrawingBudget, SoftMasksStopAtThePagesBudget)
{
    // Within the budget the white masks let the blue fill through.
    TPDFWarningLog whole;
    auto drawn = Render(NestedSoftMasks(3), whole);
    EXPECT_FALSE(HasWarning(whole, "Soft mask"));
    EXPECT_EQ(drawn->GetPixel(150, 150), (TCanvasColor{255, 0, 0, 255}));

    // 2^20 mask pictures would take minutes; a budget of 50 page-sized ones stops them.
    TPDFWarningLog cut;
    Render(NestedSoftMasks(20), cut, 50 * 200 * 200);
    EXPECT_TRUE(HasWarning(cut, "Soft mask"));
}

const char* const Ring = "500 900 m 721 900 900 721 900 500 c 900 279 721 100 500 100 c 279 100 100 279 100 500 c "
                         "100 721 279 900 500 900 c h 500 750 m 362 750 250 638 250 500 c 250 362 362 250 500 250 c "
                         "638 250 750 362 750 500 c 750 638 638 750 500 750 c h f*";

// A Type 3 font whose glyph a is a ring inside its d1 box, b the same ring declared with too
// small a box, and c the ring in a colour of its own; the text fill is blue.
TTestPage Type3Page(const std::string& text)
{
    TTestPage layout("0 0 1 rg BT /F 1 Tf " + text + " ET", "<</Font <</F 10 0 R>>>>");
    layout.Objects = {{10, "<</Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
                           "/CharProcs <</a 11 0 R /b 12 0 R /c 13 0 R>> /Encoding <</Type /Encoding /Differences [97 /a /b /c]>> "
                           "/FirstChar 97 /LastChar 99 /Widths [1000 1000 1000] /Resources <<>>>>"}};
    layout.Streams = {{11, "<<>>", std::string("1000 0 0 0 1000 1000 d1 ") + Ring},
                      {12, "<<>>", std::string("1000 0 400 400 600 600 d1 ") + Ring},
                      {13, "<<>>", std::string("1000 0 d0 1 0 0 rg ") + Ring}};
    return layout;
}

TEST(DrawingBudget, RepeatedType3GlyphsLookAsTheirProceduresDraw)
{
    // Two lines of the three glyphs, each line shown twice (the second time from the glyph
    // masks kept), against the rings drawn as paths at the same places.
    TPDFWarningLog log;
    const std::string lines = "40 0 0 40 3.25 0 Tm (abc) Tj 40 0 0 40 3.25 48.25 Tm (abc) Tj ";
    auto shown = Render(Type3Page(lines + lines), log);
    std::string paths;
    for (double y : {0.0, 48.25})
        for (int glyph = 0; glyph < 3; ++glyph)
            paths += "q 0.04 0 0 0.04 " + std::to_string(3.25 + 40 * glyph) + " " + std::to_string(y) + " cm " +
                     (glyph == 2 ? "1 0 0 rg " : "") + Ring + " Q ";
    TPDFWarningLog pathLog;
    // The paths are painted twice too, so that their edges darken alike.
    auto drawn = Render(TTestPage("0 0 1 rg " + paths + paths), pathLog);
    int differing = 0;
    for (int y = 100; y < 200; ++y)
        for (int x = 0; x < 125; ++x) {
            const TCanvasColor a = shown->GetPixel(x, y), b = drawn->GetPixel(x, y);
            if (std::abs(a.R - b.R) > 40 || std::abs(a.G - b.G) > 40 || std::abs(a.B - b.B) > 40)
                ++differing;
        }
    EXPECT_EQ(differing, 0);
    // The rings' bodies: blue for a, and for b beyond its box; c in its own red.
    EXPECT_EQ(shown->GetPixel(36, 180), (TCanvasColor{255, 0, 0, 255}));
    EXPECT_EQ(shown->GetPixel(76, 180), (TCanvasColor{255, 0, 0, 255}));
    EXPECT_EQ(shown->GetPixel(116, 180), (TCanvasColor{255, 255, 0, 0}));
    EXPECT_EQ(shown->GetPixel(23, 180), (TCanvasColor{255, 255, 255, 255}));
}

} // namespace
} // namespace quillan
