#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace quillan {

class TPDFViewerEditing;

// Saving the viewer's changed document from the window: Ctrl+S over the file, Ctrl+Shift+S
// as another file, the question before unsaved changes are set aside (closing, opening
// another file, reloading) and the window title, which marks unsaved changes with an
// asterisk.
class TDocumentSaving {
public:
    enum TAnswer { aSave, aDiscard, aCancel };

    TDocumentSaving(QWidget& window, TPDFViewerEditing& editing, QString caption);
    ~TDocumentSaving();
    TDocumentSaving(const TDocumentSaving&) = delete;
    TDocumentSaving& operator=(const TDocumentSaving&) = delete;

    // Saves over the file; false when it failed (the reason was shown) or there was nothing
    // to save to.
    bool Save();
    // Asks for a file and saves to it; false when cancelled or failed.
    bool SaveAs();
    // With unsaved changes, asks whether to save them first: true when the document may be
    // set aside (saved, or the changes given up), false when the reader cancelled.
    bool ConfirmSetAside();
    // The file changed on disk: with unsaved changes, asks whether to read it again and give
    // them up; true when it may be read again.
    bool ConfirmReload();
    // Marks the window's title with an asterisk while there are unsaved changes.
    void UpdateTitle();

    // The dialogs, replaceable so that the logic runs without a display.
    std::function<QString(const QString& suggested)> FChooseSaveFile;
    std::function<TAnswer(const QString& fileName)> FAskSaveChanges;
    std::function<bool(const QString& fileName)> FAskReload;
    std::function<void(const QString&)> FShowError;

private:
    bool SaveTo(const QString& fileName);

    QWidget& FWindow;
    TPDFViewerEditing& FEditing;
    QString FCaption;
};

} // namespace quillan
