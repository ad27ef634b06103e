/*
 * Drives the text encryption window through its actions and keys to check title marks, menus and
 * toolbar layout, opening and saving files with their suffix, byte and permission rules, encrypt
 * and decrypt round trips, and the questions asked before unsaved text is lost. Each test installs
 * a TScriptedDialogs, or the recording subclass, whose queued answers are what every dialog the
 * form raises returns. Answers must therefore be queued before the action that asks for them. The
 * fixture builds one form per test over a temporary folder, and some tests replace it to start
 * again from a fresh window.
 */
#include "test_tools_support.h"

#include "core/ufileio.h"
#include "crypto/ulockleafcrypto.h"
#include "scripteddialogs.h"
#include "settings/usettings.h"
#include "spell/uplainspellhighlighter.h"
#include "spell/uspellchecker.h"
#include "ui/uencryptiondialog.h"
#include "ui/uimages.h"
#include "ui/uspelling.h"
#include "ui/utextspelling.h"
#include "windowparts.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QToolBar>
#include <QToolTip>

namespace {

// Also remembers what each save dialog was asked with.
class TRecordingDialogs : public TScriptedDialogs {
public:
    // Each open request in call order, stored before the scripted answer is taken.
    std::vector<TFileDialogRequest> OpenRequests;
    std::vector<TFileDialogRequest> SaveRequests;
    // Records the request, then defers to the base class for the queued answer, so scripting
    // behaves exactly as without recording.
    QString OpenFileName(QWidget* owner, const TFileDialogRequest& request) override {
        OpenRequests.push_back(request);
        return TScriptedDialogs::OpenFileName(owner, request);
    }
    QString SaveFileName(QWidget* owner, const TFileDialogRequest& request) override {
        SaveRequests.push_back(request);
        return TScriptedDialogs::SaveFileName(owner, request);
    }
};

#ifdef Q_OS_WIN
// The filter text the window's file dialogs end with; the pattern differs by platform, and the
// filter checks below compare against it.
const QString AllFiles = "All Files (*.*)";
#else
const QString AllFiles = "All Files (*)";
#endif

// Fixture with one form per test and a temporary folder that every helper path resolves into.
class TEncryptionWindow : public TToolWindowTest {
protected:
    QTemporaryDir FDir;
    // Held by the test. Tests that need a fresh window replace it and must turn delete-on-close
    // off again, as SetUp does.
    std::unique_ptr<TEncryptionForm> FForm;

    void SetUp() override {
        TToolWindowTest::SetUp();
        FForm = std::make_unique<TEncryptionForm>();
        // The test owns the window; closing must not free it behind the test's back.
        FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    }

    // A path inside the temporary folder, which QTemporaryDir removes together with its contents
    // when the fixture goes.
    QString PathOf(const char* name) const { return FDir.filePath(name); }
    void Type(const QString& text) { TypeText(Named<QPlainTextEdit>(FForm, "FEditor"), text); }
    QString Text() const { return Named<QPlainTextEdit>(FForm, "FEditor")->toPlainText(); }
    // The expected title: the translated base plus a tail such as " *" for unsaved text or " -
    // name" for the open file.
    QString Title(const QString& tail) const { return T("encryption.title") + tail; }

    // Writes the given bytes unchanged, so tests can feed content that is not valid UTF-8 or that
    // starts with a byte order mark.
    void WriteFile(const char* name, const std::string& bytes) const {
        WriteFileAtomic(PathOf(name).toStdString(), bytes);
    }
    // Queues the path as the next open answer and then triggers Open. Any answer to a question
    // about unsaved text must already be queued, because that question comes before the open
    // dialog.
    void OpenFile(TScriptedDialogs& script, const char* name) {
        script.OpenAnswers.push_back(PathOf(name));
        FForm->ActionOpenExecute();
    }
};

} // namespace

// An empty window without a file has nothing to lose: no "*" in its title.
TEST_F(TEncryptionWindow, NewWindowIsUnmarkedAndFixedInSize) {
    // A fresh window has no file name, so its title has no tail at all.
    EXPECT_EQ(FForm->windowTitle(), Title(""));
    EXPECT_EQ(Named<QPlainTextEdit>(FForm, "FEditor")->toPlainText(), "");
    EXPECT_EQ(FForm->width(), 926);
    // The size is fixed: the minimum and the maximum size are equal.
    EXPECT_EQ(FForm->minimumSize(), FForm->maximumSize());
    EXPECT_EQ(Named<QAction>(FForm, "ActionNew")->text(), T("encryption.menu.file.new"));
    EXPECT_EQ(Named<QAction>(FForm, "ActionNew")->shortcut(), QKeySequence("Ctrl+N"));
    // Save As has no shortcut, which only an empty QKeySequence matches.
    EXPECT_EQ(Named<QAction>(FForm, "ActionSaveAs")->shortcut(), QKeySequence());
    EXPECT_EQ(Named<QAction>(FForm, "ActionEncrypt")->statusTip(), T("encryption.tooltip.encrypt"));
    // Nothing to undo or redo yet; everything else can be used.
    for (QAction* action : FForm->findChildren<QAction*>()) {
        const bool history = action->objectName() == "ActionUndo" || action->objectName() == "ActionRedo";
        EXPECT_EQ(action->isEnabled(), !history) << action->objectName().toStdString();
    }
}

// Typing into the empty window marks it; emptying it again by Undo leaves it unmarked.
TEST_F(TEncryptionWindow, TheMarkFollowsWhetherThereIsTextToLose) {
    // Any typed text sets the unsaved mark.
    Type("x");
    EXPECT_EQ(FForm->windowTitle(), Title(" *"));
    // Undoing back to an empty editor removes the mark again, so the mark follows whether there is
    // text to lose.
    FForm->ActionUndoExecute();
    EXPECT_EQ(Text(), "");
    EXPECT_EQ(FForm->windowTitle(), Title(""));
}

// Edit > Undo and Redo, by menu and by the keys sent to the focused editor.
TEST_F(TEncryptionWindow, EditMenuUndoesAndRedoes) {
    // Installed although no dialog is expected, so that Dialogs() has a seam should anything ask.
    TRecordingDialogs script;
    // The window must be active with the editor focused, or the key clicks below would not reach
    // the editor.
    FForm->show();
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    Named<QPlainTextEdit>(FForm, "FEditor")->setFocus();
    auto* undo = Named<QAction>(FForm, "ActionUndo");
    auto* redo = Named<QAction>(FForm, "ActionRedo");
    EXPECT_EQ(undo->text(), T("encryption.menu.edit.undo"));
    EXPECT_EQ(redo->text(), T("encryption.menu.edit.redo"));
    Type("word");
    // Undo becomes available as soon as there is typed history, while Redo stays off until
    // something has been undone.
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    undo->trigger();
    EXPECT_EQ(Text(), "");
    EXPECT_TRUE(redo->isEnabled());
    redo->trigger();
    EXPECT_EQ(Text(), "word");
    // Keys go to whatever widget has focus, which checks that the editor's own Ctrl+Z and Ctrl+Y
    // agree with the menu actions.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(), "");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Text(), "word");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
    // After the undo, Ctrl+Shift+Z redoes as well, so the text ends as "word" again.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(), "word");
}

TEST_F(TEncryptionWindow, ActionsMenusAndToolBarFollowTheLayout) {
    // One row per action. Caption and Hint are translation keys, Shortcut is a key sequence string
    // where empty means none, and Image is the index passed to ToolImage.
    struct Row {
        QAction* Action;
        const char* Caption;
        const char* Hint; // nullptr: none
        const char* Shortcut;
        int Image; // -1: none
    };
    TEncryptionForm& f = *FForm;
    const Row rows[] = {
        {Named<QAction>(f, "ActionNew"), "encryption.menu.file.new", "encryption.tooltip.new", "Ctrl+N", 0},
        {Named<QAction>(f, "ActionOpen"), "encryption.menu.file.open", "encryption.tooltip.open", "Ctrl+O", 1},
        {Named<QAction>(f, "ActionSave"), "encryption.menu.file.save", "encryption.tooltip.save", "Ctrl+S", 2},
        {Named<QAction>(f, "ActionSaveAs"), "encryption.menu.file.saveas", nullptr, "", -1},
        {Named<QAction>(f, "ActionUndo"), "encryption.menu.edit.undo", nullptr, "Ctrl+Z", 23},
        {Named<QAction>(f, "ActionRedo"), "encryption.menu.edit.redo", nullptr, "Ctrl+Y", 24},
        {Named<QAction>(f, "ActionCut"), "encryption.menu.edit.cut", "encryption.tooltip.cut", "Ctrl+X", 9},
        {Named<QAction>(f, "ActionCopy"), "encryption.menu.edit.copy", "encryption.tooltip.copy", "Ctrl+C", 8},
        {Named<QAction>(f, "ActionPaste"), "encryption.menu.edit.paste", "encryption.tooltip.paste", "Ctrl+V", 17},
        {Named<QAction>(f, "ActionEncrypt"), "encryption.menu.encryption.encrypt", "encryption.tooltip.encrypt", "", 6},
        {Named<QAction>(f, "ActionDecrypt"), "encryption.menu.encryption.decrypt", nullptr, "", 21},
        {Named<QAction>(f, "ActionExit"), "encryption.menu.file.exit", "encryption.tooltip.exit", "", 10},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.Action->text(), T(row.Caption)) << row.Caption;
        // A missing hint must leave the status tip empty, not hold the translation of some key.
        EXPECT_EQ(row.Action->statusTip(), row.Hint != nullptr ? T(row.Hint) : QString()) << row.Caption;
        EXPECT_EQ(row.Action->shortcut(), QKeySequence(row.Shortcut)) << row.Caption;
        // Icons are compared by their QIcon cache key rather than by their pixels.
        if (row.Image >= 0)
            EXPECT_EQ(row.Action->icon().cacheKey(), ToolImage(row.Image).cacheKey()) << row.Caption;
        else
            EXPECT_TRUE(row.Action->icon().isNull()) << row.Caption;
    }
    EXPECT_EQ(Named<QMenu>(f, "MenuFile")->title(), T("encryption.menu.file"));
    EXPECT_EQ(Named<QMenu>(f, "MenuEdit")->title(), T("encryption.menu.edit"));
    EXPECT_EQ(Named<QMenu>(f, "MenuEncryption")->title(), T("encryption.menu.encryption"));
    // Turns the actions of a menu or toolbar into their object names, with "-" for each separator,
    // so that order and grouping compare as one list.
    const auto order = [](const QList<QAction*>& actions) {
        QStringList names;
        for (const QAction* action : actions)
            names << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
        return names;
    };
    EXPECT_EQ(order(Named<QMenu>(f, "MenuFile")->actions()),
              QStringList({"ActionNew", "ActionOpen", "ActionSave", "ActionSaveAs", "-", "ActionExit"}));
    EXPECT_EQ(order(Named<QMenu>(f, "MenuEdit")->actions()),
              QStringList({"ActionUndo", "ActionRedo", "-", "ActionCut", "ActionCopy", "ActionPaste"}));
    EXPECT_EQ(order(Named<QMenu>(f, "MenuEncryption")->actions()), QStringList({"ActionEncrypt", "ActionDecrypt"}));
    // The toolbar leaves out Save As, Undo and Redo but keeps Decrypt, which has no hint.
    EXPECT_EQ(order(Named<QToolBar>(f, "FToolBar")->actions()),
              QStringList({"ActionNew", "ActionOpen", "ActionSave", "-", "ActionCut", "ActionCopy", "ActionPaste", "-",
                           "ActionEncrypt", "ActionDecrypt", "-", "ActionExit"}));
    EXPECT_EQ(Named<QToolBar>(f, "FToolBar")->height(), 42);
}

// A toolbar button shows its action's hint; Decrypt has none, so it shows no tooltip at all.
TEST_F(TEncryptionWindow, ToolBarShowsOnlyHintsAsTooltips) {
    // The window must be exposed before tooltip events are sent to its buttons.
    FForm->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(FForm.get()));
    // Sends a tooltip help event to the action's toolbar button and returns the text shown, or an
    // empty string when no tooltip appeared. Hiding first keeps an earlier tip from being read.
    const auto tooltipOf = [this](QAction* action) {
        QToolTip::hideText();
        QWidget* button = Named<QToolBar>(FForm, "FToolBar")->widgetForAction(action);
        QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), button->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    // Decrypt first: a tooltip, once shown, stays visible for a moment after hiding it.
    EXPECT_EQ(tooltipOf(Named<QAction>(FForm, "ActionDecrypt")), QString());
    EXPECT_EQ(tooltipOf(Named<QAction>(FForm, "ActionEncrypt")), T("encryption.tooltip.encrypt"));
    // Hides the tip so it does not carry over into later tests.
    QToolTip::hideText();
}

// Opening a file sets the file name, the title tail and the saved state, so a plain Save writes
// back without any save dialog.
TEST_F(TEncryptionWindow, OpenedFileIsSavedBackUnderItsOwnName) {
    TRecordingDialogs script;
    WriteFile("a.etf", "line one\nline two");
    OpenFile(script, "a.etf");
    EXPECT_EQ(Text(), "line one\nline two");
    EXPECT_EQ(FForm->windowTitle(), Title(" - a.etf"));
    EXPECT_TRUE(FForm->Saved());
    FForm->ActionSaveExecute();
    // No save dialog was asked because the file already has a name.
    EXPECT_TRUE(script.SaveRequests.empty());
    EXPECT_EQ(ReadWholeFile(PathOf("a.etf").toStdString()), "line one\nline two");
    // AllUsed confirms that the queued open answer was taken.
    EXPECT_TRUE(script.AllUsed());
}

TEST_F(TEncryptionWindow, EncryptThenSaveAsksForANameWithTxt) {
    TRecordingDialogs script;
    WriteFile("a.etf", "secret note");
    OpenFile(script, "a.etf");
    // Encrypt asks for a new password through its own queue, which is separate from the one
    // Decrypt reads.
    script.NewPasswordAnswers = {{true, "pw"}};
    FForm->ActionEncryptExecute();
    EXPECT_TRUE(Text().startsWith(ARMOR_MESSAGE_HEADER));
    // The armour replaces the text, so the window is unsaved while the file name stays.
    EXPECT_EQ(FForm->windowTitle(), Title(" - a.etf *"));
    // The user picks the original .etf name, yet the write goes to a.etf.txt because .txt is
    // appended, and the source file keeps its plain content.
    script.SaveAnswers = {PathOf("a.etf")};
    FForm->ActionSaveExecute();
    // After Encrypt, Save asks for a name even though a file is open.
    ASSERT_EQ(script.SaveRequests.size(), 1u);
    EXPECT_EQ(script.SaveRequests[0].InitialName, PathOf("a.etf"));
    EXPECT_EQ(script.SaveRequests[0].DefaultSuffix, "txt");
    EXPECT_EQ(script.SaveRequests[0].Filter, "Text files (*.txt);;" + AllFiles);
    ASSERT_EQ(script.OpenRequests.size(), 1u);
    // The open dialog accepts both .txt and .etf files, while the save dialog offers only .txt.
    EXPECT_EQ(script.OpenRequests[0].Filter, "Text files (*.txt *.etf);;" + AllFiles);
    EXPECT_EQ(QString::fromStdString(ReadWholeFile(PathOf("a.etf.txt").toStdString())), Text());
    EXPECT_EQ(ReadWholeFile(PathOf("a.etf").toStdString()), "secret note");
    // The title now names the file that was actually written.
    EXPECT_EQ(FForm->windowTitle(), Title(" - a.etf.txt"));
}

TEST_F(TEncryptionWindow, SaveAddsTxtUnlessPresentInAnyCase) {
    // Each pair maps the chosen name to the file written. .txt is added unless the name already
    // ends in it in any letter case, and a dot in a folder name does not count as an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"notes", "notes.txt"}, {"notes.TXT", "notes.TXT"}, {"notes.etf", "notes.etf.txt"}, {"n.o/x", "n.o/x.txt"}};
    // The folder n.o must exist, so that the last case tests the suffix and not a failed save.
    QDir(FDir.path()).mkpath("n.o");
    for (const auto& [chosen, written] : cases) {
        TScriptedDialogs script;
        // The previous case's text was saved, so New clears the editor without asking; in the
        // first case the editor is simply empty.
        FForm->ActionNewExecute();
        Type("text");
        script.SaveAnswers = {PathOf(chosen)};
        FForm->ActionSaveAsExecute();
        EXPECT_TRUE(QFile::exists(PathOf(written))) << written;
        // The form's file name is the path really written, suffix included.
        EXPECT_EQ(FForm->FileName(), PathOf(written));
    }
}

TEST_F(TEncryptionWindow, EncryptDecryptRestoresTheTextExactly) {
    TScriptedDialogs script;
    // Leading and trailing spaces, a tab, non-ASCII letters, a no-break space, a character outside
    // the Basic Multilingual Plane and a blank line must all survive the round trip.
    const QString original = QString::fromUtf8("  Grüße\tan alle \u00a0§ 😀\n\nzweite Zeile  \n");
    Named<QPlainTextEdit>(FForm, "FEditor")->setPlainText(original);
    // The password contains a space, which must be kept as part of it.
    script.NewPasswordAnswers = {{true, "pass word"}};
    FForm->ActionEncryptExecute();
    // The window stays unsaved after Encrypt and after Decrypt, since neither text is in a file.
    EXPECT_FALSE(FForm->Saved());
    const QString armour = Text();
    EXPECT_TRUE(armour.startsWith(ARMOR_MESSAGE_HEADER));
    script.PasswordAnswers = {{true, "pass word"}};
    FForm->ActionDecryptExecute();
    EXPECT_FALSE(FForm->Saved());
    // Byte for byte, no-break space included.
    EXPECT_EQ(Named<QPlainTextEdit>(FForm, "FEditor")->document()->toRawText().replace(QChar::ParagraphSeparator, '\n'),
              original);
    // toRawText keeps the no-break space that toPlainText turns into a plain space, but it marks
    // line ends with QChar::ParagraphSeparator, hence the replace above.
    EXPECT_NE(Named<QPlainTextEdit>(FForm, "FEditor")->document()->toRawText().indexOf(QChar(0xA0)), -1);
    EXPECT_TRUE(script.Messages.empty());
}

// Decrypt also accepts the document armour header, not only the message header, and puts its
// content into the editor as text.
TEST_F(TEncryptionWindow, DecryptsADocumentArmourToo) {
    TScriptedDialogs script;
    Named<QPlainTextEdit>(FForm, "FEditor")
        ->setPlainText(QString::fromStdString(ArmorEncrypt(ARMOR_FILE_HEADER, "<lockleaf/>", "pw")));
    script.PasswordAnswers = {{true, "pw"}};
    FForm->ActionDecryptExecute();
    EXPECT_EQ(Text(), "<lockleaf/>");
}

TEST_F(TEncryptionWindow, BlankTextAsksForNoPassword) {
    struct Case {
        // A pointer to member function, so that one loop runs both commands.
        void (TEncryptionForm::*Command)();
        const char* Caption;
    };
    for (const Case c : {Case{&TEncryptionForm::ActionEncryptExecute, "encryption.notext.encrypt"},
                         Case{&TEncryptionForm::ActionDecryptExecute, "encryption.notext.decrypt"}}) {
        TScriptedDialogs script;
        script.MessageAnswers = {TMsgAnswer::Ok};
        // Only whitespace here, which counts as no text.
        Named<QPlainTextEdit>(FForm, "FEditor")->setPlainText(" \n\t\n  ");
        (FForm.get()->*c.Command)();
        ASSERT_EQ(script.Messages.size(), 1u);
        EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Warning);
        EXPECT_EQ(script.Messages[0].Text, T(c.Caption));
        EXPECT_EQ(script.Messages[0].Title, T("encryption.notext.title"));
        // Asked lists each kind of dialog raised; only the warning appears, so no password dialog
        // came before it.
        EXPECT_EQ(script.Asked, std::vector<QString>{"message"});
    }
}

TEST_F(TEncryptionWindow, FailedDecryptionKeepsTheText) {
    TScriptedDialogs script;
    Named<QPlainTextEdit>(FForm, "FEditor")
        ->setPlainText(QString::fromStdString(EncryptMessageText("hidden", "right")));
    const QString armour = Text();
    // A genuine armour with the wrong password and text that is no armour at all both give the
    // same wrong-password error, and both keep the text.
    const std::pair<QString, std::string> cases[] = {{armour, "wrong"}, {"just some text", "any"}};
    for (const auto& [text, password] : cases) {
        Named<QPlainTextEdit>(FForm, "FEditor")->setPlainText(text);
        script.PasswordAnswers = {{true, password}};
        script.MessageAnswers = {TMsgAnswer::Ok};
        // One script serves all cases, so its messages are cleared before each one.
        script.Messages.clear();
        FForm->ActionDecryptExecute();
        EXPECT_EQ(Text(), text);
        ASSERT_EQ(script.Messages.size(), 1u);
        EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Error);
        EXPECT_EQ(script.Messages[0].Text, T("encryption.error.wrongpassword"));
        EXPECT_EQ(script.Messages[0].Title, T("encryption.error.title"));
    }
    // A cancelled password dialog changes nothing and says nothing.
    script.PasswordAnswers = {{false, ""}};
    script.Messages.clear();
    FForm->ActionDecryptExecute();
    // The cancelled password answer leaves the text as it was and raises no message.
    EXPECT_TRUE(script.Messages.empty());
}

TEST_F(TEncryptionWindow, NewAsksOnlyAboutUnsavedText) {
    struct Case {
        // Saved means the text is saved to a file before New is triggered.
        bool Saved;
        std::deque<TMsgAnswer> Answers;
        bool Cleared;
    };
    const Case cases[] = {
        {false, {TMsgAnswer::Cancel}, false},
        {false, {TMsgAnswer::No}, true},
        {true, {}, true}, // saved text goes without a question
    };
    for (const Case& c : cases) {
        TScriptedDialogs script;
        // A fresh form for each case, so that earlier text and file names do not leak in;
        // delete-on-close is turned off again as in SetUp.
        FForm = std::make_unique<TEncryptionForm>();
        FForm->setAttribute(Qt::WA_DeleteOnClose, false);
        Type("some text");
        if (c.Saved) {
            script.SaveAnswers = {PathOf("saved.txt")};
            FForm->ActionSaveExecute();
        }
        script.MessageAnswers = c.Answers;
        FForm->ActionNewExecute();
        EXPECT_EQ(Text().isEmpty(), c.Cleared);
        // Each queued answer, the save name included, was taken.
        EXPECT_TRUE(script.AllUsed());
        if (!c.Answers.empty()) {
            ASSERT_EQ(script.Messages.size(), 1u);
            EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Confirmation);
            EXPECT_EQ(script.Messages[0].Text, T("encryption.save.message"));
            EXPECT_EQ(script.Messages[0].Title, T("encryption.save.title"));
            // The question offers Yes, No and Cancel, so the user can also save first.
            EXPECT_EQ(script.Messages[0].Buttons, TMsgButtons::YesNoCancel);
        }
        if (c.Cleared) {
            EXPECT_EQ(FForm->windowTitle(), Title(""));
            EXPECT_EQ(FForm->FileName(), "");
        }
    }
    // An empty editor is cleared without a question.
    TScriptedDialogs script;
    // After the last case the editor is already empty, so two New in a row raise no question.
    FForm->ActionNewExecute();
    FForm->ActionNewExecute();
    EXPECT_TRUE(script.Messages.empty());
}

TEST_F(TEncryptionWindow, YesThenNoSaveStopsNewAndOpen) {
    TScriptedDialogs script;
    Type("keep me");
    // Yes, then the save dialog is cancelled: New keeps the text.
    script.MessageAnswers = {TMsgAnswer::Yes};
    // An empty string is the answer of a cancelled save dialog.
    script.SaveAnswers = {QString()};
    FForm->ActionNewExecute();
    EXPECT_EQ(Text(), "keep me");
    // Yes, then the write fails: Open does not even ask for a file.
    script.MessageAnswers = {TMsgAnswer::Yes, TMsgAnswer::Ok};
    // A path whose folder does not exist, so that the write fails.
    script.SaveAnswers = {PathOf("missing/folder/x.txt")};
    FForm->ActionOpenExecute();
    EXPECT_EQ(Text(), "keep me");
    EXPECT_EQ(script.Asked.back(), "message"); // the save error, no open dialog after it
    EXPECT_TRUE(script.AllUsed());
    // Yes and a successful save: New goes on.
    script.MessageAnswers = {TMsgAnswer::Yes};
    script.SaveAnswers = {PathOf("kept.txt")};
    FForm->ActionNewExecute();
    EXPECT_EQ(Text(), "");
    // After a successful save, New clears the editor and the file holds the text.
    EXPECT_EQ(ReadWholeFile(PathOf("kept.txt").toStdString()), "keep me");
}

TEST_F(TEncryptionWindow, FileErrorsLeaveTheStateAlone) {
    TScriptedDialogs script;
    WriteFile("a.txt", "content");
    OpenFile(script, "a.txt");
    // Typing makes the opened file unsaved, so the failed save can be checked against that state.
    Type("!");
    // Saving into a missing folder.
    script.SaveAnswers = {PathOf("missing/b.txt")};
    script.MessageAnswers = {TMsgAnswer::Ok};
    FForm->ActionSaveAsExecute();
    ASSERT_EQ(script.Messages.size(), 1u);
    EXPECT_EQ(script.Messages[0].Kind, TMsgKind::Error);
    // Only the start of the message is compared: the error text formatted with an empty argument
    // and cut to ten characters.
    EXPECT_TRUE(script.Messages[0].Text.startsWith(
        QString::fromStdString(TranslateFmt("encryption.error.save", {""})).left(10)));
    EXPECT_EQ(script.Messages[0].Title, T("encryption.error.title"));
    EXPECT_EQ(FForm->FileName(), PathOf("a.txt"));
    EXPECT_FALSE(FForm->Saved());
    // The failed save must not create the missing folder.
    EXPECT_FALSE(QDir(PathOf("missing")).exists());
    // Opening a file that is not there.
    script.MessageAnswers = {TMsgAnswer::No, TMsgAnswer::Ok};
    // No answers the unsaved-text question and Ok dismisses the error; the editor and the file
    // name keep their earlier state.
    OpenFile(script, "nothing-here.txt");
    EXPECT_EQ(script.Messages.back().Title, T("encryption.error.title"));
    EXPECT_EQ(Text(), "!content"); // typed at the caret, which an open puts at the start
    EXPECT_EQ(FForm->FileName(), PathOf("a.txt"));
}

TEST_F(TEncryptionWindow, TypingCuttingAndPastingMakeTheTextUnsaved) {
    TScriptedDialogs script;
    WriteFile("a.txt", "abc");
    // Three kinds of edit, each applied to a freshly reopened copy of the file.
    const std::function<void(TEncryptionForm*)> edits[] = {
        [](TEncryptionForm* form) { TypeText(Named<QPlainTextEdit>(form, "FEditor"), "x"); },
        [](TEncryptionForm* form) {
            Named<QPlainTextEdit>(form, "FEditor")->selectAll();
            form->ActionCutExecute();
        },
        [](TEncryptionForm* form) {
            // The clipboard is set first, so Paste inserts a known text.
            QGuiApplication::clipboard()->setText("pasted");
            form->ActionPasteExecute();
        },
    };
    for (const auto& edit : edits) {
        // From the second case on, reopening asks about the edited text; the No queued at the end
        // of the previous case answers it.
        OpenFile(script, "a.txt");
        ASSERT_TRUE(FForm->Saved());
        edit(FForm.get());
        EXPECT_FALSE(FForm->Saved());
        EXPECT_EQ(FForm->windowTitle(), Title(" - a.txt *"));
        // Back to the file's text for the next case, without a question.
        script.MessageAnswers = {TMsgAnswer::No};
    }
}

TEST_F(TEncryptionWindow, WindowsAreIndependentAndFreeThemselves) {
    // These windows are not owned by the fixture, so they are found among the top-level widgets,
    // skipping the fixture's own form.
    ShowTextEncryptionWindow();
    ShowTextEncryptionWindow();
    // A QPointer becomes null once its window is deleted, which shows whether the window freed
    // itself.
    QList<QPointer<TEncryptionForm>> windows;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TEncryptionForm*>(w); form != nullptr && form != FForm.get())
            windows << form;
    ASSERT_EQ(windows.size(), 2);
    EXPECT_TRUE(windows[0]->isVisible());
    EXPECT_TRUE(windows[1]->isVisible());
    // Closing one of these windows must not quit the application.
    EXPECT_FALSE(windows[0]->testAttribute(Qt::WA_QuitOnClose));
    TypeText(Named<QPlainTextEdit>(windows[1], "FEditor"), "second");
    windows[1]->resize(windows[1]->size());
    SaveWindowPicture(windows[1], "text_encryption");
    windows[0]->ActionExitExecute(); // an empty window closes without asking
    // The short wait and the flush of deferred deletes let a window that deletes itself on close
    // be destroyed before the check.
    QTest::qWait(20);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows[0].isNull());
    ASSERT_FALSE(windows[1].isNull());
    // Closing one window leaves the other and its text alone.
    EXPECT_EQ(Named<QPlainTextEdit>(windows[1], "FEditor")->toPlainText(), "second");
    TScriptedDialogs script;
    script.MessageAnswers = {TMsgAnswer::No}; // typed text is asked about
    // The No answers the question about the typed text; the window then closes and frees itself.
    windows[1]->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows[1].isNull());
}

TEST_F(TEncryptionWindow, ShortcutsReachTheCommandsWhileTyping) {
    TScriptedDialogs script;
    FForm->show();
    FForm->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(FForm.get()));
    Named<QPlainTextEdit>(FForm, "FEditor")->setFocus();
    Type("short");
    script.SaveAnswers = {PathOf("viakeys")};
    // Ctrl+S sent to the focused editor reaches Save, which asks for a name and appends .txt.
    QTest::keyClick(Named<QPlainTextEdit>(FForm, "FEditor"), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(ReadWholeFile(PathOf("viakeys.txt").toStdString()), "short");
    // The editor's own copy key still copies its selection.
    Named<QPlainTextEdit>(FForm, "FEditor")->selectAll();
    QTest::keyClick(Named<QPlainTextEdit>(FForm, "FEditor"), Qt::Key_C, Qt::ControlModifier);
    // The selected text reached the clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "short");
    EXPECT_TRUE(script.AllUsed());
}

namespace {
// Name labels the generated test, and Bytes is written to the file unchanged.
struct TKeptBytesCase {
    const char* Name;
    std::string Bytes;
};

// The fixture with a parameter, so each case gets its own form and folder.
class KeptBytes : public TEncryptionWindow, public testing::WithParamInterface<TKeptBytesCase> {};
} // namespace

// Opening a file and saving it unchanged gives back exactly its bytes.
TEST_P(KeptBytes, OpenThenSave) {
    TRecordingDialogs script;
    WriteFile("k.txt", GetParam().Bytes);
    OpenFile(script, "k.txt");
    FForm->ActionSaveExecute();
    EXPECT_EQ(ReadWholeFile(PathOf("k.txt").toStdString()), GetParam().Bytes);
    EXPECT_TRUE(script.AllUsed());
}

// Each case holds bytes that decoding and re-encoding the text could change: a byte order mark,
// with or without text after it, CR LF pairs, a line separator character, a no-break space, or a
// final line break. The lambda names each test by its Name.
INSTANTIATE_TEST_SUITE_P(TEncryptionWindow, KeptBytes,
                         testing::Values(TKeptBytesCase{"ByteOrderMark", "\xEF\xBB\xBFtext\nmore"},
                                         TKeptBytesCase{"ByteOrderMarkOnly", "\xEF\xBB\xBF"},
                                         TKeptBytesCase{"CrLfLineBreaks", "one\r\ntwo\r\n"},
                                         TKeptBytesCase{"LineSeparatorCharacter", "a\xE2\x80\xA8"
                                                                                  "b"},
                                         TKeptBytesCase{"NoBreakSpace", "a\xC2\xA0"
                                                                        "b"},
                                         TKeptBytesCase{"TrailingLineBreak", "x\n"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TEncryptionWindow, ShiftEnterStoresALineBreak) {
    TRecordingDialogs script;
    Type("a");
    // Shift+Enter in a QPlainTextEdit inserts a line separator rather than a new paragraph, yet
    // the saved file must hold a plain \n.
    QTest::keyClick(Named<QPlainTextEdit>(FForm, "FEditor"), Qt::Key_Return, Qt::ShiftModifier);
    Type("b");
    script.SaveAnswers = {PathOf("typed.txt")};
    FForm->ActionSaveExecute();
    EXPECT_EQ(ReadWholeFile(PathOf("typed.txt").toStdString()), "a\nb");
}

TEST_F(TEncryptionWindow, FileThatIsNotUtf8IsOpenedOnlyWhenTheUserAgrees) {
    TRecordingDialogs script;
    // Writes a byte sequence that is not valid UTF-8.
    WriteFile("latin1.txt", "caf\xE9");
    // No to the warning leaves the editor empty.
    script.MessageAnswers = {TMsgAnswer::No};
    OpenFile(script, "latin1.txt");
    EXPECT_EQ(Text(), "");
    ASSERT_EQ(script.Messages.size(), 1u);
    // The message names only the file, not its full path.
    EXPECT_EQ(script.Messages[0].Text.toStdString(), TranslateFmt("encryption.notutf8.message", {"latin1.txt"}));
    script.MessageAnswers = {TMsgAnswer::Yes};
    OpenFile(script, "latin1.txt");
    // Yes opens the file anyway, decoded as UTF-8.
    EXPECT_EQ(Text(), QString::fromUtf8("caf\xEF\xBF\xBD"));
    EXPECT_TRUE(script.AllUsed());
}

// The saved text is usually a decrypted secret: a new file is its owner's alone, whatever the umask.
TEST_F(TEncryptionWindow, SavedPlainTextIsANewOwnerOnlyFile) {
    TScriptedDialogs script;
    Type("decrypted secret");
    script.SaveAnswers = {PathOf("plain")};
    FForm->ActionSaveExecute();
    ASSERT_EQ(ReadWholeFile(PathOf("plain.txt").toStdString()), "decrypted secret");
    // None of the group or other read and write bits may be set on the new file.
    EXPECT_EQ(QFile::permissions(PathOf("plain.txt")) &
                  (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    EXPECT_TRUE(script.AllUsed());
}

// Every text not in a file is asked about: typed, encrypted, or decrypted (which exists nowhere else in clear).
TEST_F(TEncryptionWindow, ClosingAsksAboutEveryTextNotInAFile) {
    // What is done to the window before it is closed.
    enum TBefore { Nothing, TypeOnly, TypeAndSave, TypeAndEncrypt, EncryptAndDecrypt };
    struct TCase {
        const char* Name;
        TBefore Before;
        std::deque<TMsgAnswer> Answers; // the close question
        // Yes needs a file name queued for the save that follows the question.
        bool SaveOnYes;
        // Whether close() is expected to report the window as closed.
        bool Closes;
    };
    const TCase cases[] = {
        {"empty", Nothing, {}, false, true},
        {"typed, cancel", TypeOnly, {TMsgAnswer::Cancel}, false, false},
        {"typed, no", TypeOnly, {TMsgAnswer::No}, false, true},
        {"typed, yes", TypeOnly, {TMsgAnswer::Yes}, true, true},
        {"saved", TypeAndSave, {}, false, true},
        {"encrypted", TypeAndEncrypt, {TMsgAnswer::No}, false, true},
        {"decrypted, cancel", EncryptAndDecrypt, {TMsgAnswer::Cancel}, false, false},
        {"decrypted, no", EncryptAndDecrypt, {TMsgAnswer::No}, false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TScriptedDialogs script;
        // A fresh form for each case, shown so that close() acts on a visible window.
        FForm = std::make_unique<TEncryptionForm>();
        FForm->setAttribute(Qt::WA_DeleteOnClose, false);
        FForm->show();
        if (c.Before != Nothing)
            Type("secret plan");
        if (c.Before == TypeAndSave) {
            script.SaveAnswers = {PathOf("before.txt")};
            FForm->ActionSaveExecute();
        }
        if (c.Before == TypeAndEncrypt || c.Before == EncryptAndDecrypt) {
            script.NewPasswordAnswers = {{true, "pw"}};
            FForm->ActionEncryptExecute();
        }
        if (c.Before == EncryptAndDecrypt) {
            script.PasswordAnswers = {{true, "pw"}};
            FForm->ActionDecryptExecute();
            ASSERT_EQ(Text(), "secret plan");
        }
        // Only the close question is counted, so messages raised by the earlier steps are dropped.
        script.Messages.clear();
        script.MessageAnswers = c.Answers;
        if (c.SaveOnYes)
            script.SaveAnswers = {PathOf("closing.txt")};
        // close() returns false when the question is cancelled, and the text is then kept.
        EXPECT_EQ(FForm->close(), c.Closes);
        EXPECT_TRUE(script.AllUsed());
        // One message per queued answer; nothing to lose means no question.
        EXPECT_EQ(script.Messages.size(), c.Answers.size());
        if (!c.Closes) {
            EXPECT_EQ(Text(), "secret plan");
        }
        if (c.SaveOnYes) {
            EXPECT_EQ(ReadWholeFile(PathOf("closing.txt").toStdString()), "secret plan");
            // 0x0077 covers every group and other permission bit among QFileDevice's flags.
            EXPECT_EQ(QFile::permissions(PathOf("closing.txt")) & 0x0077, QFileDevice::Permissions())
                << "a new plain text file is for its owner only";
        }
    }
}

// Spelling as in the main window, by its setting, with the small test dictionaries: underlines where the text is
// prose (not an armour's lines), suggestions in the editor's menu as they come, and off when View > Spelling is.
TEST_F(TEncryptionWindow, ChecksSpellingByTheMainWindowsSetting) {
    // Points the spell checker at the test dictionaries; the scope guard clears the folders again
    // when the test ends, even when it fails.
    SetDictionaryFolders({QStringLiteral(LOCKLEAF_SOURCE_DIR "/tests/data/spell")});
    const auto restore = qScopeGuard([] { SetDictionaryFolders({}); });
    FForm = std::make_unique<TEncryptionForm>();
    FForm->setAttribute(Qt::WA_DeleteOnClose, false);
    FForm->show();
    auto* editor = Named<QPlainTextEdit>(FForm, "FEditor");
    auto* spelling = Named<TTextSpelling>(FForm, "FSpelling");
    // Waits up to ten seconds until checking has settled, since the underlines are not ready right
    // after the text changes.
    const auto settle = [&] { return QTest::qWaitFor([&] { return spelling->IsSettled(); }, 10000); };
    // Collects the underlined words as text by cutting each start and end range out of the
    // editor's text.
    const auto underlined = [&] {
        QStringList words;
        for (const auto& [start, end] : spelling->Highlighter().Underlines())
            words << editor->toPlainText().mid(start, end - start);
        return words;
    };
    // The middle line looks like armour and gets no underlines; in the prose lines brwn, teh and
    // Grüße are not in the default dictionary.
    editor->setPlainText(QStringLiteral("The quick brwn fox\nqwrt+zxcv/plmkoijnbhuygv=\nGrüße, teh dog"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(underlined(), (QStringList{"brwn", "Grüße", "teh"}));

    QTextCursor caret = editor->textCursor();
    // Position 12 lies inside "brwn", which starts at 10, so the menu is about that word.
    caret.setPosition(12);
    editor->setTextCursor(caret);
    editor->setFocus();
    // A keyboard context menu event, sent straight to the editor, opens its menu.
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), editor->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(editor, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // Until suggestions are found, a placeholder comes first in the menu.
    EXPECT_EQ(menu->actions().first()->objectName(), QStringLiteral("ActionSpellLooking"));
    const auto named = [&](const char* name) {
        for (QAction* action : menu->actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        return static_cast<QAction*>(nullptr);
    };
    // The placeholder goes once the suggestions arrive, with "brown" at the top.
    ASSERT_TRUE(QTest::qWaitFor([&] { return named("ActionSpellLooking") == nullptr; }, 10000));
    ASSERT_EQ(menu->actions().first()->text(), QStringLiteral("brown"));
    EXPECT_NE(named("ActionSpellSuggestion"), nullptr);
    // Triggering the top suggestion replaces the word as one step that Undo reverts.
    menu->actions().first()->trigger();
    menu->close();
    EXPECT_EQ(Text(), QStringLiteral("The quick brown fox\nqwrt+zxcv/plmkoijnbhuygv=\nGrüße, teh dog"));
    ASSERT_TRUE(settle());
    EXPECT_EQ(underlined(), (QStringList{"Grüße", "teh"}));
    editor->undo();
    EXPECT_EQ(Text(), QStringLiteral("The quick brwn fox\nqwrt+zxcv/plmkoijnbhuygv=\nGrüße, teh dog"));

    // View > Spelling off in the main window: taken over when the window is active again.
    SetBoolSetting(SpellEnabledSetting, false);
    // Settings are taken over only when ApplySettings runs; with spelling off, every underline
    // goes.
    spelling->ApplySettings();
    EXPECT_TRUE(spelling->Highlighter().Underlines().empty());
    // With the test German dictionary the English words are underlined and Grüße is not.
    SetSetting(SpellLanguageSetting, "de_TEST");
    SetBoolSetting(SpellEnabledSetting, true);
    spelling->ApplySettings();
    ASSERT_TRUE(settle());
    EXPECT_EQ(underlined(), (QStringList{"The", "quick", "brwn", "fox", "teh", "dog"}));
}
