#include "test_tools_support.h"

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

} // namespace
