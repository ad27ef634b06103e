// The modal dialog that asks for a new password twice before something is encrypted.
#pragma once

#include "crypto/usecrets.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TEncryptPasswordForm : public QDialog {
    Q_OBJECT
public:
    explicit TEncryptPasswordForm(QWidget* owner);

    QLabel* LabelPrompt1;
    QLineEdit* EditPassword1;
    QLabel* LabelPrompt2;
    QLineEdit* EditPassword2;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

private:
    // Accepts only a non-empty password typed the same way twice; otherwise explains and stays open.
    void ButtonOKClick();
};

// False (and an empty password) when cancelled.
bool ShowSetPasswordDialog(QWidget* owner, const QString& title, TSecretString& password);
