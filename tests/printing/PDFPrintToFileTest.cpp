/*
 * Prints documents to PDF files and reads them back: sheet sizes from the loaded document,
 * placement from the red area of the rendered pages, text and fonts through poppler's command line
 * tools. The tests load a source into a viewer, set up a print link and write into a scratch
 * folder that goes away with its object. Further tests cover progress and cancelling, and the
 * choice of paper with and without a printer. The sources are generated pages or corpus files, and
 * where the corpus or a tool is absent the rest of the test is skipped.
 */
#include "PDFPrintTesting.h"

#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFPage.h"
#include "pdf/document/PDFPages.h"
#include "pdf/render/PDFGraphicsDevice.h"
#include "pdf/common/PDFExceptions.h"
#include "printing/PDFComponentPrinter.h"
#include "printing/PDFViewerPrintLink.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerTesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quillan {
namespace {

// Leaves single spaces between words, so that a phrase is found across the line breaks and padding
// of pdftotext.
std::string Words(const std::string& text)
{
    std::istringstream in(text);
    std::string word, words;
    while (in >> word)
        words += (words.empty() ? "" : " ") + word;
    return words;
}

// Prints every page of the viewer's document to a PDF file and opens the result.
void PrintToFile(TPDFViewer& viewer, const std::string& target, TPDFDocument& printed)
{
    TPDFViewerReportLink link(&viewer);
    // In these units the Letter sheet is 816 × 1056.
    link.SetUnitsPerInch(96);
    link.PrinterPage().Paper = TPDFPaper::Letter();
    link.PrintDevice().PrintToFile = true;
    link.PrintDevice().FileName = target;
    link.PrintDevice().DPI = 300;
    link.Execute();
    // The file can be loaded only once Execute has written it. The document belongs to the caller
    // and outlives the link.
    printed.LoadFromFile(target);
}

TEST(PrintingToAFile, WritesOneSheetPerPageWithThePagePlacedAndItsTextStillText)
{
    // A Letter page, a landscape page and an A4 page.
    test::TTemporaryPDF source({}, test::TextDocument({{612, 792}, {792, 612}, {595, 842}}));
    TPDFViewer viewer;
    viewer.LoadFromFile(source.Path());
    test::TScratch scratch;
    const std::string target = (scratch / "printed.pdf").string();
    TPDFDocument printed;
    PrintToFile(viewer, target, printed);
    ASSERT_EQ(printed.GetPageCount(), 3);

    struct TSheet {
        TSizeF Size;
        std::array<int, 4> Red; // where the page lands, in points
    };
    // The A4 page is scaled by 792 / 842 = 0.94, so its 595 points of width become about 560, and
    // (612 - 560) / 2 = 26 remain on either side.
    const TSheet sheets[] = {
        {{612, 792}, {0, 0, 612, 792}},
        // The landscape page goes on a landscape sheet, which it fills.
        {{792, 612}, {0, 0, 792, 612}},
        // A4 is scaled by the height ratio and centred across.
        {{612, 792}, {26, 0, 586, 792}},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("sheet " + std::to_string(i + 1));
        TPDFPage& page = *printed.GetPages()->GetPage(i);
        EXPECT_NEAR(page.GetSize().Width, sheets[i].Size.Width, 0.5);
        EXPECT_NEAR(page.GetSize().Height, sheets[i].Size.Height, 0.5);
        // At 72 dpi a pixel is a point, so the red bounds compare directly with the numbers above.
        const auto bitmap = PDFRenderPage(page, 72);
        const auto red = test::RedBounds(*bitmap);
        ASSERT_TRUE(red);
        for (int edge = 0; edge < 4; ++edge)
            EXPECT_NEAR((*red)[edge], sheets[i].Red[edge], 1) << "edge " << edge;
    }

    // The text reached the file as text in an embedded font, not as pixels.
    const auto text = test::RunTool("pdftotext", {"-layout", target, "-"});
    const auto fonts = test::RunTool("pdffonts", {target});
    // The placement has been checked by now; without the tools only the text and the fonts go
    // unchecked.
    if (!text || !fonts)
        GTEST_SKIP() << "poppler's tools are not installed";
    const std::string words = Words(*text);
    for (int i = 1; i <= 3; ++i)
        EXPECT_NE(words.find("Quillan page " + std::to_string(i)), std::string::npos) << words;
    EXPECT_NE(fonts->find(" yes "), std::string::npos) << *fonts;
}

TEST(PrintingToAFile, PrintAsImageLeavesNoTextAndTheSamePlacement)
{
    test::TTemporaryPDF source({}, test::TextDocument({{595, 842}}));
    TPDFViewer viewer;
    viewer.LoadFromFile(source.Path());
    test::TScratch scratch;
    const std::string target = (scratch / "image.pdf").string();
    TPDFViewerReportLink link(&viewer);
    link.SetUnitsPerInch(96);
    link.PrinterPage().Paper = TPDFPaper::Letter();
    link.PrinterPage().SetPrintAsImage(true);
    link.PrintDevice().PrintToFile = true;
    link.PrintDevice().FileName = target;
    link.PrintDevice().DPI = 100;
    link.Execute();
    TPDFDocument printed;
    printed.LoadFromFile(target);
    ASSERT_EQ(printed.GetPageCount(), 1);
    const auto red = test::RedBounds(*PDFRenderPage(*printed.GetPages()->GetPage(0), 72));
    ASSERT_TRUE(red);
    // The same box as for the A4 page in the test above: printing as an image must not move the
    // page.
    const std::array<int, 4> expected{26, 0, 586, 792};
    for (int edge = 0; edge < 4; ++edge)
        EXPECT_NEAR((*red)[edge], expected[edge], 1) << "edge " << edge;
    const auto text = test::RunTool("pdftotext", {target, "-"});
    if (!text)
        GTEST_SKIP() << "pdftotext is not installed";
    // pdftotext still ends the page with a form feed, which Words drops as white space.
    EXPECT_EQ(Words(*text), "");
}

TEST(PrintingToAFile, SheetsAsImagesAreRenderedAheadTellTheirProgressAndCanBeCancelled)
{
    test::TTemporaryPDF source({}, test::TextDocument({{612, 792}, {612, 792}, {612, 792}, {612, 792}}));
    TPDFViewer viewer;
    viewer.LoadFromFile(source.Path());
    test::TScratch scratch;
    const std::string target = (scratch / "images.pdf").string();
    TPDFViewerReportLink link(&viewer);
    link.PrinterPage().SetPrintAsImage(true);
    std::vector<int> told;
    // Returning true lets the writing go on. The counts may repeat but not fall, and they run from
    // 0 at the first call to 4 at the last.
    link.WritePDF(target, {}, 1, true, [&](int done, int total) {
        EXPECT_EQ(total, 4);
        told.push_back(done);
        return true;
    });
    ASSERT_FALSE(told.empty());
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.front(), 0);
    EXPECT_EQ(told.back(), 4);
    TPDFDocument printed;
    printed.LoadFromFile(target);
    ASSERT_EQ(printed.GetPageCount(), 4);
    // Every sheet shows its page, placed as the vector drawing is.
    for (int sheet = 0; sheet < 4; ++sheet) {
        const auto red = test::RedBounds(*PDFRenderPage(*printed.GetPages()->GetPage(sheet), 72));
        ASSERT_TRUE(red) << sheet;
        EXPECT_NEAR((*red)[2] - (*red)[0], 612, 1) << sheet;
    }

    // Cancelled after the first sheet: an error of its own, and the file it would replace stays.
    { std::ofstream(target, std::ios::binary | std::ios::trunc) << "kept"; }
    // The callback agrees at 0 and refuses at 1, and the refusal must surface as the abort
    // exception.
    EXPECT_THROW(link.WritePDF(target, {}, 1, true, [](int done, int) { return done < 1; }), EPDFAbortException);
    std::ifstream kept(target, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}

TEST(PrintingToAFile, ThePaperFollowsTheFirstPageUnlessThePrinterOrTheUserGaveOne)
{
    struct TCase {
        std::pair<int, int> Page;
        // When false the spooler lists no printer, and its Tabloid paper must not be taken up.
        bool PrinterGivesPaper;
        TPDFPaper Expected;
    };
    // Paper sizes are in tenths of a millimetre: 360 points are 5 inches or 127 mm, hence the
    // unnamed 1270 × 1270. Tabloid is 11 × 17 inches, 2794 × 4318.
    const TCase cases[] = {
        {{595, 842}, false, TPDFPaper::A4()},
        {{842, 595}, false, TPDFPaper::A4()}, // landscape: A4 turned per sheet
        {{612, 792}, false, TPDFPaper::Letter()},
        {{360, 360}, false, {"", 1270, 1270}},
        {{595, 842}, true, {"Tabloid", 2794, 4318}},
    };
    for (const TCase& c : cases) {
        test::TTemporaryPDF source({}, test::TextDocument({c.Page}));
        TPDFViewer viewer;
        viewer.LoadFromFile(source.Path());
        test::TRecordingSpooler spooler;
        spooler.Paper = {"Tabloid", 2794, 4318};
        if (c.PrinterGivesPaper)
            spooler.Printers.push_back({"office", true});
        // Declared after the viewer and the spooler, so it is destroyed before the objects it was
        // given pointers to.
        TPDFComponentPrinter printer(nullptr);
        printer.SetSpooler(&spooler);
        TPDFViewerReportLink* link = printer.AddLink(&viewer);
        test::TScratch scratch;
        link->PrintDevice().PrintToFile = true;
        link->PrintDevice().FileName = (scratch / "paper.pdf").string();
        // An error told through this callback fails the test and shows its message.
        link->FOnError = [](const QString& message) { ADD_FAILURE() << message.toStdString(); };
        // Without a printer Print must succeed; with one either result passes, and the paper
        // compared below is what counts.
        EXPECT_TRUE(link->Print(false) || c.PrinterGivesPaper) << c.Page.first;
        EXPECT_EQ(link->PrinterPage().Paper, c.Expected) << c.Page.first << " x " << c.Page.second;
    }
}

TEST(PrintingToAFile, TextReadsAsWordsInThePrintedFile)
{
    // CFF programs (the book), and a TrueType subset whose own character map does not lead
    // back to the characters (the word processor's page).
    const struct {
        const char* File;
        std::vector<const char*> Expected;
    } cases[] = {
        {"GeoTopo-komprimiert.pdf", {"Geometrie und Topologie", "Vorwort", "Dieses Skript wurde im Wintersemester"}},
        {"002-trivial-libre-office-writer.pdf", {"Lorem ipsum dolor sit amet", "invidunt ut labore"}},
    };
    for (const auto& c : cases) {
        const std::filesystem::path file = std::filesystem::path(QUILLAN_CORPUS_DIR) / "pypdf" / c.File;
        // The skip leaves the whole test, not just this turn of the loop.
        if (!std::filesystem::exists(file))
            GTEST_SKIP() << "the corpus is absent";
        TPDFViewer viewer;
        viewer.LoadFromFile(file.string());
        test::TScratch scratch;
        const std::string target = (scratch / "words.pdf").string();
        TPDFViewerReportLink link(&viewer);
        // The expected phrases must stand on these pages, as no others are printed.
        link.SetPagesToPrint({1, 2});
        link.WritePDF(target);
        const auto text = test::RunTool("pdftotext", {target, "-"});
        if (!text)
            GTEST_SKIP() << "pdftotext is not installed";
        // The glyphs of a word stand together, not one by one.
        const std::string words = Words(*text);
        for (const char* expected : c.Expected)
            EXPECT_NE(words.find(expected), std::string::npos) << c.File << ": " << expected << " in " << words.substr(0, 200);
    }
}

TEST(PrintingToAFile, ACorpusDocumentKeepsItsTextAndItsLook)
{
    const std::filesystem::path file =
        std::filesystem::path(QUILLAN_CORPUS_DIR) / "pypdf" / "google-doc-document.pdf";
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << "the corpus is absent";
    TPDFViewer viewer;
    viewer.LoadFromFile(file.string());
    test::TScratch scratch;
    const std::string target = (scratch / "corpus.pdf").string();
    TPDFDocument printed;
    PrintToFile(viewer, target, printed);
    ASSERT_EQ(printed.GetPageCount(), viewer.Viewer().GetPageCount());

    // The A4 page on Letter paper: scaled by 1056 / 842 units per point at 96 units to the inch,
    // centred across. Its picture on the sheet matches the page drawn alone at that scale.
    TPDFPage& original = *viewer.Viewer().GetPage(0).FDocumentPage;
    // 816 × 1056 is Letter at 96 units to the inch, and 0.75 turns those units into points. For a
    // page of 595 × 842 the height decides: 1056 / 842 × 0.75 = 0.94.
    const double scale = std::min(816.0 / original.GetSize().Width, 1056.0 / original.GetSize().Height) * 0.75;
    const auto alone = PDFRenderPage(original, 72 * scale);
    const auto sheet = PDFRenderPage(*printed.GetPages()->GetPage(0), 72);
    // The page is centred on the 612 points of the sheet, so its column x is the sheet's column x
    // + left; a page 560 pixels wide gives 26.
    const int left = static_cast<int>(std::lround((612 - alone->GetWidth()) / 2.0));
    long long difference = 0;
    // Rounding can make one bitmap a row higher than the other, so the comparison stops at the
    // smaller height.
    for (int y = 0; y < std::min(alone->GetHeight(), sheet->GetHeight()); ++y)
        for (int x = 0; x < alone->GetWidth(); ++x) {
            const TCanvasColor a = alone->GetPixel(x, y), b = sheet->GetPixel(x + left, y);
            difference += std::abs(a.R - b.R) + std::abs(a.G - b.G) + std::abs(a.B - b.B);
        }
    // Averaged over pixels and the three channels, the difference is on the 0 to 255 scale of a
    // sample; the limit leaves room for edges smoothed differently.
    const double mean = double(difference) / (3.0 * alone->GetWidth() * alone->GetHeight());
    EXPECT_LT(mean, 4.0);

    const auto before = test::RunTool("pdftotext", {file.string(), "-"});
    const auto after = test::RunTool("pdftotext", {target, "-"});
    if (!before || !after)
        GTEST_SKIP() << "pdftotext is not installed";
    // Every word of the page survives, but for the flag emoji, which the engine does not draw.
    std::istringstream words(*before);
    std::string word;
    int count = 0;
    while (words >> word) {
        // F0 is the first UTF-8 byte of the characters from U+10000 to U+3FFFF. The cast matters
        // where char is signed: the byte would then read as -16 and not match.
        if (static_cast<unsigned char>(word[0]) == 0xF0)
            continue;
        ++count;
        // The word may stand anywhere in the output, so a different order of the lines does no
        // harm.
        EXPECT_NE(after->find(word), std::string::npos) << word;
    }
    // Keeps the loop from passing on an empty or nearly empty text.
    EXPECT_GT(count, 100);
}

} // namespace
} // namespace quillan
