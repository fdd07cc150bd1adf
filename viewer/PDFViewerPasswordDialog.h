#pragma once

#include <QDialog>

#include <string>

class QLabel;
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
    // Says under the field that the password given before was not correct.
    void SetPasswordWasWrong(bool value);
    QLabel* GetWrongPasswordLabel() const { return lbWrongPassword; }

private:
    QLineEdit* edPassword;
    QLabel* lbWrongPassword;
};

// Shows the dialog centred on the parent's window; true with the password on OK, false on
// Cancel. After a wrong password the dialog says so as it asks again.
bool ShowPasswordDialog(QWidget* parent, std::string& password, bool previousWasWrong = false);

} // namespace quillan
