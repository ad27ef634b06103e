// The merge of entry trees, rule by rule, on trees written one entry a line: a leading space per level,
// then "title=text".
#include "model/uentrytreecopy.h"
#include "model/umerge.h"

#include "modeltestsupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {
std::unique_ptr<TEntryTreeNode> TreeFrom(const std::string& lines) {
    auto root = std::make_unique<TEntryTreeNode>("root");
    std::vector<TEntryTreeNode*> parents{root.get()};
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty())
            continue;
        const std::size_t depth = line.find_first_not_of(' ');
        const std::size_t eq = line.find('=');
        auto* entry = new TEntryTreeNode(line.substr(depth, eq - depth));
        entry->Content = line.substr(eq + 1);
        parents.resize(depth + 1);
        parents.back()->AddChild(entry);
        parents.push_back(entry);
    }
    return root;
}

struct TMergeCase {
    const char* Name;
    std::optional<std::string> Base; // none: two-way
    std::string Ours;
    std::string Theirs;
    std::string Expected; // DumpChildren of the result
    int Conflicts;
};

const std::string Suffix = " (conflict 2024-05-06 07:08)";

const TMergeCase Cases[] = {
    {"ours changed", "A=1", "A=2", "A=1", "[A|2]", 0},
    {"theirs changed", "A=1", "A=1", "A=2", "[A|2]", 0},
    {"both changed alike", "A=1", "A=2", "A=2", "[A|2]", 0},
    {"both changed differently", "A=1\nB=1", "A=2\nB=1", "A=3\nB=1", "[A|2][A (conflict 2024-05-06 07:08)|3][B|1]", 1},
    {"added by ours", "A=1", "A=1\nB=2", "A=1", "[A|1][B|2]", 0},
    {"added by theirs in its place", "A=1\nC=3", "A=1\nC=3", "A=1\nB=2\nC=3", "[A|1][B|2][C|3]", 0},
    {"added by theirs first", "A=1", "A=1", "X=0\nA=1", "[X|0][A|1]", 0},
    {"added by both first", "A=1", "O=o\nA=1", "X=0\nA=1", "[O|o][X|0][A|1]", 0},
    {"added by both", "A=1", "A=1\nO=o", "A=1\nT=t", "[A|1][O|o][T|t]", 0},
    {"added by both alike", "", "N=1", "N=1", "[N|1]", 0},
    {"added by both differently", "", "N=1", "N=2", "[N|1][N (conflict 2024-05-06 07:08)|2]", 1},
    {"deleted by ours", "A=1\nB=2", "A=1", "A=1\nB=2", "[A|1]", 0},
    {"deleted by theirs", "A=1\nB=2", "A=1\nB=2", "A=1", "[A|1]", 0},
    {"deleted by both", "A=1\nB=2", "A=1", "A=1", "[A|1]", 0},
    {"deleted by ours, changed by theirs", "A=1\nB=2", "A=1", "A=1\nB=9", "[A|1][B|9]", 0},
    {"deleted by theirs, child changed by ours", "A=1\n C=1", "A=1\n C=2", "", "[A|1[C|2]]", 0},
    {"deleted by theirs, child added by ours", "A=1", "A=1\n D=4", "", "[A|1[D|4]]", 0},
    {"moved by ours", "A=1\nB=2", "A=1\n B=2", "A=1\nB=2", "[A|1[B|2]]", 0},
    {"moved by ours, changed by theirs", "A=1\nB=2", "A=1\n B=2", "A=1\nB=3", "[A|1[B|2]][B|3]", 0},
    {"renamed by theirs", "A=1", "A=1", "Z=1", "[Z|1]", 0},
    {"children merged", "P=\n A=1", "P=\n A=2", "P=\n A=1\n B=3", "[P|[A|2][B|3]]", 0},
    {"deep change keeps the parents", "P=\n Q=\n  R=1", "P=\n Q=\n  R=1", "P=\n Q=\n  R=2", "[P|[Q|[R|2]]]", 0},
    {"unicode titles", "Größe=0\n日記=a", "Größe=1\n日記=a", "Größe=2\n日記=b",
     "[Größe|1][Größe (conflict 2024-05-06 07:08)|2][日記|b]", 1},
    {"duplicate titles by order", "A=1\nA=2", "A=1\nA=5", "A=7\nA=2", "[A|7][A|5]", 0},
    {"second duplicate deleted", "A=1\nA=2", "A=1", "A=1\nA=2", "[A|1]", 0},
    {"duplicate added after its twin", "A=1", "A=1", "A=1\nA=2", "[A|1][A|2]", 0},
    {"two-way keeps both sides", std::nullopt, "A=1\nB=2", "A=1\nC=3", "[A|1][B|2][C|3]", 0},
    {"two-way deletes nothing", std::nullopt, "A=1", "A=1\nB=2", "[A|1][B|2]", 0},
    {"two-way differing texts", std::nullopt, "A=1\n C=x", "A=2\n C=y",
     "[A|1[C|x][C (conflict 2024-05-06 07:08)|y]][A (conflict 2024-05-06 07:08)|2]", 2},
};

void PrintTo(const TMergeCase& c, std::ostream* out) {
    *out << c.Name;
}

class MergeTable : public ::testing::TestWithParam<TMergeCase> {};
} // namespace

TEST_P(MergeTable, FollowsItsRule) {
    const TMergeCase& c = GetParam();
    const auto base = c.Base ? TreeFrom(*c.Base) : nullptr;
    const auto ours = TreeFrom(c.Ours);
    const auto theirs = TreeFrom(c.Theirs);
    const std::string oursBefore = DumpChildren(*ours);
    const TMergeResult merged = MergeEntryTrees(base.get(), *ours, *theirs, Suffix);
    EXPECT_EQ(DumpChildren(*merged.Root), c.Expected);
    EXPECT_EQ(merged.Conflicts, c.Conflicts);
    EXPECT_EQ(DumpChildren(*ours), oursBefore) << "the inputs stay as they were";
}

INSTANTIATE_TEST_SUITE_P(Rules, MergeTable, ::testing::ValuesIn(Cases), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.Name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(Merge, WalksTheDeepestTreeWithoutRecursion) {
    auto build = [](const std::string& leafText) {
        auto root = std::make_unique<TEntryTreeNode>("root");
        TEntryTreeNode* parent = root.get();
        for (int depth = 1; depth <= kMaxEntryDepth; ++depth) {
            auto* entry = new TEntryTreeNode("level");
            entry->Content = depth == kMaxEntryDepth ? leafText : "";
            parent->AddChild(entry);
            parent = entry;
        }
        return root;
    };
    const auto base = build("base");
    const auto ours = build("ours");
    const auto theirs = build("theirs");
    const TMergeResult merged = MergeEntryTrees(base.get(), *ours, *theirs, Suffix);
    EXPECT_EQ(merged.Conflicts, 1);
    EXPECT_EQ(merged.Root->SubtreeHeight(), kMaxEntryDepth + 1);
    const TMergeResult clean = MergeEntryTrees(base.get(), *base, *theirs, Suffix);
    EXPECT_TRUE(SameSubtree(*clean.Root, *theirs));
}

TEST(EntryTreeCopy, CopiesAndComparesWholeSubtrees) {
    const auto tree = TreeFrom("A=1\n B=2\n  C=3\nD=4");
    const auto copy = CloneSubtree(*tree);
    EXPECT_EQ(DumpChildren(*copy), DumpChildren(*tree));
    EXPECT_TRUE(SameSubtree(*copy, *tree));
    copy->Children[0]->Children[0]->Children[0]->Content = "changed";
    EXPECT_FALSE(SameSubtree(*copy, *tree));
    EXPECT_EQ(CountDescendants(*tree), 4);
}
