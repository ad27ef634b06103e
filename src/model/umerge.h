// Merging two versions of an entry tree, with or without the version both started from.
#pragma once

#include "model/uentrytreenode.h"

#include <memory>
#include <string>

struct TMergeResult {
    std::unique_ptr<TEntryTreeNode> Root; // titled like ours' root
    // Entries whose texts, and attachments whose bytes, both sides changed differently.
    int Conflicts = 0;
};

// Entries are matched by their path of titles. Siblings with equal titles are paired as diff3 pairs lines:
// equal texts first, then the rest in order between those pairs, so deleting one of them does not shift the
// others onto the wrong partners.
// With a base (three-way): a change on one side wins; the same change on both sides counts once; different
// changes keep ours and add theirs as the next sibling titled title + conflictSuffix; additions on either
// side are kept in their place; an entry deleted on one side goes when the other side left its subtree
// unchanged and stays (as that side has it) otherwise. A move is a deletion plus an addition. The siblings take
// the order of the side that changed it; when both did, ours.
// Without a base (two-way) nothing is deleted and differing texts become conflict siblings.
// The attachments of an entry both sides have merge by name along the same rules (see MergeAttachments); a
// conflict sibling has none of its own. An entry deleted on one side stays when the other changed its attachments.
// The notebook's dictionary of the result holds the words of both sides.
// The walk keeps its own stack, so the depth of the trees cannot overflow the call stack.
[[nodiscard]] TMergeResult MergeEntryTrees(const TEntryTreeNode* base, const TEntryTreeNode& ours,
                                           const TEntryTreeNode& theirs, const std::string& conflictSuffix);

// A base kept for one merge only: titles, attachments and shape as they were, each text replaced by its SHA-256,
// which is all a merge asks of a base text (whether a side's text equals it). A merge of large documents then holds
// the texts of two versions instead of three.
struct TMergeBase {
    std::unique_ptr<TEntryTreeNode> Tree;
};
// Wipes every text of base as it puts its digest in its place.
[[nodiscard]] TMergeBase DigestMergeBase(std::unique_ptr<TEntryTreeNode> base);

// The same merge (base null: two-way) for a caller that has no use for ours and theirs afterwards: it takes them
// apart as it goes, moving texts and subtrees one side alone kept into the result instead of copying them, so
// that the result does not hold a third copy of the texts beside the inputs.
[[nodiscard]] TMergeResult MergeEntryTrees(const TMergeBase* base, std::unique_ptr<TEntryTreeNode> ours,
                                           std::unique_ptr<TEntryTreeNode> theirs, const std::string& conflictSuffix);
