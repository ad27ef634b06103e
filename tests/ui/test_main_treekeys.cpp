// Keys of the tree and dropping between rows, through the real window.
#include "mainwindowfixture.h"

#include "editor/usourceeditor.h"

#include "windowparts.h"
#include <Qsci/qscicommandset.h>

#include <QApplication>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QStandardItemModel>
#include <QTest>

#include <mutex>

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
    // The renamed entry stays selected and shown, under its new caption.
    ASSERT_NE(w.CurrentNode(), nullptr);
    EXPECT_EQ(w.CurrentNode()->Title, "Renamed");
    EXPECT_EQ(ItemOf(w.CurrentNode()).data().toString(), QStringLiteral("Renamed"));
    EXPECT_TRUE(Named<TSourceEditor>(w, "FEditor")->isEnabled());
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
    EXPECT_EQ(Script.Messages.back().Text, QString::fromStdString(TranslateFmt("dialog.deletenode.named", {"D"})));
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

// Node > Move Left and Move Right show the tree's keys; the keys move entries from the tree only, while in the
// editor they go on selecting words, and the menu commands move the selected entry wherever the focus is.
TEST_F(TreeKeys, MoveLeftAndRightAreInTheNodeMenuWithTheTreesKeys) {
    TMainForm& w = OpenActive();
    auto* left = Named<QAction>(w, "ActionMoveLeft");
    auto* right = Named<QAction>(w, "ActionMoveRight");
    EXPECT_TRUE(Named<QMenu>(w, "MenuNode")->actions().contains(left));
    EXPECT_TRUE(Named<QMenu>(w, "MenuNode")->actions().contains(right));
    EXPECT_EQ(left->text(), Text("menu.node.moveleft"));
    EXPECT_EQ(right->text(), Text("menu.node.moveright"));
    EXPECT_EQ(left->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Left));
    EXPECT_EQ(right->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Right));

    // From the tree: the key moves B into Welcome and out again, the tree keeping the focus.
    w.SelectEntry(Root()->GetChild(1), false);
    Named<TEntryTreeWidget>(w, "FTreeView")->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TopTitles(), "Welcome(1) C ");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TopTitles(), "Welcome B C ");

    // In the editor the same key selects a word and moves nothing.
    auto* editor = Named<TSourceEditor>(w, "FEditor");
    w.SelectEntry(Root()->GetChild(2), true);
    ASSERT_EQ(QApplication::focusWidget(), editor);
    editor->setText(QStringLiteral("one two"));
    editor->setCursorPosition(0, 0);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(TopTitles(), "Welcome B C ");
    EXPECT_FALSE(editor->selectedText().isEmpty());

    // The menu command acts on the selected entry even from the editor.
    right->trigger();
    EXPECT_EQ(TopTitles(), "Welcome B(1) ");
    left->trigger();
    EXPECT_EQ(TopTitles(), "Welcome B C ");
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
    QStandardItemModel rows;
    rows.appendRow(new QStandardItem(QStringLiteral("first")));
    rows.appendRow(new QStandardItem(QStringLiteral("second")));
    tree.setModel(&rows);
    const QModelIndex first = rows.index(0, 0);
    tree.resize(300, 200);
    tree.show();
    std::vector<std::pair<QModelIndex, int>> drops; // -1 onto, 0 before, 1 after
    tree.OnDragDrop = [&](const QModelIndex& target) { drops.emplace_back(target, -1); };
    tree.OnDropBeside = [&](const QModelIndex& target, bool after) { drops.emplace_back(target, after ? 1 : 0); };
    const QRect row = tree.visualRect(first);
    QMimeData data;
    for (const int y : {row.top(), row.center().y(), row.bottom()}) {
        QDropEvent drop(QPointF(row.center().x(), y), Qt::MoveAction, &data, Qt::LeftButton, {});
        tree.dropEvent(&drop);
    }
    EXPECT_EQ(drops, (std::vector<std::pair<QModelIndex, int>>{{first, 0}, {first, -1}, {first, 1}}));
}

TEST_F(TreeKeys, TooltipsShowWholeTitles) {
    TMainForm& w = OpenActive();
    const std::string longTitle(300, 'x');
    Script.InputAnswers.push_back({true, QString::fromStdString(longTitle)});
    Named<QAction>(w, "ActionAddSibling")->trigger();
    EXPECT_EQ(ItemOf(w.CurrentNode()).data(Qt::ToolTipRole).toString().toStdString(), longTitle);
}

// Collects what Qt reports while it lives, and hands the reports on as before.
class TMessageLog {
public:
    TMessageLog() {
        Messages.clear();
        Previous = qInstallMessageHandler(&Collect);
    }
    ~TMessageLog() { qInstallMessageHandler(Previous); }
    TMessageLog(const TMessageLog&) = delete;
    TMessageLog& operator=(const TMessageLog&) = delete;

    [[nodiscard]] static QStringList Containing(const QString& part) {
        const std::lock_guard<std::mutex> lock(Guard);
        return Messages.filter(part);
    }

private:
    static void Collect(QtMsgType type, const QMessageLogContext& context, const QString& message) {
        {
            const std::lock_guard<std::mutex> lock(Guard);
            Messages << message;
        }
        if (Previous != nullptr)
            Previous(type, context, message);
    }

    static inline std::mutex Guard;
    static inline QStringList Messages;
    static inline QtMessageHandler Previous = nullptr;
};

// The view writes the data of the dragged items into the drag: what an item holds must be writable.
TEST_F(TreeKeys, DraggingAnItemWithTheMouseWritesItsDataWithoutComplaint) {
    TMainForm& w = OpenActive();
    const TMessageLog log;
    QWidget* viewport = Named<TEntryTreeWidget>(w, "FTreeView")->viewport();
    const QPoint from = Named<TEntryTreeWidget>(w, "FTreeView")->visualRect(ItemOf(Root()->GetChild(0))).center();
    const QPoint onto = Named<TEntryTreeWidget>(w, "FTreeView")->visualRect(ItemOf(Root()->GetChild(2))).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    // Moves with the button held (which QTest's own moves do not say) until the drag starts; the view makes its
    // drag object as its child.
    const auto dragging = [&w] { return !Named<TEntryTreeWidget>(w, "FTreeView")->findChildren<QDrag*>().isEmpty(); };
    for (int step = 1; step <= 4 && !dragging(); ++step) {
        const QPoint at = from + (onto - from) * step / 4;
        QMouseEvent move(QEvent::MouseMove, at, viewport->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
    }
    // The offscreen platform ends the drag at once and drops nothing: the drop comes as the view hands it on.
    EXPECT_TRUE(dragging());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, from);
    w.TreeDragDrop(ItemOf(Root()->GetChild(2)));
    EXPECT_EQ(TopTitles(), "B C(1) ");
    EXPECT_EQ(TMessageLog::Containing(QStringLiteral("unable to save")), QStringList());
}

// Rows name entries by id, not by pointer: a row kept from before its entry was freed finds nothing, and the
// view follows a change the data model makes without the window's commands.
TEST_F(TreeKeys, RowsOfFreedEntriesFindNothing) {
    TMainForm& w = OpenActive();
    TEntryTreeNode* b = Root()->GetChild(1);
    w.SelectEntry(b, false);
    const QModelIndex item = ItemOf(b);
    ASSERT_EQ(w.CurrentNode(), b);
    w.Model().DeleteNode(b);
    EXPECT_EQ(Named<TEntryTreeWidget>(w, "FTreeView")->EntryOf(item), nullptr);
    EXPECT_EQ(TopLevelCount(Named<TEntryTreeWidget>(w, "FTreeView")), 2);
    // Whatever the view selects now, the editor shows that entry and the typed text goes to it.
    const TEntryTreeNode* shown = w.CurrentNode();
    QTest::keyClicks(Named<TSourceEditor>(w, "FEditor"), QStringLiteral("typed"));
    EXPECT_EQ(TopTitles(), "Welcome C ");
    if (shown != nullptr)
        EXPECT_EQ(Named<TSourceEditor>(w, "FEditor")->text().toStdString(), shown->Content);
    else
        EXPECT_EQ(Root()->GetChild(1)->Content, "") << "the text typed went to no entry";

    const QModelIndex first = TopLevel(Named<TEntryTreeWidget>(w, "FTreeView"), 0);
    ASSERT_NE(Named<TEntryTreeWidget>(w, "FTreeView")->EntryOf(first), nullptr);
    w.Model().ReplaceRoot(std::make_unique<TEntryTreeNode>("another tree"));
    EXPECT_EQ(Named<TEntryTreeWidget>(w, "FTreeView")->EntryOf(first), nullptr);
}

// The keys of window commands reach the window from wherever the focus is, the editor included, which binds many
// Ctrl keys to commands of its own.
TEST_F(TreeKeys, WindowKeysSentToTheFocusedEditorRunTheWindowsCommands) {
    TMainForm& w = OpenActive();
    auto* editor = Named<TSourceEditor>(w, "FEditor");
    w.SelectEntry(Root()->GetChild(1), true);
    ASSERT_TRUE(editor->hasFocus());
    editor->setText(QStringLiteral("first line\nsecond line"));

    // Ctrl+Down moves the entry, and the focus stays in the editor for the next key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(TopTitles(), "Welcome C B ");
    EXPECT_TRUE(editor->hasFocus()) << "a move keeps the focus where it was";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(TopTitles(), "Welcome B C ");
    EXPECT_TRUE(editor->hasFocus());

    // Ctrl+L locks; the editor's own Ctrl+L would have cut the line.
    Script.NewPasswordAnswers.push_back({true, "pw"});
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_L, Qt::ControlModifier);
    EXPECT_TRUE(w.IsLocked());
}

TEST_F(TreeKeys, CtrlQInTheEditorQuits) {
    TMainForm& w = OpenActive();
    w.SelectEntry(Root()->GetChild(1), true);
    ASSERT_TRUE(Named<TSourceEditor>(w, "FEditor")->hasFocus());
    // An untitled, changed document asks about its changes on the way out.
    Script.MessageAnswers.push_back(TMsgAnswer::No);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(w.isVisible());
    EXPECT_TRUE(Named<QAction>(w, "ActionExit")->shortcut().isEmpty()) << "the menu shows Exit without a key";
}

TEST_F(TreeKeys, NoWindowKeyIsAlsoBoundInTheEditor) {
    TMainForm& w = Open();
    auto* editor = Named<TSourceEditor>(w, "FEditor");
    const QStringList editing = {"ActionCut",       "ActionCopy",   "ActionPaste",   "ActionUndo",     "ActionRedo",
                                 "ActionSelectAll", "ActionZoomIn", "ActionZoomOut", "ActionZoomReset"};
    for (QAction* action : w.findChildren<QAction*>()) {
        // A key of one widget (the tree's Ctrl+Shift+arrows) is not the window's: the editor keeps its own.
        if (editing.contains(action->objectName()) || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        for (const QKeySequence& keys : action->shortcuts()) {
            if (keys.isEmpty())
                continue;
            EXPECT_EQ(editor->standardCommands()->boundTo(keys[0].toCombined()), nullptr)
                << action->objectName().toStdString() << " " << keys.toString().toStdString();
        }
    }
}

} // namespace
