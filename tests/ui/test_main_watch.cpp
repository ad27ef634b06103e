// The open document's file changed by another program while the window runs: reloaded in place when the
// window holds no changes, a bar above the editor when it does; and the status bar.
#include "mainwindowfixture.h"

#include "core/ufileio.h"
#include "editor/usourceeditor.h"
#include "model/ubackups.h"
#include "tools/umodeltexts.h"
#include "windowparts.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

namespace {

const std::string Password = "correct horse";

// Another program writing the file in place, as a program that does not rename would.
void WriteWholeFile(const std::string& path, const std::string& bytes) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

} // namespace

class MainWatchTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        Path = PathOf(QStringLiteral("notes.lockleaf"));
        TDataModel model{CatalogueModelTexts()};
        model.RootNode()->Children.clear();
        model.AddNode(nullptr, "One")->Content = "first";
        TEntryTreeNode* two = model.AddNode(nullptr, "Two");
        model.AddNode(two, "Two.1")->Content = "a";
        model.AddNode(two, "Two.2")->Content = "line 1\nline 2\nline 3";
        model.AddNode(nullptr, "Three")->Content = "third";
        model.SetPassword(Password);
        model.SaveToFile(Path.toStdString());
    }

    TMainForm& OpenDocument() {
        Script.PasswordAnswers.push_back({true, Password});
        return Open({Path});
    }

    // Another program: loads the file, changes it, and saves it (a new file renamed over the old one).
    void OtherWriter(const std::function<void(TDataModel&)>& change, const std::string& password = Password) const {
        TDataModel model{CatalogueModelTexts()};
        model.SetPassword(Password);
        model.LoadFromFile(Path.toStdString());
        change(model);
        model.SetPassword(password);
        model.SaveToFile(Path.toStdString());
    }

    QString Path;
};

TEST_F(MainWatchTest, AnUnchangedWindowReloadsInPlaceKeepingWhatTheUserLookedAt) {
    TMainForm& w = OpenDocument();
    TEntryTreeNode* two = w.Model().RootNode()->GetChild(1);
    w.SelectEntry(two->GetChild(1), false);
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(2, 3);
    Tree()->setExpanded(ItemOf(w.Model().RootNode()->GetChild(1)), true);
    OtherWriter([](TDataModel& m) {
        m.RootNode()->GetChild(0)->Content = "changed elsewhere";
        m.AddNode(nullptr, "Four");
    });
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return w.Model().RootNode()->GetChild(0)->Content == "changed elsewhere"; }, 5000));
    EXPECT_FALSE(w.IsModified());
    ASSERT_NE(w.CurrentNode(), nullptr);
    EXPECT_EQ(w.CurrentNode()->Title, "Two.2");
    int line = 0;
    int index = 0;
    Named<TSourceEditor>(w, "FEditor")->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 2);
    EXPECT_EQ(index, 3);
    EXPECT_TRUE(Tree()->isExpanded(ItemOf(w.Model().RootNode()->GetChild(1))));
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(QStringLiteral("notes.lockleaf")));
    EXPECT_EQ(Named<QLabel>(w, "StatusEntries")->text(), QStringLiteral("6 entries"));
    EXPECT_TRUE(Script.Asked.size() == 1) << "only the password at start-up";
}

TEST_F(MainWatchTest, AModifiedWindowShowsTheBarInsteadOfAsking) {
    struct TCase {
        const char* Button;
        std::string FirstText; // afterwards, in the window
        bool Modified;
    };
    for (const TCase& c :
         {TCase{"merge", "mine first", true}, TCase{"reload", "first", false}, TCase{"ignore", "mine first", true}}) {
        SCOPED_TRACE(c.Button);
        SetUp();
        TMainForm& w = OpenDocument();
        Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
        QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("mine "));
        Script.Asked.clear();
        OtherWriter([](TDataModel& m) { m.RootNode()->GetChild(2)->Content = "theirs"; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Named<QWidget>(w, "FChangedBar")->isHidden(); }, 5000));
        EXPECT_TRUE(Script.Asked.empty()) << "the bar is not a modal question";
        EXPECT_EQ(Named<QLabel>(w, "StatusState")->text(), Text("status.changedondisk"));
        if (std::string(c.Button) == "merge") {
            w.resize(900, 400);
            w.show();
            QTest::qWait(50);
            w.grab().save(QStringLiteral(LOCKLEAF_BINARY_DIR "/tests/main_changedbar.png"));
        }
        QPushButton* button = std::string(c.Button) == "merge"    ? Named<QPushButton>(w, "ButtonChangedMerge")
                              : std::string(c.Button) == "reload" ? Named<QPushButton>(w, "ButtonChangedReload")
                                                                  : Named<QPushButton>(w, "ButtonChangedIgnore");
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_FALSE(!Named<QWidget>(w, "FChangedBar")->isHidden());
        EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, c.FirstText);
        EXPECT_EQ(w.IsModified(), c.Modified);
        EXPECT_EQ(w.Model().RootNode()->GetChild(2)->Content, std::string(c.Button) == "ignore" ? "third" : "theirs");
        QTest::qWait(500);
        EXPECT_FALSE(!Named<QWidget>(w, "FChangedBar")->isHidden()) << "the same version is not reported twice";
        Window.reset();
    }
}

TEST_F(MainWatchTest, ANewPasswordIsAskedForAndCancelLeavesEverything) {
    TMainForm& w = OpenDocument();
    Script.PasswordAnswers.push_back({false, ""});
    OtherWriter([](TDataModel& m) { m.RootNode()->GetChild(0)->Content = "secret"; }, "other password");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Script.PasswordAnswers.empty(); }, 5000));
    QTest::qWait(100);
    EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, "first");
    EXPECT_EQ(w.Model().Password().View(), Password);
}

TEST_F(MainWatchTest, TheStatusBarShowsStateEntriesAndCaret) {
    TMainForm& w = OpenDocument();
    w.resize(900, 500);
    w.show();
    EXPECT_EQ(Named<QLabel>(w, "StatusState")->text(), Text("status.saved"));
    EXPECT_EQ(Named<QLabel>(w, "StatusEntries")->text(), QStringLiteral("5 entries"));
    w.SelectEntry(w.Model().RootNode()->GetChild(1)->GetChild(1), false);
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(1, 4);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Named<QLabel>(w, "StatusCaret")->text() == QStringLiteral("Ln 2, Col 5"); }, 2000))
        << Named<QLabel>(w, "StatusCaret")->text().toStdString();
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("x"));
    EXPECT_EQ(Named<QLabel>(w, "StatusState")->text(), Text("status.modified"));
    Script.InputAnswers.push_back({true, QStringLiteral("New")});
    Named<QAction>(w, "ActionAddSibling")->trigger();
    EXPECT_EQ(Named<QLabel>(w, "StatusEntries")->text(), QStringLiteral("6 entries"));
    QTest::qWait(50);
    w.grab().save(QStringLiteral(LOCKLEAF_BINARY_DIR "/tests/main_statusbar.png"));
}

// A file another program left damaged (here: armour around no ciphertext at all) is reported, not taken for one
// written under another password: no password is asked for, and the window keeps its version.
TEST_F(MainWatchTest, ADamagedReplacementIsReportedWithoutAskingForAPassword) {
    TMainForm& w = OpenDocument();
    {
        QFile file(Path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("-----BEGIN ENCRYPTED FILE-----\nnot base64 at all\n-----END ENCRYPTED MESSAGE-----\n");
    }
    Script.Asked.clear();
    w.CheckFileOnDisk();
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_EQ(Named<QLabel>(w, "StatusState")->text(), Text("status.unreadableondisk"));
    EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, "first");
    // Reported once: the same version is not looked at again.
    w.CheckFileOnDisk();
    EXPECT_TRUE(Script.Asked.empty());
}

// Another program replaces the file with bytes no password opens (rubbish, nothing, the first half of a document
// still being written): the window says so, never asks for a password, keeps its own version as the one to write
// and, asked first, writes it on the way out, keeping the unreadable file as the backup.
TEST_F(MainWatchTest, AnUnreadableReplacementKeepsTheWindowsVersionAsTheOneToWrite) {
    const std::string whole = ReadWholeFile(Path.toStdString());
    struct TCase {
        const char* Name;
        std::string Bytes;
    };
    for (const TCase& c : {TCase{"rubbish", "this is not a document\n"}, TCase{"empty", ""},
                           TCase{"half-written", whole.substr(0, whole.size() / 2)}}) {
        SCOPED_TRACE(c.Name);
        SetUp();
        // No backups asked for: the unreadable file is kept all the same, as it may be all the other program left.
        QFile settings(ConfigDir.path() + "/KV-Lockleaf/settings.properties");
        ASSERT_TRUE(settings.open(QIODevice::Append));
        settings.write("backup.count=0\r\n");
        settings.close();
        ResetSettings();
        TMainForm& w = OpenDocument();
        Script.Asked.clear();
        WriteWholeFile(Path.toStdString(), c.Bytes);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Named<QLabel>(w, "StatusState")->text() == Text("status.unreadableondisk"); }, 5000))
            << Named<QLabel>(w, "StatusState")->text().toStdString();
        EXPECT_TRUE(Script.Asked.empty()) << "neither a password nor a message box for an unreadable file";
        EXPECT_FALSE(Named<QWidget>(w, "FChangedBar")->isHidden());
        EXPECT_EQ(Named<QLabel>(w, "LabelChanged")->text(), Text("changedbar.unreadable"));
        EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, "first");
        QTest::qWait(500);
        EXPECT_TRUE(Script.Asked.empty()) << "the same unreadable version is reported once";

        Script.ChoiceAnswers.push_back(0); // write this window's version
        EXPECT_TRUE(w.close());
        ASSERT_EQ(Script.Choices.size(), 1U);
        EXPECT_EQ(Script.Choices[0].Text.toStdString(),
                  TranslateFmt("dialog.unreadableondisk.message", {QFileInfo(Path).fileName().toStdString()}));
        TDataModel reread{CatalogueModelTexts()};
        reread.SetPassword(Password);
        reread.LoadFromFile(Path.toStdString());
        EXPECT_EQ(reread.RootNode()->GetChild(0)->Content, "first") << "the last saved text is in the file again";
        EXPECT_EQ(ReadWholeFile(BackupFileName(Path.toStdString(), 1)), c.Bytes);
        Window.reset();
        Script.Choices.clear();
        QFile::remove(QString::fromStdString(BackupFileName(Path.toStdString(), 1)));
    }
}

// A file caught half-written settles: once another program has finished writing it, the unchanged window reloads
// it as any other program's version.
TEST_F(MainWatchTest, AFileCaughtHalfWrittenIsReloadedOnceComplete) {
    TMainForm& w = OpenDocument();
    TDataModel theirs{CatalogueModelTexts()};
    theirs.SetPassword(Password);
    theirs.LoadFromFile(Path.toStdString());
    theirs.RootNode()->GetChild(0)->Content = "theirs";
    const QString scratch = PathOf(QStringLiteral("scratch.lockleaf"));
    theirs.SaveToFile(scratch.toStdString());
    const std::string complete = ReadWholeFile(scratch.toStdString());
    Script.Asked.clear();
    WriteWholeFile(Path.toStdString(), complete.substr(0, complete.size() / 3));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Named<QLabel>(w, "StatusState")->text() == Text("status.unreadableondisk"); }, 5000));
    WriteWholeFile(Path.toStdString(), complete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Model().RootNode()->GetChild(0)->Content == "theirs"; }, 5000));
    EXPECT_EQ(Named<QLabel>(w, "StatusState")->text(), Text("status.saved"));
    EXPECT_TRUE(Named<QWidget>(w, "FChangedBar")->isHidden());
    EXPECT_TRUE(Script.Asked.empty());
}
