#include "model/usyncconflicts.h"

#include <algorithm>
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
} // namespace

bool IsSyncConflictCopyName(const std::string& documentName, const std::string& candidate) {
    const std::string stem = EndsWith(documentName, Extension)
                                 ? documentName.substr(0, documentName.size() - Extension.size())
                                 : documentName;
    if (candidate == documentName || !EndsWith(candidate, Extension))
        return false;
    if (StartsWith(candidate, stem + ".sync-conflict-"))
        return true;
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
    const std::string merged = copyPath + ".merged";
    std::error_code error;
    fs::rename(fs::path(copyPath), fs::path(merged), error);
    if (error)
        throw std::runtime_error("Cannot rename " + copyPath + ": " + error.message());
    return merged;
}
