#include "PDFPrintTesting.h"

#include "pdf/common/PDFExceptions.h"
#include "printing/PDFComponentPrinter.h"
#include "printing/PDFPageNumbersText.h"
#include "printing/PDFViewerPrintDialog.h"
#include "printing/PDFViewerPrintLink.h"
#include "support/PDFQpdf.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerTesting.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quillan {
namespace {

using test::RedBounds;
using test::RenderSheet;
using test::TTemporaryPDF;

// A viewer with a document of the given pages and a link on it, laid out in units of 1/96 inch
// on Letter paper without margins.
struct TPrintFixture {
    explicit TPrintFixture(const std::vector<std::pair<int, int>>& pages, const std::string& data = {})
        : File(pages, data.empty() ? test::TextDocument(pages) : data), Link(&Viewer)
    {
        Viewer.resize(800, 600);
        Viewer.LoadFromFile(File.Path());
        Link.SetSpooler(&Spooler);
        Link.SetUnitsPerInch(96);
        Link.PrinterPage().Paper = TPDFPaper::Letter();
    }
    TTemporaryPDF File;
    TPDFViewer Viewer;
    test::TRecordingSpooler Spooler;
    TPDFViewerReportLink Link;
};

TEST(TPDFViewerReportLink, AutoOrientationFollowsTheTurnedPage)
{
    TPrintFixture fixture({{792, 612}, {612, 792}});
    const auto& report = fixture.Link.GetRenderInfo();
    ASSERT_EQ(report.Pages.size(), 2u);
    EXPECT_TRUE(report.Pages[0].IsLandscape());
    EXPECT_FALSE(report.Pages[1].IsLandscape());
    EXPECT_EQ(report.Pages[0].FRealPageSize, (TPDFPrintSize{1056, 816}));

    fixture.Viewer.Viewer().SetRotationAngle(raPlus90);
    fixture.Link.RebuildReport();
    EXPECT_FALSE(fixture.Link.GetRenderInfo().Pages[0].IsLandscape());
    EXPECT_TRUE(fixture.Link.GetRenderInfo().Pages[1].IsLandscape());

    // A fixed orientation is the same for every sheet.
    fixture.Link.PrinterPage().Orientation = poPortrait;
    fixture.Link.RebuildReport();
    EXPECT_FALSE(fixture.Link.GetRenderInfo().Pages[1].IsLandscape());
}

// Placement cases: the red page as it lands on a Letter sheet drawn at 72 dpi (a pixel is a
// point), against positions worked out by hand.
struct TPlacementCase {
    const char* Name;
    std::pair<int, int> PageSize;
    TPDFPrinterScaleMode Mode;
    int Percent;
    bool Centred;
    std::array<int, 4> Expected; // left, top, right, bottom in points
};

void PrintTo(const TPlacementCase& c, std::ostream* out)
{
    *out << c.Name;
}

class TPlacement : public testing::TestWithParam<TPlacementCase> {};

TEST_P(TPlacement, PutsThePageWhereTheSettingsSay)
{
    const TPlacementCase& c = GetParam();
    TPrintFixture fixture({c.PageSize});
    TPDFViewerPrinterPage& page = fixture.Link.PrinterPage();
    page.ScaleMode = c.Mode;
    page.SetScaleFactor(c.Percent);
    page.CenterOnPageH = page.CenterOnPageV = c.Centred;
    fixture.Link.RebuildReport();
    for (bool asImage : {false, true}) {
        SCOPED_TRACE(asImage ? "as image" : "vector");
        page.SetPrintAsImage(asImage);
        fixture.Link.RebuildReport();
        const auto bounds = RedBounds(*RenderSheet(fixture.Link, 1, 72));
        ASSERT_TRUE(bounds);
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR((*bounds)[i], c.Expected[i], 1) << "edge " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sheets, TPlacement,
    testing::Values(
        // Letter on Letter fills the sheet exactly.
        TPlacementCase{"LetterFills", {612, 792}, smFit, 100, true, {0, 0, 612, 792}},
        // A4 is limited by its height (792 / 842) and centred across.
        TPlacementCase{"A4Centred", {595, 842}, smFit, 100, true, {26, 0, 586, 792}},
        // Half the scale that fits the whole sheet, centred both ways...
        TPlacementCase{"HalfCentred", {612, 792}, smAdjust, 50, true, {153, 198, 459, 594}},
        // ...or at the paint rectangle's corner.
        TPlacementCase{"HalfTopLeft", {612, 792}, smAdjust, 50, false, {0, 0, 306, 396}}),
    [](const testing::TestParamInfo<TPlacementCase>& info) { return std::string(info.param.Name); });

TEST(TPDFViewerReportLink, ATurnedViewPrintsTheTurnedPageOnItsSheet)
{
    TPrintFixture fixture({{792, 612}});
    fixture.Viewer.Viewer().SetRotationAngle(raPlus90);
    fixture.Link.RebuildReport();
    // Turned, the landscape page is a portrait Letter page that fills a portrait sheet.
    const auto bitmap = RenderSheet(fixture.Link, 1, 72);
    EXPECT_EQ(bitmap->GetWidth(), 612);
    const auto bounds = RedBounds(*bitmap);
    ASSERT_TRUE(bounds);
    EXPECT_EQ(*bounds, (std::array<int, 4>{0, 0, 612, 792}));
}

TEST(TPDFViewerReportLink, GrayShadingPrintsAGreyImageButPreviewsInColour)
{
    TPrintFixture fixture({{612, 792}});
    fixture.Link.PrinterPage().GrayShading = true;
    fixture.Link.RebuildReport();
    const TCanvasColor printed = RenderSheet(fixture.Link, 1, 36)->GetPixel(10, 10);
    EXPECT_EQ(printed, (TCanvasColor{255, 76, 76, 76}));
    const TCanvasColor previewed = RenderSheet(fixture.Link, 1, 36, true)->GetPixel(10, 10);
    EXPECT_EQ(previewed, (TCanvasColor{255, 255, 0, 0}));
}

TEST(TPDFViewerReportLink, MarginsShrinkThePaintRectangleAndNothingIsPrintedOutsideIt)
{
    TPrintFixture fixture({{612, 792}});
    TPDFViewerPrinterPage& page = fixture.Link.PrinterPage();
    // One inch on every side: a 6.5 x 9 inch paint rectangle.
    page.Margins = {254, 254, 254, 254};
    page.ScaleMode = smAdjust;
    page.SetScaleFactor(100);
    page.CenterOnPageH = page.CenterOnPageV = false;
    fixture.Link.RebuildReport();
    const auto& info = fixture.Link.GetRenderInfo().Pages[0];
    EXPECT_EQ(info.ContentBounds, (TPDFPrintRect{96, 96, 720, 960}));
    // At 100 % the page would cover the whole sheet from the paint rectangle's corner; it is cut
    // at the paint rectangle.
    const auto bounds = RedBounds(*RenderSheet(fixture.Link, 1, 72));
    ASSERT_TRUE(bounds);
    EXPECT_EQ(*bounds, (std::array<int, 4>{72, 72, 540, 720}));
}

TEST(TPDFViewerReportLink, PageCountIsTheChosenPagesOrAllPages)
{
    TPDFViewerReportLink unbound(nullptr);
    EXPECT_EQ(unbound.GetPageCount(), 0);
    EXPECT_TRUE(unbound.GetRenderInfo().Pages.empty());
    // A viewer destroyed before its link leaves it without pages.
    auto* doomed = new TPDFViewer;
    TPDFViewerReportLink orphan(doomed);
    delete doomed;
    EXPECT_EQ(orphan.GetPageCount(), 0);
    EXPECT_FALSE(orphan.CanPrint());

    TPrintFixture fixture({{612, 792}, {612, 792}, {612, 792}});
    EXPECT_EQ(fixture.Link.GetPageCount(), 3);
    fixture.Link.SetPagesToPrint({3, 1});
    EXPECT_EQ(fixture.Link.GetPageCount(), 2);
    const auto& report = fixture.Link.GetRenderInfo();
    EXPECT_EQ(report.PageIndexes, (std::vector<int>{3, 1}));
    ASSERT_EQ(report.Pages.size(), 2u);
    EXPECT_EQ(report.Pages[0].FPDFPage, fixture.Viewer.Viewer().GetPage(2).FDocumentPage);
    EXPECT_EQ(report.Pages[1].FReportPageNumber, 2);
}

TEST(PDFPageNumbersToText, JoinsRunsWithHyphensAndTheRestWithCommas)
{
    const std::vector<std::pair<std::vector<int>, std::string>> cases = {
        {{1, 2, 3, 5}, "1-3,5"}, {{1, 3}, "1,3"}, {{1, 2}, "1-2"}, {{4, 3, 2}, "4-2"}, {{7}, "7"}, {{}, ""},
    };
    for (const auto& [pages, text] : cases)
        EXPECT_EQ(PDFPageNumbersToText(pages), text);
}

TEST(PDFParsePageRanges, ReadsRangesAndRejectsWhatIsNotAPageOfTheDocument)
{
    EXPECT_EQ(PDFParsePageRanges("1-3,5", 10), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(PDFParsePageRanges(" 4 - 2 , 9", 10), (std::vector<int>{4, 3, 2, 9}));
    for (const char* bad : {"", "0", "11", "1,,2", "1-", "-3", "a", "1-3;5", "99999999999999999999"})
        EXPECT_FALSE(PDFParsePageRanges(bad, 10)) << bad;
    // Repeated ranges cannot make an endless list.
    std::string many;
    for (int i = 0; i < 2000; ++i)
        many += "1-100,";
    many += "1";
    EXPECT_FALSE(PDFParsePageRanges(many, 100));
}

TEST(TPDFViewerReportLink, SendsThePrintedSheetsToThePrinterWithCopiesAndCollation)
{
    TPrintFixture fixture({{612, 792}, {792, 612}});
    fixture.Spooler.Printers = {{"office", true}};
    TPDFPrintDeviceSettings& device = fixture.Link.PrintDevice();
    device.PrinterName.clear();
    device.Copies = 3;
    device.Collate = false;
    device.DPI = 150;
    fixture.Link.Execute();
    ASSERT_EQ(fixture.Spooler.Jobs.size(), 1u);
    const TPDFPrintJob& job = fixture.Spooler.Jobs[0];
    EXPECT_EQ(job.PrinterName, "office");
    EXPECT_EQ(job.Copies, 3);
    EXPECT_FALSE(job.Collate);
    EXPECT_EQ(job.Title, "document.pdf");
    // The printer makes the copies: the file holds each sheet once, and is gone afterwards.
    EXPECT_EQ(fixture.Spooler.SubmittedPageCounts[0], 2);
    EXPECT_FALSE(std::filesystem::exists(job.FileName));

    // Even sheets only: the second.
    device.PageFilter = pfEvenPages;
    fixture.Link.Execute();
    ASSERT_EQ(fixture.Spooler.SubmittedPageCounts.size(), 2u);
    EXPECT_EQ(fixture.Spooler.SubmittedPageCounts[1], 1);
    // Sheets that the filter leaves none of are refused.
    EXPECT_THROW(fixture.Link.Execute({1}), EPDFException);
}

TEST(TPDFViewerReportLink, AFailedWriteLeavesTheFileItWouldReplaceAlone)
{
    TPrintFixture fixture({{612, 792}});
    test::TScratch scratch;
    const std::filesystem::path target = scratch / "kept.pdf";
    std::ofstream(target) << "earlier";
    fixture.Link.PrintDevice().DPI = 72;
    fixture.Link.PrintDevice().PrintToFile = true;
    fixture.Link.PrintDevice().FileName = target.string();
    // A paper no PDF page may have makes the job fail after the file was begun.
    fixture.Link.PrinterPage().Paper = {"Roll", 2159, 600000};
    EXPECT_ANY_THROW(fixture.Link.Execute());
    std::ifstream in(target);
    std::string content;
    in >> content;
    EXPECT_EQ(content, "earlier");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch / "."), {}), 1);

    fixture.Link.PrinterPage().Paper = TPDFPaper::Letter();
    fixture.Link.Execute();
    EXPECT_GT(std::filesystem::file_size(target), 1000u);
}

TEST(TPDFViewerReportLink, ADocumentThatForbidsPrintingIsRefused)
{
    const std::string locked =
        test::RunQpdf(test::TextDocument({{612, 792}}), {"--encrypt", "", "owner", "256", "--print=none", "--"});
    if (locked.empty())
        GTEST_SKIP() << "qpdf is not installed";
    TPrintFixture fixture({}, locked);
    ASSERT_TRUE(fixture.Viewer.Viewer().IsDocumentLoaded());
    test::TScratch scratch;
    const std::string target = (scratch / "out.pdf").string();
    EXPECT_THROW(fixture.Link.WritePDF(target), EPDFException);
    EXPECT_FALSE(std::filesystem::exists(target));

    QString message;
    fixture.Link.FOnError = [&message](const QString& text) { message = text; };
    fixture.Spooler.Printers = {{"office", true}};
    EXPECT_FALSE(fixture.Link.Print(false));
    EXPECT_EQ(message, "This document does not allow printing.");
    EXPECT_TRUE(fixture.Spooler.Jobs.empty());
}

TEST(TPDFComponentPrinter, NewLinksTakeTheDefaultPrintersPaperAndFitCentred)
{
    test::TRecordingSpooler spooler;
    spooler.Printers = {{"draft", false}, {"office", true}};
    spooler.Paper = TPDFPaper::A4();
    spooler.Border = {42, 42, 42, 42};
    TPDFViewer viewer;
    TPDFComponentPrinter printer(nullptr);
    printer.SetSpooler(&spooler);
    TPDFViewerReportLink* link = printer.AddLink(&viewer);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetComponent(), &viewer);
    EXPECT_EQ(link->PrinterPage().Paper, TPDFPaper::A4());
    EXPECT_EQ(link->PrinterPage().Margins, (TPDFPrinterMargins{42, 42, 42, 42}));
    EXPECT_EQ(link->PrinterPage().Orientation, poAuto);
    EXPECT_TRUE(link->GetShrinkToPageWidth());
    EXPECT_TRUE(link->PrinterPage().CenterOnPageH && link->PrinterPage().CenterOnPageV);
    EXPECT_EQ(link->PrintDevice().PrinterName, "office");
    EXPECT_EQ(printer.GetLink(&viewer), link);
}

TEST(TPDFComponentPrinter, CtrlPInTheViewerOpensThePrintDialogOfItsLink)
{
    test::TRecordingSpooler spooler;
    TTemporaryPDF file({{612, 792}});
    TPDFViewer viewer;
    viewer.LoadFromFile(file.Path());
    QString shown;
    {
        TPDFComponentPrinter printer(nullptr);
        printer.SetSpooler(&spooler);
        printer.ConnectViewer(&viewer);
        // Closes the dialog once it runs; looks again a few times while it is being shown.
        QTimer closer;
        int tries = 0;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets())
                if (auto* dialog = dynamic_cast<TPDFPrintDialog*>(widget); dialog && dialog->isVisible()) {
                    shown = dialog->windowTitle();
                    dialog->reject();
                }
            if (++tries > 500)
                closer.stop();
        });
        closer.start(10);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_P, Qt::ControlModifier);
        QApplication::sendEvent(&viewer, &press);
        EXPECT_TRUE(press.isAccepted());
        EXPECT_EQ(shown, "Print");
        ASSERT_EQ(printer.GetLinks().size(), 1u);
        EXPECT_EQ(printer.GetLinks()[0]->GetComponent(), &viewer);
    }
    // The printer is gone: the viewer no longer calls it.
    EXPECT_FALSE(viewer.FOnPrintRequest);
}

} // namespace
} // namespace quillan
