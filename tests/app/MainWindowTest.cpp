/*
 * Drives a TForm2 without user interaction and checks what ends up in its widgets, its history
 * file and the recorded dialog calls. The fixture replaces the form's dialog hooks with lambdas,
 * so a test first sets ChosenFile or TypedNumber and then calls the click handler directly. Show()
 * passes the command line and a temporary folder to FormShow, which reads lospdf.txt there or
 * creates it. A test that needs a prepared history must therefore write it before Show(). History
 * contents are compared as raw bytes, so line ends, encoding and the UTF-8 mark all count.
 */
#include "app/HistoryListDelegate.h"
#include "app/QuillanColors.h"
#include "app/Unit2.h"
#include "printing/PDFComponentPrinter.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerFileName.h"
#include "viewer/PDFViewerNavigationPane.h"
#include "viewer/PDFViewerTesting.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QShortcut>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>

namespace quillan {
namespace {

using test::TTemporaryPDF;

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // The marker text keeps a missing file apart from an empty one: without it,
    // FirstStartCreatesAnEmptyHistoryFile would pass even if no file had been created.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& path, const QByteArray& data)
{
    QFile file(path);
    // A failed ASSERT leaves just this helper, which is why it returns void; the calling test is
    // marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

// The main window with its dialogs replaced by recorders, its history in a private folder.
class TMainWindowTest : public testing::Test {
protected:
    TMainWindowTest() : Form(TQuillanSettings::Defaults())
    {
        // The hooks read the members when they are called, not when they are set, so a test can
        // change the answer between two clicks. Setting them in the constructor body matters too:
        // the strings and lists they reach through this are declared after Form but exist by now.
        Form.FChooseFile = [this] { return ChosenFile; };
        Form.FAskNumber = [this] { return TypedNumber; };
        Form.FShowInformation = [this](const QString& text) { Information.append(text); };
        Form.FShowError = [this](const QString& text) { Errors.append(text); };
        Form.FOpenUrl = [this](const QUrl& url) { OpenedUrls.append(url); };
        Form.FShowAboutWindow = [this] { ++AboutWindows; };
    }

    QString HistoryPath() const { return QDir(Folder.path()).filePath("lospdf.txt"); }
    // The second argument becomes RaizExe and is where the history file is looked for, so
    // HistoryPath() has to build on the same Folder.
    void Show(const QStringList& arguments = {}) { Form.FormShow(arguments, Folder.path(), Folder.filePath("data")); }
    static QString Path(const TTemporaryPDF& file) { return QString::fromStdString(file.Path()); }

    // Declared before Form and so destroyed after it: the folder still exists while the form is
    // being torn down.
    QTemporaryDir Folder;
    TForm2 Form;
    QString ChosenFile;
    QString TypedNumber;
    QStringList Information;
    QStringList Errors;
    QList<QUrl> OpenedUrls;
    int AboutWindows = 0;
};

TEST_F(TMainWindowTest, TheToolBarHasItsButtonsInOrderWithTheirCaptionsAndHeights)
{
    // Captions are compared exactly, including the space at the end of the last one. Heights
    // differ from button to button, while the width is the same 65 for each.
    const std::vector<std::pair<QToolButton*, std::pair<const char*, int>>> expected{
        {Form.Buttonpdfhistoricos, {"pdf historicos", 48}}, {Form.Buttonabrirpdf, {"abrir otro pdf", 60}},
        {Form.Buttonacercar, {"zoom in", 45}},              {Form.Buttonalejar, {"zoom out", 39}},
        {Form.Buttonalinear, {"alinear pdf", 39}},          {Form.Buttonimprimirpdf, {"imprimir pdf", 74}},
        {Form.ButtonConfirmarlas, {"enviar por whatsapp ", 90}}};
    for (const auto& [button, caption] : expected) {
        EXPECT_EQ(button->text(), QString::fromUtf8(caption.first));
        EXPECT_EQ(button->height(), caption.second) << caption.first;
        EXPECT_EQ(button->width(), 65);
        EXPECT_TRUE(button->autoRaise());
    }
    EXPECT_EQ(Form.Panel1->width(), 73);
    EXPECT_EQ(Form.Panel1->palette().color(QPalette::Window), CreamColor);
    EXPECT_EQ(Form.HistoryPanelWidth(), 0);
    EXPECT_TRUE(Form.windowTitle().contains("licencia de uso free"));

    // The window carries one link from the start: Letter paper, fitted to the page width.
    ASSERT_EQ(Form.ComponentPrinter1->GetLinks().size(), 1u);
    // Index 0 is valid here because the ASSERT_EQ before it ends the test on any other number of
    // links.
    const TPDFViewerReportLink& link = *Form.ComponentPrinter1->GetLinks()[0];
    EXPECT_EQ(link.PrinterPage().Paper.Name, "Letter");
    EXPECT_TRUE(link.GetShrinkToPageWidth());
}

TEST_F(TMainWindowTest, FirstStartCreatesAnEmptyHistoryFile)
{
    Show();
    EXPECT_EQ(ReadAll(HistoryPath()), QByteArray());
    EXPECT_EQ(Form.Listpdf->count(), 0);
    EXPECT_EQ(Form.RaizExe, Folder.path());
    EXPECT_TRUE(Errors.isEmpty());
}

TEST_F(TMainWindowTest, TheCommandLinePathIsOpenedAndAddedOnce)
{
    TTemporaryPDF file({{612, 792}, {612, 792}});
    // The first argument alone counts: ignored.pdf is never created, yet it causes neither a
    // history line nor a change of the page count.
    Show({Path(file), "ignored.pdf"});
    EXPECT_EQ(Form.PDFViewer1->Viewer().GetPageCount(), 2);
    EXPECT_EQ(Form.archivoaleer, Path(file));
    EXPECT_EQ(ReadAll(HistoryPath()), (Path(file) + "\r\n").toUtf8());

    // Already listed (written here with LF ends): loaded, and the file is not rewritten.
    const QByteArray listed = ("/other.pdf\n" + Path(file).toUpper() + "\n").toUtf8();
    WriteAll(HistoryPath(), listed);
    // A second window is needed because the file was changed behind the first one, which has
    // already been through FormShow. The listed path is in upper case, so finding it again means
    // comparing without regard to letter case; a missed match would append a line and change the
    // bytes.
    TForm2 again(TQuillanSettings::Defaults());
    again.FormShow({Path(file)}, Folder.path(), Folder.filePath("data"));
    EXPECT_EQ(again.PDFViewer1->Viewer().GetPageCount(), 2);
    EXPECT_EQ(ReadAll(HistoryPath()), listed);
}

TEST_F(TMainWindowTest, AFileChosenTwiceInOtherLetterCaseIsListedOnce)
{
    TTemporaryPDF file({{612, 792}});
    Show();
    const QString lower = QFileInfo(Path(file)).dir().filePath("doc.pdf");
    const QString upper = QFileInfo(Path(file)).dir().filePath("DOC.pdf");
    // On a case-sensitive file system this gives two separate files, and both can be loaded. The
    // history still treats them as one entry.
    QFile::copy(Path(file), lower);
    QFile::copy(Path(file), upper);
    for (const QString& path : {lower, upper}) {
        ChosenFile = path;
        Form.Button1Click();
    }
    // The list keeps the spelling that came first, while archivoaleer follows the file opened
    // last.
    EXPECT_EQ(Form.HistoryEntries(), QStringList{lower});
    EXPECT_EQ(Form.archivoaleer, upper);
}

TEST_F(TMainWindowTest, AFileThatFailsToLoadIsShownAndNotAdded)
{
    TTemporaryPDF good({{612, 792}});
    Show();
    ChosenFile = Path(good);
    Form.Button1Click();
    ChosenFile = Folder.filePath("broken.pdf");
    WriteAll(ChosenFile, "not a pdf at all");
    Form.Button1Click();
    EXPECT_EQ(Errors.size(), 1);
    // Adding to the history depends on a successful load. After the failure both the list and
    // archivoaleer still name the good file, not broken.pdf.
    EXPECT_EQ(Form.HistoryEntries(), QStringList{Path(good)});
    EXPECT_EQ(Form.archivoaleer, Path(good));

    ChosenFile.clear(); // the dialog cancelled: nothing happens
    Form.Button1Click();
    EXPECT_EQ(Errors.size(), 1);
}

TEST_F(TMainWindowTest, AUtf8HistoryStaysUtf8WithItsMarkAfterAnAddition)
{
    // EF BB BF is the UTF-8 byte order mark and C3 B1 is the letter ñ. A hex escape in C++ runs on
    // until the first character that is no hex digit, so the "/" and "o" that follow are harmless,
    // whereas a letter from a to f would be swallowed.
    WriteAll(HistoryPath(), "\xEF\xBB\xBF/docs/a\xC3\xB1o.pdf\r\n");
    TTemporaryPDF file({{612, 792}});
    Show({Path(file)});
    // The mark must stand once, at the very start, with the new line appended in the same encoding
    // and with the same CR LF end.
    EXPECT_EQ(ReadAll(HistoryPath()), "\xEF\xBB\xBF/docs/a\xC3\xB1o.pdf\r\n" + Path(file).toUtf8() + "\r\n");
}

TEST_F(TMainWindowTest, AnUnwritableHistoryIsReportedOnceAndTheProgramGoesOn)
{
    // Opening a folder for writing fails even for root, so this works where a read-only file would
    // not.
    QDir().mkpath(HistoryPath()); // a folder where the file should be
    TTemporaryPDF first({{612, 792}});
    TTemporaryPDF second({{612, 792}});
    Show({Path(first)});
    ChosenFile = Path(second);
    Form.Button1Click();
    // Two files are added and neither can reach the disk, but one message is enough. Both entries
    // must still be in the list.
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Form.HistoryEntries(), (QStringList{Path(first), Path(second)}));
    EXPECT_EQ(Form.PDFViewer1->Viewer().GetPageCount(), 1);
}

TEST_F(TMainWindowTest, AHistoryLinkedToAPipeIsSaidOnceAndTheHistoryKeptInMemory)
{
    const QString fifo = Folder.filePath("pipe");
    // Opening a pipe that nobody holds at the other end can block, so a form that opened the
    // history without checking its kind could hang here instead of failing an expectation.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(fifo, HistoryPath()));
    TTemporaryPDF first({{612, 792}});
    TTemporaryPDF second({{612, 792}});
    Show({Path(first)});
    ChosenFile = Path(second);
    Form.Button1Click();
    EXPECT_EQ(Errors.size(), 1);
    EXPECT_EQ(Form.HistoryEntries(), (QStringList{Path(first), Path(second)}));
    struct stat status {};
    // lstat looks at the link itself and stat follows it. Together they show that neither the link
    // nor the pipe was replaced by an ordinary file when the history was saved.
    ASSERT_EQ(lstat(QFile::encodeName(HistoryPath()).constData(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(stat(QFile::encodeName(fifo).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
}

TEST_F(TMainWindowTest, AFileNameThatIsNotUtf8OpensAndIsListedAsItsBytes)
{
    TTemporaryPDF file({{612, 792}, {612, 792}});
    // F1 is ñ in Latin-1. In UTF-8 it would have to be followed by continuation bytes, and "o" is
    // none, so the name cannot be decoded as UTF-8.
    const QByteArray name = QFile::encodeName(Folder.path()) + "/informe a\xF1o.pdf";
    // Renamed with the C function because it takes the bytes as they are, without a detour through
    // QString.
    ASSERT_EQ(::rename(file.Path().c_str(), name.constData()), 0);
    // PDFViewerDecodeFileName makes a QString from which the form can get back the original bytes,
    // both to open the file and to write its history line.
    Show({PDFViewerDecodeFileName(name)});
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join('\n').toStdString();
    EXPECT_EQ(Form.PDFViewer1->Viewer().GetPageCount(), 2);
    // The line holds the same bytes as the name on disk; a replacement character or a conversion
    // to C3 B1 would break the match and the entry could not be opened later.
    EXPECT_EQ(ReadAll(HistoryPath()), name + "\r\n");
    ::rename(name.constData(), file.Path().c_str());
}

TEST_F(TMainWindowTest, ADoubleClickOnAHistoryRowOpensItAndClosesThePanel)
{
    TTemporaryPDF file({{612, 792}, {612, 792}, {612, 792}});
    WriteAll(HistoryPath(), ("/gone.pdf\r\n" + Path(file) + "\r\n").toUtf8());
    Show();
    Form.ButtonpdfhistoricosClick();
    EXPECT_EQ(Form.HistoryPanelWidth(), 400);
    Form.ListpdfDblClick(); // no row selected: nothing is loaded
    // The panel closes on a double click even when there was nothing to load.
    EXPECT_EQ(Form.HistoryPanelWidth(), 0);
    EXPECT_EQ(Form.PDFViewer1->Viewer().GetPageCount(), 0);

    // Row numbers follow the lines of the file from zero: row 0 is /gone.pdf, row 1 the real
    // document.
    Form.Listpdf->setCurrentRow(1);
    Form.ListpdfDblClick();
    EXPECT_EQ(Form.PDFViewer1->Viewer().GetPageCount(), 3);
    EXPECT_EQ(Form.archivoaleer, Path(file));
    // Opening an entry that is already listed neither moves nor repeats it, and the missing
    // /gone.pdf is not dropped from the file.
    EXPECT_EQ(ReadAll(HistoryPath()), ("/gone.pdf\r\n" + Path(file) + "\r\n").toUtf8());
}

TEST_F(TMainWindowTest, RelativePathsAreLoadedAndKeptAsFullCleanPaths)
{
    TTemporaryPDF first({{612, 792}});
    TTemporaryPDF second({{612, 792}});
    const QFileInfo firstFile(Path(first)), secondFile(Path(second));
    // The current folder belongs to the whole process, so it has to be put back for the tests that
    // run after this one.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(firstFile.absolutePath()));
    // As `cd folder && quillan a.pdf` starts it, and a dialog answer with a detour in it.
    Show({firstFile.fileName()});
    ChosenFile = QDir(firstFile.absolutePath()).relativeFilePath(secondFile.absolutePath() + "/../" +
                                                                 secondFile.dir().dirName() + "/" + secondFile.fileName());
    Form.Button1Click();
    QDir::setCurrent(before);
    EXPECT_EQ(Form.PDFViewer1->Viewer().GetPageCount(), 1);
    // Checked after the current folder has been restored: a path kept in relative form would no
    // longer lead to the file.
    EXPECT_EQ(Form.archivoaleer, secondFile.absoluteFilePath());
    EXPECT_EQ(Form.HistoryEntries(), (QStringList{firstFile.absoluteFilePath(), secondFile.absoluteFilePath()}));
    EXPECT_EQ(ReadAll(HistoryPath()),
              (firstFile.absoluteFilePath() + "\r\n" + secondFile.absoluteFilePath() + "\r\n").toUtf8());
}

TEST_F(TMainWindowTest, TheOpenDialogStartsInTheDocumentsFolderAndTheHistoryButtonToggles)
{
    // With no document opened yet, the dialog falls back on the home folder.
    EXPECT_EQ(Form.OpenDialogFolder(), QDir::homePath());
    TTemporaryPDF file({{612, 792}});
    Show();
    ChosenFile = Path(file);
    Form.Button1Click();
    EXPECT_EQ(Form.OpenDialogFolder(), QFileInfo(Path(file)).absolutePath());
    // A file that fails to load leaves no document: the dialog starts where it was chosen.
    QTemporaryDir other;
    const QString broken = QDir(other.path()).filePath("broken.pdf");
    WriteAll(broken, "not a PDF");
    ChosenFile = broken;
    Form.Button1Click();
    // An ASSERT, because the next expectation has meaning just when the earlier document is gone;
    // with it still loaded, its own folder would be the one to start in.
    ASSERT_FALSE(Form.PDFViewer1->Viewer().IsDocumentLoaded());
    EXPECT_EQ(Form.OpenDialogFolder(), QFileInfo(other.path()).absoluteFilePath());

    Form.ButtonpdfhistoricosClick();
    EXPECT_EQ(Form.HistoryPanelWidth(), 400);
    Form.ButtonpdfhistoricosClick();
    EXPECT_EQ(Form.HistoryPanelWidth(), 0);
}

TEST_F(TMainWindowTest, F9ShowsAndHidesTheNavigationPaneWithTheDocumentsPages)
{
    TTemporaryPDF file({{612, 792}, {612, 792}, {612, 792}});
    Show({Path(file)});
    // isHidden() tells the pane's own state, whereas isVisible() would also depend on the window
    // being on screen.
    EXPECT_TRUE(Form.NavigationPane->isHidden()) << "off by default";
    bool hasF9 = false;
    // This loop proves that the key is bound to something. The effect is tested by calling
    // ToggleNavigationPane() directly, so no key event is sent.
    for (const QShortcut* shortcut : Form.findChildren<QShortcut*>())
        hasF9 = hasF9 || shortcut->key() == QKeySequence(Qt::Key_F9);
    EXPECT_TRUE(hasF9);
    Form.ToggleNavigationPane();
    EXPECT_FALSE(Form.NavigationPane->isHidden());
    EXPECT_EQ(Form.NavigationPane->GetThumbnailList()->model()->rowCount(), 3);
    Form.ToggleNavigationPane();
    EXPECT_TRUE(Form.NavigationPane->isHidden());
}

TEST_F(TMainWindowTest, TheZoomButtonsStepAndFitWholePages)
{
    TTemporaryPDF file({{612, 792}});
    Show({Path(file)});
    TPDFCustomViewer& viewer = Form.PDFViewer1->Viewer();
    // The starting zoom is remembered rather than written as a number, so the test holds for any
    // default: one step in and one step out must meet at the same value.
    const int zoom = viewer.GetZoomFactor();
    Form.ButtonacercarClick();
    EXPECT_GT(viewer.GetZoomFactor(), zoom);
    Form.ButtonalejarClick();
    EXPECT_EQ(viewer.GetZoomFactor(), zoom);
    Form.ButtonalinearClick();
    EXPECT_EQ(viewer.GetZoomMode(), pzmPages);
}

TEST(HistoryRowColor, EvenRowsAreCreamOddRowsTheWindowColourTheSelectionGreyBlue)
{
    const QColor window(Qt::white);
    EXPECT_EQ(HistoryRowColor(0, false, window), QColor(255, 251, 223));
    // Odd rows take the colour passed in, so they follow the palette of the window. Selection wins
    // over both, as the checks with rows 1 and 2 show.
    EXPECT_EQ(HistoryRowColor(1, false, window), window);
    EXPECT_EQ(HistoryRowColor(2, false, window), QColor(255, 251, 223));
    EXPECT_EQ(HistoryRowColor(1, true, window), QColor(202, 218, 223));
    EXPECT_EQ(HistoryRowColor(2, true, window), QColor(202, 218, 223));
}

TEST_F(TMainWindowTest, ShareCopiesThePathAndOpensTheLinkForTheNumberTyped)
{
    // Some text has to be there first, or an untouched clipboard would look the same as one that
    // was emptied.
    QGuiApplication::clipboard()->setText("earlier text");
    TypedNumber = "54 351 000 0000";
    Form.ButtonConfirmarlasClick();
    // Before any file the clipboard receives the empty text.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
    ASSERT_EQ(OpenedUrls.size(), 1);
    // The number is passed on as typed, with its spaces kept and encoded as %20, not stripped.
    EXPECT_EQ(OpenedUrls[0].toString(QUrl::FullyEncoded), "whatsapp://send?I=es&phone=54%20351%20000%200000");
    ASSERT_EQ(Information.size(), 1);
    EXPECT_EQ(Information[0].split('\n').size(), 3);

    TTemporaryPDF file({{612, 792}});
    Show({Path(file)});
    TypedNumber = "12"; // a second share carries only the second number
    Form.ButtonConfirmarlasClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), Path(file));
    EXPECT_EQ(OpenedUrls[1].toString(QUrl::FullyEncoded), "whatsapp://send?I=es&phone=12");

    TypedNumber.clear(); // cancelled: the message, the copy and the link still follow
    Form.ButtonConfirmarlasClick();
    EXPECT_EQ(Information.size(), 3);
    EXPECT_EQ(OpenedUrls[2].toString(QUrl::FullyEncoded), "whatsapp://send?I=es&phone=");
}

TEST_F(TMainWindowTest, WhatIsTypedCanOnlyEverBeThePhoneValue)
{
    // Each special character here would change an unescaped link: "&" would start a third query
    // item, "#" a fragment, and %41 would turn into "A".
    TypedNumber = "1&text=hola#x/../?%41\"";
    Form.ButtonConfirmarlasClick();
    ASSERT_EQ(OpenedUrls.size(), 1);
    const QUrl& url = OpenedUrls[0];
    EXPECT_EQ(url.scheme(), "whatsapp");
    EXPECT_EQ(url.host(), "send");
    EXPECT_FALSE(url.hasFragment());
    const QUrlQuery query(url);
    EXPECT_EQ(query.queryItems().size(), 2);
    // Decoding must give back exactly what was typed, which shows that "%" itself was escaped as
    // well.
    EXPECT_EQ(query.queryItemValue("phone", QUrl::FullyDecoded), TypedNumber);
}

TEST_F(TMainWindowTest, EscapeWhereverTheFocusIsClosesTheWindowAndShowsTheAboutWindow)
{
    Form.show();
    QKeyEvent other(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a");
    // A different key goes first, to show that the window does not close on just any key.
    // sendEvent delivers at once, so the result can be checked without running the event loop.
    QCoreApplication::sendEvent(Form.PDFViewer1, &other);
    EXPECT_TRUE(Form.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the viewer, not to the form: the form has to notice Escape although a child widget
    // receives it.
    QCoreApplication::sendEvent(Form.PDFViewer1, &escape);
    EXPECT_FALSE(Form.isVisible());
    EXPECT_EQ(AboutWindows, 1);
}

} // namespace
} // namespace quillan
