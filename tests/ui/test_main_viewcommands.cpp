// The preview, the find bar and the View menu, driven through the real window.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "tools/umarkdownhtml.h"
#include "ui/ufindbar.h"
#include "ui/upreviewpane.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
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

TEST_F(ViewCommands, PreviewShowsTheEntryRenderedAndFollowsTyping) {
    TMainForm& w = OpenWith("# Title\n\n- [x] done\n\n| a | b |\n|---|---|\n| 1 | 2 |\n");
    EXPECT_FALSE(w.FPreview->isVisible());
    w.ActionPreview->trigger();
    ASSERT_TRUE(w.FPreview->isVisible());
    w.FPreview->RenderNow();
    EXPECT_EQ(w.FPreview->RenderedHtml().toStdString(), MarkdownToHtml(w.CurrentNode()->Content));
    EXPECT_TRUE(GetBoolSetting("view.preview", false));

    w.FEditor->setCursorPosition(0, 7);
    QTest::keyClicks(w.FEditor, QStringLiteral(" *two*"));
    w.FPreview->RenderNow();
    EXPECT_TRUE(w.FPreview->RenderedHtml().contains(QStringLiteral("<h1>Title <em>two</em></h1>")));
    Picture(w, (std::string("preview_") + GetLanguage()).c_str());

    w.ActionPreview->trigger();
    EXPECT_FALSE(w.FPreview->isVisible());
    EXPECT_FALSE(GetBoolSetting("view.preview", true));
}

TEST_F(ViewCommands, PreviewNeverLoadsResources) {
    TMainForm& w = OpenWith("![x](https://example.org/x.png)");
    EXPECT_FALSE(w.FPreview->loadResource(QTextDocument::ImageResource, QUrl("https://example.org/x.png")).isValid());
    EXPECT_FALSE(w.FPreview->loadResource(QTextDocument::ImageResource, QUrl("file:///etc/passwd")).isValid());
}

TEST_F(ViewCommands, FindCountsHighlightsAndReplaceAllIsOneUndoStep) {
    const std::string text = "cat Cat cAt concat dog";
    TMainForm& w = OpenWith(text);
    w.ActionFindInEntry->trigger();
    ASSERT_TRUE(w.FFindBar->isVisible());
    w.FFindBar->EditFind->setText(QStringLiteral("cat"));
    EXPECT_EQ(w.FFindBar->MatchCount(), 4);
    EXPECT_EQ(w.FFindBar->LabelCount->text().toStdString(), TranslateFmt("find.count", {"4"}));
    w.FFindBar->CheckWholeWord->setChecked(true);
    EXPECT_EQ(w.FFindBar->MatchCount(), 3);
    w.FFindBar->CheckMatchCase->setChecked(true);
    EXPECT_EQ(w.FFindBar->MatchCount(), 1);
    w.FFindBar->CheckMatchCase->setChecked(false);

    w.FEditor->setCursorPosition(0, 5);
    w.ActionFindNext->trigger();
    EXPECT_EQ(w.FEditor->selectedText(), QStringLiteral("cAt"));
    w.ActionFindPrevious->trigger();
    EXPECT_EQ(w.FEditor->selectedText(), QStringLiteral("Cat"));
    Picture(w, (std::string("findbar_") + GetLanguage()).c_str());

    w.ActionReplace->trigger();
    w.FFindBar->EditReplace->setText(QStringLiteral("dog"));
    w.FFindBar->ReplaceAll();
    EXPECT_EQ(w.CurrentNode()->Content, "dog dog dog concat dog");
    EXPECT_EQ(w.FFindBar->LabelCount->text().toStdString(), TranslateFmt("find.replaced", {"3"}));
    EXPECT_TRUE(w.IsModified());
    w.ActionUndo->trigger();
    EXPECT_EQ(w.CurrentNode()->Content, text);
    w.ActionRedo->trigger();
    EXPECT_EQ(w.CurrentNode()->Content, "dog dog dog concat dog");
}

TEST_F(ViewCommands, ReplaceTakesTheSelectedMatchAndMovesOn) {
    TMainForm& w = OpenWith("a1 a2 a3");
    w.ActionReplace->trigger();
    w.FFindBar->CheckRegularExpression->setChecked(true);
    w.FFindBar->EditFind->setText(QStringLiteral("a(\\d)"));
    w.FFindBar->EditReplace->setText(QStringLiteral("b\\1"));
    w.FEditor->setCursorPosition(0, 0);
    w.FFindBar->FindNext();
    w.FFindBar->ReplaceCurrent();
    EXPECT_EQ(w.CurrentNode()->Content, "b1 a2 a3");
    EXPECT_EQ(w.FEditor->selectedText(), QStringLiteral("a2"));
    w.FFindBar->EditFind->setText(QStringLiteral("("));
    EXPECT_EQ(w.FFindBar->LabelCount->text(), Text("find.invalid"));
}

TEST_F(ViewCommands, EscapeClosesTheBarAndGivesTheEditorTheFocus) {
    TMainForm& w = OpenWith("text");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.ActionFindInEntry->trigger();
    ASSERT_TRUE(w.FFindBar->EditFind->hasFocus());
    QTest::keyClick(w.FFindBar->EditFind, Qt::Key_Escape);
    EXPECT_FALSE(w.FFindBar->isVisible());
    EXPECT_TRUE(w.FEditor->hasFocus());
}

TEST_F(ViewCommands, WrapLineNumbersAndZoomAreKept) {
    TMainForm& w = OpenWith("text");
    EXPECT_TRUE(w.ActionWordWrap->isChecked());
    EXPECT_TRUE(w.ActionLineNumbers->isChecked());
    w.ActionWordWrap->trigger();
    EXPECT_EQ(w.FEditor->wrapMode(), QsciScintilla::WrapNone);
    w.ActionLineNumbers->trigger();
    EXPECT_EQ(w.FEditor->marginWidth(1), 0);
    w.ActionZoomIn->trigger();
    EXPECT_EQ(w.FEditor->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 1);
    w.ActionZoomReset->trigger();
    EXPECT_EQ(w.FEditor->SendScintilla(QsciScintillaBase::SCI_GETZOOM), 0);
    Window.reset();
    TMainForm& again = Open();
    EXPECT_FALSE(again.ActionWordWrap->isChecked());
    EXPECT_FALSE(again.ActionLineNumbers->isChecked());
    EXPECT_EQ(again.FEditor->wrapMode(), QsciScintilla::WrapNone);
}

TEST_F(ViewCommands, GermanPictures) {
    SetLanguage("de");
    TMainForm& w = OpenWith("# Überschrift\n\n**fett** und `Code`\n\n> Zitat\n");
    w.ActionPreview->trigger();
    w.FPreview->RenderNow();
    w.ActionReplace->trigger();
    w.FFindBar->EditFind->setText(QStringLiteral("und"));
    Picture(w, "preview_findbar_de");
    EXPECT_EQ(w.MenuView->title(), Text("menu.view"));
}

} // namespace
