/*
 * Checks the parent and child bookkeeping of a tree entry: appending, inserting and removing
 * children keep each child's Parent pointer and its parent's Children list in step, and a node
 * that already has a parent is taken out of its old place first. The fixture TThreeChildren builds
 * the parent P with A, B and C, and Titles turns a child list into one string, so a single
 * comparison checks the order. Calls given a wrong index must throw std::out_of_range and change
 * nothing. A removed child is left for the caller to free, and destroying an entry frees its
 * subtree.
 */
#include "model/uentrytreenode.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Joins the children's titles in list order; with one-letter titles, "ABC" means A, B, C in that
// order.
std::string Titles(const TEntryTreeNode& node) {
    std::string out;
    for (const auto& child : node.Children)
        out += child->Title;
    return out;
}

// A parent with the children "A", "B", "C".
struct TThreeChildren {
    // Parent is a member, so the nodes handed to it with AddChild are freed with the fixture, as
    // the last test expects of a destroyed entry.
    TEntryTreeNode Parent{"P"};
    TEntryTreeNode* A = new TEntryTreeNode("A");
    TEntryTreeNode* B = new TEntryTreeNode("B");
    TEntryTreeNode* C = new TEntryTreeNode("C");
    TThreeChildren() {
        Parent.AddChild(A);
        Parent.AddChild(B);
        Parent.AddChild(C);
    }
};

TEST(EntryTreeNode, NewEntryIsDetachedAndEmpty) {
    const TEntryTreeNode node("Title");
    EXPECT_EQ(node.Title, "Title");
    EXPECT_EQ(node.Content, "");
    EXPECT_EQ(node.Parent, nullptr);
    EXPECT_EQ(node.ChildCount(), 0);
}

TEST(EntryTreeNode, AddChildAppendsAndLinksTheParent) {
    TThreeChildren t;
    EXPECT_EQ(Titles(t.Parent), "ABC");
    EXPECT_EQ(t.Parent.ChildCount(), 3);
    EXPECT_EQ(t.Parent.GetChild(1), t.B);
    EXPECT_EQ(t.B->Parent, &t.Parent);
    EXPECT_EQ(t.Parent.IndexOfChild(t.C), 2);
}

TEST(EntryTreeNode, AddingOwnFirstChildMovesItToTheEnd) {
    TThreeChildren t;
    // A is already P's child, so it leaves its first place before it is appended: the count stays
    // 3 and the order becomes B, C, A.
    t.Parent.AddChild(t.A);
    EXPECT_EQ(Titles(t.Parent), "BCA");
    EXPECT_EQ(t.A->Parent, &t.Parent);
}

TEST(EntryTreeNode, InsertingOwnLastChildAtZeroMakesItFirst) {
    TThreeChildren t;
    t.Parent.InsertChild(0, t.C);
    EXPECT_EQ(Titles(t.Parent), "CAB");
}

TEST(EntryTreeNode, MovingUpIsRemoveThenInsertOneBefore) {
    TThreeChildren t;
    // RemoveChild also clears the child's Parent; the index 1 then counts in the two-child list A,
    // B.
    t.Parent.RemoveChild(t.C);
    EXPECT_EQ(t.C->Parent, nullptr);
    t.Parent.InsertChild(1, t.C);
    EXPECT_EQ(Titles(t.Parent), "ACB");
    EXPECT_EQ(t.Parent.IndexOfChild(t.C), 1);
}

TEST(EntryTreeNode, InsertIndexCountsAfterDetaching) {
    TThreeChildren t;
    t.Parent.InsertChild(2, t.A); // two children remain once A has left, so 2 is the end
    EXPECT_EQ(Titles(t.Parent), "BCA");
}

TEST(EntryTreeNode, AddingAnotherParentsChildDetachesItThere) {
    TThreeChildren t;
    TEntryTreeNode other("O");
    // One call moves B from P to other, leaving A and C behind and no index for B in P.
    other.AddChild(t.B);
    EXPECT_EQ(Titles(t.Parent), "AC");
    EXPECT_EQ(Titles(other), "B");
    EXPECT_EQ(t.B->Parent, &other);
    EXPECT_EQ(t.Parent.IndexOfChild(t.B), -1);
}

TEST(EntryTreeNode, RemovingAStrangerDoesNothing) {
    TThreeChildren t;
    TEntryTreeNode stranger("S");
    t.Parent.RemoveChild(&stranger);
    t.Parent.RemoveChild(nullptr);
    EXPECT_EQ(Titles(t.Parent), "ABC");
    EXPECT_EQ(t.Parent.IndexOfChild(&stranger), -1);
}

TEST(EntryTreeNode, RemovedChildIsNotDestroyed) {
    TThreeChildren t;
    t.Parent.RemoveChild(t.B);
    // RemoveChild hands the node back without freeing it, so the test takes ownership here;
    // reading Title shows the node is still alive.
    const std::unique_ptr<TEntryTreeNode> owned(t.B);
    EXPECT_EQ(owned->Title, "B");
    EXPECT_EQ(Titles(t.Parent), "AC");
}

TEST(EntryTreeNode, GetChildOutsideTheListIsAnIndexError) {
    TThreeChildren t;
    // -1 and the count itself, 3, lie just outside the list, and GetChild throws for them instead
    // of returning null.
    for (int index : {-1, 3, 100})
        EXPECT_THROW((void)t.Parent.GetChild(index), std::out_of_range) << index;
}

TEST(EntryTreeNode, InsertAtAWrongIndexChangesNothing) {
    TThreeChildren t;
    TEntryTreeNode other("O");
    // Three children give the valid insert places 0 to 3. For -1 and 4 the throw must leave the
    // child with other, which still owns it and frees it at the end.
    for (int index : {-1, 4}) {
        auto* child = new TEntryTreeNode("X");
        other.AddChild(child);
        EXPECT_THROW(t.Parent.InsertChild(index, child), std::out_of_range) << index;
        EXPECT_EQ(child->Parent, &other);
    }
    EXPECT_THROW(t.Parent.InsertChild(3, t.A), std::out_of_range); // only two remain besides A
    EXPECT_EQ(Titles(t.Parent), "ABC");
}

TEST(EntryTreeNode, AddNewChildAppendsAnEntryWithTitleAndText) {
    TThreeChildren t;
    // AddNewChild makes the entry, appends it and returns it; the text is empty when it is left
    // out.
    TEntryTreeNode* added = t.Parent.AddNewChild("D", "text");
    EXPECT_EQ(Titles(t.Parent), "ABCD");
    EXPECT_EQ(added->Parent, &t.Parent);
    EXPECT_EQ(added->Content, "text");
    EXPECT_EQ(t.Parent.AddNewChild("E")->Content, "");
}

TEST(EntryTreeNode, IsInSubtreeOfItselfAndItsAncestorsOnly) {
    TEntryTreeNode root("root");
    auto* a = new TEntryTreeNode("a");
    auto* b = new TEntryTreeNode("b");
    root.AddChild(a);
    a->AddChild(b);
    // b sits two levels below root. A node counts as being in its own subtree, but never in a
    // descendant's subtree or in null.
    EXPECT_TRUE(b->IsInSubtreeOf(&root));
    EXPECT_TRUE(b->IsInSubtreeOf(a));
    EXPECT_TRUE(a->IsInSubtreeOf(a));
    EXPECT_FALSE(a->IsInSubtreeOf(b));
    EXPECT_FALSE(root.IsInSubtreeOf(a));
    EXPECT_FALSE(a->IsInSubtreeOf(nullptr));
}

TEST(EntryTreeNode, DestroyingAnEntryDestroysItsSubtree) {
    auto root = std::make_unique<TEntryTreeNode>("R");
    auto* child = new TEntryTreeNode("C");
    root->AddChild(child);
    // G is owned by child, and child by root, so the reset must free all three.
    child->AddChild(new TEntryTreeNode("G"));
    root.reset(); // AddressSanitizer builds report a leak here if the subtree survives
    SUCCEED();
}

} // namespace
