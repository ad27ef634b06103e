#include "core/uutf8text.h"
#include "model/udatamodel.h"
#include "model/usearch.h"
#include "modeltestsupport.h"

#include <string>
#include <vector>

namespace {

std::string Repeat(const std::string& unit, int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += unit;
    return out;
}

// Ten distinct letters per block, so that a cut in the wrong place shows.
std::string Letters(int count) {
    std::string out;
    for (int i = 0; i < count; ++i)
        out += static_cast<char>('a' + i % 10);
    return out;
}

// Byte offset of the first code point start at or after offset.
std::size_t Utf8Start(const std::string& text, std::size_t offset) {
    while (offset < text.size() && (static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80)
        ++offset;
    return offset;
}

struct TSnippetCase {
    const char* Name;
    std::string Text;
    std::string Lower;
    std::string Expected;
};

class MakeSnippetCases : public ::testing::TestWithParam<TSnippetCase> {};

TEST_P(MakeSnippetCases, Excerpt) {
    const TSnippetCase& c = GetParam();
    EXPECT_EQ(MakeSnippet(c.Text, c.Lower), c.Expected);
}

const std::string kHundred = Repeat("0123456789", 9) + "NEEDLE" + "wxyz"; // needle at position 91

INSTANTIATE_TEST_SUITE_P(
    Snippet, MakeSnippetCases,
    ::testing::Values(
        TSnippetCase{"NoMatch", "abc", "zz", ""}, TSnippetCase{"EmptyText", "", "a", ""},
        TSnippetCase{"EmptyQuery", "abc", "", ""},
        TSnippetCase{"ShortTextWhole", "Hello World", "world", "Hello World"},
        TSnippetCase{"CrLfJoinedByOneBlank", "first line\r\nsecond line", "second", "first line second line"},
        TSnippetCase{"LoneCrRemovedLoneLfBlank", "a\rb\nc", "b", "ab c"},
        // Match at position 10 of a 100-character text: from the start, then 25 after the match, then "...".
        TSnippetCase{"MatchAtTenOfHundred", Letters(9) + "XYZ" + Letters(88), "xyz",
                     Letters(9) + "XYZ" + Letters(25) + "..."},
        TSnippetCase{"MatchNearTheEnd", kHundred, "needle", "..." + kHundred.substr(65, 25) + "NEEDLEwxyz"},
        // Start = Pos - 25 reaches 1 exactly at position 26; one further and the excerpt is cut.
        TSnippetCase{"PositionTwentySixNoLeadingDots", Letters(25) + "X", "x", Letters(25) + "X"},
        TSnippetCase{"PositionTwentySevenLeadingDots", Letters(26) + "X", "x", "..." + Letters(26).substr(1) + "X"},
        // With the match at 1 and two characters long, End is 28: a 27-character text fits whole.
        TSnippetCase{"EndAtTextEndNoDots", "AB" + Letters(25), "ab", "AB" + Letters(25)},
        TSnippetCase{"OneMoreCharacterDots", "AB" + Letters(26), "ab", "AB" + Letters(25) + "..."},
        TSnippetCase{"FirstOfSeveralMatches", "x1 x2 x3", "x2", "x1 x2 x3"},
        TSnippetCase{"UmlautCaseFolded", "Grüße aus MÜNCHEN", "münchen", "Grüße aus MÜNCHEN"},
        // Emoji lie outside the BMP and count once each.
        TSnippetCase{"EmojiCountOnce", Repeat("\xF0\x9F\x98\x80", 30) + "key" + Repeat("\xF0\x9F\x8D\x95", 30), "key",
                     "..." + Repeat("\xF0\x9F\x98\x80", 25) + "key" + Repeat("\xF0\x9F\x8D\x95", 25) + "..."},
        // U+0130 lowers to one-byte "i": byte offsets differ between the lowered and the original text.
        TSnippetCase{"ShorterLoweredBytes", Repeat("\xC4\xB0", 30) + "Key" + Repeat("\xC4\xB0", 30), "key",
                     "..." + Repeat("\xC4\xB0", 25) + "Key" + Repeat("\xC4\xB0", 25) + "..."},
        TSnippetCase{"LongerLoweredBytes", Repeat("\xC8\xBA", 30) + "Key" + Repeat("\xC8\xBA", 30), "key",
                     "..." + Repeat("\xC8\xBA", 25) + "Key" + Repeat("\xC8\xBA", 25) + "..."},
        TSnippetCase{"MatchOfNonAsciiQuery", Letters(30) + "\xC8\xBA" + Letters(30), "\xE2\xB1\xA5",
                     "..." + Letters(30).substr(5) + "\xC8\xBA" + Letters(25) + "..."},
        // A byte that starts no valid sequence stays in place and counts as one character.
        TSnippetCase{"InvalidBytesCountOnce", Repeat("\xFF", 30) + "key", "key", "..." + Repeat("\xFF", 25) + "key"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Root "Root"
//   Shopping: "Milk\r\nBread and BUTTER"
//     Übersicht: "Grüße aus MÜNCHEN"
//       Deep: "nothing"
//   Notes: "remember the milk" with child Butter: ""
class SearchTree : public TCatalogueTest {
protected:
    TDataModel Model{TestModelTexts()};
    TEntryTreeNode* Shopping = nullptr;
    TEntryTreeNode* Overview = nullptr;
    TEntryTreeNode* Deep = nullptr;
    TEntryTreeNode* Notes = nullptr;
    TEntryTreeNode* Butter = nullptr;

    void SetUp() override {
        Model.ClearTree();
        Shopping = Model.AddNode(nullptr, "Shopping");
        Shopping->Content = "Milk\r\nBread and BUTTER";
        Overview = Model.AddNode(Shopping, "\xC3\x9C"
                                           "bersicht");
        Overview->Content = "Gr\xC3\xBC\xC3\x9F"
                            "e aus M\xC3\x9CNCHEN";
        Deep = Model.AddNode(Overview, "Deep");
        Deep->Content = "nothing";
        Notes = Model.AddNode(nullptr, "Notes");
        Notes->Content = "remember the milk";
        Butter = Model.AddNode(Notes, "Butter");
    }

    std::vector<const TEntryTreeNode*> Nodes(const TSearchResultList& results) {
        std::vector<const TEntryTreeNode*> nodes;
        for (const auto& r : results)
            nodes.push_back(r.Node);
        return nodes;
    }
};

TEST_F(SearchTree, BlankOrEmptyQueriesFindNothing) {
    for (const std::string& query : std::vector<std::string>{"", " ", "   ", "\t\r\n ", "\x01\x1F "})
        EXPECT_TRUE(Search(Model.RootNode(), query).empty()) << '"' << query << '"';
}

TEST_F(SearchTree, NoRootFindsNothing) {
    EXPECT_TRUE(Search(nullptr, "milk").empty());
}

TEST_F(SearchTree, ResultsComeInPreOrderOneForTitleAndText) {
    const TSearchResultList results = Search(Model.RootNode(), "butter");
    EXPECT_EQ(Nodes(results), (std::vector<const TEntryTreeNode*>{Shopping, Butter}));
    const TSearchResultList both = Search(Model.RootNode(), "e");
    EXPECT_EQ(Nodes(both), (std::vector<const TEntryTreeNode*>{Shopping, Overview, Deep, Notes, Butter}));
}

TEST_F(SearchTree, TitleOnlyHitHasNoSnippet) {
    const TSearchResultList results = Search(Model.RootNode(), "DEEP");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Node, Deep);
    EXPECT_EQ(results[0].Snippet, "");
}

TEST_F(SearchTree, PathsListTheAncestorTitles) {
    const TSearchResultList results = Search(Model.RootNode(), "n");
    ASSERT_EQ(Nodes(results), (std::vector<const TEntryTreeNode*>{Shopping, Overview, Deep, Notes}));
    EXPECT_EQ(results[0].Path, "Root");
    EXPECT_EQ(results[1].Path, "Root > Shopping");
    EXPECT_EQ(results[2].Path, "Root > Shopping > \xC3\x9C"
                               "bersicht");
    EXPECT_EQ(results[3].Path, "Root");
}

TEST_F(SearchTree, RootTitleHitComesFirstWithItsOwnTitleAsPath) {
    const TSearchResultList results = Search(Model.RootNode(), "ROO");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Node, Model.RootNode());
    EXPECT_EQ(results[0].Path, Translate("tree.rootnode"));
    EXPECT_EQ(results[0].Snippet, "");
}

// An empty root title leaves no parent titles to name a top-level entry's place: its own title stands there.
TEST_F(SearchTree, UnderAnUntitledRootATopLevelHitsPathIsItsOwnTitle) {
    Model.RootNode()->Title.clear();
    const TSearchResultList results = Search(Model.RootNode(), "n");
    ASSERT_EQ(Nodes(results), (std::vector<const TEntryTreeNode*>{Shopping, Overview, Deep, Notes}));
    EXPECT_EQ(results[0].Path, "Shopping");
    EXPECT_EQ(results[1].Path, "Shopping");
    EXPECT_EQ(results[2].Path, "Shopping > \xC3\x9C"
                               "bersicht");
    EXPECT_EQ(results[3].Path, "Notes");
}

// The match's place in the entry's own bytes, for a window to select it, also where lowering changes the
// byte length before it.
TEST_F(SearchTree, AHitCarriesWhereTheMatchLiesInTheText) {
    struct TCase {
        std::string Text;
        std::string Query;
        std::size_t Start;
        std::size_t End;
    };
    for (const TCase& c :
         {TCase{"Milk\r\nBread and BUTTER", "butter", 16, 22}, TCase{"x butter butter", "BUTTER", 2, 8},
          TCase{"Gr\xC3\xBC\xC3\x9F"
                "e aus M\xC3\x9CNCHEN",
                "m\xC3\xBCnchen", 12, 20},
          TCase{"\xC4\xB0\xC4\xB0 key", "KEY", 5, 8}}) {
        Model.SetNodeContent(Deep, c.Text);
        Deep->Title = "Deep";
        const TSearchResultList results = Search(Deep, c.Query);
        ASSERT_EQ(results.size(), 1u) << c.Query;
        EXPECT_EQ(results[0].MatchStart, c.Start) << c.Query;
        EXPECT_EQ(results[0].MatchEnd, c.End) << c.Query;
    }
    const TSearchResultList titleOnly = Search(Model.RootNode(), "DEEP");
    ASSERT_EQ(titleOnly.size(), 1u);
    EXPECT_EQ(titleOnly[0].MatchStart, TSearchResult::kNoMatch);
}

TEST_F(SearchTree, SnippetJoinsCrLfLines) {
    const TSearchResultList results = Search(Model.RootNode(), "bread");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Snippet, "Milk Bread and BUTTER");
}

TEST_F(SearchTree, UmlautsMatchInEitherCase) {
    for (const char* query : {"M\xC3\x9CNCHEN", "m\xC3\xBCnchen",
                              "\xC3\xBC"
                              "BERSICHT"}) {
        const TSearchResultList results = Search(Model.RootNode(), query);
        ASSERT_EQ(results.size(), 1u) << query;
        EXPECT_EQ(results[0].Node, Overview) << query;
    }
    const TSearchResultList results = Search(Model.RootNode(), "GR\xC3\x9C\xC3\x9F");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Snippet, "Gr\xC3\xBC\xC3\x9F"
                                  "e aus M\xC3\x9CNCHEN");
}

// Simple case mapping only: capital sharp s lowers to sharp s, but "SS" never matches it.
TEST_F(SearchTree, SimpleCaseMappingOnly) {
    EXPECT_EQ(Search(Model.RootNode(), "GR\xC3\x9C\xE1\xBA\x9E").size(), 1u);
    EXPECT_TRUE(Search(Model.RootNode(), "gr\xC3\xBCss").empty());
}

TEST_F(SearchTree, BlanksAroundTheQueryTakePart) {
    EXPECT_EQ(Nodes(Search(Model.RootNode(), " milk")), (std::vector<const TEntryTreeNode*>{Notes}));
    EXPECT_EQ(Nodes(Search(Model.RootNode(), "milk")), (std::vector<const TEntryTreeNode*>{Shopping, Notes}));
    EXPECT_TRUE(Search(Model.RootNode(), "milk ").empty());
}

TEST_F(SearchTree, WhiteSpaceIsNotNormalised) {
    EXPECT_TRUE(Search(Model.RootNode(), "milk bread").empty());
    EXPECT_EQ(Search(Model.RootNode(), "milk\r\nbread").size(), 1u);
}

// The search lowers long texts piece by piece; a match must be found and cut alike wherever the pieces end.
TEST(SearchPieces, MatchesAcrossPieceEndsGiveTheSameSnippet) {
    const std::string filler = std::string("Gr\xC3\xBC\xC3\x9F") + "e \xF0\x9F\x98\x80 x";
    const std::string word = std::string("N\xC3\xA9") + "EDLE";
    const std::string query = std::string("N\xC3\x89") + "edle";
    for (int offset = 0; offset < 400; offset += 3) {
        TEntryTreeNode root("r");
        auto* entry = new TEntryTreeNode("t");
        std::string text = Repeat(filler, 200);
        text.insert(Utf8Start(text, static_cast<std::size_t>(offset)), word);
        entry->Content = text;
        root.AddChild(entry);
        const TSearchResultList results = Search(&root, query);
        ASSERT_EQ(results.size(), 1u) << offset;
        EXPECT_EQ(results[0].Snippet, MakeSnippet(text, LowerCase(query))) << offset;
        EXPECT_NE(results[0].Snippet.find(word), std::string::npos) << offset;
    }
}

TEST(SearchPieces, InvalidBytesBeforeTheMatchCountOnceEach) {
    TEntryTreeNode root("r");
    auto* entry = new TEntryTreeNode("t");
    entry->Content = Repeat("\xE2\x82", 20) + "key" + Letters(30);
    root.AddChild(entry);
    const TSearchResultList results = Search(&root, "KEY");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Snippet, "..." + Repeat("\x82\xE2", 12) + "\x82key" + Letters(25) + "...");
}

} // namespace

// Stepwise search, as the search window runs it: cancelled after every hand-over and taken up again where it
// stopped, or narrowed to the hits of a shorter query, it gives what Search gives.
TEST_F(SearchTree, StepsTakenUpAgainGiveTheWholeSearch) {
    for (const std::string query : {"e", "milk", "butter", "\xC3\xBC"}) {
        std::atomic<bool> cancel{false};
        TSearchResultList collected;
        const TEntryTreeNode* from = Model.RootNode();
        int steps = 0;
        while (from != nullptr) {
            cancel = false;
            from = SearchSteps(Model.RootNode(), from, query, cancel, [&](TSearchResultList&& hits) {
                for (auto& hit : hits)
                    collected.push_back(std::move(hit));
                cancel = true;
            });
            ASSERT_LT(++steps, 20) << query;
        }
        const TSearchResultList whole = Search(Model.RootNode(), query);
        ASSERT_EQ(collected.size(), whole.size()) << query;
        for (std::size_t i = 0; i < whole.size(); ++i) {
            EXPECT_EQ(collected[i].Node, whole[i].Node) << query;
            EXPECT_EQ(collected[i].Path, whole[i].Path) << query;
            EXPECT_EQ(collected[i].Snippet, whole[i].Snippet) << query;
        }
    }
}

TEST_F(SearchTree, NarrowingAmongEarlierHitsGivesTheWholeSearch) {
    const std::atomic<bool> never{false};
    for (const auto& [shorter, longer] : std::vector<std::pair<std::string, std::string>>{
             {"e", "er"}, {"m", "MILK"}, {"ut", "butter"}, {"gr", "gr\xC3\xBC\xC3\x9F"}}) {
        ASSERT_TRUE(SearchNarrows(shorter, longer));
        TSearchResultList narrowed;
        const TSearchResultList candidates = Search(Model.RootNode(), shorter);
        EXPECT_EQ(SearchAmong(candidates, longer, never,
                              [&](TSearchResultList&& hits) {
                                  for (auto& hit : hits)
                                      narrowed.push_back(std::move(hit));
                              }),
                  candidates.size());
        const TSearchResultList whole = Search(Model.RootNode(), longer);
        ASSERT_EQ(Nodes(narrowed), Nodes(whole)) << longer;
        for (std::size_t i = 0; i < whole.size(); ++i)
            EXPECT_EQ(narrowed[i].Path + narrowed[i].Snippet, whole[i].Path + whole[i].Snippet) << longer;
    }
    EXPECT_FALSE(SearchNarrows("milk", "mil"));
    EXPECT_FALSE(SearchNarrows(" ", " milk"));
}

// The walk keeps its own stack: a document 20,000 entries deep is searched without running out of the
// thread's stack, and the place of the deepest hit names every level.
TEST(SearchDeepTree, TwentyThousandLevels) {
    constexpr int Depth = 20000;
    TEntryTreeNode root("r");
    TEntryTreeNode* entry = &root;
    for (int level = 1; level < Depth; ++level) {
        auto* child = new TEntryTreeNode("n");
        entry->AddChild(child);
        entry = child;
    }
    entry->Content = "needle";
    const TSearchResultList results = Search(&root, "needle");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].Node, entry);
    EXPECT_EQ(results[0].Path.size(), 1 + static_cast<std::size_t>(Depth - 2) * 4);
    // Taken apart from the bottom up, so that no destructor recurses through the levels either.
    while (entry != &root) {
        TEntryTreeNode* parent = entry->Parent;
        parent->RemoveChild(entry);
        delete entry;
        entry = parent;
    }
}
