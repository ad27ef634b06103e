#include "model/ubackups.h"

#include "core/ufileio.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
const std::string DocumentExtension = ".lockleaf";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
} // namespace

std::string BackupFileName(const std::string& fileName, int n) {
    const std::string stem = EndsWith(fileName, DocumentExtension)
                                 ? fileName.substr(0, fileName.size() - DocumentExtension.size())
                                 : fileName;
    return stem + (n == 1 ? ".old" : ".old-" + std::to_string(n)) + DocumentExtension;
}

namespace {
void RotateBackups(const std::string& fileName, int count) {
    for (int n = count - 1; n >= 1; --n) {
        const std::string from = BackupFileName(fileName, n);
        std::error_code error;
        if (!fs::exists(fs::path(from), error))
            continue;
        // A rename replaces the target in one step.
        fs::rename(fs::path(from), fs::path(BackupFileName(fileName, n + 1)), error);
        if (error)
            throw std::runtime_error("Cannot move the backup " + from + ": " + error.message());
    }
}

void ProtectBackup(const std::string& backup) {
    std::error_code error;
    fs::permissions(fs::path(backup), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    if (error)
        throw std::runtime_error("Cannot protect the backup " + backup + ": " + error.message());
}

// Gives fileName's file (a symbolic link followed) a second name beside backup and returns it. Empty when the
// file is readable by others (a backup must not be) or the file system has no hard links.
std::string LinkBeside(const std::string& fileName, const std::string& backup) {
    struct stat status {};
    if (::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & 077) != 0)
        return {};
    const std::string staging = backup + ".new";
    ::unlink(staging.c_str()); // left by an interrupted write, if at all
    if (::linkat(AT_FDCWD, fileName.c_str(), AT_FDCWD, staging.c_str(), AT_SYMLINK_FOLLOW) != 0)
        return {};
    return staging;
}
} // namespace

void KeepBackup(const std::string& fileName, const std::string& contents, int count) {
    if (count <= 0)
        return;
    RotateBackups(fileName, count);
    const std::string newest = BackupFileName(fileName, 1);
    WriteFileAtomic(newest, contents, TFileMode::OwnerOnly);
    ProtectBackup(newest);
}

TPendingBackup::TPendingBackup(const std::string& fileName, int count) : FFileName(fileName), FCount(count) {
    std::error_code error;
    if (count <= 0 || !fs::is_regular_file(fs::path(fileName), error))
        return;
    FLinked = LinkBeside(fileName, BackupFileName(fileName, 1));
    if (FLinked.empty()) {
        FContents = ReadWholeFile(fileName);
        FRead = true;
    }
}

TPendingBackup::~TPendingBackup() {
    if (!FLinked.empty())
        ::unlink(FLinked.c_str());
}

bool TPendingBackup::Commit() noexcept {
    try {
        if (FRead) {
            FRead = false;
            KeepBackup(FFileName, FContents, FCount);
            return true;
        }
        if (FLinked.empty())
            return true;
        RotateBackups(FFileName, FCount);
        fs::rename(fs::path(FLinked), fs::path(BackupFileName(FFileName, 1)));
        FLinked.clear();
        return true;
    } catch (const std::exception&) {
        // The new version is written already: a lost backup must not turn a done save into a failed one.
        FLinked.clear();
        return false;
    }
}
