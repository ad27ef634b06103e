// The merge that takes its inputs apart, against a base cut down to digests: the same result as the merge that
// copies, for the rule table and for random edits on both sides.
#include "model/uentrytreecopy.h"
#include "model/umerge.h"

#include "mergecases.h"
#include "modeltestsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {
// The same rule table as the copying merge, run through the merge that takes ownership of ours and
// theirs.
class ConsumingMergeTable : public ::testing::TestWithParam<TMergeCase> {};

std::optional<TMergeBase> DigestsOf(const std::optional<std::string>& lines) {
    // An absent base stays absent, so two-way rows also run two-way here.
    if (!lines)
        return std::nullopt;
    return DigestMergeBase(TreeFrom(*lines));
}

// Every entry of root's subtree, root first, in tree order.
std::vector<TEntryTreeNode*> AllEntries(TEntryTreeNode& root) {
    std::vector<TEntryTreeNode*> entries{&root};
    // The callback gets a const entry, but every entry belongs to root, which the caller holds
    // non-const, so the const_cast only gives back write access the caller already had.
    ForEachDescendant(
        root, [&entries](const TEntryTreeNode& entry, int) { entries.push_back(const_cast<TEntryTreeNode*>(&entry)); });
    return entries;
}

// Few titles and texts, so that twins, equal texts and changes back to the base's text are common.
class TRandomTrees {
public:
    // The seed fixes every choice, so a failing seed can be rerun alone.
    explicit TRandomTrees(unsigned seed) : FRandom(seed) {}

    std::unique_ptr<TEntryTreeNode> Tree() {
        auto root = std::make_unique<TEntryTreeNode>("root");
        // From 0 to 11 entries. The list is collected again for each one, so a new entry can
        // become a parent on a later pass.
        const int count = Pick(12);
        for (int i = 0; i < count; ++i) {
            const std::vector<TEntryTreeNode*> entries = AllEntries(*root);
            // release gives up the unique_ptr's hold, so the entry is kept only through AddChild.
            entries[Pick(static_cast<int>(entries.size()))]->AddChild(NewEntry().release());
        }
        return root;
    }

    std::unique_ptr<TEntryTreeNode> Edited(const TEntryTreeNode& from) {
        // Edits go to a clone, so the base tree given in stays as it was for the other side and
        // for the merge.
        auto tree = from.CloneSubtree();
        const int edits = Pick(5);
        for (int i = 0; i < edits; ++i) {
            // Collected again each time, because the previous edit may have deleted, added or
            // moved entries.
            const std::vector<TEntryTreeNode*> entries = AllEntries(*tree);
            TEntryTreeNode* entry = entries[Pick(static_cast<int>(entries.size()))];
            // Six kinds of edit, equally likely: new text, new child, delete, move, move to the
            // front, and replace the attachments.
            switch (Pick(6)) {
            case 0:
                entry->Content = Text();
                break;
            case 1:
                entry->AddChild(NewEntry().release());
                break;
            case 2:
                // The root has no parent and is never deleted. Once the entry is deleted its
                // pointer is dead, but the list is rebuilt before the next edit.
                if (entry->Parent != nullptr) {
                    TEntryTreeNode* parent = entry->Parent;
                    parent->RemoveChild(entry);
                    delete entry;
                }
                break;
            case 3: {
                // Moved below an entry outside its own subtree.
                TEntryTreeNode* to = entries[Pick(static_cast<int>(entries.size()))];
                // The subtree check keeps an entry from moving under itself or its descendants,
                // which would make a cycle.
                if (entry->Parent != nullptr && !to->IsInSubtreeOf(entry))
                    to->AddChild(entry);
                break;
            }
            case 4:
                if (entry->Parent != nullptr)
                    entry->Parent->InsertChild(0, entry);
                break;
            default:
                // The attachments end up either empty or a single "f" with a random text as its
                // bytes.
                entry->Attachments.clear();
                if (Pick(2) == 0)
                    entry->Attachments.push_back(MakeAttachment("f", TSecretString(Text())));
                break;
            }
        }
        return tree;
    }

private:
    // below must be positive. Every call passes at least 1, since the entry list always holds the
    // root.
    int Pick(int below) { return std::uniform_int_distribution<int>(0, below - 1)(FRandom); }

    std::string Text() {
        // The empty text is one of five, so empty and equal texts come up often.
        static const char* const texts[] = {"", "1", "2", "3", "a longer text that needs no short string"};
        return texts[Pick(5)];
    }

    std::unique_ptr<TEntryTreeNode> NewEntry() {
        static const char* const titles[] = {"A", "B", "C"};
        auto entry = std::make_unique<TEntryTreeNode>(titles[Pick(3)]);
        entry->Content = Text();
        return entry;
    }

    std::mt19937 FRandom;
};
} // namespace

TEST_P(ConsumingMergeTable, FollowsItsRule) {
    const TMergeCase& c = GetParam();
    const std::optional<TMergeBase> base = DigestsOf(c.Base);
    // Ours and theirs are built fresh and handed over, because this merge takes them apart and
    // leaves nothing to compare afterwards.
    const TMergeResult merged =
        MergeEntryTrees(base ? &*base : nullptr, TreeFrom(c.Ours), TreeFrom(c.Theirs), MergeCaseSuffix);
    EXPECT_EQ(DumpChildren(*merged.Root), c.Expected);
    EXPECT_EQ(merged.Conflicts, c.Conflicts);
}

INSTANTIATE_TEST_SUITE_P(Rules, ConsumingMergeTable, ::testing::ValuesIn(MergeCases),
                         [](const auto& info) { return MergeCaseName(info.param); });

TEST(ConsumingMerge, DigestOfTheBaseKeepsTitlesAttachmentsAndShape) {
    // A has text 1 and attachment x; B sits under A with an empty text; C has text 1.
    const TMergeBase base = DigestMergeBase(TreeFrom("A=1#x=P\n B=\nC=1"));
    const TEntryTreeNode& root = *base.Tree;
    ASSERT_EQ(root.ChildCount(), 2);
    EXPECT_EQ(root.Children[0]->Title, "A");
    // A text becomes a 32-character digest in place of the text itself.
    EXPECT_EQ(root.Children[0]->Content.size(), 32u);
    EXPECT_NE(root.Children[0]->Content, "1");
    EXPECT_EQ(root.Children[0]->Content, root.Children[1]->Content) << "equal texts, equal digests";
    // B's empty text gets a digest of its own, different from the digest of "1".
    EXPECT_NE(root.Children[0]->Children[0]->Content, root.Children[1]->Content);
    // Attachment names and bytes are kept as they were, not digested.
    EXPECT_EQ(DumpAttachments(*root.Children[0]), "{x=P}");
}

TEST(ConsumingMerge, AgreesWithTheCopyingMergeOnRandomEdits) {
    // Every fifth seed runs both merges two-way, with no base at all.
    for (unsigned seed = 1; seed <= 3000; ++seed) {
        TRandomTrees random(seed);
        const auto base = random.Tree();
        const auto ours = random.Edited(*base);
        const auto theirs = random.Edited(*base);
        const bool twoWay = seed % 5 == 0;
        // The copying merge only reads, so the same ours and theirs can then be cloned for the
        // consuming merge.
        const TMergeResult copied = MergeEntryTrees(twoWay ? nullptr : base.get(), *ours, *theirs, MergeCaseSuffix);
        // The digest takes a clone because it consumes its tree, and base is still needed for the
        // next seed's edits.
        const TMergeBase digests = DigestMergeBase(base->CloneSubtree());
        const TMergeResult moved =
            MergeEntryTrees(twoWay ? nullptr : &digests, ours->CloneSubtree(), theirs->CloneSubtree(), MergeCaseSuffix);
        // ASSERT stops at the first seed that differs and prints it, so that seed can be replayed.
        ASSERT_EQ(DumpChildren(*moved.Root), DumpChildren(*copied.Root)) << "seed " << seed;
        ASSERT_EQ(moved.Conflicts, copied.Conflicts) << "seed " << seed;
    }
}

TEST(ConsumingMerge, WalksTheDeepestTreeWithoutRecursion) {
    const TMergeBase base = DigestMergeBase(DeepestChain("base"));
    // The consuming merge must match the copying merge on the same chains: one conflict, and the
    // full height kept.
    const TMergeResult merged = MergeEntryTrees(&base, DeepestChain("ours"), DeepestChain("theirs"), MergeCaseSuffix);
    EXPECT_EQ(merged.Conflicts, 1);
    EXPECT_EQ(merged.Root->SubtreeHeight(), kMaxEntryDepth + 1);

    // A whole deep subtree only theirs has moves into the result as it is.
    auto theirs = DeepestChain("theirs");
    theirs->Children[0]->Title = "other";
    // The clone is taken before theirs is moved into the merge, so it stays as the expected
    // result.
    const auto expected = theirs->CloneSubtree();
    const TMergeResult added =
        MergeEntryTrees(nullptr, std::make_unique<TEntryTreeNode>("root"), std::move(theirs), MergeCaseSuffix);
    EXPECT_TRUE(SameSubtree(*added.Root, *expected));
}
