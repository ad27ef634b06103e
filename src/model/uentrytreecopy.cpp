#include "model/uentrytreecopy.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace {
std::vector<std::pair<std::string_view, const TSHA256Digest*>> NamesAndHashes(const TEntryTreeNode& entry) {
    std::vector<std::pair<std::string_view, const TSHA256Digest*>> list;
    list.reserve(entry.Attachments.size());
    for (const TAttachment& attachment : entry.Attachments)
        list.emplace_back(attachment.Name, &attachment.Sha256);
    std::sort(list.begin(), list.end());
    return list;
}
} // namespace

bool SameAttachments(const TEntryTreeNode& a, const TEntryTreeNode& b) {
    if (a.Attachments.size() != b.Attachments.size())
        return false;
    if (a.Attachments.empty())
        return true;
    const auto left = NamesAndHashes(a);
    const auto right = NamesAndHashes(b);
    return std::equal(left.begin(), left.end(), right.begin(), right.end(),
                      [](const auto& l, const auto& r) { return l.first == r.first && *l.second == *r.second; });
}

bool SameSubtree(const TEntryTreeNode& a, const TEntryTreeNode& b) {
    std::vector<std::pair<const TEntryTreeNode*, const TEntryTreeNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [left, right] = pending.back();
        pending.pop_back();
        if (left->Title != right->Title || left->Content != right->Content ||
            left->Children.size() != right->Children.size() || !SameAttachments(*left, *right))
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
