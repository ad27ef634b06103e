#include "cli/uclitreetext.h"

namespace {
const std::string pathSeparator = " > ";

void AppendEntryLines(std::string& out, const TEntryTreeNode& parent, std::size_t depth) {
    for (const auto& child : parent.Children) {
        out.append(depth * 2, ' ');
        out += child->Title;
        out += '\n';
        AppendEntryLines(out, *child, depth + 1);
    }
}

const TEntryTreeNode* FindBelow(const TEntryTreeNode& parent, std::string_view rest) {
    for (const auto& child : parent.Children) {
        const std::string& title = child->Title;
        if (rest.substr(0, title.size()) != title)
            continue;
        const std::string_view after = rest.substr(title.size());
        if (after.empty())
            return child.get();
        if (after.substr(0, pathSeparator.size()) == pathSeparator)
            if (const TEntryTreeNode* found = FindBelow(*child, after.substr(pathSeparator.size())))
                return found;
    }
    return nullptr;
}
} // namespace

std::string FormatEntryTree(const TEntryTreeNode& root) {
    std::string out;
    AppendEntryLines(out, root, 0);
    return out;
}

const TEntryTreeNode* FindEntryByPath(const TEntryTreeNode& root, const std::string& path) {
    return FindBelow(root, path);
}

std::string FormatSearchResults(const TSearchResultList& results) {
    std::string out;
    for (const TSearchResult& result : results) {
        out += result.Path;
        if (!result.Snippet.empty())
            out += "  -  " + result.Snippet;
        out += '\n';
    }
    return out;
}
