#include "model/udatamodel.h"

#include "model/udocumentio.h"

TDataModel::TDataModel(TModelTexts texts) : FTexts(std::move(texts)) {
    InitTree();
    AddDefaultEntry();
}

TDataModel::~TDataModel() = default;

void TDataModel::InitTree() {
    RootNode = std::make_unique<TEntryTreeNode>(FTexts.RootTitle);
    Password.Wipe();
}

void TDataModel::AddDefaultEntry() {
    RootNode->AddNewChild(FTexts.DefaultTitle, FTexts.DefaultContent);
}

// Same result as keeping the password aside around InitTree, without leaving a copy of it behind.
void TDataModel::ClearTree() {
    RootNode = std::make_unique<TEntryTreeNode>(FTexts.RootTitle);
}

TEntryTreeNode* TDataModel::AddNode(TEntryTreeNode* parent, const std::string& title) {
    return (parent ? parent : RootNode.get())->AddNewChild(title);
}

void TDataModel::DeleteNode(TEntryTreeNode* node) {
    if (!node || !node->Parent)
        return;
    node->Parent->RemoveChild(node);
    delete node;
}

void TDataModel::RenameNode(TEntryTreeNode* node, const std::string& title) {
    node->Title = title;
}

void TDataModel::SetNodeContent(TEntryTreeNode* node, const std::string& text) {
    node->Content = text;
}

TEntryTreeNode* TDataModel::FindEntry(TEntryId id) {
    return RootNode != nullptr ? FEntryIndex.Find(*RootNode, id) : nullptr;
}

void TDataModel::SaveToFile(const std::string& fileName) const {
    SaveDocumentFile(fileName, *RootNode, Password);
}

void TDataModel::LoadFromFile(const std::string& fileName, TDiskVersion* version) {
    // Read into a tree of its own: the model changes only when the whole file has been read.
    RootNode = LoadDocumentFile(fileName, Password, FTexts.RootTitle, version);
}

namespace {
// Whether node's subtree fits below parent without passing the depth a document may have.
bool FitsBelow(const TEntryTreeNode* parent, const TEntryTreeNode* node) {
    return parent->Depth() + node->SubtreeHeight() <= kMaxEntryDepth;
}
} // namespace

bool TDataModel::MoveOutOfParent(TEntryTreeNode* node) {
    TEntryTreeNode* parent = node ? node->Parent : nullptr;
    if (parent == nullptr || parent->Parent == nullptr)
        return false;
    TEntryTreeNode* grandParent = parent->Parent;
    grandParent->InsertChild(grandParent->IndexOfChild(parent) + 1, node);
    return true;
}

bool TDataModel::MoveIntoPreviousSibling(TEntryTreeNode* node) {
    TEntryTreeNode* parent = node ? node->Parent : nullptr;
    const int index = parent ? parent->IndexOfChild(node) : -1;
    if (index <= 0)
        return false;
    TEntryTreeNode* sibling = parent->GetChild(index - 1);
    if (!FitsBelow(sibling, node))
        return false;
    sibling->AddChild(node);
    return true;
}

bool TDataModel::MoveBeside(TEntryTreeNode* node, TEntryTreeNode* anchor, bool after) {
    if (node == nullptr || anchor == nullptr || anchor->Parent == nullptr || anchor->IsInSubtreeOf(node))
        return false;
    TEntryTreeNode* parent = anchor->Parent;
    int index = parent->IndexOfChild(anchor) + (after ? 1 : 0);
    // The index counts in the list as it is once node has left its old place.
    if (node->Parent == parent && parent->IndexOfChild(node) < index)
        --index;
    return MoveInto(node, parent, index);
}

bool TDataModel::MoveUp(TEntryTreeNode* node) {
    TEntryTreeNode* parent = node ? node->Parent : nullptr;
    const int index = parent ? parent->IndexOfChild(node) : -1;
    if (index <= 0)
        return false;
    parent->InsertChild(index - 1, node);
    return true;
}

bool TDataModel::MoveDown(TEntryTreeNode* node) {
    TEntryTreeNode* parent = node ? node->Parent : nullptr;
    const int index = parent ? parent->IndexOfChild(node) : -1;
    if (index < 0 || index >= parent->ChildCount() - 1)
        return false;
    parent->InsertChild(index + 1, node);
    return true;
}

bool TDataModel::MoveInto(TEntryTreeNode* node, TEntryTreeNode* parent, int index) {
    if (node == nullptr || parent == nullptr || parent->IsInSubtreeOf(node) || !FitsBelow(parent, node))
        return false;
    const int count = parent->ChildCount() - (node->Parent == parent ? 1 : 0);
    if (index == kAtEnd)
        index = count;
    if (index < 0 || index > count)
        return false;
    parent->InsertChild(index, node);
    return true;
}

void TDataModel::SetPassword(std::string_view password) {
    Password.Assign(password);
}

TEntryTreeNode* TDataModel::FindEntryByPath(const std::string& path) const {
    return RootNode->FindByTitlePath(path);
}
