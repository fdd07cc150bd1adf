/*
 * Runs whole main windows against real PDF files and checks that reading state, reloads,
 * presentation and drops behave as a reader would see them. The windows of one test share a state
 * file in a temporary folder, so destroying one and making another plays the part of a new
 * session. Documents are opened through the file dialog hook and the click handler, and keys and
 * mouse events are sent straight to the widgets. Changes on disk are noticed while the event loop
 * runs, so tests that wait for a reload go through WaitFor().
 */
#include "app/ReadingBar.h"
#include "app/ReadingController.h"
#include "app/Unit2.h"
#include "support/PDFQpdf.h"
#include "support/PDFTestFile.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerTesting.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quillan {
namespace {

void WriteAll(const QString& path, const std::string& data)
{
    // Replaced by renaming, as editors and TeX save.
    const QString temporary = path + ".part";
    QFile file(temporary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data.data(), static_cast<qint64>(data.size()));
    // Closed before the rename, so that the buffered data is complete in the file when it appears
    // under its final name.
    file.close();
    // QFile::rename does not overwrite, so the old file must go first. For a moment there is no
    // file under this name, and a window following it has to cope with that.
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(temporary, path));
}

// A document of one Letter page with an information dictionary naming it.
std::string TitledDocument(const std::string& title)
{
    test::TPDFTestFile file;
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    // The title goes unescaped into a PDF literal string, so it must not contain a backslash or
    // unbalanced parentheses.
    file.AddObject(4, "<< /Title (" + title + ") >>");
    // Size is one more than the highest object number: objects 1 to 4 plus entry 0, which heads
    // the free list.
    file.AddXrefTable("/Size 5 /Root 1 0 R /Info 4 0 R");
    return file.Data();
}

// Runs the event loop until the condition holds or the time is up.
bool WaitFor(const std::function<bool()>& condition, int milliseconds = 4000)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before the first round, so a state that already holds costs no
    // waiting. The 20 limits one round of events in milliseconds, not the total.
    while (!condition() && clock.elapsed() < milliseconds)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, because the last round of events may have made it true just as the time ran
    // out.
    return condition();
}

// Main windows that keep their reading state in a private folder, as one user's sessions.
class TReadingWindowTest : public testing::Test {
protected:
    std::unique_ptr<TForm2> NewWindow()
    {
        TQuillanSettings settings = TQuillanSettings::Defaults();
        // The "state" folder does not exist at first; saving has to create it.
        settings.ReadingStateFile = Folder.filePath("state/places.json");
        auto form = std::make_unique<TForm2>(settings);
        form->FShowError = [this](const QString& text) { Errors.append(text); };
        form->FShowAboutWindow = [this] { ++AboutWindows; };
        // The answer is the user password that the encrypted test files are made with. The counter
        // shows whether the reader was asked again.
        form->Reading->FAskPassword = [this](std::string& password) {
            ++PasswordPrompts;
            password = "user";
            return true;
        };
        // The same size for each window, because positions saved in one are compared with those in
        // the next and depend on the visible area.
        form->resize(1051, 580);
        form->FormShow({}, Folder.path(), Folder.filePath("data"));
        return form;
    }
    QString File(const char* name) const { return Folder.filePath(name); }
    static TPDFCustomViewer& Viewer(TForm2& form) { return form.PDFViewer1->Viewer(); }
    static void Open(TForm2& form, const QString& path)
    {
        // Captured by value: the hook stays in the form after this function has returned.
        form.FChooseFile = [path] { return path; };
        form.Button1Click();
    }

    QTemporaryDir Folder;
    QStringList Errors;
    int AboutWindows = 0;
    int PasswordPrompts = 0;
};

TEST_F(TReadingWindowTest, TheTitleNamesTheDocumentByItsTitleOrItsFileName)
{
    auto form = NewWindow();
    // Taken before a document is opened, as the bare caption that the later titles end with.
    const QString caption = form->windowTitle();
    WriteAll(File("plain.pdf"), test::LetterDocument(1));
    WriteAll(File("titled.pdf"), TitledDocument("Informe anual"));
    WriteAll(File("broken.pdf"), "%PDF-1.4 nothing else");
    Open(*form, File("plain.pdf"));
    EXPECT_EQ(form->windowTitle(), "plain.pdf - " + caption);
    Open(*form, File("titled.pdf"));
    EXPECT_EQ(form->windowTitle(), "Informe anual - " + caption);
    Open(*form, File("broken.pdf"));
    // The failed load takes the earlier document's title away too, so the window does not name a
    // document it no longer shows.
    EXPECT_EQ(form->windowTitle(), caption);
    EXPECT_EQ(Errors.size(), 1);
}

TEST_F(TReadingWindowTest, ReopeningADocumentShowsItWhereItWasLeftInThisSessionAndTheNext)
{
    WriteAll(File("long.pdf"), test::LetterDocument(6));
    WriteAll(File("short.pdf"), test::LetterDocument(1));
    // Outside the block because the second window is compared with it after the first is gone.
    TViewerPoint leftTop;
    {
        auto form = NewWindow();
        Open(*form, File("long.pdf"));
        TPDFCustomViewer& viewer = Viewer(*form);
        viewer.SetZoomFactor(150);
        viewer.GoToPage(3);
        // Moves away from the top of the page, so that restoring the page number alone would not
        // be enough to pass.
        viewer.ScrollBy(40, 25);
        viewer.SetLayout({true, true, false});
        leftTop = viewer.GetLeftTop();
        const int page = viewer.GetCurrentPageIndex();
        Open(*form, File("short.pdf"));
        // A document not seen before keeps what the reader chose last, as a load keeps the zoom.
        EXPECT_EQ(viewer.GetZoomFactor(), 150);
        EXPECT_EQ(viewer.GetLayout(), (TPreviewLayout{true, true, false}));
        // Set back on purpose: the layout found after returning to long.pdf can then come just
        // from what was remembered for it.
        viewer.SetLayout({});
        Open(*form, File("long.pdf"));
        // Rows are compared, not page indexes, so another page of the same row is accepted as the
        // current one.
        EXPECT_EQ(viewer.GetPageRow(viewer.GetCurrentPageIndex()), viewer.GetPageRow(page));
        EXPECT_EQ(viewer.GetLeftTop(), leftTop);
        EXPECT_EQ(viewer.GetLayout(), (TPreviewLayout{true, true, false}));
        viewer.SetRotationAngle(raPlus90);
        // Read again because turning the pages changes the position that the next session has to
        // restore.
        leftTop = viewer.GetLeftTop();
        form->close();
    }
    auto form = NewWindow();
    Open(*form, File("long.pdf"));
    EXPECT_EQ(Viewer(*form).GetRotationAngle(), raPlus90);
    EXPECT_EQ(Viewer(*form).GetZoomFactor(), 150);
    EXPECT_EQ(Viewer(*form).GetLeftTop(), leftTop);
    EXPECT_TRUE(QFile::exists(File("state/places.json")));
}

TEST_F(TReadingWindowTest, ThePageBoxGoesToTheNearestPageAndRefusesWhatIsNoNumber)
{
    auto form = NewWindow();
    WriteAll(File("doc.pdf"), test::LetterDocument(5));
    Open(*form, File("doc.pdf"));
    TReadingBar& bar = *form->Reading->GetBar();
    EXPECT_EQ(bar.PageEdit->text(), "1");
    EXPECT_EQ(bar.PageCountLabel->text(), "/ 5");
    EXPECT_EQ(bar.ZoomEdit->text(), "100 %");
    struct TCase {
        const char* Typed;
        int Page;
        const char* Shown;
    };
    // What is typed counts from one, the page index from zero. The order matters: "abc" is refused
    // and must leave the page reached by "3", so it expects index 2 as well. "99" goes to the last
    // page, index 4, and "0" to the first.
    for (const TCase& c : {TCase{"3", 2, "3"}, TCase{"abc", 2, "3"}, TCase{"99", 4, "5"}, TCase{"0", 0, "1"}}) {
        bar.PageEdit->setText(c.Typed);
        // Raising the signal by hand stands for pressing Enter; setText() alone does not trigger
        // it.
        emit bar.PageEdit->returnPressed();
        EXPECT_EQ(Viewer(*form).GetCurrentPageIndex(), c.Page) << c.Typed;
        EXPECT_EQ(bar.PageEdit->text(), c.Shown) << c.Typed;
    }
    // Typed without the space that the box itself puts before the percent sign.
    bar.ZoomEdit->setText("75%");
    emit bar.ZoomEdit->returnPressed();
    EXPECT_EQ(Viewer(*form).GetZoomFactor(), 75);
    Viewer(*form).ZoomIn();
    EXPECT_EQ(bar.ZoomEdit->text(), "85 %") << "the bar follows the viewer";
    Viewer(*form).GoToLastPage();
    EXPECT_EQ(bar.PageEdit->text(), "5");
}

TEST_F(TReadingWindowTest, AChangedFileIsReadAgainAtTheSamePlaceAndAHalfWrittenOneRetried)
{
    auto form = NewWindow();
    WriteAll(File("doc.pdf"), test::LetterDocument(4));
    Open(*form, File("doc.pdf"));
    TPDFCustomViewer& viewer = Viewer(*form);
    viewer.SetZoomFactor(120);
    viewer.GoToPage(2);
    const TViewerPoint leftTop = viewer.GetLeftTop();

    // The file is followed on disk: a new version shows by itself.
    WriteAll(File("doc.pdf"), test::LetterDocument(5));
    // Nothing asks for a reload here. The window must notice the new file itself, and it can do so
    // just while WaitFor() runs the event loop.
    ASSERT_TRUE(WaitFor([&] { return viewer.GetPageCount() == 5; }));
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 2);
    EXPECT_EQ(viewer.GetZoomFactor(), 120);
    EXPECT_EQ(viewer.GetLeftTop(), leftTop);

    // Half written: the old pages stay until the whole file is there.
    WriteAll(File("doc.pdf"), "%PDF-1.4\n1 0 obj << /Type /Cat");
    form->ReloadDocument();
    // The failed read must not replace the document in view; the five pages of the last good
    // version are still there.
    EXPECT_TRUE(viewer.IsDocumentLoaded());
    EXPECT_EQ(viewer.GetPageCount(), 5);
    WriteAll(File("doc.pdf"), test::LetterDocument(6));
    ASSERT_TRUE(WaitFor([&] { return viewer.GetPageCount() == 6; }));
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 2);
    // A half-written file is treated as a passing state, so it is retried without an error
    // message.
    EXPECT_TRUE(Errors.isEmpty()) << Errors.join("\n").toStdString();

    // Gone: the pages stay, with a notice.
    QFile::remove(File("doc.pdf"));
    ASSERT_TRUE(WaitFor([&] { return !form->Reading->GetBar()->NoticeLabel->text().isEmpty(); }));
    EXPECT_EQ(viewer.GetPageCount(), 6);
    // And back.
    WriteAll(File("doc.pdf"), test::LetterDocument(2));
    // The view was on page index 2, which a file of two pages no longer has, so this reload also
    // covers a place that has to be given up. The notice must go once the file is back.
    ASSERT_TRUE(WaitFor([&] { return viewer.GetPageCount() == 2; }));
    EXPECT_TRUE(form->Reading->GetBar()->NoticeLabel->text().isEmpty());
}

TEST_F(TReadingWindowTest, AReloadGivesThePasswordTheReaderTyped)
{
    if (!test::QpdfPath())
        GTEST_SKIP() << "qpdf is not installed";
    auto form = NewWindow();
    // The arguments are the user password, the owner password and the key length. The first must
    // match what the prompt hook in NewWindow() answers.
    WriteAll(File("secret.pdf"), test::RunQpdf(test::LetterDocument(2), {"--encrypt", "user", "owner", "256", "--"}));
    Open(*form, File("secret.pdf"));
    ASSERT_TRUE(Viewer(*form).IsDocumentLoaded());
    EXPECT_EQ(PasswordPrompts, 1);
    WriteAll(File("secret.pdf"), test::RunQpdf(test::LetterDocument(3), {"--encrypt", "user", "owner", "256", "--"}));
    form->ReloadDocument();
    EXPECT_EQ(Viewer(*form).GetPageCount(), 3);
    // Still one prompt: the password accepted on opening is used again for the reload.
    EXPECT_EQ(PasswordPrompts, 1);
}

TEST_F(TReadingWindowTest, EscEndsPresentationAndFullScreenBeforeItClosesTheWindow)
{
    auto form = NewWindow();
    WriteAll(File("doc.pdf"), test::LetterDocument(3));
    Open(*form, File("doc.pdf"));
    // Needed for the isVisible() checks on the panel, since a child of a hidden window is never
    // visible.
    form->show();
    TPDFCustomViewer& viewer = Viewer(*form);
    auto press = [&](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(form->PDFViewer1, &event);
    };
    form->Reading->StartPresentation();
    EXPECT_TRUE(form->PDFViewer1->GetPresentation());
    EXPECT_FALSE(form->Panel1->isVisible());
    // One page, whole.
    auto shown = [&] {
        std::vector<int> pages;
        for (int i = 0; i < viewer.GetPageCount(); ++i)
            if (viewer.GetPage(i).FBounds.Intersects(viewer.GetClientBounds())) {
                EXPECT_TRUE(viewer.GetClientBounds().Contains(viewer.GetPage(i).FBounds));
                pages.push_back(i);
            }
        return pages;
    };
    EXPECT_EQ(shown(), std::vector<int>{0});
    press(Qt::Key_Space);
    EXPECT_EQ(shown(), std::vector<int>{1});
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 1);
    press(Qt::Key_Backspace);
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, QPointF(100, 100), QPointF(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        // Sent to the viewport, since that is the widget of a scroll area that receives mouse
        // events. Press and release both go out, to make a complete click.
        QApplication::sendEvent(form->PDFViewer1->viewport(), &click);
    }
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 1) << "a click turns the page";
    // Each Escape undoes one thing: the first ends the presentation and restores zoom mode and
    // layout, the next leaves full screen, and the last closes the window. The AboutWindows count
    // staying at 0 in between shows that no step was skipped.
    press(Qt::Key_Escape);
    EXPECT_FALSE(form->Reading->IsPresenting());
    EXPECT_TRUE(form->Panel1->isVisible());
    EXPECT_EQ(viewer.GetZoomMode(), pzmNone);
    EXPECT_EQ(viewer.GetLayout(), TPreviewLayout{});
    EXPECT_EQ(AboutWindows, 0);
    form->Reading->ToggleFullScreen();
    EXPECT_TRUE(form->isFullScreen());
    press(Qt::Key_Escape);
    EXPECT_FALSE(form->isFullScreen());
    EXPECT_EQ(AboutWindows, 0);
    press(Qt::Key_Escape);
    EXPECT_EQ(AboutWindows, 1) << "then Esc closes as before";
}

TEST_F(TReadingWindowTest, NightReadingIsRememberedAndADroppedPdfOpens)
{
    {
        auto form = NewWindow();
        // The window is destroyed at the end of the block without close(), so the setting must
        // have reached the state file by then.
        form->Reading->SetNightReading(true);
        EXPECT_TRUE(form->PDFViewer1->GetNightReading());
    }
    auto form = NewWindow();
    EXPECT_TRUE(form->PDFViewer1->GetNightReading());

    WriteAll(File("dropped.pdf"), test::LetterDocument(2));
    QMimeData data;
    // The text file comes first, so taking the first URL without looking at its ending would fail.
    // Both events below point to this object, which must outlive them.
    data.setUrls({QUrl::fromLocalFile(File("notes.txt")), QUrl::fromLocalFile(File("dropped.pdf"))});
    form->show();
    QDragEnterEvent enter(QPoint(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &enter);
    // In a real drag a widget gets the drop just when it has accepted the drag before, so this is
    // checked first.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(400, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &drop);
    EXPECT_EQ(Viewer(*form).GetPageCount(), 2);
    // A dropped file is treated like a chosen one: it becomes the current document and joins the
    // history.
    EXPECT_EQ(form->archivoaleer, File("dropped.pdf"));
    EXPECT_TRUE(form->HistoryEntries().contains(File("dropped.pdf")));
}

} // namespace
} // namespace quillan
