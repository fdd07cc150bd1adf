#include "PDFViewerTesting.h"
#include "pdf/text/TextTestDocument.h"
#include "support/PDFQpdf.h"

#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerFindPanel.h"
#include "viewer/PDFViewerHighlights.h"
#include "viewer/PDFViewerSelectionController.h"
#include "viewer/PDFViewerTextSearch.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace quillan {
namespace {

using test::TTemporaryPDF;
using test::TTextDocument;

// Page 1: Hello(1) world,(2) again(3) / second(4) line(5) here(6). Page 2: an example(1, 2)
// / example(3) ends. Page 3: example(1) again(2).
TTextDocument ViewerTextDocument()
{
    TTextDocument layout;
    layout.Pages = {"BT /F1 12 Tf 72 700 Td (Hello world, again) Tj 0 -20 Td (second line here) Tj ET",
                    "BT /F1 12 Tf 72 700 Td (an example) Tj 0 -20 Td (example ends) Tj ET",
                    "BT /F1 12 Tf 72 700 Td (example again) Tj ET"};
    return layout;
}

// A viewer showing a document, with the clock of its clicks in the test's hand and the
// messages of its search recorded.
struct TViewerFixture {
    explicit TViewerFixture(const std::string& data) : File({}, data)
    {
        Widget.resize(900, 1000);
        Widget.show();
        // Set before LoadFromFile, which may ask for it. The answer is the user password with
        // which the extraction test encrypts its document.
        Widget.Viewer().FOnGetPassword = [](std::string& password) {
            password = "user";
            return true;
        };
        Widget.FOnShowMessage = [this](const QString& text) { Messages.push_back(text.toStdString()); };
        // Successive clicks are timed by this clock. As Now stands still, clicks on one point
        // follow each other without delay and count as one series.
        Controller().FClock = [this] { return Now; };
        Widget.LoadFromFile(File.Path());
        QApplication::processEvents();
    }

    TPDFViewerSelectionController& Controller() { return Widget.Viewer().GetSelectionController(); }

    // A point of a word on a page, in the viewport's pixels: its left edge (plus a little),
    // its middle or its right edge (less a little).
    QPoint WordPoint(int page, int32_t word, double along)
    {
        // Words are numbered from one, hence the word - 1 below. The fraction runs across the
        // word's first part: in a box from 100 to 140, 0.05 gives 102 and 0.95 gives 138, both
        // inside the word but close to an edge. The height is the middle of the box.
        TPDFRecognizedContentPtr content = PDFGetPageContent(Widget.Viewer().GetDocument(), page);
        const TRectF box = content->GetWords()[static_cast<size_t>(word - 1)]->FWordPartList.front()->FBounds.GetBounds();
        const TPointF point{float(box.Left + (box.Right - box.Left) * along), (box.Top + box.Bottom) / 2};
        const TPointF client = Widget.Viewer().DocumentToViewer(page, point);
        return QPoint(int(client.X), int(client.Y));
    }

    void Mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
    {
        // The buttons argument is the state after the event: the left button for a press or a
        // move, none for a release. The event goes to the viewport, because that is the child of a
        // scroll area that receives the mouse.
        QMouseEvent event(type, QPointF(point), Widget.viewport()->mapToGlobal(QPointF(point)), Qt::LeftButton, buttons,
                          modifiers);
        QApplication::sendEvent(Widget.viewport(), &event);
    }
    void Click(QPoint point, Qt::KeyboardModifiers modifiers = {})
    {
        Mouse(QEvent::MouseButtonPress, point, Qt::LeftButton, modifiers);
        Mouse(QEvent::MouseButtonRelease, point, Qt::NoButton, modifiers);
    }
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        // A stop halfway makes the selection grow in two moves, as under a real hand, rather than
        // jump from press to release.
        Mouse(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
        Mouse(QEvent::MouseMove, to, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void Key(QObject* target, int key, Qt::KeyboardModifiers modifiers = {})
    {
        // Sends the press alone, without a release. The target matters: typing Return into the
        // find field is not the same as pressing a key in the viewer, which the shorter overload
        // does.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = {}) { Key(&Widget, key, modifiers); }
    std::string SelectedText() { return Controller().AsText().toStdString(); }

    // Declared before Widget, so the file exists before the widget is made and is removed only
    // after the widget is gone.
    TTemporaryPDF File;
    TPDFViewer Widget;
    int64_t Now = 1000;
    std::vector<std::string> Messages;
};

TEST(ViewerSelection, DraggingSelectsFromThePressToThePointerAndCopiesTheLines)
{
    TViewerFixture f(ViewerTextDocument().Make());
    f.Drag(f.WordPoint(0, 2, 0.05), f.WordPoint(0, 5, 0.95));
    EXPECT_EQ(f.SelectedText(), "world, again\r\nsecond line");
    // The caret stands where the pointer let go.
    EXPECT_EQ(f.Controller().GetCaret().Position, (TPDFTextPosition{0, {6, 0}}));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    f.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "world, again\nsecond line");
    // A drag backwards (starting off the selection) selects the same stretch.
    f.Click(f.WordPoint(0, 1, 0.5));
    EXPECT_TRUE(f.Controller().IsEmpty());
    f.Drag(f.WordPoint(0, 5, 0.95), f.WordPoint(0, 2, 0.05));
    EXPECT_EQ(f.SelectedText(), "world, again\r\nsecond line");
}

TEST(ViewerSelection, RepeatedClicksSelectAWordALineAndThePage)
{
    TViewerFixture f(ViewerTextDocument().Make());
    const QPoint point = f.WordPoint(0, 2, 0.5);
    const char* expected[] = {"", "world,", "Hello world, again\r\n", "Hello world, again\r\nsecond line here\r\n", ""};
    for (int clicks = 1; clicks <= 5; ++clicks) {
        // As Qt delivers a series: its second press comes as a double-click event.
        f.Mouse(clicks == 2 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, point, Qt::LeftButton);
        f.Mouse(QEvent::MouseButtonRelease, point, Qt::NoButton);
        EXPECT_EQ(f.SelectedText(), expected[clicks - 1]) << clicks << " clicks";
    }
    // The fifth click started a new series: it placed the caret.
    EXPECT_TRUE(f.Controller().GetCaret().IsValid());
    EXPECT_TRUE(f.Controller().IsEmpty());
}

TEST(ViewerSelection, ShiftWithTheKeysExtendsFromTheCaret)
{
    TViewerFixture f(ViewerTextDocument().Make());
    // Two hundredths into "Hello" is nearer to the front of the H than to its end, so the caret
    // lands before the first letter.
    f.Click(f.WordPoint(0, 1, 0.02));
    ASSERT_EQ(f.Controller().GetCaret().Position, (TPDFTextPosition{0, {1, 0}}));
    struct TStep {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        const char* Selected;
    };
    // The steps build on each other: each starts from the caret and selection the one before left.
    // Left without Shift drops the two selected lines and returns to the start, which is why
    // Ctrl+Shift+Right then takes just "Hello".
    const TStep steps[] = {
        {Qt::Key_Right, Qt::ShiftModifier, "H"},
        {Qt::Key_Right, Qt::ShiftModifier, "He"},
        {Qt::Key_End, Qt::ShiftModifier, "Hello world, again\r\n"},
        {Qt::Key_Down, Qt::ShiftModifier, "Hello world, again\r\nsecond line here\r\n"},
        {Qt::Key_Left, {}, ""},
        {Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier, "Hello"},
        {Qt::Key_A, Qt::ControlModifier,
         "Hello world, again\r\nsecond line here\r\nan example\r\nexample ends\r\nexample again\r\n"},
    };
    for (const TStep& step : steps) {
        f.Key(step.Key, step.Modifiers);
        EXPECT_EQ(f.SelectedText(), step.Selected) << step.Key;
    }
    // Left with a selection puts the caret at its start and goes no further.
    f.Key(Qt::Key_Left);
    EXPECT_TRUE(f.Controller().IsEmpty());
    EXPECT_EQ(f.Controller().GetCaret().Position, (TPDFTextPosition{0, {1, 0}}));
}

TEST(ViewerSelection, KeysMoveTheViewUnlessTheReaderAskedForACaret)
{
    TViewerFixture f(ViewerTextDocument().Make());
    TPDFCustomViewer& viewer = f.Widget.Viewer();
    f.Click(f.WordPoint(0, 1, 0.02));
    const TPDFTextPosition placed{0, {1, 0}};
    ASSERT_EQ(f.Controller().GetCaret().Position, placed);
    EXPECT_FALSE(f.Controller().IsCaretShown());
    // A click placed the caret, but the keys still move the view.
    f.Key(Qt::Key_End);
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 2);
    f.Key(Qt::Key_Home);
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 0);
    EXPECT_EQ(viewer.GetLeftTop().Y, 0);
    f.Key(Qt::Key_Down);
    EXPECT_EQ(viewer.GetLeftTop().Y, TCustomPreview::LineScrollStep);
    f.Key(Qt::Key_Right);
    EXPECT_EQ(f.Controller().GetCaret().Position, placed);

    // F7 turns caret browsing on: the caret keys apply in full, Home and End included.
    f.Key(Qt::Key_F7);
    ASSERT_TRUE(f.Controller().IsCaretShown());
    f.Key(Qt::Key_End);
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 0);
    EXPECT_EQ(f.Controller().GetCaret().Position, (TPDFTextPosition{0, {3, 5}}));
    f.Key(Qt::Key_Home);
    EXPECT_EQ(f.Controller().GetCaret().Position, placed);
    const int top = viewer.GetLeftTop().Y;
    f.Key(Qt::Key_Down);
    EXPECT_EQ(f.Controller().GetCaret().Position.Position.WordIndex, 4);
    EXPECT_EQ(viewer.GetLeftTop().Y, top);
    // Esc hides the caret, and Down scrolls again.
    f.Key(Qt::Key_Escape);
    EXPECT_FALSE(f.Controller().IsCaretShown());
    f.Key(Qt::Key_Down);
    EXPECT_EQ(viewer.GetLeftTop().Y, top + TCustomPreview::LineScrollStep);
    // Browsing still on: a click on text shows the caret, a click beside the text hides it.
    f.Click(f.WordPoint(0, 2, 0.02));
    EXPECT_TRUE(f.Controller().IsCaretShown());
    const TViewerRect& page = viewer.GetPage(0).FBounds;
    f.Click(QPoint(page.Left + 5, page.Bottom - 5));
    EXPECT_FALSE(f.Controller().IsCaretShown());
    // F7 again: a click places the caret without showing it.
    f.Key(Qt::Key_F7);
    f.Click(f.WordPoint(0, 2, 0.02));
    EXPECT_FALSE(f.Controller().IsCaretShown());
}

TEST(ViewerSelection, SuperscriptsAndSubscriptsStayOnTheirLineAndTheClipboardGetsLineFeeds)
{
    TTextDocument layout;
    // As TeX sets them: the letter, then the exponent on a line of its own a little higher,
    // then the rest of the line placed anew on the baseline.
    // As TeX sets them: the letter, then the index on its own a little higher or lower, then
    // the rest of the line placed anew on the baseline; indices nearly the line's size.
    layout.Pages = {"BT /F1 10.9 Tf 0.99 0 0 1 90 327 Tm (The sphere) Tj 1 0 0 1 149 327 Tm (S) Tj /F1 9 Tf 6.5 4 Td (2) Tj "
                    "/F1 10.9 Tf 0.99 0 0 1 166 327 Tm (and the torus) Tj 1 0 0 1 238 327 Tm (T) Tj /F1 9 Tf 6.7 4 Td (2) Tj "
                    "/F1 10.9 Tf 0.99 0 0 1 255 327 Tm (are surfaces,) Tj 1 0 0 1 330 327 Tm (H) Tj /F1 9 Tf 8 -2 Td (2) Tj "
                    "/F1 10.9 Tf 0.99 0 0 1 343.5 327 Tm (O is not.) Tj 0.99 0 0 1 90 313.7 Tm (A second line.) Tj ET"};
    TViewerFixture f(layout.Make());
    f.Key(Qt::Key_A, Qt::ControlModifier);
    const std::string expected = "The sphere S2 and the torus T2 are surfaces, H2O is not.\r\nA second line.\r\n";
    EXPECT_EQ(f.SelectedText(), expected);
    f.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              "The sphere S2 and the torus T2 are surfaces, H2O is not.\nA second line.\n");
}

TEST(ViewerSelection, ADocumentThatForbidsExtractionKeepsTheClipboard)
{
    if (!test::QpdfPath())
        GTEST_SKIP() << "qpdf is not installed";
    const std::string locked =
        test::RunQpdf(ViewerTextDocument().Make(), {"--encrypt", "user", "owner", "256", "--extract=n", "--"});
    ASSERT_FALSE(locked.empty());
    TViewerFixture f(locked);
    ASSERT_TRUE(f.Widget.Viewer().IsDocumentLoaded());
    // Selecting is still possible in such a document; only taking the text out is refused. As
    // AsText gives nothing here, the selection itself is tested with IsEmpty.
    f.Key(Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(f.Controller().IsEmpty());
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    f.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
    EXPECT_TRUE(f.Controller().AsText().isEmpty());
    EXPECT_FALSE(f.Controller().CopyToClipboard());
}

TEST(ViewerSelection, AClickedImageCopiesAsABitmapOfItsOwnPixels)
{
    // A 16 × 8 image drawn 256 × 128 units large: 1/16 pixel per unit.
    TTextDocument layout;
    layout.MediaBox = "[0 0 512 768]";
    layout.Resources = "<</XObject <</Im1 20 0 R>>>>";
    layout.Streams.push_back({20, "<</Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB /BitsPerComponent 8>>",
                              std::string(16 * 8 * 3, '\x40')});
    // The matrix places the image from (128, 384) to (384, 512), so its middle is (256, 448), the
    // point clicked below.
    layout.Pages = {"q 256 0 0 128 128 384 cm /Im1 Do Q"};
    TViewerFixture f(layout.Make());
    const TPointF center = f.Widget.Viewer().DocumentToViewer(0, TPointF{256, 448});
    f.Click(QPoint(int(center.X), int(center.Y)));
    ASSERT_TRUE(f.Controller().IsImageSelection());
    // The bitmap has the image's 16 × 8 samples and not the size it takes up on screen. The pixel
    // tested next lies in the middle, away from the edges.
    const QImage bitmap = f.Controller().AsBitmap();
    EXPECT_EQ(bitmap.size(), QSize(16, 8));
    EXPECT_EQ(QColor(bitmap.pixel(8, 4)).red(), 0x40);
    f.Key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(16, 8));
}

TEST(ViewerSelection, AClickOnAScannedPageSelectsNothingButADragSelectsPartOfIt)
{
    // The page is one image from edge to edge, as a scanner makes it.
    TTextDocument layout;
    layout.MediaBox = "[0 0 512 768]";
    layout.Resources = "<</XObject <</Im1 20 0 R>>>>";
    layout.Streams.push_back({20, "<</Type /XObject /Subtype /Image /Width 16 /Height 24 /ColorSpace /DeviceGray /BitsPerComponent 8>>",
                              std::string(16 * 24, '\x80')});
    layout.Pages = {"q 512 0 0 768 0 0 cm /Im1 Do Q"};
    TViewerFixture f(layout.Make());
    const TPointF center = f.Widget.Viewer().DocumentToViewer(0, TPointF{256, 384});
    const QPoint point(int(center.X), int(center.Y));
    f.Click(point);
    EXPECT_TRUE(f.Controller().IsEmpty());
    f.Now += 1000;
    f.Drag(point, point + QPoint(60, 40));
    ASSERT_TRUE(f.Controller().IsImageSelection());
    const auto* image = dynamic_cast<const TPDFImageSelection*>(f.Controller().GetSelection());
    const TRectF part = image->GetBounds();
    EXPECT_LT(part.Right - part.Left, 100);
    // A click elsewhere on the page clears the part again.
    f.Now += 1000;
    f.Click(point - QPoint(100, 100));
    EXPECT_TRUE(f.Controller().IsEmpty());
}

TEST(ViewerFind, TheFindPanelStepsThroughMatchesAndWrapsAround)
{
    TViewerFixture f(ViewerTextDocument().Make());
    f.Key(Qt::Key_F, Qt::ControlModifier);
    ASSERT_TRUE(f.Widget.IsFindPanelVisible());
    QLineEdit* edit = f.Widget.GetFindPanel()->GetEdit();
    edit->setText(QStringLiteral("example"));
    // The page and first word of each match in turn; -1 marks the end-of-search notice.
    const std::vector<std::pair<int, int>> order = {{1, 2}, {1, 3}, {2, 1}, {-1, -1}, {1, 2}};
    // Return in the field runs the first search; the later rounds of the loop go on with F3 in the
    // viewer.
    f.Key(edit, Qt::Key_Return);
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0)
            f.Key(Qt::Key_F3);
        // The cast gives null when no text is selected. That is what the fourth step expects: the
        // search has passed the last match, reports the end and leaves nothing selected, and the
        // next F3 starts over at the first match.
        const auto* selection = dynamic_cast<const TPDFTextSelection*>(f.Controller().GetSelection());
        if (order[i].first < 0) {
            EXPECT_EQ(selection, nullptr) << i << " " << (selection ? selection->GetRanges().front().PageIndex : -1) << " "
                                          << (selection ? selection->GetRanges().front().StartPosition.WordIndex : -1);
            // A single message so far proves that the three steps before it reported nothing.
            ASSERT_EQ(f.Messages.size(), 1u);
            EXPECT_EQ(f.Messages.back(), "Finished searching the document. No more matches were found.");
            continue;
        }
        ASSERT_NE(selection, nullptr) << i;
        EXPECT_EQ(selection->GetRanges().front().PageIndex, order[i].first) << i;
        EXPECT_EQ(selection->GetRanges().front().StartPosition.WordIndex, order[i].second) << i;
    }
    // Shift+F3 goes back.
    f.Key(Qt::Key_F3, Qt::ShiftModifier);
    // The loop ended on the first match, so going back wraps round to the last one, on page index
    // 2.
    const auto* back = dynamic_cast<const TPDFTextSelection*>(f.Controller().GetSelection());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetRanges().front().PageIndex, 2);
    f.Key(Qt::Key_Escape);
    EXPECT_FALSE(f.Widget.IsFindPanelVisible());
}

TEST(ViewerFind, PreviousRightAfterNextStepsBackAndThePanelCountsTheMatches)
{
    // One match at a time, and every match highlighted at once (as the program runs).
    for (const bool highlight : {false, true}) {
    SCOPED_TRACE(highlight);
    TViewerFixture f(ViewerTextDocument().Make());
    f.Widget.Viewer().GetOptionsFindPanel().SetHighlightSearchResults(highlight);
    f.Key(Qt::Key_F, Qt::ControlModifier);
    QLineEdit* edit = f.Widget.GetFindPanel()->GetEdit();
    edit->setText(QStringLiteral("example"));
    auto selected = [&] {
        const auto* selection = dynamic_cast<const TPDFTextSelection*>(f.Controller().GetSelection());
        return selection ? std::make_pair(selection->GetRanges().front().PageIndex,
                                          selection->GetRanges().front().StartPosition.WordIndex)
                         : std::make_pair(-1, -1);
    };
    auto counted = [&] {
        TPDFViewerTextSearch& search = f.Widget.Viewer().GetTextSearch();
        while (search.CountStep()) {
        }
        return f.Widget.GetFindPanel()->GetCountText().toStdString();
    };
    f.Key(edit, Qt::Key_Return);
    EXPECT_EQ(selected(), std::make_pair(1, 2));
    EXPECT_EQ(counted(), "1 of 3");
    f.Key(Qt::Key_F3);
    EXPECT_EQ(selected(), std::make_pair(1, 3));
    EXPECT_EQ(counted(), "2 of 3");
    // Previous goes back to the match before, and on round the document's start.
    const std::vector<std::pair<int, int>> back = {{1, 2}, {2, 1}, {1, 3}};
    for (const auto& expected : back) {
        f.Key(Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(selected(), expected);
    }
    EXPECT_EQ(counted(), "2 of 3");
    EXPECT_TRUE(f.Messages.empty());
    // Another text counts afresh.
    edit->setText(QStringLiteral("again"));
    f.Key(edit, Qt::Key_Return);
    EXPECT_EQ(counted(), "2 of 2");
    }
}

TEST(ViewerFind, AbsentTextAndEveryMatchHighlighted)
{
    TViewerFixture f(ViewerTextDocument().Make());
    f.Widget.Viewer().GetOptionsFindPanel().SetHighlightSearchResults(true);
    f.Key(Qt::Key_F, Qt::ControlModifier);
    QLineEdit* edit = f.Widget.GetFindPanel()->GetEdit();
    edit->setText(QStringLiteral("nowhere"));
    f.Key(edit, Qt::Key_Return);
    ASSERT_EQ(f.Messages.size(), 1u);
    // The wording differs from the other notice: "No matches" when the text was never found, "No
    // more matches" when earlier steps had found some.
    EXPECT_EQ(f.Messages.back(), "Finished searching the document. No matches were found.");
    edit->setText(QStringLiteral("EXAMPLE"));
    f.Key(edit, Qt::Key_Return);
    const TPDFViewerHighlights& highlights = f.Widget.Viewer().GetHighlights();
    // One item holds all the matches as ranges: two on the second page and one on the third. The
    // upper-case text finds them because case does not count yet.
    ASSERT_EQ(highlights.GetItems().size(), 1u);
    EXPECT_EQ(highlights.GetItems().front()->GetRanges().size(), 3u);
    EXPECT_TRUE(highlights.IsDrawn(f.Widget.Viewer().GetFindPanelVisible()));
    // Case sensitive, nothing matches and the highlights go.
    f.Widget.Viewer().GetOptionsFindPanel().SetCaseSensitive(true);
    // Changing the option is enough to clear the highlights; no new search is started. The
    // reference taken above sees this change.
    EXPECT_TRUE(highlights.IsEmpty());
    f.Key(Qt::Key_Escape);
    EXPECT_FALSE(highlights.IsDrawn(f.Widget.Viewer().GetFindPanelVisible()));
}

TEST(ViewerFind, EscWhileASearchRunsStopsItQuietly)
{
    TViewerFixture f(ViewerTextDocument().Make());
    f.Key(Qt::Key_F, Qt::ControlModifier);
    QLineEdit* edit = f.Widget.GetFindPanel()->GetEdit();
    // A text that occurs nowhere makes the search go through the pages without stopping at a
    // match, which gives the waiting Esc its chance.
    edit->setText(QStringLiteral("nowhere"));
    // The Esc waits in the queue: the search takes it between two pages.
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    // Returns only when the search has ended. The Esc has to be posted and not sent: a sent one
    // would be handled at once, before there was a search to stop.
    f.Key(edit, Qt::Key_Return);
    EXPECT_TRUE(f.Widget.Viewer().GetTextSearch().WasAborted());
    EXPECT_TRUE(f.Messages.empty());
    EXPECT_FALSE(f.Widget.IsFindPanelVisible());
    // The next search runs to its end.
    f.Key(Qt::Key_F3);
    EXPECT_FALSE(f.Widget.Viewer().GetTextSearch().WasAborted());
    ASSERT_EQ(f.Messages.size(), 1u);
    EXPECT_EQ(f.Messages.back(), "Finished searching the document. No matches were found.");
}

} // namespace
} // namespace quillan
