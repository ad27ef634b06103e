// An entry with a line too long for the editor, in the real window: shown cut and read-only under a notice, saved
// exactly as it was, while the other entries stay editable.
#include "mainwindowfixture.h"

#include "editor/ucutdisplay.h"
#include "editor/usourceeditor.h"
#include "tools/umodeltexts.h"
#include "ui/upreviewpane.h"
#include "windowparts.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// The password the fixture document is saved with; the scripted password prompt answers with it,
// and the read-back model at the end of the first test opens the file with it too.
constexpr const char* Password = "long lines password";

// Builds one line, ended by a single newline, of at least CutPieceBytes + LongLineBytes bytes.
// Each appended chunk carries the digit i % 10 and a non-ASCII word, so the line holds multibyte
// UTF-8 throughout. Every call returns the same string, which lets a test compare the entry with a
// fresh call byte for byte.
std::string GiantLine() {
    std::string text = "eyJhbGciOi";
    // The loop stops at the first size at or above the threshold, so the line overshoots it by
    // less than one chunk.
    for (int i = 0; text.size() < CutPieceBytes + LongLineBytes; ++i)
        text += "QWxhZGRpbjpvcGVuIHNlc2FtZQ==" + std::to_string(i % 10) + "Grüße";
    return text + "\n";
}

class LongLines : public MainWindowTest {
protected:
    // Saves a document with exactly two root entries, Normal at index 0 and Giant at index 1, then
    // opens it the way the command line does. Sizing, showing and processing events come before
    // the return because the tests query isVisible on the notice and the labels.
    TMainForm& OpenWithGiant() {
        TDataModel model{CatalogueModelTexts()};
        // ClearTree drops the model's default entries, so the indexes used by Entry() are exactly
        // these two.
        model.ClearTree();
        model.SetPassword(Password);
        model.SetNodeContent(model.AddNode(model.RootNode(), "Normal"), "# Normal\n\nsome words\n");
        model.SetNodeContent(model.AddNode(model.RootNode(), "Giant"), GiantLine());
        model.SaveToFile(PathOf(QStringLiteral("giant.lockleaf")).toStdString());
        // Queued before Open, because opening the file asks for the password and takes its answer
        // from this queue.
        Script.PasswordAnswers.push_back({true, Password});
        TMainForm& w = Open({PathOf(QStringLiteral("giant.lockleaf"))});
        w.resize(1000, 700);
        w.show();
        QApplication::processEvents();
        return w;
    }

    TEntryTreeNode* Entry(int index) const { return Root()->GetChild(index); }
    TSourceEditor* Editor() const { return Named<TSourceEditor>(Window, "FEditor"); }
    QWidget* Notice() const { return Named<QWidget>(Window, "FCutNotice"); }

    // Selects the entry through the window and lets queued events run, so the editor, notice and
    // labels show it before the next check.
    void Show(int index) {
        Window->SelectEntry(Entry(index), true);
        QApplication::processEvents();
    }
};

TEST_F(LongLines, GiantLineIsShownReadOnlyUnderANoticeAndSavedUnchanged) {
    TMainForm& w = OpenWithGiant();
    const std::string giant = GiantLine();
    Show(1);
    EXPECT_TRUE(Editor()->IsCut());
    EXPECT_TRUE(Editor()->isReadOnly());
    ASSERT_TRUE(Notice()->isVisible());
    // The notice is filled with 2 for this line, which matches the total in the piece label below.
    EXPECT_EQ(Named<QLabel>(w, "LabelCutNotice")->text(),
              Text("cutnotice.message").replace(QStringLiteral("{0}"), QStringLiteral("2")));
    EXPECT_TRUE(Named<QLabel>(w, "LabelCutPiece")->isVisible());
    EXPECT_EQ(Named<QLabel>(w, "LabelCutPiece")->text(), Text("cutnotice.piece")
                                                             .replace(QStringLiteral("{0}"), QStringLiteral("1"))
                                                             .replace(QStringLiteral("{1}"), QStringLiteral("2")));

    // Typing, the next piece and typing there change neither the entry nor the document.
    Editor()->setCursorPosition(2, 3);
    // Keys typed into the read-only cut display must reach neither the entry nor the window's
    // modified state; both are checked after the next piece is tried as well.
    QTest::keyClicks(Editor()->viewport(), QStringLiteral("typed"));
    QTest::keyClick(Editor()->viewport(), Qt::Key_Return);
    // On the first piece there is nothing before it, so Previous is disabled.
    EXPECT_FALSE(Named<QPushButton>(w, "ButtonCutPrevious")->isEnabled());
    Named<QPushButton>(w, "ButtonCutNext")->click();
    // Piece() counts from zero while the label counts from one, so piece index 1 reads "2" of "2".
    EXPECT_EQ(Editor()->Piece(), 1u);
    EXPECT_EQ(Named<QLabel>(w, "LabelCutPiece")->text(), Text("cutnotice.piece")
                                                             .replace(QStringLiteral("{0}"), QStringLiteral("2"))
                                                             .replace(QStringLiteral("{1}"), QStringLiteral("2")));
    // On the last piece Next is disabled too.
    EXPECT_FALSE(Named<QPushButton>(w, "ButtonCutNext")->isEnabled());
    QTest::keyClick(Editor()->viewport(), Qt::Key_Delete);
    // Compared with == inside EXPECT_TRUE, so a failure reports the expression and not the whole
    // giant line.
    EXPECT_TRUE(Entry(1)->Content == giant);
    EXPECT_FALSE(w.IsModified());

    // An edit elsewhere, then a save: the giant comes back from the file byte for byte.
    Show(0);
    EXPECT_FALSE(Notice()->isVisible());
    EXPECT_FALSE(Editor()->isReadOnly());
    Editor()->setCursorPosition(0, 8);
    QTest::keyClicks(Editor()->viewport(), QStringLiteral(" edited"));
    EXPECT_EQ(Entry(0)->Content, "# Normal edited\n\nsome words\n");
    // The edit marks the window modified, so the save below really writes the file, the giant
    // entry included.
    EXPECT_TRUE(w.IsModified());
    Show(1);
    EXPECT_TRUE(Notice()->isVisible());
    // Coming back to the giant starts again at piece 0, even though piece 1 was the last one
    // shown.
    EXPECT_EQ(Editor()->Piece(), 0u) << "a new show starts at the first piece";
    Named<QAction>(w, "ActionSave")->trigger();
    EXPECT_FALSE(w.IsModified());
    // A separate model reads the saved file, so the check does not depend on anything the window
    // still holds in memory.
    TDataModel back{CatalogueModelTexts()};
    back.SetPassword(Password);
    back.LoadFromFile(PathOf(QStringLiteral("giant.lockleaf")).toStdString());
    EXPECT_TRUE(back.RootNode()->GetChild(1)->Content == giant);
    EXPECT_EQ(back.RootNode()->GetChild(0)->Content, "# Normal edited\n\nsome words\n");
}

TEST_F(LongLines, ALongLineIsShownBrokenAndTypingThereIsSavedWithoutTheBreaks) {
    TMainForm& w = Open();
    w.resize(1000, 700);
    w.show();
    std::string line;
    // Appends JSON fragments until the line is at least three times BrokenLineBytes; each fragment
    // embeds the current length, so no two fragments are alike.
    while (line.size() < 3 * BrokenLineBytes)
        line += "{\"key\":\"Grüße\",\"n\":" + std::to_string(line.size()) + "},";
    const std::string original = "# JSON\n" + line + "\n";
    // The content is set directly and then shown through SelectEntry, which makes the editor take
    // it up.
    w.CurrentNode()->Content = original;
    w.SelectEntry(w.CurrentNode(), true);
    QApplication::processEvents();
    // IsBroken, not IsCut: the whole line is in the editor, split into display lines, and stays
    // editable.
    EXPECT_TRUE(Editor()->IsBroken());
    ASSERT_TRUE(Notice()->isVisible());
    EXPECT_EQ(Named<QLabel>(w, "LabelCutNotice")->text(),
              Text("cutnotice.broken").replace(QStringLiteral("{0}"), QString::number(BrokenLineBytes >> 10)));
    // There are no pieces to step through when a line is shown broken, so Next stays hidden.
    EXPECT_FALSE(Named<QPushButton>(w, "ButtonCutNext")->isVisible());

    // The third display line of the long line starts where the second break stands.
    std::size_t breakAt = 0;
    int breaks = 0;
    ForEachCutPart(line, [&](std::string_view part, bool isBreak) {
        if (breaks < 2)
            breakAt += isBreak ? 0 : part.size();
        breaks += isBreak ? 1 : 0;
    });
    Editor()->setCursorPosition(3, 0);
    QTest::keyClicks(Editor()->viewport(), QStringLiteral("typed"));
    // "typed" lands at breakAt in the original line with no break characters around it, since the
    // breaks exist only in the display.
    const std::string expected = "# JSON\n" + line.substr(0, breakAt) + "typed" + line.substr(breakAt) + "\n";
    EXPECT_TRUE(w.CurrentNode()->Content == expected);
    EXPECT_TRUE(w.IsModified());

    // Left beside the build for a person to look at.
    QApplication::processEvents();
    const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/long-line-broken.png")));
}

// The notice in German, beside the build for a person to look at: its text must fit above the editor.
TEST_F(LongLines, WritesTheGermanNoticePicture) {
    // The language is set before Open, so the window builds its texts in German.
    SetLanguage("de");
    TMainForm& w = Open();
    w.resize(1000, 700);
    w.show();
    std::string line;
    while (line.size() < 2 * BrokenLineBytes)
        line += "{\"Schlüssel\":\"Grüße aus dem Garten\"},";
    w.CurrentNode()->Content = "# JSON\n" + line + "\n";
    w.SelectEntry(w.CurrentNode(), true);
    QApplication::processEvents();
    ASSERT_TRUE(Notice()->isVisible());
    EXPECT_EQ(Named<QLabel>(w, "LabelCutNotice")->text(),
              Text("cutnotice.broken").replace(QStringLiteral("{0}"), QString::number(BrokenLineBytes >> 10)));
    QApplication::processEvents();
    const QString dir = QStringLiteral(LOCKLEAF_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/long-line-broken_de.png")));
}

// The preview renders an entry shown broken; a line of megabytes it leaves alone, as Qt's text layout too would
// lay it out whole.
TEST_F(LongLines, ThePreviewShowsABrokenEntryAndLeavesAGiantLineAlone) {
    TMainForm& w = Open();
    w.resize(1000, 700);
    w.show();
    Named<QAction>(w, "ActionPreview")->trigger();
    auto* preview = Named<TPreviewPane>(w, "FPreview");
    ASSERT_TRUE(preview->isVisible());
    const struct {
        std::size_t LineBytes;
        bool Rendered;
    } cases[] = {{3 * BrokenLineBytes, true}, {LongLineBytes + 1000, false}};
    for (const auto& c : cases) {
        std::string line = "start";
        // Repeats " lantern" until the case's length is reached, then ends with " finish".
        // "lantern lantern finish" therefore appears only if the end of the line was rendered.
        while (line.size() < c.LineBytes)
            line += " lantern";
        line += " finish";
        w.CurrentNode()->Content = "# Head\n\n" + line + "\n";
        w.SelectEntry(w.CurrentNode(), true);
        QApplication::processEvents();
        EXPECT_TRUE(Editor()->IsBroken()) << c.LineBytes;
        // Renders at once, so the text is checked without waiting for the preview's own timing.
        preview->RenderNow();
        const QString shown = preview->toPlainText();
        EXPECT_EQ(shown.contains(QStringLiteral("lantern lantern finish")), c.Rendered) << c.LineBytes;
    }
}

// Each show of a large entry costs its whole text in the editor: selecting another entry, or the same one again,
// shows it once.
TEST_F(LongLines, SelectingAnEntryShowsItOnce) {
    TMainForm& w = OpenWithGiant();
    // Counts each full replacement of the editor's text. The spy is created after OpenWithGiant,
    // so the show during opening is not counted.
    QSignalSpy shown(Editor(), &TSourceEditor::TextReplaced);
    Show(1);
    EXPECT_EQ(shown.count(), 1);
    Show(0);
    EXPECT_EQ(shown.count(), 2);
    // Selecting the entry already shown counts exactly once more, neither zero nor twice.
    Show(0);
    EXPECT_EQ(shown.count(), 3);
    EXPECT_EQ(w.CurrentNode(), Entry(0));
}

TEST_F(LongLines, NormalEntriesShowNoNoticeAndTakeKeys) {
    TMainForm& w = Open();
    w.resize(1000, 700);
    w.show();
    // A line of 10000 bytes is expected to stay below both the cut and the broken thresholds, so
    // no notice is shown.
    w.CurrentNode()->Content = std::string(10000, 'y') + "\nshort\n";
    w.SelectEntry(w.CurrentNode(), true);
    QApplication::processEvents();
    EXPECT_FALSE(Notice()->isVisible());
    EXPECT_FALSE(Editor()->IsCut());
    Editor()->setCursorPosition(1, 5);
    QTest::keyClicks(Editor()->viewport(), QStringLiteral("!"));
    EXPECT_TRUE(w.CurrentNode()->Content == std::string(10000, 'y') + "\nshort!\n");
}

} // namespace
