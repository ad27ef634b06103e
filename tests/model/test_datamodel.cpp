#include "model/udatamodel.h"
#include "modeltestsupport.h"

namespace {

using DataModel = TCatalogueTest;

TEST_F(DataModel, NewModelHoldsRootAndTheDefaultEntry) {
    const TDataModel model;
    ASSERT_NE(model.RootNode, nullptr);
    EXPECT_EQ(model.RootNode->Title, Translate("tree.rootnode"));
    EXPECT_EQ(model.RootNode->Title, "Root");
    EXPECT_EQ(model.RootNode->Content, "");
    EXPECT_EQ(model.RootNode->Parent, nullptr);
    EXPECT_EQ(model.Password.View(), "");
    ASSERT_EQ(model.RootNode->ChildCount(), 1);
    const TEntryTreeNode* entry = model.RootNode->GetChild(0);
    EXPECT_EQ(entry->Title, Translate("tree.defaultnode"));
    EXPECT_EQ(entry->Content, Translate("tree.defaultcontent"));
    EXPECT_EQ(entry->ChildCount(), 0);
}

TEST_F(DataModel, ClearTreeKeepsThePassword) {
    TDataModel model;
    model.Password.Assign("secret");
    model.AddNode(nullptr, "second");
    model.ClearTree();
    EXPECT_EQ(model.RootNode->ChildCount(), 0);
    EXPECT_EQ(model.RootNode->Title, Translate("tree.rootnode"));
    EXPECT_EQ(model.Password.View(), "secret");
}

TEST_F(DataModel, InitTreeEmptiesThePassword) {
    TDataModel model;
    model.Password.Assign("secret");
    model.InitTree();
    EXPECT_EQ(model.RootNode->ChildCount(), 0);
    EXPECT_EQ(model.Password.View(), "");
}

TEST_F(DataModel, AddNodeAppendsToTheParentOrToTheRoot) {
    TDataModel model;
    TEntryTreeNode* top = model.AddNode(nullptr, "top");
    TEntryTreeNode* child = model.AddNode(top, "child");
    TEntryTreeNode* sibling = model.AddNode(top->Parent, "sibling");
    EXPECT_EQ(model.RootNode->ChildCount(), 3);
    EXPECT_EQ(model.RootNode->GetChild(1), top);
    EXPECT_EQ(model.RootNode->GetChild(2), sibling);
    EXPECT_EQ(top->GetChild(0), child);
    EXPECT_EQ(child->Parent, top);
    EXPECT_EQ(child->Title, "child");
    EXPECT_EQ(child->Content, "");
}

TEST_F(DataModel, DeleteNodeRemovesTheSubtree) {
    TDataModel model;
    TEntryTreeNode* top = model.AddNode(nullptr, "top");
    model.AddNode(model.AddNode(top, "child"), "grandchild");
    model.DeleteNode(top);
    EXPECT_EQ(DumpChildren(*model.RootNode),
              "[" + Translate("tree.defaultnode") + "|" + Translate("tree.defaultcontent") + "]");
}

TEST_F(DataModel, DeleteNodeIgnoresNoneTheRootAndDetachedEntries) {
    TDataModel model;
    const std::string before = DumpChildren(*model.RootNode);
    TEntryTreeNode* root = model.RootNode.get();
    TEntryTreeNode detached("loose");
    model.DeleteNode(nullptr);
    model.DeleteNode(root);
    model.DeleteNode(&detached);
    EXPECT_EQ(model.RootNode.get(), root);
    EXPECT_EQ(DumpChildren(*model.RootNode), before);
}

TEST_F(DataModel, RenameAndSetContentChangeOnlyTheirField) {
    TDataModel model;
    TEntryTreeNode* entry = model.RootNode->GetChild(0);
    model.RenameNode(entry, "Renamed");
    model.SetNodeContent(entry, "Text\nwith two lines");
    EXPECT_EQ(entry->Title, "Renamed");
    EXPECT_EQ(entry->Content, "Text\nwith two lines");
    EXPECT_EQ(model.RootNode->ChildCount(), 1);
}

} // namespace

namespace {
// "A(A1 A2) B C": the titles in tree order with their children in brackets.
std::string Shape(const TEntryTreeNode& node) {
    std::string out;
    for (const auto& child : node.Children) {
        out += (out.empty() ? "" : " ") + child->Title;
        if (!child->Children.empty())
            out += "(" + Shape(*child) + ")";
    }
    return out;
}

struct TMoveFixture : TCatalogueTest {
    TDataModel Model;
    TEntryTreeNode *A, *A1, *A2, *B, *C;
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
    EXPECT_FALSE(Model.MoveOutOfParent(B));
    EXPECT_TRUE(Model.MoveOutOfParent(A1));
    EXPECT_EQ(Shape(*Model.RootNode), "A(A2) A1 B C");
    EXPECT_FALSE(Model.MoveIntoPreviousSibling(A));
    EXPECT_TRUE(Model.MoveIntoPreviousSibling(B));
    EXPECT_EQ(Shape(*Model.RootNode), "A(A2) A1(B) C");
    EXPECT_TRUE(Model.MoveBeside(C, A2, false));
    EXPECT_EQ(Shape(*Model.RootNode), "A(C A2) A1(B)");
    EXPECT_TRUE(Model.MoveBeside(C, A2, true));
    EXPECT_EQ(Shape(*Model.RootNode), "A(A2 C) A1(B)");
    EXPECT_FALSE(Model.MoveBeside(A, A2, true)) << "not into its own subtree";
    EXPECT_FALSE(Model.MoveBeside(A, A, true));
    EXPECT_EQ(Shape(*Model.RootNode), "A(A2 C) A1(B)");
}

TEST_F(TMoveFixture, MovesStopAtTheDepthLimit) {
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
    EXPECT_EQ(Model.RootNode->SubtreeHeight() - 1, kMaxEntryDepth);
}
} // namespace
