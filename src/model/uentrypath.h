// Finding an entry by its path of titles, as the command line names entries: "Work > Projects > Plans".
#pragma once

#include "model/uentrytreenode.h"

#include <string>

// The entry reached from root by titles joined by " > ", starting with a top-level title; nullptr when there
// is none. A title that itself contains " > " is found too; among equal siblings the first one wins.
[[nodiscard]] const TEntryTreeNode* FindEntryByPath(const TEntryTreeNode& root, const std::string& path);
