#include "model/usyncconflicts.h"

#include "core/ufileio.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {
const std::string Extension = ".lockleaf";

bool StartsWith(const std::string& text, const std::string& head) {
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

bool EndsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}
// A backup of a conflict copy (kept when the copy itself was written, by passwd say): "COPY.old.lockleaf",
// "COPY.old-2.lockleaf". It is an older version of the copy, not a copy of its own to merge.
bool IsBackupOfACopy(const std::string& candidate) {
    const std::string stem = candidate.substr(0, candidate.size() - Extension.size());
    const std::size_t old = stem.rfind(".old");
    if (old == std::string::npos)
        return false;
    const std::string rest = stem.substr(old + 4);
    if (rest.empty())
        return true;
    return rest.size() > 1 && rest[0] == '-' && rest.find_first_not_of("0123456789", 1) == std::string::npos;
}
} // namespace

bool IsSyncConflictCopyName(const std::string& documentName, const std::string& candidate) {
    const std::string stem = EndsWith(documentName, Extension)
                                 ? documentName.substr(0, documentName.size() - Extension.size())
                                 : documentName;
    if (candidate == documentName || !EndsWith(candidate, Extension))
        return false;
    if (StartsWith(candidate, stem + ".sync-conflict-"))
        return !IsBackupOfACopy(candidate);
    const std::string open = stem + " (";
    const std::string close = ")" + Extension;
    if (!StartsWith(candidate, open) || !EndsWith(candidate, close) || candidate.size() < open.size() + close.size())
        return false;
    const std::string inside = candidate.substr(open.size(), candidate.size() - open.size() - close.size());
    return StartsWith(inside, "conflicted copy") || inside.find(" conflicted copy") != std::string::npos;
}

std::vector<std::string> FindSyncConflictCopies(const std::string& documentPath) {
    const fs::path document(documentPath);
    const std::string name = document.filename().string();
    std::vector<std::string> copies;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(document.parent_path(), error)) {
        std::error_code typeError;
        if (entry.is_regular_file(typeError) && IsSyncConflictCopyName(name, entry.path().filename().string()))
            copies.push_back(entry.path().string());
    }
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::string MarkConflictCopyMerged(const std::string& copyPath) {
    // A sync tool names its copies by the day, so a copy merged earlier may have left the same name with
    // ".merged" already: that one is kept, and this one takes the next free number.
    constexpr int maxNumber = 1000;
    for (int n = 1; n <= maxNumber; ++n) {
        const std::string merged = copyPath + ".merged" + (n == 1 ? std::string() : "-" + std::to_string(n));
        const int error = RenameWithoutReplacing(copyPath, merged);
        if (error == 0)
            return merged;
        if (error != EEXIST)
            throw std::runtime_error("Cannot rename " + copyPath + ": " + std::strerror(error));
    }
    throw std::runtime_error("Cannot rename " + copyPath + ": " + std::to_string(maxNumber) +
                             " merged copies of that name exist already");
}
