#include "model/utextexport.h"

#include <vector>

namespace {
void AppendOneLine(std::string& out, const std::string& title) {
    for (const char c : title)
        out += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
}
} // namespace

std::string EntriesToText(const TEntryTreeNode& root) {
    std::string out;
    // The titles from the top down to the entry being written; depth d is at index d - 1.
    std::vector<const std::string*> path;
    ForEachDescendant(root, [&](const TEntryTreeNode& entry, int depth) {
        path.resize(static_cast<std::size_t>(depth - 1));
        path.push_back(&entry.Title);
        out += "==> ";
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (i > 0)
                out += " > ";
            AppendOneLine(out, *path[i]);
        }
        out += " <==\n";
        out += entry.Content;
        if (!entry.Content.empty() && entry.Content.back() != '\n')
            out += '\n';
        out += '\n';
    });
    return out;
}
