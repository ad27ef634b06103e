#include "model/uentryindex.h"

#include <algorithm>

namespace {
using TEntryRow = std::pair<TEntryId, TEntryTreeNode*>;

TEntryTreeNode* Lookup(const std::vector<TEntryRow>& rows, TEntryId id) {
    const auto found = std::lower_bound(rows.begin(), rows.end(), id,
                                        [](const TEntryRow& row, TEntryId wanted) { return row.first < wanted; });
    return found != rows.end() && found->first == id ? found->second : nullptr;
}
} // namespace

TEntryTreeNode* TEntryIndex::Find(TEntryTreeNode& root, TEntryId id) {
    if (id == kNoEntryId)
        return nullptr;
    // Once any entry has been freed, a pointer in the table may point at freed memory; a table made for another
    // root is no use either.
    if (FRoot != &root || FFreedCount != TEntryTreeNode::FreedCount())
        Rebuild(root);
    TEntryTreeNode* found = Lookup(FEntries, id);
    // An entry put into the tree after the table was made is missing from it.
    if (found == nullptr && FAttachCount != TEntryTreeNode::AttachCount()) {
        Rebuild(root);
        found = Lookup(FEntries, id);
    }
    if (found == nullptr)
        return nullptr;
    // Entries in the table may have left the tree since, without being freed.
    for (const TEntryTreeNode* node = found->Parent; node != nullptr; node = node->Parent)
        if (node == &root)
            return found;
    return nullptr;
}

void TEntryIndex::Rebuild(TEntryTreeNode& root) {
    FEntries.clear();
    FRoot = &root;
    FFreedCount = TEntryTreeNode::FreedCount();
    FAttachCount = TEntryTreeNode::AttachCount();
    // The walk only reads; the entries are the caller's to change, as root is.
    ForEachDescendant(root, [this](const TEntryTreeNode& entry, int) {
        FEntries.emplace_back(entry.Id(), const_cast<TEntryTreeNode*>(&entry));
    });
    if (!std::is_sorted(FEntries.begin(), FEntries.end()))
        std::sort(FEntries.begin(), FEntries.end());
}
