// Keys of the tree and dropping between rows, through the real window.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"
#include "windowparts.h"

#include <QMimeData>
#include <QTest>

namespace {

class TreeKeys : public MainWindowTest {
protected:
    // "Welcome", "B", "C" at the top level, the window active and the tree focused on the first.
    TMainForm& OpenActive() {
        TMainForm& w = Open();
        AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("B"));
        AddWith(Named<QAction>(w, "ActionAddSibling"), QStringLiteral("C"));
        w.show();
        w.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
        w.SelectEntry(Root()->GetChild(0), false);
        Named<TEntryTreeWidget>(w, "FTreeView")->setFocus();
        return w;
    }

    std::string TopTitles() const {
        std::string out;
        for (const auto& child : Root()->Children)
            out +=
                child->Title + (child->Children.empty() ? "" : "(" + std::to_string(child->ChildCount()) + ")") + " ";
        return out;
    }
};

TEST_F(TreeKeys, F2RenamesInsertAddsDeleteAsks) {
    TMainForm& w = OpenActive();
    Script.InputAnswers.push_back({true, QStringLiteral("Renamed")});
    QTest::keyClick(Named<TEntryTreeWidget>(w, "FTreeView"), Qt::Key_F2);
    EXPECT_EQ(Root()->GetChild(0)->Title, "Renamed");
    // Renaming rebuilds the tree without a selection, as the menu command always has.
    w.SelectEntry(Root()->GetChild(0), false);
    Named<TEntryTreeWidget>(w, "FTreeView")->setFocus();
    Script.InputAnswers.push_back({true, QStringLiteral("D")});
    QTest::keyClick(Named<TEntryTreeWidget>(w, "FTreeView"), Qt::Key_Insert);
    EXPECT_EQ(TopTitles(), "Renamed B C D ");
    EXPECT_EQ(w.CurrentNode()->Title, "D");
    // A new entry takes the focus to the editor, for its text; back in the tree, Delete deletes the entry.
    Named<TEntryTreeWidget>(w, "FTreeView")->setFocus();
    Script.MessageAnswers.push_back(TMsgAnswer::Yes);
    QTest::keyClick(Named<TEntryTreeWidget>(w, "FTreeView"), Qt::Key_Delete);
    EXPECT_EQ(TopTitles(), "Renamed B C ");
    EXPECT_EQ(Script.Messages.back().Text, Text("dialog.deletenode.message"));
}

TEST_F(TreeKeys, DeleteInTheEditorDeletesText) {
    TMainForm& w = OpenActive();
    Named<TSourceEditor>(w, "FEditor")->setFocus();
    Named<TSourceEditor>(w, "FEditor")->setCursorPosition(0, 0);
    const QString before = Named<TSourceEditor>(w, "FEditor")->text();
    QTest::keyClick(Named<TSourceEditor>(w, "FEditor"), Qt::Key_Delete);
    EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text(), before.mid(1));
    EXPECT_EQ(TopTitles(), "Welcome B C ");
}

TEST_F(TreeKeys, CtrlShiftArrowsMoveIntoAndOutOf) {
    TMainForm& w = OpenActive();
    w.SelectEntry(Root()->GetChild(1), false);
    Named<TEntryTreeWidget>(w, "FTreeView")->setFocus();
    QTest::keyClick(Named<TEntryTreeWidget>(w, "FTreeView"), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TopTitles(), "Welcome(1) C ");
    EXPECT_EQ(w.CurrentNode()->Title, "B");
    EXPECT_TRUE(Named<TEntryTreeWidget>(w, "FTreeView")->hasFocus())
        << "a move from the keyboard keeps the tree focused";
    QTest::keyClick(Named<TEntryTreeWidget>(w, "FTreeView"), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TopTitles(), "Welcome B C ");
    EXPECT_TRUE(w.IsModified());
}

TEST_F(TreeKeys, DropBesideARowPlacesTheEntryBetweenRows) {
    TMainForm& w = OpenActive();
    TEntryTreeNode* c = Root()->GetChild(2);
    w.SelectEntry(c, false);
    w.TreeDropBeside(ItemOf(Root()->GetChild(0)), false);
    EXPECT_EQ(TopTitles(), "C Welcome B ");
    w.SelectEntry(c, false);
    w.TreeDropBeside(ItemOf(Root()->GetChild(1)), true);
    EXPECT_EQ(TopTitles(), "Welcome C B ");
    // Dropping onto a row still makes the entry the last child.
    w.SelectEntry(c, false);
    w.TreeDragDrop(ItemOf(Root()->GetChild(2)));
    EXPECT_EQ(TopTitles(), "Welcome B(1) ");
}

struct TDropProbe : TEntryTreeWidget {
    using TEntryTreeWidget::dropEvent;
};

// The outer quarters of a row are "between rows", the middle is "onto the entry".
TEST(EntryTreeDrop, RowEdgesDropBesideTheMiddleOnto) {
    TDropProbe tree;
    auto* first = new QTreeWidgetItem(&tree, QStringList{QStringLiteral("first")});
    new QTreeWidgetItem(&tree, QStringList{QStringLiteral("second")});
    tree.resize(300, 200);
    tree.show();
    std::vector<std::pair<QTreeWidgetItem*, int>> drops; // -1 onto, 0 before, 1 after
    tree.OnDragDrop = [&](QTreeWidgetItem* target) { drops.emplace_back(target, -1); };
    tree.OnDropBeside = [&](QTreeWidgetItem* target, bool after) { drops.emplace_back(target, after ? 1 : 0); };
    const QRect row = tree.visualItemRect(first);
    QMimeData data;
    for (const int y : {row.top(), row.center().y(), row.bottom()}) {
        QDropEvent drop(QPointF(row.center().x(), y), Qt::MoveAction, &data, Qt::LeftButton, {});
        tree.dropEvent(&drop);
    }
    EXPECT_EQ(drops, (std::vector<std::pair<QTreeWidgetItem*, int>>{{first, 0}, {first, -1}, {first, 1}}));
}

TEST_F(TreeKeys, TooltipsShowWholeTitles) {
    TMainForm& w = OpenActive();
    const std::string longTitle(300, 'x');
    Script.InputAnswers.push_back({true, QString::fromStdString(longTitle)});
    Named<QAction>(w, "ActionAddSibling")->trigger();
    EXPECT_EQ(ItemOf(w.CurrentNode())->toolTip(0).toStdString(), longTitle);
}

} // namespace
