// Earlier versions of a document kept beside it: NAME.old.lockleaf, NAME.old-2.lockleaf, ... They are whole
// encrypted documents and open as they are.
#pragma once

#include <string>
#include <vector>

// The name of backup n (1 is the newest) of fileName; NAME is its name without the ".lockleaf" extension.
[[nodiscard]] std::string BackupFileName(const std::string& fileName, int n);

// The backup of a document that is about to be replaced, made in two steps so that a failed write leaves the
// backups as they were: the constructor sets the present version aside under a new hidden name in the
// document's folder, complete and on the disk before the document is touched; Commit (after the new version was
// written) moves the backups one place on and makes the set-aside version backup 1; without Commit it is
// removed. An owner-only file is set aside as a second name of the same file (a hard link), so that a large
// document is neither read nor copied; the rename that replaces the document then leaves the old bytes to the
// backup alone. Other files are copied into a new owner-only file.
//
// The backup names are other people's to plant things at (a sync tool, a shared folder): nothing is ever written
// through a symbolic link, created outside the folder or renamed over an existing name. A backup name that holds
// anything but a regular file (a link, a folder) is left alone and skipped: the versions move on through the
// other names, and the skipped name is reported. The oldest backup is removed only once every newer version has
// its new name; when a move fails, the moves made are undone.
// count 0, or no regular file at fileName: nothing is kept.
class TPendingBackup {
public:
    TPendingBackup(const std::string& fileName, int count);
    ~TPendingBackup();
    TPendingBackup(const TPendingBackup&) = delete;
    TPendingBackup& operator=(const TPendingBackup&) = delete;

    // Called once the document is written. Empty when every version was kept as asked; otherwise one English
    // sentence for each version that could not be kept or backup name that was skipped.
    [[nodiscard]] std::vector<std::string> Commit() noexcept;

private:
    void SetAside();

    std::string FFileName;
    int FCount = 0;
    std::string FSetAside; // the hidden name of the present version, while it waits for Commit
    std::string FProblem;  // why the present version could not be set aside
};
