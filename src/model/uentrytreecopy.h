// Whole-subtree operations the merge and the recovery need: copying a subtree and comparing two.
#pragma once

#include "model/uentrytreenode.h"

#include <memory>

// A new entry with entry's title and text and copies of all its descendants. Walks without recursion.
[[nodiscard]] std::unique_ptr<TEntryTreeNode> CloneSubtree(const TEntryTreeNode& entry);

// Whether both entries have the same title and text and their descendants match one for one, in order.
[[nodiscard]] bool SameSubtree(const TEntryTreeNode& a, const TEntryTreeNode& b);

// The number of entries below root.
[[nodiscard]] int CountDescendants(const TEntryTreeNode& root);
