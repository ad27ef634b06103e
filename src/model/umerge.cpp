#include "model/umerge.h"

#include "crypto/ulockleafcrypto.h"
#include "model/uattachment.h"
#include "model/uentrytreecopy.h"
#include "model/umarkdownlinks.h"
#include "model/umergeattachments.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <list>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
using TSiblings = std::vector<const TEntryTreeNode*>;

// How the merge reads its inputs.
struct TMergeMode {
    bool BaseDigests = false; // the base's texts are their digests (DigestMergeBase)
    bool Consume = false;     // ours and theirs belong to the merge, which may move out of them
};

TSHA256Digest DigestOfText(std::string_view text) {
    return SHA256_DigestOf(TByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string_view DigestView(const TSHA256Digest& digest) {
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

// Whether a side's text is the base entry's.
bool BaseTextIs(const TEntryTreeNode& base, const std::string& text, TMergeMode mode) {
    if (!mode.BaseDigests)
        return base.Content == text;
    return base.Content == DigestView(DigestOfText(text));
}

// SameSubtree against a base whose texts may be digests.
bool SameAsBase(const TEntryTreeNode& base, const TEntryTreeNode& side, TMergeMode mode) {
    if (!mode.BaseDigests)
        return SameSubtree(base, side);
    std::vector<std::pair<const TEntryTreeNode*, const TEntryTreeNode*>> pending{{&base, &side}};
    while (!pending.empty()) {
        const auto [was, is] = pending.back();
        pending.pop_back();
        if (was->Title != is->Title || was->Children.size() != is->Children.size() ||
            !BaseTextIs(*was, is->Content, mode) || !SameAttachments(*was, *is))
            return false;
        for (std::size_t i = 0; i < was->Children.size(); ++i)
            pending.emplace_back(was->Children[i].get(), is->Children[i].get());
    }
    return true;
}

// The merge only reads its inputs unless it owns them (mode.Consume), and then nothing reads a text or an entry
// again once it has been taken: the consuming MergeEntryTrees holds the trees as non-const, so the casts below
// never touch a const object.
std::string TakeText(const std::string& text, TMergeMode mode) {
    if (!mode.Consume)
        return text;
    return std::move(const_cast<std::string&>(text));
}

// text with its links to the attachments renamed pointing to their new names.
std::string LinkedToRenamed(std::string text, const TAttachmentRenames& renamed) {
    if (renamed.empty())
        return text;
    const TSecretString taken(std::move(text));
    const TSecretString linked =
        RewriteLinkTargets(taken.View(), [&renamed](std::string_view target) -> std::optional<std::string> {
            const auto found = renamed.find(AttachmentNameOfLink(target));
            if (found == renamed.end())
                return std::nullopt;
            return AttachmentLink(found->second);
        });
    return linked.Text();
}

std::unique_ptr<TEntryTreeNode> TakeSubtree(const TEntryTreeNode& entry, TMergeMode mode) {
    if (!mode.Consume)
        return entry.CloneSubtree();
    auto& from = const_cast<TEntryTreeNode&>(entry);
    // The entry itself stays where it is, emptied: taking it out of its parent's list would cost a search there.
    auto moved = std::make_unique<TEntryTreeNode>(std::move(from.Title));
    moved->Content = std::move(from.Content);
    moved->Attachments = std::exchange(from.Attachments, {});
    moved->Words = std::move(from.Words);
    moved->Children = std::exchange(from.Children, {});
    for (const auto& child : moved->Children)
        child->Parent = moved.get();
    return moved;
}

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
// fromDigests: fromAll's texts are digests (the base's, from DigestMergeBase), so toAll's are paired by theirs.
void AlignGroup(const TSiblings& fromAll, const std::vector<int>& from, const TSiblings& toAll,
                const std::vector<int>& to, bool fromDigests, TAlignment& alignment) {
    std::vector<int> toOfFrom(from.size(), -1);
    std::vector<int> fromOfTo(to.size(), -1);
    const auto match = [&](std::size_t f, std::size_t t) {
        toOfFrom[f] = static_cast<int>(t);
        fromOfTo[t] = static_cast<int>(f);
    };
    if (from.size() == 1 && to.size() == 1) {
        match(0, 0);
    } else {
        std::vector<TSHA256Digest> toDigests;
        if (fromDigests) {
            toDigests.reserve(to.size());
            for (const int t : to)
                toDigests.push_back(DigestOfText(toAll[t]->Content));
        }
        std::unordered_map<std::string_view, std::vector<int>> toByText; // the next to pair at the back
        for (std::size_t t = to.size(); t-- > 0;)
            toByText[fromDigests ? DigestView(toDigests[t]) : std::string_view(toAll[to[t]]->Content)].push_back(
                static_cast<int>(t));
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
TAlignment Align(const TSiblings& from, const TSiblings& to, bool fromDigests = false) {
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
            AlignGroup(from, group.From, to, group.To, fromDigests, alignment);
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
std::list<TSlot> LevelSlots(const TPendingLevel& level, TMergeMode mode) {
    const TSiblings base = ChildrenOf(level.Base);
    TSideLevel ours{ChildrenOf(level.Ours), {}, {}};
    TSideLevel theirs{ChildrenOf(level.Theirs), {}, {}};
    ours.BaseOf = Align(base, ours.Entries, mode.BaseDigests).FromOfTo;
    theirs.BaseOf = Align(base, theirs.Entries, mode.BaseDigests).FromOfTo;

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

// With mode.Consume the texts are taken only after everything that compares them at their level has run: the
// level's pairing is done before its slots are filled, and the levels below pair children, not these entries.
TMergeResult Merge(const TEntryTreeNode* base, const TEntryTreeNode& ours, const TEntryTreeNode& theirs,
                   const std::string& conflictSuffix, TMergeMode mode) {
    TMergeResult result;
    result.Root = std::make_unique<TEntryTreeNode>(TakeText(ours.Title, mode));
    result.Root->Content = TakeText(ours.Content, mode);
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
        for (const TSlot& slot : LevelSlots(level, mode)) {
            if (slot.Ours != nullptr && slot.Theirs != nullptr) {
                const std::string& mine = slot.Ours->Content;
                const std::string& other = slot.Theirs->Content;
                // Equal texts merge into themselves whatever the base holds, so the base is asked only about
                // differing ones (which matters when its texts are digests to be computed).
                const bool same = mine == other;
                const bool theirsOnlyChanged = !same && slot.Base != nullptr && BaseTextIs(*slot.Base, mine, mode);
                const bool conflict =
                    !same && !theirsOnlyChanged && !(slot.Base != nullptr && BaseTextIs(*slot.Base, other, mode));
                std::string conflictTitle = conflict ? slot.Ours->Title + conflictSuffix : std::string();
                TEntryTreeNode* merged = level.Target->AddNewChild(
                    TakeText(slot.Ours->Title, mode), theirsOnlyChanged ? TakeText(other, mode) : TakeText(mine, mode));
                // The conflict sibling holds none: its text's links find theirs' files in the merged entry, a file
                // both sides changed under the name of theirs' copy.
                TAttachmentRenames renamed;
                result.Conflicts +=
                    MergeAttachments(slot.Base, *slot.Ours, *slot.Theirs, conflictSuffix, *merged, &renamed);
                if (conflict) {
                    level.Target->AddNewChild(std::move(conflictTitle),
                                              LinkedToRenamed(TakeText(other, mode), renamed));
                    ++result.Conflicts;
                }
                pending.push_back({merged, slot.Base, slot.Ours, slot.Theirs});
                continue;
            }
            const TEntryTreeNode* present = slot.Ours != nullptr ? slot.Ours : slot.Theirs;
            // Deleted on the other side: it goes only when this side left it exactly as it was.
            if (slot.Base != nullptr && SameAsBase(*slot.Base, *present, mode))
                continue;
            level.Target->AddChild(TakeSubtree(*present, mode).release());
        }
    }
    return result;
}

} // namespace

TMergeResult MergeEntryTrees(const TEntryTreeNode* base, const TEntryTreeNode& ours, const TEntryTreeNode& theirs,
                             const std::string& conflictSuffix) {
    return Merge(base, ours, theirs, conflictSuffix, {});
}

TMergeBase DigestMergeBase(std::unique_ptr<TEntryTreeNode> base) {
    if (base == nullptr)
        return {};
    // The merge never reads the base's words.
    base->Words.reset();
    std::vector<TEntryTreeNode*> pending{base.get()};
    while (!pending.empty()) {
        TEntryTreeNode* entry = pending.back();
        pending.pop_back();
        const TSHA256Digest digest = DigestOfText(entry->Content);
        std::string& text = entry->Content;
        text.resize(text.capacity());
        SecureWipe(text.data(), text.size());
        std::string().swap(text);
        text.assign(DigestView(digest));
        for (const auto& child : entry->Children)
            pending.push_back(child.get());
    }
    return {std::move(base)};
}

TMergeResult MergeEntryTrees(const TMergeBase* base, std::unique_ptr<TEntryTreeNode> ours,
                             std::unique_ptr<TEntryTreeNode> theirs, const std::string& conflictSuffix) {
    const TEntryTreeNode* baseTree = base != nullptr ? base->Tree.get() : nullptr;
    return Merge(baseTree, *ours, *theirs, conflictSuffix, {baseTree != nullptr, true});
}
