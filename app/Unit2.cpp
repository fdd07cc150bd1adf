/*
 * Builds the main window around the PDF viewer and routes what the user does to it. Files from the
 * open dialog, a drop, the history or the command line meet in LoadDocument, which asks about
 * unsaved changes and tells Reading before and after the load. archivoaleer carries the path
 * between loading, the history check and the share command, so it must be set before
 * ExisteEnListITEMS is asked. Viewer callbacks feed the navigation pane, the editing and the
 * reading controller, and the destructor takes these helpers down before the viewer. Dialogs and
 * desktop calls go through std::function members set in the constructor.
 */
#include "Unit2.h"

#include "DocumentSaving.h"
#include "FlatButton.h"
#include "HistoryListDelegate.h"
#include "QuillanColors.h"
#include "QuillanSkin.h"
#include "DroppedFile.h"
#include "ReadingBar.h"
#include "ReadingController.h"
#include "ShareLink.h"
#include "ToolbarGlyphs.h"
#include "Unitclose.h"
#include "printing/PDFComponentPrinter.h"
#include "viewer/PDFViewer.h"
#include "viewer/PDFViewerDisplayText.h"
#include "viewer/PDFViewerEditing.h"
#include "viewer/PDFViewerFileName.h"
#include "viewer/PDFViewerNavigationPane.h"
#include "viewer/PDFViewerSelectionController.h"
#include "viewer/PDFViewerTextSearch.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QShortcut>
#include <QSplitter>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace quillan {

namespace {

constexpr int ClientWidth = 1051;
constexpr int ClientHeight = 580;
constexpr int ToolBarWidth = 73;
// Leaves room for the 4-pixel layout margin on either side: 65 + 4 + 4 is the 73 of ToolBarWidth.
constexpr int ToolButtonWidth = 65;

// A file named relative to the working folder is kept by its full, clean path: the history
// entry must open from wherever the program starts next time.
QString AbsoluteDocumentPath(const QString& path)
{
    // An empty path stays empty, which OpenChosenFile takes as a cancelled dialog. With /home/u as
    // the working folder, "docs/../a.pdf" becomes "/home/u/a.pdf".
    return path.isEmpty() ? path : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

TForm2::TForm2(const TQuillanSettings& settings, QWidget* parent) : QWidget(parent), FSettings(settings)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QuillanCaption(settings));
    setFont(TahomaFont(11));
    resize(ClientWidth, ClientHeight);

    FChooseFile = [this] {
        // The start folder is worked out each time the hook runs, so it follows the document open
        // at that moment. Cancelling returns an empty string.
        QFileDialog OpenDialog1(this, QString(), OpenDialogFolder());
        OpenDialog1.setNameFilter(QStringLiteral("lospedf (*.pdf)"));
        OpenDialog1.setDefaultSuffix(QStringLiteral("pdf"));
        OpenDialog1.setFileMode(QFileDialog::ExistingFile);
        OpenDialog1.selectFile(QStringLiteral("*.pdf"));
        return OpenDialog1.exec() == QDialog::Accepted && !OpenDialog1.selectedFiles().isEmpty()
                   ? OpenDialog1.selectedFiles().constFirst()
                   : QString();
    };
    FAskNumber = [this] {
        return QInputDialog::getText(this, QStringLiteral("enviar al whatsapp"), QStringLiteral("número de ws:"));
    };
    FShowInformation = [this](const QString& text) {
        PDFViewerShowMessageBox(this, QMessageBox::Information, windowTitle(), text);
    };
    FShowError = [this](const QString& text) {
        PDFViewerShowMessageBox(this, QMessageBox::Critical, windowTitle(), text);
    };
    FOpenUrl = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    FShowAboutWindow = [this] {
        TForm1 about(FSettings);
        about.exec();
    };

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreateToolBar());
    layout->addWidget(CreateHistoryPanel());
    ViewerSplitter = new QSplitter(Qt::Horizontal, this);
    ViewerSplitter->setChildrenCollapsible(false);
    PDFViewer1 = new TPDFViewer(ViewerSplitter);
    PDFViewer1->setObjectName(QStringLiteral("PDFViewer1"));
    // Links and bookmarks open addresses through the window's replaceable desktop hook.
    PDFViewer1->FDesktop.Open = [this](const QUrl& url) { FOpenUrl(url); };
    NavigationPane = new TPDFViewerNavigationPane(PDFViewer1->Viewer(), PDFViewer1->FDesktop, ViewerSplitter);
    NavigationPane->setObjectName(QStringLiteral("NavigationPane"));
    NavigationPane->hide();
    // The viewer was created inside the splitter first. Adding both again in this order puts the
    // pane at index 0 and the viewer at index 1, the positions that the stretch factor below and
    // ToggleNavigationPane rely on.
    ViewerSplitter->addWidget(NavigationPane);
    ViewerSplitter->addWidget(PDFViewer1);
    ViewerSplitter->setStretchFactor(1, 1);
    Reading = new TReadingController(*this, QuillanCaption(settings), settings.ReadingStateFile);
    auto* viewerColumn = new QVBoxLayout;
    viewerColumn->setSpacing(0);
    viewerColumn->addWidget(ViewerSplitter, 1);
    viewerColumn->addWidget(Reading->GetBar());
    layout->addLayout(viewerColumn, 1);
    setFocusProxy(PDFViewer1);
    setAcceptDrops(true);
    TPDFCustomViewer& viewer = PDFViewer1->Viewer();
    // Held by a plain pointer and deleted in the destructor. DocumentSaving refers to it, so it is
    // made first and goes last of the two.
    Editing = new TPDFViewerEditing(*PDFViewer1);
    DocumentSaving = std::make_unique<TDocumentSaving>(*this, *Editing, QuillanCaption(settings));
    // Reading is left out here because LoadDocument tells it of the new document itself, through
    // DocumentOpened.
    viewer.FOnDocumentLoaded = [this](const TPDFLoadInfo&) {
        NavigationPane->DocumentChanged();
        Editing->DocumentChanged();
    };
    viewer.FOnDocumentUnloaded = [this] {
        NavigationPane->DocumentChanged();
        Editing->DocumentChanged();
        Reading->ViewChanged();
    };
    // Each shortcut is a child of the window and goes with it. The connection keeps its own copy
    // of the action, so the list may vanish after the loop.
    for (const auto& [keys, action] : std::initializer_list<std::pair<QKeySequence, std::function<void()>>>{
             {QKeySequence::Save, [this] { DocumentSaving->Save(); }},
             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [this] { DocumentSaving->SaveAs(); }},
             {QKeySequence::Undo, [this] { Editing->Undo(); }}}) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, action);
    }
    viewer.FOnSelectedPageChanged = [this] {
        NavigationPane->CurrentPageChanged();
        Reading->ViewChanged();
    };
    viewer.FOnZoomFactorChanged = [this] { Reading->ViewChanged(); };
    viewer.FOnZoomModeChanged = [this] { Reading->ViewChanged(); };
    NavigationPane->FOnPrintPages = [this](const std::vector<int>& pages) {
        // Page indexes from the pane are raised by one for the printer: {0, 4} is handed to Print
        // as {1, 5}.
        std::vector<int> numbers;
        for (int page : pages)
            numbers.push_back(page + 1);
        ComponentPrinter1->AddLink(PDFViewer1)->Print(true, numbers);
    };
    NavigationPane->FOnHideRequest = [this] {
        // Focus moves to the viewer so that the keyboard goes on working on the pages once the
        // pane is gone.
        NavigationPane->hide();
        PDFViewer1->setFocus();
    };
    auto* toggle = new QShortcut(QKeySequence(Qt::Key_F9), this);
    connect(toggle, &QShortcut::activated, this, [this] { ToggleNavigationPane(); });
    // A search marks every match on the pages at once.
    PDFViewer1->Viewer().GetOptionsFindPanel().SetHighlightSearchResults(true);

    // The window's own link prints on Letter paper, fitted to the page width; it serves Ctrl+P
    // in the viewer. The print button adds a link of the printer's defaults each time.
    ComponentPrinter1 = std::make_unique<TPDFComponentPrinter>(this);
    TPDFViewerReportLink* link = ComponentPrinter1->AddLink(PDFViewer1);
    link->PrinterPage().Paper = TPDFPaper::Letter();
    link->SetShrinkToPageWidth(true);
    ComponentPrinter1->ConnectViewer(PDFViewer1);
    FPrint = [this] { ComponentPrinter1->AddLink(PDFViewer1)->Print(true); };

    // The window sees every key before the focused control (to close on Esc wherever the focus
    // is), and the exit label is clickable.
    qApp->installEventFilter(this);
    // The width is already 0 at this point, but the panel widget itself has not been hidden yet;
    // this call brings the two into step.
    SetHistoryPanelWidth(0);
}

TForm2::~TForm2()
{
    // Goes first because eventFilter uses Reading, Editing and the viewer, and deleting widgets
    // can itself send events through the application.
    qApp->removeEventFilter(this);
    // The controller drives the viewer: it goes first.
    delete Reading;
    Reading = nullptr;
    // The editing watches the viewer and holds the document's changes: it goes while the
    // viewer is whole.
    DocumentSaving.reset();
    delete Editing;
    Editing = nullptr;
    // The pane goes before the viewer, whose last Clear would otherwise tell it of the
    // unloaded document.
    TPDFCustomViewer& viewer = PDFViewer1->Viewer();
    // The viewer is a child widget, destroyed only by the QWidget base after this body has run.
    // Its callbacks reach for the helpers deleted here, so they are emptied while the viewer still
    // exists.
    viewer.FOnDocumentLoaded = nullptr;
    viewer.FOnDocumentUnloaded = nullptr;
    viewer.FOnSelectedPageChanged = nullptr;
    viewer.FOnZoomFactorChanged = nullptr;
    viewer.FOnZoomModeChanged = nullptr;
    delete NavigationPane;
}

void TForm2::ToggleNavigationPane()
{
    // isHidden tells whether the pane itself was hidden, whereas isVisible would also be false
    // while the window is not on screen yet.
    const bool show = NavigationPane->isHidden();
    NavigationPane->setVisible(show);
    // A pane narrower than the minimum plus 40 is widened to the minimum plus 60; a wider one
    // keeps the width the user gave it. The viewer takes the rest, but at least 1 pixel when the
    // splitter is narrower than the pane. With a minimum of 100 and a splitter of 978, a pane
    // under 140 becomes 160 and the viewer gets 818.
    if (show && ViewerSplitter->sizes().value(0) < TPDFViewerNavigationPane::MinThumbnailSize + 40)
        ViewerSplitter->setSizes({TPDFViewerNavigationPane::MinThumbnailSize + 60,
                                  std::max(1, ViewerSplitter->width() - TPDFViewerNavigationPane::MinThumbnailSize - 60)});
    if (show)
        NavigationPane->CurrentPageChanged();
    else
        PDFViewer1->setFocus();
}

// The glyph travels as an int because the class header does not include TToolbarGlyph; callers
// must pass one of its values. The action is a member function called on this window at each
// click.
QToolButton* TForm2::AddToolButton(const QString& caption, int height, int glyph, void (TForm2::*action)())
{
    auto* button = new TFlatButton(Panel1);
    button->setText(caption);
    button->setIcon(ToolbarGlyph(static_cast<TToolbarGlyph>(glyph)));
    button->setFixedSize(ToolButtonWidth, height);
    // A click leaves the keyboard focus where it was instead of moving it to the button.
    button->setFocusPolicy(Qt::NoFocus);
    connect(button, &QToolButton::clicked, this, [this, action] { (this->*action)(); });
    return button;
}

QWidget* TForm2::CreateToolBar()
{
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(ToolBarWidth);
    FillBackground(Panel1, CreamColor);
    auto* layout = new QVBoxLayout(Panel1);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(0);

    Buttonpdfhistoricos = AddToolButton(QStringLiteral("pdf historicos"), 48, tgHistory, &TForm2::ButtonpdfhistoricosClick);
    Buttonabrirpdf = AddToolButton(QStringLiteral("abrir otro pdf"), 60, tgOpen, &TForm2::Button1Click);
    Buttonacercar = AddToolButton(QStringLiteral("zoom in"), 45, tgZoomIn, &TForm2::ButtonacercarClick);
    Buttonalejar = AddToolButton(QStringLiteral("zoom out"), 39, tgZoomOut, &TForm2::ButtonalejarClick);
    Buttonalinear = AddToolButton(QStringLiteral("alinear pdf"), 39, tgFitPages, &TForm2::ButtonalinearClick);
    Buttonimprimirpdf = AddToolButton(QStringLiteral("imprimir pdf"), 74, tgPrint, &TForm2::ButtonimprimirpdfClick);
    ButtonConfirmarlas = AddToolButton(QStringLiteral("enviar por whatsapp "), 90, tgShare, &TForm2::ButtonConfirmarlasClick);
    // The order of this list is the order of the buttons from top to bottom.
    for (QToolButton* button : {Buttonpdfhistoricos, Buttonabrirpdf, Buttonacercar, Buttonalejar, Buttonalinear,
                                Buttonimprimirpdf, ButtonConfirmarlas})
        layout->addWidget(button, 0, Qt::AlignHCenter);

    Editarchivo = new QLineEdit(Panel1);
    // Never shown: ButtonConfirmarlasClick puts the current path into it.
    Editarchivo->setVisible(false);
    layout->addWidget(Editarchivo);
    layout->addStretch();

    // QLabel has no clicked signal, so the click is caught in eventFilter, which compares the
    // receiver with this pointer.
    Label2 = new QLabel(QStringLiteral(" para salir pulse la tecla Esc "), Panel1);
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setWordWrap(true);
    Label2->setFont(TahomaFont(13));
    Label2->setCursor(Qt::PointingHandCursor);
    layout->addWidget(Label2);
    return Panel1;
}

QWidget* TForm2::CreateHistoryPanel()
{
    Panelloshistoricos = new QWidget(this);
    Panelloshistoricos->setObjectName(QStringLiteral("Panelloshistoricos"));
    auto* layout = new QVBoxLayout(Panelloshistoricos);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    Label1 = new QLabel(QStringLiteral("  hacer doble click para traer el archivo seleccionado"), Panelloshistoricos);
    layout->addWidget(Label1);
    Listpdf = new QListWidget(Panelloshistoricos);
    Listpdf->setObjectName(QStringLiteral("Listpdf"));
    Listpdf->setFont(TahomaFont(13));
    // The list does not take ownership of a delegate; passing the list as its parent is what gets
    // it deleted.
    Listpdf->setItemDelegate(new THistoryListDelegate(Listpdf));
    Listpdf->setUniformItemSizes(true);
    // Rows stay in the order they were added, and HistoryEntries hands them to the file in that
    // same order.
    Listpdf->setSortingEnabled(false);
    Listpdf->setSelectionMode(QAbstractItemView::SingleSelection);
    connect(Listpdf, &QListWidget::itemDoubleClicked, this, [this] { ListpdfDblClick(); });
    layout->addWidget(Listpdf, 1);
    return Panelloshistoricos;
}

void TForm2::SetHistoryPanelWidth(int width)
{
    // The requested width is kept apart from the widget because the history button decides from it
    // whether to open or close. A width of 0 also hides the panel, so that nothing in it can take
    // the focus.
    FHistoryPanelWidth = width;
    Panelloshistoricos->setFixedWidth(width);
    Panelloshistoricos->setVisible(width > 0);
}

void TForm2::ActivateViewer()
{
    PDFViewer1->raise();
    PDFViewer1->setFocus();
}

void TForm2::FormShow(const QStringList& arguments, const QString& executableFolder, const QString& dataFolder)
{
    // The folder has to be settled before the path is set, and the path before the file is created
    // or loaded.
    RaizExe = THistoryFile::ChooseFolder(executableFolder, dataFolder);
    FHistoryFile.SetPath(QDir(RaizExe).filePath(QString::fromLatin1(THistoryFile::FileName)));
    // An exception here costs only the history: it is reported, and the command-line document
    // below is still opened.
    try {
        FHistoryFile.CreateIfMissing();
        const QStringList entries = FHistoryFile.Load();
        // Emptied after a successful load, so that a second call replaces the rows rather than
        // doubling them, and a failed load leaves them alone.
        Listpdf->clear();
        Listpdf->addItems(entries);
        // The notice is wrapped as an exception to share the report-once rule of ShowHistoryError.
        // toStdString gives UTF-8, which is what that method decodes.
        if (!FHistoryFile.GetNotice().isEmpty())
            ShowHistoryError(std::runtime_error(FHistoryFile.GetNotice().toStdString()));
    } catch (const std::exception& error) {
        ShowHistoryError(error);
    }

    // Further arguments are ignored.
    if (arguments.isEmpty())
        return;
    // Set ahead of the load because the history check further down compares the rows with this
    // member.
    archivoaleer = AbsoluteDocumentPath(arguments.constFirst());
    if (!LoadDocument(archivoaleer))
        return;
    if (!ExisteEnListITEMS())
        AddToHistory(archivoaleer);
    ActivateViewer();
}

bool TForm2::LoadDocument(const QString& path)
{
    // A user who declines stops the load before anything has changed. The caller sees the same
    // false as for a failed load, but no error is shown.
    if (!DocumentSaving->ConfirmSetAside())
        return false;
    // Must come before LoadFromFile, while the viewer still holds the outgoing document.
    Reading->DocumentClosing();
    try {
        PDFViewer1->LoadFromFile(PDFViewerEncodeFileName(path).toStdString());
    } catch (const std::exception& error) {
        // The empty path completes the change begun by DocumentClosing by telling the controller
        // that no document was opened.
        Reading->DocumentOpened({});
        FShowError(QString::fromUtf8(error.what()));
        return false;
    }
    Reading->DocumentOpened(path);
    ActivateViewer();
    return true;
}

void TForm2::ReloadDocument()
{
    // The file changed on disk (or F5): unsaved changes are not thrown away unasked.
    if (!DocumentSaving->ConfirmReload())
        return;
    Reading->Reload();
}

void TForm2::Button1Click()
{
    OpenChosenFile(FChooseFile());
}

// Shared by the open dialog and dropEvent, so both get the same path clean-up, history entry and
// panel handling.
void TForm2::OpenChosenFile(const QString& chosen)
{
    const QString path = AbsoluteDocumentPath(chosen);
    if (path.isEmpty())
        return;
    // Remembered before the load, so the next dialog can start in this folder even if the file
    // turns out to be unreadable.
    FLastOpenFolder = QFileInfo(path).absolutePath();
    if (!LoadDocument(path))
        return;
    // Changed only once the load has succeeded, so a refused or failed one leaves the previous
    // path in place. It has to precede the history check, which reads it.
    archivoaleer = path;
    if (!ExisteEnListITEMS()) {
        AddToHistory(path);
        SetHistoryPanelWidth(0);
    }
}

void TForm2::ButtonpdfhistoricosClick()
{
    // The button opens the panel, and closes it again when it is open.
    SetHistoryPanelWidth(HistoryPanelWidth() > 0 ? 0 : HistoryPanelOpenWidth);
}

QString TForm2::OpenDialogFolder() const
{
    if (PDFViewer1->Viewer().IsDocumentLoaded() && !archivoaleer.isEmpty()) {
        const QFileInfo document(archivoaleer);
        // The folder may have been removed or unmounted since the file was opened; the search then
        // falls through to the next choice.
        if (document.absoluteDir().exists())
            return document.absolutePath();
    }
    if (!FLastOpenFolder.isEmpty() && QFileInfo(FLastOpenFolder).isDir())
        return FLastOpenFolder;
    return QDir::homePath();
}

void TForm2::ListpdfDblClick()
{
    SetHistoryPanelWidth(0);
    const QList<QListWidgetItem*> selected = Listpdf->selectedItems();
    if (selected.isEmpty())
        return;
    // The text is copied out of the row before loading. No history check follows, since the path
    // comes from the list itself.
    const QString path = selected.constFirst()->text();
    archivoaleer = path;
    LoadDocument(path);
}

void TForm2::ButtonacercarClick()
{
    PDFViewer1->Viewer().ZoomIn();
    ActivateViewer();
}

void TForm2::ButtonalejarClick()
{
    PDFViewer1->Viewer().ZoomOut();
    ActivateViewer();
}

void TForm2::ButtonalinearClick()
{
    PDFViewer1->Viewer().SetZoomMode(pzmPages);
    ActivateViewer();
}

void TForm2::ButtonimprimirpdfClick()
{
    // A caller may have cleared the hook, and calling an empty std::function throws.
    if (FPrint)
        FPrint();
}

void TForm2::ButtonConfirmarlasClick()
{
    quews = FAskNumber();
    FShowInformation(QStringLiteral("al elegir esta opción se va abrir el whatsapp en el número del cliente\n"
                                    "tenemos que ir a enviar documentos y al abrirse la ventana del navegador\n"
                                    "en el archivo boton derecho del mouse pegar, o con el ataco de teclados ctrl+v"));
    Editarchivo->setText(archivoaleer);
    Editarchivo->selectAll();
    // Set directly rather than through the edit's copy, which copies nothing when the text is
    // empty: before any file is loaded the clipboard must receive the empty text.
    QGuiApplication::clipboard()->setText(archivoaleer);
    // xxx and zzz hold the link with the number as typed; only the encoded zzz2 is opened. A typed
    // "55 12&x" ends that link as "55%2012%26x", so the ampersand cannot start another parameter.
    xxx = FSettings.ShareLinkPrefix + quews;
    zzz = xxx;
    zzz2 = ASuWS(FSettings.ShareLinkPrefix, quews);
    FOpenUrl(ShareLinkUrl(zzz2));
}

bool TForm2::ExisteEnListITEMS() const
{
    // Looks for archivoaleer rather than for an argument, so callers assign that member first.
    return ExisteEnLista(HistoryEntries(), archivoaleer);
}

QStringList TForm2::HistoryEntries() const
{
    QStringList entries;
    for (int row = 0; row < Listpdf->count(); ++row)
        entries.append(Listpdf->item(row)->text());
    return entries;
}

void TForm2::AddToHistory(const QString& path)
{
    // Does not look for duplicates: callers ask ExisteEnListITEMS beforehand. The whole list is
    // then written again, not just the new row.
    Listpdf->addItem(path);
    SaveHistory();
}

void TForm2::SaveHistory()
{
    try {
        // A failed save must not undo the opening of a document, so the exception ends here and
        // the new row stays in the list for this session.
        FHistoryFile.Save(HistoryEntries());
    } catch (const std::exception& error) {
        ShowHistoryError(error);
    }
}

void TForm2::ShowHistoryError(const std::exception& error)
{
    // A read-only or locked history is reported once; the program goes on with the list it has.
    if (FHistoryErrorShown)
        return;
    // Set before the message is shown, so a second error raised while the box is up is already
    // held back.
    FHistoryErrorShown = true;
    FShowError(QString::fromUtf8(error.what()));
}

bool TForm2::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees events of every object, so the controller gets
    // the first chance at each. Returning true keeps an event from its receiver.
    if (Reading && Reading->FilterEvent(watched, event))
        return true;
    // Null for receivers that are not widgets, such as the native window object, which gets key
    // presses too. Together with the window() test this leaves Esc in a separate dialog to that
    // dialog.
    auto* widget = qobject_cast<QWidget*>(watched);
    // While the viewer's find panel is open (or its search runs) Esc belongs to the panel: it
    // stops the search and closes the panel; the next Esc closes the window. A shown caret is
    // hidden by an Esc of its own first, and a field or note being edited takes Esc to give its
    // text back.
    if (event->type() == QEvent::KeyPress && widget && widget->window() == this &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape && !PDFViewer1->IsFindPanelVisible() &&
        !PDFViewer1->Viewer().GetTextSearch().IsLocked() &&
        !PDFViewer1->Viewer().GetSelectionController().IsCaretShown() && !Editing->IsEditing()) {
        close();
        return true;
    }
    // The button is not examined, so releasing any mouse button on the label closes the window.
    // close() still passes through closeEvent, where the user can decline.
    if (event->type() == QEvent::MouseButtonRelease && watched == Label2) {
        close();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm2::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here Qt sends no drop event, so files that DroppedPDFFile turns down are
    // refused while still being dragged.
    if (event->mimeData()->hasUrls() && !DroppedPDFFile(event->mimeData()->urls()).isEmpty())
        event->acceptProposedAction();
}

void TForm2::dropEvent(QDropEvent* event)
{
    const QString path = event->mimeData()->hasUrls() ? DroppedPDFFile(event->mimeData()->urls()) : QString();
    if (path.isEmpty())
        return;
    event->acceptProposedAction();
    OpenChosenFile(path);
}

void TForm2::closeEvent(QCloseEvent* event)
{
    // Asked before any other closing step: ignoring the event keeps the window open with its
    // document and reading state untouched.
    if (!DocumentSaving->ConfirmSetAside()) {
        event->ignore();
        return;
    }
    // Told while the document is still loaded, and before the about window, whose default hook
    // returns only when that window is closed.
    Reading->DocumentClosing();
    FShowAboutWindow();
    QWidget::closeEvent(event);
}

} // namespace quillan
