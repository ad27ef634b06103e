// One entry of the document tree: a title, a text and the owned, ordered child entries.
#pragma once

#include "model/uattachment.h"
#include "model/unotebookwords.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// How deep entries may nest below the root: a top-level entry is at depth 1. Opening, importing and adding
// refuse deeper trees, so that every view of the tree (the window's tree view above all) can show them.
inline constexpr int kMaxEntryDepth = 1000;

// Names one entry for the life of the process and is never given to another, also once the entry is freed:
// a view keeps it instead of a pointer and asks the document for the entry when it needs it.
using TEntryId = std::uint64_t;
inline constexpr TEntryId kNoEntryId = 0; // the id of no entry

class TEntryTreeNode {
public:
    explicit TEntryTreeNode(std::string title);
    ~TEntryTreeNode();
    TEntryTreeNode(const TEntryTreeNode&) = delete;
    TEntryTreeNode& operator=(const TEntryTreeNode&) = delete;

    std::string Title;
    std::string Content;
    TEntryTreeNode* Parent = nullptr;                      // not owning
    std::vector<std::unique_ptr<TEntryTreeNode>> Children; // owning, in display order
    // Files kept with the entry, in the order they were added; names unique among them.
    std::vector<TAttachment> Attachments;
    // The notebook's own dictionary. A root stands for the whole document, so the words hang on it and go
    // wherever the tree goes: save, recovery copy, merge, the sealed armour of a lock. Null on every other
    // entry and on a root without words.
    std::unique_ptr<TNotebookWords> Words;

    [[nodiscard]] int ChildCount() const { return static_cast<int>(Children.size()); }
    // Throws std::out_of_range outside 0 .. ChildCount() - 1.
    [[nodiscard]] TEntryTreeNode* GetChild(int index) const;
    // Takes ownership; a child with a parent is detached from it first.
    void AddChild(TEntryTreeNode* child);
    void InsertChild(int index, TEntryTreeNode* child);
    // Detaches without destroying: the caller owns the child afterwards. Not a child: nothing happens.
    void RemoveChild(TEntryTreeNode* child);
    // -1 when it is not a child. Cheap when asked again for the same child: views ask for it on every paint.
    [[nodiscard]] int IndexOfChild(const TEntryTreeNode* child) const;
    // A new last child with that title and text; returns it.
    TEntryTreeNode* AddNewChild(std::string title, std::string content = {});

    // The number of ancestors: 0 for the root, 1 for a top-level entry.
    [[nodiscard]] int Depth() const;
    // The levels of this entry's subtree, itself included: 1 for an entry without children.
    [[nodiscard]] int SubtreeHeight() const;
    // A detached copy of this entry and everything below it, its words and attachments included (the copies
    // share the attachments' bytes, which never change).
    [[nodiscard]] std::unique_ptr<TEntryTreeNode> CloneSubtree() const;
    // Whether this entry is top or lies below it: where top cannot be moved to.
    [[nodiscard]] bool IsInSubtreeOf(const TEntryTreeNode* top) const;

    // The index of each entry on the way down from the root to this one: empty for the root.
    [[nodiscard]] std::vector<int> IndexPath() const;
    // The entry reached from this one by the indexes of path; nullptr when one is out of range or path is empty.
    [[nodiscard]] TEntryTreeNode* EntryAtIndexPath(const std::vector<int>& path);
    // The entry reached from this one by titles joined by " > ", starting with a child's title; nullptr when
    // there is none. A title that itself contains " > " is found too; among equal siblings the first one wins.
    [[nodiscard]] TEntryTreeNode* FindByTitlePath(const std::string& path) const;

    // A copy is another entry, with an id of its own.
    [[nodiscard]] TEntryId Id() const { return FId; }
    // Counts over all entries of the process, which tell an index of entries by id that it is out of date: how
    // many entries were freed, and how many times an entry was put below another.
    [[nodiscard]] static std::uint64_t FreedCount();
    [[nodiscard]] static std::uint64_t AttachCount();

private:
    const TEntryId FId;
    // Where this entry stood among its parent's children when last asked; a hint, checked before use. Atomic as
    // the search worker asks too while the window paints.
    mutable std::atomic<int> FIndexHint{0};
};

// Calls visit(entry, depth) for every entry below root in tree order, depth 1 for root's children. The walk
// keeps its own stack, so a deep tree cannot overflow the call stack.
template <typename TVisit> void ForEachDescendant(const TEntryTreeNode& root, TVisit&& visit) {
    struct TFrame {
        const TEntryTreeNode* Node;
        std::size_t Next;
    };
    std::vector<TFrame> stack{{&root, 0}};
    while (!stack.empty()) {
        TFrame& top = stack.back();
        if (top.Next == top.Node->Children.size()) {
            stack.pop_back();
            continue;
        }
        const TEntryTreeNode* child = top.Node->Children[top.Next++].get();
        visit(*child, static_cast<int>(stack.size()));
        stack.push_back({child, 0});
    }
}
