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

namespace {
// An entry of the copy with its source, and where it stands: its depth below the copy's top and its index
// among its parent's children.
struct TCopyPair {
    TEntryTreeNode* To;
    const TEntryTreeNode* From;
    std::size_t Depth;
    std::size_t Index;
};

// The walk's stack as it stood when the entry at path was next, so that a pass goes on there. Empty when the path
// leads nowhere now (the tree changed since): the pass then ends early, and the pass from the top that follows
// makes up for it.
std::vector<TCopyPair> ResumeAt(TEntryTreeNode& copy, const TEntryTreeNode& source,
                                const std::vector<std::size_t>& path) {
    std::vector<TCopyPair> pending;
    TEntryTreeNode* to = &copy;
    const TEntryTreeNode* from = &source;
    for (std::size_t depth = 1; depth <= path.size(); ++depth) {
        const std::size_t index = path[depth - 1];
        if (to->Children.size() != from->Children.size() || index >= from->Children.size())
            return {};
        for (std::size_t i = from->Children.size(); i-- > index + 1;)
            pending.push_back({to->Children[i].get(), from->Children[i].get(), depth, i});
        to = to->Children[index].get();
        from = from->Children[index].get();
    }
    pending.push_back({to, from, path.size(), path.empty() ? 0 : path.back()});
    return pending;
}
} // namespace

bool UpdateSubtreeCopy(TEntryTreeNode& copy, const TEntryTreeNode& source, std::size_t budgetBytes,
                       std::vector<std::size_t>& resume) {
    const bool fromTheTop = resume.empty();
    std::vector<TCopyPair> pending = ResumeAt(copy, source, resume);
    resume.clear();
    if (fromTheTop) {
        if (source.Words == nullptr)
            copy.Words.reset();
        else
            copy.Words = std::make_unique<TNotebookWords>(source.Words->Copy());
    }
    std::size_t copied = 0;
    std::vector<std::size_t> path; // the indexes down to the entry in hand
    while (!pending.empty()) {
        const TCopyPair pair = pending.back();
        pending.pop_back();
        if (pair.Depth > 0) {
            path.resize(pair.Depth - 1);
            path.push_back(pair.Index);
        }
        UpdateText(pair.To->Title, pair.From->Title, copied);
        UpdateText(pair.To->Content, pair.From->Content, copied);
        UpdateAttachments(*pair.To, *pair.From);
        // Children are paired by place: after an entry was added or taken away the ones behind it take the texts
        // of their new neighbours, which is still a copy, only a dearer one.
        std::vector<std::unique_ptr<TEntryTreeNode>>& children = pair.To->Children;
        while (children.size() > pair.From->Children.size())
            children.pop_back();
        while (children.size() < pair.From->Children.size())
            (void)pair.To->AddNewChild({});
        for (std::size_t i = children.size(); i-- > 0;)
            pending.push_back({children[i].get(), pair.From->Children[i].get(), pair.Depth + 1, i});
        if (copied > budgetBytes && !pending.empty()) {
            const TCopyPair& next = pending.back();
            resume.assign(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(next.Depth - 1));
            resume.push_back(next.Index);
            return false;
        }
    }
    // Only a pass from the top that copied nothing over its budget saw the whole tree as it is now.
    return fromTheTop;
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
