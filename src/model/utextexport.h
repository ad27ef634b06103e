// The notebook as plain text for reading changes line by line, as a version control system's diff shows them:
// every entry as a heading line with its path of titles, then its text. The order is the tree's, so two
// versions of a notebook line up entry by entry.
#pragma once

#include "model/uentrytreenode.h"

#include <string>

// For each entry below root in tree order: "==> Top > Child > Entry <==", its text ending in a line break, and an
// empty line. Line breaks and tabs in titles are written as blanks, so a heading is always one line.
[[nodiscard]] std::string EntriesToText(const TEntryTreeNode& root);
