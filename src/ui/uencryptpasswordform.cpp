/*
 * Asks for a new password twice in a modal dialog. ButtonOKClick closes it only when the first
 * field is not empty and both fields match; otherwise it shows a translated error and the dialog
 * stays open. ShowSetPasswordDialog builds the form and swaps its built-in English texts for
 * translated ones. It runs the form modally and hands back the first field's text only when the
 * form was accepted. The fields are public so that this free function can set their texts and read
 * the password.
 */
#include "ui/uencryptpasswordform.h"

#include "ui/udialoglayout.h"
#include "ui/udialogseam.h"
#include "ui/utr.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

TEncryptPasswordForm::TEncryptPasswordForm(QWidget* owner)
    : QDialog(owner), LabelPrompt1(new QLabel(QStringLiteral("Password:"), this)), EditPassword1(new QLineEdit(this)),
      LabelPrompt2(new QLabel(QStringLiteral("Retype Password:"), this)), EditPassword2(new QLineEdit(this)),
      ButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Set Password"));
    setFixedSize(360, 170);
    LabelPrompt1->setObjectName(QStringLiteral("LabelPrompt1"));
    LabelPrompt1->setGeometry(12, 12, 330, 18);
    EditPassword1->setObjectName(QStringLiteral("EditPassword1"));
    EditPassword1->setGeometry(12, 32, 330, 24);
    MakePasswordField(EditPassword1);
    LabelPrompt2->setObjectName(QStringLiteral("LabelPrompt2"));
    LabelPrompt2->setGeometry(12, 64, 330, 18);
    EditPassword2->setObjectName(QStringLiteral("EditPassword2"));
    EditPassword2->setGeometry(12, 84, 330, 24);
    MakePasswordField(EditPassword2);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(180, 124, 75, 25);
    ButtonOK->setDefault(true);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(264, 124, 75, 25);
    LabelPrompt1->setBuddy(EditPassword1);
    LabelPrompt2->setBuddy(EditPassword2);
    setTabOrder(EditPassword1, EditPassword2);
    setTabOrder(EditPassword2, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    connect(ButtonOK, &QPushButton::clicked, this, &TEncryptPasswordForm::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    EditPassword1->setFocus();
}

void TEncryptPasswordForm::ButtonOKClick() {
    // Holds the translation key of the first problem found; null means the input is acceptable.
    const char* problem = nullptr;
    // Emptiness is tested before equality, so two empty fields, which do match, still report
    // "password.encrypt.empty".
    if (EditPassword1->text().isEmpty())
        problem = "password.encrypt.empty";
    else if (EditPassword2->text() != EditPassword1->text())
        problem = "password.encrypt.nomatch";
    if (problem == nullptr) {
        accept();
        return;
    }
    Dialogs().ShowMessage(this, {TMsgKind::Error, QString(), Tr(problem), TMsgButtons::Ok});
}

bool ShowSetPasswordDialog(QWidget* owner, const QString& title, TSecretString& password) {
    // Wiped before anything else, so a cancelled dialog leaves the caller's password empty rather
    // than holding an older value.
    password.Wipe();
    // The unique_ptr deletes the dialog when the function returns, whether it was accepted or
    // cancelled.
    auto form = std::make_unique<TEncryptPasswordForm>(owner);
    form->setWindowTitle(title);
    form->LabelPrompt1->setText(Tr("password.encrypt.label1"));
    form->LabelPrompt2->setText(Tr("password.encrypt.label2"));
    form->ButtonOK->setText(Tr("button.ok"));
    form->ButtonCancel->setText(Tr("button.cancel"));
    FitButtonPair(form->ButtonOK, form->ButtonCancel, 339);
    CentreOnScreen(form.get(), owner);
    if (form->exec() != QDialog::Accepted)
        return false;
    // Only the first field is read; acceptance through ButtonOKClick guarantees the second is
    // identical.
    password.Adopt(form->EditPassword1->text().toStdString());
    return true;
}
