// A notebook, or part of it, as one self-contained HTML page: a table of contents of the titles, then every
// entry as a heading over its text rendered from Markdown. Everything in it is escaped; it refers to nothing
// outside itself.
#pragma once

#include "model/uentrytreenode.h"

#include <string>

// The entries below root (not root itself). Top-level entries start on a new page when the page is printed.
[[nodiscard]] std::string NotebookToHtml(const TEntryTreeNode& root, const std::string& documentTitle);
