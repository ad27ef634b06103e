#include "model/uentryindex.h"

TEntryTreeNode* TEntryIndex::Find(TEntryTreeNode& root, TEntryId id) {
    if (id == kNoEntryId)
        return nullptr;
    // Once any entry has been freed, a pointer in the table may point at freed memory; a table made for another
    // root is no use either.
    if (FRoot != &root || FFreedCount != TEntryTreeNode::FreedCount())
        Rebuild(root);
    auto found = FEntries.find(id);
    // An entry put into the tree after the table was made is missing from it.
    if (found == FEntries.end() && FAttachCount != TEntryTreeNode::AttachCount()) {
        Rebuild(root);
        found = FEntries.find(id);
    }
    if (found == FEntries.end())
        return nullptr;
    // Entries in the table may have left the tree since, without being freed.
    for (const TEntryTreeNode* node = found->second->Parent; node != nullptr; node = node->Parent)
        if (node == &root)
            return found->second;
    return nullptr;
}

void TEntryIndex::Rebuild(TEntryTreeNode& root) {
    FEntries.clear();
    FRoot = &root;
    FFreedCount = TEntryTreeNode::FreedCount();
    FAttachCount = TEntryTreeNode::AttachCount();
    // The walk only reads; the entries are the caller's to change, as root is.
    ForEachDescendant(root, [this](const TEntryTreeNode& entry, int) {
        FEntries.emplace(entry.Id(), const_cast<TEntryTreeNode*>(&entry));
    });
}
