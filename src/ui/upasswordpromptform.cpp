/*
 * Builds the one-field password prompt with fixed positions and object names, and runs it modally
 * through ShowPasswordPrompt. That function sets the title, the prompt and the translated button
 * texts, sizes the two buttons, and centres the dialog. It copies the typed text into the caller's
 * secret string only after OK.
 */
#include "ui/upasswordpromptform.h"

#include "ui/udialoglayout.h"
#include "ui/utr.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

TPasswordPromptForm::TPasswordPromptForm(QWidget* owner)
    : QDialog(owner), LabelPrompt(new QLabel(QStringLiteral("Password:"), this)), EditPassword(new QLineEdit(this)),
      ButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(QStringLiteral("Password"));
    setFixedSize(360, 130);
    LabelPrompt->setObjectName(QStringLiteral("LabelPrompt"));
    LabelPrompt->setGeometry(12, 12, 330, 18);
    EditPassword->setObjectName(QStringLiteral("EditPassword"));
    EditPassword->setGeometry(12, 32, 330, 24);
    MakePasswordField(EditPassword);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(180, 72, 75, 25);
    ButtonOK->setDefault(true);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(264, 72, 75, 25);
    LabelPrompt->setBuddy(EditPassword);
    setTabOrder(EditPassword, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    EditPassword->setFocus();
}

bool ShowPasswordPrompt(QWidget* owner, const QString& title, const QString& prompt, TSecretString& password) {
    // Wiped first, so every false return leaves the password empty, as the header promises.
    password.Wipe();
    // Held by unique_ptr so the form is destroyed on each of the two returns.
    auto form = std::make_unique<TPasswordPromptForm>(owner);
    form->setWindowTitle(title);
    form->LabelPrompt->setText(prompt);
    form->ButtonOK->setText(Tr("button.ok"));
    form->ButtonCancel->setText(Tr("button.cancel"));
    FitButtonPair(form->ButtonOK, form->ButtonCancel, 339);
    CentreOnScreen(form.get(), owner);
    if (form->exec() != QDialog::Accepted)
        return false;
    // OK with an empty field gives an empty secret, so it returns false just as Cancel does.
    password.Adopt(form->EditPassword->text().toStdString());
    return !password.Empty();
}
