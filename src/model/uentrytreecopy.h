// Whole-subtree questions the merge and the window ask: whether two subtrees match, how many entries one holds.
// (A copy of a subtree is TEntryTreeNode::CloneSubtree.)
#pragma once

#include "model/uentrytreenode.h"

#include <cstddef>
#include <memory>
#include <vector>

// Brings copy, a detached copy of source's subtree made by earlier calls (or a new empty entry), up to date with
// source: titles, texts, attachments, words and shape. Entries that match are compared and left alone, so after a
// few edits an update costs a read of the tree instead of a copy of it.
// A pass stops once it has copied more than budgetBytes of text, leaving in resume where the next call goes on;
// edits of source may come in between (resume is a path of indexes, not a pointer). The answer is true only for
// a pass that began at the top with resume empty and went through to the end: then copy is exactly source.
// The texts it overwrites or frees are wiped first.
[[nodiscard]] bool UpdateSubtreeCopy(TEntryTreeNode& copy, const TEntryTreeNode& source, std::size_t budgetBytes,
                                     std::vector<std::size_t>& resume);

// Whether both entries have the same title, text and attachments and their descendants match one for one, in order.
[[nodiscard]] bool SameSubtree(const TEntryTreeNode& a, const TEntryTreeNode& b);

// Whether both entries hold attachments of the same names with the same bytes, in whatever order.
[[nodiscard]] bool SameAttachments(const TEntryTreeNode& a, const TEntryTreeNode& b);

// The number of entries below root.
[[nodiscard]] int CountDescendants(const TEntryTreeNode& root);
