// Spelling in the real window: the View menu, the underlines, the editor's context menu with its suggestions and
// the notebook's dictionary, the lock, and screenshots. Only the small dictionaries of tests/data/spell are used,
// whatever the system has installed.
#include "mainwindowfixture.h"

#include "editor/uscintillacall.h"
#include "editor/usourceeditor.h"
#include "spell/uspellchecker.h"
#include "spell/uspellhighlighter.h"
#include "tools/umodeltexts.h"
#include "ui/ulockpanel.h"
#include "ui/uspelling.h"
#include "ui/uspellsuggestions.h"
#include "windowparts.h"

#include <QActionGroup>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSemaphore>
#include <QStatusBar>
#include <QTest>
#include <QThreadPool>

#include <atomic>

namespace {

// The only dictionaries the tests load; SetUp points the window at this folder, whatever the
// system has installed.
const QString TestDictionaries = QStringLiteral(LOCKLEAF_SOURCE_DIR "/tests/data/spell");
const std::string Password = "correct horse";

QString ScreenshotPath(const QString& name) {
    const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

using Sci = QsciScintillaBase;

} // namespace

class MainSpellingTest : public MainWindowTest {
protected:
    // The dictionary folders are set before any window opens, so its checker finds only the test
    // dictionaries.
    void SetUp() override {
        MainWindowTest::SetUp();
        SetDictionaryFolders({TestDictionaries});
    }
    // Any popup still open is closed before the base TearDown destroys the window, for example
    // when an assertion ended a test with a context menu up. The folder list is emptied
    // afterwards.
    void TearDown() override {
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        MainWindowTest::TearDown();
        SetDictionaryFolders({});
    }

    TSourceEditor* Editor() const { return Named<TSourceEditor>(Window, "FEditor"); }
    TSpelling* Spelling() const { return Named<TSpelling>(Window, "FSpelling"); }

    // A stored document with one entry, opened in the window and shown.
    void OpenDocument(const std::string& text) {
        TDataModel model{CatalogueModelTexts()};
        model.RootNode()->Children.clear();
        model.AddNode(nullptr, "Note")->Content = text;
        model.SetPassword(Password);
        FilePath = PathOf(QStringLiteral("spelling.lockleaf"));
        model.SaveToFile(FilePath.toStdString());
        Script.PasswordAnswers.push_back({true, Password});
        Open({FilePath});
        Window->show();
        Window->SelectEntry(Root()->Children[0].get(), true);
        Settle();
    }

    // Processes pending events, then waits up to ten seconds for checking to settle. An ASSERT
    // failing inside this void helper returns only from the helper, so the test goes on and
    // records the failure.
    void Settle() const {
        QApplication::processEvents();
        ASSERT_TRUE(QTest::qWaitFor([this] { return Spelling()->IsSettled(); }, 10000));
    }

    // The underlined words of the editor, in order.
    std::vector<std::string> Underlined() const {
        std::vector<std::string> words;
        const std::string text = Editor()->Utf8Text();
        for (long pos = 0; pos < static_cast<long>(text.size());) {
            const long end = SciCall(*Editor(), Sci::SCI_INDICATOREND, TSpellHighlighter::kIndicator, pos);
            if (SciCall(*Editor(), Sci::SCI_INDICATORVALUEAT, TSpellHighlighter::kIndicator, pos) != 0)
                words.push_back(text.substr(static_cast<std::size_t>(pos), static_cast<std::size_t>(end - pos)));
            // Stops if a run makes no progress, so the loop cannot spin at the end of the text.
            if (end <= pos)
                break;
            pos = end;
        }
        return words;
    }

    // The editor's context menu as the menu key opens it, for the caret placed at position, once its suggestions
    // are there.
    QMenu* OpenContextMenu(int position) {
        QMenu* menu = OpenContextMenuAtOnce(position);
        EXPECT_TRUE(menu == nullptr ||
                    QTest::qWaitFor([menu] { return ActionNamed(*menu, "ActionSpellLooking") == nullptr; }, 10000));
        return menu;
    }

    // Places the caret with SCI_GOTOPOS at a byte position and sends a keyboard-reason context
    // menu event, so the menu is built for the caret and not for a mouse position. The event goes
    // to the viewport when the editor has focus, and otherwise to the focused widget. Returns the
    // active popup as a QMenu, or null if there is none.
    QMenu* OpenContextMenuAtOnce(int position) {
        Editor()->setFocus();
        SciCall(*Editor(), Sci::SCI_GOTOPOS, position);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        if (focus == nullptr)
            return nullptr;
        const QPoint at = Editor()->viewport()->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, at, Editor()->viewport()->mapToGlobal(at));
        QApplication::sendEvent(focus == Editor() ? Editor()->viewport() : focus, &event);
        QApplication::processEvents();
        return qobject_cast<QMenu*>(QApplication::activePopupWidget());
    }

    // Separators become "|" so a test can check where the first one stands.
    static QStringList Captions(const QMenu& menu) {
        QStringList captions;
        for (const QAction* action : menu.actions())
            captions << (action->isSeparator() ? QStringLiteral("|") : action->text());
        return captions;
    }

    // Returns the first action with that object name, or null if there is none.
    static QAction* ActionNamed(const QMenu& menu, const char* name) {
        for (QAction* action : menu.actions())
            if (action->objectName() == QLatin1String(name))
                return action;
        return nullptr;
    }

    void Unlock() {
        Named<QLineEdit>(Named<TLockPanel>(Window, "LockPanel"), "EditPassword")
            ->setText(QString::fromStdString(Password));
        Named<QPushButton>(Named<TLockPanel>(Window, "LockPanel"), "ButtonUnlock")->click();
    }

    QString FilePath;
};

// The code span and the URL also hold misspellings, yet only "brwn" is underlined, so both are
// left unchecked. The two language actions are the two test dictionaries.
TEST_F(MainSpellingTest, IsOnWithTheDictionaryOfTheProgramLanguage) {
    OpenDocument("The quick brwn fox, `codee` and https://exampl.org/wrng.\n");
    QAction* toggle = Named<QAction>(Window, "ActionSpelling");
    EXPECT_TRUE(toggle->isEnabled());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(Named<QMenu>(Window, "MenuView")->actions().contains(toggle));
    EXPECT_EQ(toggle->text(), Text("menu.view.spelling"));
    QMenu* languages = Named<QMenu>(Window, "MenuSpellingLanguage");
    ASSERT_EQ(languages->actions().size(), 2);
    EXPECT_TRUE(Named<QAction>(Window, "ActionSpellLanguage_en_TEST")->isChecked());
    EXPECT_EQ(Underlined(), std::vector<std::string>{"brwn"});
}

// Under the English dictionary all three words are underlined. After the switch to de_TEST only
// "brwn" is, and both the language and the toggle are written to the settings.
TEST_F(MainSpellingTest, TheToggleAndTheLanguageAreSettings) {
    OpenDocument("Grüße und brwn\n");
    EXPECT_EQ(Underlined(), (std::vector<std::string>{"Grüße", "und", "brwn"}));
    Named<QAction>(Window, "ActionSpellLanguage_de_TEST")->trigger();
    Settle();
    EXPECT_EQ(GetSetting(SpellLanguageSetting, ""), "de_TEST");
    EXPECT_EQ(Underlined(), std::vector<std::string>{"brwn"});
    Named<QAction>(Window, "ActionSpelling")->trigger();
    EXPECT_FALSE(GetBoolSetting(SpellEnabledSetting, true));
    EXPECT_TRUE(Underlined().empty());
    // A new window starts as it was left.
    Window.reset();
    OpenDocument("Grüße und brwn\n");
    EXPECT_FALSE(Named<QAction>(Window, "ActionSpelling")->isChecked());
    EXPECT_TRUE(Named<QAction>(Window, "ActionSpellLanguage_de_TEST")->isChecked());
    EXPECT_TRUE(Underlined().empty());
}

TEST_F(MainSpellingTest, ASuggestionFromTheContextMenuReplacesTheWordInOneUndoStep) {
    OpenDocument("The quick brwn fox\n");
    // Position 11 is inside "brwn", which takes bytes 10 to 13 of "The quick brwn fox".
    QMenu* menu = OpenContextMenu(11);
    ASSERT_NE(menu, nullptr) << "no context menu";
    const QStringList captions = Captions(*menu);
    ASSERT_GE(captions.size(), 5);
    EXPECT_EQ(captions.first(), QStringLiteral("brown"));
    // Suggestions stand before the first separator, so its index is at most kMaxSuggestions.
    EXPECT_LE(captions.indexOf(QStringLiteral("|")), TSpelling::kMaxSuggestions);
    EXPECT_TRUE(captions.contains(Text("menu.spelling.addtonotebook")));
    EXPECT_TRUE(captions.contains(Text("menu.spelling.ignore")));
    menu->actions().first()->trigger();
    menu->close();
    Settle();
    EXPECT_EQ(Editor()->Utf8Text(), "The quick brown fox\n");
    EXPECT_TRUE(Underlined().empty());
    EXPECT_TRUE(Window->IsModified());
    // A single undo brings back the whole original line, so the replacement was one undo step.
    Editor()->undo();
    EXPECT_EQ(Editor()->Utf8Text(), "The quick brwn fox\n");
}

// Hunspell may take half a second over a long compound word: the menu does not wait for it.
TEST_F(MainSpellingTest, TheMenuOpensBeforeItsSuggestionsAndShowsThemWhenTheyCome) {
    // The semaphore holds the overridden suggestion lookup on its worker until the test releases
    // it; asked records that the lookup has begun.
    QSemaphore release;
    std::atomic<bool> asked = false;
    SpellSuggestions::Override([&](std::string_view word, int max) {
        asked = true;
        EXPECT_EQ(word, "brwn");
        release.acquire();
        // mid(0, max) returns no more than the number of suggestions the caller asked for.
        return QStringList{QStringLiteral("brown"), QStringLiteral("brawn")}.mid(0, max);
    });
    // The guard releases before waiting for the thread pool, so a lookup still blocked on the
    // semaphore can finish and waitForDone cannot hang. It then restores the real lookup.
    const auto restore = qScopeGuard([&] {
        release.release();
        QThreadPool::globalInstance()->waitForDone();
        SpellSuggestions::Override({});
    });
    OpenDocument("The quick brwn fox\n");
    QMenu* menu = OpenContextMenuAtOnce(11);
    ASSERT_NE(menu, nullptr) << "no context menu before the suggestions";
    EXPECT_EQ(Captions(*menu).first(), Text("menu.spelling.looking"));
    EXPECT_FALSE(ActionNamed(*menu, "ActionSpellLooking")->isEnabled());
    EXPECT_EQ(ActionNamed(*menu, "ActionSpellSuggestion"), nullptr);
    EXPECT_NE(ActionNamed(*menu, "ActionSpellIgnore"), nullptr) << "the rest of the menu is there at once";
    // The test waits until the lookup has started before releasing it, so the "looking" state was
    // really in place while the menu was open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.load(); }, 10000));
    release.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ActionNamed(*menu, "ActionSpellLooking") == nullptr; }, 10000));
    // The suggestions are filled into the menu already open, not into a new one.
    EXPECT_EQ(QApplication::activePopupWidget(), menu) << "the same menu, still open";
    EXPECT_EQ(Captions(*menu).mid(0, 3), (QStringList{"brown", "brawn", "|"}));
    // Index 1 is "brawn", the second suggestion.
    menu->actions().at(1)->trigger();
    menu->close();
    EXPECT_EQ(Editor()->Utf8Text(), "The quick brawn fox\n");
}

// A menu closed before its suggestions come gets none, and nothing else does either.
TEST_F(MainSpellingTest, SuggestionsForAClosedMenuGoNowhere) {
    QSemaphore release;
    SpellSuggestions::Override([&](std::string_view, int) {
        release.acquire();
        return QStringList{QStringLiteral("brown")};
    });
    const auto restore = qScopeGuard([&] {
        release.release();
        QThreadPool::globalInstance()->waitForDone();
        SpellSuggestions::Override({});
    });
    OpenDocument("The quick brwn fox\n");
    // QPointer becomes null once the menu is deleted, so the check below can see its deletion.
    QPointer<QMenu> menu = OpenContextMenuAtOnce(11);
    ASSERT_FALSE(menu.isNull());
    menu->close();
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    // Runs the pending deferred deletions explicitly, so the closed menu is gone before the
    // QPointer is checked.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_EQ(Editor()->Utf8Text(), "The quick brwn fox\n");
}

TEST_F(MainSpellingTest, AWordAddedToTheNotebookIsKeptInsideTheDocument) {
    OpenDocument("A note on Zettelkasten\n");
    EXPECT_EQ(Underlined(), (std::vector<std::string>{"Zettelkasten"}));
    EXPECT_FALSE(Window->IsModified());
    // "A note on " is 10 bytes, so position 12 lies inside "Zettelkasten".
    QMenu* menu = OpenContextMenu(12);
    ASSERT_NE(menu, nullptr);
    QAction* add = ActionNamed(*menu, "ActionSpellAddToNotebook");
    ASSERT_NE(add, nullptr);
    add->trigger();
    menu->close();
    Settle();
    EXPECT_TRUE(Underlined().empty());
    EXPECT_TRUE(Window->IsModified()) << "a word added is a change to save";
    EXPECT_TRUE(Window->Model().HasNotebookWord("Zettelkasten"));
    Named<QAction>(Window, "ActionSave")->trigger();
    EXPECT_FALSE(Window->IsModified());
    // Never a plain word list beside the document or in the settings.
    for (const QString& folder : {WorkDir.path(), ConfigDir.path()})
        for (const QFileInfo& file : QDir(folder).entryInfoList(QDir::Files)) {
            QFile read(file.absoluteFilePath());
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            EXPECT_FALSE(read.readAll().contains("Zettelkasten")) << file.fileName().toStdString();
        }
    // Opened again, the word is still accepted.
    Window.reset();
    Script.PasswordAnswers.push_back({true, Password});
    Open({FilePath});
    Window->show();
    Window->SelectEntry(Root()->Children[0].get(), true);
    Settle();
    EXPECT_TRUE(Underlined().empty());
    EXPECT_TRUE(Window->Model().HasNotebookWord("Zettelkasten"));
}

TEST_F(MainSpellingTest, AnIgnoredWordIsForgottenByALock) {
    OpenDocument("Helo brwn fox\n");
    EXPECT_EQ(Underlined(), (std::vector<std::string>{"Helo", "brwn"}));
    // Position 7 lies inside "brwn", which takes bytes 5 to 8 of "Helo brwn fox".
    QMenu* menu = OpenContextMenu(7);
    ASSERT_NE(menu, nullptr);
    ActionNamed(*menu, "ActionSpellIgnore")->trigger();
    menu->close();
    Settle();
    EXPECT_EQ(Underlined(), std::vector<std::string>{"Helo"});
    EXPECT_FALSE(Window->IsModified()) << "ignoring changes nothing in the document";
    Named<QAction>(Window, "ActionLock")->trigger();
    ASSERT_TRUE(Window->IsLocked());
    Unlock();
    ASSERT_FALSE(Window->IsLocked());
    Settle();
    // After the lock and unlock the ignored word is underlined again, so the ignore list did not
    // outlive the lock.
    EXPECT_EQ(Underlined(), (std::vector<std::string>{"Helo", "brwn"}));
}

TEST_F(MainSpellingTest, AWordNotUnderlinedGetsTheEditorsMenuOnly) {
    OpenDocument("The quick fox\n");
    // Position 5 is inside "quick", which the dictionary accepts, so only the editor's own actions
    // appear.
    QMenu* menu = OpenContextMenu(5);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(ActionNamed(*menu, "ActionSpellAddToNotebook"), nullptr);
    EXPECT_EQ(ActionNamed(*menu, "ActionSpellSuggestion"), nullptr);
    EXPECT_FALSE(menu->actions().isEmpty());
    menu->close();
}

TEST_F(MainSpellingTest, WithoutADictionaryTheMenuSaysSo) {
    QTemporaryDir empty;
    // An empty folder leaves the checker with no dictionary at all.
    SetDictionaryFolders({empty.path()});
    OpenDocument("The quick brwn fox\n");
    EXPECT_FALSE(Named<QAction>(Window, "ActionSpelling")->isEnabled());
    EXPECT_FALSE(Named<QAction>(Window, "ActionSpelling")->isChecked());
    QAction* none = Named<QAction>(Window, "ActionNoDictionary");
    EXPECT_FALSE(none->isEnabled());
    EXPECT_EQ(none->text(), Text("menu.view.spelling.nodictionary"));
    EXPECT_TRUE(Underlined().empty());
}

TEST_F(MainSpellingTest, ADictionaryThatCannotBeLoadedIsReportedOnce) {
    QTemporaryDir broken;
    // An .aff file with only its encoding line and a .dic file without a word count on its first
    // line, so loading en_BAD fails.
    for (const auto& [name, bytes] :
         {std::pair{"en_BAD.aff", QByteArray("SET UTF-8\n")}, std::pair{"en_BAD.dic", QByteArray("no count here\n")}}) {
        QFile file(broken.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    SetDictionaryFolders({broken.path()});
    OpenDocument("The quick brwn fox\n");
    const QString said = Window->statusBar()->currentMessage();
    EXPECT_NE(said.indexOf(QStringLiteral("en_BAD")), -1) << said.toStdString();
    EXPECT_TRUE(Underlined().empty());
    Window->statusBar()->clearMessage();
    // Switched off and on again: not said a second time.
    Named<QAction>(Window, "ActionSpelling")->trigger();
    Named<QAction>(Window, "ActionSpelling")->trigger();
    EXPECT_TRUE(Window->statusBar()->currentMessage().isEmpty());
}

// The editor with underlines and the suggestion menu, in English and German, for the eye.
TEST_F(MainSpellingTest, WritesScreenshotsOfTheUnderlinesAndTheSuggestions) {
    struct TSample {
        const char* Language;
        std::string Text;
        // The byte size of Before is the caret position, placing it inside "lazzy" or "Strase".
        // Sizes count UTF-8 bytes, so "ü" counts as 2 and matches what SCI_GOTOPOS expects.
        std::string Before; // the text before the word whose menu is shown
    };
    const TSample samples[] = {
        {"en",
         "# A note on the brwn fox\n\nThe quick **brown** fox jumps over the lazzy dog.\n"
         "See `codee` and [a nicee link](https://exampl.org/wrng).\n\n```\nwrng inside code\n```\n",
         "# A note on the brwn fox\n\nThe quick **brown** fox jumps over the la"},
        {"de",
         "# Eine Notiz über den Fuchs\n\nDer schnelle **braune** Fuchs springt über den faulen Hundd.\n"
         "Siehe `Kode` und [ein Linkk](https://beispil.de/wrng) in der Strase.\n\n```\nwrng im Code\n```\n",
         "# Eine Notiz über den Fuchs\n\nDer schnelle **braune** Fuchs springt über den faulen Hundd.\n"
         "Siehe `Kode` und [ein Linkk](https://beispil.de/wrng) in der Str"},
    };
    for (const TSample& sample : samples) {
        // The language is set before each window opens; the window is reset at the end of the
        // loop, so each sample gets a fresh window in its own language.
        SetLanguage(sample.Language);
        OpenDocument(sample.Text);
        Window->resize(900, 500);
        QApplication::processEvents();
        Settle();
        const QString suffix = QStringLiteral("_%1.png").arg(QString::fromLatin1(sample.Language));
        EXPECT_TRUE(Window->grab().save(ScreenshotPath(QStringLiteral("spelling-underlines") + suffix)));
        // Twice the size, to judge the wavy lines.
        const QPixmap editor = Editor()->grab(QRect(0, 0, 600, 200));
        EXPECT_TRUE(editor.scaled(editor.size() * 2).save(ScreenshotPath(QStringLiteral("spelling-zoom") + suffix)));
        QMenu* menu = OpenContextMenu(static_cast<int>(sample.Before.size()));
        ASSERT_NE(menu, nullptr);
        EXPECT_NE(ActionNamed(*menu, "ActionSpellSuggestion"), nullptr) << sample.Language;
        EXPECT_TRUE(menu->grab().save(ScreenshotPath(QStringLiteral("spelling-menu") + suffix)));
        // The menu over the editor, as it opens there.
        QPixmap both = Window->grab();
        {
            QPainter painter(&both);
            // The menu is its own top-level popup and is not part of the window's grab, so its
            // pixmap is painted onto the window grab at a point in editor coordinates mapped into
            // the window.
            painter.drawPixmap(Editor()->mapTo(Window.get(), QPoint(160, 60)), menu->grab());
        }
        EXPECT_TRUE(both.save(ScreenshotPath(QStringLiteral("spelling-window-menu") + suffix)));
        menu->close();
        // The View menu and its language submenu are each popped up, grabbed and hidden again.
        for (const char* name : {"MenuView", "MenuSpellingLanguage"}) {
            QMenu* viewMenu = Named<QMenu>(Window, name);
            viewMenu->popup(Window->mapToGlobal(QPoint(40, 40)));
            QApplication::processEvents();
            EXPECT_TRUE(viewMenu->grab().save(ScreenshotPath(QString::fromLatin1(name) + suffix)));
            viewMenu->hide();
        }
        Window.reset();
    }
}
