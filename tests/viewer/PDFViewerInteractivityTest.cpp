/*
 * Checks what following a link may do: which addresses open at once, which are asked about, which
 * are refused, and where jumps inside the document land. A recording desktop stands in for the
 * real one, so opened addresses and questions end up in vectors that the tests read back. Some
 * tests call the controller directly on a viewer without a window. Others send mouse events to a
 * whole widget showing a small PDF built in memory, so the path runs from the click through the
 * link's action to the desktop.
 */
#include "viewer/PDFViewerInteractivityController.h"

#include "PDFViewerTesting.h"
#include "pdf/document/PDFAction.h"
#include "pdf/document/PDFOutline.h"
#include "support/PDFTestFile.h"
#include "viewer/PDFCustomViewer.h"
#include "viewer/PDFViewer.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace quillan {
namespace {

using test::TRecordingHost;
using test::TTemporaryPDF;

TEST(ViewerLinks, OnlyWebAddressesOpenWithoutAsking)
{
    // The scheme is matched in either case, but it is not enough by itself: "http:/no-host" names
    // no host and so is asked about, as is an address with no scheme. A blank address is refused,
    // not asked about.
    const struct {
        const char* Uri;
        TPDFLinkSafety Expected;
    } cases[] = {
        {"https://example.com/a b", TPDFLinkSafety::Open},
        {"HTTP://example.com", TPDFLinkSafety::Open},
        {"mailto:ann@example.com", TPDFLinkSafety::Ask},
        {"file:///etc/passwd", TPDFLinkSafety::Ask},
        {"http:/no-host", TPDFLinkSafety::Ask},
        {"www.example.com", TPDFLinkSafety::Ask},
        {"steam://run/1", TPDFLinkSafety::Ask},
        {"javascript:app.alert(1)", TPDFLinkSafety::Refuse},
        {"  ", TPDFLinkSafety::Refuse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDFClassifyUri(QString::fromUtf8(c.Uri)), c.Expected) << c.Uri;
}

// A desktop that records what would be opened and answers questions as told.
struct TRecordingDesktop {
    // These callbacks point back at this recorder, so it has to outlive whatever they are handed
    // to.
    TPDFViewerDesktop Desktop;
    std::vector<QString> Questions;
    std::vector<QUrl> Opened;
    // False by default, so a test that expects something to open after a question must set this
    // first.
    bool Answer = false;
    // True means the host has dealt with the click itself, and then nothing may be opened.
    bool Handled = false;

    // The lambdas capture this and read Answer and Handled when called, so a test can change
    // either between two clicks. A copied recorder would still write to the first one.
    TRecordingDesktop()
    {
        Desktop.OnHyperlinkClick = [this](const QString&) { return Handled; };
        Desktop.Confirm = [this](const QString& question) {
            Questions.push_back(question);
            return Answer;
        };
        Desktop.Open = [this](const QUrl& url) { Opened.push_back(url); };
    }
};

// A viewer with three Letter pages and no widget. The host is declared before the viewer that
// keeps a pointer to it, so it is built first and destroyed last.
struct TLinkFixture {
    TLinkFixture() : File({{612, 792}, {612, 792}, {612, 792}}), Viewer(&Host)
    {
        Viewer.SetRenderContentInBackground(false);
        // Each reading is 10000 later than the one before (10000, 20000, 30000), so two steps of a
        // test never look close together in time and the result does not depend on the machine's
        // speed.
        Viewer.FClock = [this] { return Now += 10000; };
        Viewer.SetClientSize(1000, 800);
        Viewer.LoadFromFile(File.Path());
    }
    TTemporaryPDF File;
    TRecordingHost Host;
    TPDFCustomViewer Viewer;
    TRecordingDesktop Desktop;
    int64_t Now = 0;
};

TEST(ViewerLinks, AddressesAndFilesOpenOnlyAsTheRulesSay)
{
    // The counts build up through the test: one address opened at first, still one after the
    // refusals, two after the file, and still two once the host handles clicks.
    TLinkFixture fixture;
    TPDFViewerInteractivityController controller(fixture.Viewer, fixture.Desktop.Desktop);
    TRecordingDesktop& desktop = fixture.Desktop;

    controller.OpenUri("https://example.com/");
    EXPECT_TRUE(desktop.Questions.empty());
    ASSERT_EQ(desktop.Opened.size(), 1u);

    // Answer is still false here. The script is refused without a question, so the single question
    // recorded must come from the file link.
    controller.OpenUri("javascript:app.alert(1)");
    controller.OpenUri("file:///bin/sh");
    ASSERT_EQ(desktop.Questions.size(), 1u) << "a file link is asked about, a script never";
    EXPECT_TRUE(desktop.Questions[0].contains(QStringLiteral("file:///bin/sh")));
    EXPECT_EQ(desktop.Opened.size(), 1u) << "refused";

    desktop.Answer = true;
    controller.OpenFile("notes.txt");
    ASSERT_EQ(desktop.Opened.size(), 2u);
    EXPECT_EQ(desktop.Opened.back().toLocalFile().toStdString(),
              (std::filesystem::path(fixture.File.Path()).parent_path() / "notes.txt").string())
        << "a relative name lies beside the document";

    desktop.Handled = true;
    controller.OpenUri("https://example.com/other");
    EXPECT_EQ(desktop.Opened.size(), 2u) << "the host handled the click";
}

TEST(ViewerLinks, TargetsArePlacedAtTheTopLeftAndBackReturns)
{
    TLinkFixture fixture;
    TPDFCustomViewer& viewer = fixture.Viewer;
    TPDFViewerInteractivityController controller(viewer, fixture.Desktop.Desktop);
    // Kept to be compared after both jumps have been undone.
    const TViewerPoint start = viewer.GetLeftTop();

    TPDFTarget target;
    // Page indexes count from 0, so this is the second page. Heights count up from the page's
    // bottom edge, as PDF has them.
    target.FPageIndex = 1;
    target.FX = 0;
    target.FY = 396; // half-way down the page
    controller.ShowDocumentPosition(target);
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 1);
    // Asks which document point lies one pixel inside the page's left edge and half a pixel below
    // the client's top. The tolerance of 2 leaves room for scrolling by whole pixels.
    const TPointF shown = viewer.ViewerToDocument(1, TPointF{float(viewer.GetPage(1).FBounds.Left) + 1, 0.5f});
    EXPECT_NEAR(shown.Y, 396, 2) << "the target's height is at the client's top";

    TPDFTarget zoomed;
    zoomed.FMode = tmFit;
    zoomed.FPageIndex = 2;
    // The target's zoom is a factor while the viewer counts in percent, so 2 becomes 200.
    zoomed.FZoom = 2;
    controller.ShowDocumentPosition(zoomed);
    EXPECT_EQ(viewer.GetZoomFactor(), 200);
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 2);

    // Each of the two jumps left one view to return to: the first step back undoes the zoomed
    // target, the second undoes the jump to page index 1.
    viewer.GoToPrevView();
    EXPECT_EQ(viewer.GetCurrentPageIndex(), 1);
    viewer.GoToPrevView();
    EXPECT_EQ(viewer.GetLeftTop(), start) << "back where the reader was";

    // The document has page indexes 0 to 2. A target beyond them must leave the view where it was,
    // without an exception.
    TPDFTarget outside;
    outside.FPageIndex = 7;
    const TViewerPoint before = viewer.GetLeftTop();
    controller.ShowDocumentPosition(outside);
    EXPECT_EQ(viewer.GetLeftTop(), before);
}

} // namespace
} // namespace quillan

namespace quillan {
namespace {

// Three Letter pages; the first has a web link at (50 50 150 100) and a link to the third
// page at (50 200 150 250).
std::string LinkedDocument()
{
    test::TPDFTestFile file;
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>");
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [6 0 R 7 0 R] >>");
    file.AddObject(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    file.AddObject(5, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] >>");
    file.AddObject(6, "<< /Type /Annot /Subtype /Link /Rect [50 50 150 100] /A << /S /URI /URI (https://example.com/) >> >>");
    file.AddObject(7, "<< /Type /Annot /Subtype /Link /Rect [50 200 150 250] /Dest [5 0 R /Fit] >>");
    file.AddXrefTable("/Root 1 0 R /Size 8");
    return file.Data();
}

// A visible widget with the recording desktop in place. The widget is declared last, so it is
// destroyed before the desktop its callbacks write to and before the file it shows.
struct TWidgetFixture {
    explicit TWidgetFixture(const std::string& document = LinkedDocument()) : File({}, document)
    {
        Widget.resize(900, 700);
        Widget.show();
        Widget.FDesktop = Desktop.Desktop;
        Widget.LoadFromFile(File.Path());
        // Lets the pending show and resize events arrive, so that positions asked for afterwards
        // belong to the final layout.
        QApplication::processEvents();
    }
    // Turns a point of the first page, in PDF units from its bottom left, into a viewport pixel.
    // It depends on the present scroll and zoom, so ask again after either has changed.
    QPoint At(float x, float y) const
    {
        const TPointF client = Widget.Viewer().DocumentToViewer(0, TPointF{x, y});
        return QPoint(int(client.X), int(client.Y));
    }
    // Sends press and release at the same point, so it cannot be taken for a drag. Both are
    // delivered before this returns, and the caller can check the outcome at once. At release the
    // button is no longer held, hence NoButton for the buttons.
    void Click(QPoint point)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), Widget.viewport()->mapToGlobal(QPointF(point)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(Widget.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(point), Widget.viewport()->mapToGlobal(QPointF(point)),
                            Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(Widget.viewport(), &release);
    }
    TTemporaryPDF File;
    TRecordingDesktop Desktop;
    TPDFViewer Widget;
};

TEST(ViewerLinks, ClickingALinkFollowsItAndTheCursorSaysSo)
{
    TWidgetFixture f;
    // The middle of the web link's rectangle, 50 to 150 across and 50 to 100 up.
    const QPoint web = f.At(100, 75);
    EXPECT_TRUE(f.Widget.Viewer().HitTest({web.x(), web.y()}).HitCodes & hcHyperlink);
    // The gap between the two links lies 25 to 125 points above this middle, so 100 pixels up
    // falls into it at scales between 0.8 and 4 pixels a point.
    EXPECT_FALSE(f.Widget.Viewer().HitTest({web.x(), web.y() - 100}).HitCodes & hcHyperlink);

    // No button is held, so this is plain hovering, and the cursor must change without a click.
    QMouseEvent move(QEvent::MouseMove, QPointF(web), f.Widget.viewport()->mapToGlobal(QPointF(web)), Qt::NoButton,
                     Qt::NoButton, {});
    QApplication::sendEvent(f.Widget.viewport(), &move);
    EXPECT_EQ(f.Widget.viewport()->cursor().shape(), Qt::PointingHandCursor);

    f.Click(web);
    ASSERT_EQ(f.Desktop.Opened.size(), 1u);
    EXPECT_EQ(f.Desktop.Opened[0].toString().toStdString(), "https://example.com/");

    // The middle of the second link, whose destination is object 5, the page with index 2.
    f.Click(f.At(100, 225));
    EXPECT_EQ(f.Widget.Viewer().GetCurrentPageIndex(), 2);
    f.Widget.Viewer().GoToPrevView();
    EXPECT_EQ(f.Widget.Viewer().GetCurrentPageIndex(), 0) << "Back returns from the jump";
}


// One Letter page with a link at (50 50 150 100) whose action is the one given (object 5);
// further objects follow it.
std::string DocumentWithLinkAction(const std::string& action, const std::vector<std::string>& more = {})
{
    test::TPDFTestFile file;
    file.AddObject(1, "<< /Type /Catalog /Pages 2 0 R >>");
    file.AddObject(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    file.AddObject(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Annots [4 0 R] >>");
    file.AddObject(4, "<< /Type /Annot /Subtype /Link /Rect [50 50 150 100] /A 5 0 R >>");
    file.AddObject(5, action);
    // The entry at index i becomes object 6 + i. Callers write their references by this rule, so
    // the two must change together.
    for (size_t i = 0; i < more.size(); ++i)
        file.AddObject(static_cast<int>(6 + i), more[i]);
    // Size is the highest object number plus one: with no further objects the last is 5 and Size
    // is 6.
    file.AddXrefTable("/Root 1 0 R /Size " + std::to_string(6 + more.size()));
    return file.Data();
}

// An action opening the address numbered n. What follows goes in as PDF text, so it can be one
// reference such as "6 0 R" or an array in brackets; empty leaves Next out.
std::string Uri(int n, const std::string& next = {})
{
    return "<< /S /URI /URI (https://example.com/" + std::to_string(n) + ")" + (next.empty() ? "" : " /Next " + next) +
           " >>";
}

TEST(ViewerLinks, OneClickLeavesTheProgramOnceWithoutAskingAndMoreOnlyAfterOneQuestion)
{
    // 5,000 addresses in one Next array; a linear chain of 100; a chain that leads back to its
    // start; one address after a jump.
    std::vector<std::string> array;
    std::string refs;
    // Address 1 is object 6, address 2 is object 7, and so on. The references name the same
    // objects in the same order.
    for (int i = 0; i < 5000; ++i) {
        array.push_back(Uri(i + 1));
        refs += std::to_string(6 + i) + " 0 R ";
    }
    std::vector<std::string> linear;
    // Entry i is object 6 + i and leads to object 7 + i; the last, i = 98, ends the chain. With
    // the link's own action as object 5 that makes 100 addresses.
    for (int i = 0; i < 99; ++i)
        linear.push_back(Uri(i + 1, i + 1 < 99 ? std::to_string(7 + i) + " 0 R" : std::string()));
    // A single address opens without a question, so it opens even when the answer would be no.
    // Longer chains give one question for the whole, and refusing it opens nothing, not even the
    // first address. The loop has two addresses, and each may open only once. A jump stays inside
    // the program, so it does not count towards the question.
    const struct {
        const char* Name;
        std::string Document;
        size_t Questions;
        size_t OpenedWhenRefused;
        size_t MaxOpenedWhenAgreed;
    } cases[] = {
        {"one address", DocumentWithLinkAction(Uri(0)), 0, 1, 1},
        {"5,000 addresses", DocumentWithLinkAction(Uri(0, "[" + refs + "]"), array), 1, 0, PDFMaxActionChainLength},
        {"a chain of 100", DocumentWithLinkAction(Uri(0, "6 0 R"), linear), 1, 0, PDFMaxActionChainDepth + 1},
        {"a loop", DocumentWithLinkAction(Uri(0, "6 0 R"), {Uri(1, "5 0 R")}), 1, 0, 2},
        {"a jump, then an address",
         DocumentWithLinkAction("<< /S /Named /N /NextPage /Next 6 0 R >>", {Uri(1)}), 0, 1, 1},
    };
    for (const auto& c : cases) {
        for (const bool agree : {false, true}) {
            // A new widget for each answer, so the recorded questions and openings start empty.
            TWidgetFixture f(c.Document);
            f.Desktop.Answer = agree;
            f.Click(f.At(100, 75));
            EXPECT_EQ(f.Desktop.Questions.size(), c.Questions) << c.Name;
            if (!agree) {
                EXPECT_EQ(f.Desktop.Opened.size(), c.OpenedWhenRefused) << c.Name;
            } else {
                // At least two must open where the case allows two, so agreeing cannot pass by
                // opening the first address alone. The upper limit shows that long chains are cut.
                EXPECT_GE(f.Desktop.Opened.size(), std::min<size_t>(2, c.MaxOpenedWhenAgreed)) << c.Name;
                EXPECT_LE(f.Desktop.Opened.size(), c.MaxOpenedWhenAgreed) << c.Name;
            }
            if (c.Questions == 1) {
                EXPECT_TRUE(f.Desktop.Questions[0].contains(QStringLiteral("https://example.com/0")))
                    << c.Name << ": the question lists them";
            }
        }
    }
}

TEST(ViewerLinks, MailAddressesAreAskedAboutAndNeverSendFiles)
{
    // Fields are matched in either case: attach and Attachment go, as does the unknown x-extra,
    // while subject and BODY stay as written. When no field is left the question mark goes too.
    // Addresses other than mailto are left alone, even with a field called attach.
    const struct {
        const char* Uri;
        const char* Cleaned;
    } cases[] = {
        {"mailto:ann@example.com", "mailto:ann@example.com"},
        {"mailto:ann@example.com?subject=Hi%20there&attach=/etc/passwd", "mailto:ann@example.com?subject=Hi%20there"},
        {"mailto:ann@example.com?Attachment=~/.ssh/id_rsa&BODY=x&x-extra=1", "mailto:ann@example.com?BODY=x"},
        {"mailto:ann@example.com?attach=a&attach=b", "mailto:ann@example.com"},
        {"https://example.com/?attach=1", "https://example.com/?attach=1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PDFCleanMailAddress(QString::fromUtf8(c.Uri)).toStdString(), c.Cleaned) << c.Uri;

    TLinkFixture fixture;
    TPDFViewerInteractivityController controller(fixture.Viewer, fixture.Desktop.Desktop);
    fixture.Desktop.Answer = true;
    controller.OpenUri("mailto:ann@example.com?attach=/etc/passwd&subject=x");
    ASSERT_EQ(fixture.Desktop.Questions.size(), 1u);
    // The question and the address opened must both be the cleaned form, so that the user agrees
    // to exactly what is opened.
    EXPECT_TRUE(fixture.Desktop.Questions[0].contains(QStringLiteral("mailto:ann@example.com?subject=x")));
    EXPECT_FALSE(fixture.Desktop.Questions[0].contains(QStringLiteral("passwd")));
    ASSERT_EQ(fixture.Desktop.Opened.size(), 1u);
    EXPECT_EQ(fixture.Desktop.Opened[0].toString(QUrl::FullyEncoded).toStdString(), "mailto:ann@example.com?subject=x");
}

TEST(ViewerLinks, TheLaunchQuestionNamesTheFileThatWouldReallyOpen)
{
    TLinkFixture fixture;
    TPDFViewerInteractivityController controller(fixture.Viewer, fixture.Desktop.Desktop);
    // "docs/.." cancels out and "./" drops away, which leaves "../../bin/sh" counted from the
    // document's folder. The line break must not split the question's text.
    controller.OpenFile("docs/../../../bin/./sh\nnot this");
    ASSERT_EQ(fixture.Desktop.Questions.size(), 1u);
    const std::filesystem::path folder = std::filesystem::path(fixture.File.Path()).parent_path();
    const QString expected = QDir::cleanPath(QString::fromStdString((folder / "../../bin/sh").string()));
    // The line break is shown as the visible sign U+240A, so the whole name stays on one line.
    EXPECT_TRUE(fixture.Desktop.Questions[0].contains(expected + QChar(0x240A) + QStringLiteral("not this")))
        << fixture.Desktop.Questions[0].toStdString();
    EXPECT_FALSE(fixture.Desktop.Questions[0].contains(QStringLiteral("..")));
}

} // namespace
} // namespace quillan
