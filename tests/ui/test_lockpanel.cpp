/*
 * Checks the lock panel alone. Each control is found by its object name, and TakePassword returns
 * the field's text exactly, with outer blanks and non-ASCII letters, then empties the field.
 * FocusPassword moves the focus into that field, and both the Unlock button and Return in the
 * field ask to unlock.
 */
#include "test_tools_support.h"

#include "ui/ulockpanel.h"
#include "windowparts.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using TLockPanelTest = TToolWindowTest;

TEST_F(TLockPanelTest, EveryControlCarriesItsName) {
    TLockPanel panel(nullptr);
    for (const char* name : {"LabelTitle", "LabelFile", "LabelPassword", "LabelError"})
        EXPECT_NO_THROW((void)Named<QLabel>(panel, name)) << name;
    EXPECT_NO_THROW((void)Named<QLineEdit>(panel, "EditPassword"));
    EXPECT_NO_THROW((void)Named<QPushButton>(panel, "ButtonUnlock"));
    EXPECT_NO_THROW((void)Named<QPushButton>(panel, "ButtonClose"));
}

TEST_F(TLockPanelTest, TakePasswordHandsOverTheTextAndEmptiesTheField) {
    TLockPanel panel(nullptr);
    auto* field = Named<QLineEdit>(panel, "EditPassword");
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    field->setText(QStringLiteral(" Grüße secret "));
    const TSecretString password = panel.TakePassword();
    EXPECT_EQ(password.View(), " Grüße secret ");
    EXPECT_TRUE(field->text().isEmpty());
    // The first take emptied the field, so a second one yields an empty secret.
    EXPECT_TRUE(panel.TakePassword().Empty());
}

TEST_F(TLockPanelTest, FocusPasswordPutsTheCursorInTheField) {
    TLockPanel panel(nullptr);
    panel.show();
    // Keyboard focus only counts in an active window, so the panel is shown and made active first.
    QApplication::setActiveWindow(&panel);
    Named<QPushButton>(panel, "ButtonClose")->setFocus();
    panel.FocusPassword();
    EXPECT_TRUE(Named<QLineEdit>(panel, "EditPassword")->hasFocus());
}

TEST_F(TLockPanelTest, EnterAndUnlockAskToUnlock) {
    TLockPanel panel(nullptr);
    QSignalSpy unlock(&panel, &TLockPanel::UnlockRequested);
    Named<QPushButton>(panel, "ButtonUnlock")->click();
    QTest::keyClick(Named<QLineEdit>(panel, "EditPassword"), Qt::Key_Return);
    // One signal from the click and one from Return.
    EXPECT_EQ(unlock.count(), 2);
}

} // namespace
