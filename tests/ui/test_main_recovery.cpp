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
#include <QStatusBar>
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

    // Every window's recovery copies of the document, the newest first.
    [[nodiscard]] std::vector<std::string> Copies() const { return RecoveryCopiesOf(Path.toStdString()); }
    [[nodiscard]] QString CopyPath() const {
        const std::vector<std::string> copies = Copies();
        return copies.empty() ? QString() : QString::fromStdString(copies.front());
    }

    // Types into the window and waits for its recovery copy.
    static void TypeAndWait(TMainForm& w, const QString& text) {
        Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
        QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), text);
        EXPECT_TRUE(QTest::qWaitFor([&] { return w.RecoveryCopyWritten(); }, 5000));
    }

    // Opens the document from the command line, types, and waits for the recovery copy.
    TMainForm& OpenTypeAndWait(const QString& text) {
        Script.PasswordAnswers.push_back({true, Password});
        TMainForm& w = Open({Path});
        TypeAndWait(w, text);
        return w;
    }

    // A new window opening the document, the way the program starts after a crash; one answer for each copy.
    TMainForm& Reopen(std::initializer_list<TAnswer> answers) {
        Window.reset();
        Script.PasswordAnswers.push_back({true, Password});
        Script.ChoiceAnswers.insert(Script.ChoiceAnswers.end(), answers.begin(), answers.end());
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

    TMainForm& w = Reopen({Restore});
    ASSERT_EQ(Script.Choices.size(), 1u);
    EXPECT_TRUE(Script.Choices[0].Text.contains(QStringLiteral("notes.lockleaf")));
    EXPECT_EQ(Script.Choices[0].Buttons[Script.Choices[0].DefaultButton], Text("dialog.recovery.restore"));
    EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, "unsaved first");
    EXPECT_TRUE(w.IsModified());
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_TRUE(Copies().empty()) << "a save ends the copy's job";
}

TEST_F(MainRecoveryTest, LaterKeepsTheCopyAndDiscardDeletesIt) {
    (void)OpenTypeAndWait(QStringLiteral("unsaved "));
    const std::string waiting = ReadWholeFile(CopyPath().toStdString());
    const std::string waitingPath = CopyPath().toStdString();
    TMainForm& later = Reopen({Later});
    EXPECT_EQ(later.Model().RootNode()->GetChild(0)->Content, "first");
    EXPECT_FALSE(later.IsModified());
    TypeAndWait(later, QStringLiteral("other "));
    EXPECT_EQ(ReadWholeFile(waitingPath), waiting) << "the copy waiting for a decision stays as it was";
    // The later window ends as a crash would: its copy is offered beside the one still waiting.
    (void)Reopen({Discard, Discard});
    EXPECT_TRUE(Copies().empty());
    EXPECT_EQ(Window->Model().RootNode()->GetChild(0)->Content, "first");
}

TEST_F(MainRecoveryTest, ThrowingTheChangesAwayDeletesTheCopy) {
    TMainForm& w = OpenTypeAndWait(QStringLiteral("unwanted "));
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    Named<QAction>(w, "ActionNew")->trigger();
    EXPECT_TRUE(Copies().empty());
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

// Two windows on one document, both ending without a save: each left a copy of its own, and the next start
// offers both, the newest first; restoring both keeps what was typed in either.
TEST_F(MainRecoveryTest, TwoWindowsOnOneDocumentLeaveACopyEachAndBothAreOffered) {
    Script.PasswordAnswers.push_back({true, Password});
    Script.PasswordAnswers.push_back({true, Password});
    Script.MessageAnswers.push_back(TMsgAnswer::Yes); // open it in the second window as well
    auto first = std::make_unique<TMainForm>(QStringList{Path});
    auto second = std::make_unique<TMainForm>(QStringList{Path});
    TypeAndWait(*first, QStringLiteral("alpha "));
    QTest::qWait(20); // the second copy's time after the first's even on a coarse clock
    TypeAndWait(*second, QStringLiteral("beta "));
    ASSERT_EQ(Copies().size(), 2U);
    first.reset();
    second.reset();

    TMainForm& w = Reopen({Restore, Restore});
    ASSERT_EQ(Script.Choices.size(), 2U);
    EXPECT_TRUE(Script.Choices[0].Text.contains(QStringLiteral("notes.lockleaf")));
    std::string texts;
    for (const auto& entry : w.Model().RootNode()->Children)
        texts += entry->Content + '|';
    EXPECT_NE(texts.find("beta first"), std::string::npos) << texts;
    EXPECT_NE(texts.find("alpha first"), std::string::npos) << texts;
    EXPECT_TRUE(w.IsModified());
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_TRUE(Copies().empty()) << "both restored copies have done their job";
}

// A recovery folder that cannot be written is said on the status bar once, not at every copy.
TEST_F(MainRecoveryTest, ARecoveryFolderThatCannotBeWrittenIsSaidOnce) {
    const QString folder = QString::fromStdString(RecoveryDir());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
    {
        QFile blocker(folder); // a file where the folder should be
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    Script.PasswordAnswers.push_back({true, Password});
    TMainForm& w = Open({Path});
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("x"));
    const QString prefix = Text("status.recoveryfailed").section(QStringLiteral("{0}"), 0, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.statusBar()->currentMessage().startsWith(prefix); }, 5000))
        << w.statusBar()->currentMessage().toStdString();
    w.statusBar()->clearMessage();
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("y"));
    QTest::qWait(2500);
    EXPECT_TRUE(w.statusBar()->currentMessage().isEmpty()) << "said again without a copy written in between";
    Window.reset();
}
