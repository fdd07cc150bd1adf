/*
 * Drives the print dialog's widgets from code and checks what reaches the link, the preview and
 * the recording spooler. Each test builds a fixture with a document open in a viewer, sets up link
 * or spooler values that the dialog should start from, and then creates the dialog on that link. A
 * widget change goes to the link's settings, the report is rebuilt and the preview shows it.
 * PrintNow() then hands a job to the spooler or writes a PDF, or returns false.
 */
#include "PDFPrintTesting.h"

#include "pdf/common/PDFExceptions.h"
#include "pdf/document/PDFDocument.h"
#include "printing/PDFViewerPrintDialog.h"
#include "printing/PDFViewerPrintLink.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerTesting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <fstream>

namespace quillan {
namespace {

// Member order matters: Link is built from the viewer's address and also holds the spooler's, so
// it is declared last and destroyed first. Each page is 612 x 792 points, which is Letter.
struct TDialogFixture {
    explicit TDialogFixture(int pages)
        : File(std::vector<std::pair<int, int>>(static_cast<size_t>(pages), {612, 792})), Link(&Viewer)
    {
        Viewer.resize(800, 600);
        Viewer.LoadFromFile(File.Path());
        Link.SetSpooler(&Spooler);
        Link.SetUnitsPerInch(96);
        // At 72 dpi a Letter sheet is just 612 x 792 pixels, which keeps the printed output small.
        Link.PrintDevice().DPI = 72;
    }
    test::TTemporaryPDF File;
    TPDFViewer Viewer;
    test::TRecordingSpooler Spooler;
    TPDFViewerReportLink Link;
};

TEST(TPDFPrintDialog, CarriesTheCaptionsOfItsSettings)
{
    TDialogFixture fixture(1);
    TPDFPrintDialog dialog(fixture.Link);
    EXPECT_EQ(dialog.size(), QSize(1000, 650));
    QStringList captions;
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        captions << button->text();
    for (const QGroupBox* group : dialog.findChildren<QGroupBox*>())
        captions << group->title();
    // The list is searched for whole strings, so the mnemonic ampersands and the spaces around "
    // Orientation " have to match exactly.
    for (const char* caption : {"&Adjust To:", "&Fit to Page Width", "Hori&zontally", "&Vertically", "Print as Image",
                                "Au&to", "P&ortrait", "&Landscape", "Cancel", "Placement and &Scaling",
                                "Center on page", " Orientation ", "Preview"})
        EXPECT_TRUE(captions.contains(caption)) << caption;
    EXPECT_EQ(dialog.ScaleEdit()->minimum(), 10);
    EXPECT_EQ(dialog.ScaleEdit()->maximum(), 500);
    // Fitting is the default, so the percentage waits for "Adjust To".
    EXPECT_TRUE(dialog.FitButton()->isChecked());
    EXPECT_FALSE(dialog.ScaleEdit()->isEnabled());
    dialog.AdjustButton()->setChecked(true);
    dialog.ScaleEdit()->setValue(50);
    EXPECT_TRUE(dialog.ScaleEdit()->isEnabled());
    EXPECT_EQ(fixture.Link.PrinterPage().ScaleMode, smAdjust);
    EXPECT_EQ(fixture.Link.PrinterPage().GetScaleFactor(), 50);
    EXPECT_FALSE(fixture.Link.GetShrinkToPageWidth());
}

TEST(TPDFPrintDialog, TheCurrentPageOptionPrintsOneSheetWithThatPage)
{
    TDialogFixture fixture(10);
    // The viewer counts pages from 0 and the link from 1, so index 6 here is page 7 in
    // GetPagesToPrint().
    fixture.Viewer.Viewer().SetCurrentPageIndex(6);
    TPDFPrintDialog dialog(fixture.Link);
    dialog.CurrentPageButton()->setChecked(true);
    EXPECT_EQ(fixture.Link.GetPagesToPrint(), std::vector<int>{7});
    ASSERT_EQ(fixture.Link.GetRenderInfo().Pages.size(), 1u);
    EXPECT_EQ(fixture.Link.GetRenderInfo().Pages[0].FPDFPage, fixture.Viewer.Viewer().GetPage(6).FDocumentPage);
    EXPECT_EQ(dialog.Preview()->GetSheetCount(), 1);
    EXPECT_FALSE(dialog.Preview()->GetImage().isNull());

    test::TScratch scratch;
    const std::string target = (scratch / "current.pdf").string();
    // The last entry of the printer list prints to a file, so counting from the end finds it
    // whatever printers come before it.
    dialog.PrinterBox()->setCurrentIndex(dialog.PrinterBox()->count() - 1);
    dialog.FileEdit()->setText(QString::fromStdString(target));
    ASSERT_TRUE(dialog.PrintNow());
    TPDFDocument printed;
    printed.LoadFromFile(target);
    EXPECT_EQ(printed.GetPageCount(), 1);

    // All pages again.
    dialog.AllPagesButton()->setChecked(true);
    // An empty list stands for the whole document, which is why the preview is back to ten sheets.
    EXPECT_TRUE(fixture.Link.GetPagesToPrint().empty());
    EXPECT_EQ(dialog.Preview()->GetSheetCount(), 10);
}

TEST(TPDFPrintDialog, AnInvalidRangeKeepsTheLastValidPages)
{
    TDialogFixture fixture(10);
    TPDFPrintDialog dialog(fixture.Link);
    QString message;
    dialog.FOnMessage = [&message](const QString& text) { message = text; };
    // Setting the pages from code also writes the edit's text and selects the pages button; the
    // four pages become "1-3,5".
    dialog.SetPageRanges({1, 2, 3, 5});
    EXPECT_EQ(dialog.RangesEdit()->text(), "1-3,5");
    EXPECT_TRUE(dialog.PagesButton()->isChecked());
    EXPECT_EQ(fixture.Link.GetPagesToPrint(), (std::vector<int>{1, 2, 3, 5}));
    EXPECT_EQ(dialog.Preview()->GetSheetCount(), 4);

    // One text is not a number, one runs past the tenth page and one names no page; after each the
    // link must still hold 1, 2, 3 and 5.
    for (const char* bad : {"abc", "2-40", ""}) {
        dialog.RangesEdit()->setText(bad);
        EXPECT_FALSE(dialog.ApplyPageRanges()) << bad;
        EXPECT_EQ(fixture.Link.GetPagesToPrint(), (std::vector<int>{1, 2, 3, 5})) << bad;
    }
    // OK refuses the text and prints nothing.
    fixture.Spooler.Printers = {{"office", true}};
    dialog.PrinterBox()->setCurrentIndex(0);
    // The edit still holds the empty text from the loop's last round, so printing stops at the
    // ranges, and the message names the document's own page limits.
    EXPECT_FALSE(dialog.PrintNow());
    EXPECT_TRUE(message.contains("between 1 and 10"));
    EXPECT_TRUE(fixture.Spooler.Jobs.empty());
}

TEST(TPDFPrintDialog, OrientationAndCentringGoToTheLinkAndTheReport)
{
    TDialogFixture fixture(3);
    TPDFPrintDialog dialog(fixture.Link);
    // A square preview favours neither orientation, so an image wider than high can only get its
    // shape from the sheet.
    dialog.Preview()->resize(400, 400);
    // Sheet 2 is chosen before the orientation changes, so a rebuild that jumped back to the first
    // sheet would show.
    dialog.Preview()->SetSheet(2);
    dialog.LandscapeButton()->setChecked(true);
    EXPECT_EQ(fixture.Link.PrinterPage().Orientation, poLandscape);
    EXPECT_TRUE(fixture.Link.GetRenderInfo().Pages[0].IsLandscape());
    // The preview keeps its sheet, now drawn landscape.
    EXPECT_EQ(dialog.Preview()->GetSheet(), 2);
    const QImage& image = dialog.Preview()->GetImage();
    EXPECT_GT(image.width(), image.height());

    dialog.CenterHorizontallyBox()->setChecked(false);
    EXPECT_FALSE(fixture.Link.PrinterPage().CenterOnPageH);
    EXPECT_TRUE(fixture.Link.PrinterPage().CenterOnPageV);
    dialog.PrintAsImageBox()->setChecked(true);
    EXPECT_TRUE(fixture.Link.PrinterPage().GetPrintAsImage());
}

TEST(TPDFPrintDialog, ChoosingAPrinterTakesItsPaper)
{
    TDialogFixture fixture(1);
    fixture.Spooler.Printers = {{"draft", false}, {"office", true}};
    fixture.Spooler.Paper = TPDFPaper::A4();
    // Starts with a paper other than the spooler's A4, so the later switch to A4 is visible.
    fixture.Link.PrinterPage().Paper = TPDFPaper::Letter();
    TPDFPrintDialog dialog(fixture.Link);
    EXPECT_EQ(dialog.PrinterBox()->currentText(), "office");
    // The dialog opened on the default printer at index 1; Qt signals only a real change of index,
    // so moving to 0 is what brings in the paper.
    dialog.PrinterBox()->setCurrentIndex(0);
    EXPECT_EQ(fixture.Link.PrinterPage().Paper, TPDFPaper::A4());
    EXPECT_EQ(dialog.PaperBox()->currentText(), "A4");
    ASSERT_TRUE(dialog.PrintNow());
    ASSERT_EQ(fixture.Spooler.Jobs.size(), 1u);
    EXPECT_EQ(fixture.Spooler.Jobs[0].PrinterName, "draft");
}

} // namespace
} // namespace quillan

namespace quillan {
namespace {

TEST(TPDFPrintDialog, PrintingToAFileAsksBeforeReplacingOneAndNeverReplacesTheDocument)
{
    TDialogFixture fixture(2);
    TPDFPrintDialog dialog(fixture.Link);
    QStringList messages;
    QStringList questions;
    bool answer = false;
    dialog.FOnMessage = [&](const QString& text) { messages << text; };
    // The answer is captured by reference, so setting it later changes the reply without
    // installing a new handler.
    dialog.FOnConfirm = [&](const QString& text) {
        questions << text;
        return answer;
    };
    dialog.PrinterBox()->setCurrentIndex(dialog.PrinterBox()->count() - 1);
    test::TScratch scratch;
    const std::filesystem::path kept = scratch / "kept.pdf";
    // The temporary stream closes at the end of this statement, so all 7 bytes of "earlier" are on
    // disk before the file is used.
    std::ofstream(kept) << "earlier";
    // Owner-only access usually differs from what a newly created file gets, so lost permissions
    // would be noticed.
    std::filesystem::permissions(kept, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // Refused, asked and declined, asked and agreed.
    dialog.FileEdit()->setText(QString::fromStdString(kept.string()));
    EXPECT_FALSE(dialog.PrintNow());
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QString::fromStdString(kept.string())));
    EXPECT_EQ(std::filesystem::file_size(kept), 7u);
    answer = true;
    EXPECT_TRUE(dialog.PrintNow());
    EXPECT_GT(std::filesystem::file_size(kept), 1000u);
    EXPECT_EQ(std::filesystem::status(kept).permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
        << "the replaced file's permissions are kept";

    // A new file is not asked about.
    dialog.FileEdit()->setText(QString::fromStdString((scratch / "new.pdf").string()));
    EXPECT_TRUE(dialog.PrintNow());
    // Still the two questions about kept.pdf, one declined and one agreed.
    EXPECT_EQ(questions.size(), 2);

    // The open document, also through a link, and a device are refused without a question.
    const std::filesystem::path link = scratch / "link.pdf";
    std::filesystem::create_symlink(fixture.File.Path(), link);
    const std::uintmax_t size = std::filesystem::file_size(fixture.File.Path());
    for (const std::string name : {fixture.File.Path(), link.string(), std::string("/dev/null")}) {
        // Messages are counted afresh for each name, while the questions keep their total of 2 to
        // show that none was added.
        messages.clear();
        dialog.FileEdit()->setText(QString::fromStdString(name));
        EXPECT_FALSE(dialog.PrintNow()) << name;
        EXPECT_EQ(messages.size(), 1) << name;
        EXPECT_EQ(questions.size(), 2) << name;
    }
    EXPECT_EQ(std::filesystem::file_size(fixture.File.Path()), size);
    // Replacing the target by renaming a new file over it would have left a regular file here.
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

    // The link refuses the document too when it prints without the dialog.
    fixture.Link.PrintDevice().PrintToFile = true;
    fixture.Link.PrintDevice().FileName = link.string();
    EXPECT_THROW(fixture.Link.Execute(), EPDFException);
    EXPECT_EQ(std::filesystem::file_size(fixture.File.Path()), size);
}

} // namespace
} // namespace quillan
