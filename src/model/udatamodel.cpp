/*
 * Holds the notebook: the root of the entry tree, the password and an optional observer, which is
 * a view. Whole-tree changes go through SwapRoot, which brackets the swap with TreeAboutToBeReset
 * and TreeReset. Single-entry changes go through Place, DeleteNode or AdoptChildren, which bracket
 * each change with an "about to" call and a "done" call. The Move functions check for cycles,
 * depth and range first, and only then call Place, so a refused move leaves the tree and the view
 * alone. EntryCount caches its count behind a stamp.
 */
#include "model/udatamodel.h"

#include "model/udocumentio.h"
#include "model/uentrytreecopy.h"

#include <stdexcept>
#include <utility>

TDataModel::TDataModel(TModelTexts texts) : FTexts(std::move(texts)) {
    // The constructor leaves a root with one default entry and no password.
    InitTree();
    AddDefaultEntry();
}

TDataModel::~TDataModel() = default;

void TDataModel::InitTree() {
    (void)SwapRoot(std::make_unique<TEntryTreeNode>(FTexts.RootTitle));
    // A new empty notebook keeps no password from the one before.
    FPassword.Wipe();
}

void TDataModel::AddDefaultEntry() {
    TEntryTreeNode* entry = AddNode(nullptr, FTexts.DefaultTitle);
    entry->Content = FTexts.DefaultContent;
}

// Same result as keeping the password aside around InitTree, without leaving a copy of it behind.
void TDataModel::ClearTree() {
    (void)SwapRoot(std::make_unique<TEntryTreeNode>(FTexts.RootTitle));
}

std::unique_ptr<TEntryTreeNode> TDataModel::SwapRoot(std::unique_ptr<TEntryTreeNode> root) {
    if (FObserver != nullptr)
        FObserver->TreeAboutToBeReset();
    // The observer is told before and after the swap; the old tree is returned so that the caller
    // decides when to free it.
    std::unique_ptr<TEntryTreeNode> old = std::exchange(FRootNode, std::move(root));
    if (FObserver != nullptr)
        FObserver->TreeReset();
    return old;
}

void TDataModel::ReplaceRoot(std::unique_ptr<TEntryTreeNode> root) {
    // The old tree is freed once the view has let go of it.
    (void)ExchangeRoot(std::move(root));
}

std::unique_ptr<TEntryTreeNode> TDataModel::ExchangeRoot(std::unique_ptr<TEntryTreeNode> root) {
    // A null root is replaced by an empty one, so FRootNode never becomes null here.
    return SwapRoot(root != nullptr ? std::move(root) : std::make_unique<TEntryTreeNode>(FTexts.RootTitle));
}

std::unique_ptr<TEntryTreeNode> TDataModel::TakeRoot() {
    return SwapRoot(std::make_unique<TEntryTreeNode>(FTexts.RootTitle));
}

void TDataModel::Place(TEntryTreeNode* node, TEntryTreeNode* parent, int index) {
    TEntryTreeNode* from = node->Parent;
    // Without an observer the entry is inserted directly.
    if (FObserver == nullptr) {
        parent->InsertChild(index, node);
        return;
    }
    if (from == nullptr) {
        // A new entry: the view meets it for the first time.
        FObserver->EntriesAboutToBeInserted(*parent, index, index);
        parent->InsertChild(index, node);
        FObserver->EntriesInserted();
        return;
    }
    // Place's index counts the list once node has left it.
    const int oldIndex = from->IndexOfChild(node);
    // The view counts the target place in the list as it is before the move.
    const int toIndex = from == parent && oldIndex < index ? index + 1 : index;
    // A target at the old place or just after it leaves the order unchanged, so nothing is
    // reported.
    if (from == parent && (toIndex == oldIndex || toIndex == oldIndex + 1))
        return; // already there
    FObserver->EntryAboutToBeMoved(*from, oldIndex, *parent, toIndex);
    parent->InsertChild(index, node);
    FObserver->EntryMoved();
}

TEntryTreeNode* TDataModel::AdoptChildren(TEntryTreeNode* parent, TEntryTreeNode& source) {
    TEntryTreeNode* below = parent != nullptr ? parent : FRootNode.get();
    if (source.Children.empty())
        return nullptr;
    // The children of source sit one level below source, hence the "- 1". The check runs before
    // the observer hears anything.
    if (below->Depth() + source.SubtreeHeight() - 1 > kMaxEntryDepth)
        throw std::length_error("the entries would nest deeper than " + std::to_string(kMaxEntryDepth) + " levels");
    TEntryTreeNode* first = source.GetChild(0);
    const int at = below->ChildCount();
    const int count = source.ChildCount();
    below->Children.reserve(below->Children.size() + source.Children.size());
    if (FObserver != nullptr)
        FObserver->EntriesAboutToBeInserted(*below, at, at + count - 1);
    // Always takes the front child, so the children keep their order at the end of below.
    while (!source.Children.empty())
        below->AddChild(source.GetChild(0));
    if (FObserver != nullptr)
        FObserver->EntriesInserted();
    // The first adopted child, or null when source had none.
    return first;
}

bool TDataModel::SetEntryText(TEntryId id, std::string_view text) {
    TEntryTreeNode* entry = FindEntry(id);
    // An unknown id changes nothing and reports false.
    if (entry == nullptr)
        return false;
    entry->Content.assign(text);
    return true;
}

TEntryTreeNode* TDataModel::AddNode(TEntryTreeNode* parent, const std::string& title) {
    TEntryTreeNode* below = parent != nullptr ? parent : FRootNode.get();
    auto entry = std::make_unique<TEntryTreeNode>(title);
    // Appends as the last child; the tree holds the entry once it is placed, so the unique_ptr
    // only lets go after Place.
    Place(entry.get(), below, below->ChildCount());
    return entry.release();
}

void TDataModel::DeleteNode(TEntryTreeNode* node) {
    // Null and the root, which has no parent, are ignored.
    if (!node || !node->Parent)
        return;
    TEntryTreeNode* parent = node->Parent;
    const int index = parent->IndexOfChild(node);
    if (FObserver != nullptr)
        FObserver->EntriesAboutToBeRemoved(*parent, index, index);
    parent->RemoveChild(node);
    delete node;
    if (FObserver != nullptr)
        FObserver->EntriesRemoved();
}

void TDataModel::RenameNode(TEntryTreeNode* node, const std::string& title) {
    node->Title = title;
    // A rename is reported to the observer; SetNodeContent below reports nothing.
    if (FObserver != nullptr)
        FObserver->EntryRetitled(*node);
}

void TDataModel::SetNodeContent(TEntryTreeNode* node, const std::string& text) {
    node->Content = text;
}

bool TDataModel::HasNotebookWord(std::string_view word) const {
    return FRootNode->Words != nullptr && FRootNode->Words->Contains(word);
}

bool TDataModel::AddNotebookWord(std::string_view word) {
    // The word list is made on the first word added; until then every lookup gives false and the
    // count is 0.
    if (FRootNode->Words == nullptr)
        FRootNode->Words = std::make_unique<TNotebookWords>();
    return FRootNode->Words->Add(word);
}

std::size_t TDataModel::NotebookWordCount() const {
    return FRootNode->Words != nullptr ? FRootNode->Words->Size() : 0;
}

TEntryTreeNode* TDataModel::FindEntry(TEntryId id) {
    return FRootNode != nullptr ? FEntryIndex.Find(*FRootNode, id) : nullptr;
}

void TDataModel::SaveToFile(const std::string& fileName) const {
    SaveDocumentFile(fileName, *FRootNode, FPassword);
}

void TDataModel::LoadFromFile(const std::string& fileName, TDiskVersion* version) {
    // Read into a tree of its own: the model changes only when the whole file has been read.
    (void)SwapRoot(LoadDocumentFile(fileName, FPassword, FTexts.RootTitle, version));
}

namespace {
// Whether node's subtree fits below parent without passing the depth a document may have.
bool FitsBelow(const TEntryTreeNode* parent, const TEntryTreeNode* node) {
    return parent->Depth() + node->SubtreeHeight() <= kMaxEntryDepth;
}
} // namespace

bool TDataModel::MoveOutOfParent(TEntryTreeNode* node) {
    TEntryTreeNode* parent = node ? node->Parent : nullptr;
    // Only an entry below another entry can move out; a top-level entry stays. The entry moves to
    // just after its old parent.
    if (parent == nullptr || parent->Parent == nullptr)
        return false;
    TEntryTreeNode* grandParent = parent->Parent;
    Place(node, grandParent, grandParent->IndexOfChild(parent) + 1);
    return true;
}

bool TDataModel::MoveIntoPreviousSibling(TEntryTreeNode* node) {
    TEntryTreeNode* parent = node ? node->Parent : nullptr;
    const int index = parent ? parent->IndexOfChild(node) : -1;
    // The first child has no previous sibling. Otherwise the entry becomes the last child of that
    // sibling, if depth allows.
    if (index <= 0)
        return false;
    TEntryTreeNode* sibling = parent->GetChild(index - 1);
    if (!FitsBelow(sibling, node))
        return false;
    Place(node, sibling, sibling->ChildCount());
    return true;
}

bool TDataModel::MoveBeside(TEntryTreeNode* node, TEntryTreeNode* anchor, bool after) {
    if (node == nullptr || anchor == nullptr || anchor->Parent == nullptr || anchor->IsInSubtreeOf(node))
        return false;
    TEntryTreeNode* parent = anchor->Parent;
    // With node at 1 and anchor at 3 under the same parent, "after" gives 4, lowered to 3 because
    // node leaves a place in front.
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
    Place(node, parent, index - 1);
    return true;
}

bool TDataModel::MoveDown(TEntryTreeNode* node) {
    TEntryTreeNode* parent = node ? node->Parent : nullptr;
    const int index = parent ? parent->IndexOfChild(node) : -1;
    // The last child cannot move down. Index + 1, counted without node, puts it just after its
    // next sibling.
    if (index < 0 || index >= parent->ChildCount() - 1)
        return false;
    Place(node, parent, index + 1);
    return true;
}

bool TDataModel::MoveInto(TEntryTreeNode* node, TEntryTreeNode* parent, int index) {
    if (node == nullptr || parent == nullptr || parent->IsInSubtreeOf(node) || !FitsBelow(parent, node))
        return false;
    // Within its own parent, node is not counted, so kAtEnd there means the last place.
    const int count = parent->ChildCount() - (node->Parent == parent ? 1 : 0);
    if (index == kAtEnd)
        index = count;
    if (index < 0 || index > count)
        return false;
    Place(node, parent, index);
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
    // Counts again only when the root, the global freed or attached counters, or the root's child
    // count have changed since the last count.
    if (!(now == FCountStamp)) {
        FEntryCount = CountDescendants(*FRootNode);
        FCountStamp = now;
    }
    return FEntryCount;
}

TEntryTreeNode* TDataModel::FindEntryByPath(const std::string& path) const {
    return FRootNode->FindByTitlePath(path);
}
