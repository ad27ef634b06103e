/*
 * A password form that asks one of two questions, chosen once in the constructor. For an existing
 * password it shows one field, and can test each try through the callback given to SetTry, keeping
 * the form open with the error until a try passes. For a new password it shows two fields, a
 * strength line that follows the first field, and a show-password switch, and OK refuses an empty
 * or mismatched pair. ShowPasswordPrompt and ShowSetPasswordDialog wipe the caller's password,
 * build the form, replace its built-in English texts through SetTexts, and run it with AskThrough.
 * AskThrough always takes the typed text out of the fields and hands it on only when the form was
 * accepted.
 */
#include "ui/upassworddialog.h"

#include "settings/umessages.h"
#include "tools/upasswordgenerator.h"
#include "ui/udialoglayout.h"
#include "ui/udialogseam.h"
#include "ui/utr.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>

#include <memory>

namespace {

// Each password row is a label over its field.
constexpr int RowHeight = 52;
// The line below the rows: the error of the last try for an existing password, the strength of a new one.
constexpr int NoteHeight = 22;
// A new password also gets the row with the show-password switch.
constexpr int ShowRowHeight = 24;

// Rows sit RowHeight apart: row 0 puts its label at y 12 and its field at 32, and row 1 puts them
// at 64 and 84; the buddy lets the label's shortcut focus the field.
QLineEdit* AddPasswordRow(QDialog* dialog, QLabel* label, const char* labelName, const char* fieldName, int row) {
    auto* field = new QLineEdit(dialog);
    label->setObjectName(QString::fromLatin1(labelName));
    label->setGeometry(12, 12 + row * RowHeight, 330, 18);
    field->setObjectName(QString::fromLatin1(fieldName));
    field->setGeometry(12, 32 + row * RowHeight, 330, 24);
    MakePasswordField(field);
    label->setBuddy(field);
    return field;
}

// The field's own buffer is overwritten before it lets go of it.
void WipeField(QLineEdit* field) {
    // TakePassword also passes EditRetype, which the constructor creates only for a new password.
    if (field == nullptr)
        return;
    field->setText(QString(field->text().size(), QLatin1Char(' ')));
    field->clear();
}

} // namespace

TPasswordDialog::TPasswordDialog(QWidget* owner, TPasswordQuestion question)
    : QDialog(owner), FQuestion(question), LabelPrompt(new QLabel(QStringLiteral("Password:"), this)),
      EditPassword(nullptr), LabelError(new QLabel(this)), ButtonOK(new QPushButton(QStringLiteral("OK"), this)),
      ButtonCancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    // Height is 90 + 40 per row + extra: an existing password gives 90 + 40 + 22 = 152, and a new
    // one gives 90 + 80 + 46 = 216.
    const bool twice = question == TPasswordQuestion::New;
    const int rows = twice ? 2 : 1;
    const int extra = NoteHeight + (twice ? ShowRowHeight : 0);
    setWindowTitle(twice ? QStringLiteral("Set Password") : QStringLiteral("Password"));
    setFixedSize(360, 90 + 40 * rows + extra);
    EditPassword = twice ? AddPasswordRow(this, LabelPrompt, "LabelPrompt1", "EditPassword1", 0)
                         : AddPasswordRow(this, LabelPrompt, "LabelPrompt", "EditPassword", 0);
    QWidget* lastField = EditPassword;
    if (twice) {
        LabelRetype = new QLabel(QStringLiteral("Retype Password:"), this);
        EditRetype = AddPasswordRow(this, LabelRetype, "LabelPrompt2", "EditPassword2", 1);
        setTabOrder(EditPassword, EditRetype);
        lastField = EditRetype;
    }
    // The note's top is 64 with one row and 116 with two, placed 4 pixels above that.
    const int noteTop = 12 + rows * RowHeight;
    // The note below the fields: for an existing password the error of the last try, for a new one its strength.
    LabelError->setObjectName(twice ? QStringLiteral("LabelStrength") : QStringLiteral("LabelError"));
    LabelError->setGeometry(12, noteTop - 4, 330, 18);
    // Only the existing password's note is an error, so only that note gets its own colour; the
    // strength line keeps the default.
    if (!twice) {
        QPalette palette = LabelError->palette();
        palette.setColor(QPalette::WindowText, QColor(0xB0, 0x00, 0x20));
        LabelError->setPalette(palette);
    }
    if (twice) {
        CheckShow = new QCheckBox(QStringLiteral("Show password"), this);
        CheckShow->setObjectName(QStringLiteral("CheckShowPassword"));
        CheckShow->setGeometry(12, noteTop + NoteHeight - 4, 330, 20);
        setTabOrder(EditRetype, CheckShow);
        lastField = CheckShow;
        // Both fields switch together; unchecking hands them back to MakePasswordField rather than
        // only resetting the echo mode.
        connect(CheckShow, &QCheckBox::toggled, this, [this](bool shown) {
            for (QLineEdit* field : {EditPassword, EditRetype}) {
                if (shown)
                    field->setEchoMode(QLineEdit::Normal);
                else
                    MakePasswordField(field);
            }
        });
        connect(EditPassword, &QLineEdit::textChanged, this, &TPasswordDialog::ShowStrength);
    }
    // With one row the buttons start at 20 + 52 + 22 = 94 of 152, and with two at 20 + 104 + 46 =
    // 170 of 216.
    const int buttonsTop = 20 + rows * RowHeight + extra;
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(180, buttonsTop, 75, 25);
    ButtonOK->setDefault(true);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(264, buttonsTop, 75, 25);
    setTabOrder(lastField, ButtonOK);
    setTabOrder(ButtonOK, ButtonCancel);
    connect(ButtonOK, &QPushButton::clicked, this, &TPasswordDialog::ButtonOKClick);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
    EditPassword->setFocus();
}

// The callback returns an error text for a failed try and nothing when the password is accepted.
void TPasswordDialog::SetTry(std::function<std::optional<QString>(const TSecretString&)> tryPassword) {
    FTry = std::move(tryPassword);
}

// For a new password LabelError holds the strength line, so no error is reported.
QString TPasswordDialog::ErrorText() const {
    return FQuestion == TPasswordQuestion::Existing ? LabelError->text() : QString();
}

// The estimate is made from the field's text without a copy that outlives this call unwiped.
void TPasswordDialog::ShowStrength() {
    TSecretString typed;
    typed.Adopt(EditPassword->text().toStdString());
    LabelError->setText(typed.Empty() ? QString() : StrengthText(EstimateStrengthBits(typed.Text())));
}

// FitButtonPair gets 339, the right edge of Cancel (264 + 75).
void TPasswordDialog::SetTexts(const QString& title, const QString& prompt, const QString& retypePrompt) {
    setWindowTitle(title);
    LabelPrompt->setText(prompt);
    if (LabelRetype != nullptr)
        LabelRetype->setText(retypePrompt);
    if (CheckShow != nullptr)
        CheckShow->setText(Tr("password.show"));
    ButtonOK->setText(Tr("button.ok"));
    ButtonCancel->setText(Tr("button.cancel"));
    FitButtonPair(ButtonOK, ButtonCancel, 339);
}

// The text is taken before both fields are wiped; AskThrough calls this whether the form was
// accepted or not.
TSecretString TPasswordDialog::TakePassword() {
    TSecretString password;
    password.Adopt(EditPassword->text().toStdString());
    WipeField(EditPassword);
    WipeField(EditRetype);
    return password;
}

void TPasswordDialog::ButtonOKClick() {
    if (FQuestion == TPasswordQuestion::Existing) {
        // With no callback, or an empty field, OK accepts without a try; ShowPasswordPrompt then
        // treats an empty result as not given.
        if (FTry && !EditPassword->text().isEmpty()) {
            TSecretString typed;
            typed.Adopt(EditPassword->text().toStdString());
            if (const std::optional<QString> error = FTry(typed)) {
                // The prompt stays: the error where the eye is, the field emptied for the next try.
                LabelError->setText(*error);
                WipeField(EditPassword);
                EditPassword->setFocus();
                return;
            }
        }
        accept();
        return;
    }
    // Emptiness is checked first, so an empty first field reports empty even when the retype
    // differs; after the message the form stays open.
    const char* problem = nullptr;
    if (EditPassword->text().isEmpty())
        problem = "password.encrypt.empty";
    else if (EditRetype->text() != EditPassword->text())
        problem = "password.encrypt.nomatch";
    if (problem == nullptr) {
        accept();
        return;
    }
    Dialogs().ShowMessage(this, {TMsgKind::Error, QString(), Tr(problem), TMsgButtons::Ok});
}

namespace {

// Shows the form and hands over what was typed; the form's field is wiped either way.
bool AskThrough(TPasswordDialog& form, QWidget* owner, TSecretString& password) {
    CentreOnScreen(&form, owner);
    const bool accepted = form.exec() == QDialog::Accepted;
    TSecretString typed = form.TakePassword();
    // On cancel the taken text is dropped, and the caller's password stays as it was wiped.
    if (accepted)
        password = std::move(typed);
    return accepted;
}

} // namespace

// Weak is the default word; the bits are cut to an integer, so 57.9 bits shows as 57.
QString StrengthText(double bits) {
    const char* word = "password.strength.weak";
    switch (StrengthOfBits(bits)) {
    case TPasswordStrength::Weak:
        break;
    case TPasswordStrength::Fair:
        word = "password.strength.fair";
        break;
    case TPasswordStrength::Strong:
        word = "password.strength.strong";
        break;
    }
    return Tr("password.strength", {std::to_string(static_cast<int>(bits)), Translate(word)});
}

bool ShowPasswordPrompt(QWidget* owner, const QString& title, const QString& prompt, TSecretString& password,
                        const std::function<std::optional<QString>(const TSecretString&)>& tryPassword) {
    // Wiped first, so a cancelled prompt leaves the caller with an empty password.
    password.Wipe();
    auto form = std::make_unique<TPasswordDialog>(owner, TPasswordQuestion::Existing);
    form->SetTexts(title, prompt);
    form->SetTry(tryPassword);
    return AskThrough(*form, owner, password) && !password.Empty();
}

bool ShowSetPasswordDialog(QWidget* owner, const QString& title, TSecretString& password) {
    password.Wipe();
    auto form = std::make_unique<TPasswordDialog>(owner, TPasswordQuestion::New);
    form->SetTexts(title, Tr("password.encrypt.label1"), Tr("password.encrypt.label2"));
    // No emptiness check here: ButtonOKClick refuses an empty new password before accepting.
    return AskThrough(*form, owner, password);
}
