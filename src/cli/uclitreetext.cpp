#include "cli/uclitreetext.h"
#include "model/usearch.h"

std::string FormatEntryTree(const TEntryTreeNode& root) {
    std::string out;
    ForEachDescendant(root, [&out](const TEntryTreeNode& entry, int depth) {
        out.append(static_cast<std::size_t>(depth - 1) * 2, ' ');
        out += entry.Title;
        out += '\n';
    });
    return out;
}

std::string FormatSearchResults(const TSearchResultList& results) {
    std::string out;
    for (const TSearchResult& result : results) {
        // The title and a tab first: the rest of the line stays as it was, for a reader that cuts at the tab.
        for (const char c : result.Node->Title)
            out += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
        out += '\t';
        out += result.Path;
        if (!result.Snippet.empty())
            out += "  -  " + result.Snippet;
        out += '\n';
    }
    return out;
}
