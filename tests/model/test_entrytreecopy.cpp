#include "model/uentrytreecopy.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Root > A ("a text") > A.1, A.2; B ("b"); C with an attachment; the root carries one word.
std::unique_ptr<TEntryTreeNode> Sample() {
    auto root = std::make_unique<TEntryTreeNode>(std::string());
    TEntryTreeNode* a = root->AddNewChild("A", "a text");
    a->AddNewChild("A.1", "first");
    a->AddNewChild("A.2", "second");
    root->AddNewChild("B", "b");
    root->AddNewChild("C")->Attachments.push_back(MakeAttachment("c.png", TSecretString(std::string("png"))));
    root->Words = std::make_unique<TNotebookWords>();
    (void)root->Words->Add("Lockleaf");
    return root;
}

// Whether copy holds what source holds, the words of the root included.
void ExpectSame(const TEntryTreeNode& copy, const TEntryTreeNode& source) {
    EXPECT_TRUE(SameSubtree(copy, source));
    ASSERT_EQ(copy.Words == nullptr, source.Words == nullptr);
    if (source.Words != nullptr) {
        EXPECT_EQ(copy.Words->Contains("Lockleaf"), source.Words->Contains("Lockleaf"));
    }
}

struct TEdit {
    const char* Name;
    std::function<void(TEntryTreeNode&)> Apply;
};

// An update after each kind of edit gives the tree as it is now, whatever the copy held before.
TEST(UpdateSubtreeCopy, FollowsEveryKindOfEdit) {
    const std::vector<TEdit> edits = {
        {"retitled", [](TEntryTreeNode& root) { root.GetChild(1)->Title = "B renamed"; }},
        {"text grown past its buffer",
         [](TEntryTreeNode& root) { root.GetChild(0)->Content = std::string(5000, 'x'); }},
        {"text shortened", [](TEntryTreeNode& root) { root.GetChild(0)->Content = "a"; }},
        {"middle sibling deleted",
         [](TEntryTreeNode& root) {
             TEntryTreeNode* b = root.GetChild(1);
             root.RemoveChild(b);
             delete b;
         }},
        {"entry added in front", [](TEntryTreeNode& root) { root.InsertChild(0, new TEntryTreeNode("Z")); }},
        {"subtree moved below another", [](TEntryTreeNode& root) { root.GetChild(1)->AddChild(root.GetChild(0)); }},
        {"every entry deleted", [](TEntryTreeNode& root) { root.Children.clear(); }},
        {"attachment removed", [](TEntryTreeNode& root) { root.GetChild(2)->Attachments.clear(); }},
        {"attachment replaced",
         [](TEntryTreeNode& root) {
             root.GetChild(2)->Attachments[0] = MakeAttachment("c.png", TSecretString(std::string("other")));
         }},
        {"words dropped", [](TEntryTreeNode& root) { root.Words.reset(); }},
    };
    for (const TEdit& edit : edits) {
        SCOPED_TRACE(edit.Name);
        const std::unique_ptr<TEntryTreeNode> source = Sample();
        TEntryTreeNode copy{std::string()};
        std::vector<std::size_t> resume;
        ASSERT_TRUE(UpdateSubtreeCopy(copy, *source, 1u << 20, resume));
        ExpectSame(copy, *source);
        edit.Apply(*source);
        ASSERT_TRUE(UpdateSubtreeCopy(copy, *source, 1u << 20, resume));
        ExpectSame(copy, *source);
    }
}

// With a small budget the copy is taken over many calls, with edits in between (typing, entries added and deleted,
// which move the place where the next call goes on); the last call's copy is exact.
TEST(UpdateSubtreeCopy, ASmallBudgetTakesManyCallsAndEndsExact) {
    std::mt19937 random(7);
    TEntryTreeNode source{std::string()};
    for (int i = 0; i < 300; ++i) {
        TEntryTreeNode* parent = i % 10 == 0 || source.Children.empty() ? &source : source.Children.back().get();
        parent->AddNewChild("Entry " + std::to_string(i), std::string(100 + random() % 400, 'a' + i % 26));
    }
    TEntryTreeNode copy{std::string()};
    std::vector<std::size_t> resume;
    int calls = 1;
    while (!UpdateSubtreeCopy(copy, source, 2000, resume)) {
        ++calls;
        ASSERT_LT(calls, 1000);
        // Typing between the steps, here and there.
        TEntryTreeNode* entry = source.GetChild(static_cast<int>(random() % source.Children.size()));
        entry->Content += " typed";
        if (calls % 7 == 0)
            entry->AddNewChild("new", "added between steps");
        if (calls % 11 == 0)
            source.Children.erase(source.Children.begin());
    }
    EXPECT_GT(calls, 20);
    EXPECT_TRUE(SameSubtree(copy, source));
    EXPECT_TRUE(UpdateSubtreeCopy(copy, source, 0, resume)) << "an exact copy copies nothing";
}

} // namespace
