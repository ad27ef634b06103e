#include "model/umerge.h"

#include "model/uentrytreecopy.h"
#include "model/umergeattachments.h"

#include <algorithm>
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

// The positions in values (distinct numbers) of a longest increasing run, in order; n log n.
std::vector<int> LongestIncreasing(const std::vector<int>& values) {
    std::vector<int> tails;                       // per run length, where the smallest end of one is
    std::vector<int> previous(values.size(), -1); // per position, the one before it in its run
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto at = std::lower_bound(tails.begin(), tails.end(), values[i],
                                         [&values](int position, int value) { return values[position] < value; });
        if (at != tails.begin())
            previous[i] = *std::prev(at);
        if (at == tails.end())
            tails.push_back(static_cast<int>(i));
        else
            *at = static_cast<int>(i);
    }
    std::vector<int> run(tails.size());
    int position = tails.empty() ? -1 : tails.back();
    for (std::size_t i = run.size(); i-- > 0; position = previous[position])
        run[i] = position;
    return run;
}

// Pairs the siblings with one title, as diff3 pairs lines: equal texts first (the k-th with a text on one side
// with the k-th with it on the other, wherever they stand), then, between the longest run of those pairs that
// keeps its order on both sides, the rest in order as a changed hunk's lines; what is left after that pairs in
// order too, so an entry both changed and moved among its twins is still found. from and to hold the indexes
// of the group's entries in fromAll and toAll, in order.
void AlignGroup(const TSiblings& fromAll, const std::vector<int>& from, const TSiblings& toAll,
                const std::vector<int>& to, TAlignment& alignment) {
    std::vector<int> toOfFrom(from.size(), -1);
    std::vector<int> fromOfTo(to.size(), -1);
    const auto match = [&](std::size_t f, std::size_t t) {
        toOfFrom[f] = static_cast<int>(t);
        fromOfTo[t] = static_cast<int>(f);
    };
    if (from.size() == 1 && to.size() == 1) {
        match(0, 0);
    } else {
        std::unordered_map<std::string_view, std::vector<int>> toByText; // the next to pair at the back
        for (std::size_t t = to.size(); t-- > 0;)
            toByText[toAll[to[t]]->Content].push_back(static_cast<int>(t));
        std::vector<int> sameText; // positions in from paired by their text, in order
        for (std::size_t f = 0; f < from.size(); ++f) {
            const auto same = toByText.find(fromAll[from[f]]->Content);
            if (same == toByText.end() || same->second.empty())
                continue;
            match(f, same->second.back());
            same->second.pop_back();
            sameText.push_back(static_cast<int>(f));
        }
        std::vector<int> partners(sameText.size());
        for (std::size_t i = 0; i < sameText.size(); ++i)
            partners[i] = toOfFrom[sameText[i]];
        // Pairs the unpaired positions of [f, fEnd) and [t, tEnd) in order.
        const auto pairInOrder = [&](std::size_t f, std::size_t fEnd, std::size_t t, std::size_t tEnd) {
            for (;; ++f, ++t) {
                while (f < fEnd && toOfFrom[f] >= 0)
                    ++f;
                while (t < tEnd && fromOfTo[t] >= 0)
                    ++t;
                if (f >= fEnd || t >= tEnd)
                    return;
                match(f, t);
            }
        };
        std::size_t f = 0;
        std::size_t t = 0;
        for (const int anchor : LongestIncreasing(partners)) {
            const auto fAnchor = static_cast<std::size_t>(sameText[anchor]);
            const auto tAnchor = static_cast<std::size_t>(partners[anchor]);
            pairInOrder(f, fAnchor, t, tAnchor);
            f = fAnchor + 1;
            t = tAnchor + 1;
        }
        pairInOrder(f, from.size(), t, to.size());
        pairInOrder(0, from.size(), 0, to.size());
    }
    for (std::size_t f = 0; f < from.size(); ++f) {
        if (toOfFrom[f] >= 0) {
            alignment.ToOfFrom[from[f]] = to[toOfFrom[f]];
            alignment.FromOfTo[to[toOfFrom[f]]] = from[f];
        }
    }
}

// Siblings pair by title only; for equal titles see AlignGroup. Linear in the siblings but for the n log n of
// equal titles.
TAlignment Align(const TSiblings& from, const TSiblings& to) {
    TAlignment alignment{std::vector<int>(from.size(), -1), std::vector<int>(to.size(), -1)};
    struct TGroup {
        std::vector<int> From;
        std::vector<int> To;
    };
    std::vector<TGroup> groups;
    std::unordered_map<std::string_view, std::size_t> groupOfTitle;
    groupOfTitle.reserve(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
        const auto [at, isNew] = groupOfTitle.try_emplace(from[i]->Title, groups.size());
        if (isNew)
            groups.emplace_back();
        groups[at->second].From.push_back(static_cast<int>(i));
    }
    for (std::size_t i = 0; i < to.size(); ++i) {
        const auto at = groupOfTitle.find(to[i]->Title);
        if (at != groupOfTitle.end())
            groups[at->second].To.push_back(static_cast<int>(i));
    }
    for (const TGroup& group : groups)
        if (!group.To.empty())
            AlignGroup(from, group.From, to, group.To, alignment);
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
    // Words are only ever added, so a word either side holds is one its owner accepted: the union, never a
    // three-way decision.
    for (const TEntryTreeNode* side : {&ours, &theirs}) {
        if (side->Words == nullptr || side->Words->Empty())
            continue;
        if (result.Root->Words == nullptr)
            result.Root->Words = std::make_unique<TNotebookWords>();
        result.Root->Words->AddAll(*side->Words);
    }
    result.Conflicts += MergeAttachments(base, ours, theirs, conflictSuffix, *result.Root);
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
                // The conflict sibling holds none: its text's links find theirs' files in the merged entry.
                result.Conflicts += MergeAttachments(slot.Base, *slot.Ours, *slot.Theirs, conflictSuffix, *merged);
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
