// The document commands of the main window driven with scripted dialogs: the states new / stored, changed or
// not, their questions, the close query, passwords and the recent-files submenu. Every save and open derives a
// key, so each test keeps to a few of them.
#include "mainwindowfixture.h"

#include "../core/fulldisk.h"
#include "core/ufileio.h"
#include "editor/ueditormargins.h"
#include "editor/usourceeditor.h"
#include "tools/umodeltexts.h"
#include "ui/uencryptiondialog.h"
#include "windowparts.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace {

// Default password for WriteSample, OpenThroughCommand and ReadBack; tests compare
// Model().Password().View() against it to see that a failed or cancelled step left the password
// alone.
const std::string Password = "correct horse";

// Types at the end of the first line of the editor, as a user would.
void Type(TMainForm& w, const QString& text) {
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
    // Key clicks go through the editor as real key events, and after them the tests find
    // IsModified true and the " *" mark in the title.
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), text);
}

// Actions of the recent submenu in menu order: one per file with the newest first, then a
// separator, then the clear item; with no files there is a single disabled item.
QList<QAction*> RecentItems(const TMainForm& w) {
    return Named<QMenu>(w, "MenuFileRecent")->actions();
}

} // namespace

// Adds helpers that write, open and read back document files; the fixture provides Script, whose
// queued answers the scripted dialogs take in order, along with Open, PathOf, WorkDir and Window.
class MainDocumentsTest : public MainWindowTest {
protected:
    // A document file written without the window: entries "One" (text "first") and "Two" with child "Two.1".
    QString WriteSample(const QString& name, const std::string& password = Password) {
        TDataModel model{CatalogueModelTexts()};
        // Emptying the root first makes the file hold exactly the two top-level entries the tests
        // count (TopLevelCount 2, ChildCount 2).
        model.RootNode()->Children.clear();
        model.AddNode(nullptr, "One")->Content = "first";
        TEntryTreeNode* two = model.AddNode(nullptr, "Two");
        model.AddNode(two, "Two.1")->Content = "nested";
        // The password is set before SaveToFile so the file is written under it; ReadBack and the
        // password prompts must then be given the same one.
        model.SetPassword(password);
        const QString path = PathOf(name);
        model.SaveToFile(path.toStdString());
        return path;
    }

    // Opens the file through the Open command (nothing to save first).
    void OpenThroughCommand(const QString& path, const std::string& password = Password) {
        // Both answers are queued before the action is triggered, because it runs its dialogs
        // during trigger() and takes answers in order: file name first, then password.
        Script.OpenAnswers.push_back(path);
        Script.PasswordAnswers.push_back({true, password});
        Named<QAction>(Window, "ActionOpen")->trigger();
    }

    // The tree stored in the file, read with the password.
    static std::unique_ptr<TDataModel> ReadBack(const QString& path, const std::string& password = Password) {
        // A separate model, independent of the window, so the check reads what is on disk rather
        // than what the window holds; the password goes in before LoadFromFile.
        auto model = std::make_unique<TDataModel>(CatalogueModelTexts());
        model->SetPassword(password);
        model->LoadFromFile(path.toStdString());
        return model;
    }

    static QByteArray Bytes(const QString& path) {
        QFile file(path);
        // A file that cannot be opened gives an empty array, so comparing against an earlier
        // snapshot also notices a file that disappeared.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

// ---- start-up argument and open --------------------------------------------------------------------------

TEST_F(MainDocumentsTest, StartUpArgumentOpensTheDocumentAfterItsPassword) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    Script.PasswordAnswers.push_back({true, Password});
    // Only the first argument is opened: the second names a file that does not exist, and FileName
    // still equals the first path.
    TMainForm& w = Open({path, PathOf(QStringLiteral("ignored.lockleaf"))});
    // Exactly one question was asked, the password prompt; no save or open dialog came before it.
    EXPECT_EQ(Script.Asked, std::vector<QString>{QStringLiteral("password")});
    EXPECT_FALSE(w.isVisible()) << "asked before the window is first shown";
    EXPECT_EQ(w.FileName(), path);
    EXPECT_FALSE(w.IsModified());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("notes.lockleaf - KV-Lockleaf"));
    // The two top-level entries written by WriteSample; the nested "Two.1" is not counted at this
    // level.
    ASSERT_EQ(TopLevelCount(Named<TEntryTreeWidget>(w, "FTreeView")), 2);
    // A collapsed entry shows the arrow that says it has children.
    const QModelIndex second = TopLevel(Named<TEntryTreeWidget>(w, "FTreeView"), 1);
    EXPECT_TRUE(second.model()->hasChildren(second));
    Named<TEntryTreeWidget>(w, "FTreeView")->setExpanded(second, true);
    ASSERT_EQ(second.model()->rowCount(second), 1);
    EXPECT_EQ(second.model()->index(0, 0, second).data().toString(), QStringLiteral("Two.1"));
    // The first entry becomes current, so the editor shows its content "first".
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QStringLiteral("first"));
    EXPECT_EQ(w.Model().Password().View(), Password);
    // One file gives three actions in the recent submenu, and the first action's tooltip holds the
    // full path.
    ASSERT_EQ(RecentItems(w).size(), 3); // the file, a separator and the clear item
    EXPECT_EQ(RecentItems(w)[0]->toolTip(), path);

    // Selecting another entry only shows it.
    Named<TEntryTreeWidget>(w, "FTreeView")->setCurrentIndex(TopLevel(Named<TEntryTreeWidget>(w, "FTreeView"), 1));
    // Changing the current entry must not count as a change to the document.
    EXPECT_EQ(w.CurrentNode()->Title, "Two");
    EXPECT_FALSE(w.IsModified());
}

TEST_F(MainDocumentsTest, CancelledStartUpPromptLeavesTheDefaultDocument) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    // A false first field stands for a cancelled prompt; the window then falls back to the
    // untitled document with its one default entry.
    Script.PasswordAnswers.push_back({false, {}});
    TMainForm& w = Open({path});
    EXPECT_TRUE(w.FileName().isEmpty());
    EXPECT_EQ(TopLevelCount(Named<TEntryTreeWidget>(w, "FTreeView")), 1);
    EXPECT_EQ(TopLevel(Named<TEntryTreeWidget>(w, "FTreeView"), 0).data().toString(), Text("tree.defaultnode"));
    EXPECT_EQ(w.windowTitle(), Text("window.title.untitled") + QStringLiteral(" - KV-Lockleaf"));
}

// A name on the command line that is not there yet is where the first save goes; nothing is made before it.
TEST_F(MainDocumentsTest, StartUpNameOfANewFileIsKeptForTheFirstSave) {
    const QString path = PathOf(QStringLiteral("brandnew.lockleaf"));
    TMainForm& w = Open({path});
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_EQ(w.FileName(), path);
    EXPECT_FALSE(w.IsModified());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("brandnew.lockleaf - KV-Lockleaf"));
    // The work directory is still empty: naming a file that does not exist creates nothing until
    // the first save.
    EXPECT_TRUE(QDir(WorkDir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

    Type(w, QStringLiteral("x"));
    // The name is already known, so Save asks only for a new password and not for a file; Asked
    // shows that single question.
    Script.NewPasswordAnswers.push_back({true, Password});
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_EQ(Script.Asked, std::vector<QString>{QStringLiteral("newpassword")});
    EXPECT_FALSE(w.IsModified());
    // rfind with position 0 works as a starts-with test: the stored first entry must begin with
    // "x#".
    EXPECT_EQ(ReadBack(path)->RootNode()->GetChild(0)->Content.rfind("x#", 0), 0u);
}

TEST_F(MainDocumentsTest, StartReopensTheLastDocumentWhenAskedTo) {
    // Checked before any case sets it, so it shows the value a fresh settings store starts with.
    EXPECT_FALSE(GetReopenLast()) << "off unless asked for";
    const QString last = WriteSample(QStringLiteral("last.lockleaf"));
    const QString other = WriteSample(QStringLiteral("other.lockleaf"));
    const struct {
        const char* Name;
        bool Setting;
        bool LastExists;
        QStringList Arguments;
        QString Opened; // empty: untitled
    } cases[] = {
        {"on", true, true, {}, last},
        {"off", false, true, {}, QString()},
        {"argument wins", true, true, {other}, other},
        {"vanished", true, false, {}, QString()},
    };
    for (const auto& c : cases) {
        // Each case sets the option and resets the recent list so that it holds only `last`.
        SetReopenLast(c.Setting);
        ClearRecentFiles();
        AddRecentFile(last.toStdString());
        const QString moved = last + QStringLiteral(".away");
        // The "vanished" case moves the file aside: the last document cannot be found, so the
        // window starts untitled without asking.
        if (!c.LastExists) {
            ASSERT_TRUE(QFile::rename(last, moved));
        }
        // A password answer is queued only when a document is expected to open; otherwise the
        // count in Asked would not come out at zero.
        if (!c.Opened.isEmpty())
            Script.PasswordAnswers.push_back({true, Password});
        Script.Asked.clear();
        TMainForm& w = Open(c.Arguments);
        EXPECT_EQ(w.FileName(), c.Opened) << c.Name;
        EXPECT_EQ(Script.Asked.size(), c.Opened.isEmpty() ? 0u : 1u) << c.Name;
        // Destroying the window lets the next case run Open from a fresh start.
        Window.reset();
        if (!c.LastExists) {
            // Putting the file back leaves the work directory as the next case and later checks
            // expect it.
            ASSERT_TRUE(QFile::rename(moved, last));
        }
    }
}

// File > Revert throws the unsaved changes away after asking, and is offered only when there are changes and a
// file to go back to.
TEST_F(MainDocumentsTest, RevertDiscardsTheChangesAfterAsking) {
    TMainForm& untitled = Open();
    QAction* revert = Named<QAction>(untitled, "ActionRevert");
    EXPECT_EQ(revert->text(), Text("menu.file.revert"));
    // The revert action must be part of the File menu, not only exist as an object.
    EXPECT_TRUE(Named<QMenu>(untitled, "MenuFile")->actions().contains(revert));
    Type(untitled, QStringLiteral("x"));
    // Even though the document is modified, an untitled document has no file to go back to, so the
    // action stays disabled.
    EXPECT_FALSE(revert->isEnabled()) << "no file to go back to";
    Window.reset();

    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    // A snapshot of the bytes, used at the end to prove that nothing was written.
    const QByteArray before = Bytes(path);
    Script.PasswordAnswers.push_back({true, Password});
    TMainForm& w = Open({path});
    revert = Named<QAction>(w, "ActionRevert");
    EXPECT_FALSE(revert->isEnabled()) << "nothing to throw away";
    Type(w, QStringLiteral("changed "));
    ASSERT_TRUE(w.IsModified());
    EXPECT_TRUE(revert->isEnabled());

    // No refuses the confirmation, which must leave both the edit and the modified flag in place.
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    revert->trigger();
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Confirmation);
    // The message fills the {0} in the translated text with the full path of the file.
    EXPECT_EQ(Script.Messages[0].Text, Text("dialog.revert.message").replace(QStringLiteral("{0}"), path));
    EXPECT_TRUE(w.IsModified());
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QStringLiteral("changed first"));

    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    revert->trigger();
    EXPECT_FALSE(w.IsModified());
    EXPECT_FALSE(revert->isEnabled());
    // After Yes the model is reloaded from the file, so the entry holds "first" again and the
    // action turns disabled.
    EXPECT_EQ(w.Model().RootNode()->GetChild(0)->Content, "first");
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QStringLiteral("first"));
    Window.reset();
    // Destroying the window after a revert must not write anything; the bytes must equal the
    // snapshot.
    EXPECT_EQ(Bytes(path), before) << "the reverted changes are not written on the way out";
}

TEST_F(MainDocumentsTest, FailedOpenKeepsTheOpenDocumentExactlyAsItWas) {
    const QString good = WriteSample(QStringLiteral("good.lockleaf"));
    const QString notArmour = PathOf(QStringLiteral("plain.lockleaf"));
    // Plain text that is not a document, used as a file the open command cannot read.
    WriteFileAtomic(notArmour.toStdString(), "just some text\n");

    TMainForm& w = Open();
    OpenThroughCommand(good);
    Type(w, QStringLiteral("edited "));
    // The model pointer, current node and title are taken before the failed opens, so it can be
    // checked that the same objects are still in use afterwards.
    const TDataModel* model = &w.Model();
    TEntryTreeNode* current = w.CurrentNode();
    const QString title = w.windowTitle();

    // A wrong password keeps the prompt, which is then cancelled; a file that is no document ends it with a box.
    struct Case {
        QString Path;
        std::string Password;
        bool Box;
    };
    // First case: a wrong password, with the repeated prompt then cancelled. Second case: a file
    // that is not a document, which ends in an error box.
    for (const Case& c : {Case{good, "wrong password", false}, Case{notArmour, Password, true}}) {
        Script.MessageAnswers.push_back(TMsgAnswer::No); // keep the changes unsaved, go on opening
        Script.OpenAnswers.push_back(c.Path);
        // In the wrong-password case a second, cancelled password answer ends the repeated prompt;
        // in the other case an Ok closes the error box instead.
        Script.PasswordAnswers.push_back({true, c.Password});
        if (c.Box)
            Script.MessageAnswers.push_back(TMsgAnswer::Ok);
        else
            Script.PasswordAnswers.push_back({false, {}});
        Named<QAction>(w, "ActionOpen")->trigger();

        // The save question always comes first; the error box is a second message only in the
        // not-a-document case.
        ASSERT_EQ(Script.Messages.size(), c.Box ? 2u : 1u);
        if (c.Box) {
            EXPECT_EQ(Script.Messages[1].Kind, TMsgKind::Error);
            EXPECT_TRUE(Script.Messages[1].Title.isEmpty());
            // Only the part of the text before the first '{' is compared, because the rest is
            // filled in with details of the failure.
            EXPECT_TRUE(Script.Messages[1].Text.startsWith(Text("dialog.error.load").section(QLatin1Char('{'), 0, 0)))
                << Script.Messages[1].Text.toStdString();
        } else {
            EXPECT_EQ(Script.PasswordErrors, std::vector<QString>{Text("password.decrypt.wrong")});
        }
        // Cleared so that the counts in the next case start again from zero.
        Script.Messages.clear();
        Script.PasswordErrors.clear();

        // The same model object at the same address: the failed open never replaced the document.
        EXPECT_EQ(&w.Model(), model);
        EXPECT_EQ(w.Model().Password().View(), Password);
        EXPECT_EQ(w.FileName(), good);
        EXPECT_TRUE(w.IsModified());
        EXPECT_EQ(w.windowTitle(), title);
        EXPECT_EQ(w.CurrentNode(), current);
        EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), QStringLiteral("edited first"));
        // The edit is still in the node itself as well as in the editor.
        EXPECT_EQ(current->Content, "edited first");
        EXPECT_EQ(TopLevelCount(Named<TEntryTreeWidget>(w, "FTreeView")), 2);
    }
}

// Opening asks for the password of the file it names, and a wrong one is said in the prompt, which stays for
// the right one: no box with the engine's wording.
TEST_F(MainDocumentsTest, AWrongPasswordIsSaidInThePromptWhichStaysForTheRightOne) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = Open();
    Script.OpenAnswers.push_back(path);
    Script.PasswordAnswers.push_back({true, "wrong password"});
    Script.PasswordAnswers.push_back({true, "also wrong"});
    Script.PasswordAnswers.push_back({true, Password});
    Named<QAction>(w, "ActionOpen")->trigger();
    // No message box at all: the wrong password is reported only in the prompt, which is shown
    // three times in total.
    EXPECT_TRUE(Script.Messages.empty());
    // The prompt named the file being opened; a single path is recorded even though three prompts
    // were answered.
    EXPECT_EQ(Script.PasswordFiles, std::vector<QString>{path});
    EXPECT_EQ(Script.PasswordErrors, std::vector<QString>(2, Text("password.decrypt.wrong")));
    EXPECT_EQ(std::count(Script.Asked.begin(), Script.Asked.end(), QStringLiteral("password")), 3);
    EXPECT_EQ(w.FileName(), path);
    EXPECT_EQ(w.Model().Password().View(), Password);
}

TEST_F(MainDocumentsTest, CancellingTheOpenDialogOrThePasswordChangesNothing) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = Open();
    const TDataModel* model = &w.Model();
    // An empty name is how a cancelled open dialog is scripted.
    Script.OpenAnswers.push_back(QString());
    Named<QAction>(w, "ActionOpen")->trigger();
    Script.OpenAnswers.push_back(path);
    Script.PasswordAnswers.push_back({false, {}});
    Named<QAction>(w, "ActionOpen")->trigger();
    // After both cancellations the same model is still there and the document is still untitled.
    EXPECT_EQ(&w.Model(), model);
    EXPECT_TRUE(w.FileName().isEmpty());
    EXPECT_TRUE(Script.Messages.empty());
}

// ---- save, save as, set password ----------------------------------------------------------------------------

TEST_F(MainDocumentsTest, SaveOfAnOpenedDocumentWritesWithoutAskingAndTurnsTheChangeBarGreen) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = Open();
    OpenThroughCommand(path);
    Type(w, QStringLiteral("more "));
    // The " *" at the end of the title marks the document as modified.
    EXPECT_TRUE(w.windowTitle().endsWith(QStringLiteral(" *")));
    // markersAtLine returns a bit mask with bit n set for marker number n, which is why each
    // marker is turned into 1 << marker.
    const int modifiedMask = 1 << EditorMarker::Modified;
    const int savedMask = 1 << EditorMarker::Saved;
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->markersAtLine(0) & modifiedMask);

    Script.Asked.clear();
    Named<QAction>(w, "ActionSave")->trigger();
    // A document that already has a file and a password is saved without any dialog.
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_FALSE(w.IsModified());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("notes.lockleaf - KV-Lockleaf"));
    // Masking with both bits and comparing the result to savedMask requires Saved to be set and
    // Modified to be cleared; if both were set, the result would be modifiedMask | savedMask and
    // the check would fail.
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->markersAtLine(0) & (modifiedMask | savedMask), savedMask);
    EXPECT_EQ(ReadBack(path)->RootNode()->GetChild(0)->Content, "more first");
}

TEST_F(MainDocumentsTest, SaveAsAlwaysAsksForFileAndNewPassword) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    const QString copy = PathOf(QStringLiteral("copy.lockleaf"));
    TMainForm& w = Open();
    OpenThroughCommand(path);

    // Cancelling either dialog writes nothing and keeps the password.
    Script.SaveAnswers.push_back(QString());
    // An empty save answer cancels the file dialog, so no password dialog follows.
    Named<QAction>(w, "ActionSaveAs")->trigger();
    Script.SaveAnswers.push_back(copy);
    Script.NewPasswordAnswers.push_back({false, {}});
    Named<QAction>(w, "ActionSaveAs")->trigger();
    EXPECT_FALSE(QFile::exists(copy));
    // Neither cancellation wrote the copy or changed the password of the open document.
    EXPECT_EQ(w.Model().Password().View(), Password);

    Script.SaveAnswers.push_back(copy);
    Script.NewPasswordAnswers.push_back({true, "another"});
    Named<QAction>(w, "ActionSaveAs")->trigger();
    EXPECT_EQ(w.FileName(), copy);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("copy.lockleaf - KV-Lockleaf"));
    // The copy can be read only with the new password, and it holds both entries.
    EXPECT_EQ(ReadBack(copy, "another")->RootNode()->ChildCount(), 2);
    // The copy goes to the top of the recent list, and the original file moves down to the second
    // place.
    EXPECT_EQ(RecentItems(w)[0]->toolTip(), copy);
    EXPECT_EQ(RecentItems(w)[1]->toolTip(), path);
}

TEST_F(MainDocumentsTest, SaveOfANewDocumentRunsSaveAs) {
    const QString path = PathOf(QStringLiteral("fresh.lockleaf"));
    TMainForm& w = Open();
    Type(w, QStringLiteral("x"));
    Script.SaveAnswers.push_back(path);
    Script.NewPasswordAnswers.push_back({true, Password});
    Named<QAction>(w, "ActionSave")->trigger();
    // A new document asks for the file first and then for the password, in that order.
    EXPECT_EQ(Script.Asked, (std::vector<QString>{QStringLiteral("save"), QStringLiteral("newpassword")}));
    EXPECT_EQ(w.FileName(), path);
    EXPECT_FALSE(w.IsModified());
    EXPECT_TRUE(QFile::exists(path));
#ifndef Q_OS_WIN
    // On systems other than Windows the written file must not be readable by group or others; both
    // bits must be clear.
    EXPECT_EQ(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
#endif
}

TEST_F(MainDocumentsTest, FailedSaveKeepsFileNameModifiedMarkAndTheOldFile) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    const QByteArray before = Bytes(path);
    TMainForm& w = Open();
    OpenThroughCommand(path);
    Type(w, QStringLiteral("unsaved "));

    {
        // The braces end the lifetime of fullDisk before the checks below and before the Save As
        // that follows.
        const TFullDisk fullDisk(10);
        Script.MessageAnswers.push_back(TMsgAnswer::Ok);
        Named<QAction>(w, "ActionSave")->trigger();
    }
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Error);
    // Only the part before the first '{' is compared, because the details after it come from the
    // failure.
    EXPECT_TRUE(Script.Messages[0].Text.startsWith(Text("dialog.error.save").section(QLatin1Char('{'), 0, 0)));
    EXPECT_EQ(Bytes(path), before);
    // The directory must hold only the original file, so a write that fails leaves no temporary
    // file behind.
    EXPECT_EQ(QDir(WorkDir.path()).entryList(QDir::Files), QStringList({QStringLiteral("notes.lockleaf")}))
        << "no temporary file left behind";
    EXPECT_EQ(w.FileName(), path);
    EXPECT_TRUE(w.IsModified());

    // Into a folder that does not exist: the same box, and no file appears.
    const QString missing = PathOf(QStringLiteral("no/such/folder/x.lockleaf"));
    // The folder does not exist, so the write fails after both dialogs have been answered; Ok
    // closes the same error box.
    Script.SaveAnswers.push_back(missing);
    Script.NewPasswordAnswers.push_back({true, Password});
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Named<QAction>(w, "ActionSaveAs")->trigger();
    EXPECT_FALSE(QFile::exists(missing));
    // The failed Save As keeps the old name and leaves the document modified.
    EXPECT_EQ(w.FileName(), path);
    EXPECT_TRUE(w.IsModified());
}

TEST_F(MainDocumentsTest, SetPasswordOnASavedDocumentWritesAtOnce) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = Open();
    OpenThroughCommand(path);
    // A document that has a file is rewritten with the new password at once, and an information
    // box follows.
    Script.NewPasswordAnswers.push_back({true, "new secret"});
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Named<QAction>(w, "ActionSetPassword")->trigger();
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Information);
    EXPECT_EQ(Script.Messages[0].Text, Text("dialog.success.password"));
    EXPECT_EQ(Script.Messages[0].Title, Text("dialog.success.title"));
    EXPECT_FALSE(w.IsModified());
    // After this the file can be read only with the new password.
    EXPECT_EQ(ReadBack(path, "new secret")->RootNode()->ChildCount(), 2);
}

TEST_F(MainDocumentsTest, SetPasswordOnANewDocumentAsksForAFile) {
    TMainForm& w = Open();
    // Cancelled file dialog: the password stays set and the document modified, nothing is written.
    Script.NewPasswordAnswers.push_back({true, "first"});
    Script.SaveAnswers.push_back(QString());
    Named<QAction>(w, "ActionSetPassword")->trigger();
    EXPECT_EQ(w.Model().Password().View(), "first");
    EXPECT_TRUE(w.IsModified());
    EXPECT_TRUE(w.FileName().isEmpty());

    const QString path = PathOf(QStringLiteral("set.lockleaf"));
    Script.NewPasswordAnswers.push_back({true, "second"});
    Script.SaveAnswers.push_back(path);
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    Named<QAction>(w, "ActionSetPassword")->trigger();
    EXPECT_EQ(w.FileName(), path);
    EXPECT_FALSE(w.IsModified());
    // The untitled document has one default entry, so the written file holds one top-level entry.
    EXPECT_EQ(ReadBack(path, "second")->RootNode()->ChildCount(), 1);
}

// ---- the close query ----------------------------------------------------------------------------------------

TEST_F(MainDocumentsTest, ClosingAModifiedStoredDocumentWritesItSilently) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    TMainForm& w = Open();
    OpenThroughCommand(path);
    Type(w, QStringLiteral("closing "));
    Script.Asked.clear();
    // close() returns whether the window accepted the close; a stored, modified document is
    // written without any question.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(Script.Asked.empty());
    EXPECT_FALSE(w.IsModified());
    EXPECT_EQ(ReadBack(path)->RootNode()->GetChild(0)->Content, "closing first");
}

TEST_F(MainDocumentsTest, FailedSilentWriteAsksWhetherToCloseAnyway) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    const QByteArray before = Bytes(path);
    TMainForm& w = Open();
    OpenThroughCommand(path);
    Type(w, QStringLiteral("closing "));
    {
        const TFullDisk fullDisk(0);
        // The answers are taken in this order: Ok closes the error box, No refuses closing anyway,
        // then Ok closes the second error box and Yes closes the window despite the failed write.
        Script.MessageAnswers = {TMsgAnswer::Ok, TMsgAnswer::No, TMsgAnswer::Ok, TMsgAnswer::Yes};
        EXPECT_FALSE(w.close());
        EXPECT_TRUE(w.IsModified());
        EXPECT_TRUE(w.close());
    }
    // Four boxes, two for each close attempt; after both attempts the file on disk still holds the
    // old bytes.
    ASSERT_EQ(Script.Messages.size(), 4u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Error);
    EXPECT_TRUE(Script.Messages[0].Text.startsWith(Text("dialog.error.autosave").section(QLatin1Char('{'), 0, 0)));
    EXPECT_EQ(Script.Messages[0].Title, Text("dialog.error.title"));
    EXPECT_EQ(Script.Messages[1].Kind, TMsgKind::Warning);
    EXPECT_EQ(Script.Messages[1].Buttons, TMsgButtons::YesNo);
    EXPECT_EQ(Script.Messages[1].Text, Text("dialog.confirmexit.message"));
    EXPECT_EQ(Script.Messages[1].Title, Text("dialog.confirmexit.title"));
    EXPECT_EQ(Bytes(path), before);
}

TEST_F(MainDocumentsTest, ClosingANewDocumentAsksOnlyWhenChanged) {
    TMainForm& w = Open();
    // An untitled document without changes closes without any question.
    EXPECT_TRUE(w.close());
    EXPECT_TRUE(Script.Asked.empty());

    Type(w, QStringLiteral("x"));
    // Cancel on the save question keeps the window open.
    Script.MessageAnswers.push_back(TMsgAnswer::Cancel);
    EXPECT_FALSE(w.close());
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Confirmation);
    EXPECT_EQ(Script.Messages[0].Buttons, TMsgButtons::YesNoCancel);
    EXPECT_EQ(Script.Messages[0].Text, Text("dialog.save.message"));
    EXPECT_EQ(Script.Messages[0].Title, Text("dialog.save.title"));

    // No discards the change and lets the window close.
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    EXPECT_TRUE(w.close());
}

TEST_F(MainDocumentsTest, YesWithoutASaveStopsTheAskingCommand) {
    TMainForm& w = Open();
    TEntryTreeNode* entry = w.CurrentNode();
    Type(w, QStringLiteral("keep me "));
    const TDataModel* model = &w.Model();

    // Close: Yes, then the file dialog is cancelled: the window stays open.
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    Script.SaveAnswers.push_back(QString());
    EXPECT_FALSE(w.close());
    // New: Yes, then the password dialog is cancelled: the document stays.
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    Script.SaveAnswers.push_back(PathOf(QStringLiteral("never.lockleaf")));
    Script.NewPasswordAnswers.push_back({false, {}});
    // Yes leads to a file dialog and then a password dialog; the password dialog is cancelled
    // here.
    Named<QAction>(w, "ActionNew")->trigger();
    // Open: Yes, then the write fails: no open dialog follows.
    Script.MessageAnswers = {TMsgAnswer::Yes, TMsgAnswer::Ok};
    Script.SaveAnswers.push_back(PathOf(QStringLiteral("missing/folder.lockleaf")));
    Script.NewPasswordAnswers.push_back({true, Password});
    Named<QAction>(w, "ActionOpen")->trigger();

    EXPECT_EQ(&w.Model(), model);
    EXPECT_EQ(w.CurrentNode(), entry);
    EXPECT_TRUE(entry->Content.starts_with("keep me "));
    EXPECT_TRUE(w.IsModified());
    // The open dialog was never reached, and the typed text survived all three commands.
    EXPECT_EQ(std::count(Script.Asked.begin(), Script.Asked.end(), QStringLiteral("open")), 0);
}

TEST_F(MainDocumentsTest, NewOnAModifiedStoredDocumentAsksInsteadOfWriting) {
    const QString path = WriteSample(QStringLiteral("notes.lockleaf"));
    const QByteArray before = Bytes(path);
    TMainForm& w = Open();
    OpenThroughCommand(path);
    Type(w, QStringLiteral("dropped "));

    // Unlike closing, New on a stored document asks instead of writing; Cancel keeps the file
    // open.
    Script.MessageAnswers.push_back(TMsgAnswer::Cancel);
    Named<QAction>(w, "ActionNew")->trigger();
    EXPECT_EQ(w.FileName(), path);

    // No discards the changes: the window becomes untitled, with one default entry, no password
    // and the first entry current.
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    Named<QAction>(w, "ActionNew")->trigger();
    EXPECT_TRUE(w.FileName().isEmpty());
    EXPECT_FALSE(w.IsModified());
    EXPECT_TRUE(w.Model().Password().Empty());
    EXPECT_EQ(TopLevelCount(Named<TEntryTreeWidget>(w, "FTreeView")), 1);
    EXPECT_EQ(w.CurrentNode(), w.Model().RootNode()->GetChild(0));
    EXPECT_EQ(w.windowTitle(), Text("window.title.untitled") + QStringLiteral(" - KV-Lockleaf"));
    // The file itself is untouched, since the edits were discarded and not written.
    EXPECT_EQ(Bytes(path), before);
}

// ---- recent files ---------------------------------------------------------------------------------------

TEST_F(MainDocumentsTest, RecentMenuWithoutFilesHoldsOneDisabledItem) {
    TMainForm& w = Open();
    // With no recent files the submenu still has one entry, which is disabled, so the menu is
    // never empty.
    ASSERT_EQ(RecentItems(w).size(), 1);
    EXPECT_EQ(RecentItems(w)[0]->text(), Text("menu.file.recent.empty"));
    EXPECT_FALSE(RecentItems(w)[0]->isEnabled());
}

TEST_F(MainDocumentsTest, RecentMenuShowsAmpersandsAndDropsDeletedFilesBeforeAnyQuestion) {
    const QString ampersand = WriteSample(QStringLiteral("a&b.lockleaf"));
    const QString doomed = PathOf(QStringLiteral("doomed.lockleaf"));
    // Any content will do, because the menu needs the file to exist only when the window opens.
    WriteFileAtomic(doomed.toStdString(), "placeholder");
    AddRecentFile(ampersand.toStdString());
    // Added last, so this file is listed first.
    AddRecentFile(doomed.toStdString());
    TMainForm& w = Open();
    ASSERT_EQ(RecentItems(w).size(), 4);
    EXPECT_EQ(RecentItems(w)[0]->text(), QStringLiteral("doomed.lockleaf"));
    // The menu text doubles '&' so that it is not taken as a shortcut marker; the tooltip keeps
    // the path as it is.
    EXPECT_EQ(RecentItems(w)[1]->text(), QStringLiteral("a&&b.lockleaf")); // shown as a&b.lockleaf
    EXPECT_EQ(RecentItems(w)[1]->toolTip(), ampersand);
    EXPECT_TRUE(RecentItems(w)[2]->isSeparator());
    EXPECT_EQ(RecentItems(w)[3]->text(), Text("menu.file.recent.clear"));

    // A deleted file is reported and dropped, without asking about the unsaved change first.
    Type(w, QStringLiteral("x"));
    ASSERT_TRUE(QFile::remove(doomed));
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    // The file is missing, so only the not-found box appears: there is no save question, even
    // though the document is modified.
    RecentItems(w)[0]->trigger();
    ASSERT_EQ(Script.Messages.size(), 1u);
    EXPECT_EQ(Script.Messages[0].Kind, TMsgKind::Error);
    EXPECT_EQ(Script.Messages[0].Text.toStdString(), TranslateFmt("menu.file.recent.notfound", {"doomed.lockleaf"}));
    EXPECT_EQ(Script.Messages[0].Title, Text("dialog.error.title"));
    // The missing file is dropped from the menu, leaving the other file, the separator and the
    // clear item.
    ASSERT_EQ(RecentItems(w).size(), 3);
    EXPECT_EQ(RecentItems(w)[0]->toolTip(), ampersand);
    EXPECT_TRUE(w.IsModified());

    // An existing file: the unsaved change is asked about first; Cancel stops, No opens.
    Script.MessageAnswers.push_back(TMsgAnswer::Cancel);
    // The file exists, so the save question comes first: Cancel stops the open, and No goes on to
    // the password prompt.
    RecentItems(w)[0]->trigger();
    EXPECT_TRUE(w.FileName().isEmpty());
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    Script.PasswordAnswers.push_back({true, Password});
    RecentItems(w)[0]->trigger();
    EXPECT_EQ(w.FileName(), ampersand);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("a&b.lockleaf - KV-Lockleaf"));

    // Index 2 is now the clear item; clearing also empties the stored recent list.
    RecentItems(w)[2]->trigger(); // clear
    ASSERT_EQ(RecentItems(w).size(), 1);
    EXPECT_FALSE(RecentItems(w)[0]->isEnabled());
    EXPECT_TRUE(GetRecentFiles().empty());
}

TEST_F(MainDocumentsTest, SettingsThatCannotBeWrittenAreReportedAndTheProgramGoesOn) {
    const QString kept = WriteSample(QStringLiteral("kept.lockleaf"));
    const QString doomed = WriteSample(QStringLiteral("doomed.lockleaf"));
    AddRecentFile(kept.toStdString());
    AddRecentFile(doomed.toStdString());
    TMainForm& w = Open();
    ASSERT_EQ(RecentItems(w).size(), 4);
    // It stays in force until the end of the test, so every write of settings that follows fails.
    const TFullDisk fullDisk(0);
    // Checks the most recent box: an error with no title whose text names the settings file.
    const auto expectErrorBoxes = [&](std::size_t count) {
        ASSERT_EQ(Script.Messages.size(), count);
        EXPECT_EQ(Script.Messages.back().Kind, TMsgKind::Error);
        EXPECT_TRUE(Script.Messages.back().Title.isEmpty());
        EXPECT_TRUE(Script.Messages.back().Text.contains(QStringLiteral("settings.properties")))
            << Script.Messages.back().Text.toStdString();
    };

    // Dropping a missing file from the list cannot be written: reported after the missing-file box.
    ASSERT_TRUE(QFile::remove(doomed));
    // Two Oks, one for the missing-file box and one for the settings error that follows it.
    Script.MessageAnswers = {TMsgAnswer::Ok, TMsgAnswer::Ok};
    RecentItems(w)[0]->trigger();
    expectErrorBoxes(2);

    // Clearing cannot be written: reported, and the menu shows the list as it is in memory.
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    // The last action is the clear item, whatever the number of files.
    RecentItems(w).back()->trigger();
    expectErrorBoxes(3);
    // The menu follows the list in memory, which is empty, even though the write failed.
    ASSERT_EQ(RecentItems(w).size(), 1);
    EXPECT_FALSE(RecentItems(w)[0]->isEnabled());

    // A first start whose settings file cannot be created: reported, and the window starts with the defaults.
    Window.reset();
    ASSERT_TRUE(QFile::remove(QString::fromStdString(SettingsFilePath())));
    // With the settings file removed and the settings reset, the next Open behaves as a first
    // start.
    ResetSettings();
    Script.MessageAnswers.push_back(TMsgAnswer::Ok);
    TMainForm& restarted = Open();
    expectErrorBoxes(4);
    EXPECT_EQ(TopLevelCount(Named<TEntryTreeWidget>(restarted, "FTreeView")), 1);
    EXPECT_TRUE(Named<TSourceEditor>(restarted, "FEditor")->isEnabled());
    // The language falls back to "system" when no settings could be written.
    EXPECT_EQ(GetLanguage(), "system");
}

// ---- about box ------------------------------------------------------------------------------------------

TEST_F(MainDocumentsTest, AboutShowsTheSameBoxEveryTime) {
    TMainForm& w = Open();
    QDialog about(&w);
    // The window is given this dialog, so each trigger can be checked to show the same object.
    w.SetAboutBox(&about);
    std::vector<QWidget*> shown;
    for (int use = 0; use < 2; ++use) {
        // A zero-delay timer runs inside the modal loop started by the trigger; it records the
        // active modal widget and rejects the dialog, so that trigger() returns.
        QTimer::singleShot(0, [&] {
            shown.push_back(QApplication::activeModalWidget());
            about.reject();
        });
        Named<QAction>(w, "ActionAbout")->trigger();
    }
    // Both uses showed the same dialog rather than a new one each time.
    EXPECT_EQ(shown, (std::vector<QWidget*>{&about, &about}));
}

// ---- tool commands and exit -------------------------------------------------------------------------------

TEST_F(MainDocumentsTest, TextEncryptionOpensAnotherIndependentWindowEveryTime) {
    TMainForm& w = Open();
    const auto encryptionWindows = [] {
        std::vector<TEncryptionForm*> found;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TEncryptionForm*>(top); form != nullptr && form->isVisible())
                found.push_back(form);
        return found;
    };
    Named<QAction>(w, "ActionTextEncryption")->trigger();
    Named<QAction>(w, "ActionTextEncryption")->trigger();
    // Only visible encryption windows among the top-level widgets are counted, which gives one per
    // trigger.
    const std::vector<TEncryptionForm*> opened = encryptionWindows();
    ASSERT_EQ(opened.size(), 2u);
    for (TEncryptionForm* form : opened) {
        // Each window has no parent, so it is independent of the main window; closing them keeps
        // them from carrying over into later tests.
        EXPECT_EQ(form->parentWidget(), nullptr);
        form->close();
    }
    EXPECT_FALSE(w.IsModified());
}

TEST_F(MainDocumentsTest, ExitRunsTheCloseQuery) {
    TMainForm& w = Open();
    // The window is shown first, so that isVisible can tell whether Exit closed it.
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    Type(w, QStringLiteral("x"));
    // Cancel on the save question keeps the window open; after that, No discards the change and
    // the window closes.
    Script.MessageAnswers.push_back(TMsgAnswer::Cancel);
    Named<QAction>(w, "ActionExit")->trigger();
    EXPECT_TRUE(w.isVisible());
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    Named<QAction>(w, "ActionExit")->trigger();
    EXPECT_FALSE(w.isVisible());
}
