// Recovery copies through the real window: written while a stored document is modified, offered when it is
// opened again without a save in between, gone after a save or a discard.
#include "mainwindowfixture.h"

#include "core/ufileio.h"
#include "editor/usourceeditor.h"
#include "model/urecovery.h"
#include "tools/umodeltexts.h"
#include "windowparts.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

const std::string Password = "correct horse";

enum TAnswer { Restore, Discard, Later };

} // namespace

class MainRecoveryTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A recovery copy every second, so the test need not wait half a minute.
        QFile settings(ConfigDir.path() + "/KV-Lockleaf/settings.properties");
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("recovery.interval=1\r\n");
        settings.close();
        ResetSettings();
        Path = PathOf(QStringLiteral("notes.lockleaf"));
        TDataModel model{CatalogueModelTexts()};
        model.RootNode()->Children.clear();
        model.AddNode(nullptr, "One")->Content = "first";
        model.SetPassword(Password);
        model.SaveToFile(Path.toStdString());
    }

    [[nodiscard]] QString CopyPath() const { return QString::fromStdString(RecoveryFileFor(Path.toStdString())); }

    // Opens the document from the command line, types, and waits for the recovery copy.
    TMainForm& OpenTypeAndWait(const QString& text) {
        Script.PasswordAnswers.push_back({true, Password});
        TMainForm& w = Open({Path});
        Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
        QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), text);
        EXPECT_TRUE(QTest::qWaitFor([this] { return QFile::exists(CopyPath()); }, 5000));
        return w;
    }

    // A new window opening the document, the way the program starts after a crash.
    TMainForm& Reopen(TAnswer answer) {
        Window.reset();
        Script.PasswordAnswers.push_back({true, Password});
        Script.ChoiceAnswers.push_back(answer);
        return Open({Path});
    }

    QString Path;
};

TEST_F(MainRecoveryTest, ACopyWrittenWhileModifiedIsOfferedAndRestoredAsModified) {
    (void)OpenTypeAndWait(QStringLiteral("unsaved "));
    const QFileInfo copy(CopyPath());
    EXPECT_TRUE(copy.fileName().endsWith(QStringLiteral("-notes.lockleaf")));
    EXPECT_EQ(copy.permissions() & 0x0077, QFileDevice::Permissions()) << "the copy is for its owner only";
    EXPECT_EQ(QFileInfo(copy.path()).permissions() & 0x0077, QFileDevice::Permissions());
    const std::string bytes = ReadWholeFile(CopyPath().toStdString());
    EXPECT_EQ(bytes.find("unsaved"), std::string::npos) << "no plain text on the disk";

    TMainForm& w = Reopen(Restore);
    ASSERT_EQ(Script.Choices.size(), 1u);
    EXPECT_TRUE(Script.Choices[0].Text.contains(QStringLiteral("notes.lockleaf")));
    EXPECT_EQ(Script.Choices[0].Buttons[Script.Choices[0].DefaultButton], Text("dialog.recovery.restore"));
    EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, "unsaved first");
    EXPECT_TRUE(w.IsModified());
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_FALSE(QFile::exists(CopyPath())) << "a save ends the copy's job";
}

TEST_F(MainRecoveryTest, LaterKeepsTheCopyAndDiscardDeletesIt) {
    (void)OpenTypeAndWait(QStringLiteral("unsaved "));
    const std::string waiting = ReadWholeFile(CopyPath().toStdString());
    TMainForm& later = Reopen(Later);
    EXPECT_EQ(later.Model().RootNode()->GetChild(0)->Content, "first");
    EXPECT_FALSE(later.IsModified());
    Named<TSourceEditor>(later, "FEditor")->setCursorPosition(0, 0);
    QTest::keyClicks(Named<TSourceEditor>(later, "FEditor"), QStringLiteral("other "));
    QTest::qWait(1500);
    EXPECT_EQ(ReadWholeFile(CopyPath().toStdString()), waiting) << "the copy waiting for a decision stays as it was";
    (void)Reopen(Discard);
    EXPECT_FALSE(QFile::exists(CopyPath()));
    EXPECT_EQ(Window->Model().RootNode()->GetChild(0)->Content, "first");
}

TEST_F(MainRecoveryTest, ThrowingTheChangesAwayDeletesTheCopy) {
    TMainForm& w = OpenTypeAndWait(QStringLiteral("unwanted "));
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    Named<QAction>(w, "ActionNew")->trigger();
    EXPECT_FALSE(QFile::exists(CopyPath()));
}

TEST_F(MainRecoveryTest, AnUntitledDocumentHasNoCopy) {
    TMainForm& w = Open();
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("typed"));
    QTest::qWait(1500);
    EXPECT_FALSE(QDir(QString::fromStdString(RecoveryDir())).exists() &&
                 !QDir(QString::fromStdString(RecoveryDir())).isEmpty());
    Script.MessageAnswers.push_back(TMsgAnswer::No); // the close query of the modified, untitled document
    EXPECT_TRUE(w.close());
}

// The real thing: a window process is killed while modified, and the next start offers what it typed.
TEST_F(MainRecoveryTest, AKilledProcessLeavesACopyTheNextStartOffers) {
    QProcess victim;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    victim.setProcessEnvironment(env); // XDG_CONFIG_HOME and XDG_STATE_HOME as set for this test
    victim.start(LOCKLEAF_RECOVERY_VICTIM, {Path, QString::fromStdString(Password), "typed before the crash "});
    ASSERT_TRUE(victim.waitForStarted(10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return victim.readAllStandardOutput().contains("ready"); }, 15000))
        << victim.readAllStandardError().toStdString();
    ASSERT_EQ(::kill(static_cast<pid_t>(victim.processId()), SIGKILL), 0);
    ASSERT_TRUE(victim.waitForFinished(5000));
    EXPECT_EQ(victim.exitStatus(), QProcess::CrashExit);

    Script.PasswordAnswers.push_back({true, Password});
    Script.ChoiceAnswers.push_back(Restore);
    TMainForm& w = Open({Path});
    EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, "typed before the crash first");
    EXPECT_TRUE(w.IsModified());
}
