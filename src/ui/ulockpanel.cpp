/*
 * Builds the panel shown while the main window is locked: a title, the file name, a password field
 * with an error line below it, and Unlock and Close buttons, centred in whatever space the panel
 * gets. Clicking Unlock or pressing Return in the field emits UnlockRequested, and Close emits
 * CloseRequested; the receiver then calls TakePassword and, if unlocking fails, ShowError. The
 * texts come from the catalogue through ApplyTranslations, which the constructor calls last.
 */
#include "ui/ulockpanel.h"

#include "ui/utr.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

TLockPanel::TLockPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("LockPanel"));
    LabelTitle = new QLabel(this);
    QFont big = LabelTitle->font();
    // The title is half again the label's default size, so a 10 pt default becomes 15 pt.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    big.setBold(true);
    LabelTitle->setFont(big);
    LabelFile = new QLabel(this);
    // Plain text, so a file name containing markup characters such as "<b>" is shown exactly as
    // written and not rendered.
    LabelFile->setTextFormat(Qt::PlainText);
    LabelPassword = new QLabel(this);
    EditPassword = new QLineEdit(this);
    EditPassword->setEchoMode(QLineEdit::Password);
    EditPassword->setMinimumWidth(260);
    // The label's mnemonic moves the keyboard focus to the password field.
    LabelPassword->setBuddy(EditPassword);
    LabelError = new QLabel(this);
    LabelError->setStyleSheet(QStringLiteral("color: #a40000"));
    ButtonUnlock = new QPushButton(this);
    ButtonUnlock->setDefault(true);
    ButtonClose = new QPushButton(this);
    const std::pair<QWidget*, const char*> names[] = {{LabelTitle, "LabelTitle"},       {LabelFile, "LabelFile"},
                                                      {LabelPassword, "LabelPassword"}, {EditPassword, "EditPassword"},
                                                      {LabelError, "LabelError"},       {ButtonUnlock, "ButtonUnlock"},
                                                      {ButtonClose, "ButtonClose"}};
    // Every control gets its field's name as its object name from the table above.
    for (const auto& [widget, name] : names)
        widget->setObjectName(QString::fromLatin1(name));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ButtonUnlock);
    buttons->addWidget(ButtonClose);
    auto* form = new QGridLayout;
    form->addWidget(LabelTitle, 0, 0, 1, 2);
    form->addWidget(LabelFile, 1, 0, 1, 2);
    form->addWidget(LabelPassword, 2, 0);
    form->addWidget(EditPassword, 2, 1);
    // Column 1 puts the error directly under the password field, not under its label.
    form->addWidget(LabelError, 3, 1);
    form->addLayout(buttons, 4, 0, 1, 2);
    // Centred in the window, whatever its size.
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addLayout(form);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);

    connect(ButtonUnlock, &QPushButton::clicked, this, &TLockPanel::UnlockRequested);
    connect(EditPassword, &QLineEdit::returnPressed, this, &TLockPanel::UnlockRequested);
    connect(ButtonClose, &QPushButton::clicked, this, &TLockPanel::CloseRequested);
    ApplyTranslations();
}

void TLockPanel::SetFileName(const QString& name) {
    LabelFile->setText(name);
}

void TLockPanel::ShowError(const QString& text) {
    LabelError->setText(text);
}

void TLockPanel::ClearPassword() {
    // The field's own buffer is overwritten before it lets go of it.
    EditPassword->setText(QString(EditPassword->text().size(), QLatin1Char(' ')));
    EditPassword->clear();
}

TSecretString TLockPanel::TakePassword() {
    TSecretString password;
    password.Adopt(EditPassword->text().toStdString());
    // The field is emptied and wiped only after its text has been copied into the returned value,
    // so the caller holds the only remaining copy.
    ClearPassword();
    return password;
}

void TLockPanel::FocusPassword() {
    EditPassword->setFocus();
}

void TLockPanel::ApplyTranslations() {
    LabelTitle->setText(Tr("locking.panel.title"));
    LabelPassword->setText(Tr("locking.panel.password"));
    ButtonUnlock->setText(Tr("locking.panel.unlock"));
    ButtonClose->setText(Tr("locking.panel.close"));
}
