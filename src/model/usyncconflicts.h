// The conflict copies sync tools leave beside a document when two computers changed it at once:
// Syncthing's NAME.sync-conflict-*.lockleaf, Dropbox's and Nextcloud's NAME (conflicted copy *).lockleaf and
// NAME (* conflicted copy *).lockleaf.
#pragma once

#include <string>
#include <vector>

// Whether candidate (a file name without folder) is a conflict copy of the document named documentName.
[[nodiscard]] bool IsSyncConflictCopyName(const std::string& documentName, const std::string& candidate);
// The conflict copies in documentPath's folder, full paths sorted by name.
[[nodiscard]] std::vector<std::string> FindSyncConflictCopies(const std::string& documentPath);
// Renames a merged copy to its name plus ".merged", so that it is not offered again and can still be opened.
// A name that is taken already is never replaced: the copy then ends in ".merged-2", ".merged-3", ... Returns
// the new path; raises std::runtime_error when the rename fails.
std::string MarkConflictCopyMerged(const std::string& copyPath);
