/*
 * Asks for a document's password in a modal Qt dialog and hands it back as a UTF-8 string. The
 * constructor builds the widgets in code; ShowPasswordDialog then runs a single round: it sets the
 * wrong-password note, blocks in exec and reads the field only after OK. Asking again is left to
 * the caller, who passes previousWasWrong on the next call.
 */
#include "PDFViewerPasswordDialog.h"

#include "PDFViewerStrings.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quillan {

TPDFViewerPasswordDialogForm::TPDFViewerPasswordDialogForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(PDFViewerString(sPDFViewerPasswordDialogCaption));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, true);

    auto* layout = new QVBoxLayout(this);
    auto* message = new QLabel(PDFViewerString(sPDFViewerPasswordDialogMessage), this);
    message->setWordWrap(true);
    layout->addWidget(message);

    auto* caption = new QLabel(PDFViewerString(sPDFViewerPasswordDialogPasswordCaption), this);
    edPassword = new QLineEdit(this);
    edPassword->setObjectName("edPassword");
    edPassword->setEchoMode(QLineEdit::Password);
    caption->setBuddy(edPassword);
    layout->addWidget(caption);
    layout->addWidget(edPassword);
    // The note is placed in the layout now but hidden, so SetPasswordWasWrong only has to toggle
    // its visibility.
    lbWrongPassword = new QLabel(PDFViewerString(sPDFViewerPasswordDialogWrongPassword), this);
    lbWrongPassword->setObjectName("lbWrongPassword");
    lbWrongPassword->setStyleSheet(QStringLiteral("color: #b00020;"));
    lbWrongPassword->hide();
    layout->addWidget(lbWrongPassword);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(PDFViewerString(sPDFViewerButtonOK), QDialogButtonBox::AcceptRole);
    buttons->addButton(PDFViewerString(sPDFViewerButtonCancel), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Ties the dialog's size to the layout's size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(340);
}

std::string TPDFViewerPasswordDialogForm::GetPassword() const
{
    return edPassword->text().toStdString();
}

void TPDFViewerPasswordDialogForm::SetPasswordWasWrong(bool value)
{
    lbWrongPassword->setVisible(value);
}

bool ShowPasswordDialog(QWidget* parent, std::string& password, bool previousWasWrong)
{
    // The dialog belongs to the top-level window around the parent widget; without a parent it has
    // no owner.
    TPDFViewerPasswordDialogForm dialog(parent ? parent->window() : nullptr);
    dialog.SetPasswordWasWrong(previousWasWrong);
    // On Cancel the caller's password string stays as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.GetPassword();
    // The typed text is not kept in the dialog's memory longer than needed.
    dialog.GetPasswordEdit()->clear();
    return true;
}

} // namespace quillan
