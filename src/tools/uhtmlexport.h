// A notebook, or part of it, as one self-contained HTML page: a table of contents of the titles, then every
// entry as a heading over its text rendered from Markdown. Everything in it is escaped; it refers to nothing
// outside itself. The page holds the notes, so it is built in a secret buffer and stays one until written.
#pragma once

#include "crypto/usecrets.h"
#include "model/uentrytreenode.h"
#include "tools/uprintedattachments.h"

#include <string>
#include <vector>

// The entries below root (not root itself). Top-level entries start on a new page when the page is printed.
// The entries' pictures are in the page as data: URLs, their other files as links that save them.
[[nodiscard]] TSecretString NotebookToHtml(const TEntryTreeNode& root, const std::string& documentTitle);

// The same page for a printer: the pictures named by the URLs of Pictures, other files by name and size.
struct TPrintablePage {
    TSecretString Html;
    std::vector<TPagePicture> Pictures;
};
[[nodiscard]] TPrintablePage NotebookToPrintableHtml(const TEntryTreeNode& root, const std::string& documentTitle);
