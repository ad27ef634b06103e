// Merging the files of one entry that both versions of a merge have.
#pragma once

#include "model/uentrytreenode.h"

#include <functional>
#include <map>
#include <string>

// Fills merged's attachments from ours and theirs, matched by name; base is the entry both started from, null when
// there is none (a two-way merge, or an entry both sides added). The same bytes on both sides are kept once. With a
// base a change on one side wins, and an attachment removed on one side goes when the other left it as it was;
// without one nothing is removed. Bytes both sides changed differently keep ours under the name and add theirs
// as "STEM" + conflictSuffix + ".EXT", numbered when that name is taken. Ours come first in their order, then
// those only theirs has, then theirs' conflicting copies, whose new names go into theirsRenamed (by their name)
// when it is given. Returns the number of such conflicts.
using TAttachmentRenames = std::map<std::string, std::string, std::less<>>;
[[nodiscard]] int MergeAttachments(const TEntryTreeNode* base, const TEntryTreeNode& ours, const TEntryTreeNode& theirs,
                                   const std::string& conflictSuffix, TEntryTreeNode& merged,
                                   TAttachmentRenames* theirsRenamed = nullptr);

// name with conflictSuffix put before its ending ("scan.pdf" -> "scan (conflict ...).pdf"), so that the copy still
// opens with the program for its kind; its start is cut when the whole would be longer than a name may be.
[[nodiscard]] std::string ConflictAttachmentName(const std::string& name, const std::string& conflictSuffix);
