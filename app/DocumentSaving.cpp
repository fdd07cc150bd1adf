/*
 * Carries the viewer's document to disk and guards its unsaved changes. Save and SaveAs settle on
 * a name and meet in SaveTo, which turns exceptions into a message and false. ConfirmSetAside goes
 * through Save, so its answer also depends on the write. Each question and error passes through a
 * replaceable function, and the editor's change callback keeps the title's mark current.
 */
#include "DocumentSaving.h"

#include "viewer/PDFViewerEditing.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QWidget>

namespace quillan {

TDocumentSaving::TDocumentSaving(QWidget& window, TPDFViewerEditing& editing, QString caption)
    : FWindow(window), FEditing(editing), FCaption(std::move(caption))
{
    FChooseSaveFile = [this](const QString& suggested) {
        return QFileDialog::getSaveFileName(&FWindow, QStringLiteral("Save As"), suggested,
                                            QStringLiteral("PDF (*.pdf)"));
    };
    FAskSaveChanges = [this](const QString& fileName) {
        const auto button = QMessageBox::question(
            &FWindow, FCaption, QStringLiteral("Save the changes to %1?").arg(QFileInfo(fileName).fileName()),
            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
        return button == QMessageBox::Save ? aSave : button == QMessageBox::Discard ? aDiscard : aCancel;
    };
    FAskReload = [this](const QString& fileName) {
        return QMessageBox::question(&FWindow, FCaption,
                                     QStringLiteral("%1 changed on disk. Read it again and lose the unsaved changes?")
                                         .arg(QFileInfo(fileName).fileName()),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
    };
    FShowError = [this](const QString& text) { QMessageBox::critical(&FWindow, FCaption, text); };
    FEditing.GetDocumentEditor().FOnChanged = [this] { UpdateTitle(); };
}

// The editor's callback captures this object and must not outlive it; the editor itself must still
// exist here.
TDocumentSaving::~TDocumentSaving()
{
    FEditing.GetDocumentEditor().FOnChanged = nullptr;
}

bool TDocumentSaving::ConfirmReload()
{
    TPDFViewerDocumentEditor& editor = FEditing.GetDocumentEditor();
    return !editor.IsModified() || FAskReload(QFile::decodeName(editor.GetFileName().c_str()));
}

bool TDocumentSaving::SaveTo(const QString& fileName)
{
    // Committed before writing, so that what the open field adds to the document reaches the file.
    FEditing.CommitField();
    try {
        FEditing.GetDocumentEditor().Save(QFile::encodeName(fileName).toStdString());
    } catch (const std::exception& error) {
        FShowError(QString::fromUtf8(error.what()));
        return false;
    }
    return true;
}

bool TDocumentSaving::Save()
{
    TPDFViewerDocumentEditor& editor = FEditing.GetDocumentEditor();
    if (!editor.HasDocument())
        return false;
    // The editor keeps the name as file system bytes; an empty one means there is no file to write
    // over yet.
    const QString fileName = QFile::decodeName(editor.GetFileName().c_str());
    return fileName.isEmpty() ? SaveAs() : SaveTo(fileName);
}

bool TDocumentSaving::SaveAs()
{
    TPDFViewerDocumentEditor& editor = FEditing.GetDocumentEditor();
    if (!editor.HasDocument())
        return false;
    const QString fileName = FChooseSaveFile(QFile::decodeName(editor.GetFileName().c_str()));
    // An empty name is a cancelled dialog.
    return !fileName.isEmpty() && SaveTo(fileName);
}

bool TDocumentSaving::ConfirmSetAside()
{
    // Comes before the IsModified test, so a change made by this commit is asked about too.
    FEditing.CommitField();
    TPDFViewerDocumentEditor& editor = FEditing.GetDocumentEditor();
    if (!editor.IsModified())
        return true;
    switch (FAskSaveChanges(QFile::decodeName(editor.GetFileName().c_str()))) {
    case aSave:
        // A failed or cancelled save gives false, and the document stays.
        return Save();
    case aDiscard:
        return true;
    default:
        return false;
    }
}

void TDocumentSaving::UpdateTitle()
{
    // The rest of the title is the reading controller's; only the mark is kept here.
    QString title = FWindow.windowTitle();
    // The old mark comes off first, so repeated calls never pile up asterisks: "*a.pdf" becomes
    // "a.pdf", then "*a.pdf" again if still modified.
    if (title.startsWith(QChar('*')))
        title.remove(0, 1);
    FWindow.setWindowTitle(FEditing.GetDocumentEditor().IsModified() ? QStringLiteral("*") + title : title);
}

} // namespace quillan
