#include "model/ubackups.h"

#include "settings/ufileio.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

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

void KeepBackup(const std::string& fileName, const std::string& contents, int count) {
    if (count <= 0)
        return;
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
    const std::string newest = BackupFileName(fileName, 1);
    WriteFileAtomic(newest, contents, TFileMode::OwnerOnly);
    std::error_code error;
    fs::permissions(fs::path(newest), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, error);
    if (error)
        throw std::runtime_error("Cannot protect the backup " + newest + ": " + error.message());
}
