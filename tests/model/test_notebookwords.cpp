// The notebook's own dictionary: the list itself, its place in the document's XML and file, and the merge.
#include "model/udatamodel.h"
#include "model/udocumentio.h"
#include "model/udocumentxml.h"
#include "model/umerge.h"
#include "model/unotebookwords.h"
#include "model/urecovery.h"
#include "modeltestsupport.h"

#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Copies the list out by index so tests can compare it with a plain vector. A null list gives an
// empty vector, so "no dictionary" and "empty dictionary" compare alike here.
std::vector<std::string> WordsOf(const TNotebookWords* words) {
    std::vector<std::string> list;
    if (words != nullptr)
        for (std::size_t i = 0; i < words->Size(); ++i)
            list.emplace_back(words->At(i));
    return list;
}

// Builds a root titled "root" with one child entry. Words stays null when the given list is empty,
// which lets the tests check the state of a document that has no dictionary at all. Add's return
// value is ignored, so words that fail the rules are dropped silently.
std::unique_ptr<TEntryTreeNode> TreeWithWords(const std::vector<std::string>& words) {
    auto root = std::make_unique<TEntryTreeNode>("root");
    root->AddNewChild("Note", "Text of the note");
    if (!words.empty()) {
        root->Words = std::make_unique<TNotebookWords>();
        for (const std::string& word : words)
            root->Words->Add(word);
    }
    return root;
}

// Name becomes the test's own name through the lambda passed to INSTANTIATE_TEST_SUITE_P.
struct TWordCase {
    const char* Name;
    std::string Word;
    bool IsWord;
};

class WordRules : public ::testing::TestWithParam<TWordCase> {};

// The same input goes through the static check, through Add's return and through Contains, so the
// three must agree: a rejected word is neither stored nor found.
TEST_P(WordRules, DecideWhatIsAWord) {
    EXPECT_EQ(TNotebookWords::IsWord(GetParam().Word), GetParam().IsWord);
    TNotebookWords words;
    EXPECT_EQ(words.Add(GetParam().Word), GetParam().IsWord);
    EXPECT_EQ(words.Contains(GetParam().Word), GetParam().IsWord);
}

// "Control" is built with an explicit length of 3 so the embedded NUL stays in the string.
// "BrokenUtf8" ends in a lead byte with no continuation byte. The length bound is exact: 100 bytes
// pass and 101 fail.
INSTANTIATE_TEST_SUITE_P(NotebookWords, WordRules,
                         ::testing::Values(TWordCase{"Plain", "Lockleaf", true}, TWordCase{"Umlauts", "Grüßle", true},
                                           TWordCase{"Apostrophe", "y'all", true}, TWordCase{"Empty", "", false},
                                           TWordCase{"Blank", "two words", false},
                                           TWordCase{"LineBreak", "a\nb", false},
                                           TWordCase{"Control", std::string("a\0b", 3), false},
                                           TWordCase{"BrokenUtf8", "a\xC3", false},
                                           TWordCase{"TooLong", std::string(101, 'a'), false},
                                           TWordCase{"LongestAllowed", std::string(100, 'a'), true}),
                         [](const auto& info) { return std::string(info.param.Name); });

// Byte order puts "Apple" (0x41) before "apple" (0x61). The repeated "apple" is stored once, which
// leaves five words. Contains matches only the whole word, never a prefix or a longer word.
TEST(NotebookWords, KeepsEachWordOnceInByteOrder) {
    TNotebookWords words;
    for (const char* word : {"pear", "apple", "zebra", "apple", "Apple", "mango"})
        words.Add(word);
    EXPECT_EQ(WordsOf(&words), (std::vector<std::string>{"Apple", "apple", "mango", "pear", "zebra"}));
    EXPECT_TRUE(words.Contains("mango"));
    EXPECT_FALSE(words.Contains("mang"));
    EXPECT_FALSE(words.Contains("mangos"));
    TNotebookWords other;
    other.Add("kiwi");
    other.Add("pear");
    // "kiwi" is new and "pear" is already present, so the size goes from 5 to 6.
    words.AddAll(other);
    EXPECT_EQ(words.Size(), 6u);
    EXPECT_TRUE(words.Contains("kiwi"));
    const TNotebookWords copy = words.Copy();
    EXPECT_TRUE(copy == words);
    // After Clear the copy still holds "kiwi", so Copy shares no storage with the original.
    words.Clear();
    EXPECT_TRUE(words.Empty());
    EXPECT_FALSE(words.Contains("kiwi"));
    EXPECT_TRUE(copy.Contains("kiwi"));
}

// With no words the XML must carry no dictionary element, and the document must end right after
// the entries.
TEST(NotebookWordsXml, ADocumentWithoutWordsIsWrittenAsBefore) {
    const auto root = TreeWithWords({});
    const std::string xml = BuildDocumentXml(*root).Text();
    EXPECT_EQ(xml.find("dictionary"), std::string::npos);
    EXPECT_TRUE(xml.ends_with("\t\t</entry>\n\t</entries>\n</xml>\n")) << xml;
    // An empty list is no list.
    root->Words = std::make_unique<TNotebookWords>();
    EXPECT_EQ(BuildDocumentXml(*root).Text(), xml);
}

// Words are written in byte order after </entries>, so "Grüßle" comes first (G < L < R). '&', '<'
// and '>' are escaped as entities in the element text.
TEST(NotebookWordsXml, WordsGoAfterTheEntriesAndComeBack) {
    const auto root = TreeWithWords({"Lockleaf", "Grüßle", "R&D<x>"});
    const std::string xml = BuildDocumentXml(*root).Text();
    EXPECT_NE(xml.find("\t</entries>\n\t<dictionary>\n\t\t<word>Grüßle</word>\n"), std::string::npos) << xml;
    EXPECT_NE(xml.find("<word>R&amp;D&lt;x&gt;</word>"), std::string::npos);
    // Reading the written XML back must restore the same words and leave the entries untouched.
    const auto read = ParseDocumentXml(xml, "root");
    EXPECT_EQ(WordsOf(read->Words.get()), WordsOf(root->Words.get()));
    EXPECT_EQ(DumpChildren(*read), "[Note|Text of the note]");
}

// On reading, the empty word and "two words" are skipped, the second "good" collapses into the
// first, and the unknown <other> element is ignored.
TEST(NotebookWordsXml, WhatIsNoWordIsLeftOutWhenRead) {
    const std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xml><entries><entry><title>r</title>"
                            "<content>c</content></entry></entries>"
                            "<dictionary><word>good</word><word></word><word>two words</word><word>good</word>"
                            "<other>ignored</other></dictionary></xml>";
    const auto read = ParseDocumentXml(xml, "root");
    EXPECT_EQ(WordsOf(read->Words.get()), std::vector<std::string>{"good"});
    // A dictionary element with no words yields a null list, not an empty one.
    const std::string none = "<xml><entries><entry><title>r</title></entry></entries><dictionary/></xml>";
    EXPECT_EQ(ParseDocumentXml(none, "root")->Words, nullptr);
}

// The clone gets its own list, a different pointer holding equal words. Cloning a child yields no
// list, because the words hang only on the node that holds them, here the root.
TEST(NotebookWordsXml, ACopyOfTheTreeTakesTheWordsAlong) {
    const auto root = TreeWithWords({"alpha", "beta"});
    const auto copy = root->CloneSubtree();
    ASSERT_NE(copy->Words, nullptr);
    EXPECT_NE(copy->Words.get(), root->Words.get());
    EXPECT_EQ(WordsOf(copy->Words.get()), WordsOf(root->Words.get()));
    EXPECT_EQ(root->Children[0]->CloneSubtree()->Words, nullptr);
}

class NotebookWordsModelFile : public TCatalogueTest {};

// The round trip goes through the encrypted file with the same password. The words come back in
// byte order, not in insertion order.
TEST(NotebookWordsFile, SurviveSaveAndOpenEncrypted) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("words.lockleaf")).toStdString();
    const TSecretString password("pw");
    const auto root = TreeWithWords({"Zettelkasten", "Lockleaf"});
    SaveDocumentFile(path, *root, password);
    const auto read = LoadDocumentFile(path, password, "root");
    EXPECT_EQ(WordsOf(read->Words.get()), (std::vector<std::string>{"Lockleaf", "Zettelkasten"}));
}

// The recovery copy is written straight from a tree and read into a model that holds the same
// password. The word must then be visible through the model's own query.
TEST_F(NotebookWordsModelFile, GoIntoRecoveryCopies) {
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("copy.lockleaf")).toStdString();
    WriteRecoveryCopy(path, *TreeWithWords({"Zettelkasten"}), TSecretString("pw"));
    TDataModel model(TestModelTexts());
    model.SetPassword("pw");
    ReadRecoveryCopy(path, model);
    EXPECT_TRUE(model.HasNotebookWord("Zettelkasten"));
}

// The loop runs once with a common base and once without (nullptr). Either way the merged root
// holds the sorted union of both sides, and no conflict is counted.
TEST(NotebookWordsMerge, TheMergeHoldsTheWordsOfBothSides) {
    const auto base = TreeWithWords({"shared"});
    const auto ours = TreeWithWords({"shared", "mine"});
    const auto theirs = TreeWithWords({"shared", "theirs"});
    for (const TEntryTreeNode* withBase : std::vector<const TEntryTreeNode*>{base.get(), nullptr}) {
        const TMergeResult merged = MergeEntryTrees(withBase, *ours, *theirs, " (conflict)");
        EXPECT_EQ(WordsOf(merged.Root->Words.get()), (std::vector<std::string>{"mine", "shared", "theirs"}));
        EXPECT_EQ(merged.Conflicts, 0);
    }
    // When neither side has words the merged root keeps a null list. When only one side has words,
    // that side's words are taken.
    const auto none = TreeWithWords({});
    EXPECT_EQ(MergeEntryTrees(nullptr, *none, *none, " (conflict)").Root->Words, nullptr);
    EXPECT_EQ(WordsOf(MergeEntryTrees(nullptr, *none, *theirs, " (conflict)").Root->Words.get()),
              (std::vector<std::string>{"shared", "theirs"}));
}

class NotebookWordsModel : public TCatalogueTest {};

// AddNotebookWord returns true only for a valid word not yet present. ReplaceRoot with a tree that
// has no list drops the old words, so the count returns to 0.
TEST_F(NotebookWordsModel, AddsToTheRootAndForgetsWithTheTree) {
    TDataModel model(TestModelTexts());
    EXPECT_EQ(model.NotebookWordCount(), 0u);
    EXPECT_TRUE(model.AddNotebookWord("Lockleaf"));
    EXPECT_FALSE(model.AddNotebookWord("Lockleaf"));
    EXPECT_FALSE(model.AddNotebookWord("no word"));
    EXPECT_TRUE(model.HasNotebookWord("Lockleaf"));
    EXPECT_EQ(model.NotebookWordCount(), 1u);
    model.ReplaceRoot(TreeWithWords({}));
    EXPECT_FALSE(model.HasNotebookWord("Lockleaf"));
    EXPECT_EQ(model.NotebookWordCount(), 0u);
}

} // namespace
