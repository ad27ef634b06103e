#include "model/umerge.h"

#include "model/uentrytreecopy.h"

#include <iterator>
#include <list>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {
using TSiblings = std::vector<const TEntryTreeNode*>;

TSiblings ChildrenOf(const TEntryTreeNode* parent) {
    TSiblings children;
    if (parent == nullptr)
        return children;
    children.reserve(parent->Children.size());
    for (const auto& child : parent->Children)
        children.push_back(child.get());
    return children;
}

// Which entry of one sibling list is which of another: the partner's index on either side, -1 for none.
struct TAlignment {
    std::vector<int> ToOfFrom;
    std::vector<int> FromOfTo;
};

// Siblings pair by title; among equal titles the first with the first, the second with the second.
TAlignment Align(const TSiblings& from, const TSiblings& to) {
    TAlignment alignment{std::vector<int>(from.size(), -1), std::vector<int>(to.size(), -1)};
    std::unordered_map<std::string_view, std::vector<int>> toByTitle; // indexes in to, the last to pair at the back
    for (std::size_t i = to.size(); i-- > 0;)
        toByTitle[to[i]->Title].push_back(static_cast<int>(i));
    for (std::size_t i = 0; i < from.size(); ++i) {
        const auto same = toByTitle.find(from[i]->Title);
        if (same == toByTitle.end() || same->second.empty())
            continue;
        alignment.ToOfFrom[i] = same->second.back();
        alignment.FromOfTo[same->second.back()] = static_cast<int>(i);
        same->second.pop_back();
    }
    return alignment;
}

// Whether a side put entries it kept from the base in another order than the base has them.
bool Reordered(const std::vector<int>& baseOfSide) {
    int last = -1;
    for (const int base : baseOfSide) {
        if (base < 0)
            continue;
        if (base < last)
            return true;
        last = base;
    }
    return false;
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

// One side's siblings and, for each, its base entry and its partner on the other side (indexes, -1 for none).
struct TSideLevel {
    TSiblings Entries;
    std::vector<int> BaseOf;
    std::vector<int> PartnerOf;
};

// The order of the side that lead: ours, unless only theirs changed the order of the entries from the base.
// Each entry only the other side has is placed after the entry that precedes it there. Where both sides added
// at one place ours' additions come first: after the entries only ours has there when ours leads, before
// those only theirs has when theirs leads.
std::list<TSlot> LevelSlots(const TPendingLevel& level) {
    const TSiblings base = ChildrenOf(level.Base);
    TSideLevel ours{ChildrenOf(level.Ours), {}, {}};
    TSideLevel theirs{ChildrenOf(level.Theirs), {}, {}};
    ours.BaseOf = Align(base, ours.Entries).FromOfTo;
    theirs.BaseOf = Align(base, theirs.Entries).FromOfTo;

    // Entries from the base pair through it; the ones neither side had there (every entry without a base)
    // pair with each other.
    std::vector<int> baseToTheirs(base.size(), -1);
    for (std::size_t i = 0; i < theirs.Entries.size(); ++i)
        if (theirs.BaseOf[i] >= 0)
            baseToTheirs[theirs.BaseOf[i]] = static_cast<int>(i);
    ours.PartnerOf.assign(ours.Entries.size(), -1);
    theirs.PartnerOf.assign(theirs.Entries.size(), -1);
    TSiblings oursAdded;
    TSiblings theirsAdded;
    std::vector<int> oursAddedIndex;
    std::vector<int> theirsAddedIndex;
    for (std::size_t i = 0; i < ours.Entries.size(); ++i) {
        if (ours.BaseOf[i] < 0) {
            oursAdded.push_back(ours.Entries[i]);
            oursAddedIndex.push_back(static_cast<int>(i));
        } else if (const int partner = baseToTheirs[ours.BaseOf[i]]; partner >= 0) {
            ours.PartnerOf[i] = partner;
            theirs.PartnerOf[partner] = static_cast<int>(i);
        }
    }
    for (std::size_t i = 0; i < theirs.Entries.size(); ++i) {
        if (theirs.BaseOf[i] < 0) {
            theirsAdded.push_back(theirs.Entries[i]);
            theirsAddedIndex.push_back(static_cast<int>(i));
        }
    }
    const TAlignment added = Align(oursAdded, theirsAdded);
    for (std::size_t i = 0; i < oursAdded.size(); ++i) {
        if (const int partner = added.ToOfFrom[i]; partner >= 0) {
            ours.PartnerOf[oursAddedIndex[i]] = theirsAddedIndex[partner];
            theirs.PartnerOf[theirsAddedIndex[partner]] = oursAddedIndex[i];
        }
    }

    const bool theirsLead = Reordered(theirs.BaseOf) && !Reordered(ours.BaseOf);
    const TSideLevel& lead = theirsLead ? theirs : ours;
    const TSideLevel& other = theirsLead ? ours : theirs;
    const auto slotOf = [&](bool ofOurs, std::size_t i) {
        const TSideLevel& side = ofOurs ? ours : theirs;
        const TSiblings& across = (ofOurs ? theirs : ours).Entries;
        const TEntryTreeNode* inBase = side.BaseOf[i] >= 0 ? base[side.BaseOf[i]] : nullptr;
        const TEntryTreeNode* partner = side.PartnerOf[i] >= 0 ? across[side.PartnerOf[i]] : nullptr;
        return ofOurs ? TSlot{inBase, side.Entries[i], partner} : TSlot{inBase, partner, side.Entries[i]};
    };
    std::list<TSlot> slots;
    std::vector<std::list<TSlot>::iterator> placeOfLead;
    placeOfLead.reserve(lead.Entries.size());
    for (std::size_t i = 0; i < lead.Entries.size(); ++i)
        placeOfLead.push_back(slots.insert(slots.end(), slotOf(!theirsLead, i)));
    const auto pastLeadOnly = [&](std::list<TSlot>::iterator at) {
        if (theirsLead)
            return at;
        while (at != slots.end() && at->Theirs == nullptr)
            ++at;
        return at;
    };
    auto insertAt = pastLeadOnly(slots.begin());
    for (std::size_t i = 0; i < other.Entries.size(); ++i) {
        if (other.PartnerOf[i] >= 0)
            insertAt = pastLeadOnly(std::next(placeOfLead[other.PartnerOf[i]]));
        else
            insertAt = std::next(slots.insert(insertAt, slotOf(theirsLead, i)));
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
