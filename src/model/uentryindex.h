// Finding the entries of a tree by id, for views that keep ids instead of pointers.
#pragma once

#include "model/uentrytreenode.h"

#include <cstdint>
#include <utility>
#include <vector>

// It never hands out a freed entry: its table of pointers is trusted only while no entry of the process has
// been freed since the table was made, and every answer is checked to lie below the root it was asked about.
// The table is made on first use and made again when out of date, one walk over the tree, so that finding
// stays a table look-up in a large document between changes. One thread at a time.
class TEntryIndex {
public:
    // The entry with that id below root (root itself is no answer), or null.
    [[nodiscard]] TEntryTreeNode* Find(TEntryTreeNode& root, TEntryId id);

private:
    void Rebuild(TEntryTreeNode& root);

    // Sorted by id. Entries get their ids in the order they are made, so the walk over a tree read from a file
    // meets them sorted already: a vector is made in a fraction of the time a hash table takes.
    std::vector<std::pair<TEntryId, TEntryTreeNode*>> FEntries;
    const TEntryTreeNode* FRoot = nullptr;
    std::uint64_t FFreedCount = 0;
    std::uint64_t FAttachCount = 0;
};
