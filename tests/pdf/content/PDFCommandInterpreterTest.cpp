/*
 * Runs page content through the command interpreter and compares what it would draw with an
 * expected text. MakeFile turns a small page description into a PDF file, the document loads it,
 * and Export on the recording interpreter logs paths, clips, groups and text runs in device
 * coordinates, which Text returns. Tests that are about state read it from the interpreter after
 * the export. The later tests pass annotations, a cancel callback or a command list of their own
 * to Export. The document has to be loaded before the export and must stay alive as long as the
 * interpreter.
 */
#include "CommandInterpreterRecorder.h"
#include "PageTestFile.h"

#include "pdf/content/commands/PDFCommandStreamParser.h"
#include "pdf/content/interpreter/PDFCustomCommandInterpreter.h"
#include "pdf/content/interpreter/PDFGraphicsState.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "support/PDFTestFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <tuple>

namespace quillan {
namespace {

using test::MakeFile;
using test::TRecordingInterpreter;
using test::TTestPage;

// The document outlives the interpreter, whose state refers to the document's fonts.
struct TPageRun {
    // Members are destroyed in reverse order of declaration, so the interpreter goes before the
    // document it refers to. Swapping these two lines would break that.
    TPDFDocument Document;
    TRecordingInterpreter Interpreter;

    // Exports only the first page. The document and the interpreter stay in the struct, so a test
    // can still read the state stack, the size or the graphics state after the call.
    std::string Run(const TTestPage& layout, TPDFExportParameters parameters = {})
    {
        Document.Load(MakeFile(layout));
        Interpreter.Export(Document.GetPages()->GetPage(0), parameters);
        return Interpreter.Text();
    }
};

// For tests that need only the log: the document and the interpreter are gone when this returns,
// and the text is returned by value.
std::string RunPage(const TTestPage& layout)
{
    TPageRun run;
    return run.Run(layout);
}

// ---------------------------------------------------------------------------------------
// Coordinates: the initial system, cm, q and Q

TEST(CommandInterpreter, PathsFollowTheTransformationMatrixAndSavedStates)
{
    struct TCase {
        const char* Content;
        const char* Expected;
    };
    // The page is 200 units high, so y = 20 becomes 180. In the second case the point 5 5 is
    // doubled and moved by 10 to 20 20, which is row 180. In the last case one scale of 10^21
    // still fits a float but the product of two, 10^42, doesn't, so the coordinates are held at
    // the largest finite float, 3.40282e+38.
    const TCase cases[] = {
        // The page's y axis points up, the device's down.
        {"10 20 m 30 40 l S", "m 10 180; l 30 160; stroke"},
        {"q 2 0 0 2 10 10 cm 0 0 m 5 5 l S Q 0 0 m 5 5 l S",
         "m 10 190; l 20 180; stroke; m 0 200; l 5 195; stroke"},
        // cm applies the new matrix first.
        {"1 0 0 1 10 0 cm 2 0 0 2 0 0 cm 5 0 m f", "m 20 200; fill"},
        // More Q than q is ignored.
        {"Q Q 1 0 0 1 5 5 cm Q 0 0 m f", "m 5 195; fill"},
        // A matrix that cannot be inverted still draws (to a point) and Q brings space back.
        {"q 0 0 0 0 0 0 cm 3 3 m f Q 1 1 m f", "m 0 200; fill; m 1 199; fill"},
        // Extreme operands stay finite.
        {"1000000000000000000000.0 0 0 1000000000000000000000.0 0 0 cm "
         "1000000000000000000000.0 0 0 1000000000000000000000.0 0 0 cm 1 1 m f", "m 3.40282e+38 -3.40282e+38; fill"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        EXPECT_EQ(RunPage({c.Content}), c.Expected);
    }
}

TEST(CommandInterpreter, ThousandsOfUnclosedSavesStayBounded)
{
    std::string content;
    // Three times the permitted depth makes sure the limit is reached well before the matrix
    // changes.
    for (int i = 0; i < 3 * TPDFCustomCommandInterpreter::MaxStateStackDepth; ++i)
        content += "q ";
    content += "1 0 0 1 7 0 cm ";
    // As many Q as there were q: the last one brings the very first state back.
    for (int i = 0; i < 3 * TPDFCustomCommandInterpreter::MaxStateStackDepth; ++i)
        content += "Q ";
    content += "0 0 m f";
    TPageRun run;
    // The shift by 7 must be gone: had the restores not reached the first state, the point would
    // read 7 200.
    EXPECT_EQ(run.Run({content}), "m 0 200; fill");
    EXPECT_EQ(run.Interpreter.GetStateStackDepth(), 0);
}

TEST(CommandInterpreter, PageRotationPlacesTheCropBox)
{
    struct TCase {
        int Rotate;
        TPDFPixelSize Size;
        const char* Expected;
    };
    // The crop box runs from (10, 20) to (110, 70): 100 by 50 units.
    const TCase cases[] = {
        {0, {100, 50}, "m 0 50; l 100 0; stroke"},
        {90, {50, 100}, "m 0 0; l 50 100; stroke"},
        {180, {100, 50}, "m 100 0; l 0 50; stroke"},
        {270, {50, 100}, "m 50 100; l 0 0; stroke"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Rotate);
        TPageRun run;
        // Only the content is given here; Boxes is set afterwards, so that it can carry the
        // rotation along with the two boxes.
        TTestPage layout{"10 20 m 110 70 l S"};
        layout.Boxes = "/MediaBox [0 0 300 300] /CropBox [10 20 110 70] /Rotate " + std::to_string(c.Rotate);
        EXPECT_EQ(run.Run(layout), c.Expected);
        EXPECT_EQ(run.Interpreter.GetActualSize(), c.Size);
    }
}

TEST(CommandInterpreter, ScaleFactorAndViewRotation)
{
    TPageRun run;
    // At 270 degrees and scale 2, a point x y of this 200 by 200 page lands at 400 - 2y, 400 - 2x,
    // so 200 100 becomes 200 0. The page is square, so the turn leaves the size at 400 by 400.
    TPDFExportParameters parameters;
    parameters.ScaleFactor = 2;
    parameters.Angle = raPlus90;
    // Page rotation 0 less a view rotation of 90 turns the page by 270.
    EXPECT_EQ(run.Run({"0 0 m 200 100 l S"}, parameters), "m 400 400; l 200 0; stroke");
    EXPECT_EQ(run.Interpreter.GetAngle(), 270);
    EXPECT_EQ(run.Interpreter.GetActualSize(), (TPDFPixelSize{400, 400}));
}

// ---------------------------------------------------------------------------------------
// Graphics state parameters

TEST(CommandInterpreter, ExtGStateChangesOnlyWhatItHolds)
{
    using P = TPDFGraphicsStateParameters;
    // ExtGState is the text of the dictionary that the page's resources call GS, and Check reads
    // the parameters left at the end of the export.
    struct TCase {
        const char* ExtGState;
        const char* Content;
        std::function<void(const P&)> Check;
    };
    // The operators before gs set a value that the dictionary must either replace or leave alone.
    // LC 2 overrides "0 J", and ca changes only the non-stroking alpha. An unusable D entry, with
    // a negative length or without its phase, does not keep the earlier [4 4] dash: the line style
    // ends up empty.
    const TCase cases[] = {
        {"<</LC 2 /ca 0.5>>", "0 J /GS gs q Q",
         [](const P& p) {
             EXPECT_EQ(p.FLineCapStyle, lcsProjectingSquare);
             EXPECT_EQ(p.FNonStrokingColorAlpha, 0.5);
             EXPECT_EQ(p.FStrokingColorAlpha, 1.0);
         }},
        {"<</D [[3 2] 0] /LW 0.5>>", "/GS gs",
         [](const P& p) {
             ASSERT_TRUE(p.FLineStyle);
             EXPECT_EQ(p.FLineStyle->FPattern, (std::vector<double>{3, 2}));
             EXPECT_EQ(p.FLineStyle->FPhase, 0);
             EXPECT_EQ(p.FLineWidth, 0.5);
         }},
        // A dash with a negative length cannot be drawn as dashes.
        {"<</D [[-3 2] 0]>>", "[4 4] 0 d /GS gs", [](const P& p) { EXPECT_FALSE(p.FLineStyle); }},
        {"<</D [[3 2]]>>", "[4 4] 0 d /GS gs", [](const P& p) { EXPECT_FALSE(p.FLineStyle); }},
        // Entries the dictionary does not hold keep their values.
        {"<</LJ 1>>", "3 w 7 M /GS gs",
         [](const P& p) {
             EXPECT_EQ(p.FLineJoinStyle, ljsRound);
             EXPECT_EQ(p.FLineWidth, 3);
             EXPECT_EQ(p.FMiterLimit, 7);
         }},
        {"<</BM /Multiply /CA 0.25 /SM 0.1 /TK false>>", "/GS gs",
         [](const P& p) {
             EXPECT_EQ(p.FBlendMode, bmMultiply);
             EXPECT_EQ(p.FStrokingColorAlpha, 0.25);
             EXPECT_EQ(p.FSmoothnessTolerance, 0.1);
             EXPECT_FALSE(p.FTextKnockout);
         }},
        {"<</BM /Bogus /ca 7>>", "/GS gs",
         [](const P& p) {
             EXPECT_EQ(p.FBlendMode, bmNormal);
             EXPECT_EQ(p.FNonStrokingColorAlpha, 1.0);
         }},
        // Flatness is read but gs does not copy it.
        {"<</FL 50>>", "/GS gs", [](const P& p) { EXPECT_EQ(p.FFlatnessTolerance, 1.0); }},
        {"<</SMask <</S /Luminosity /G 10 0 R>>>>", "/GS gs", [](const P& p) { EXPECT_TRUE(p.FSoftMask); }},
        {"<</SMask /None>>", "/GS gs", [](const P& p) { EXPECT_FALSE(p.FSoftMask); }},
        // A name the resources do not hold changes nothing.
        {"<</LW 9>>", "/Missing gs", [](const P& p) { EXPECT_EQ(p.FLineWidth, 1.0); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.ExtGState) + " " + c.Content);
        TPageRun run;
        TTestPage layout{c.Content, "<</ExtGState <</GS 11 0 R>>>>"};
        // Object 10 is an empty dictionary that serves only as the target of the soft mask's G
        // entry.
        layout.Objects = {{11, c.ExtGState}, {10, "<<>>"}};
        run.Run(layout);
        // The parameters belong to the interpreter's state, so they have to be checked while run
        // still exists.
        c.Check(*run.Interpreter.GetGraphicsState().FParameters);
    }
}

TEST(CommandInterpreter, ExtGStateRecordsTheEntriesItRead)
{
    TPDFDocument document;
    // The page has no content and nothing is exported: the parameters are read straight from the
    // resources, which shows what parsing alone records.
    TTestPage layout{"", "<</ExtGState <</GS <</LW 2 /BM /Screen /Font [10 0 R 12] /RI /Saturation>>>>>>"};
    layout.Objects = {{10, "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>"}};
    document.Load(MakeFile(layout));
    TPDFPtr<TPDFPageData> data = document.GetPages()->GetPage(0)->GetData();
    TPDFObjectPtr object = data->GetResources()->GetGraphicsStateParameters("GS");
    // The resources hand back a general object, and the cast gives null if it is of another type.
    // The raw pointer owns nothing; object holds the reference while it is used.
    auto* parameters = dynamic_cast<TPDFGraphicsStateParameters*>(object.Get());
    ASSERT_TRUE(parameters);
    using P = TPDFGraphicsStateParameters;
    EXPECT_TRUE(parameters->FAssignedValues.Contains(P::gspLineWidth));
    EXPECT_TRUE(parameters->FAssignedValues.Contains(P::gspBlendMode));
    // Font, its size and RI stand in the dictionary and still must not count as assigned, while
    // the line cap is simply absent from it.
    for (P::TAssignedValue unread : {P::gspFont, P::gspFontSize, P::gspRenderingIntent, P::gspLineCapStyle})
        EXPECT_FALSE(parameters->FAssignedValues.Contains(unread)) << unread;
    EXPECT_FALSE(parameters->FFont);
}

TEST(CommandInterpreter, ColourSpaceAloneKeepsTheColour)
{
    struct TCase {
        const char* Content;
        std::vector<double> Fill;
        const char* FillSpace;
    };
    // After "1 0 0 rg /DeviceGray cs" the colour still has its three components although the space
    // is now gray. Components and space can therefore disagree until the next colour operator, and
    // code that reads them must not assume that the counts match.
    const TCase cases[] = {
        {"", {0}, "DeviceGray"},
        {"1 0 0 rg /DeviceGray cs", {1, 0, 0}, "DeviceGray"},
        {"/DeviceCMYK cs 0.5 0.25 0 1 sc", {0.5, 0.25, 0, 1}, "DeviceCMYK"},
        // Components are brought into range by the colour space.
        {"2 g", {1}, "DeviceGray"},
        {"q 0.5 g Q", {0}, "DeviceGray"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        TPageRun run;
        run.Run({c.Content});
        const TPDFGraphicsState& state = run.Interpreter.GetGraphicsState();
        EXPECT_EQ(state.FNonStrokingColor->FComponents, c.Fill);
        EXPECT_EQ(state.FNonStrokingColorSpace->GetTypeName(), c.FillSpace);
        // The operators in these cases set the non-stroking colour only, so the stroking colour
        // must keep its initial value throughout.
        EXPECT_EQ(state.FStrokingColor->FComponents, (std::vector<double>{0}));
    }
}

// ---------------------------------------------------------------------------------------
// Text

// Widths from code 32 (space, 250) to 66: A (65) 500, B (66) 600, the rest 0.
std::string SimpleFont()
{
    std::string widths = "[250";
    // The array needs 66 - 32 + 1 = 35 entries to match FirstChar and LastChar: the one for the
    // space above and 34 from this loop. Widths are in thousandths of the font size, so A at size
    // 10 advances by 5.
    for (int code = 33; code <= 66; ++code)
        widths += code == 65 ? " 500" : code == 66 ? " 600" : " 0";
    widths += "]";
    return "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 66 /Widths " + widths + ">>";
}

// F1 is a simple font with one byte per code. F2 is a composite font whose codes take two bytes;
// its W array gives code 1 a width of 700 and code 2 800, and DW gives the others 1000, so 1 2 3
// at size 10 ends at 7, 15 and 25.
TTestPage TextPage(std::string content)
{
    TTestPage layout{std::move(content), "<</Font <</F1 10 0 R /F2 11 0 R>>>>"};
    layout.Objects = {
        {10, SimpleFont()},
        {11, "<</Type /Font /Subtype /Type0 /BaseFont /Comp /Encoding /Identity-H /DescendantFonts [12 0 R]>>"},
        {12, "<</Type /Font /Subtype /CIDFontType2 /BaseFont /Comp /DW 1000 /W [1 [700 800]]"
             " /CIDSystemInfo <</Registry (Adobe) /Ordering (Identity) /Supplement 0>>>>"},
    };
    return layout;
}

TEST(CommandInterpreter, TextIsPlacedGlyphByGlyph)
{
    struct TCase {
        const char* Content;
        const char* Expected;
    };
    // The page is 200 high: a text origin at y = 100 is device row 100. Each run is followed
    // by a one-glyph run showing where the text matrix moved.
    const TCase cases[] = {
        {"(ABA) Tj (B) Tj", "text 100 100 [65 66 65] @ 5 11 16; text 116 100 [66] @ 6"},
        {"2 Tc (ABA) Tj (B) Tj", "text 100 100 [65 66 65] @ 7 15 22; text 122 100 [66] @ 8"},
        // Word spacing applies to the single-byte code 32 only.
        {"3 Tw (A A) Tj (B) Tj", "text 100 100 [65 32 65] @ 5 10.5 15.5; text 115.5 100 [66] @ 6"},
        {"50 Tz (ABA) Tj (B) Tj", "text 100 100 [65 66 65] @ 2.5 5.5 8; text 108 100 [66] @ 3"},
        {"2 Tz (ABA) Tj (B) Tj", "text 100 100 [65 66 65] @ 0.1 0.22 0.32; text 100.32 100 [66] @ 0.12"},
        {"12 TL T* (A) Tj 0 -5 TD T* (B) Tj", "text 100 112 [65] @ 5; text 100 122 [66] @ 6"},
        {"5 Ts (A) Tj (B) Tj", "text 100 95 [65] @ 5; text 105 95 [66] @ 6"},
        {"[(A) -1000 (B)] TJ (A) Tj", "text 100 100 [65 66] @ 15 21; text 121 100 [65] @ 5"},
        {"[200 (A)] TJ (B) Tj", "text 98 100 [65] @ 5; text 103 100 [66] @ 6"},
        // Invisible text still moves the text matrix.
        {"3 Tr (ABA) Tj 0 Tr (B) Tj", "text 116 100 [66] @ 6"},
        {"/F2 10 Tf <000100020003> Tj <0001> Tj", "text 100 100 [1 2 3] @ 7 15 25; text 125 100 [1] @ 7"},
        {"2 0 0 1 0 0 Tm (AB) Tj (A) Tj", "text 0 200 [65 66] @ 10 22; text 22 200 [65] @ 10"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content);
        // Each case starts with F1 at size 10 and the origin at 100 100; a case that needs another
        // font or matrix sets it itself.
        std::string content = std::string("BT /F1 10 Tf 100 100 Td ") + c.Content + " ET";
        EXPECT_EQ(RunPage(TextPage(content)), c.Expected);
    }
}

TEST(CommandInterpreter, TextFollowsTheTransformationMatrix)
{
    TPageRun run;
    // The origin 10 10 is doubled to 20 20, which is row 180. The advances are doubled too, so the
    // second run starts at 20 + 22 = 42.
    EXPECT_EQ(run.Run(TextPage("2 0 0 2 0 0 cm BT /F1 10 Tf 10 10 Td (AB) Tj (A) Tj ET")),
              "text 20 180 [65 66] @ 10 22; text 42 180 [65] @ 10");
    EXPECT_DOUBLE_EQ(run.Interpreter.GetActualTextWidthFactor(), 2);
    EXPECT_DOUBLE_EQ(run.Interpreter.GetActualTextHeightFactor(), 2);
    EXPECT_DOUBLE_EQ(run.Interpreter.GetActualTextAngle(), 0);

    // Turned by 90 degrees: the glyphs run up the page.
    TPageRun turned;
    // The glyph ends are measured along the baseline and not along x: A still ends at 5, and the
    // next run starts 5 rows higher, at 145.
    EXPECT_EQ(turned.Run(TextPage("BT /F1 10 Tf 0 1 -1 0 100 50 Tm (A) Tj (B) Tj ET")),
              "text 100 150 [65] @ 5; text 100 145 [66] @ 6");
}

TEST(CommandInterpreter, TextWithoutAFontDrawsNothing)
{
    const char* contents[] = {
        "BT (ABA) Tj ET 0 0 m f",
        // A degenerate matrix gives no width to move by.
        "0 0 0 0 0 0 cm BT /F1 10 Tf (A) Tj ET",
    };
    // Entries pair with contents by index. Without a font no text run is logged but the path after
    // it is still drawn; with the zero matrix the run is logged, with its glyph ending at 0.
    const char* expected[] = {"m 0 200; fill", "text 0 200 [65] @ 0"};
    for (size_t i = 0; i < std::size(contents); ++i) {
        SCOPED_TRACE(contents[i]);
        EXPECT_EQ(RunPage(TextPage(contents[i])), expected[i]);
    }
}

// The character spacing set between q and Q is undone with the state, so B advances by 6 and not
// by 11, while its origin stays at 105, where A ended.
TEST(CommandInterpreter, TextMatricesSurviveSavedStatesInsideText)
{
    // Text matrices belong to the text object: a q ... Q between glyph runs keeps the place.
    EXPECT_EQ(RunPage(TextPage("BT /F1 10 Tf 100 100 Td (A) Tj q 5 Tc Q (B) Tj ET")),
              "text 100 100 [65] @ 5; text 105 100 [66] @ 6");
}

// ---------------------------------------------------------------------------------------
// Forms

TTestPage FormPage(std::string content, std::string formDictionary, std::string formContent)
{
    // The name X1 in the resources and the object number 20 must agree with the stream added below
    // and with the content passed in.
    TTestPage layout{std::move(content), "<</XObject <</X1 20 0 R>>>>"};
    layout.Streams = {{20, "<</Type /XObject /Subtype /Form " + formDictionary + ">>", std::move(formContent)}};
    return layout;
}

TEST(CommandInterpreter, FormsDrawInTheirOwnSpace)
{
    struct TCase {
        const char* Content;
        const char* Dictionary;
        const char* FormContent;
        const char* Expected;
    };
    // A form's box is logged as a rectangle and a clip before its own content. In the first case
    // the matrix moves the box to 50 50 60 60, which gives the rows 150 and 140. In the case with
    // the extra Q, the point after the form must read 2 198, which shows that the doubled scale is
    // still in force; 1 199 appears only after the page's own Q.
    const TCase cases[] = {
        {"/X1 Do 0 0 m 1 1 l S", "/BBox [0 0 10 10] /Matrix [1 0 0 1 50 50]", "0 0 m 10 10 l S",
         "re 50 150 60 140; clip; m 50 150; l 60 140; stroke; m 0 200; l 1 199; stroke"},
        // The box is normalised.
        {"/X1 Do", "/BBox [10 10 0 0]", "", "re 0 200 10 190; clip"},
        // A Q inside the form cannot undo the page's q; unbalanced q end with the form.
        {"q 2 0 0 2 0 0 cm /X1 Do 1 1 m f Q 1 1 m f", "/BBox [0 0 1 1]", "Q Q 1 0 0 1 5 0 cm q q",
         "re 0 200 2 198; clip; m 2 198; fill; m 1 199; fill"},
        // A form with a Group entry is a transparency group; in the base it draws as a form.
        {"/X1 Do", "/BBox [0 0 1 1] /Group <</S /Transparency /I true>>", "0 0 m f",
         "group; re 0 200 1 199; clip; m 0 200; fill"},
        // A matrix of the wrong size makes the form unusable; the page goes on.
        {"/X1 Do 3 3 m f", "/BBox [0 0 1 1] /Matrix [1 0 0]", "0 0 m f", "m 3 197; fill"},
        // Without a box the form is not clipped.
        {"/X1 Do", "", "4 4 m f", "m 4 196; fill"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Content + std::string(" / ") + c.Dictionary);
        TPageRun run;
        EXPECT_EQ(run.Run(FormPage(c.Content, c.Dictionary, c.FormContent)), c.Expected);
        // Saves that a form leaves open must not remain on the stack after the page.
        EXPECT_EQ(run.Interpreter.GetStateStackDepth(), 0);
    }
}

TEST(CommandInterpreter, FormWithoutResourcesUsesThoseOfItsDrawer)
{
    TTestPage layout = FormPage("/X1 Do", "/BBox [0 0 1 1]", "/X2 Do");
    // This replaces the resources FormPage wrote, adding X2 at page level. The form behind X1 has
    // no Resources entry, so its "/X2 Do" can be resolved only through the page that draws it.
    layout.Resources = "<</XObject <</X1 20 0 R /X2 21 0 R>>>>";
    layout.Streams.push_back({21, "<</Subtype /Form /BBox [0 0 2 2] /Resources <<>>>>", "0 0 m f"});
    EXPECT_EQ(RunPage(layout), "re 0 200 1 199; clip; re 0 200 2 198; clip; m 0 200; fill");
}

TEST(CommandInterpreter, FormsThatDrawThemselvesStop)
{
    struct TCase {
        const char* Name;
        std::vector<std::tuple<int32_t, std::string, std::string>> Streams;
        const char* Expected;
    };
    // In the chain the first form is reached once as X1 and again as Z, so a repeat has to be
    // recognised by the object and not by its name. A form that is already being drawn is skipped
    // when it comes up again, and its drawer goes on.
    const TCase cases[] = {
        {"self", {{20, "<</Subtype /Form /BBox [0 0 1 1] /Resources <</XObject <</X1 20 0 R>>>>>>", "0 0 m f /X1 Do"}},
         "re 0 200 1 199; clip; m 0 200; fill"},
        {"chain",
         {{20, "<</Subtype /Form /BBox [0 0 1 1] /Resources <</XObject <</Y 21 0 R>>>>>>", "/Y Do"},
          {21, "<</Subtype /Form /BBox [0 0 2 2] /Resources <</XObject <</Z 20 0 R>>>>>>", "0 0 m f /Z Do"}},
         "re 0 200 1 199; clip; re 0 200 2 198; clip; m 0 200; fill"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTestPage layout{"/X1 Do 5 5 m f", "<</XObject <</X1 20 0 R>>>>"};
        layout.Streams = c.Streams;
        // The page's own path after the form must still appear, so breaking the loop ends neither
        // the form's drawer nor the page.
        EXPECT_EQ(RunPage(layout), std::string(c.Expected) + "; m 5 195; fill");
    }
}

TEST(CommandInterpreter, FormsDrawingEachOtherManyTimesOverAreBounded)
{
    // Each form draws the next one four times: 4^12 draws unless something stops it.
    TTestPage layout{"/F0 Do", "<</XObject <</F0 30 0 R>>>>"};
    const int levels = 12;
    // The form with object number 30 + i knows only the next one, 31 + i. The last, number 42, is
    // added after the loop and is the only one that draws a path.
    for (int i = 0; i < levels; ++i) {
        std::string next = "/F" + std::to_string(i + 1);
        std::string resources = "/Resources <</XObject <<" + next + " " + std::to_string(31 + i) + " 0 R>>>>";
        layout.Streams.push_back({30 + i, "<</Subtype /Form " + resources + ">>", next + " Do " + next + " Do " + next +
                                                                                 " Do " + next + " Do"});
    }
    layout.Streams.push_back({30 + levels, "<</Subtype /Form>>", "0 0 m f"});
    TPageRun run;
    run.Run(layout);
    // 4^12 is 16,777,216. The forms have no box and so log no clip, and a run of the last form
    // adds two entries, the move and the fill, which gives the factor 2.
    EXPECT_LE(run.Interpreter.Log.size(), 2u * TPDFCustomCommandInterpreter::MaxFormCount);
    // The limit must not be so tight that the innermost form, nested thirteen deep, is never
    // reached.
    EXPECT_GT(run.Interpreter.Log.size(), 0u);
}

// An annotation as the annotation layer hands it over.
class TTestAnnotation : public TPDFObject, public IPDFAnnotationAppearance {
public:
    TTestAnnotation(TPDFFormXObjectPtr form, TRectF rect, bool visible) : FForm(std::move(form)), FRect(rect), FVisible(visible) {}
    bool GetIsVisible() const override { return FVisible; }
    // The document state is ignored: the annotation returns the one form it was built with,
    // whatever the state.
    TPDFFormXObjectPtr GetAppearanceForm(TPDFDocumentState*) override { return FForm; }
    TRectF GetRect() const override { return FRect; }

private:
    TPDFFormXObjectPtr FForm;
    TRectF FRect;
    bool FVisible;
};

TEST(CommandInterpreter, AnnotationAppearancesFillTheirRectangles)
{
    TPageRun run;
    TTestPage layout = FormPage("2 0 0 2 0 0 cm 1 0 0 RG", "/BBox [0 0 10 20] /Matrix [1 0 0 1 5 5]", "0 0 m 10 20 l S");
    run.Document.Load(MakeFile(layout));
    TPDFPage* page = run.Document.GetPages()->GetPage(0);
    // The form is taken from the loaded document, so loading and exporting are separate steps here
    // instead of one call to Run. The page's content doesn't draw X1 itself, so what is logged
    // comes from the annotation.
    auto form = PDFCast<TPDFFormXObject>(page->GetData()->GetResources()->GetXObject("X1"));
    ASSERT_TRUE(form);
    TPDFExportParameters parameters;
    // Rect: left 100, top 110, right 120, bottom 100.
    parameters.Annotations = {MakePDF<TTestAnnotation>(form, TRectF{100, 110, 120, 100}, true),
                              MakePDF<TTestAnnotation>(form, TRectF{0, 10, 10, 0}, false)};
    run.Interpreter.Export(page, parameters);
    // The box, moved by the matrix to (5, 5)-(15, 25), is scaled onto the rectangle; the
    // page's own matrix no longer applies.
    EXPECT_EQ(run.Interpreter.Text(), "re 100 100 120 90; clip; m 100 100; l 120 90; stroke");
    EXPECT_EQ(run.Interpreter.GetStateStackDepth(), 0);
}

// ---------------------------------------------------------------------------------------
// Cancelling and errors

TEST(CommandInterpreter, CancelStopsBeforeTheNextCommand)
{
    struct TCase {
        int AllowedTests;
        const char* Expected;
    };
    // The page tests twice before its first command.
    const TCase cases[] = {
        {0, ""},
        {2, ""},
        {3, "m 0 200"},
        {5, "m 0 200; fill; m 1 199"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.AllowedTests);
        TPageRun run;
        int tests = 0;
        TPDFExportParameters parameters;
        // The counter goes up before the comparison, so the callback first answers true on test
        // AllowedTests + 1. With 3 allowed, two tests pass before the first command and the third
        // lets the move run; the fourth stops the fill.
        parameters.CancelCallback = [&] { return ++tests > c.AllowedTests; };
        EXPECT_EQ(run.Run({"0 0 m f 1 1 m f 2 2 m f"}, parameters), c.Expected);
        EXPECT_EQ(run.Interpreter.GetIsCancelled(), true);
    }
}

TEST(CommandInterpreter, CancelInsideAFormEndsThePage)
{
    TPageRun run;
    int tests = 0;
    TPDFExportParameters parameters;
    // Page: two tests, the Do, the form's entry; then the form's first command.
    parameters.CancelCallback = [&] { return ++tests > 5; };
    // The sixth test falls before the form's fill, so the log ends with its move. The path at 9 9
    // must not appear, because the cancel ends the page as well as the form.
    EXPECT_EQ(run.Run(FormPage("/X1 Do 9 9 m f", "/BBox [0 0 1 1]", "0 0 m f 1 1 m f"), parameters),
              "re 0 200 1 199; clip; m 0 200");
    EXPECT_EQ(run.Interpreter.GetStateStackDepth(), 0);
    // The closing hook runs once even though the export was cut short, and the state saved for the
    // form has been given back.
    EXPECT_EQ(run.Interpreter.AfterExportCalls, 1);
}

// A command that fails the way its test case asks.
class TFailingCommand : public TPDFCustomCommand {
public:
    explicit TFailingCommand(std::function<void()> fail) : FFail(std::move(fail)) {}
    std::string_view GetName() const override { return "fail"; }
    // The interpreter is not touched, so what a case observes comes only from the exception its
    // function throws.
    void Execute(IPDFCommandInterpreter&) override { FFail(); }

private:
    std::function<void()> FFail;
};

TEST(CommandInterpreter, AnErrorInOneCommandDoesNotStopTheNext)
{
    struct TCase {
        const char* Name;
        std::function<void()> Fail;
        bool Absorbed;
    };
    // The exceptions of the PDF library are absorbed and the export goes on, even the one named
    // for aborting. A std::logic_error is passed on to the caller.
    const TCase cases[] = {
        {"pdf", [] { throw EPDFException("broken"); }, true},
        {"format", [] { throw EPDFAbortException(); }, true},
        {"convert", [] { throw EPDFConvertError("not a number"); }, true},
        {"index", [] { throw EPDFIndexError("out of range"); }, true},
        {"other", [] { throw std::logic_error("fault"); }, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPDFCommandList commands;
        TPDFCommandStreamParser::Parse(nullptr, "0 0 m f", nullptr, commands);
        TPDFCommandList withFailure;
        // The failing command goes first, so a path in the log shows that the export carried on
        // after the error, and an empty log that it stopped there.
        withFailure.Add(MakePDF<TFailingCommand>(c.Fail));
        for (const TPDFCommandPtr& command : commands)
            withFailure.Add(command);

        TRecordingInterpreter interpreter;
        TPDFExportParameters parameters;
        // A command list has no page to take a size from, so the bounds are given here as left,
        // top, right, bottom. They are 100 high, which puts the point 0 0 at row 100.
        parameters.Bounds = {0, 100, 100, 0};
        if (c.Absorbed) {
            interpreter.Export(withFailure, parameters);
            EXPECT_EQ(interpreter.Text(), "m 0 100; fill");
        } else {
            EXPECT_THROW(interpreter.Export(withFailure, parameters), std::logic_error);
            EXPECT_EQ(interpreter.Text(), "");
        }
        // The closing hook must run once in either case, also when the exception leaves Export.
        EXPECT_EQ(interpreter.AfterExportCalls, 1);
    }
}

TEST(CommandInterpreter, EachExportStartsFromTheInitialState)
{
    TPageRun run;
    run.Run({"q q 1 0 0 rg 5 w"});
    TPDFExportParameters parameters;
    run.Interpreter.Export(run.Document.GetPages()->GetPage(0), parameters);
    // A page that leaves two saves open ends with a depth of 2. This is the second export of that
    // page on the same interpreter, so without a reset at the start the depth would be 4.
    EXPECT_EQ(run.Interpreter.GetStateStackDepth(), 2);
    TPDFCommandList empty;
    parameters.Bounds = {0, 10, 10, 0};
    // The list is empty, so what is read below is purely the state an export begins with.
    run.Interpreter.Export(empty, parameters);
    EXPECT_EQ(run.Interpreter.GetStateStackDepth(), 0);
    EXPECT_EQ(run.Interpreter.GetGraphicsState().FParameters->FLineWidth, 1.0);
    EXPECT_EQ(run.Interpreter.GetGraphicsState().FNonStrokingColor->FComponents, (std::vector<double>{0}));
}

} // namespace
} // namespace quillan
