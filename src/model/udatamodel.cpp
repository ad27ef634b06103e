#include "model/udatamodel.h"

#include "crypto/ulockleafcrypto.h"
#include "model/udocumentio.h"
#include "settings/umessages.h"

namespace {
void WipePassword(std::string& password) {
    SecureWipe(password.data(), password.size());
    password.clear();
}
} // namespace

TDataModel::TDataModel() {
    InitTree();
    AddDefaultEntry();
}

TDataModel::~TDataModel() {
    WipePassword(Password);
}

void TDataModel::InitTree() {
    RootNode = std::make_unique<TEntryTreeNode>(Translate("tree.rootnode"));
    WipePassword(Password);
}

void TDataModel::AddDefaultEntry() {
    TEntryTreeNode* entry = AddNode(nullptr, Translate("tree.defaultnode"));
    entry->Content = Translate("tree.defaultcontent");
}

// Same result as keeping the password aside around InitTree, without leaving a copy of it behind.
void TDataModel::ClearTree() {
    RootNode = std::make_unique<TEntryTreeNode>(Translate("tree.rootnode"));
}

TEntryTreeNode* TDataModel::AddNode(TEntryTreeNode* parent, const std::string& title) {
    auto node = std::make_unique<TEntryTreeNode>(title);
    (parent ? parent : RootNode.get())->AddChild(node.get());
    return node.release();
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

void TDataModel::SaveToFile(const std::string& fileName) const {
    SaveDocumentFile(fileName, *this);
}

void TDataModel::LoadFromFile(const std::string& fileName) {
    LoadDocumentFile(fileName, *this);
}
