#include "model/ubackups.h"

#include "core/ufileio.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const std::string DocumentExtension = ".lockleaf";

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A name no one uses yet beside name, hidden, so that a file manager or a sync tool's listing does not show a
// version that is only passing through.
std::string HiddenNameBeside(const std::string& name) {
    const std::size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    const std::string base = (slash == std::string::npos ? name : name.substr(slash + 1)).substr(0, 200);
    return folder + '.' + base + '.' + std::to_string(QRandomGenerator::global()->generate64()) + ".tmp";
}

enum class TSlot { Free, Taken, Blocked };

TSlot SlotAt(const std::string& name, std::string& why) {
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return TSlot::Free;
        why = std::strerror(errno);
        return TSlot::Blocked;
    }
    if (S_ISREG(status.st_mode))
        return TSlot::Taken;
    why = S_ISLNK(status.st_mode) ? "a symbolic link" : S_ISDIR(status.st_mode) ? "a folder" : "not a regular file";
    return TSlot::Blocked;
}
} // namespace

std::string BackupFileName(const std::string& fileName, int n) {
    const std::string stem = EndsWith(fileName, DocumentExtension)
                                 ? fileName.substr(0, fileName.size() - DocumentExtension.size())
                                 : fileName;
    return stem + (n == 1 ? ".old" : ".old-" + std::to_string(n)) + DocumentExtension;
}

TPendingBackup::TPendingBackup(const std::string& fileName, int count) : FFileName(fileName), FCount(count) {
    struct stat status {};
    if (count <= 0 || ::stat(fileName.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return;
    try {
        SetAside();
    } catch (const std::exception& error) {
        // The document is still written: a lost backup must not turn a save into a failed one. Commit says it.
        FProblem = "the previous version of " + fileName + " could not be set aside as a backup (" + error.what() + ")";
    }
}

void TPendingBackup::SetAside() {
    const std::string hidden = HiddenNameBeside(BackupFileName(FFileName, 1));
    struct stat status {};
    // A second name is enough only for a file no one else may read, and that has no other name through which
    // it could still change.
    if (::stat(FFileName.c_str(), &status) == 0 && (status.st_mode & 077) == 0 && status.st_nlink == 1 &&
        ::linkat(AT_FDCWD, FFileName.c_str(), AT_FDCWD, hidden.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        FSetAside = hidden;
        return;
    }
    CopyToNewFile(FFileName, hidden);
    FSetAside = hidden;
}

TPendingBackup::~TPendingBackup() {
    if (!FSetAside.empty())
        ::unlink(FSetAside.c_str());
}

std::vector<std::string> TPendingBackup::Commit() noexcept {
    try {
        std::vector<std::string> problems;
        if (!FProblem.empty())
            problems.push_back(std::exchange(FProblem, {}));
        if (FSetAside.empty())
            return problems;

        // The names the versions move through: free ones and regular files, in order, up to the first free one
        // (the versions behind it stay where they are).
        std::vector<std::string> slots;
        bool reachedFree = false;
        for (int n = 1; n <= FCount && !reachedFree; ++n) {
            const std::string name = BackupFileName(FFileName, n);
            std::string why;
            switch (SlotAt(name, why)) {
            case TSlot::Blocked:
                problems.push_back("the backup name " + name + " is taken by " + why + "; it was left alone");
                break;
            case TSlot::Free:
                reachedFree = true;
                slots.push_back(name);
                break;
            case TSlot::Taken:
                slots.push_back(name);
                break;
            }
        }
        if (slots.empty()) {
            problems.push_back("the previous version of " + FFileName + " was not kept: no backup name is usable");
            return problems;
        }

        // Every move is a rename that replaces nothing; the oldest version is only put aside until the others have
        // moved, and removed last.
        std::vector<std::pair<std::string, std::string>> moved;
        int error = 0;
        std::string failedName;
        const auto move = [&](const std::string& from, const std::string& to) {
            error = RenameWithoutReplacing(from, to);
            if (error == 0)
                moved.emplace_back(from, to);
            else
                failedName = from;
            return error == 0;
        };
        std::string oldest;
        if (!reachedFree) {
            oldest = HiddenNameBeside(slots.back());
            if (!move(slots.back(), oldest) && error == ENOENT) // gone meanwhile: its name is free
                error = 0;
        }
        for (std::size_t i = slots.size() - 1; error == 0 && i > 0; --i)
            if (!move(slots[i - 1], slots[i]) && error == ENOENT)
                error = 0;
        if (error == 0 && move(FSetAside, slots.front())) {
            FSetAside.clear();
            if (!oldest.empty())
                ::unlink(oldest.c_str());
            return problems;
        }
        for (auto it = moved.rbegin(); it != moved.rend(); ++it)
            (void)RenameWithoutReplacing(it->second, it->first);
        problems.push_back("the previous version of " + FFileName + " was not kept: cannot rename " + failedName +
                           " (" + std::strerror(error) + ")");
        return problems;
    } catch (const std::exception&) {
        return {"the previous version of " + FFileName + " could not be kept as a backup"};
    }
}
