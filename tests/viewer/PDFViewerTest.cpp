/*
 * Drives a viewer widget and its password dialog through Qt and checks what the reader would see:
 * pixels, scroll range, zoom, rotation, the page hint and the password notice. Rendering needs a
 * running event loop, so tests that depend on finished page bitmaps go through WaitForPages, which
 * pumps events until the renderer's storage holds them. The key and scroll bar tests work on one
 * widget in sequence, each step starting from the state the last one left.
 */
#include "PDFViewerTesting.h"
#include "viewer/PDFDocumentViewerRenderer.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerPasswordDialog.h"
#include "support/PDFQpdf.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QToolTip>

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::TTemporaryPDF;

// Runs the event loop until the viewer has a bitmap for every page it wants, or gives up.
bool WaitForPages(TPDFViewer& widget)
{
    // Each pass sleeps for a millisecond, so giving up takes at least 20 seconds.
    for (int i = 0; i < 20000; ++i) {
        QApplication::processEvents();
        const TPDFDocumentViewerCustomRenderer& renderer = widget.Viewer().GetRenderer();
        const auto& wanted = renderer.GetStorage().GetCacheInfos();
        // An empty list of wanted pages counts as not ready; otherwise the loop below would have
        // nothing to reject and the wait would end before any page was asked for.
        bool done = !wanted.empty() && !widget.Viewer().IsZooming();
        // Page and factor must both match, so a bitmap left from another zoom does not count.
        for (const auto& [page, factor] : wanted)
            done = done && renderer.GetStorage().Find(page, factor) != nullptr;
        if (done)
            return true;
        QThread::msleep(1);
    }
    return false;
}

TEST(TPDFViewer, ShowsTheRenderedPageInItsFrameOnTheBackground)
{
    TTemporaryPDF file({{612, 792}, {612, 792}});
    TPDFViewer widget;
    widget.resize(900, 700);
    widget.show();
    widget.LoadFromFile(file.Path());
    ASSERT_TRUE(WaitForPages(widget));
    const QImage shot = widget.viewport()->grab().toImage();
    const TViewerRect bounds = widget.Viewer().GetPage(0).FBounds;
    // The page is filled red by its content; around it lies the background.
    EXPECT_EQ(shot.pixelColor(bounds.Left + 20, bounds.Top + 20), QColor(Qt::red));
    EXPECT_EQ(shot.pixelColor(bounds.Left - 4 - 1, bounds.Top + 20).rgb(), QColor(0xe8, 0xe6, 0xe1).rgb());
    // The scroll bars show the content: two pages do not fit in 700 pixels.
    EXPECT_EQ(widget.verticalScrollBar()->maximum(), widget.Viewer().GetMaxTop());
    // The equality above would also hold with both values at zero.
    EXPECT_GT(widget.verticalScrollBar()->maximum(), 0);
}

TEST(TPDFViewer, LoadingAnotherDocumentWhilePagesRenderCancelsThem)
{
    TTemporaryPDF first(std::vector<std::pair<int, int>>(30, {612, 792}));
    TTemporaryPDF second({{300, 300}});
    TPDFViewer widget;
    widget.resize(900, 700);
    widget.show();
    widget.LoadFromFile(first.Path());
    widget.Viewer().SetZoomFactor(20);
    // Nothing waits for bitmaps here: the ticks only set work going, so the next load can arrive
    // while pages are still rendering.
    for (int i = 0; i < 30; ++i) {
        widget.Viewer().RenderTick();
        QApplication::processEvents();
    }
    widget.LoadFromFile(second.Path());
    ASSERT_TRUE(WaitForPages(widget));
    EXPECT_EQ(widget.Viewer().GetPageCount(), 1);
    // One page leaves one container; more would be bitmaps kept from the thirty-page document.
    EXPECT_EQ(widget.Viewer().GetRenderer().GetStorage().GetContainerCount(), 1);
}

TEST(TPDFViewer, WithoutADocumentItShowsTheEmptyMessage)
{
    TPDFViewer widget;
    widget.resize(400, 300);
    widget.show();
    QApplication::processEvents();
    const QImage shot = widget.viewport()->grab().toImage();
    // Some pixels of the centre line are text, darker than the background.
    bool text = false;
    // The background expected around a page, 0xe8e6e1, has a qGray of 229, so a row of that colour
    // alone stays above the limit of 150.
    for (int x = 0; x < shot.width(); ++x)
        text = text || qGray(shot.pixel(x, shot.height() / 2)) < 150;
    EXPECT_TRUE(text);
}

TEST(TPDFViewer, CtrlWithTheMainPlusAndMinusZoomsWhateverTheShiftStateAndTheKeypadRotates)
{
    TTemporaryPDF file({{612, 792}});
    TPDFViewer widget;
    widget.resize(900, 700);
    widget.show();
    widget.LoadFromFile(file.Path());
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier, keypad = Qt::KeypadModifier;
    struct TCase {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        int Zoom;
        TPDFViewRotation Rotation;
    };
    // As a US layout reports them: plus is Shift+equals, Shift+minus the underscore.
    const TCase cases[] = {
        {Qt::Key_Plus, ctrl | shift, 110, ra0},          {Qt::Key_Equal, ctrl, 120, ra0},
        {Qt::Key_Underscore, ctrl | shift, 110, ra0},    {Qt::Key_Minus, ctrl, 100, ra0},
        {Qt::Key_Plus, ctrl | shift | keypad, 100, raMinus90}, {Qt::Key_Minus, ctrl | shift | keypad, 100, ra0},
        {Qt::Key_Plus, ctrl | keypad, 110, ra0},         {Qt::Key_Minus, ctrl | keypad, 100, ra0},
        {Qt::Key_Equal, {}, 100, ra0},
    };
    // The cases form a chain, so their order matters: zoom goes 100, 110, 120, 110, 100, then the
    // keypad with Shift turns the view and turns it back, and without Shift zooms to 110 and back.
    // The last case shows that equals without Ctrl changes neither value.
    for (const TCase& c : cases) {
        QKeyEvent event(QEvent::KeyPress, c.Key, c.Modifiers);
        QApplication::sendEvent(&widget, &event);
        EXPECT_EQ(widget.Viewer().GetZoomFactor(), c.Zoom) << c.Key << " " << c.Modifiers;
        EXPECT_EQ(widget.Viewer().GetRotationAngle(), c.Rotation) << c.Key << " " << c.Modifiers;
    }
}

TEST(TPDFViewer, TheThumbsPageHintNamesThePageUnderTheThumb)
{
    TTemporaryPDF file(std::vector<std::pair<int, int>>(5, {612, 792}));
    TPDFViewer widget;
    widget.resize(900, 700);
    widget.show();
    widget.LoadFromFile(file.Path());
    QScrollBar* bar = widget.verticalScrollBar();
    // Qt emits sliderMoved only while the slider is held down, so it is held through the whole
    // loop to imitate a drag.
    bar->setSliderDown(true);
    // Each step lands on the middle of a page.
    for (const int page : {2, 3, 1}) {
        // Page bounds are relative to the viewport, so the scroll offset is added to get a
        // position in the whole content: offset 500 and page top 200 give 700. Both are read anew
        // because each step can scroll the view.
        bar->setSliderPosition(widget.Viewer().GetLeftTop().Y + widget.Viewer().GetPage(page).FBounds.Top);
        EXPECT_EQ(QToolTip::text().toStdString(), "Page:  " + std::to_string(page + 1));
    }
    bar->setSliderDown(false);
}

TEST(TPDFViewer, AWrongPasswordIsToldBeforeTheNextAttempt)
{
    if (!test::QpdfPath())
        GTEST_SKIP() << "qpdf is not installed";
    const std::string encrypted = test::RunQpdf(test::LetterDocument(1), {"--encrypt", "user", "owner", "256", "--"});
    ASSERT_FALSE(encrypted.empty());
    TTemporaryPDF file({}, encrypted);
    TPDFViewer widget;
    widget.resize(600, 400);
    widget.show();
    // Each dialog as it opens: whether it said the last password was wrong; then an answer.
    const std::vector<QString> answers = {"wrong", "also wrong", "user"};
    // Its size also counts the dialogs answered so far. Declared before the timer, it outlives the
    // callback that refers to it.
    std::vector<bool> toldWrong;
    QTimer answering;
    answering.setInterval(5);
    QObject::connect(&answering, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<TPDFViewerPasswordDialogForm*>(QApplication::activeModalWidget());
        if (!dialog || toldWrong.size() >= answers.size())
            return;
        // isVisibleTo asks whether the label would show within the dialog, whatever the state of
        // the dialog's own window.
        toldWrong.push_back(dialog->GetWrongPasswordLabel()->isVisibleTo(dialog));
        EXPECT_EQ(dialog->GetWrongPasswordLabel()->text(), QStringLiteral("The password you supplied is not correct."));
        // The entry was added just above, so the first dialog sees a size of 1 and takes answer 0,
        // "wrong".
        dialog->GetPasswordEdit()->setText(answers[toldWrong.size() - 1]);
        dialog->accept();
    });
    // The timer must run before the load, which does not return while a dialog waits; the dialog's
    // own event loop fires it.
    answering.start();
    widget.LoadFromFile(file.Path());
    EXPECT_TRUE(widget.Viewer().IsDocumentLoaded());
    EXPECT_EQ(toldWrong, (std::vector<bool>{false, true, true}));
    // A new document starts without the notice.
    toldWrong.clear();
    // Clearing the record also starts the answers over from "wrong", and the timer is still
    // running to give them.
    widget.LoadFromFile(file.Path());
    ASSERT_FALSE(toldWrong.empty());
    EXPECT_FALSE(toldWrong.front());
}

TEST(TPDFViewerPasswordDialogForm, HasTheTextsAMaskedFieldAndTwoButtons)
{
    TPDFViewerPasswordDialogForm dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter Password"));
    QStringList labels;
    for (QLabel* label : dialog.findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral(
        "This document is password protected. Enter a valid user or owner password to open it.")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Password:")));
    EXPECT_EQ(dialog.GetPasswordEdit()->echoMode(), QLineEdit::Password);
    QStringList buttons;
    QPushButton* ok = nullptr;
    for (QPushButton* button : dialog.findChildren<QPushButton*>()) {
        buttons << button->text();
        if (button->text() == QStringLiteral("OK"))
            ok = button;
    }
    EXPECT_EQ(buttons.size(), 2);
    EXPECT_TRUE(buttons.contains(QStringLiteral("Cancel")));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->isDefault());
    dialog.GetPasswordEdit()->setText(QStringLiteral("sécret"));
    // The password comes out as UTF-8, where é is the bytes c3 a9. The literal is split because
    // the c of "cret" is a hex digit and would be read as part of the escape.
    EXPECT_EQ(dialog.GetPassword(), "s\xc3\xa9" "cret");
}

} // namespace
} // namespace quillan
