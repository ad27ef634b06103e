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
    EXPECT_EQ(model.Password, "");
    ASSERT_EQ(model.RootNode->ChildCount(), 1);
    const TEntryTreeNode* entry = model.RootNode->GetChild(0);
    EXPECT_EQ(entry->Title, Translate("tree.defaultnode"));
    EXPECT_EQ(entry->Content, Translate("tree.defaultcontent"));
    EXPECT_EQ(entry->ChildCount(), 0);
}

TEST_F(DataModel, ClearTreeKeepsThePassword) {
    TDataModel model;
    model.Password = "secret";
    model.AddNode(nullptr, "second");
    model.ClearTree();
    EXPECT_EQ(model.RootNode->ChildCount(), 0);
    EXPECT_EQ(model.RootNode->Title, Translate("tree.rootnode"));
    EXPECT_EQ(model.Password, "secret");
}

TEST_F(DataModel, InitTreeEmptiesThePassword) {
    TDataModel model;
    model.Password = "secret";
    model.InitTree();
    EXPECT_EQ(model.RootNode->ChildCount(), 0);
    EXPECT_EQ(model.Password, "");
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
