/*
 * Tests the settings dialog and the about box. Each settings test first stores a value, uses
 * TScriptedDialogs to record message boxes and give them scripted answers, and drives the dialog
 * inside a WhenModal action. It then checks what was stored and which messages were shown. The
 * about box is built directly: its fixed texts, sizes and window flags are read, it is run modally
 * twice, and its link is caught by a URL handler.
 */
#include "test_tools_support.h"

#include "scripteddialogs.h"
#include "ui/uabout.h"
#include "ui/usettingsform.h"
#include "windowparts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

namespace {

using TSettingsWindow = TToolWindowTest;
using TAboutBox = TToolWindowTest;

// Catches the URLs the program asks the desktop to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
    // Q_INVOKABLE lets QDesktopServices call this method by the name "open", passing the URL,
    // through the meta-object system.
    Q_INVOKABLE void open(const QUrl& url) { Opened << url; }
};

} // namespace

TEST_F(TSettingsWindow, StoresTheChoiceAndAsksForARestartWhenItChanged) {
    struct Case {
        std::string Before;
        int OpensOn;
        int Choose; // -1: leave the selection
        bool Ok;
        std::string After;
        bool RestartMessage;
    };
    // OpensOn is the combo index shown for the stored code: system 0, en 1, de 2. For example, in
    // {"de",2,0,...} the dialog opens on German, 0 is chosen, and OK stores "system" with one
    // restart message. The hand-written "xx" opens on 0, and OK stores "system" and asks for a
    // restart. With Escape nothing changes, even when a new index was picked.
    const Case cases[] = {
        {"system", 0, 1, true, "en", true},       {"en", 1, -1, true, "en", false},   {"de", 2, -1, true, "de", false},
        {"xx", 0, -1, true, "system", true}, // an unknown code written by hand
        {"system", 0, 2, false, "system", false}, {"de", 2, 0, true, "system", true},
    };
    for (const Case& c : cases) {
        SetLanguage(c.Before);
        // A fresh script for each case. Its single Ok answer, set only when expected, closes the
        // restart message.
        TScriptedDialogs script;
        if (c.RestartMessage)
            script.MessageAnswers = {TMsgAnswer::Ok};
        WhenModal([&c](QWidget* modal) {
            auto* form = qobject_cast<TSettingsForm*>(modal);
            ASSERT_NE(form, nullptr);
            EXPECT_EQ(Named<QComboBox>(form, "ComboLanguage")->currentIndex(), c.OpensOn);
            if (c.Choose >= 0)
                Named<QComboBox>(form, "ComboLanguage")->setCurrentIndex(c.Choose);
            // Return on the combo accepts the dialog; Escape rejects it.
            QTest::keyClick(Named<QComboBox>(form, "ComboLanguage"), c.Ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        ShowSettingsDialog(nullptr);
        EXPECT_EQ(GetLanguage(), c.After) << "from " << c.Before;
        // ASSERT, so the check of Messages[0] below runs only when the one message is present.
        ASSERT_EQ(script.Messages.size(), c.RestartMessage ? 1u : 0u) << "from " << c.Before;
        if (c.RestartMessage) {
            EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Information);
            EXPECT_EQ(script.Messages[0].Text, T("settings.restart.message"));
        }
    }
}

TEST_F(TSettingsWindow, EnterOnTheFocusedCancelButtonStoresNothing) {
    SetLanguage("system");
    TScriptedDialogs script;
    WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TSettingsForm*>(modal);
        ASSERT_NE(form, nullptr);
        // German is picked before Cancel, so storing it or asking for a restart would show here.
        Named<QComboBox>(form, "ComboLanguage")->setCurrentIndex(2);
        Named<QPushButton>(form, "ButtonCancel")->setFocus();
        QTest::keyClick(Named<QPushButton>(form, "ButtonCancel"), Qt::Key_Return);
    });
    ShowSettingsDialog(nullptr);
    EXPECT_EQ(GetLanguage(), "system");
    EXPECT_TRUE(script.Messages.empty());
}

// The choice cannot be stored when the settings file cannot be written: the error is reported and the program
// goes on.
TEST_F(TSettingsWindow, UnwritableSettingsAreReported) {
    SetLanguage("system");
    // A file where the settings folder was makes every later write fail.
    const QString folder = QString::fromStdString(SettingsDir());
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    TScriptedDialogs script;
    script.MessageAnswers = {TMsgAnswer::Ok};
    WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TSettingsForm*>(modal);
        ASSERT_NE(form, nullptr);
        Named<QComboBox>(form, "ComboLanguage")->setCurrentIndex(1);
        QTest::keyClick(Named<QComboBox>(form, "ComboLanguage"), Qt::Key_Return);
    });
    ShowSettingsDialog(nullptr);
    ASSERT_EQ(script.Messages.size(), 1u);
    EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Error);
    // The message is an error of its own, not the restart notice.
    EXPECT_NE(script.Messages[0].Text, T("settings.restart.message"));
    // No modal is left open once the settings dialog returns after the error.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// The box that reopens the last document at start shows the setting and stores the choice on OK only.
TEST_F(TSettingsWindow, ReopenLastIsShownAndStored) {
    const struct {
        bool Before;
        bool Ok;
        bool After;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        SetReopenLast(c.Before);
        TScriptedDialogs script;
        WhenModal([&c](QWidget* modal) {
            auto* form = qobject_cast<TSettingsForm*>(modal);
            ASSERT_NE(form, nullptr);
            auto* box = Named<QCheckBox>(form, "CheckReopenLast");
            EXPECT_EQ(box->isChecked(), c.Before);
            EXPECT_EQ(box->text(), T("settings.reopenlast"));
            box->setChecked(!c.Before);
            QTest::keyClick(Named<QComboBox>(form, "ComboLanguage"), c.Ok ? Qt::Key_Return : Qt::Key_Escape);
        });
        ShowSettingsDialog(nullptr);
        EXPECT_EQ(GetReopenLast(), c.After) << c.Before << c.Ok;
    }
}

TEST_F(TSettingsWindow, ShowsTheCatalogueTexts) {
    WhenModal([](QWidget* modal) {
        auto* form = qobject_cast<TSettingsForm*>(modal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->windowTitle(), T("settings.title"));
        EXPECT_EQ(Named<QLabel>(form, "LabelLanguage")->text(), T("settings.language"));
        ASSERT_EQ(Named<QComboBox>(form, "ComboLanguage")->count(), 3);
        EXPECT_EQ(Named<QComboBox>(form, "ComboLanguage")->itemText(0), T("settings.language.system"));
        EXPECT_EQ(Named<QComboBox>(form, "ComboLanguage")->itemText(1), T("settings.language.english"));
        EXPECT_EQ(Named<QComboBox>(form, "ComboLanguage")->itemText(2), T("settings.language.german"));
        EXPECT_FALSE(Named<QComboBox>(form, "ComboLanguage")->isEditable());
        // The dialog opens at a fixed size of 360 by 196.
        EXPECT_EQ(form->size(), QSize(360, 196));
        EXPECT_EQ(Named<QLabel>(form, "LabelIdleLock")->text(), T("settings.idlelock"));
        SaveWindowPicture(form, "settings");
        QTest::mouseClick(Named<QPushButton>(form, "ButtonCancel"), Qt::LeftButton);
    });
    ShowSettingsDialog(nullptr);
}

TEST_F(TAboutBox, ShowsPictureVersionAuthorAndLink) {
    TFormAbout about(nullptr);
    EXPECT_EQ(about.windowTitle(), "About");
    EXPECT_EQ(about.size(), QSize(429, 384));
    EXPECT_EQ(Named<QLabel>(about, "Label1")->text(), "Version 1.2.0");
    // Only checks that the second label holds an "@"; the full text is not compared.
    EXPECT_TRUE(Named<QLabel>(about, "Label2")->text().contains('@'));
    EXPECT_EQ(Named<QLabel>(about, "Label3")->text(), QString::fromLatin1(LockleafWebAddress));
    EXPECT_TRUE(Named<QLabel>(about, "Label3")->font().underline());
    EXPECT_EQ(Named<QLabel>(about, "Label3")->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(Named<QLabel>(about, "ImageAbout")->pixmap().size(), QSize(410, 266));
    // The box has neither a minimize nor a maximize button.
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(about.windowFlags() & Qt::WindowMaximizeButtonHint);

    // Shown modally again and again; OK ends each showing.
    for (int showing = 0; showing < 2; ++showing) {
        WhenModal([&about, showing](QWidget* modal) {
            EXPECT_EQ(modal, &about);
            if (showing == 0)
                SaveWindowPicture(&about, "about");
            QTest::mouseClick(Named<QPushButton>(about, "Button1"), Qt::LeftButton);
        });
        // exec blocks until Button1 is clicked in the WhenModal action. The loop shows that a
        // second exec of the same object works too.
        about.exec();
        EXPECT_FALSE(about.isVisible());
    }
}

TEST_F(TAboutBox, LinkOpensTheWebAddress) {
    TUrlCatcher catcher;
    // Every https URL the program opens goes to the catcher's open method instead of the desktop.
    QDesktopServices::setUrlHandler("https", &catcher, "open");
    TFormAbout about(nullptr);
    about.show();
    QTest::mouseClick(Named<QLabel>(about, "Label3"), Qt::LeftButton, {},
                      Named<QLabel>(about, "Label3")->rect().center());
    // The handler is removed before the ASSERTs, so an early return cannot leave it pointing at
    // the catcher on the stack.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.Opened.size(), 1);
    EXPECT_EQ(catcher.Opened[0], QUrl(QString::fromLatin1(LockleafWebAddress)));
}

#include "test_settingsabout.moc"
