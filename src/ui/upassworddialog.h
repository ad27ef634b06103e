// The modal dialog that asks for a password: an existing one once, before something is decrypted, or a new one
// twice, before something is encrypted.
#pragma once

#include "crypto/usecrets.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

enum class TPasswordQuestion {
    Existing, // one field
    New       // typed twice; OK takes only a non-empty password typed the same way both times
};

class TPasswordDialog : public QDialog {
    Q_OBJECT
public:
    TPasswordDialog(QWidget* owner, TPasswordQuestion question);

    // The catalogue texts; retypePrompt only for a new password.
    void SetTexts(const QString& title, const QString& prompt, const QString& retypePrompt = QString());
    // The password typed, every field emptied and wiped.
    [[nodiscard]] TSecretString TakePassword();

private:
    TPasswordQuestion FQuestion;
    // Controls; each has its object name (for a new password the rows are numbered: EditPassword1, ...), by which
    // tests find it.
    QLabel* LabelPrompt;
    QLineEdit* EditPassword;
    QLabel* LabelRetype = nullptr;
    QLineEdit* EditRetype = nullptr;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

    void ButtonOKClick();
};

// False (and an empty password) when cancelled or when OK was pressed with nothing typed.
bool ShowPasswordPrompt(QWidget* owner, const QString& title, const QString& prompt, TSecretString& password);
// False (and an empty password) when cancelled.
bool ShowSetPasswordDialog(QWidget* owner, const QString& title, TSecretString& password);
