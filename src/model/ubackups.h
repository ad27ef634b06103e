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

// The backup of a document that is about to be replaced, made in two steps so that a failed write leaves the
// backups as they were: the constructor sets the present version aside, Commit (after the new version was
// written) rotates the backups and makes it backup 1; without Commit it is discarded. An owner-only file is set
// aside as a second name of the same file (a hard link), so that a large document is neither read nor copied;
// the rename that replaces the document then leaves the old bytes to the backup alone. Other files are read.
// count 0, or no regular file at fileName: nothing is kept.
class TPendingBackup {
public:
    TPendingBackup(const std::string& fileName, int count);
    ~TPendingBackup();
    TPendingBackup(const TPendingBackup&) = delete;
    TPendingBackup& operator=(const TPendingBackup&) = delete;

    // False when the backups could not be moved on or written; the document is written by then, and a linked
    // old version stays under the name BackupFileName(fileName, 1) + ".new".
    bool Commit() noexcept;

private:
    std::string FFileName;
    int FCount = 0;
    std::string FLinked;   // the second name of the old file, if it was linked
    std::string FContents; // the old file's bytes, if it was read
    bool FRead = false;
};
