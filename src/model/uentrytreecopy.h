// Whole-subtree questions the merge and the window ask: whether two subtrees match, how many entries one holds.
// (A copy of a subtree is TEntryTreeNode::CloneSubtree.)
#pragma once

#include "model/uentrytreenode.h"

#include <cstddef>
#include <memory>

// Brings copy, a detached copy of source's subtree made by an earlier call (or a new empty entry), up to date
// with source: titles, texts, attachments, words and shape. Entries that match are compared and left alone, so
// after a few edits the update costs a read of the tree instead of a copy of it. Once it has copied more than
// budgetBytes of text it stops and answers false; the next call goes on where it stopped (after checking again
// what it did). Holds nothing of source between calls, which may come with edits of source in between.
// The texts it overwrites or frees are wiped first.
[[nodiscard]] bool UpdateSubtreeCopy(TEntryTreeNode& copy, const TEntryTreeNode& source, std::size_t budgetBytes);

// Whether both entries have the same title, text and attachments and their descendants match one for one, in order.
[[nodiscard]] bool SameSubtree(const TEntryTreeNode& a, const TEntryTreeNode& b);

// Whether both entries hold attachments of the same names with the same bytes, in whatever order.
[[nodiscard]] bool SameAttachments(const TEntryTreeNode& a, const TEntryTreeNode& b);

// The number of entries below root.
[[nodiscard]] int CountDescendants(const TEntryTreeNode& root);
