/*
 * Records where an entry sits as the titles from the top level down, each with the number of
 * earlier siblings of that title, and walks such a record from a root to find the entry again.
 */
#include "model/uentryplace.h"

#include <algorithm>

TEntryPlace PlaceOf(const TEntryTreeNode& entry) {
    TEntryPlace place;
    for (const TEntryTreeNode* node = &entry; node->Parent != nullptr; node = node->Parent) {
        int earlier = 0;
        for (const auto& sibling : node->Parent->Children) {
            if (sibling.get() == node)
                break;
            // Only same-titled siblings count, so the third "Notes" among its siblings is
            // ("Notes", 2) however many other titles stand between them.
            earlier += sibling->Title == node->Title ? 1 : 0;
        }
        place.emplace_back(node->Title, earlier);
    }
    // The walk went from the entry upward.
    std::reverse(place.begin(), place.end());
    return place;
}

TEntryTreeNode* FindPlace(const TEntryTreeNode& root, const TEntryPlace& place) {
    const TEntryTreeNode* node = &root;
    for (const auto& [title, earlier] : place) {
        const TEntryTreeNode* found = nullptr;
        int seen = 0;
        for (const auto& child : node->Children) {
            if (child->Title == title && seen++ == earlier) {
                found = child.get();
                break;
            }
        }
        if (found == nullptr)
            return nullptr;
        node = found;
    }
    // An empty place leads to root itself, which is no answer.
    return node == &root ? nullptr : const_cast<TEntryTreeNode*>(node);
}
