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
