// The Markdown export of a document: a folder with one .md file per entry holding its text, one sub-folder per
// entry that has children, named "<order> <safe title>" (see usafename.h), and one folder "<order> <safe
// title>.files" per entry that has attachments (see umarkdownattachments.h).
#pragma once

#include <string>

class TDataModel;
class TEntryTreeNode;

// Writes the children of root into folder, which must not exist or be empty. The tree is written into a
// temporary folder beside it first and renamed into place, so a failed export leaves nothing half-written.
void ExportMarkdownFolder(const TEntryTreeNode& root, const std::string& folder);

// Appends the entries found in folder below the root of model: numbered names in the order of their
// numbers, names without a number after them by name. Hidden files and other file types are ignored; so are
// symbolic links among the attachments.
void ImportMarkdownFolder(const std::string& folder, TDataModel& model);
