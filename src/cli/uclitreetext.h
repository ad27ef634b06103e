// Plain-text views of the entry tree for ls, show and search.
#pragma once

#include "model/udatamodel.h"
#include "model/usearch.h"

#include <string>

// One line per entry below root, in tree order, indented by two blanks per level.
[[nodiscard]] std::string FormatEntryTree(const TEntryTreeNode& root);

// One line per result as the search window lists it: the path, then "  -  " and the excerpt when there is one.
[[nodiscard]] std::string FormatSearchResults(const TSearchResultList& results);
