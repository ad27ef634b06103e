// One entry of the document tree: a title, a text and the owned, ordered child entries.
#pragma once

#include <memory>
#include <string>
#include <vector>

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

    [[nodiscard]] int ChildCount() const { return static_cast<int>(Children.size()); }
    // Throws std::out_of_range outside 0 .. ChildCount() - 1.
    [[nodiscard]] TEntryTreeNode* GetChild(int index) const;
    // Takes ownership; a child with a parent is detached from it first.
    void AddChild(TEntryTreeNode* child);
    void InsertChild(int index, TEntryTreeNode* child);
    // Detaches without destroying: the caller owns the child afterwards. Not a child: nothing happens.
    void RemoveChild(TEntryTreeNode* child);
    [[nodiscard]] int IndexOfChild(const TEntryTreeNode* child) const;
};
