#include "model/uentrytreecopy.h"

#include "crypto/ulockleafcrypto.h"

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

// Makes to equal from; a text that no longer fits is wiped before its buffer is given back.
void UpdateText(std::string& to, const std::string& from, std::size_t& copied) {
    if (to == from)
        return;
    if (from.size() > to.capacity()) {
        to.resize(to.capacity());
        SecureWipe(to.data(), to.size());
        std::string().swap(to);
    }
    to.assign(from);
    copied += from.size();
}

void UpdateAttachments(TEntryTreeNode& to, const TEntryTreeNode& from) {
    const bool same =
        std::equal(to.Attachments.begin(), to.Attachments.end(), from.Attachments.begin(), from.Attachments.end(),
                   [](const TAttachment& a, const TAttachment& b) { return a.Bytes == b.Bytes && a.Name == b.Name; });
    if (!same)
        to.Attachments = from.Attachments;
}
} // namespace

bool UpdateSubtreeCopy(TEntryTreeNode& copy, const TEntryTreeNode& source, std::size_t budgetBytes) {
    if (source.Words == nullptr)
        copy.Words.reset();
    else
        copy.Words = std::make_unique<TNotebookWords>(source.Words->Copy());
    std::size_t copied = 0;
    std::vector<std::pair<TEntryTreeNode*, const TEntryTreeNode*>> pending{{&copy, &source}};
    while (!pending.empty()) {
        const auto [to, from] = pending.back();
        pending.pop_back();
        UpdateText(to->Title, from->Title, copied);
        UpdateText(to->Content, from->Content, copied);
        UpdateAttachments(*to, *from);
        if (copied > budgetBytes)
            return false;
        // Children are paired by place: after an entry was added or taken away the ones behind it take the texts
        // of their new neighbours, which is still a copy, only a dearer one.
        while (to->Children.size() > from->Children.size())
            to->Children.pop_back();
        while (to->Children.size() < from->Children.size())
            (void)to->AddNewChild({});
        for (std::size_t i = to->Children.size(); i-- > 0;)
            pending.emplace_back(to->Children[i].get(), from->Children[i].get());
    }
    return true;
}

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
