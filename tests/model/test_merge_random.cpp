// The merge of random notebooks edited at random on both sides, checked against the rules that hold whatever
// the edits were. The edits are made on trees whose entries keep an id, so the check knows which entry of one
// version is which of another even where titles repeat; the merge itself sees only titles and texts.
#include "model/uattachment.h"
#include "model/uentrytreecopy.h"
#include "model/umerge.h"

#include "mergecases.h"
#include "modeltestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
// The same numbers with every standard library: the engine is fixed by the standard, the distributions are not.
class TRandom {
public:
    explicit TRandom(std::uint32_t seed) : FEngine(seed) {}
    // The raw engine output modulo count, so the numbers do not depend on a library's
    // distribution. count must be positive; Below(100) gives 0 to 99.
    int Below(int count) { return static_cast<int>(FEngine() % static_cast<std::uint32_t>(count)); }
    bool Percent(int percent) { return Below(100) < percent; }
    // from must not be empty.
    template <typename T> const T& Pick(const std::vector<T>& from) {
        return from[Below(static_cast<int>(from.size()))];
    }

private:
    std::mt19937 FEngine;
};

struct TModelEntry {
    std::string Title;
    std::string Text;
    // -1 only for the root. Every other entry holds the id of a parent whose Children lists it.
    int Parent = -1;
    // Ids in sibling order; the order is what the merge sees as the order of entries.
    std::vector<int> Children;
    std::map<std::string, std::string> Attachments; // name -> bytes
};

// A notebook as the test edits it: entries by id, 0 the root.
using TModelTree = std::map<int, TModelEntry>;

// Few titles, so that twins are common, some of them beyond ASCII; texts are unique or empty, so that a text
// names its entry unless it is empty.
class TEditor {
public:
    explicit TEditor(std::uint32_t seed) : FRandom(seed) {}

    TModelTree RandomTree() {
        // Id 0 is the root; it has no text and is never edited or removed.
        TModelTree tree{{0, {"root", "", -1, {}, {}}}};
        // Small trees make both sides touch the same entries often.
        const int size = 1 + FRandom.Below(FRandom.Percent(50) ? 8 : 24);
        for (int i = 0; i < size; ++i)
            Add(tree);
        return tree;
    }

    // A few random edits; now and then none, or only reorders.
    void Edit(TModelTree& tree) {
        // From 0 to 5 edits, so a side is sometimes left as the base.
        const int count = FRandom.Below(6);
        const bool onlyReorders = FRandom.Percent(15);
        for (int i = 0; i < count; ++i) {
            // Below(8) picks from 0 to 7; 5 has no case of its own and goes to Reorder along with
            // the onlyReorders rounds.
            switch (onlyReorders ? 5 : FRandom.Below(8)) {
            case 0:
                Add(tree);
                break;
            case 1:
                ChangeText(tree);
                break;
            case 2:
                Rename(tree);
                break;
            case 3:
                Delete(tree);
                break;
            case 4:
                Move(tree);
                break;
            case 6:
                PutAttachment(tree);
                break;
            case 7:
                RemoveAttachment(tree);
                break;
            default:
                Reorder(tree);
                break;
            }
        }
    }

private:
    // FNextText is shared with attachment bytes and only grows, so a non-empty text is never given
    // twice; "text 3" can belong to only one entry of a tree.
    std::string NewText() { return FRandom.Percent(25) ? std::string() : "text " + std::to_string(FNextText++); }
    std::string NewTitle() {
        // "A" three times and "B" twice, so twins with the same title under one parent are
        // frequent.
        static const std::vector<std::string> titles{"A", "A", "A", "B", "B", "Größe", "日記", "Ω ω", "C"};
        return FRandom.Pick(titles);
    }
    // The map gives ids in ascending order, so the picks depend only on the seed.
    static std::vector<int> Ids(const TModelTree& tree, bool withRoot) {
        std::vector<int> ids;
        for (const auto& [id, entry] : tree)
            if (withRoot || id != 0)
                ids.push_back(id);
        return ids;
    }
    void Insert(TModelTree& tree, int id, int parent) {
        std::vector<int>& children = tree[parent].Children;
        // Any position from 0 to the size, the end included. Insert does not detach, so a move
        // must call Detach first.
        children.insert(children.begin() + FRandom.Below(static_cast<int>(children.size()) + 1), id);
        tree[id].Parent = parent;
    }
    static void Detach(TModelTree& tree, int id) {
        // Callers pass only non-root ids, since the root's parent -1 is not in the tree. The entry
        // stays in the map with its old Parent until Insert or an erase.
        std::vector<int>& siblings = tree[tree[id].Parent].Children;
        siblings.erase(std::find(siblings.begin(), siblings.end(), id));
    }

    void Add(TModelTree& tree) {
        const int parent = FRandom.Pick(Ids(tree, true));
        // FNextId only grows, so an id deleted on one side is never reused for a different entry
        // on the other.
        const int id = FNextId++;
        tree[id] = {NewTitle(), NewText(), parent, {}, {}};
        Insert(tree, id, parent);
        if (FRandom.Percent(30))
            tree[id].Attachments[NewAttachmentName()] = "bytes " + std::to_string(FNextText++);
    }
    // Few names, so that both sides often add or change the same one; the bytes are new each time.
    std::string NewAttachmentName() {
        static const std::vector<std::string> names{"a.png", "a.png", "scan 1.pdf", "Größe"};
        return FRandom.Pick(names);
    }
    void PutAttachment(TModelTree& tree) {
        // The size check leaves at least one non-root id to pick. An existing name gets new bytes;
        // a missing one is added.
        if (tree.size() > 1)
            tree[FRandom.Pick(Ids(tree, false))].Attachments[NewAttachmentName()] =
                "bytes " + std::to_string(FNextText++);
    }
    void RemoveAttachment(TModelTree& tree) {
        std::vector<int> holders;
        for (const auto& [id, entry] : tree)
            if (!entry.Attachments.empty())
                holders.push_back(id);
        if (holders.empty())
            return;
        auto& attachments = tree[FRandom.Pick(holders)].Attachments;
        // Removes the attachment at a random place in name order.
        attachments.erase(std::next(attachments.begin(), FRandom.Below(static_cast<int>(attachments.size()))));
    }
    void ChangeText(TModelTree& tree) {
        if (tree.size() > 1)
            tree[FRandom.Pick(Ids(tree, false))].Text = NewText();
    }
    void Rename(TModelTree& tree) {
        if (tree.size() > 1)
            tree[FRandom.Pick(Ids(tree, false))].Title = NewTitle();
    }
    void Delete(TModelTree& tree) {
        if (tree.size() == 1)
            return;
        // Only the top of the subtree is detached. Its descendants are erased with it, so no other
        // parent's list is left pointing at them.
        const int top = FRandom.Pick(Ids(tree, false));
        Detach(tree, top);
        std::vector<int> doomed{top};
        // The stack pushes each erased entry's children, so a subtree of any depth goes without
        // recursion.
        while (!doomed.empty()) {
            const int id = doomed.back();
            doomed.pop_back();
            doomed.insert(doomed.end(), tree[id].Children.begin(), tree[id].Children.end());
            tree.erase(id);
        }
    }
    void Move(TModelTree& tree) {
        if (tree.size() == 1)
            return;
        const int moved = FRandom.Pick(Ids(tree, false));
        std::vector<int> targets;
        // A target is any id whose chain of parents reaches the root without passing moved. For
        // moved = 3 with child 5, the walk from 5 stops at 3, so 3 and 5 are left out, while the
        // root always remains a target.
        for (const int id : Ids(tree, true)) {
            int up = id;
            while (up != -1 && up != moved)
                up = tree[up].Parent;
            if (up != moved)
                targets.push_back(id);
        }
        Detach(tree, moved);
        // The new place may be under the same parent, which is then only a reorder.
        Insert(tree, moved, FRandom.Pick(targets));
    }
    void Reorder(TModelTree& tree) {
        std::vector<int> parents;
        for (const auto& [id, entry] : tree)
            if (entry.Children.size() > 1)
                parents.push_back(id);
        if (parents.empty())
            return;
        // Only parents with two or more children, since fewer gives nothing to shuffle.
        std::vector<int>& children = tree[FRandom.Pick(parents)].Children;
        // Fisher–Yates with Below, which may leave the order unchanged.
        for (std::size_t i = children.size(); i > 1; --i)
            std::swap(children[i - 1], children[FRandom.Below(static_cast<int>(i))]);
    }

    TRandom FRandom;
    // Starts at 1 because the root holds id 0.
    int FNextId = 1;
    int FNextText = 1;
};

std::unique_ptr<TEntryTreeNode> Build(const TModelTree& tree) {
    auto root = std::make_unique<TEntryTreeNode>("root");
    std::vector<std::pair<int, TEntryTreeNode*>> pending{{0, root.get()}};
    // A stack instead of recursion. Each parent's children are added in one pass, in model order,
    // so sibling order does not depend on the stack.
    while (!pending.empty()) {
        const auto [id, node] = pending.back();
        pending.pop_back();
        for (const int child : tree.at(id).Children) {
            TEntryTreeNode* entry = node->AddNewChild(tree.at(child).Title, tree.at(child).Text);
            // Attachments go in name order, the order of the map.
            for (const auto& [name, bytes] : tree.at(child).Attachments)
                entry->Attachments.push_back(MakeAttachment(name, TSecretString(bytes)));
            pending.emplace_back(child, entry);
        }
    }
    return root;
}

// name without the merge's conflict suffix, for a conflicting copy of an attachment.
std::string WithoutConflictSuffix(std::string name) {
    // Only the first occurrence is removed; a name without the suffix comes back unchanged.
    if (const std::size_t at = name.find(MergeCaseSuffix); at != std::string::npos)
        name.erase(at, MergeCaseSuffix.size());
    return name;
}

// Each entry as its path of titles and its text; a conflict entry also as the entry it stands beside. Each
// attachment as its entry's path, its name and bytes; a conflicting copy also under the name it had.
std::set<std::string> Signatures(const TEntryTreeNode& root) {
    std::set<std::string> signatures;
    std::vector<std::string> path;
    ForEachDescendant(root, [&](const TEntryTreeNode& entry, int depth) {
        // depth - 1 trims path to the titles of the entries above this one, below the root; this
        // entry's title is pushed at the end for its children.
        path.resize(depth - 1);
        std::string joined;
        for (const std::string& title : path)
            joined += title + '\x1f';
        // The control characters keep titles, text and names apart in one string, so "A" under "B"
        // cannot match an entry titled "B\x1fA".
        signatures.insert(joined + entry.Title + '\x1e' + entry.Content);
        for (const TAttachment& attachment : entry.Attachments) {
            const std::string bytes = '=' + std::string(attachment.View());
            signatures.insert(joined + entry.Title + '\x1d' + attachment.Name + bytes);
            // The stripped form lets a side's "scan 1.pdf" match a result copy named "scan 1" +
            // suffix + ".pdf", which holds the same bytes.
            signatures.insert(joined + entry.Title + '\x1d' + WithoutConflictSuffix(attachment.Name) + bytes);
        }
        const std::string& title = entry.Title;
        // A title ending in the suffix is a conflict sibling. Its text is also recorded under the
        // title without the suffix, so theirs' "A" with text 3 is found beside ours' "A".
        if (title.size() > MergeCaseSuffix.size() &&
            title.compare(title.size() - MergeCaseSuffix.size(), MergeCaseSuffix.size(), MergeCaseSuffix) == 0)
            signatures.insert(joined + title.substr(0, title.size() - MergeCaseSuffix.size()) + '\x1e' + entry.Content);
        path.push_back(title);
    });
    return signatures;
}

int ConflictEntries(const TEntryTreeNode& root) {
    int count = 0;
    ForEachDescendant(root, [&count](const TEntryTreeNode& entry, int) {
        // Counts each title and each attachment name that contains the suffix, the root left out.
        count += entry.Title.find(MergeCaseSuffix) != std::string::npos ? 1 : 0;
        for (const TAttachment& attachment : entry.Attachments)
            count += attachment.Name.find(MergeCaseSuffix) != std::string::npos ? 1 : 0;
    });
    return count;
}

// Matches by id, not by title. Each entry of top's subtree in a must be in b with the same title,
// text, attachments and children, in the same order.
bool SameModelSubtree(const TModelTree& a, const TModelTree& b, int top) {
    std::vector<int> pending{top};
    while (!pending.empty()) {
        const int id = pending.back();
        pending.pop_back();
        const auto other = b.find(id);
        if (other == b.end())
            return false;
        const TModelEntry& entry = a.at(id);
        if (entry.Title != other->second.Title || entry.Text != other->second.Text ||
            entry.Children != other->second.Children || entry.Attachments != other->second.Attachments)
            return false;
        pending.insert(pending.end(), entry.Children.begin(), entry.Children.end());
    }
    return true;
}

// Whether side has every ancestor of id as the base has it, each with a text of its own, so that the merge cannot
// take any of them for another entry.
bool SameNamedAncestors(const TModelTree& base, const TModelTree& side, int id) {
    // Walks up to the root without checking the root itself. A non-empty text is unique, so an
    // ancestor that keeps it can only be matched to itself.
    for (int up = base.at(id).Parent; up != 0; up = base.at(up).Parent) {
        const auto there = side.find(up);
        const TModelEntry& was = base.at(up);
        if (was.Text.empty() || there == side.end() || there->second.Title != was.Title ||
            there->second.Text != was.Text || there->second.Parent != was.Parent)
            return false;
    }
    return true;
}

// An empty answer when the merge of ours and theirs follows the rules, else what it broke.
std::string BrokenRule(const TModelTree& baseModel, const TModelTree& oursModel, const TModelTree& theirsModel) {
    const auto base = Build(baseModel);
    const auto ours = Build(oursModel);
    const auto theirs = Build(theirsModel);
    // Passes only if the merge reports no conflicts and the result equals expected entry for
    // entry.
    const auto mergeGives = [](const TEntryTreeNode* b, const TEntryTreeNode& o, const TEntryTreeNode& t,
                               const TEntryTreeNode& expected) {
        const TMergeResult merged = MergeEntryTrees(b, o, t, MergeCaseSuffix);
        return merged.Conflicts == 0 && SameSubtree(*merged.Root, expected);
    };
    // These four cases have a single right answer, so they are checked before the real merge of
    // ours and theirs.
    if (!mergeGives(base.get(), *base, *theirs, *theirs))
        return "with ours unchanged the merge is not theirs";
    if (!mergeGives(base.get(), *ours, *base, *ours))
        return "with theirs unchanged the merge is not ours";
    if (!mergeGives(base.get(), *ours, *ours, *ours))
        return "the same changes on both sides do not give them once";
    if (!mergeGives(nullptr, *theirs, *theirs, *theirs))
        return "without a base equal versions do not give that version";

    const TMergeResult merged = MergeEntryTrees(base.get(), *ours, *theirs, MergeCaseSuffix);
    // Fresh builds of the models are the reference that the inputs must still match.
    if (!SameSubtree(*ours, *Build(oursModel)) || !SameSubtree(*theirs, *Build(theirsModel)))
        return "the merge changed its inputs";
    if (merged.Conflicts != ConflictEntries(*merged.Root))
        return "the conflict count is not the number of conflict entries";
    const std::set<std::string> inBase = Signatures(*base);
    const std::set<std::string> inResult = Signatures(*merged.Root);
    // A signature already in the base may have been deleted or changed by the other side, so it is
    // exempt. Anything new on either side must show up in the result.
    for (const TEntryTreeNode* side : {ours.get(), theirs.get()})
        for (const std::string& signature : Signatures(*side))
            if (inBase.count(signature) == 0 && inResult.count(signature) == 0)
                return "a change of one side is missing: " + signature;

    std::map<std::string, const TEntryTreeNode*> resultTexts;
    // Non-empty texts are unique, so a text finds the single result entry that holds it. The empty
    // text maps to whichever entry came last.
    ForEachDescendant(*merged.Root, [&](const TEntryTreeNode& entry, int) { resultTexts[entry.Content] = &entry; });
    // Each side takes a turn as the one that deleted an entry and as the one that kept it.
    for (const auto& [deleter, keeper] : {std::pair{&oursModel, &theirsModel}, std::pair{&theirsModel, &oursModel}}) {
        for (const auto& [id, entry] : baseModel) {
            if (id == 0 || entry.Text.empty() || deleter->count(id) != 0 || keeper->count(id) == 0)
                continue;
            // Only entries the keeper left whole in their old place, with both sides' ancestors as
            // the base had them. Otherwise the keeper changed something, or the deletion is not
            // plainly of this entry, and bringing it back is allowed.
            if (!SameNamedAncestors(baseModel, *deleter, id) || !SameNamedAncestors(baseModel, *keeper, id) ||
                keeper->at(id).Parent != entry.Parent || !SameModelSubtree(baseModel, *keeper, id))
                continue;
            if (resultTexts.count(entry.Text) != 0)
                return "an entry deleted on one side and left alone on the other came back: " + entry.Text;
        }
        // An entry that kept its place and text on both sides is found by its text in the result.
        for (const auto& [id, entry] : baseModel) {
            if (id == 0 || entry.Text.empty() || deleter->count(id) == 0 || keeper->count(id) == 0)
                continue;
            const TModelEntry& deleting = deleter->at(id);
            const TModelEntry& keeping = keeper->at(id);
            // Only entries that neither side moved, renamed or gave new text.
            if (deleting.Text != entry.Text || keeping.Text != entry.Text || deleting.Title != entry.Title ||
                keeping.Title != entry.Title || deleting.Parent != entry.Parent || keeping.Parent != entry.Parent ||
                !SameNamedAncestors(baseModel, *deleter, id) || !SameNamedAncestors(baseModel, *keeper, id))
                continue;
            const auto inResult = resultTexts.find(entry.Text);
            if (inResult == resultTexts.end())
                return "an entry both sides kept is missing: " + entry.Text;
            for (const auto& [name, bytes] : entry.Attachments) {
                const auto kept = keeping.Attachments.find(name);
                // An attachment the deleter removed and the keeper left byte for byte as in the
                // base must be gone from the entry.
                if (deleting.Attachments.count(name) == 0 && kept != keeping.Attachments.end() &&
                    kept->second == bytes && FindAttachment(*inResult->second, name) != nullptr)
                    return "an attachment removed on one side and left alone on the other came back: " + name;
            }
        }
    }

    // Without a base no deletion can be told from an addition, so every entry and attachment of
    // either side must be kept.
    const TMergeResult twoWay = MergeEntryTrees(nullptr, *ours, *theirs, MergeCaseSuffix);
    const std::set<std::string> inTwoWay = Signatures(*twoWay.Root);
    for (const TEntryTreeNode* side : {ours.get(), theirs.get()})
        for (const std::string& signature : Signatures(*side))
            if (inTwoWay.count(signature) == 0)
                return "without a base an entry was lost: " + signature;
    return {};
}
} // namespace

TEST(MergeProperties, HoldForRandomEditsOnBothSides) {
    // A fixed seed makes each round repeatable. Both sides start as copies of the base and share
    // its ids, which is how BrokenRule tells which entry is which.
    TEditor editor(20240506);
    for (int round = 0; round < 600; ++round) {
        const TModelTree base = editor.RandomTree();
        TModelTree ours = base;
        TModelTree theirs = base;
        editor.Edit(ours);
        editor.Edit(theirs);
        const std::string broken = BrokenRule(base, ours, theirs);
        if (broken.empty())
            continue;
        // The merge is run again only to print its result next to the three inputs.
        const TMergeResult merged = MergeEntryTrees(Build(base).get(), *Build(ours), *Build(theirs), MergeCaseSuffix);
        ADD_FAILURE() << "round " << round << ": " << broken << "\nbase   " << DumpChildren(*Build(base)) << "\nours   "
                      << DumpChildren(*Build(ours)) << "\ntheirs " << DumpChildren(*Build(theirs)) << "\nmerged "
                      << DumpChildren(*merged.Root);
        // Stops at the first broken round, so the output shows a single case.
        return;
    }
}
