#include "model/umerge.h"

#include "model/uentrytreecopy.h"

#include <iterator>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace {
// An entry's place among its siblings: its title and how many earlier siblings have the same title.
using TEntryKey = std::pair<std::string, int>;
using TKeyedChildren = std::map<TEntryKey, const TEntryTreeNode*>;

std::vector<std::pair<TEntryKey, const TEntryTreeNode*>> KeyedChildren(const TEntryTreeNode* parent) {
    std::vector<std::pair<TEntryKey, const TEntryTreeNode*>> keyed;
    if (parent == nullptr)
        return keyed;
    std::map<std::string, int> seen;
    keyed.reserve(parent->Children.size());
    for (const auto& child : parent->Children)
        keyed.push_back({{child->Title, seen[child->Title]++}, child.get()});
    return keyed;
}

TKeyedChildren ChildMap(const TEntryTreeNode* parent) {
    TKeyedChildren map;
    for (const auto& [key, child] : KeyedChildren(parent))
        map.emplace(key, child);
    return map;
}

const TEntryTreeNode* Find(const TKeyedChildren& map, const TEntryKey& key) {
    const auto it = map.find(key);
    return it == map.end() ? nullptr : it->second;
}

// One entry of the merged level with its version on each side; a missing version is null.
struct TSlot {
    const TEntryTreeNode* Base;
    const TEntryTreeNode* Ours;
    const TEntryTreeNode* Theirs;
};

// A merged entry whose children are still to be merged.
struct TPendingLevel {
    TEntryTreeNode* Target;
    const TEntryTreeNode* Base;
    const TEntryTreeNode* Ours;
    const TEntryTreeNode* Theirs;
};

// Ours' order, with each entry only theirs has placed after the entry that precedes it in theirs and after
// the entries only ours has there: where both sides added at one place, ours' additions come first.
std::list<TSlot> LevelSlots(const TPendingLevel& level) {
    const TKeyedChildren base = ChildMap(level.Base);
    const TKeyedChildren theirs = ChildMap(level.Theirs);
    std::list<TSlot> slots;
    std::map<TEntryKey, std::list<TSlot>::iterator> byKey;
    for (const auto& [key, child] : KeyedChildren(level.Ours))
        byKey.emplace(key, slots.insert(slots.end(), TSlot{Find(base, key), child, Find(theirs, key)}));
    auto insertAt = slots.begin();
    const auto skipOursOnly = [&slots](std::list<TSlot>::iterator at) {
        while (at != slots.end() && at->Theirs == nullptr)
            ++at;
        return at;
    };
    insertAt = skipOursOnly(insertAt);
    for (const auto& [key, child] : KeyedChildren(level.Theirs)) {
        const auto known = byKey.find(key);
        if (known != byKey.end()) {
            insertAt = skipOursOnly(std::next(known->second));
            continue;
        }
        const auto added = slots.insert(insertAt, TSlot{Find(base, key), nullptr, child});
        insertAt = std::next(added);
    }
    return slots;
}

} // namespace

TMergeResult MergeEntryTrees(const TEntryTreeNode* base, const TEntryTreeNode& ours, const TEntryTreeNode& theirs,
                             const std::string& conflictSuffix) {
    TMergeResult result;
    result.Root = std::make_unique<TEntryTreeNode>(ours.Title);
    result.Root->Content = ours.Content;
    std::vector<TPendingLevel> pending{{result.Root.get(), base, &ours, &theirs}};
    while (!pending.empty()) {
        const TPendingLevel level = pending.back();
        pending.pop_back();
        for (const TSlot& slot : LevelSlots(level)) {
            if (slot.Ours != nullptr && slot.Theirs != nullptr) {
                const std::string& mine = slot.Ours->Content;
                const std::string& other = slot.Theirs->Content;
                const bool theirsOnlyChanged = slot.Base != nullptr && slot.Base->Content == mine;
                const bool conflict =
                    mine != other && !theirsOnlyChanged && !(slot.Base != nullptr && slot.Base->Content == other);
                TEntryTreeNode* merged = level.Target->AddNewChild(slot.Ours->Title, theirsOnlyChanged ? other : mine);
                if (conflict) {
                    level.Target->AddNewChild(slot.Ours->Title + conflictSuffix, other);
                    ++result.Conflicts;
                }
                pending.push_back({merged, slot.Base, slot.Ours, slot.Theirs});
                continue;
            }
            const TEntryTreeNode* present = slot.Ours != nullptr ? slot.Ours : slot.Theirs;
            // Deleted on the other side: it goes only when this side left it exactly as it was.
            if (slot.Base != nullptr && SameSubtree(*slot.Base, *present))
                continue;
            level.Target->AddChild(present->CloneSubtree().release());
        }
    }
    return result;
}
