#include "model/udatamodel.h"

#include "model/udocumentio.h"
#include "model/uentrytreecopy.h"

#include <stdexcept>
#include <utility>

TDataModel::TDataModel(TModelTexts texts) : FTexts(std::move(texts)) {
    InitTree();
    AddDefaultEntry();
}

TDataModel::~TDataModel() = default;

void TDataModel::InitTree() {
    FRootNode = std::make_unique<TEntryTreeNode>(FTexts.RootTitle);
    FPassword.Wipe();
}

void TDataModel::AddDefaultEntry() {
    FRootNode->AddNewChild(FTexts.DefaultTitle, FTexts.DefaultContent);
}

// Same result as keeping the password aside around InitTree, without leaving a copy of it behind.
void TDataModel::ClearTree() {
    FRootNode = std::make_unique<TEntryTreeNode>(FTexts.RootTitle);
}

void TDataModel::ReplaceRoot(std::unique_ptr<TEntryTreeNode> root) {
    FRootNode = root != nullptr ? std::move(root) : std::make_unique<TEntryTreeNode>(FTexts.RootTitle);
}

std::unique_ptr<TEntryTreeNode> TDataModel::TakeRoot() {
    return std::exchange(FRootNode, std::make_unique<TEntryTreeNode>(FTexts.RootTitle));
}

TEntryTreeNode* TDataModel::AdoptChildren(TEntryTreeNode* parent, TEntryTreeNode& source) {
    TEntryTreeNode* below = parent != nullptr ? parent : FRootNode.get();
    if (source.Children.empty())
        return nullptr;
    if (below->Depth() + source.SubtreeHeight() - 1 > kMaxEntryDepth)
        throw std::length_error("the entries would nest deeper than " + std::to_string(kMaxEntryDepth) + " levels");
    TEntryTreeNode* first = source.GetChild(0);
    while (!source.Children.empty())
        below->AddChild(source.GetChild(0));
    return first;
}

bool TDataModel::SetEntryText(TEntryId id, std::string_view text) {
    TEntryTreeNode* entry = FindEntry(id);
    if (entry == nullptr)
        return false;
    entry->Content.assign(text);
    return true;
}

TEntryTreeNode* TDataModel::AddNode(TEntryTreeNode* parent, const std::string& title) {
    return (parent ? parent : FRootNode.get())->AddNewChild(title);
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
    return FRootNode != nullptr ? FEntryIndex.Find(*FRootNode, id) : nullptr;
}

void TDataModel::SaveToFile(const std::string& fileName) const {
    SaveDocumentFile(fileName, *FRootNode, FPassword);
}

void TDataModel::LoadFromFile(const std::string& fileName, TDiskVersion* version) {
    // Read into a tree of its own: the model changes only when the whole file has been read.
    FRootNode = LoadDocumentFile(fileName, FPassword, FTexts.RootTitle, version);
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
    FPassword.Assign(password);
}

void TDataModel::SetPassword(TSecretString&& password) {
    FPassword = std::move(password);
}

int TDataModel::EntryCount() const {
    const TCountStamp now{FRootNode.get(), TEntryTreeNode::FreedCount(), TEntryTreeNode::AttachCount(),
                          FRootNode->ChildCount()};
    if (!(now == FCountStamp)) {
        FEntryCount = CountDescendants(*FRootNode);
        FCountStamp = now;
    }
    return FEntryCount;
}

TEntryTreeNode* TDataModel::FindEntryByPath(const std::string& path) const {
    return FRootNode->FindByTitlePath(path);
}
