/*
 * Tests the model's tree: building and clearing it, editing entries, and moving them among
 * siblings, into parents and beside others within kMaxEntryDepth. Entries are found by path of
 * titles, by index path and by id, and counted. The DataModel and FindEntry fixtures load the
 * catalogue from the source tree. TMoveFixture and TTreeWithIds rebuild a small known tree for
 * each test. Shape and Found turn a tree, or a round of id look-ups, into short strings to
 * compare. The id cases check that the model's index follows entries taken out, moved, put back or
 * freed.
 */
#include "model/udatamodel.h"
#include "modeltestsupport.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace {

using DataModel = TCatalogueTest;

TEST_F(DataModel, NewModelHoldsRootAndTheDefaultEntry) {
    const TDataModel model{TestModelTexts()};
    ASSERT_NE(model.RootNode(), nullptr);
    EXPECT_EQ(model.RootNode()->Title, Translate("tree.rootnode"));
    // "Root" pins the English catalogue from the source tree, beyond the title merely matching
    // Translate.
    EXPECT_EQ(model.RootNode()->Title, "Root");
    EXPECT_EQ(model.RootNode()->Content, "");
    EXPECT_EQ(model.RootNode()->Parent, nullptr);
    EXPECT_EQ(model.Password().View(), "");
    ASSERT_EQ(model.RootNode()->ChildCount(), 1);
    const TEntryTreeNode* entry = model.RootNode()->GetChild(0);
    EXPECT_EQ(entry->Title, Translate("tree.defaultnode"));
    EXPECT_EQ(entry->Content, Translate("tree.defaultcontent"));
    EXPECT_EQ(entry->ChildCount(), 0);
}

// Root title "R" survives InitTree, and ClearTree even after a rename. A loaded file takes its
// root title from the loading model ("Wurzel"), not from the file.
TEST_F(DataModel, TitlesEntriesWithTheTextsItIsMadeWith) {
    TDataModel model{{"R", "T", "C"}};
    EXPECT_EQ(model.RootNode()->Title, "R");
    EXPECT_EQ(DumpChildren(*model.RootNode()), "[T|C]");
    model.InitTree();
    EXPECT_EQ(model.RootNode()->Title, "R");
    model.RootNode()->Title = "changed";
    model.ClearTree();
    EXPECT_EQ(model.RootNode()->Title, "R");
    model.SetPassword("pw");
    // ClearTree removed the default entry, so the saved file holds only "saved", with empty text.
    model.AddNode(nullptr, "saved");
    const std::string path = ::testing::TempDir() + "/titles.lockleaf";
    model.SaveToFile(path);
    TDataModel read{{"Wurzel", "", ""}};
    read.SetPassword("pw");
    read.LoadFromFile(path);
    EXPECT_EQ(read.RootNode()->Title, "Wurzel");
    EXPECT_EQ(DumpChildren(*read.RootNode()), "[saved|]");
    std::remove(path.c_str());
}

// ClearTree and InitTree both leave an empty root; only InitTree also empties the password.
TEST_F(DataModel, ClearTreeKeepsThePassword) {
    TDataModel model{TestModelTexts()};
    model.SetPassword("secret");
    model.AddNode(nullptr, "second");
    model.ClearTree();
    EXPECT_EQ(model.RootNode()->ChildCount(), 0);
    EXPECT_EQ(model.RootNode()->Title, Translate("tree.rootnode"));
    EXPECT_EQ(model.Password().View(), "secret");
}

TEST_F(DataModel, InitTreeEmptiesThePassword) {
    TDataModel model{TestModelTexts()};
    model.SetPassword("secret");
    model.InitTree();
    EXPECT_EQ(model.RootNode()->ChildCount(), 0);
    EXPECT_EQ(model.Password().View(), "");
}

TEST_F(DataModel, AddNodeAppendsToTheParentOrToTheRoot) {
    TDataModel model{TestModelTexts()};
    TEntryTreeNode* top = model.AddNode(nullptr, "top");
    TEntryTreeNode* child = model.AddNode(top, "child");
    // top->Parent is the root, so passing it appends like nullptr. The expected indexes are 1 and
    // 2 because the default entry holds index 0.
    TEntryTreeNode* sibling = model.AddNode(top->Parent, "sibling");
    EXPECT_EQ(model.RootNode()->ChildCount(), 3);
    EXPECT_EQ(model.RootNode()->GetChild(1), top);
    EXPECT_EQ(model.RootNode()->GetChild(2), sibling);
    EXPECT_EQ(top->GetChild(0), child);
    EXPECT_EQ(child->Parent, top);
    EXPECT_EQ(child->Title, "child");
    EXPECT_EQ(child->Content, "");
}

TEST_F(DataModel, DeleteNodeRemovesTheSubtree) {
    TDataModel model{TestModelTexts()};
    TEntryTreeNode* top = model.AddNode(nullptr, "top");
    model.AddNode(model.AddNode(top, "child"), "grandchild");
    model.DeleteNode(top);
    EXPECT_EQ(DumpChildren(*model.RootNode()),
              "[" + Translate("tree.defaultnode") + "|" + Translate("tree.defaultcontent") + "]");
}

// No entry, the root itself and an entry outside the tree are each ignored, and the root stays the
// same object.
TEST_F(DataModel, DeleteNodeIgnoresNoneTheRootAndDetachedEntries) {
    TDataModel model{TestModelTexts()};
    const std::string before = DumpChildren(*model.RootNode());
    TEntryTreeNode* root = model.RootNode();
    TEntryTreeNode detached("loose");
    model.DeleteNode(nullptr);
    model.DeleteNode(root);
    model.DeleteNode(&detached);
    EXPECT_EQ(model.RootNode(), root);
    EXPECT_EQ(DumpChildren(*model.RootNode()), before);
}

TEST_F(DataModel, RenameAndSetContentChangeOnlyTheirField) {
    TDataModel model{TestModelTexts()};
    TEntryTreeNode* entry = model.RootNode()->GetChild(0);
    model.RenameNode(entry, "Renamed");
    model.SetNodeContent(entry, "Text\nwith two lines");
    EXPECT_EQ(entry->Title, "Renamed");
    EXPECT_EQ(entry->Content, "Text\nwith two lines");
    EXPECT_EQ(model.RootNode()->ChildCount(), 1);
}

} // namespace

namespace {
// "A(A1 A2) B C": the titles in tree order with their children in brackets.
std::string Shape(const TEntryTreeNode& node) {
    // Children are separated by single spaces. A child's own children follow its title in
    // parentheses, and childless entries get no brackets.
    std::string out;
    for (const auto& child : node.Children) {
        out += (out.empty() ? "" : " ") + child->Title;
        if (!child->Children.empty())
            out += "(" + Shape(*child) + ")";
    }
    return out;
}

struct TMoveFixture : TCatalogueTest {
    TDataModel Model{TestModelTexts()};
    TEntryTreeNode *A, *A1, *A2, *B, *C;
    // Clearing first drops the default entry, so every test starts from "A(A1 A2) B C" with the
    // fields pointing at those entries.
    void SetUp() override {
        Model.ClearTree();
        A = Model.AddNode(nullptr, "A");
        A1 = Model.AddNode(A, "A1");
        A2 = Model.AddNode(A, "A2");
        B = Model.AddNode(nullptr, "B");
        C = Model.AddNode(nullptr, "C");
    }
};

TEST_F(TMoveFixture, MovesOutInAndBeside) {
    // B's parent is the root, so it cannot move up. A1 lands right after its old parent A. A has
    // no previous sibling, and B becomes the last child of A1. MoveBeside with false puts C before
    // A2, and with true after it.
    EXPECT_FALSE(Model.MoveOutOfParent(B));
    EXPECT_TRUE(Model.MoveOutOfParent(A1));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(A2) A1 B C");
    EXPECT_FALSE(Model.MoveIntoPreviousSibling(A));
    EXPECT_TRUE(Model.MoveIntoPreviousSibling(B));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(A2) A1(B) C");
    EXPECT_TRUE(Model.MoveBeside(C, A2, false));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(C A2) A1(B)");
    EXPECT_TRUE(Model.MoveBeside(C, A2, true));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(A2 C) A1(B)");
    // Beside A2 would put A inside its own subtree.
    EXPECT_FALSE(Model.MoveBeside(A, A2, true)) << "not into its own subtree";
    EXPECT_FALSE(Model.MoveBeside(A, A, true));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(A2 C) A1(B)");
}

TEST_F(TMoveFixture, MovesStopAtTheDepthLimit) {
    // B is at depth 1 and the loop adds kMaxEntryDepth - 1 levels, so deep sits exactly at the
    // limit. Beside it a leaf fits, but A's children would land one level past it.
    TEntryTreeNode* deep = B;
    for (int depth = 1; depth < kMaxEntryDepth; ++depth)
        deep = Model.AddNode(deep, "d");
    ASSERT_EQ(deep->Depth(), kMaxEntryDepth);
    // Beside the deepest entry a leaf just fits; A with its children would pass the limit.
    EXPECT_FALSE(Model.MoveBeside(A, deep, true));
    EXPECT_TRUE(Model.MoveBeside(C, deep, true));
    EXPECT_EQ(C->Depth(), kMaxEntryDepth);
    // Nothing goes below an entry at the limit.
    EXPECT_FALSE(Model.MoveIntoPreviousSibling(C));
    // SubtreeHeight counts the root as well, so minus one gives the depth of the deepest entry.
    EXPECT_EQ(Model.RootNode()->SubtreeHeight() - 1, kMaxEntryDepth);
    // Nor into a parent at the limit; the drop keeps the moved entry where it was.
    EXPECT_FALSE(Model.MoveInto(A, deep));
    EXPECT_EQ(A->Parent, Model.RootNode());
}

TEST_F(TMoveFixture, MovesUpAndDownAmongSiblingsOnly) {
    // Each row: the move, on which entry, whether it moves, the tree afterwards (the moves add up).
    struct TRow {
        // Member pointers let the table name a model method and a fixture field before SetUp has
        // made the entries.
        bool (TDataModel::*Move)(TEntryTreeNode*);
        TEntryTreeNode* TMoveFixture::*Entry;
        bool Moved;
        const char* Shape;
    };
    const TRow rows[] = {
        {&TDataModel::MoveUp, &TMoveFixture::A, false, "A(A1 A2) B C"},
        {&TDataModel::MoveDown, &TMoveFixture::C, false, "A(A1 A2) B C"},
        {&TDataModel::MoveUp, &TMoveFixture::C, true, "A(A1 A2) C B"},
        {&TDataModel::MoveDown, &TMoveFixture::A, true, "C A(A1 A2) B"},
        {&TDataModel::MoveDown, &TMoveFixture::A1, true, "C A(A2 A1) B"},
        {&TDataModel::MoveDown, &TMoveFixture::A1, false, "C A(A2 A1) B"},
    };
    for (const TRow& row : rows) {
        EXPECT_EQ((Model.*row.Move)(this->*row.Entry), row.Moved) << row.Shape;
        EXPECT_EQ(Shape(*Model.RootNode()), row.Shape);
    }
    EXPECT_FALSE(Model.MoveUp(nullptr));
    EXPECT_FALSE(Model.MoveDown(Model.RootNode()));
}

TEST_F(TMoveFixture, MovesIntoAParentAtAnIndexButNotIntoItsOwnSubtree) {
    // The index is a position among A's children. With none given, C is appended. Because the
    // index counts after C has left, A has two other children, so 3 is past the end.
    EXPECT_TRUE(Model.MoveInto(C, A, 1));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(A1 C A2) B");
    EXPECT_TRUE(Model.MoveInto(C, A));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(A1 A2 C) B");
    EXPECT_TRUE(Model.MoveInto(C, A, 0)) << "the index counts once C has left its place";
    EXPECT_EQ(Shape(*Model.RootNode()), "A(C A1 A2) B");
    EXPECT_TRUE(Model.MoveInto(B, A1));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(C A1(B) A2)");
    EXPECT_FALSE(Model.MoveInto(A, A)) << "onto itself";
    EXPECT_FALSE(Model.MoveInto(A, A1)) << "below its own child";
    EXPECT_FALSE(Model.MoveInto(C, A, 3)) << "past the end";
    EXPECT_FALSE(Model.MoveInto(C, A, -2));
    EXPECT_FALSE(Model.MoveInto(nullptr, A));
    EXPECT_FALSE(Model.MoveInto(C, nullptr));
    EXPECT_EQ(Shape(*Model.RootNode()), "A(C A1(B) A2)");
}

// Titles are joined with " > ". With C renamed "A > A1", the path "A > A1" still gives the real
// A1. After A becomes "X", the only match is C, whose title holds the separator.
TEST_F(TMoveFixture, FindsEntriesByTheirPathOfTitles) {
    Model.RenameNode(C, "A > A1");
    const std::pair<const char*, TEntryTreeNode * TMoveFixture::*> rows[] = {
        {"A", &TMoveFixture::A},
        {"A > A2", &TMoveFixture::A2},
        {"A > A1", &TMoveFixture::A1},
        {"B", &TMoveFixture::B},
    };
    for (const auto& [path, entry] : rows)
        EXPECT_EQ(Model.FindEntryByPath(path), this->*entry) << path;
    Model.RenameNode(A, "X");
    EXPECT_EQ(Model.FindEntryByPath("A > A1"), C) << "a title holding the separator";
    for (const char* missing : {"", "A1", "X > A3", "X >", "X > A1 > "})
        EXPECT_EQ(Model.FindEntryByPath(missing), nullptr) << missing;
}

TEST_F(TMoveFixture, FindsTheEntryOfAnIndexPathBack) {
    // One child index per level from the top, and empty for the root. EntryAtIndexPath gives null
    // for the empty path, for an index out of range or negative, and for a step below a childless
    // entry.
    EXPECT_EQ(A2->IndexPath(), (std::vector<int>{0, 1}));
    EXPECT_EQ(C->IndexPath(), std::vector<int>{2});
    EXPECT_TRUE(Model.RootNode()->IndexPath().empty());
    for (TEntryTreeNode* entry : {A, A1, A2, B, C})
        EXPECT_EQ(Model.RootNode()->EntryAtIndexPath(entry->IndexPath()), entry) << entry->Title;
    const std::vector<std::vector<int>> gone = {{}, {3}, {-1}, {0, 2}, {1, 0}};
    for (const std::vector<int>& path : gone)
        EXPECT_EQ(Model.RootNode()->EntryAtIndexPath(path), nullptr);
}

TEST_F(TMoveFixture, SetPasswordReplacesTheOneTheSaveUses) {
    Model.SetPassword("first");
    Model.SetPassword("second");
    EXPECT_EQ(Model.Password().View(), "second");
}
// ---- finding entries by id ----------------------------------------------------------------------------------

TEST(EntryIds, AreNeverGivenTwiceAlsoAfterTheEntryIsFreed) {
    // Each new entry and each clone gets a fresh id, never kNoEntryId, even when freed memory is
    // reused.
    std::set<TEntryId> seen;
    for (int round = 0; round < 100; ++round) {
        // Made and freed in turn, the entries mostly reuse one address; their ids stay apart.
        const auto entry = std::make_unique<TEntryTreeNode>("x");
        EXPECT_NE(entry->Id(), kNoEntryId);
        EXPECT_TRUE(seen.insert(entry->Id()).second);
        EXPECT_NE(entry->CloneSubtree()->Id(), entry->Id()) << "a copy is another entry";
    }
}

// The tree "A(A1(A11)) B" and ways in which entries leave it, stay in it or come into it after the ids were
// looked up once (which makes the model's index).
struct TTreeWithIds {
    // Clearing drops the default entry. The ids are kept up front, so Found can look them up after
    // entries are freed without touching the freed pointers.
    TTreeWithIds() {
        Model.ClearTree();
        A = Model.AddNode(nullptr, "A");
        A1 = Model.AddNode(A, "A1");
        A11 = Model.AddNode(A1, "A11");
        B = Model.AddNode(nullptr, "B");
        Ids = {A->Id(), A1->Id(), A11->Id(), B->Id()};
    }

    // Which of A, A1, A11, B the model finds by id, as "A A1 A11 B" with "-" for one it does not find; for
    // the ones found, they must be the very entries.
    std::string Found() {
        const std::vector<TEntryTreeNode*> entries{A, A1, A11, B};
        const std::vector<std::string> names{"A", "A1", "A11", "B"};
        std::string out;
        for (std::size_t i = 0; i < Ids.size(); ++i) {
            TEntryTreeNode* found = Model.FindEntry(Ids[i]);
            if (found != nullptr) {
                EXPECT_EQ(found, entries[i]) << names[i];
            }
            out += (out.empty() ? "" : " ") + (found != nullptr ? names[i] : std::string("-"));
        }
        return out;
    }

    TDataModel Model{TestModelTexts()};
    TEntryTreeNode* A = nullptr;
    TEntryTreeNode* A1 = nullptr;
    TEntryTreeNode* A11 = nullptr;
    TEntryTreeNode* B = nullptr;
    std::vector<TEntryId> Ids;
    // Freed together with the fixture, so entries taken out by RemoveChild alone are released.
    std::unique_ptr<TEntryTreeNode> Detached; // owns what a change takes out of the tree without freeing it
};

using FindEntry = TCatalogueTest;

TEST_F(FindEntry, FindsWhatIsInTheTreeAndNothingElse) {
    struct TCase {
        const char* Change;
        std::function<void(TTreeWithIds&)> Apply;
        const char* Found;
    };
    // Calls made directly on entries are followed too, so adding B below A11 keeps everything
    // found. An entry taken out is not found while it is out, and is found again once it is back.
    // Any new root, even a copy, drops all four, since copies carry new ids.
    const std::vector<TCase> cases = {
        {"nothing", [](TTreeWithIds&) {}, "A A1 A11 B"},
        {"delete A1 and with it A11", [](TTreeWithIds& f) { f.Model.DeleteNode(f.A1); }, "A - - B"},
        {"move A1 below B and B below A11",
         [](TTreeWithIds& f) {
             EXPECT_TRUE(f.Model.MoveBeside(f.A1, f.B, true));
             f.A11->AddChild(f.B);
         },
         "A A1 A11 B"},
        {"take A1 out without freeing it",
         [](TTreeWithIds& f) {
             f.A->RemoveChild(f.A1);
             f.Detached.reset(f.A1);
         },
         "A - - B"},
        {"take A1 out, then put it back below B",
         [](TTreeWithIds& f) {
             f.A->RemoveChild(f.A1);
             EXPECT_EQ(f.Model.FindEntry(f.A1->Id()), nullptr);
             f.B->AddChild(f.A1);
         },
         "A A1 A11 B"},
        {"clear the tree", [](TTreeWithIds& f) { f.Model.ClearTree(); }, "- - - -"},
        // As opening, reloading and merging do.
        {"replace the tree by a copy", [](TTreeWithIds& f) { f.Model.ReplaceRoot(f.Model.RootNode()->CloneSubtree()); },
         "- - - -"},
        {"hand the tree over to another owner",
         [](TTreeWithIds& f) {
             f.Detached = f.Model.TakeRoot();
             f.Model.ReplaceRoot(std::make_unique<TEntryTreeNode>("other root"));
         },
         "- - - -"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Change);
        TTreeWithIds f;
        ASSERT_EQ(f.Found(), "A A1 A11 B");
        c.Apply(f);
        EXPECT_EQ(f.Found(), c.Found);
        EXPECT_EQ(f.Model.FindEntry(kNoEntryId), nullptr);
        // Neither the root's id nor kNoEntryId is ever found.
        EXPECT_EQ(f.Model.FindEntry(f.Model.RootNode()->Id()), nullptr) << "the root entry is no entry of the document";
    }
}

TEST_F(FindEntry, FindsEntriesMadeBeforeTheLookUpAndPutInAfterIt) {
    TTreeWithIds t;
    // An import makes its entries first and adds them once the user has said where.
    auto imported = std::make_unique<TEntryTreeNode>("imported");
    // A clone has its own id and sits below imported before the tree knows either one. Once the
    // subtree is added under B, both are found, so the index takes in whole added subtrees.
    TEntryTreeNode* below = imported->CloneSubtree().release();
    imported->AddChild(below);
    EXPECT_EQ(t.Model.FindEntry(imported->Id()), nullptr);
    TEntryTreeNode* entry = imported.release();
    t.B->AddChild(entry);
    EXPECT_EQ(t.Model.FindEntry(entry->Id()), entry);
    EXPECT_EQ(t.Model.FindEntry(below->Id()), below);
}

TEST_F(FindEntry, AnEntryMadeWhereAFreedOneLayIsFoundByItsOwnIdOnly) {
    TTreeWithIds t;
    // The first look-up builds the index before A11 is freed. The new entry may reuse A11's
    // memory, yet A11's old id must find nothing.
    ASSERT_EQ(t.Found(), "A A1 A11 B");
    t.Model.DeleteNode(t.A11);
    // Allocators mostly hand the freed place out again at once.
    const TEntryTreeNode* added = t.Model.AddNode(t.B, "new");
    EXPECT_EQ(t.Found(), "A A1 - B");
    EXPECT_EQ(t.Model.FindEntry(added->Id()), added);
}

TEST_F(DataModel, AdoptChildrenGraftsAnotherTreeWithinTheDepthLimit) {
    TDataModel model{TestModelTexts()};
    TEntryTreeNode* target = model.RootNode()->GetChild(0);
    TEntryTreeNode staging("staging");
    TEntryTreeNode* first = staging.AddNewChild("one");
    first->AddNewChild("below");
    staging.AddNewChild("two");
    // Moves all of staging's children, in order, below target, and returns the first one moved.
    // Once staging is empty nothing moves, so the null target then also yields null.
    EXPECT_EQ(model.AdoptChildren(target, staging), first);
    EXPECT_EQ(DumpChildren(*target), "[one|[below|]][two|]");
    EXPECT_TRUE(staging.Children.empty());
    EXPECT_EQ(model.AdoptChildren(nullptr, staging), nullptr);

    // A chain that would pass the limit below the target moves nothing.
    TEntryTreeNode deep("deep");
    TEntryTreeNode* tip = &deep;
    // The chain puts kMaxEntryDepth levels below deep. Under target, at depth 1, its tip would be
    // one level past the limit, so the call throws and deep keeps its child. Under the root, which
    // a null target stands for, the tip ends exactly at the limit.
    for (int level = 0; level < kMaxEntryDepth; ++level)
        tip = tip->AddNewChild("level");
    EXPECT_THROW((void)model.AdoptChildren(target, deep), std::length_error);
    EXPECT_EQ(deep.ChildCount(), 1);
    EXPECT_EQ(model.AdoptChildren(nullptr, deep)->Depth(), 1) << "it fits at the top level";
}

TEST_F(DataModel, SetEntryTextGoesByIdAndFindsNoDeletedEntry) {
    TDataModel model{TestModelTexts()};
    TEntryTreeNode* entry = model.AddNode(nullptr, "note");
    const TEntryId id = entry->Id();
    // Goes by id, not by pointer, so the call returns false once the entry is deleted.
    EXPECT_TRUE(model.SetEntryText(id, "typed"));
    EXPECT_EQ(entry->Content, "typed");
    model.DeleteNode(entry);
    EXPECT_FALSE(model.SetEntryText(id, "lost"));
}

TEST_F(DataModel, ReplaceAndTakeRootAlwaysLeaveARoot) {
    TDataModel model{TestModelTexts()};
    // TakeRoot leaves a fresh, empty root behind. ReplaceRoot(nullptr) also makes one, titled from
    // the catalogue.
    std::unique_ptr<TEntryTreeNode> taken = model.TakeRoot();
    ASSERT_NE(model.RootNode(), nullptr);
    EXPECT_EQ(model.RootNode()->ChildCount(), 0);
    EXPECT_EQ(taken->ChildCount(), 1);
    model.ReplaceRoot(std::move(taken));
    EXPECT_EQ(model.RootNode()->ChildCount(), 1);
    model.ReplaceRoot(nullptr);
    ASSERT_NE(model.RootNode(), nullptr);
    EXPECT_EQ(model.RootNode()->Title, "Root");
}

TEST_F(DataModel, EntryCountFollowsEveryChangeOfTheTree) {
    TDataModel model{TestModelTexts()};
    // The root is not counted, so a new model holds 1. Deleting B removes C with it, from 4 to 2.
    // An entry added straight through AddNewChild is counted too.
    EXPECT_EQ(model.EntryCount(), 1);
    TEntryTreeNode* a = model.AddNode(nullptr, "A");
    TEntryTreeNode* b = model.AddNode(a, "B");
    EXPECT_EQ(model.EntryCount(), 3);
    model.RootNode()->GetChild(0)->Content = "typed"; // text changes leave the count alone
    EXPECT_EQ(model.EntryCount(), 3);
    b->AddNewChild("C");
    EXPECT_EQ(model.EntryCount(), 4);
    model.DeleteNode(b);
    EXPECT_EQ(model.EntryCount(), 2);
    model.ReplaceRoot(std::make_unique<TEntryTreeNode>("empty"));
    EXPECT_EQ(model.EntryCount(), 0);
}

} // namespace
