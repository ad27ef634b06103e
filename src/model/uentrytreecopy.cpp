#include "model/uentrytreecopy.h"

#include <utility>
#include <vector>

std::unique_ptr<TEntryTreeNode> CloneSubtree(const TEntryTreeNode& entry) {
    auto copy = std::make_unique<TEntryTreeNode>(entry.Title);
    copy->Content = entry.Content;
    std::vector<std::pair<const TEntryTreeNode*, TEntryTreeNode*>> pending{{&entry, copy.get()}};
    while (!pending.empty()) {
        const auto [source, target] = pending.back();
        pending.pop_back();
        target->Children.reserve(source->Children.size());
        for (const auto& child : source->Children) {
            auto* added = new TEntryTreeNode(child->Title);
            added->Content = child->Content;
            target->AddChild(added);
            pending.emplace_back(child.get(), added);
        }
    }
    return copy;
}

bool SameSubtree(const TEntryTreeNode& a, const TEntryTreeNode& b) {
    std::vector<std::pair<const TEntryTreeNode*, const TEntryTreeNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->Title != right->Title || left->Content != right->Content ||
            left->Children.size() != right->Children.size())
            return false;
        for (std::size_t i = 0; i < left->Children.size(); ++i)
            pending.emplace_back(left->Children[i].get(), right->Children[i].get());
    }
    return true;
}

int CountDescendants(const TEntryTreeNode& root) {
    int count = 0;
    ForEachDescendant(root, [&count](const TEntryTreeNode&, int) { ++count; });
    return count;
}
