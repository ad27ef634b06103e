#include "test_tools_support.h"

#include "editor/usourceeditor.h"
#include "ui/ufindbar.h"
#include "windowparts.h"

#include <Qsci/qsciscintilla.h>

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using TFindBarTest = TToolWindowTest;

struct TEditorWithBar {
    QWidget Window;
    QsciScintilla* Editor = new QsciScintilla(&Window);
    TFindBar* Bar = new TFindBar(Editor, &Window);

    TEditorWithBar() {
        auto* column = new QVBoxLayout(&Window);
        column->addWidget(Editor);
        column->addWidget(Bar);
        Editor->setText(QStringLiteral("one cat, two cats, a catalogue"));
        Window.show();
    }
};

TEST_F(TFindBarTest, EveryControlCarriesItsName) {
    TEditorWithBar w;
    for (const char* name : {"EditFind", "EditReplace"})
        EXPECT_NO_THROW((void)Named<QLineEdit>(w.Bar, name)) << name;
    for (const char* name : {"ButtonPrevious", "ButtonNext", "ButtonReplace", "ButtonReplaceAll"})
        EXPECT_NO_THROW((void)Named<QPushButton>(w.Bar, name)) << name;
    for (const char* name : {"CheckMatchCase", "CheckWholeWord", "CheckRegularExpression", "ButtonClose"})
        EXPECT_NO_THROW((void)Named<QToolButton>(w.Bar, name)) << name;
}

TEST_F(TFindBarTest, WipeClosesTheBarAndEmptiesBothFields) {
    TEditorWithBar w;
    w.Bar->OpenFind(true);
    Named<QLineEdit>(w.Bar, "EditFind")->setText(QStringLiteral("cat"));
    Named<QLineEdit>(w.Bar, "EditReplace")->setText(QStringLiteral("dog"));
    ASSERT_EQ(w.Bar->MatchCount(), 3);
    w.Bar->Wipe();
    EXPECT_FALSE(w.Bar->isVisible());
    EXPECT_TRUE(Named<QLineEdit>(w.Bar, "EditFind")->text().isEmpty());
    EXPECT_TRUE(Named<QLineEdit>(w.Bar, "EditReplace")->text().isEmpty());
    EXPECT_EQ(w.Bar->MatchCount(), 0);
}

// A line far longer than a display line is shown broken into short ones: what is found, selected, taken as the
// query and replaced is the text's, whichever display line a word starts on.
TEST_F(TFindBarTest, WordsSplitByADisplayBreakAreFoundAndReplaced) {
    QWidget window;
    auto* editor = new TSourceEditor(&window);
    auto* bar = new TFindBar(editor, &window);
    auto* column = new QVBoxLayout(&window);
    column->addWidget(editor);
    column->addWidget(bar);
    window.show();
    // No blank or comma to break after: breaks fall every CutLineBytes bytes, through some of the needles.
    std::string line;
    constexpr int Needles = 200;
    for (int i = 0; i < Needles; ++i)
        line += std::string(125, 'x') + "needle";
    editor->SetUtf8Text(line);
    ASSERT_TRUE(editor->IsBroken());

    bar->OpenFind(true);
    Named<QLineEdit>(bar, "EditFind")->setText(QStringLiteral("needle"));
    EXPECT_EQ(bar->MatchCount(), Needles);

    // The first needle is split after "nee": selected with the break inside, and taken whole as the query.
    bar->FindNext();
    const long start = editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONSTART);
    EXPECT_EQ(start, 125);
    EXPECT_EQ(editor->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONEND), start + 7);
    Named<QLineEdit>(bar, "EditFind")->clear();
    bar->OpenFind(true);
    EXPECT_EQ(Named<QLineEdit>(bar, "EditFind")->text(), QStringLiteral("needle"));

    Named<QLineEdit>(bar, "EditReplace")->setText(QStringLiteral("pin"));
    bar->ReplaceAll();
    std::string expected;
    for (int i = 0; i < Needles; ++i)
        expected += std::string(125, 'x') + "pin";
    EXPECT_TRUE(editor->Utf8Text() == expected) << "the text after Replace All differs";
    Named<QLineEdit>(bar, "EditFind")->setText(QStringLiteral("needle"));
    EXPECT_EQ(bar->MatchCount(), 0);
}

} // namespace
