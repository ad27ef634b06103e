// The preview, the find bar and the View menu, driven through the real window.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "tools/umarkdownhtml.h"
#include "tools/umodeltexts.h"
#include "ui/ufindbar.h"
#include "ui/upreviewpane.h"
#include "windowparts.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>

namespace {

class ViewCommands : public MainWindowTest {
protected:
    TMainForm& OpenWith(const std::string& text) {
        TMainForm& w = Open();
        w.resize(1100, 700);
        w.show();
        w.CurrentNode()->Content = text;
        w.SelectEntry(w.CurrentNode(), false);
        return w;
    }

    void Picture(TMainForm& w, const char* name) {
        QApplication::processEvents();
        const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        w.grab().save(dir + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"));
    }
};

// The preview starts hidden. The action shows it and stores view.preview as true, and a second
// trigger at the end hides it and stores false.
TEST_F(ViewCommands, PreviewShowsTheEntryRenderedAndFollowsTyping) {
    TMainForm& w = OpenWith("# Title\n\n- [x] done\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    EXPECT_FALSE(Named<TPreviewPane>(w, "FPreview")->isVisible());
    Named<QAction>(w, "ActionPreview")->trigger();
    ASSERT_TRUE(Named<TPreviewPane>(w, "FPreview")->isVisible());
    // RenderNow is called before every read of the rendered HTML, so the comparison does not
    // depend on when the pane would otherwise render.
    Named<TPreviewPane>(w, "FPreview")->RenderNow();
    // The pane's HTML must equal MarkdownToHtml of the same Content exactly, with the heading, the
    // task item and the table all included.
    EXPECT_EQ(Named<TPreviewPane>(w, "FPreview")->RenderedHtml().toStdString(),
              MarkdownToHtml(w.CurrentNode()->Content));
    // The default passed is the opposite of the value expected, so the check passes only when the
    // setting was really written; the check at the end does the same the other way round.
    EXPECT_TRUE(GetBoolSetting("view.preview", false));

    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 7);
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral(" *two*"));
    Named<TPreviewPane>(w, "FPreview")->RenderNow();
    EXPECT_TRUE(
        Named<TPreviewPane>(w, "FPreview")->RenderedHtml().contains(QStringLiteral("<h1>Title <em>two</em></h1>")));
    // The language code goes into the file name, so pictures taken in different languages do not
    // overwrite each other.
    Picture(w, (std::string("preview_") + GetLanguage()).c_str());

    Named<QAction>(w, "ActionPreview")->trigger();
    EXPECT_FALSE(Named<TPreviewPane>(w, "FPreview")->isVisible());
    EXPECT_FALSE(GetBoolSetting("view.preview", true));
}

// A window started with the preview on shows it at the width it was left at, with the entry the start opened.
TEST_F(ViewCommands, PreviewComesBackAtItsWidthShowingTheEntryAfterARestart) {
    // Both settings are written before the window opens, so the visible preview and its width come
    // from start-up and not from toggling.
    SetBoolSetting("view.preview", true);
    SetIntSetting("view.preview.width", 377);
    // The document is built and saved outside the window. The default children are cleared so the
    // file holds a single entry, and the password is set before saving.
    TDataModel model{CatalogueModelTexts()};
    model.RootNode()->Children.clear();
    model.AddNode(nullptr, "One")->Content = "# Kept *text*";
    model.SetPassword("pw");
    const QString path = PathOf(QStringLiteral("restart.lockleaf"));
    model.SaveToFile(path.toStdString());
    // This is the scripted answer for the password prompt that opening the file raises.
    Script.PasswordAnswers.push_back({true, "pw"});

    TMainForm& w = Open({path});
    w.resize(1100, 700);
    w.show();
    // Lets the layout settle before any width is read.
    QApplication::processEvents();
    auto* preview = Named<TPreviewPane>(w, "FPreview");
    ASSERT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->width(), 377);
    // 320 is also the tree's width on a plain start, so restoring the preview leaves the
    // splitter's first pane as it was.
    EXPECT_EQ(Named<QWidget>(w, "FTreeView")->width(), 320) << "the tree keeps its width";
    preview->RenderNow();
    EXPECT_EQ(preview->RenderedHtml().toStdString(), MarkdownToHtml("# Kept *text*"));
    // The Markdown markers are gone from the shown text: "# Kept *text*" reads "Kept text".
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("Kept text")));
    Picture(w, "preview_restart");
}

// What the preview's rich text makes of struck text and autolinks, read from the shown document itself.
TEST_F(ViewCommands, PreviewStrikesThroughAndLinksAutolinks) {
    // One line holds struck text, a mail autolink, a web autolink and an ftp address in angle
    // brackets.
    TMainForm& w = OpenWith("~~struck~~ <bob@example.org> <https://example.org> <ftp://example.org>");
    Named<QAction>(w, "ActionPreview")->trigger();
    auto* preview = Named<TPreviewPane>(w, "FPreview");
    preview->RenderNow();
    QTextCursor cursor(preview->document());
    // find selects the first occurrence. charFormat reads the character just before the cursor's
    // position, which after find is the last character of the match. The cursor lives outside the
    // lambda and is reassigned on each call.
    const auto formatAt = [&](const QString& text) {
        cursor = preview->document()->find(text);
        return cursor.charFormat();
    };
    EXPECT_TRUE(formatAt(QStringLiteral("struck")).fontStrikeOut());
    // A bare mail address in angle brackets gets a mailto: link.
    EXPECT_EQ(formatAt(QStringLiteral("bob@example.org")).anchorHref().toStdString(), "mailto:bob@example.org");
    EXPECT_EQ(formatAt(QStringLiteral("https://example.org")).anchorHref().toStdString(), "https://example.org");
    // The ftp address is no anchor, and it stays in the shown text with its angle brackets.
    EXPECT_FALSE(formatAt(QStringLiteral("ftp://example.org")).isAnchor());
    EXPECT_TRUE(preview->toPlainText().contains(QStringLiteral("<ftp://example.org>")));
}

// loadResource is asked directly for an image by a remote URL and by a local file URL. An invalid
// QVariant for both means the pane hands back nothing for either.
TEST_F(ViewCommands, PreviewNeverLoadsResources) {
    TMainForm& w = OpenWith("![x](https://example.org/x.png)");
    EXPECT_FALSE(Named<TPreviewPane>(w, "FPreview")
                     ->loadResource(QTextDocument::ImageResource, QUrl("https://example.org/x.png"))
                     .isValid());
    EXPECT_FALSE(Named<TPreviewPane>(w, "FPreview")
                     ->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd"))
                     .isValid());
}

// "cat Cat cAt concat dog" has four case-insensitive matches of "cat". Whole word drops the one
// inside "concat", leaving 3, and match case then leaves only the lowercase first word, 1. Match
// case is switched off again, but whole word stays on for the rest of the test.
TEST_F(ViewCommands, FindCountsHighlightsAndReplaceAllIsOneUndoStep) {
    const std::string text = "cat Cat cAt concat dog";
    TMainForm& w = OpenWith(text);
    Named<QAction>(w, "ActionFindInEntry")->trigger();
    ASSERT_TRUE(Named<TFindBar>(w, "FFindBar")->isVisible());
    Named<QLineEdit>(Named<TFindBar>(w, "FFindBar"), "EditFind")->setText(QStringLiteral("cat"));
    EXPECT_EQ(Named<TFindBar>(w, "FFindBar")->MatchCount(), 4);
    // The count label shows the catalogue text with the count filled in.
    EXPECT_EQ(Named<QLabel>(Named<TFindBar>(w, "FFindBar"), "LabelCount")->text().toStdString(),
              TranslateFmt("find.count", {"4"}));
    Named<QToolButton>(Named<TFindBar>(w, "FFindBar"), "CheckWholeWord")->setChecked(true);
    EXPECT_EQ(Named<TFindBar>(w, "FFindBar")->MatchCount(), 3);
    Named<QToolButton>(Named<TFindBar>(w, "FFindBar"), "CheckMatchCase")->setChecked(true);
    EXPECT_EQ(Named<TFindBar>(w, "FFindBar")->MatchCount(), 1);
    Named<QToolButton>(Named<TFindBar>(w, "FFindBar"), "CheckMatchCase")->setChecked(false);

    // Index 5 lies inside "Cat", which spans columns 4 to 6. Find Next therefore selects the next
    // match, "cAt" at column 8, and Find Previous goes back to "Cat".
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 5);
    Named<QAction>(w, "ActionFindNext")->trigger();
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->selectedText(), QStringLiteral("cAt"));
    Named<QAction>(w, "ActionFindPrevious")->trigger();
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->selectedText(), QStringLiteral("Cat"));
    Picture(w, (std::string("findbar_") + GetLanguage()).c_str());

    // Replace All runs with whole word still on and case ignored. It rewrites the three words but
    // not "concat", and the label reports 3.
    Named<QAction>(w, "ActionReplace")->trigger();
    Named<QLineEdit>(Named<TFindBar>(w, "FFindBar"), "EditReplace")->setText(QStringLiteral("dog"));
    Named<TFindBar>(w, "FFindBar")->ReplaceAll();
    EXPECT_EQ(w.CurrentNode()->Content, "dog dog dog concat dog");
    EXPECT_EQ(Named<QLabel>(Named<TFindBar>(w, "FFindBar"), "LabelCount")->text().toStdString(),
              TranslateFmt("find.replaced", {"3"}));
    EXPECT_TRUE(w.IsModified());
    // One Undo restores the whole original text, so the three replacements form a single undo
    // step; Redo brings all three back.
    Named<QAction>(w, "ActionUndo")->trigger();
    EXPECT_EQ(w.CurrentNode()->Content, text);
    Named<QAction>(w, "ActionRedo")->trigger();
    EXPECT_EQ(w.CurrentNode()->Content, "dog dog dog concat dog");
}

// With regular expressions on, a(\d) captures the digit and b\1 puts it back, so "a1" becomes
// "b1".
TEST_F(ViewCommands, ReplaceTakesTheSelectedMatchAndMovesOn) {
    TMainForm& w = OpenWith("a1 a2 a3");
    Named<QAction>(w, "ActionReplace")->trigger();
    Named<QToolButton>(Named<TFindBar>(w, "FFindBar"), "CheckRegularExpression")->setChecked(true);
    Named<QLineEdit>(Named<TFindBar>(w, "FFindBar"), "EditFind")->setText(QStringLiteral("a(\\d)"));
    Named<QLineEdit>(Named<TFindBar>(w, "FFindBar"), "EditReplace")->setText(QStringLiteral("b\\1"));
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
    // From the start of the text, Find Next selects "a1". Replace Current rewrites that selection
    // and then selects the next match, "a2".
    Named<TFindBar>(w, "FFindBar")->FindNext();
    Named<TFindBar>(w, "FFindBar")->ReplaceCurrent();
    EXPECT_EQ(w.CurrentNode()->Content, "b1 a2 a3");
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->selectedText(), QStringLiteral("a2"));
    // A lone "(" is no valid expression, so the count label shows the invalid text instead of a
    // count.
    Named<QLineEdit>(Named<TFindBar>(w, "FFindBar"), "EditFind")->setText(QStringLiteral("("));
    EXPECT_EQ(Named<QLabel>(Named<TFindBar>(w, "FFindBar"), "LabelCount")->text(), Text("find.invalid"));
}

TEST_F(ViewCommands, EscapeClosesTheBarAndGivesTheEditorTheFocus) {
    TMainForm& w = OpenWith("text");
    // Focus checks need an active window, so the test waits until the window has been activated.
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    Named<QAction>(w, "ActionFindInEntry")->trigger();
    // Opening the find bar puts the focus into its search field, which is where Escape is then
    // sent.
    ASSERT_TRUE(Named<QLineEdit>(Named<TFindBar>(w, "FFindBar"), "EditFind")->hasFocus());
    QTest::keyClick(Named<QLineEdit>(Named<TFindBar>(w, "FFindBar"), "EditFind"), Qt::Key_Escape);
    EXPECT_FALSE(Named<TFindBar>(w, "FFindBar")->isVisible());
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->hasFocus());
}

// Word wrap and line numbers start checked. Both are toggled off, and the zoom is stepped in once
// and reset.
TEST_F(ViewCommands, WrapLineNumbersAndZoomAreKept) {
    TMainForm& w = OpenWith("text");
    EXPECT_TRUE(Named<QAction>(w, "ActionWordWrap")->isChecked());
    EXPECT_TRUE(Named<QAction>(w, "ActionLineNumbers")->isChecked());
    Named<QAction>(w, "ActionWordWrap")->trigger();
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->wrapMode(), QsciScintilla::WrapNone);
    Named<QAction>(w, "ActionLineNumbers")->trigger();
    // Hidden line numbers show as margin 1 having width 0.
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->marginWidth(1), 0);
    Named<QAction>(w, "ActionZoomIn")->trigger();
    // SCI_GETZOOM reads the editor's zoom level: one step in gives 1, and reset gives 0.
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 1);
    Named<QAction>(w, "ActionZoomReset")->trigger();
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);
    // The window is destroyed and a new one opened, so the unchecked states must come from stored
    // settings. The zoom is not checked after the restart.
    Window.reset();
    TMainForm& again = Open();
    EXPECT_FALSE(Named<QAction>(again, "ActionWordWrap")->isChecked());
    EXPECT_FALSE(Named<QAction>(again, "ActionLineNumbers")->isChecked());
    EXPECT_EQ(Named<TSourceEditor>(again, "FEditor")->wrapMode(), QsciScintilla::WrapNone);
}

// The language is set before the window opens, so menus, find bar and preview come up in German
// for the picture.
TEST_F(ViewCommands, GermanPictures) {
    SetLanguage("de");
    TMainForm& w = OpenWith("# Überschrift\n\n**fett** und `Code`\n\n> Zitat\n");
    Named<QAction>(w, "ActionPreview")->trigger();
    Named<TPreviewPane>(w, "FPreview")->RenderNow();
    Named<QAction>(w, "ActionReplace")->trigger();
    Named<QLineEdit>(Named<TFindBar>(w, "FFindBar"), "EditFind")->setText(QStringLiteral("und"));
    Picture(w, "preview_findbar_de");
    // The View menu's title is the catalogue text for the current language.
    EXPECT_EQ(Named<QMenu>(w, "MenuView")->title(), Text("menu.view"));
}

} // namespace
