// Locking the main window, driven through the real window with scripted answers: what a lock wipes, the lock
// panel's unlock and close, the idle lock and the memory left behind.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "session/urecoverykeeper.h"
#include "spell/uplainspellhighlighter.h"
#include "spell/uspellchecker.h"
#include "spell/uspellhighlighter.h"
#include "tools/umodeltexts.h"
#include "ui/uattachmentstrip.h"
#include "ui/uencryptiondialog.h"
#include "ui/ufindbar.h"
#include "ui/ulockpanel.h"
#include "ui/upreviewpane.h"
#include "ui/urealdialogs.h"
#include "ui/uspelling.h"
#include "ui/utextspelling.h"
#include "windowparts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <Qsci/qsciscintilla.h>

#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

namespace {

const std::string Password = "correct horse";

// Saves a picture of the window into <build>/screens for a reviewer.
void SaveWindowPicture(QWidget* window, const char* name) {
    const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screens");
    QDir().mkpath(dir);
    window->grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
}

std::string EntryText(const TEntryTreeNode& entry) {
    return entry.Content;
}

} // namespace

class MainLockTest : public MainWindowTest {
protected:
    void ExpectNoExportedTextAfterALock(const std::vector<std::pair<const char*, TExportFormat>>& formats);
    // A stored document with entries "One" ("first") and "Two" > "Two.1" ("nested"), opened in the window.
    void OpenSample() {
        TDataModel model{CatalogueModelTexts()};
        model.RootNode()->Children.clear();
        model.AddNode(nullptr, "One")->Content = "first";
        TEntryTreeNode* two = model.AddNode(nullptr, "Two");
        model.AddNode(two, "Two.1")->Content = "nested";
        model.SetPassword(Password);
        FilePath = PathOf("locked.lockleaf");
        model.SaveToFile(FilePath.toStdString());
        Script.PasswordAnswers.push_back({true, Password});
        Open({FilePath});
    }

    // The sample shown for a scan of memory, with Scintilla's cache of measured words turned off: it keeps the last
    // ones drawn, out of the window's reach (see README), and the scans look at the rest.
    void ShowSampleForAScan() {
        OpenSample();
        Named<TSourceEditor>(Window, "FEditor")->SendScintilla(QsciScintillaBase::SCI_SETPOSITIONCACHE, 0UL);
        Window->show();
    }

    // Selects Two.1 and changes its text in the editor, leaving the caret at line 1, index 2.
    TEntryTreeNode* ChangeNested(const QString& text) {
        TEntryTreeNode* nested = Root()->Children[1]->Children[0].get();
        Window->SelectEntry(nested, false);
        Named<TSourceEditor>(Window, "FEditor")->setText(text);
        Named<TSourceEditor>(Window, "FEditor")->setCursorPosition(1, 2);
        return nested;
    }

    void Unlock(const std::string& password) {
        Named<QLineEdit>(Named<TLockPanel>(Window, "LockPanel"), "EditPassword")
            ->setText(QString::fromStdString(password));
        Named<QPushButton>(Named<TLockPanel>(Window, "LockPanel"), "ButtonUnlock")->click();
    }

    QString FilePath;
};

TEST_F(MainLockTest, LockWipesTheWindowAndUnlockBringsItBackExactly) {
    OpenSample();
    ChangeNested(QStringLiteral("changed\nsecond line"));
    Named<TFindBar>(Window, "FFindBar")->OpenFind(false);
    Named<QLineEdit>(Named<TFindBar>(Window, "FFindBar"), "EditFind")->setText(QStringLiteral("second"));
    ASSERT_TRUE(Window->IsModified());

    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    EXPECT_EQ(Window->centralWidget(), Named<TLockPanel>(Window, "LockPanel"));
    EXPECT_TRUE(Named<QLabel>(Named<TLockPanel>(Window, "LockPanel"), "LabelFile")
                    ->text()
                    .contains(QStringLiteral("locked.lockleaf")));
    EXPECT_TRUE(Window->Model().Password().Empty());
    EXPECT_TRUE(Root()->Children.empty());
    EXPECT_EQ(Window->CurrentNode(), nullptr);
    EXPECT_EQ(TopLevelCount(Named<TEntryTreeWidget>(Window, "FTreeView")), 0);
    EXPECT_TRUE(Named<TSourceEditor>(Window, "FEditor")->text().isEmpty());
    EXPECT_FALSE(Named<TSourceEditor>(Window, "FEditor")->isUndoAvailable());
    EXPECT_TRUE(Named<QLineEdit>(Named<TFindBar>(Window, "FFindBar"), "EditFind")->text().isEmpty());
    EXPECT_TRUE(Named<TPreviewPane>(Window, "FPreview")->toPlainText().isEmpty());
    EXPECT_FALSE(Named<QAction>(Window, "ActionSave")->isEnabled());
    EXPECT_FALSE(Named<QAction>(Window, "ActionLock")->isEnabled());

    // A wrong password says so on the panel and leaves it there for the next try.
    Unlock("wrong");
    EXPECT_TRUE(Window->IsLocked());
    EXPECT_EQ(Named<QLabel>(Named<TLockPanel>(Window, "LockPanel"), "LabelError")->text(), Text("locking.panel.wrong"));
    EXPECT_TRUE(Named<QLineEdit>(Named<TLockPanel>(Window, "LockPanel"), "EditPassword")->text().isEmpty());

    Unlock(Password);
    ASSERT_FALSE(Window->IsLocked());
    EXPECT_NE(Window->centralWidget(), Named<TLockPanel>(Window, "LockPanel"));
    EXPECT_EQ(Window->Model().Password().View(), Password);
    ASSERT_NE(Window->CurrentNode(), nullptr);
    EXPECT_EQ(Window->CurrentNode()->Title, "Two.1");
    EXPECT_EQ(EntryText(*Window->CurrentNode()), "changed\nsecond line");
    EXPECT_EQ(Root()->Children[0]->Content, "first");
    int line = -1;
    int index = -1;
    Named<TSourceEditor>(Window, "FEditor")->getCursorPosition(&line, &index);
    EXPECT_EQ(line, 1);
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(Window->IsModified());
    EXPECT_TRUE(Named<QAction>(Window, "ActionSave")->isEnabled());
    EXPECT_TRUE(Named<QAction>(Window, "ActionLock")->isEnabled());
    // The unlocked document is the same document: saving writes what was typed before the lock.
    Named<QAction>(Window, "ActionSave")->trigger();
    EXPECT_FALSE(Window->IsModified());
    TDataModel back{CatalogueModelTexts()};
    back.SetPassword(Password);
    back.LoadFromFile(FilePath.toStdString());
    EXPECT_EQ(back.RootNode()->Children[1]->Children[0]->Content, "changed\nsecond line");
}

TEST_F(MainLockTest, ADocumentWithoutPasswordAsksForOneFirst) {
    Open();
    Named<TSourceEditor>(Window, "FEditor")->setText(QStringLiteral("draft"));
    // Cancelled: the window stays as it is and the status bar says why.
    Script.NewPasswordAnswers.push_back({false, {}});
    Named<QAction>(Window, "ActionLock")->trigger();
    EXPECT_FALSE(Window->IsLocked());
    EXPECT_EQ(Window->statusBar()->currentMessage(), Text("locking.status.nopassword"));
    EXPECT_EQ(Window->CurrentNode()->Content, "draft");

    // Given: locked under it, and nothing is written anywhere.
    Script.NewPasswordAnswers.push_back({true, "new one"});
    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    EXPECT_TRUE(QDir(WorkDir.path()).isEmpty());
    Unlock("new one");
    ASSERT_FALSE(Window->IsLocked());
    EXPECT_EQ(Window->CurrentNode()->Content, "draft");
    EXPECT_TRUE(Window->IsModified());
}

TEST_F(MainLockTest, CloseOnTheLockPanelWritesTheLockedDocumentWithoutUnlocking) {
    OpenSample();
    ChangeNested(QStringLiteral("kept through the lock"));
    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    Named<QPushButton>(Named<TLockPanel>(Window, "LockPanel"), "ButtonClose")->click();
    EXPECT_FALSE(Window->isVisible());
    EXPECT_TRUE(Window->IsLocked());
    EXPECT_FALSE(Window->IsModified());
    TDataModel back{CatalogueModelTexts()};
    back.SetPassword(Password);
    back.LoadFromFile(FilePath.toStdString());
    EXPECT_EQ(back.RootNode()->Children[1]->Children[0]->Content, "kept through the lock");
}

TEST_F(MainLockTest, CloseWhileLockedAsksBeforeOverwritingAnotherProgramsVersion) {
    OpenSample();
    ChangeNested(QStringLiteral("mine"));
    Named<QAction>(Window, "ActionLock")->trigger();
    {
        TDataModel theirs{CatalogueModelTexts()};
        theirs.RootNode()->Children.clear();
        theirs.AddNode(nullptr, "Theirs");
        theirs.SetPassword(Password);
        theirs.SaveToFile(FilePath.toStdString());
    }
    Script.ChoiceAnswers.push_back(1); // cancel: stays open and locked
    EXPECT_FALSE(Window->close());
    EXPECT_TRUE(Window->IsLocked());
    Script.ChoiceAnswers.push_back(0); // overwrite
    EXPECT_TRUE(Window->close());
    TDataModel back{CatalogueModelTexts()};
    back.SetPassword(Password);
    back.LoadFromFile(FilePath.toStdString());
    EXPECT_EQ(back.RootNode()->Children[1]->Children[0]->Content, "mine");
}

TEST_F(MainLockTest, AnUntitledDocumentLockedAndClosedIsSavedUnderTheLocksPassword) {
    Open();
    Named<TSourceEditor>(Window, "FEditor")->setText(QStringLiteral("untitled draft"));
    Script.NewPasswordAnswers.push_back({true, "lock pw"});
    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    Script.SaveAnswers.push_back(PathOf(QStringLiteral("draft.lockleaf")));
    EXPECT_TRUE(Window->close());
    TDataModel back{CatalogueModelTexts()};
    back.SetPassword("lock pw");
    back.LoadFromFile(PathOf(QStringLiteral("draft.lockleaf")).toStdString());
    EXPECT_EQ(back.RootNode()->Children[0]->Content, "untitled draft");
}

// Their text is kept encrypted while locked and comes back, still unsaved, with the unlock.
TEST_F(MainLockTest, OpenTextEncryptionWindowsHideTheirPlaintextUntilUnlocked) {
    OpenSample();
    Named<QAction>(Window, "ActionTextEncryption")->trigger();
    TEncryptionForm* encryption = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TEncryptionForm*>(window))
            encryption = form;
    ASSERT_NE(encryption, nullptr);
    QTest::keyClicks(Named<QPlainTextEdit>(encryption, "FEditor"), QStringLiteral("secret plaintext"));
    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    EXPECT_TRUE(Named<QPlainTextEdit>(encryption, "FEditor")->toPlainText().isEmpty());
    EXPECT_FALSE(Named<QPlainTextEdit>(encryption, "FEditor")->document()->isUndoAvailable());
    Unlock(Password);
    ASSERT_FALSE(Window->IsLocked());
    EXPECT_EQ(Named<QPlainTextEdit>(encryption, "FEditor")->toPlainText(), QStringLiteral("secret plaintext"));
    EXPECT_FALSE(encryption->Saved());
    Named<QAction>(Window, "ActionLock")->trigger();
    delete encryption;

    Window->show();
    Window->resize(700, 450);
    SaveWindowPicture(Window.get(), "main_locked");
}

TEST_F(MainLockTest, ClipboardIsClearedOnlyWhenItHoldsNotebookText) {
    OpenSample();
    QClipboard* clipboard = QApplication::clipboard();
    const struct {
        QString Text;
        bool Cleared;
    } cases[] = {{QStringLiteral("nested"), true}, {QStringLiteral("from another program"), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        clipboard->setText(c.Text);
        Named<QAction>(Window, "ActionLock")->trigger();
        ASSERT_TRUE(Window->IsLocked());
        EXPECT_EQ(clipboard->text().isEmpty(), c.Cleared);
        Unlock(Password);
        ASSERT_FALSE(Window->IsLocked());
    }
}

TEST_F(MainLockTest, LocksAfterTheIdleTimeAndInputPostponesIt) {
    OpenSample();
    Window->show();
    Window->SetIdleLockInterval(300);
    // Input in between keeps it unlocked past the interval.
    for (int i = 0; i < 4; ++i) {
        QTest::qWait(120);
        QTest::mouseMove(Named<TSourceEditor>(Window, "FEditor"), QPoint(10 + i, 10));
        QTest::keyClick(Named<TEntryTreeWidget>(Window, "FTreeView"), Qt::Key_Shift);
    }
    EXPECT_FALSE(Window->IsLocked());
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->IsLocked(); }, 3000));
    Unlock(Password);
    Window->SetIdleLockInterval(0);
    QTest::qWait(400);
    EXPECT_FALSE(Window->IsLocked());
}

TEST_F(MainLockTest, AnIdleLockClosesTheSearchWindowFirst) {
    OpenSample();
    Window->show();
    Window->SetIdleLockInterval(300);
    // The search window asks in a loop of its own; the lock waits until it has gone.
    bool searchReturned = false;
    QTimer::singleShot(0, Window.get(), [this, &searchReturned] {
        Named<QAction>(Window, "ActionSearch")->trigger();
        searchReturned = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->IsLocked(); }, 5000));
    EXPECT_TRUE(searchReturned);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Window->SetIdleLockInterval(0);
}

// The idle lock wins over whatever window asks: it is closed as by its Escape key, and the command that
// opened it goes on with that answer, never with a write the user did not confirm.
TEST_F(MainLockTest, AnIdleLockCancelsAnOpenDialogAndLocks) {
    const std::pair<const char*, std::function<int(QWidget*)>> windows[] = {
        {"a plain dialog", [](QWidget* owner) { return QDialog(owner).exec(); }},
        {"a question",
         [](QWidget* owner) {
             return static_cast<int>(TRealDialogs().ShowMessage(
                 owner, {TMsgKind::Confirmation, {}, QStringLiteral("Overwrite?"), TMsgButtons::YesNo}));
         }},
        {"a file dialog",
         [](QWidget* owner) {
             QFileDialog dialog(owner);
             dialog.setOption(QFileDialog::DontUseNativeDialog);
             return dialog.exec();
         }},
    };
    OpenSample();
    Window->show();
    for (const auto& [name, open] : windows) {
        SCOPED_TRACE(name);
        Window->SetIdleLockInterval(300);
        std::optional<int> answer;
        QTimer::singleShot(0, Window.get(), [this, &answer, open = open] { answer = open(Window.get()); });
        EXPECT_TRUE(QTest::qWaitFor([this] { return Window->IsLocked(); }, 5000));
        ASSERT_TRUE(answer.has_value());
        EXPECT_TRUE(*answer == QDialog::Rejected || *answer == static_cast<int>(TMsgAnswer::Cancel));
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        Window->SetIdleLockInterval(0);
        Unlock(Password);
        ASSERT_FALSE(Window->IsLocked());
    }
}

TEST_F(MainLockTest, IdleMinutesComeFromTheSettings) {
    EXPECT_EQ(GetIdleLockMinutes(), DefaultIdleLockMinutes);
    SetIdleLockMinutes(0);
    EXPECT_EQ(GetIdleLockMinutes(), 0);
    SetIntSetting("lock.idle.minutes", -3);
    EXPECT_EQ(GetIdleLockMinutes(), DefaultIdleLockMinutes);
}

// ---- memory after a lock --------------------------------------------------------------------------------

namespace {

// Where a text occurs in this process's writable memory, by region ("[heap]", "anonymous", a file name).
// The text is kept shifted by one in every byte, so that the search itself holds no copy of it.
std::map<std::string, int> FindInOwnMemory(const std::string& shifted) {
    std::map<std::string, int> found;
    std::ifstream maps("/proc/self/maps");
    std::ifstream mem("/proc/self/mem", std::ios::binary);
    std::string line;
    std::vector<char> buffer;
    while (std::getline(maps, line)) {
        std::istringstream fields(line);
        std::string range, perms, offset, device, inode, name;
        fields >> range >> perms >> offset >> device >> inode;
        std::getline(fields >> std::ws, name);
        if (perms.size() < 2 || perms[0] != 'r' || perms[1] != 'w' || name == "[vvar]" || name == "[vsyscall]")
            continue;
        const std::size_t dash = range.find('-');
        const auto start = std::stoull(range.substr(0, dash), nullptr, 16);
        const auto end = std::stoull(range.substr(dash + 1), nullptr, 16);
        // A sanitizer's shadow memory is a reservation of terabytes that no note ever lies in.
        if (end - start > (1ULL << 34))
            continue;
        buffer.resize(end - start);
        mem.clear();
        mem.seekg(static_cast<std::streamoff>(start));
        if (!mem.read(buffer.data(), static_cast<std::streamsize>(buffer.size())))
            continue;
        for (std::size_t i = 0; i + shifted.size() <= buffer.size(); ++i) {
            std::size_t j = 0;
            while (j < shifted.size() && static_cast<char>(buffer[i + j] + 1) == shifted[j])
                ++j;
            if (j == shifted.size())
                ++found[name.empty() ? "anonymous" : name];
        }
    }
    return found;
}

// Fails the test for every copy of each text (kept shifted, as above) still in this process's memory; what names it.
void ExpectNoCopiesLeft(const std::vector<std::pair<std::string, const char*>>& texts) {
    for (const auto& [shifted, what] : texts)
        for (const auto& [region, count] : FindInOwnMemory(shifted))
            ADD_FAILURE() << count << " copies of " << what << " left in " << region;
}

// The same for the text as the toolkit's widgets hold it, in UTF-16.
std::string ShiftedUtf16(const QString& text) {
    std::string bytes(reinterpret_cast<const char*>(text.utf16()), static_cast<std::size_t>(text.size()) * 2);
    for (char& c : bytes)
        c = static_cast<char>(c + 1);
    return bytes;
}

std::string Shifted(const QString& text) {
    std::string bytes = text.toStdString();
    for (char& c : bytes)
        c = static_cast<char>(c + 1);
    return bytes;
}

} // namespace

TEST_F(MainLockTest, NoNoteTextIsLeftInMemoryAfterALock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed blocks in quarantine, where the scan sees copies a normal heap reuses";
#endif
    ShowSampleForAScan();
    Window->SelectEntry(Root()->Children[0].get(), true);
    // A marker no other run holds, typed as a user types it and searched for in the entry. (The preview is left
    // closed: the rich-text document behind it leaves copies the window cannot reach; see README.)
    QString marker = QStringLiteral("mk%1q").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const std::string needle = Shifted(marker);
    QTest::keyClicks(Named<TSourceEditor>(Window, "FEditor"), marker);
    Named<TFindBar>(Window, "FFindBar")->OpenFind(false);
    QTest::keyClicks(Named<QLineEdit>(Named<TFindBar>(Window, "FFindBar"), "EditFind"), marker.left(8));
    marker.fill(QLatin1Char('#'));
    QApplication::processEvents();
    // A recovery copy was taken: the keeper holds its snapshot of the tree for the next one.
    auto* keeper = Window->findChild<TRecoveryKeeper*>();
    ASSERT_NE(keeper, nullptr);
    keeper->Tick();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Window->RecoveryCopyWritten(); }, 5000));
    ASSERT_FALSE(FindInOwnMemory(needle).empty()) << "the scan does not see the marker while unlocked";

    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    QApplication::processEvents();
    ExpectNoCopiesLeft({{needle, "the note text"}});
}

// The idle lock closes the search window, which showed hits with the note's text around them: none is left.
TEST_F(MainLockTest, NoSearchHitIsLeftInMemoryAfterAnIdleLock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed blocks in quarantine, where the scan sees copies a normal heap reuses";
#endif
    ShowSampleForAScan();
    Window->SelectEntry(Root()->Children[0].get(), true);
    // The text around the word searched for is in the hits' excerpts; the word itself is in the search field.
    QString marker = QStringLiteral("mk%1q").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const std::string needle = Shifted(marker.mid(6));
    QTest::keyClicks(Named<TSourceEditor>(Window, "FEditor"), QStringLiteral("found ") + marker);
    marker.fill(QLatin1Char('#'));
    // The search window runs a loop of its own: what happens while it is open is driven by a timer.
    bool seenWhileOpen = false;
    QTimer steps;
    steps.setInterval(50);
    QObject::connect(&steps, &QTimer::timeout, Window.get(), [&] {
        QWidget* search = QApplication::activeModalWidget();
        auto* field = search != nullptr ? search->findChild<QLineEdit*>() : nullptr;
        auto* list = search != nullptr ? search->findChild<QAbstractItemView*>() : nullptr;
        if (field == nullptr || list == nullptr)
            return;
        if (field->text().isEmpty()) {
            QTest::keyClicks(field, QStringLiteral("found"));
            return;
        }
        if (list->model()->rowCount() == 0 || seenWhileOpen)
            return;
        list->repaint();
        seenWhileOpen = !FindInOwnMemory(needle).empty();
        Window->SetIdleLockInterval(300);
    });
    steps.start();
    QTimer::singleShot(0, Window.get(), [this] { Named<QAction>(Window, "ActionSearch")->trigger(); });
    EXPECT_TRUE(QTest::qWaitFor([this] { return Window->IsLocked(); }, 8000));
    steps.stop();
    Window->SetIdleLockInterval(0);
    ASSERT_TRUE(seenWhileOpen) << "the scan does not see the hits' text while the search window shows them";
    QApplication::processEvents();
    ExpectNoCopiesLeft({{needle, "the note text"}});
}

// An attachment is kept like the notes: a lock leaves none of its bytes in memory, neither in the tree nor in
// what reading the file, showing the strip and the undo of a removal held.
TEST_F(MainLockTest, NoAttachmentIsLeftInMemoryAfterALock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed blocks in quarantine, where the scan sees copies a normal heap reuses";
#endif
    OpenSample();
    Window->show();
    Window->SelectEntry(Root()->Children[0].get(), true);
    QString marker = QStringLiteral("mk%1q").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const std::string needle = Shifted(marker);
    const QString kept = PathOf(QStringLiteral("kept.txt"));
    const QString removed = PathOf(QStringLiteral("removed.txt"));
    for (const QString& path : {kept, removed}) {
        // Written straight from one buffer, which is overwritten after: the test keeps no copy of its own.
        // The marker in the middle of a page of text, where no bookkeeping of the heap writes over a freed copy.
        QByteArray bytes =
            (QStringLiteral("attached: ").repeated(30) + marker + QStringLiteral("\n").repeated(3000)).toUtf8();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        ASSERT_EQ(file.write(bytes), bytes.size());
        bytes.fill('#');
    }
    marker.fill(QLatin1Char('#'));
    Script.OpenManyAnswers.push_back({kept, removed});
    Named<QAction>(Window, "ActionAttachFile")->trigger();
    ASSERT_EQ(Root()->Children[0]->Attachments.size(), 2u);
    // One of them removed, so that Undo Remove holds it.
    Named<TAttachmentStrip>(Window, "FAttachmentStrip")->SelectName(QStringLiteral("removed.txt"));
    Named<QToolButton>(Window, "ButtonAttachmentRemove")->click();
    ASSERT_EQ(Root()->Children[0]->Attachments.size(), 1u);
    QApplication::processEvents();
    ASSERT_FALSE(FindInOwnMemory(needle).empty()) << "the scan does not see the attachment while unlocked";

    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    QApplication::processEvents();
    ExpectNoCopiesLeft({{needle, "the attachment's bytes"}});
}

QString RandomWord();

// Text typed into a text encryption window is kept only encrypted while the window is locked: no copy of it is
// left in memory, in the editor's undo history or in freed blocks, nor by its spelling check, which has read it
// (a word of letters that the dictionary does not know) and looked for suggestions.
TEST_F(MainLockTest, NoTextOfAnEncryptionWindowIsLeftInMemoryAfterALock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed blocks in quarantine, where the scan sees copies a normal heap reuses";
#endif
    SetDictionaryFolders({QStringLiteral(LOCKLEAF_SOURCE_DIR "/tests/data/spell")});
    const auto restore = qScopeGuard([] { SetDictionaryFolders({}); });
    OpenSample();
    Window->show();
    Named<QAction>(Window, "ActionTextEncryption")->trigger();
    TEncryptionForm* encryption = nullptr;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TEncryptionForm*>(window))
            encryption = form;
    ASSERT_NE(encryption, nullptr);
    encryption->show();
    QString marker = RandomWord();
    const std::string needle = ShiftedUtf16(marker);
    const std::string needleUtf8 = Shifted(marker); // as the text is encrypted and the spelling check reads it
    auto* editor = Named<QPlainTextEdit>(encryption, "FEditor");
    QTest::keyClicks(editor, QStringLiteral("a note ") + marker + QStringLiteral(" word"));
    marker.fill(QLatin1Char('#'));
    auto* spelling = Named<TTextSpelling>(encryption, "FSpelling");
    ASSERT_TRUE(QTest::qWaitFor([&] { return spelling->IsSettled(); }, 10000));
    ASSERT_EQ(spelling->Highlighter().Underlines().size(), 1u) << "the spelling check did not read the text";
    editor->setFocus();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(10, 10), editor->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(editor, &event);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return menu->findChild<QAction*>(QStringLiteral("ActionSpellLooking")) == nullptr; }, 10000));
    menu->close();
    QApplication::processEvents();
    ASSERT_FALSE(FindInOwnMemory(needle).empty()) << "the scan does not see the text while unlocked";

    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    QApplication::processEvents();
    ExpectNoCopiesLeft({{needle, "the text"}, {needleUtf8, "the text (UTF-8)"}});
    Unlock(Password);
    delete encryption;
}

// A random word of small letters, which the spelling check looks at: no digits, no capitals.
QString RandomWord() {
    QString word = QStringLiteral("mk%1q").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    for (QChar& c : word)
        if (c.isDigit())
            c = QChar(u'g' + (c.unicode() - u'0'));
    return word;
}

// The notebook's dictionary is kept like the notes: a lock leaves none of its words in memory, neither one read
// with the document nor one added from the editor's context menu (checked by the dictionary first).
TEST_F(MainLockTest, NoWordOfTheNotebooksDictionaryIsLeftInMemoryAfterALock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed blocks in quarantine, where the scan sees copies a normal heap reuses";
#endif
    SetDictionaryFolders({QStringLiteral(LOCKLEAF_SOURCE_DIR "/tests/data/spell")});
    QString stored = RandomWord();
    QString added = RandomWord();
    const std::string storedNeedle = Shifted(stored);
    const std::string addedNeedle = Shifted(added);
    {
        TDataModel model{CatalogueModelTexts()};
        model.RootNode()->Children.clear();
        model.AddNode(nullptr, "One")->Content = "first";
        model.AddNotebookWord(stored.toStdString());
        model.SetPassword(Password);
        FilePath = PathOf("words.lockleaf");
        model.SaveToFile(FilePath.toStdString());
    }
    stored.fill(QLatin1Char('#'));
    Script.PasswordAnswers.push_back({true, Password});
    Open({FilePath});
    auto* editor = Named<TSourceEditor>(Window, "FEditor");
    editor->SendScintilla(QsciScintillaBase::SCI_SETPOSITIONCACHE, 0UL);
    Window->show();
    Window->SelectEntry(Root()->Children[0].get(), true);
    QTest::keyClicks(editor, QStringLiteral(" ") + added);
    added.fill(QLatin1Char('#'));
    auto* spelling = Named<TSpelling>(Window, "FSpelling");
    ASSERT_TRUE(QTest::qWaitFor([&] { return spelling->IsSettled(); }, 5000));
    const int end = static_cast<int>(editor->SendScintilla(QsciScintillaBase::SCI_GETLENGTH));
    const auto range = spelling->Highlighter().MisspelledWordAt(end);
    ASSERT_TRUE(range.has_value()) << "the typed word is not underlined";
    TSecretString word(editor->Utf8Text().substr(static_cast<std::size_t>(range->first),
                                                 static_cast<std::size_t>(range->second - range->first)));
    ASSERT_TRUE(spelling->AddToNotebook(range->first, range->second, word));
    word.Wipe();
    ASSERT_FALSE(FindInOwnMemory(storedNeedle).empty()) << "the scan does not see the stored word while unlocked";

    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    QApplication::processEvents();
    ExpectNoCopiesLeft({{storedNeedle, "the stored word"}, {addedNeedle, "the added word"}});
    SetDictionaryFolders({});
}

// What an export made of the notes on its way to the file (the HTML, the JSON, the pages of a PDF) is gone once
// the window locks: the exports build their text in wiping buffers, and the PDF's layout, which copies the text
// into Qt's own blocks, runs while freed memory is wiped.
// Exports each format, locks and scans the process for the note text typed before the export.
void MainLockTest::ExpectNoExportedTextAfterALock(const std::vector<std::pair<const char*, TExportFormat>>& formats) {
    ShowSampleForAScan();
    for (const auto& [name, format] : formats) {
        SCOPED_TRACE(name);
        Window->SelectEntry(Root()->Children[0].get(), true);
        QString marker =
            QStringLiteral("mk%1q").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
        const std::string needle = Shifted(marker);
        const std::string needle16 = ShiftedUtf16(marker);
        QTest::keyClicks(Named<TSourceEditor>(Window, "FEditor"), marker);
        marker.fill(QLatin1Char('#'));
        Script.ExportAnswers.push_back({true, {format, false}});
        Script.SaveAnswers.push_back(PathOf(QStringLiteral("export-") + QString::fromLatin1(name)));
        Named<QAction>(Window, "ActionExport")->trigger();
        QApplication::processEvents();

        Named<QAction>(Window, "ActionLock")->trigger();
        ASSERT_TRUE(Window->IsLocked());
        QApplication::processEvents();
        ExpectNoCopiesLeft({{needle, "the note text (UTF-8)"}, {needle16, "the note text (UTF-16)"}});
        Unlock(Password);
        ASSERT_FALSE(Window->IsLocked());
    }
}

TEST_F(MainLockTest, NoExportedTextIsLeftInMemoryAfterALock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed blocks in quarantine, where the scan sees copies a normal heap reuses";
#endif
    ExpectNoExportedTextAfterALock({{"html", TExportFormat::Html},
                                    {"json", TExportFormat::Json},
                                    {"md", TExportFormat::MarkdownFolder},
                                    {"pdf", TExportFormat::Pdf}});
}

// The Markdown preview lays the entry out in a rich-text document of its own, in UTF-16, which Qt frees unwiped
// when the preview shows something else: none of it is left after the lock either.
TEST_F(MainLockTest, NoPreviewTextIsLeftInMemoryAfterALock) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer keeps freed blocks in quarantine, where the scan sees copies a normal heap reuses";
#endif
    ShowSampleForAScan();
    Named<QAction>(Window, "ActionPreview")->trigger();
    ASSERT_TRUE(Named<TPreviewPane>(Window, "FPreview")->isVisible());
    Window->SelectEntry(Root()->Children[0].get(), true);
    QString marker = QStringLiteral("mk%1q").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
    const std::string needle = Shifted(marker);
    const std::string needle16 = ShiftedUtf16(marker);
    QTest::keyClicks(Named<TSourceEditor>(Window, "FEditor"), marker);
    marker.fill(QLatin1Char('#'));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Named<TPreviewPane>(Window, "FPreview")->toPlainText().contains(QStringLiteral("mk")); }, 5000));
    ASSERT_FALSE(FindInOwnMemory(needle16).empty()) << "the scan does not see the preview's text while unlocked";

    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    QApplication::processEvents();
    ExpectNoCopiesLeft({{needle, "the note text (UTF-8)"}, {needle16, "the note text (UTF-16)"}});
}
