// Earlier versions of a document kept beside it: NAME.old.lockleaf, NAME.old-2.lockleaf, ... They are whole
// encrypted documents and open as they are.
#pragma once

#include <string>

// The name of backup n (1 is the newest) of fileName; NAME is its name without the ".lockleaf" extension.
[[nodiscard]] std::string BackupFileName(const std::string& fileName, int n);

// Moves backups 1 .. count - 1 one place up (the one at count is replaced) and writes contents, the file's
// present bytes, as backup 1, readable by the owner only. Every step is one rename, so a crash leaves each
// version in one place or the other. count 0 keeps nothing. Raises std::runtime_error when a step fails.
void KeepBackup(const std::string& fileName, const std::string& contents, int count);
