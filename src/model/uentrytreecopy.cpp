#include "model/uentrytreecopy.h"

#include <utility>
#include <vector>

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
