// Where an entry sits, told by titles, so that it can be found again in another version of the tree.
#pragma once

#include "model/uentrytreenode.h"

#include <string>
#include <utility>
#include <vector>

// From the top level down: each entry's title and how many earlier siblings have the same title.
using TEntryPlace = std::vector<std::pair<std::string, int>>;

[[nodiscard]] TEntryPlace PlaceOf(const TEntryTreeNode& entry);
// The entry at place below root, or null when the tree has no such entry.
[[nodiscard]] TEntryTreeNode* FindPlace(const TEntryTreeNode& root, const TEntryPlace& place);
