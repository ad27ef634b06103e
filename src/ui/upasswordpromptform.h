// The modal dialog that asks for one existing password before something is decrypted.
#pragma once

#include "crypto/usecrets.h"

#include <QDialog>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

class TPasswordPromptForm : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordPromptForm(QWidget* owner);

    QLabel* LabelPrompt;
    QLineEdit* EditPassword;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};

// False (and an empty password) when cancelled or when OK was pressed with nothing typed.
bool ShowPasswordPrompt(QWidget* owner, const QString& title, const QString& prompt, TSecretString& password);
