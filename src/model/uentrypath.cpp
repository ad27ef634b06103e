#include "model/uentrypath.h"

#include <string_view>
#include <vector>

namespace {
const std::string pathSeparator = " > ";

// Among equal titles the first one that leads to a match wins, so the search backtracks; its list of places to
// try next keeps a deep tree off the call stack.
const TEntryTreeNode* FindBelow(const TEntryTreeNode& root, std::string_view path) {
    struct TPlace {
        const TEntryTreeNode* Parent;
        std::size_t Next;
        std::string_view Rest;
    };
    std::vector<TPlace> stack{{&root, 0, path}};
    while (!stack.empty()) {
        TPlace& place = stack.back();
        if (place.Next == place.Parent->Children.size()) {
            stack.pop_back();
            continue;
        }
        const TEntryTreeNode* child = place.Parent->Children[place.Next++].get();
        const std::string& title = child->Title;
        if (place.Rest.substr(0, title.size()) != title)
            continue;
        const std::string_view after = place.Rest.substr(title.size());
        if (after.empty())
            return child;
        if (after.substr(0, pathSeparator.size()) == pathSeparator)
            stack.push_back({child, 0, after.substr(pathSeparator.size())});
    }
    return nullptr;
}
} // namespace

const TEntryTreeNode* FindEntryByPath(const TEntryTreeNode& root, const std::string& path) {
    return FindBelow(root, path);
}
