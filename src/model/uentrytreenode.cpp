#include "model/uentrytreenode.h"

#include "crypto/ulockleafcrypto.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace {

// A note's title and text are secrets: the whole buffer, spare capacity included, is overwritten before it is
// given back to the heap.
void WipeText(std::string& text) {
    text.resize(text.capacity());
    SecureWipe(text.data(), text.size());
    std::string().swap(text);
}

void WipeTexts(TEntryTreeNode& entry) {
    WipeText(entry.Title);
    WipeText(entry.Content);
}

// Any thread may make or free entries, as the model has no thread of its own: plain counts would race.
std::atomic<TEntryId> NextId{kNoEntryId + 1};
std::atomic<std::uint64_t> Freed{0};
std::atomic<std::uint64_t> Attached{0};
} // namespace

TEntryTreeNode::TEntryTreeNode(std::string title)
    : Title(std::move(title)), FId(NextId.fetch_add(1, std::memory_order_relaxed)) {}

// Letting each entry free its children would recurse as deep as the tree, and a file decides that depth:
// the descendants are taken over one level at a time and freed once they have no children left.
// Every entry wipes its texts as it is freed: deleted, or gone with a closed, replaced or reloaded document.
TEntryTreeNode::~TEntryTreeNode() {
    Freed.fetch_add(1, std::memory_order_relaxed);
    WipeTexts(*this);
    std::vector<std::unique_ptr<TEntryTreeNode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TEntryTreeNode> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    }
}

TEntryTreeNode* TEntryTreeNode::GetChild(int index) const {
    if (index < 0 || index >= ChildCount())
        throw std::out_of_range("TEntryTreeNode::GetChild: index " + std::to_string(index) + " out of range");
    return Children[static_cast<std::size_t>(index)].get();
}

void TEntryTreeNode::AddChild(TEntryTreeNode* child) {
    InsertChild(ChildCount() - (child->Parent == this), child);
}

void TEntryTreeNode::InsertChild(int index, TEntryTreeNode* child) {
    // The index counts in the list as it is after the child has left its old place; checking it first
    // keeps a wrong index from leaving the child detached and owned by nobody.
    const int countAfterDetach = ChildCount() - (child->Parent == this ? 1 : 0);
    if (index < 0 || index > countAfterDetach)
        throw std::out_of_range("TEntryTreeNode::InsertChild: index " + std::to_string(index) + " out of range");
    // Room is made before the child leaves its old parent, so a failed allocation cannot orphan it; the
    // capacity doubles so that appending many children stays linear.
    if (Children.size() == Children.capacity())
        Children.reserve(std::max<std::size_t>(4, Children.capacity() * 2));
    if (child->Parent)
        child->Parent->RemoveChild(child);
    Children.emplace(Children.begin() + index, child);
    child->Parent = this;
    Attached.fetch_add(1, std::memory_order_relaxed);
}

void TEntryTreeNode::RemoveChild(TEntryTreeNode* child) {
    const auto it =
        std::find_if(Children.begin(), Children.end(), [child](const auto& owned) { return owned.get() == child; });
    if (it == Children.end())
        return;
    it->release();
    Children.erase(it);
    child->Parent = nullptr;
}

int TEntryTreeNode::IndexOfChild(const TEntryTreeNode* child) const {
    if (child == nullptr || child->Parent != this)
        return -1;
    const int hint = child->FIndexHint.load(std::memory_order_relaxed);
    if (hint >= 0 && hint < ChildCount() && Children[static_cast<std::size_t>(hint)].get() == child)
        return hint;
    for (std::size_t i = 0; i < Children.size(); ++i)
        if (Children[i].get() == child) {
            child->FIndexHint.store(static_cast<int>(i), std::memory_order_relaxed);
            return static_cast<int>(i);
        }
    return -1;
}

TEntryTreeNode* TEntryTreeNode::AddNewChild(std::string title, std::string content) {
    auto child = std::make_unique<TEntryTreeNode>(std::move(title));
    child->Content = std::move(content);
    AddChild(child.get());
    return child.release();
}

int TEntryTreeNode::Depth() const {
    int depth = 0;
    for (const TEntryTreeNode* node = Parent; node != nullptr; node = node->Parent)
        ++depth;
    return depth;
}

int TEntryTreeNode::SubtreeHeight() const {
    int height = 1;
    ForEachDescendant(*this, [&height](const TEntryTreeNode&, int depth) { height = std::max(height, depth + 1); });
    return height;
}

std::unique_ptr<TEntryTreeNode> TEntryTreeNode::CloneSubtree() const {
    auto copy = std::make_unique<TEntryTreeNode>(Title);
    copy->Content = Content;
    copy->Attachments = Attachments;
    if (Words != nullptr)
        copy->Words = std::make_unique<TNotebookWords>(Words->Copy());
    // The copies of the open entries by depth: a copy goes below the copy of its parent.
    std::vector<TEntryTreeNode*> open{copy.get()};
    ForEachDescendant(*this, [&open](const TEntryTreeNode& entry, int depth) {
        open.resize(static_cast<std::size_t>(depth));
        open.push_back(open.back()->AddNewChild(entry.Title, entry.Content));
        open.back()->Attachments = entry.Attachments;
    });
    return copy;
}

bool TEntryTreeNode::IsInSubtreeOf(const TEntryTreeNode* top) const {
    for (const TEntryTreeNode* step = this; step != nullptr; step = step->Parent)
        if (step == top)
            return true;
    return false;
}

std::vector<int> TEntryTreeNode::IndexPath() const {
    std::vector<int> path;
    for (const TEntryTreeNode* entry = this; entry->Parent != nullptr; entry = entry->Parent)
        path.push_back(entry->Parent->IndexOfChild(entry));
    std::reverse(path.begin(), path.end());
    return path;
}

TEntryTreeNode* TEntryTreeNode::EntryAtIndexPath(const std::vector<int>& path) {
    TEntryTreeNode* entry = this;
    for (const int index : path) {
        if (index < 0 || index >= entry->ChildCount())
            return nullptr;
        entry = entry->Children[static_cast<std::size_t>(index)].get();
    }
    return entry == this ? nullptr : entry;
}

std::uint64_t TEntryTreeNode::FreedCount() {
    return Freed.load(std::memory_order_relaxed);
}

std::uint64_t TEntryTreeNode::AttachCount() {
    return Attached.load(std::memory_order_relaxed);
}
