/*
 * These tests cover the password generator dialog TPasswordGenForm and the helpers that put a
 * secret on the clipboard and clear it later. Forms are either opened modally through
 * ShowPasswordGenerator, with WhenModal acting on them, or built directly. When built directly, a
 * form can take a random source that maps a byte count to TBytes, which makes the drawn characters
 * predictable. Characters counts code points and OnlyFrom checks that a result stays within an
 * alphabet. A TScriptedDialogs created in a test collects the messages the form raises, such as
 * the copy notice or a failure of the random source.
 */
#include "test_tools_support.h"

#include "scripteddialogs.h"
#include "tools/upasswordgenerator.h"
#include "ui/upasswordgenform.h"
#include "ui/usecretclipboard.h"
#include "windowparts.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest/qtestspontaneevent.h>

#include <stdexcept>

namespace {

using TPasswordGenWindow = TToolWindowTest;

// The text is counted in code points of its UTF-8 form, so "§", which is two UTF-8 bytes, counts
// as one character.
std::size_t Characters(const QString& text) {
    return SplitCodePoints(text.toStdString()).size();
}

// Each UTF-16 unit is looked up in the alphabet; an empty text passes.
bool OnlyFrom(const QString& text, const QString& alphabet) {
    for (QChar c : text)
        if (!alphabet.contains(c))
            return false;
    return true;
}

const QString Small = "abcdefghijklmnopqrstuvwxyz";
// These 62 characters are the default alphabet, with capitals and digits on and special characters
// off.
const QString SmallCapsDigits = Small + "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

} // namespace

TEST_F(TPasswordGenWindow, OpensWithAFreshPasswordAndTheDefaults) {
    QString first;
    // The dialog is opened twice. The second opening must show the defaults again despite the
    // changes made in the first, and a different password.
    for (int opening = 0; opening < 2; ++opening) {
        QString shown;
        WhenModal([&shown, opening](QWidget* modal) {
            auto* form = qobject_cast<TPasswordGenForm*>(modal);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(form->windowTitle(), T("passwordgen.title"));
            EXPECT_EQ(Named<QPushButton>(form, "ButtonClose")->text(), "OK");
            EXPECT_EQ(Named<QPushButton>(form, "ButtonCopy")->text(), T("passwordgen.copy"));
            EXPECT_EQ(Named<QSpinBox>(form, "SpinLength")->value(), 16);
            EXPECT_EQ(Named<QSpinBox>(form, "SpinLength")->minimum(), 4);
            EXPECT_EQ(Named<QSpinBox>(form, "SpinLength")->maximum(), 128);
            EXPECT_TRUE(Named<QCheckBox>(form, "CheckCapitals")->isChecked());
            EXPECT_TRUE(Named<QCheckBox>(form, "CheckNumbers")->isChecked());
            EXPECT_FALSE(Named<QCheckBox>(form, "CheckSpecial")->isChecked());
            EXPECT_TRUE(Named<QLineEdit>(form, "EditResult")->isReadOnly());
            EXPECT_EQ(form->size(), QSize(420, 284));
            EXPECT_FALSE(Named<QCheckBox>(form, "CheckLookAlikes")->isChecked());
            shown = Named<QLineEdit>(form, "EditResult")->text();
            if (opening == 0) {
                SaveWindowPicture(form, "password_generator");
                // Changed settings do not survive the dialog.
                Named<QSpinBox>(form, "SpinLength")->setValue(40);
                Named<QCheckBox>(form, "CheckSpecial")->setChecked(true);
            }
            QTest::keyClick(form, Qt::Key_Return); // OK is the default button
        });
        ShowPasswordGenerator(nullptr);
        // The default length is 16, and the default switches limit the result to letters and
        // digits.
        EXPECT_EQ(Characters(shown), 16u);
        EXPECT_TRUE(OnlyFrom(shown, SmallCapsDigits)) << shown.toStdString();
        if (opening == 0)
            first = shown;
        else
            EXPECT_NE(shown, first);
    }
}

// Enter presses the focused button; elsewhere it presses OK.
TEST_F(TPasswordGenWindow, EnterPressesTheFocusedButton) {
    TScriptedDialogs script;
    // One Ok answer is queued for the copy notice raised below.
    script.MessageAnswers = {TMsgAnswer::Ok};
    bool closedByOk = false;
    WhenModal([&script, &closedByOk](QWidget* modal) {
        auto* form = qobject_cast<TPasswordGenForm*>(modal);
        ASSERT_NE(form, nullptr);
        const QString first = Named<QLineEdit>(form, "EditResult")->text();
        Named<QPushButton>(form, "ButtonGenerate")->setFocus();
        // Return on the focused Generate button draws a new password and leaves the dialog open.
        QTest::keyClick(Named<QPushButton>(form, "ButtonGenerate"), Qt::Key_Return);
        ASSERT_TRUE(form->isVisible());
        EXPECT_NE(Named<QLineEdit>(form, "EditResult")->text(), first);
        Named<QPushButton>(form, "ButtonCopy")->setFocus();
        QTest::keyClick(Named<QPushButton>(form, "ButtonCopy"), Qt::Key_Return);
        ASSERT_TRUE(form->isVisible());
        // The copy raised exactly one message, and the dialog stayed open.
        EXPECT_EQ(script.Messages.size(), 1u);
        Named<QCheckBox>(form, "CheckSpecial")->setFocus();
        // A checkbox is not a button, so Return falls through to the default OK button, which
        // accepts and closes.
        QTest::keyClick(Named<QCheckBox>(form, "CheckSpecial"), Qt::Key_Return);
        // The outcome is captured here because only the callback can see the form.
        closedByOk = !form->isVisible() && form->result() == QDialog::Accepted;
    });
    ShowPasswordGenerator(nullptr);
    EXPECT_TRUE(closedByOk);
}

TEST_F(TPasswordGenWindow, GenerateFollowsLengthAndSwitches) {
    struct Case {
        bool Capitals, Numbers, Special;
        int Length;
        QString Alphabet;
    };
    // The special alphabet includes "§", which is one UTF-16 unit but two UTF-8 bytes, so the
    // length check also covers multi-byte characters.
    const QString special = QString::fromUtf8("!\"§$%&/()[]{}+*#'-.,><|");
    // The cases reach the spin box's minimum (4) and maximum (128), and each combination of
    // switches narrows or widens the allowed alphabet.
    const Case cases[] = {
        {false, false, false, 4, Small},
        {true, true, false, 128, SmallCapsDigits},
        {false, false, true, 64, Small + special},
        {true, true, true, 100, SmallCapsDigits + special},
    };
    // One form is reused across the cases, so every setting is set explicitly before each click.
    TPasswordGenForm form(nullptr);
    for (const Case& c : cases) {
        Named<QCheckBox>(form, "CheckCapitals")->setChecked(c.Capitals);
        Named<QCheckBox>(form, "CheckNumbers")->setChecked(c.Numbers);
        Named<QCheckBox>(form, "CheckSpecial")->setChecked(c.Special);
        Named<QSpinBox>(form, "SpinLength")->setValue(c.Length);
        QTest::mouseClick(Named<QPushButton>(form, "ButtonGenerate"), Qt::LeftButton);
        const QString password = Named<QLineEdit>(form, "EditResult")->text();
        EXPECT_EQ(Characters(password), static_cast<std::size_t>(c.Length));
        EXPECT_TRUE(OnlyFrom(password, c.Alphabet)) << password.toStdString();
    }
}

TEST_F(TPasswordGenWindow, SectionSignIsOneCharacterOfTheResult) {
    // Index 28 of the special-only alphabet (49 characters) is the section sign.
    TPasswordGenForm form(nullptr, [](std::size_t count) {
        // Each group of four bytes here starts with 28, so every character picks index 28; four
        // characters consume sixteen bytes.
        TBytes bytes(count, 0);
        for (std::size_t i = 0; i < count; i += 4)
            bytes[i] = 28;
        return bytes;
    });
    Named<QCheckBox>(form, "CheckCapitals")->setChecked(false);
    Named<QCheckBox>(form, "CheckNumbers")->setChecked(false);
    Named<QCheckBox>(form, "CheckSpecial")->setChecked(true);
    Named<QSpinBox>(form, "SpinLength")->setValue(4);
    form.ButtonGenerateClick();
    // Four section signs show that the two-byte character stays whole in the field.
    EXPECT_EQ(Named<QLineEdit>(form, "EditResult")->text(), QString::fromUtf8("§§§§"));
}

TEST_F(TPasswordGenWindow, OnlyOpeningTheDialogDrawsANewPassword) {
    int draws = 0;
    // Each draw returns bytes equal to the draw count, so the second draw gives a different
    // password from the first.
    TPasswordGenForm form(nullptr, [&draws](std::size_t count) {
        ++draws;
        return TBytes(count, static_cast<std::uint8_t>(draws));
    });
    // Showing the form draws once.
    form.show();
    ASSERT_EQ(draws, 1);
    const QString shown = Named<QLineEdit>(form, "EditResult")->text();
    // The window system shows the dialog again, for example after it was minimised.
    QShowEvent again;
    // The event is marked as coming from the window system; despite its name, the helper works on
    // any QEvent.
    QSpontaneKeyEvent::setSpontaneous(&again);
    static_cast<QObject&>(form).event(&again); // sendEvent() would mark it as the program's own
    EXPECT_EQ(draws, 1);
    EXPECT_EQ(Named<QLineEdit>(form, "EditResult")->text(), shown);
    // A hide followed by a show from the program counts as a new opening and draws again.
    form.hide();
    form.show();
    EXPECT_EQ(draws, 2);
    EXPECT_NE(Named<QLineEdit>(form, "EditResult")->text(), shown);
}

TEST_F(TPasswordGenWindow, FailingRandomSourceKeepsThePreviousPassword) {
    bool fail = false;
    TPasswordGenForm form(nullptr, [&fail](std::size_t count) {
        if (fail)
            throw std::runtime_error("random source failed");
        // Every fourth byte is 1, so every character is index 1 of the default alphabet, 'b'.
        TBytes bytes(count, 0);
        for (std::size_t i = 0; i < count; i += 4)
            bytes[i] = 1;
        return bytes;
    });
    form.ButtonGenerateClick();
    const QString before = Named<QLineEdit>(form, "EditResult")->text();
    ASSERT_EQ(before, QString(16, QLatin1Char('b')));
    TScriptedDialogs script;
    script.MessageAnswers = {TMsgAnswer::Ok};
    // The flag makes the next draw throw; the form must then keep the old password and report the
    // exception's text as an error.
    fail = true;
    form.ButtonGenerateClick();
    EXPECT_EQ(Named<QLineEdit>(form, "EditResult")->text(), before);
    ASSERT_EQ(script.Messages.size(), 1u);
    EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Error);
    EXPECT_EQ(script.Messages[0].Text, "random source failed");
}

TEST_F(TPasswordGenWindow, CopyMarksTheSecretAndReportsIt) {
    TPasswordGenForm form(nullptr);
    form.ButtonGenerateClick();
    const QString password = Named<QLineEdit>(form, "EditResult")->text();
    // The loop runs once with the generated password and once with an empty field.
    for (const QString& expected : {password, QString()}) {
        Named<QLineEdit>(form, "EditResult")->setText(expected); // an empty field still replaces the clipboard
        TScriptedDialogs script;
        script.MessageAnswers = {TMsgAnswer::Ok};
        // The clipboard is pre-filled, so the copy is seen to replace what was there.
        QGuiApplication::clipboard()->setText("something else");
        QTest::mouseClick(Named<QPushButton>(form, "ButtonCopy"), Qt::LeftButton);
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->text(), expected);
        // The copied data carries the KDE clipboard hint that marks the entry as a secret.
        EXPECT_EQ(data->data("x-kde-passwordManagerHint"), QByteArray("secret"));
        ASSERT_EQ(script.Messages.size(), 1u);
        EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Information);
        EXPECT_EQ(script.Messages[0].Title, "");
        EXPECT_EQ(script.Messages[0].Text, T("passwordgen.success.copied"));
    }
}

TEST_F(TPasswordGenWindow, CopiedSecretIsClearedOnlyIfStillThere) {
    // A short lifetime lets the 100 ms waits below outlast it.
    SetSecretClipboardLifetime(30);
    QClipboard* clipboard = QGuiApplication::clipboard();
    CopySecretToClipboard("first secret");
    QTest::qWait(100);
    // The untouched secret is removed once its lifetime ends.
    EXPECT_EQ(clipboard->text(), "");

    CopySecretToClipboard("second secret");
    // Text the user copies afterwards must survive the timer, since the secret is no longer on the
    // clipboard.
    clipboard->setText("copied by the user afterwards");
    QTest::qWait(100);
    EXPECT_EQ(clipboard->text(), "copied by the user afterwards");
    // The lifetime is set back to 30000, so the copies in later tests do not vanish during those
    // tests.
    SetSecretClipboardLifetime(30000);
}

// The strength label speaks of the password in the field: new choices change it only with the password they
// draw, and it names the bits and what they amount to.
TEST_F(TPasswordGenWindow, StrengthFollowsThePasswordShownAndLookAlikesTheChoices) {
    TPasswordGenForm form(nullptr);
    EXPECT_FALSE(Named<QCheckBox>(form, "CheckLookAlikes")->isChecked());
    auto* strength = Named<QLabel>(form, "LabelStrength");
    QTest::mouseClick(Named<QPushButton>(form, "ButtonGenerate"), Qt::LeftButton);
    // 16 characters of 62: 95 bits.
    EXPECT_EQ(strength->text().toStdString(),
              TranslateFmt("password.strength", {"95", Translate("password.strength.strong")}));
    // Changing the switch and the length alone must not alter the label, because it describes the
    // password currently in the field.
    Named<QCheckBox>(form, "CheckLookAlikes")->setChecked(true);
    Named<QSpinBox>(form, "SpinLength")->setValue(8);
    EXPECT_EQ(strength->text().toStdString(),
              TranslateFmt("password.strength", {"95", Translate("password.strength.strong")}))
        << "the password shown is still the one of 16 characters";
    QTest::mouseClick(Named<QPushButton>(form, "ButtonGenerate"), Qt::LeftButton);
    // 8 characters of 57: 46 bits.
    EXPECT_EQ(Characters(Named<QLineEdit>(form, "EditResult")->text()), 8u);
    EXPECT_EQ(strength->text().toStdString(),
              TranslateFmt("password.strength", {"46", Translate("password.strength.weak")}));
    Named<QSpinBox>(form, "SpinLength")->setValue(128);
    // The look-alike switch removes the 5 characters "l1IO0" from the 62, leaving 57. At 128
    // characters, any of them would almost surely appear if it were still allowed.
    QTest::mouseClick(Named<QPushButton>(form, "ButtonGenerate"), Qt::LeftButton);
    const QString password = Named<QLineEdit>(form, "EditResult")->text();
    EXPECT_EQ(Characters(password), 128u);
    for (const QChar c : QStringLiteral("l1IO0"))
        EXPECT_FALSE(password.contains(c)) << password.toStdString();
    EXPECT_TRUE(OnlyFrom(password, SmallCapsDigits));
}
