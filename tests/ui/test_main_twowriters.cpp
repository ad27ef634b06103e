// Two writers on one file through the real window: another program saves the open document, and every
// write here (Save, Set Password, the silent write on close) asks before replacing that version.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "model/ubackups.h"
#include "session/udocumentlock.h"
#include "tools/umodeltexts.h"
#include "windowparts.h"

#include <QFile>
#include <QStatusBar>
#include <QTest>

namespace {

// Every sample file, the other writer and TreeIn default to this password, and OpenAndType answers
// with it, so a file opens with it unless a test passes another.
const std::string Password = "correct horse";

// The cursor goes to the start first, so typed text lands before the entry's content: "mine "
// typed into "first" gives "mine first", as the expected dumps assume.
void Type(TMainForm& w, const QString& text) {
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), text);
}

// These values are queued in Script.ChoiceAnswers as answers to the changed-on-disk question; the
// enumerators are 0 to 3 in this order.
enum TAnswer { Merge, Overwrite, SaveAs, Cancel };

} // namespace

class MainTwoWritersTest : public MainWindowTest {
protected:
    // "One" (text "first") and "Two" (text "second").
    QString WriteSample(const QString& name) {
        // The sample is built in a model of its own, not through the window, and the root is
        // emptied first so that exactly One and Two are saved.
        TDataModel model{CatalogueModelTexts()};
        model.RootNode()->Children.clear();
        model.AddNode(nullptr, "One")->Content = "first";
        model.AddNode(nullptr, "Two")->Content = "second";
        // Setting the password before SaveToFile writes the file under Password.
        model.SetPassword(Password);
        const QString path = PathOf(name);
        model.SaveToFile(path.toStdString());
        return path;
    }

    // The other program: reads the file, sets the text of entry index, and saves under password.
    static void OtherWriter(const QString& path, int index, const std::string& text,
                            const std::string& password = Password) {
        // The file is read with Password and may be saved under another, so a later reader must
        // use that one, as the tests passing "other password" do.
        TDataModel model{CatalogueModelTexts()};
        model.SetPassword(Password);
        model.LoadFromFile(path.toStdString());
        model.RootNode()->GetChild(index)->Content = text;
        model.SetPassword(password);
        model.SaveToFile(path.toStdString());
    }

    // A fresh model reads the file, so the dump shows what is on disk, not what any window holds.
    static std::string TreeIn(const QString& path, const std::string& password = Password) {
        TDataModel model{CatalogueModelTexts()};
        model.SetPassword(password);
        model.LoadFromFile(path.toStdString());
        return DumpTree(*model.RootNode());
    }

    // Each child gives "[Title|Content", then its own children's dumps, then "]"; siblings follow
    // one another, so the sample dumps as "[One|first][Two|second]".
    static std::string DumpTree(const TEntryTreeNode& node) {
        std::string out;
        for (const auto& child : node.Children)
            out += '[' + child->Title + '|' + child->Content + DumpTree(*child) + ']';
        return out;
    }

    // Opens path in a new window and types in the first entry.
    TMainForm& OpenAndType(const QString& path, const QString& text) {
        // The answers are queued before Open is triggered because the scripted dialogs take them
        // in order: first the path, then the password.
        TMainForm& w = Open();
        Script.OpenAnswers.push_back(path);
        Script.PasswordAnswers.push_back({true, Password});
        Named<QAction>(w, "ActionOpen")->trigger();
        Type(w, text);
        return w;
    }
};

TEST_F(MainTwoWritersTest, SaveOverAnotherWritersVersionAsksAndFollowsEachAnswer) {
    struct TCase {
        TAnswer Answer;
        std::string File;   // the document afterwards
        bool StillModified; // the window afterwards
    };
    // Merge keeps both edits; Overwrite drops the other writer's "theirs"; SaveAs leaves the file
    // as the other writer saved it and writes the window's version elsewhere; Cancel writes
    // nothing and the window stays modified.
    for (const TCase& c :
         {TCase{Merge, "[One|mine first][Two|theirs]", false}, TCase{Overwrite, "[One|mine first][Two|second]", false},
          TCase{SaveAs, "[One|first][Two|theirs]", false}, TCase{Cancel, "[One|first][Two|theirs]", true}}) {
        SCOPED_TRACE(c.Answer);
        // The sample is written again for each case, because the case before it changed the file.
        const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
        TMainForm& w = OpenAndType(path, QStringLiteral("mine "));
        // The other writer saves after the window has read the file, so the file on disk is no
        // longer the version the window knows.
        OtherWriter(path, 1, "theirs");
        Script.ChoiceAnswers.push_back(c.Answer);
        const QString elsewhere = PathOf(QStringLiteral("mine.lockleaf"));
        // Only Save As uses a save path and a new password, so they are queued only for that case.
        if (c.Answer == SaveAs) {
            Script.SaveAnswers.push_back(elsewhere);
            Script.NewPasswordAnswers.push_back({true, Password});
        }
        Named<QAction>(w, "ActionSave")->trigger();

        // One save asks exactly one question, whatever the answer.
        ASSERT_EQ(Script.Choices.size(), 1u);
        const TChoiceQuestion& question = Script.Choices.front();
        EXPECT_TRUE(question.Text.contains(QStringLiteral("notes.lockleaf"))) << question.Text.toStdString();
        EXPECT_EQ(question.Buttons.size(), 4);
        EXPECT_EQ(question.Buttons[question.DefaultButton], Text("dialog.changedondisk.merge"));
        EXPECT_EQ(question.Buttons[question.EscapeButton], Text("dialog.changedondisk.cancel"));
        EXPECT_EQ(TreeIn(path), c.File);
        EXPECT_EQ(w.IsModified(), c.StillModified);
        if (c.Answer == SaveAs) {
            EXPECT_EQ(TreeIn(elsewhere), "[One|mine first][Two|second]");
            EXPECT_EQ(w.FileName(), elsewhere);
        }
        // After a merge, the window knows the file as it is on disk, so a second save must go
        // through without asking.
        if (c.Answer == Merge) {
            EXPECT_EQ(w.CurrentNode()->Title, "One") << "the selection stays on its entry";
            Script.Choices.clear();
            Type(w, QStringLiteral("again "));
            Named<QAction>(w, "ActionSave")->trigger();
            EXPECT_TRUE(Script.Choices.empty()) << "after the merge the file is the version known";
        }
        // The window is closed before its file and the first backup made by the save are removed,
        // so the next case starts with neither.
        Window.reset();
        Script.Choices.clear();
        QFile::remove(path);
        QFile::remove(BackupFileName(path.toStdString(), 1).c_str());
    }
}

// Both sides changed One: the merge keeps the window's text under One and adds a sibling, titled
// from "One (conflict ", that holds the other text. The file's different password must be asked
// for.
TEST_F(MainTwoWritersTest, ConflictingTextsKeepBothAndTheFilesOwnPasswordIsAskedFor) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = OpenAndType(path, QStringLiteral("mine "));
    OtherWriter(path, 0, "their first", "other password");
    Script.ChoiceAnswers.push_back(Merge);
    Script.PasswordAnswers.push_back({true, "other password"});
    Named<QAction>(w, "ActionSave")->trigger();
    const std::string tree = TreeIn(path);
    // rfind with position 0 can only match at the start, so this checks a prefix.
    EXPECT_EQ(tree.rfind("[One|mine first][One (conflict ", 0), 0u) << tree;
    EXPECT_NE(tree.find(")|their first][Two|second]"), std::string::npos) << tree;
}

// With the password prompt cancelled, the file keeps the other writer's version under its
// password, and the window keeps its edit and stays modified.
TEST_F(MainTwoWritersTest, CancelledPasswordOfTheFileStopsTheMergeAndTheSave) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = OpenAndType(path, QStringLiteral("mine "));
    OtherWriter(path, 1, "theirs", "other password");
    Script.ChoiceAnswers.push_back(Merge);
    Script.PasswordAnswers.push_back({false, ""});
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_TRUE(w.IsModified());
    EXPECT_EQ(TreeIn(path, "other password"), "[One|first][Two|theirs]");
    EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, "mine first");
}

// Each close takes one queued answer: the first takes Cancel and refuses to close, the second
// takes Merge and writes the merged document.
TEST_F(MainTwoWritersTest, TheSilentWriteOnCloseAsksInstead) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = OpenAndType(path, QStringLiteral("closing "));
    OtherWriter(path, 1, "theirs");
    Script.ChoiceAnswers = {Cancel, Merge};
    EXPECT_FALSE(w.close()) << "Cancel keeps the window open";
    EXPECT_EQ(TreeIn(path), "[One|first][Two|theirs]");
    EXPECT_TRUE(w.close());
    EXPECT_EQ(TreeIn(path), "[One|closing first][Two|theirs]");
}

// The window holds the new password by the time it merges, so the file's is asked for.
TEST_F(MainTwoWritersTest, SetPasswordAsksToo) {
    // The answers are taken in this order: the new password, the merge choice, the file's own
    // password (still Password), then the box confirming the new password. The file ends under the
    // new password.
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = OpenAndType(path, QStringLiteral("mine "));
    OtherWriter(path, 1, "theirs");
    Script.NewPasswordAnswers.push_back({true, "new password"});
    Script.ChoiceAnswers.push_back(Merge);
    Script.PasswordAnswers.push_back({true, Password});
    Script.MessageAnswers.push_back(TMsgAnswer::Ok); // the password-set box
    Named<QAction>(w, "ActionSetPassword")->trigger();
    EXPECT_EQ(TreeIn(path, "new password"), "[One|mine first][Two|theirs]");
}

// A missing file is written without a question, and no backup 1 is made since nothing was there.
// The second save keeps the version before it as backup 1.
TEST_F(MainTwoWritersTest, AVanishedFileIsSimplyWrittenAndSavesKeepBackups) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = OpenAndType(path, QStringLiteral("one "));
    QFile::remove(path);
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_EQ(TreeIn(path), "[One|one first][Two|second]");
    EXPECT_FALSE(QFile::exists(BackupFileName(path.toStdString(), 1).c_str()));
    Type(w, QStringLiteral("two "));
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_EQ(TreeIn(path), "[One|two one first][Two|second]");
    EXPECT_EQ(TreeIn(QString::fromStdString(BackupFileName(path.toStdString(), 1))), "[One|one first][Two|second]");
}

// Copy 0 gets the same text "first" that One already has, and copies 1 and 2 get "laptop 1" and
// "laptop 2". Opening asks once, naming every copy; answering Yes merges them and leaves the
// window modified.
TEST_F(MainTwoWritersTest, ConflictCopiesOfEachSyncToolAreMergedAndRenamedAfterTheSave) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    const QStringList copies = {QStringLiteral("notes (Bob's conflicted copy 2024-05-06).lockleaf"),
                                QStringLiteral("notes (conflicted copy 2024-05-06 070809).lockleaf"),
                                QStringLiteral("notes.sync-conflict-20240506-070809-ABCDEFG.lockleaf")};
    for (int i = 0; i < copies.size(); ++i) {
        QFile::copy(path, PathOf(copies[i]));
        OtherWriter(PathOf(copies[i]), 0, i == 0 ? "first" : "laptop " + std::to_string(i));
    }
    Script.PasswordAnswers.push_back({true, Password});
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    TMainForm& w = Open({path});
    ASSERT_EQ(Script.Messages.size(), 1u);
    for (const QString& copy : copies)
        EXPECT_TRUE(Script.Messages[0].Text.contains(copy)) << copy.toStdString();
    EXPECT_TRUE(w.IsModified());
    const std::string tree = DumpTree(*w.Model().RootNode());
    EXPECT_NE(tree.find("|laptop 1]"), std::string::npos) << tree;
    EXPECT_NE(tree.find("|laptop 2]"), std::string::npos) << tree;
    // The copies' differing texts arrive as conflict siblings after the original One.
    EXPECT_EQ(tree.rfind("[One|first][One (conflict ", 0), 0u) << tree;

    for (const QString& copy : copies)
        EXPECT_TRUE(QFile::exists(PathOf(copy))) << "nothing is renamed before the save";
    Named<QAction>(w, "ActionSave")->trigger();
    // The save renames each copy to its name plus ".merged", and a renamed copy still opens with
    // Password.
    for (const QString& copy : copies) {
        EXPECT_FALSE(QFile::exists(PathOf(copy)));
        EXPECT_EQ(TreeIn(PathOf(copy + ".merged")).substr(0, 5), "[One|") << "a merged copy still opens";
    }
    EXPECT_TRUE(w.statusBar()->currentMessage().contains(copies[0]));

    // With no copy left under its old name, reopening offers nothing.
    Window.reset();
    Script.Messages.clear();
    Script.PasswordAnswers.push_back({true, Password});
    (void)Open({path});
    EXPECT_TRUE(Script.Messages.empty()) << "merged copies are not offered again";
}

// A second window about to open a document another window has open says so first; opened anyway, each treats
// the other's saves as another program's. The lock goes with the window that holds it, or with its document.
TEST_F(MainTwoWritersTest, OpeningADocumentOpenElsewhereAsksFirst) {
    // Opening the document makes a lock file at the path TDocumentLock derives from it.
    const QString path = WriteSample(QStringLiteral("shared.lockleaf"));
    const QString lockPath = QString::fromStdString(TDocumentLock::LockPathFor(path.toStdString()));
    Script.PasswordAnswers.push_back({true, Password});
    Open({path});
    ASSERT_TRUE(QFile::exists(lockPath));
    Script.Asked.clear();

    // Answering No to the warning leaves the second window without a document; only the message
    // was asked, never the password.
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    auto second = std::make_unique<TMainForm>(QStringList{path});
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Warning);
    EXPECT_EQ(Script.Messages[0].Title, Text("dialog.openelsewhere.title"));
    EXPECT_TRUE(Script.Messages[0].Text.contains(path));
    EXPECT_EQ(Script.Asked, std::vector<QString>{QStringLiteral("message")}) << "no password asked for";
    EXPECT_TRUE(second->FileName().isEmpty());

    // The Open action asks the same question again; Yes then asks for the password and opens the
    // document.
    Script.OpenAnswers.push_back(path);
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    Script.PasswordAnswers.push_back({true, Password});
    Named<QAction>(*second, "ActionOpen")->trigger();
    EXPECT_EQ(second->FileName(), path);
    EXPECT_EQ(Script.Messages.size(), 2u);

    // Closing the second window leaves the first window's lock. Only the first window starting a
    // new document removes it.
    second.reset();
    EXPECT_TRUE(QFile::exists(lockPath)) << "the first window's lock stays";
    Named<QAction>(Window, "ActionNew")->trigger();
    EXPECT_FALSE(QFile::exists(lockPath)) << "another document takes its place";

    Script.PasswordAnswers.push_back({true, Password});
    // With no lock present the third window opens the file without the warning, and destroying it
    // removes its own lock.
    auto third = std::make_unique<TMainForm>(QStringList{path});
    EXPECT_EQ(third->FileName(), path) << "nobody has it open: no question";
    EXPECT_EQ(Script.Messages.size(), 2u);
    third.reset();
    EXPECT_FALSE(QFile::exists(lockPath));
}
