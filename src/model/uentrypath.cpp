// Finding an entry by its path of titles, as the command line names entries: "Work > Projects > Plans".
#include "model/uentrytreenode.h"

#include <string_view>
#include <vector>

namespace {
const std::string pathSeparator = " > ";
} // namespace

// Among equal titles the first one that leads to a match wins, so the search backtracks; its list of places to
// try next keeps a deep tree off the call stack.
TEntryTreeNode* TEntryTreeNode::FindByTitlePath(const std::string& path) const {
    struct TPlace {
        const TEntryTreeNode* Parent;
        std::size_t Next;
        std::string_view Rest;
    };
    std::vector<TPlace> stack{{this, 0, path}};
    while (!stack.empty()) {
        TPlace& place = stack.back();
        if (place.Next == place.Parent->Children.size()) {
            stack.pop_back();
            continue;
        }
        TEntryTreeNode* child = place.Parent->Children[place.Next++].get();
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
