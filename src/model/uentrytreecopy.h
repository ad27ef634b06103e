// Whole-subtree questions the merge and the window ask: whether two subtrees match, how many entries one holds.
// (A copy of a subtree is TEntryTreeNode::CloneSubtree.)
#pragma once

#include "model/uentrytreenode.h"

#include <memory>

// Whether both entries have the same title, text and attachments and their descendants match one for one, in order.
[[nodiscard]] bool SameSubtree(const TEntryTreeNode& a, const TEntryTreeNode& b);

// Whether both entries hold attachments of the same names with the same bytes, in whatever order.
[[nodiscard]] bool SameAttachments(const TEntryTreeNode& a, const TEntryTreeNode& b);

// The number of entries below root.
[[nodiscard]] int CountDescendants(const TEntryTreeNode& root);
