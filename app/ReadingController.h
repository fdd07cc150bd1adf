#pragma once

#include "DocumentFileWatcher.h"
#include "ReadingState.h"
#include "ReadingStateFile.h"
#include "ReloadRetry.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <string>

class QEvent;

namespace quillan {

class TForm2;
class TPDFViewer;
class TReadingBar;

// What the main window offers for everyday reading beyond its tool bar: the reading bar, the
// window title, full screen and presentation, night reading, the page layouts, the place kept
// per document, and following the open file on disk. The window calls it at a few points
// (before a document goes, after one loads, for every event it sees first) and it drives
// the viewer.
class TReadingController : public QObject {
public:
    TReadingController(TForm2& form, QString caption, QString stateFilePath);
    ~TReadingController() override;

    TReadingBar* GetBar() const { return FBar; }
    TReadingStateFile& GetStates() { return FStates; }

    // The open document is about to go (another loads, the window closes): its place is kept.
    void DocumentClosing();
    // A load has ended: a loaded document is shown where it was left, named in the title and
    // followed on disk.
    void DocumentOpened(const QString& path);
    // The page, the zoom or the layout changed.
    void ViewChanged();
    // Reads the open file again, keeping the pages on screen until the new ones are read; a
    // file that does not read yet is tried again for a while.
    void Reload();
    // Keys and clicks the window sees before anyone else; true when used.
    bool FilterEvent(QObject* watched, QEvent* event);

    void ToggleFullScreen();
    void StartPresentation();
    void StopPresentation();
    bool IsPresenting() const { return FPresenting; }
    void SetNightReading(bool value);
    void SetNightKeepsImages(bool value);
    void ToggleContinuous();
    void ToggleTwoPages();
    void ToggleCoverAlone();

    // Asks the user for a password; replaceable so that the logic runs without a display.
    std::function<bool(std::string& password)> FAskPassword;

private:
    void CreateShortcuts();
    // Takes the loaded document (or none) as the one open: its password, title and file.
    void Adopt(const QString& path);
    void UpdateTitle();
    void TryReload();
    // Whether the file reads as a document now (a half-written one does not).
    bool Probe() const;
    void ChangeLayout(const std::function<void(TPreviewLayout&)>& change);
    // A presentation shows the whole page, however its shape compares with the screen's.
    void FitWholePage();
    void SaveStates();

    TForm2& FForm;
    TPDFViewer& FViewer;
    QString FCaption;
    TReadingBar* FBar = nullptr;
    TReadingStateFile FStates;
    TDocumentFileWatcher FWatcher;
    TReloadRetry FRetry;
    QTimer FRetryTimer;
    QElapsedTimer FClock;
    QString FDocumentPath;

    // The password that opened the document, given again when it is read again.
    std::string FPassword;
    bool FPasswordKnown = false;
    std::string FTypedPassword;
    bool FPasswordTyped = false;
    bool FReloading = false;
    bool FKnownPasswordTried = false;

    // What a presentation changes, to be put back when it ends.
    bool FPresenting = false;
    bool FFitting = false;
    bool FWasFullScreen = false;
    bool FWasMaximized = false;
    TReadingState FViewBeforePresentation;
    bool FToolBarWasVisible = true;
    bool FNavigationPaneWasVisible = false;
    int FHistoryPanelWidthBefore = 0;
};

} // namespace quillan
