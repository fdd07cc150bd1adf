#pragma once

#include "HistoryFile.h"
#include "QuillanSettings.h"

#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QSplitter;
class QToolButton;

namespace quillan {

class TDocumentSaving;
class TPDFComponentPrinter;
class TPDFViewer;
class TPDFViewerEditing;
class TPDFViewerNavigationPane;
class TReadingController;

// The main window: a narrow tool bar on the left, the collapsible history of every file
// opened, and the viewer filling the rest. All PDF work is the viewer's; this window only
// calls it, keeps the history file and offers the share command.
class TForm2 : public QWidget {
public:
    static constexpr int HistoryPanelOpenWidth = 400;

    explicit TForm2(const TQuillanSettings& settings, QWidget* parent = nullptr);
    ~TForm2() override;

    // What happens once the window is shown: find the history file (beside the executable, or
    // in the user's data folder when that folder cannot be written), create it when missing,
    // load it, and open the first command-line argument.
    void FormShow(const QStringList& arguments, const QString& executableFolder, const QString& dataFolder);

    void Button1Click();
    void ButtonpdfhistoricosClick();
    // Where the open dialog starts: the current document's folder, else the folder last chosen
    // from, else the home folder.
    QString OpenDialogFolder() const;
    void ListpdfDblClick();
    void ButtonacercarClick();
    void ButtonalejarClick();
    void ButtonalinearClick();
    void ButtonimprimirpdfClick();
    void ButtonConfirmarlasClick();
    // F9: shows the navigation pane, or hides it.
    void ToggleNavigationPane();
    // Reads the open file again (Ctrl+R, or the file changed on disk): the one way a reload
    // starts.
    void ReloadDocument();

    bool ExisteEnListITEMS() const;
    QStringList HistoryEntries() const;
    int HistoryPanelWidth() const { return FHistoryPanelWidth; }

    // Unit state, as the share command and the history read it.
    QString RaizExe;
    QString archivoaleer;
    QString quews;
    QString zzz;
    QString zzz2;
    QString xxx;

    QWidget* Panel1 = nullptr;
    QToolButton* Buttonpdfhistoricos = nullptr;
    QToolButton* Buttonabrirpdf = nullptr;
    QToolButton* Buttonacercar = nullptr;
    QToolButton* Buttonalejar = nullptr;
    QToolButton* Buttonalinear = nullptr;
    QToolButton* Buttonimprimirpdf = nullptr;
    QToolButton* ButtonConfirmarlas = nullptr;
    QLineEdit* Editarchivo = nullptr;
    QLabel* Label2 = nullptr;
    QWidget* Panelloshistoricos = nullptr;
    QLabel* Label1 = nullptr;
    QListWidget* Listpdf = nullptr;
    TPDFViewer* PDFViewer1 = nullptr;
    // Bookmarks and page thumbnails beside the pages: hidden until F9 shows it.
    TPDFViewerNavigationPane* NavigationPane = nullptr;
    QSplitter* ViewerSplitter = nullptr;
    // Prints the viewer's document; it also answers Ctrl+P in the viewer.
    std::unique_ptr<TPDFComponentPrinter> ComponentPrinter1;
    // Filling in forms in the viewer, and saving (Ctrl+S, Ctrl+Shift+S, Ctrl+Z undoes).
    TPDFViewerEditing* Editing = nullptr;
    std::unique_ptr<TDocumentSaving> DocumentSaving;
    // The reading bar, full screen and presentation, night reading, layouts, the place kept
    // per document and the file followed on disk.
    TReadingController* Reading = nullptr;

    // The window's dialogs and the desktop, replaceable so that its logic runs without a
    // display. The defaults are the real dialogs.
    std::function<QString()> FChooseFile;
    std::function<QString()> FAskNumber;
    std::function<void(const QString&)> FShowInformation;
    std::function<void(const QString&)> FShowError;
    std::function<void(const QUrl&)> FOpenUrl;
    std::function<void()> FShowAboutWindow;
    std::function<void()> FPrint;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // A PDF file dropped on the window opens as if chosen in the open dialog.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QToolButton* AddToolButton(const QString& caption, int height, int glyph, void (TForm2::*action)());
    QWidget* CreateToolBar();
    QWidget* CreateHistoryPanel();
    void SetHistoryPanelWidth(int width);
    void ActivateViewer();
    // Loads a file into the viewer; a failure is shown and reported as false.
    bool LoadDocument(const QString& path);
    // What follows a file chosen in the open dialog (or dropped on the window).
    void OpenChosenFile(const QString& path);
    void AddToHistory(const QString& path);
    void SaveHistory();
    void ShowHistoryError(const std::exception& error);

    TQuillanSettings FSettings;
    THistoryFile FHistoryFile;
    int FHistoryPanelWidth = 0;
    // The folder of the file last chosen in the open dialog.
    QString FLastOpenFolder;
    bool FHistoryErrorShown = false;
};

} // namespace quillan
