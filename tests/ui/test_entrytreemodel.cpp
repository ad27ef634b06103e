// The tree view's item model against Qt's own model checker: every change the data model makes is announced in
// the order views rely on, and the rows always picture the tree.
#include "model/udatamodel.h"
#include "session/udocumentsession.h"
#include "ui/uentrytreemodel.h"
#include "ui/uimages.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QPersistentModelIndex>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Creates the one QApplication the widgets here need, only if none exists yet. argc and argv are
// static because QApplication keeps referring to them for its whole life; the object is never
// deleted and lives until the program ends.
void EnsureApplication() {
    if (QApplication::instance() == nullptr) {
        static int argc = 1;
        static char name[] = "test_entrytreemodel";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

// The titles of the rows in tree order, a level's rows in brackets after their parent.
std::string RowsOf(const QAbstractItemModel& model, const QModelIndex& parent = {}) {
    // Walks the rows depth first with an explicit stack of frames, each holding a parent and the
    // next row to visit. Every row, leaf or not, opens a bracket, and the bracket closes when its
    // frame is popped; the invisible root's own brackets are never written. Example: A with child
    // A1 gives " A[ A1[]]".
    std::string out;
    struct TFrame {
        QModelIndex Parent;
        int Next;
    };
    std::vector<TFrame> stack{{parent, 0}};
    while (!stack.empty()) {
        // Taken again on each pass, because the push_back below may move the vector's frames; the
        // reference is not used after that push.
        TFrame& top = stack.back();
        if (top.Next == model.rowCount(top.Parent)) {
            stack.pop_back();
            if (!stack.empty())
                out += ']';
            continue;
        }
        const QModelIndex row = model.index(top.Next++, 0, top.Parent);
        // A row whose parent() differs from the index it was made from ends the walk. The returned
        // sentence can never equal what EntriesOf builds, so the test's comparison fails and
        // prints it.
        if (row.parent() != top.Parent)
            return "a row whose parent is not the row it lies below";
        out += ' ' + row.data().toString().toStdString();
        out += '[';
        stack.push_back({row, 0});
    }
    return out;
}

// The same picture drawn from the data model's tree.
std::string EntriesOf(const TEntryTreeNode& root) {
    // On each entry, closes the brackets of every open entry at its level or deeper, then opens
    // its own; brackets still open are closed after the walk. With the root's children at level 1,
    // A (1), A1 (2), B (1) gives " A[", " A1[", then "]]" and " B[", then a closing "]": " A[
    // A1[]] B[]", the same shape RowsOf draws.
    std::string out;
    int depth = 0;
    ForEachDescendant(root, [&](const TEntryTreeNode& entry, int level) {
        for (; depth >= level; --depth)
            out += ']';
        out += ' ' + entry.Title + '[';
        depth = level;
    });
    for (; depth > 0; --depth)
        out += ']';
    return out;
}

// Row counts kept only from what the model announces: a change made without its notice leaves them behind.
class TAnnouncedRows {
public:
    // Counts every row's children first, then keeps the counts up to date only from the model's
    // signals. The lambdas capture this and have no context object, so the model must send none of
    // these signals once this object is gone.
    explicit TAnnouncedRows(QAbstractItemModel& model) : FModel(model) {
        Recount();
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { Recount(); });
        // Rows come with what lies below them.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                         [this](const QModelIndex& parent, int first, int last) {
                             // The parent grows by the announced span, for example first 2 and
                             // last 3 add 2. Count then writes the real counts for each new row
                             // and everything below it, since those subtrees arrive without
                             // notices of their own.
                             Add(parent, last - first + 1);
                             for (int row = first; row <= last; ++row)
                                 Count(FModel.index(row, 0, parent));
                         });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved,
                         [this](const QModelIndex& parent, int first, int last) { Add(parent, first - last - 1); });
        QObject::connect(&model, &QAbstractItemModel::rowsMoved,
                         [this](const QModelIndex& from, int first, int last, const QModelIndex& to, int) {
                             Add(from, first - last - 1);
                             Add(to, last - first + 1);
                         });
    }

    // Whether every row's announced child count is its real one.
    [[nodiscard]] bool Agree() const {
        // Visits every row the model reports. A parent never announced counts as having 0 rows, so
        // a row that appeared without notice is caught at its parent, and the walk stops at the
        // first mismatch.
        std::vector<QModelIndex> pending{QModelIndex()};
        while (!pending.empty()) {
            const QModelIndex parent = pending.back();
            pending.pop_back();
            const int rows = FModel.rowCount(parent);
            const auto announced = FCounts.find(Key(parent));
            if (rows != (announced != FCounts.end() ? announced->second : 0))
                return false;
            for (int row = 0; row < rows; ++row)
                pending.push_back(FModel.index(row, 0, parent));
        }
        return true;
    }

private:
    // The invisible root gets key 0 and each row its internalId. The counts only follow an entry
    // if its row keeps the same internal id across moves and no two live rows share one.
    static quintptr Key(const QModelIndex& index) { return index.isValid() ? index.internalId() : 0; }
    void Add(const QModelIndex& parent, int rows) { FCounts[Key(parent)] += rows; }
    void Recount() {
        // A reset may leave keys of entries that are gone, so the map is emptied before the tree
        // is counted again.
        FCounts.clear();
        Count(QModelIndex());
    }
    void Count(const QModelIndex& top) {
        std::vector<QModelIndex> pending{top};
        while (!pending.empty()) {
            const QModelIndex parent = pending.back();
            pending.pop_back();
            // Overwrites any count already kept for this parent with the real one.
            FCounts[Key(parent)] = FModel.rowCount(parent);
            for (int row = 0; row < FModel.rowCount(parent); ++row)
                pending.push_back(FModel.index(row, 0, parent));
        }
    }

    QAbstractItemModel& FModel;
    std::map<quintptr, int> FCounts;
};

class EntryTreeModelTest : public ::testing::Test {
protected:
    // Runs before any fixture is made, so the QApplication exists before the fixture's QTreeView
    // is constructed.
    static void SetUpTestSuite() { EnsureApplication(); }

    void SetUp() override {
        // Starts from the session's new document and renames its first top-level entry to A. It
        // then builds A1 with child A11 under A, and B with child B1 plus C at the top level,
        // where a null parent means the top level.
        TDataModel& model = Session.Model();
        TEntryTreeNode* welcome = model.RootNode()->GetChild(0);
        model.RenameNode(welcome, "A");
        A1 = model.AddNode(welcome, "A1");
        model.AddNode(A1, "A11");
        B = model.AddNode(nullptr, "B");
        B1 = model.AddNode(B, "B1");
        C = model.AddNode(nullptr, "C");
        // Attached last, so the view starts on the complete tree.
        View.setModel(&Rows);
    }

    // The trailing underscore keeps the name apart from the member Rows.
    [[nodiscard]] std::string Rows_() const { return RowsOf(Rows); }
    [[nodiscard]] std::string Entries() { return EntriesOf(*Session.Model().RootNode()); }

    // The members are built in the order declared: the session, then the item model on it, then
    // the checker on the item model, then the view; they are destroyed in reverse. The second text
    // names the document's first entry, as " Welcome[]" after Session.New shows.
    TDocumentSession Session{TModelTexts{"root", "Welcome", ""}};
    TEntryTreeModel Rows{Session};
    // Aborts the test program on the first broken rule of Qt's item models.
    QAbstractItemModelTester Checker{&Rows, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QTreeView View;
    TEntryTreeNode* A1 = nullptr;
    TEntryTreeNode* B = nullptr;
    TEntryTreeNode* B1 = nullptr;
    TEntryTreeNode* C = nullptr;
};

TEST_F(EntryTreeModelTest, EveryEditOfTheTreeIsFollowedRowForRow) {
    TDataModel& model = Session.Model();
    // The edits run in this order on one tree, each on what the ones before left, so entries such
    // as A1 and C are where earlier edits moved them.
    const std::pair<const char*, std::function<void()>> edits[] = {
        {"add at the top level", [&] { model.AddNode(nullptr, "D"); }},
        {"add below a leaf", [&] { model.AddNode(C, "C1"); }},
        {"rename", [&] { model.RenameNode(B1, "B1 renamed"); }},
        {"move up", [&] { model.MoveUp(C); }},
        {"move down", [&] { model.MoveDown(model.RootNode()->GetChild(0)); }},
        {"move out of the parent", [&] { model.MoveOutOfParent(A1); }},
        {"move into the previous sibling", [&] { model.MoveIntoPreviousSibling(A1); }},
        {"move into another branch", [&] { model.MoveInto(B1, C, 0); }},
        {"move beside, after", [&] { model.MoveBeside(B, C, true); }},
        {"move to where it is", [&] { model.MoveInto(B, model.RootNode()); }},
        {"delete a subtree", [&] { model.DeleteNode(C); }},
        {"adopt a staging tree",
         [&] {
             // A local tree that ends with the lambda; only its children are handed to B.
             TEntryTreeNode staging("staging");
             staging.AddNewChild("X")->AddNewChild("X1");
             staging.AddNewChild("Y");
             model.AdoptChildren(B, staging);
         }},
        {"replace the tree",
         [&] {
             auto root = std::make_unique<TEntryTreeNode>("root");
             root->AddNewChild("new")->AddNewChild("new1");
             model.ReplaceRoot(std::move(root));
         }},
        {"take the tree", [&] { (void)model.TakeRoot(); }},
    };
    // Built after the fixture's tree, so its first count already includes every entry.
    const TAnnouncedRows announced(Rows);
    for (const auto& [name, edit] : edits) {
        // Expanding every row before each edit makes the view fetch and hold rows at all levels,
        // so the changes reach a view with deep rows open.
        View.expandAll();
        edit();
        EXPECT_EQ(Rows_(), Entries()) << name;
        EXPECT_TRUE(announced.Agree()) << name;
    }
}

TEST_F(EntryTreeModelTest, AKeptRowFollowsItsEntryAndAFreedOneFindsNothing) {
    // Kept across the move: it must stay valid and now lie below C.
    const QPersistentModelIndex b1 = Rows.IndexOf(B1);
    Session.Model().MoveInto(B1, C);
    ASSERT_TRUE(b1.isValid());
    EXPECT_EQ(Rows.EntryOf(b1), B1);
    EXPECT_EQ(b1.parent(), Rows.IndexOf(C));

    // Taken after the move, so it points at B1 in its new place; the deletion below frees B1
    // together with C.
    const QModelIndex plain = Rows.IndexOf(B1);
    Session.Model().DeleteNode(C);
    EXPECT_FALSE(b1.isValid());
    EXPECT_EQ(Rows.EntryOf(plain), nullptr) << "a row kept past its entry's end names a freed entry";
}

TEST_F(EntryTreeModelTest, ANewDocumentResetsTheRows) {
    // An index from the old document: after Session.New it must name no entry.
    const QModelIndex b = Rows.IndexOf(B);
    Session.New();
    EXPECT_EQ(Rows_(), " Welcome[]");
    EXPECT_EQ(Rows.EntryOf(b), nullptr);
}

// Collapsed with children, expanded, without children.
TEST_F(EntryTreeModelTest, ImagesFollowChildrenAndExpansion) {
    // The model asks the view whether a row is expanded, so the folder image depends on the view's
    // state.
    Rows.SetExpansionSource([this](const QModelIndex& index) { return View.isExpanded(index); });
    const QModelIndex b = Rows.IndexOf(B);
    EXPECT_EQ(b.data(TEntryTreeModel::ImageIndexRole).toInt(), ImgFolderCollapsed);
    View.setExpanded(b, true);
    EXPECT_EQ(b.data(TEntryTreeModel::ImageIndexRole).toInt(), ImgFolderExpanded);
    EXPECT_EQ(Rows.IndexOf(C).data(TEntryTreeModel::ImageIndexRole).toInt(), ImgLeaf);
    // B loses its only child and becomes a leaf; C gains one while the view has not expanded it,
    // so it shows collapsed.
    Session.Model().MoveInto(B1, C);
    EXPECT_EQ(b.data(TEntryTreeModel::ImageIndexRole).toInt(), ImgLeaf);
    EXPECT_EQ(Rows.IndexOf(C).data(TEntryTreeModel::ImageIndexRole).toInt(), ImgFolderCollapsed);
}

} // namespace
