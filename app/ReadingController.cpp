/*
 * Ties the viewer, the reading bar, the state file, the file watcher and the reload timer together
 * for one open document at a time. FDocumentPath is the hub: it is empty when nothing is open, and
 * closing, reloading and the title all test it. DocumentClosing has to run while the old document
 * is still loaded, and DocumentOpened after the next load has ended. Reloads go from Reload to
 * TryReload, which probes the file before the viewer reads it and comes back through FRetryTimer
 * when it has to wait. A presentation saves the window and view on entry, and StopPresentation
 * puts them back.
 */
#include "ReadingController.h"

#include "ReadingBar.h"
#include "Unit2.h"
#include "pdf/document/PDFDocument.h"
#include "pdf/document/PDFDocumentInformation.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerNavigationPane.h"
#include "viewer/PDFViewerPasswordDialog.h"
#include "viewer/PDFViewerTextSearch.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QShortcut>

namespace quillan {

namespace {

// Milliseconds until a reload that had to wait for a dialog or a search is tried again.
constexpr int PostponeInterval = 500;

const QString FileGoneNotice = QStringLiteral("el archivo ya no está en el disco: se muestran sus páginas anteriores");
const QString UnreadableNotice = QStringLiteral("el archivo cambió y no se pudo leer: se muestran sus páginas anteriores");

} // namespace

// The form must already have its PDFViewer1, as the reference to it is bound here. The controller
// and the bar are both children of the form.
TReadingController::TReadingController(TForm2& form, QString caption, QString stateFilePath)
    : QObject(&form), FForm(form), FViewer(*form.PDFViewer1), FCaption(std::move(caption)),
      FStates(std::move(stateFilePath))
{
    // Started before anything can call Reload: every time handed to FRetry is read from this
    // clock.
    FClock.start();
    FBar = new TReadingBar(FViewer.Viewer(), &form);
    FBar->FOnDone = [this] { FViewer.setFocus(); };
    FBar->FOnToggleContinuous = [this] { ToggleContinuous(); };
    FBar->FOnToggleTwoPages = [this] { ToggleTwoPages(); };
    FBar->FOnToggleCoverAlone = [this] { ToggleCoverAlone(); };
    FStates.Load();
    // The stored choices go to the viewer only after Load, which starts by resetting both flags to
    // false.
    FViewer.SetNightReading(FStates.FNightReading);
    FViewer.SetNightKeepsImages(FStates.FNightKeepsImages);
    FBar->SetNightKeepsImages(FStates.FNightKeepsImages);
    FBar->FOnToggleNightKeepsImages = [this] { SetNightKeepsImages(!FViewer.GetNightKeepsImages()); };

    FAskPassword = [this](std::string& password) { return ShowPasswordDialog(&FForm, password); };
    // During a reload the first request gets the password that opened the document, without a
    // dialog. A second request in the same reload means that it did not fit, so the reader is
    // asked. What the reader types stays provisional in FTypedPassword until Adopt sees a loaded
    // document.
    FViewer.Viewer().FOnGetPassword = [this](std::string& password) {
        if (FReloading && FPasswordKnown && !FKnownPasswordTried) {
            FKnownPasswordTried = true;
            password = FPassword;
            return true;
        }
        if (!FAskPassword(password))
            return false;
        FTypedPassword = password;
        FPasswordTyped = true;
        return true;
    };

    FWatcher.FOnChanged = [this] { FForm.ReloadDocument(); };
    FWatcher.FOnMissing = [this] { FBar->ShowNotice(FileGoneNotice); };
    FRetryTimer.setSingleShot(true);
    connect(&FRetryTimer, &QTimer::timeout, this, [this] { TryReload(); });
    CreateShortcuts();
}

TReadingController::~TReadingController()
{
    // The handler captures this, so the viewer must not hold it longer than the controller lives.
    FViewer.Viewer().FOnGetPassword = nullptr;
}

void TReadingController::CreateShortcuts()
{
    // Each shortcut belongs to the widget it is created on, while the connection has the
    // controller as its context and ends with it.
    auto add = [this](const QKeySequence& keys, QWidget* owner, Qt::ShortcutContext context, auto action) {
        auto* shortcut = new QShortcut(keys, owner);
        shortcut->setContext(context);
        connect(shortcut, &QShortcut::activated, this, action);
    };
    add(QKeySequence(Qt::CTRL | Qt::Key_O), &FForm, Qt::WindowShortcut, [this] { FForm.Button1Click(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_W), &FForm, Qt::WindowShortcut, [this] { FForm.close(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_Q), &FForm, Qt::WindowShortcut, [this] { FForm.close(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_R), &FForm, Qt::WindowShortcut, [this] { FForm.ReloadDocument(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_G), &FForm, Qt::WindowShortcut, [this] { FBar->FocusPageBox(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_L), &FForm, Qt::WindowShortcut, [this] { FBar->FocusPageBox(); });
    add(QKeySequence(Qt::CTRL | Qt::Key_I), &FForm, Qt::WindowShortcut,
        [this] { SetNightReading(!FViewer.GetNightReading()); });
    add(QKeySequence(Qt::Key_F11), &FForm, Qt::WindowShortcut, [this] { ToggleFullScreen(); });
    add(QKeySequence(Qt::Key_F5), &FForm, Qt::WindowShortcut, [this] { StartPresentation(); });
    // Letters act only while the pages have the keyboard, never while a box is typed in.
    add(QKeySequence(Qt::Key_C), &FViewer, Qt::WidgetShortcut, [this] { ToggleContinuous(); });
    add(QKeySequence(Qt::Key_D), &FViewer, Qt::WidgetShortcut, [this] { ToggleTwoPages(); });
}

// Keeps the reader's place, then forgets the document. The state is taken from the viewer, so a
// call made after the document has been unloaded stores nothing. The path is cleared at the end,
// so a second call in a row does not store the place again.
void TReadingController::DocumentClosing()
{
    // The place kept is the reader's own, not the presentation's.
    StopPresentation();
    // A pending retry or a change seen by the watcher must not start a reload of a document that
    // is leaving.
    FRetryTimer.stop();
    FRetry.Finished();
    FWatcher.Watch({});
    if (!FDocumentPath.isEmpty() && FViewer.Viewer().IsDocumentLoaded()) {
        FStates.Store(FDocumentPath, CaptureReadingState(FViewer.Viewer()));
        FStates.Save();
    }
    FDocumentPath.clear();
    // The password belongs to this document and is not to be offered for the next one.
    FPasswordKnown = FPasswordTyped = false;
    FPassword.clear();
    FBar->ShowNotice({});
}

// Adopt comes first because it leaves FDocumentPath empty when the load failed, and then no stored
// place is looked up. The bar is brought up to date in either case.
void TReadingController::DocumentOpened(const QString& path)
{
    Adopt(path);
    if (!FDocumentPath.isEmpty())
        if (const std::optional<TReadingState> state = FStates.Find(path))
            ApplyReadingState(FViewer.Viewer(), *state);
    ViewChanged();
}

// Shared by a first load and a reload. A typed password becomes the known one only if a document
// did load with it; without a document the path is empty, so the watcher gets an empty path and
// the title falls back to the caption.
void TReadingController::Adopt(const QString& path)
{
    const bool loaded = FViewer.Viewer().IsDocumentLoaded();
    FDocumentPath = loaded ? path : QString();
    if (loaded && FPasswordTyped) {
        FPassword = FTypedPassword;
        FPasswordKnown = true;
    }
    FPasswordTyped = false;
    FWatcher.Watch(FDocumentPath);
    UpdateTitle();
}

void TReadingController::UpdateTitle()
{
    if (FDocumentPath.isEmpty()) {
        FForm.setWindowTitle(FCaption);
        return;
    }
    // Simplifying trims the title and collapses its white space, so one made of blanks counts as
    // empty. A file /docs/a.pdf with such a title is shown as "a.pdf - " and the caption.
    QString name = QString::fromStdString(FViewer.Viewer().GetDocument().GetInformation().FTitle).simplified();
    if (name.isEmpty())
        name = QFileInfo(FDocumentPath).fileName();
    FForm.setWindowTitle(name + QStringLiteral(" - ") + FCaption);
}

// While presenting, each change fits the page again, since pages of one document may differ in
// size. The bar is updated last so that it shows the zoom that results.
void TReadingController::ViewChanged()
{
    if (FPresenting)
        FitWholePage();
    FBar->Update();
}

void TReadingController::FitWholePage()
{
    TPDFCustomViewer& viewer = FViewer.Viewer();
    // Setting the zoom is itself a view change that can lead back here through ViewChanged;
    // FFitting ends that loop.
    if (FFitting || viewer.GetPageCount() == 0)
        return;
    FFitting = true;
    const TViewerSize size = viewer.GetPage(viewer.GetCurrentPageIndex()).FPageSize;
    const TViewerRect area = viewer.GetPagesArea();
    // The smaller of the two ratios lets the whole page fit. An area of 1920 x 1080 and a page of
    // 1600 x 800 give 120 and 135, so the zoom is 120. The fraction is cut off, never rounded up,
    // as a larger factor would push the page over the edge.
    if (size.Width > 0 && size.Height > 0 && !area.IsEmpty())
        viewer.SetZoomFactor(static_cast<int>(std::min(100LL * area.Width() / size.Width, 100LL * area.Height() / size.Height)));
    FFitting = false;
}

void TReadingController::Reload()
{
    if (FDocumentPath.isEmpty())
        return;
    // TryReload returns at once unless FRetry is active, so the change is reported before the
    // attempt.
    FRetry.Changed(FClock.elapsed());
    TryReload();
}

// Reads the file into a throwaway document, so that the viewer's pages are not given up for a file
// that cannot be read. Any standard exception from the load counts as not readable yet.
bool TReadingController::Probe() const
{
    TPDFDocument probe;
    probe.FPasswordAttemptsLimit = 1;
    // The probe never opens a dialog: it offers the known password once and declines every further
    // request.
    bool tried = false;
    probe.FOnGetPassword = [&](TPDFDocument&, std::string& password) {
        // An unknown password is the viewer's to ask for; the file itself reads.
        if (!FPasswordKnown || tried)
            return false;
        tried = true;
        password = FPassword;
        return true;
    };
    try {
        probe.LoadFromFile(QFile::encodeName(FDocumentPath).toStdString());
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Runs from Reload and from the timer. An attempt ends in one of four ways: postponed, file gone,
// loaded, or failed with a retry or a notice.
void TReadingController::TryReload()
{
    if (FDocumentPath.isEmpty() || !FRetry.IsActive())
        return;
    // Not while a dialog works with the pages (printing, a password asked by this very
    // reload) or a search reads them: the reload waits for them.
    if (FReloading || QApplication::activeModalWidget() || FViewer.Viewer().GetTextSearch().IsLocked()) {
        // Waiting is reported as a change and not through Failed, because the file was not even
        // read. FReloading matters here since a password dialog runs its own event loop, in which
        // the timer can fire and enter this method again.
        FRetry.Changed(FClock.elapsed());
        FRetryTimer.start(PostponeInterval);
        return;
    }
    // A missing file ends the retries at once; the viewer is left as it is, so the old pages stay.
    if (!QFileInfo(FDocumentPath).isFile()) {
        FRetry.Finished();
        FBar->ShowNotice(FileGoneNotice);
        return;
    }
    bool loaded = false;
    if (Probe()) {
        // Taken before the load replaces the document. The place comes from the view as it is now,
        // not from FStates, which holds the one stored at an earlier closing.
        const TReadingState state = CaptureReadingState(FViewer.Viewer());
        const QString path = FDocumentPath;
        // These two flags let the password handler answer for the reader, once per attempt.
        FReloading = true;
        FKnownPasswordTried = false;
        try {
            FViewer.LoadFromFile(QFile::encodeName(path).toStdString());
            loaded = FViewer.Viewer().IsDocumentLoaded();
        } catch (const std::exception&) {
            // Changed again between the two reads: the next attempt shows it.
        }
        // Reached after a caught exception too; left set, it would make each later attempt
        // postpone itself.
        FReloading = false;
        if (loaded) {
            Adopt(path);
            ApplyReadingState(FViewer.Viewer(), state);
            ViewChanged();
        }
    }
    if (loaded) {
        FRetry.Finished();
        FBar->ShowNotice({});
        return;
    }
    // A delay of zero or more is the wait before the next attempt; a negative one means giving up,
    // and the notice tells the reader.
    const int delay = FRetry.Failed(FClock.elapsed());
    if (delay < 0)
        FBar->ShowNotice(UnreadableNotice);
    else
        FRetryTimer.start(delay);
}

// True means the event is used up and goes no further. Only widgets whose window is the form are
// handled, so Esc in a separate dialog window stays with that dialog.
bool TReadingController::FilterEvent(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != &FForm)
        return false;
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            // Esc ends a presentation or full screen before anything else.
            if (FPresenting)
                StopPresentation();
            else if (FForm.isFullScreen())
                ToggleFullScreen();
            else if (FBar->HasFocusWithin())
                FBar->Leave();
            else
                return false;
            return true;
        }
        // Outside a presentation, keys other than Esc keep their usual meaning.
        if (!FPresenting)
            return false;
        TPDFCustomViewer& viewer = FViewer.Viewer();
        switch (key) {
        case Qt::Key_Space:
        case Qt::Key_PageDown:
        case Qt::Key_Right:
        case Qt::Key_Down:
            viewer.GoToNextPage();
            return true;
        case Qt::Key_Backspace:
        case Qt::Key_PageUp:
        case Qt::Key_Left:
        case Qt::Key_Up:
            viewer.GoToPrevPage();
            return true;
        case Qt::Key_Home:
            viewer.GoToFirstPage();
            return true;
        case Qt::Key_End:
            viewer.GoToLastPage();
            return true;
        default:
            return false;
        }
    }
    if (FPresenting && event->type() == QEvent::Resize && watched == &FViewer) {
        // The window takes the screen's size when the window system says so; the page follows
        // once the viewer knows its new size.
        QMetaObject::invokeMethod(this, [this] { FitWholePage(); }, Qt::QueuedConnection);
        return false;
    }
    const QEvent::Type type = event->type();
    // The press and the double click are swallowed and only the release turns the page. A double
    // click arrives as press, release, double click, release, and so moves two pages on.
    if (FPresenting && watched == FViewer.viewport() &&
        (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease || type == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // A click turns the page; it selects nothing.
        if (type == QEvent::MouseButtonRelease)
            FViewer.Viewer().GoToNextPage();
        return true;
    }
    return false;
}

// In a presentation this ends the presentation rather than only leaving full screen, so the hidden
// panels come back as well.
void TReadingController::ToggleFullScreen()
{
    if (FPresenting) {
        StopPresentation();
        return;
    }
    if (FForm.isFullScreen()) {
        if (FWasMaximized)
            FForm.showMaximized();
        else
            FForm.showNormal();
    } else {
        // Must be read before going full screen, as it decides how the window is shown on the way
        // back.
        FWasMaximized = FForm.isMaximized();
        FForm.showFullScreen();
    }
}

void TReadingController::StartPresentation()
{
    TPDFCustomViewer& viewer = FViewer.Viewer();
    if (FPresenting || !viewer.IsDocumentLoaded())
        return;
    // Set before the changes below, so that any view change they cause is already treated as part
    // of the presentation.
    FPresenting = true;
    FViewBeforePresentation = CaptureReadingState(viewer);
    // If the window is full screen already, FWasMaximized holds what ToggleFullScreen recorded and
    // must not be overwritten.
    FWasFullScreen = FForm.isFullScreen();
    if (!FWasFullScreen)
        FWasMaximized = FForm.isMaximized();
    FToolBarWasVisible = FForm.Panel1->isVisible();
    FHistoryPanelWidthBefore = FForm.HistoryPanelWidth();
    FNavigationPaneWasVisible = FForm.NavigationPane->isVisible();
    for (QWidget* part : {static_cast<QWidget*>(FForm.Panel1), FForm.Panelloshistoricos,
                          static_cast<QWidget*>(FForm.NavigationPane), static_cast<QWidget*>(FBar)})
        part->hide();
    FViewer.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FViewer.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FViewer.SetPresentation(true);
    // A new layout may move the current page, so the page is read before the change and gone to
    // after it.
    const int page = viewer.GetCurrentPageIndex();
    viewer.SetLayout({false, false, true});
    viewer.GoToPage(page);
    FForm.showFullScreen();
    FViewer.setFocus();
    // A first fit with the size known now; the resize branch of FilterEvent fits again when the
    // full-screen size arrives.
    FitWholePage();
}

void TReadingController::StopPresentation()
{
    if (!FPresenting)
        return;
    // Cleared first, so that ViewChanged no longer fits the page while the old view is being
    // restored.
    FPresenting = false;
    TPDFCustomViewer& viewer = FViewer.Viewer();
    const int page = viewer.GetCurrentPageIndex();
    FViewer.SetPresentation(false);
    FViewer.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FViewer.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FForm.Panel1->setVisible(FToolBarWasVisible);
    // The history panel is judged by its width before the presentation: zero means it was closed.
    FForm.Panelloshistoricos->setVisible(FHistoryPanelWidthBefore > 0);
    FForm.NavigationPane->setVisible(FNavigationPaneWasVisible);
    FBar->show();
    // A presentation started from full screen returns to full screen.
    if (!FWasFullScreen) {
        if (FWasMaximized)
            FForm.showMaximized();
        else
            FForm.showNormal();
    }
    // The reader comes back to the layout and zoom of before, on the page the talk ended at.
    TReadingState state = FViewBeforePresentation;
    viewer.SetLayout(state.Layout);
    // The stored factor counts only without a fit mode; otherwise the mode determines the zoom.
    // Started on page 4 at 125 % and ended on page 9, the reader is on page 9 at 125 %.
    if (state.ZoomMode == pzmNone)
        viewer.SetZoomFactor(state.ZoomFactor);
    viewer.SetZoomMode(state.ZoomMode);
    viewer.GoToPage(page);
    FViewer.setFocus();
    ViewChanged();
}

// The viewer is set every time, but the state file is written only when the choice differs from
// the stored one.
void TReadingController::SetNightReading(bool value)
{
    FViewer.SetNightReading(value);
    if (FStates.FNightReading == value)
        return;
    FStates.FNightReading = value;
    FStates.Save();
}

void TReadingController::SetNightKeepsImages(bool value)
{
    FViewer.SetNightKeepsImages(value);
    FBar->SetNightKeepsImages(value);
    if (FStates.FNightKeepsImages == value)
        return;
    FStates.FNightKeepsImages = value;
    FStates.Save();
}

// Works on a copy of the layout, so the flags that the change does not touch keep their values.
void TReadingController::ChangeLayout(const std::function<void(TPreviewLayout&)>& change)
{
    TPreviewLayout layout = FViewer.Viewer().GetLayout();
    change(layout);
    FViewer.Viewer().SetLayout(layout);
    FViewer.viewport()->update();
    ViewChanged();
}

void TReadingController::ToggleContinuous()
{
    ChangeLayout([](TPreviewLayout& layout) { layout.Continuous = !layout.Continuous; });
}

void TReadingController::ToggleTwoPages()
{
    ChangeLayout([](TPreviewLayout& layout) { layout.TwoPages = !layout.TwoPages; });
}

void TReadingController::ToggleCoverAlone()
{
    ChangeLayout([](TPreviewLayout& layout) { layout.CoverAlone = !layout.CoverAlone; });
}

} // namespace quillan
