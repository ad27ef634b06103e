/*
 * Checks, in English and in German, that each label and button of the password prompt, the
 * set-password dialog, the password generator and the settings form is at least as wide as its
 * caption needs, and saves a picture of each form per language. The parameterized fixture loads
 * the language's messages before each test. Modal dialogs are checked from a callback registered
 * before they are shown and are then rejected. The generator and settings forms are shown and
 * checked directly.
 */
#include "test_tools_support.h"

#include "ui/upassworddialog.h"
#include "ui/upasswordgenform.h"
#include "ui/usettingsform.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>

namespace {

// In either language no caption of a fixed-layout dialog may be cut off.
class TTextsFit : public TToolWindowTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        TToolWindowTest::SetUp();
        // Messages load after the base setup, so every caption the test creates is in the
        // parameter's language.
        LoadMessages(GetParam());
    }
};

void ExpectCaptionsFit(QWidget* form, const char* picture) {
    for (QLabel* label : form->findChildren<QLabel*>())
        EXPECT_LE(label->sizeHint().width(), label->width())
            << label->objectName().toStdString() << ": " << label->text().toStdString();
    for (QAbstractButton* button : form->findChildren<QAbstractButton*>()) {
        // A push button's size hint has a style minimum; what matters is that its text has room.
        const bool push = qobject_cast<QPushButton*>(button) != nullptr;
        // A push button needs its text's width without the '&' mnemonic markers, plus a 12-pixel
        // margin; for example, "&Save" is measured as "Save".
        const int needed = push ? button->fontMetrics().horizontalAdvance(QString(button->text()).remove('&')) + 12
                                : button->sizeHint().width();
        EXPECT_LE(needed, button->width())
            << button->objectName().toStdString() << ": " << button->text().toStdString();
    }
    SaveWindowPicture(form, picture);
}

} // namespace

TEST_P(TTextsFit, PasswordDialogs) {
    TSecretString password;
    const std::string prompt = std::string("password_prompt_") + GetParam();
    // The check is set up before the dialog is shown, because the show call blocks; rejecting the
    // dialog lets that call return.
    WhenModal([&prompt](QWidget* modal) {
        ExpectCaptionsFit(modal, prompt.c_str());
        qobject_cast<QDialog*>(modal)->reject();
    });
    ShowPasswordPrompt(nullptr, T("password.decrypt.title"), T("password.decrypt.label"), password);
    const std::string set = std::string("password_set_") + GetParam();
    WhenModal([&set](QWidget* modal) {
        ExpectCaptionsFit(modal, set.c_str());
        qobject_cast<QDialog*>(modal)->reject();
    });
    ShowSetPasswordDialog(nullptr, T("password.encrypt.title"), password);
}

TEST_P(TTextsFit, GeneratorAndSettings) {
    TPasswordGenForm generator(nullptr);
    generator.show();
    // The forms are shown first, so their layouts assign the real widths being compared; the
    // temporary name string lives until the call ends.
    ExpectCaptionsFit(&generator, (std::string("password_generator_") + GetParam()).c_str());
    TSettingsForm settings(nullptr);
    settings.show();
    ExpectCaptionsFit(&settings, (std::string("settings_") + GetParam()).c_str());
}

INSTANTIATE_TEST_SUITE_P(Languages, TTextsFit, ::testing::Values("en", "de"));
