// The merge of entry trees, rule by rule.
#include "model/uentrytreecopy.h"
#include "model/umerge.h"
#include "model/umergeattachments.h"

#include "mergecases.h"
#include "modeltestsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
// Each instance runs one row of MergeCases, the rule table that the consuming merge's tests also
// run.
class MergeTable : public ::testing::TestWithParam<TMergeCase> {};
} // namespace

TEST_P(MergeTable, FollowsItsRule) {
    const TMergeCase& c = GetParam();
    // A row without a base gives a null base, so the merge runs two-way, with nothing to tell
    // which side changed what.
    const auto base = c.Base ? TreeFrom(*c.Base) : nullptr;
    const auto ours = TreeFrom(c.Ours);
    const auto theirs = TreeFrom(c.Theirs);
    // The dump of ours is taken before the merge, so the last check can show that the copying
    // merge only read its inputs.
    const std::string oursBefore = DumpChildren(*ours);
    const TMergeResult merged = MergeEntryTrees(base.get(), *ours, *theirs, MergeCaseSuffix);
    EXPECT_EQ(DumpChildren(*merged.Root), c.Expected);
    EXPECT_EQ(merged.Conflicts, c.Conflicts);
    EXPECT_EQ(DumpChildren(*ours), oursBefore) << "the inputs stay as they were";
}

// MergeCaseName turns each row into the test's name, so a failure names the rule it broke.
INSTANTIATE_TEST_SUITE_P(Rules, MergeTable, ::testing::ValuesIn(MergeCases),
                         [](const auto& info) { return MergeCaseName(info.param); });

// Only here, where the merge's time is the table's: the command line's own time never names the copy of ours.
TEST(Merge, ConflictingAttachmentTakesAFreeName) {
    const auto base = TreeFrom("A=1#x.png=P");
    // Ours already holds the name that theirs' changed x.png would take as a conflict copy. The
    // expected result therefore adds " (2)" before the ending, and the clash still counts as one
    // conflict.
    const auto ours = TreeFrom("A=1#x.png=Q#x (conflict 2024-05-06 07:08).png=Z");
    const auto theirs = TreeFrom("A=1#x.png=R");
    const TMergeResult merged = MergeEntryTrees(base.get(), *ours, *theirs, MergeCaseSuffix);
    EXPECT_EQ(DumpChildren(*merged.Root),
              "[A|1{x.png=Q}{x (conflict 2024-05-06 07:08).png=Z}{x (conflict 2024-05-06 07:08) (2).png=R}]");
    EXPECT_EQ(merged.Conflicts, 1);
}

// Theirs' text goes to the conflict sibling, which finds its files in the merged entry: a file both sides changed
// is theirs' copy under its new name there, and so are the sibling's links to it. Ours keeps its links.
TEST(Merge, ConflictSiblingLinksToTheirsCopyOfAFileBothChanged) {
    const auto base =
        TreeFrom("A=1 ![](attachment:scan%201.png) [kept](attachment:notes.txt)#scan 1.png=P#notes.txt=N");
    const auto ours =
        TreeFrom("A=2 ![](attachment:scan%201.png) [kept](attachment:notes.txt)#scan 1.png=Q#notes.txt=N");
    const auto theirs =
        TreeFrom("A=3 ![](<attachment:scan%201.png>) [kept](attachment:notes.txt)#scan 1.png=R#notes.txt=N");
    const TMergeResult merged = MergeEntryTrees(base.get(), *ours, *theirs, MergeCaseSuffix);
    // The conflict suffix goes between the stem and the ending, so a copy keeps its file type:
    // "scan 1" + suffix + ".png".
    const std::string renamed = "scan 1" + MergeCaseSuffix + ".png";
    // Two conflicts: the text (2 against 3) and the file (Q against R). Only the sibling's link
    // points at the renamed copy, and it keeps theirs' angle-bracket form; the unchanged notes.txt
    // link is left alone on both.
    EXPECT_EQ(DumpChildren(*merged.Root),
              "[A|2 ![](attachment:scan%201.png) [kept](attachment:notes.txt){scan 1.png=Q}{notes.txt=N}{" + renamed +
                  "=R}][A" + MergeCaseSuffix + "|3 ![](<" + AttachmentLink(renamed) +
                  ">) [kept](attachment:notes.txt)]");
    EXPECT_EQ(merged.Conflicts, 2);
}

TEST(Merge, ConflictNameOfALongAttachmentKeepsItsEndingAndFits) {
    // The cut falls inside the "ü".
    const std::string name = std::string(167, 'a') + "\xC3\xBC" + std::string(20, 'b') + ".pdf";
    const std::string conflict = ConflictAttachmentName(name, MergeCaseSuffix);
    EXPECT_TRUE(IsAttachmentName(conflict)) << conflict;
    EXPECT_TRUE(conflict.ends_with(MergeCaseSuffix + ".pdf")) << conflict;
    // The suffix follows the 167 "a"s directly, so the cut drops both bytes of "ü" rather than
    // leaving half of it.
    EXPECT_TRUE(conflict.starts_with(std::string(167, 'a') + " (conflict")) << conflict;
}

TEST(Merge, WalksTheDeepestTreeWithoutRecursion) {
    const auto base = DeepestChain("base");
    const auto ours = DeepestChain("ours");
    const auto theirs = DeepestChain("theirs");
    const TMergeResult merged = MergeEntryTrees(base.get(), *ours, *theirs, MergeCaseSuffix);
    EXPECT_EQ(merged.Conflicts, 1);
    // The result keeps the full height of the chain: kMaxEntryDepth entries plus the root.
    EXPECT_EQ(merged.Root->SubtreeHeight(), kMaxEntryDepth + 1);
    // With ours equal to the base, every change is theirs', so the result must equal theirs entry
    // for entry.
    const TMergeResult clean = MergeEntryTrees(base.get(), *base, *theirs, MergeCaseSuffix);
    EXPECT_TRUE(SameSubtree(*clean.Root, *theirs));
}

TEST(EntryTreeCopy, CopiesAndComparesWholeSubtrees) {
    // One space of indent nests a line under the line above: B under A, C under B, and D beside A.
    const auto tree = TreeFrom("A=1\n B=2\n  C=3\nD=4");
    const auto copy = tree->CloneSubtree();
    EXPECT_EQ(DumpChildren(*copy), DumpChildren(*tree));
    EXPECT_TRUE(SameSubtree(*copy, *tree));
    // The change reaches C in the copy only. SameSubtree then fails, which shows that the clone
    // shares no entries with the tree.
    copy->Children[0]->Children[0]->Children[0]->Content = "changed";
    EXPECT_FALSE(SameSubtree(*copy, *tree));
    // CountDescendants leaves out the root: A, B, C and D make 4.
    EXPECT_EQ(CountDescendants(*tree), 4);
}
