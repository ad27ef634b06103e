// The modal dialog that asks for a password: an existing one once, before something is decrypted, or a new one
// twice, before something is encrypted.
#pragma once

#include "crypto/usecrets.h"
#include "ui/udialogseam.h"

#include <QDialog>

#include <functional>
#include <optional>

class QCheckBox;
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
    // For an existing password: OK hands the password to tryPassword, and the dialog closes only when that
    // gives nothing back; a text it gives is shown below the field, which is emptied for the next try.
    void SetTry(std::function<std::optional<QString>(const TSecretString&)> tryPassword);
    // The error shown below the field; empty when none.
    [[nodiscard]] QString ErrorText() const;

private:
    TPasswordQuestion FQuestion;
    // Controls; each has its object name (for a new password the rows are numbered: EditPassword1, ...), by which
    // tests find it.
    QLabel* LabelPrompt;
    QLineEdit* EditPassword;
    QLabel* LabelRetype = nullptr;
    QLineEdit* EditRetype = nullptr;
    QCheckBox* CheckShow = nullptr; // a new password only
    QLabel* LabelError;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
    std::function<std::optional<QString>(const TSecretString&)> FTry;

    void ButtonOKClick();
    void ShowStrength();
};

// "{bits} bits, weak|fair|strong" in the catalogue's words.
[[nodiscard]] QString StrengthText(double bits);

// False (and an empty password) when cancelled or when OK was pressed with nothing typed; with tryPassword (see
// SetTry), true only once it closed the prompt.
bool ShowPasswordPrompt(QWidget* owner, const QString& title, const QString& prompt, TSecretString& password,
                        const std::function<std::optional<QString>(const TSecretString&)>& tryPassword = {});
// False (and an empty password) when cancelled.
bool ShowSetPasswordDialog(QWidget* owner, const QString& title, TSecretString& password);
