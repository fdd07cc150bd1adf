#pragma once

#include <QDialog>

#include <string>

class QLineEdit;
class QWidget;

namespace quillan {

// The small modal dialog that asks for the password of an encrypted document.
class TPDFViewerPasswordDialogForm : public QDialog {
public:
    explicit TPDFViewerPasswordDialogForm(QWidget* parent = nullptr);

    QLineEdit* GetPasswordEdit() const { return edPassword; }
    // The typed password as UTF-8.
    std::string GetPassword() const;

private:
    QLineEdit* edPassword;
};

// Shows the dialog centred on the parent's window; true with the password on OK, false on
// Cancel.
bool ShowPasswordDialog(QWidget* parent, std::string& password);

} // namespace quillan
