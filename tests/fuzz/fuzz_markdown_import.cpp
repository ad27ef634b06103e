// The Markdown import: the input describes a folder (NUL-separated pairs of a relative path and the
// file's bytes; a path ending in "/" is a folder), which is made on disk and imported.
#include "fuzztarget.h"
#include "model/udatamodel.h"
#include "model/umarkdownexchange.h"
#include "scratchfolder.h"
#include "tools/umodeltexts.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {
namespace fs = std::filesystem;

constexpr std::size_t MaxItems = 64;
constexpr std::size_t MaxDepth = 8;

// The parts of a path that stays inside the folder, or none when it would leave it.
std::vector<std::string> SafeParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part == "." || part == ".." || part.size() > 200)
            return {};
        if (!part.empty())
            parts.push_back(part);
        start = slash + 1;
    }
    return parts.size() <= MaxDepth ? parts : std::vector<std::string>{};
}

void MakeFolder(const fs::path& folder, const std::string& input) {
    std::size_t at = 0;
    for (std::size_t item = 0; item < MaxItems && at < input.size(); ++item) {
        const std::size_t nameEnd = std::min(input.find('\0', at), input.size());
        const std::string name = input.substr(at, nameEnd - at);
        const std::size_t bytesEnd =
            nameEnd < input.size() ? std::min(input.find('\0', nameEnd + 1), input.size()) : input.size();
        const std::string bytes = nameEnd < input.size() ? input.substr(nameEnd + 1, bytesEnd - nameEnd - 1) : "";
        at = bytesEnd + 1;
        const std::vector<std::string> parts = SafeParts(name);
        if (parts.empty())
            continue;
        fs::path path = folder;
        for (const std::string& part : parts)
            path /= part;
        std::error_code error;
        const bool isFolder = name.back() == '/';
        fs::create_directories(isFolder ? path : path.parent_path(), error);
        if (!error && !isFolder && !fs::exists(path, error))
            WriteScratchFile(path, bytes);
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static TScratchFolder scratch;
    const fs::path folder = scratch.Path / "import";
    fs::remove_all(folder);
    fs::create_directory(folder);
    MakeFolder(folder, FuzzInput(data, size));
    TDataModel model{CatalogueModelTexts()};
    model.ClearTree();
    try {
        ImportMarkdownFolder(folder.string(), model);
    } catch (const std::exception&) {
    }
    return 0;
}
