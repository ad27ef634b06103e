// The JSON and Markdown exchange formats read and written in process: shapes the document allows, texts of
// every kind, and input that must be refused.
#include "model/udatamodel.h"
#include "model/ujsonexchange.h"
#include "model/umarkdownexchange.h"
#include "model/utextexport.h"
#include "modeltestsupport.h"
#include "settings/umessages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// The titles below root, one line each, indented by two blanks per level.
std::string Outline(const TEntryTreeNode& root) {
    // ForEachDescendant gives depth 1 to root's own children, so they get no indent: an entry A
    // with a child B gives "A\n  B\n".
    std::string out;
    ForEachDescendant(root, [&out](const TEntryTreeNode& entry, int depth) {
        out += std::string(static_cast<std::size_t>(depth - 1) * 2, ' ') + entry.Title + "\n";
    });
    return out;
}

// Gives each test a fresh temporary folder, which is removed when the fixture goes; SetUp stops
// the test if the folder could not be made.
class Exchange : public testing::Test {
protected:
    static void SetUpTestSuite() { SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang"); }
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }

    // The path of name inside the test's temporary folder; nothing is created there.
    std::string Path(const std::string& name) const {
        return Folder.filePath(QString::fromStdString(name)).toStdString();
    }

    QTemporaryDir Folder;
};

// Imports into a fresh model and returns the error text, or "no error". No expected fragment is
// found in "no error", so a find on it fails when nothing was refused.
std::string ImportErrorOf(const std::string& json) {
    TDataModel model{TestModelTexts()};
    try {
        EntriesFromJson(json, model);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

// A chain of depth entries whose titles and texts carry every control character.
void BuildChain(TDataModel& model, int depth) {
    // ClearTree first, so the chain is the only content. AddNode with a null parent adds at the
    // top level, and each later level hangs below the previous node. Titles carry the bytes 0 to
    // 0x1F, a quote, a backslash, a slash and a four-byte UTF-8 sequence, so the export has to
    // escape each kind.
    model.ClearTree();
    std::string controls;
    for (int c = 0; c < 0x20; ++c)
        controls += static_cast<char>(c);
    TEntryTreeNode* node = nullptr;
    for (int level = 1; level <= depth; ++level) {
        node = model.AddNode(node, std::to_string(level) + controls + "\"\\/\xF0\x9F\x98\x80");
        model.SetNodeContent(node, controls + "text " + std::to_string(level));
    }
}

TEST_F(Exchange, JsonOfTheDeepestTreeImportsAgain) {
    TDataModel model{TestModelTexts()};
    // The deepest allowed chain must survive export, import and a second export. Equal JSON shows
    // nothing changed, and equal outlines show the nesting is rebuilt.
    BuildChain(model, kMaxEntryDepth);
    const std::string json = EntriesToJson(*model.RootNode());
    TDataModel back{TestModelTexts()};
    back.ClearTree();
    EntriesFromJson(json, back);
    EXPECT_EQ(EntriesToJson(*back.RootNode()), json);
    EXPECT_EQ(Outline(*back.RootNode()), Outline(*model.RootNode()));
    // Indentation stops growing after a few levels: the export grows with the entries, not the depth squared.
    EXPECT_LT(json.size(), static_cast<std::size_t>(kMaxEntryDepth) * 1000);
}

TEST_F(Exchange, JsonLayoutOfAShallowTree) {
    TDataModel model{TestModelTexts()};
    model.ClearTree();
    TEntryTreeNode* a = model.AddNode(nullptr, "A");
    model.AddNode(a, "B");
    model.AddNode(nullptr, "C");
    // The layout uses two blanks per level, puts the members in the order title, content,
    // children, writes an empty children list as [] and ends with a line break.
    EXPECT_EQ(EntriesToJson(*model.RootNode()),
              "{\n  \"entries\": [\n    {\n      \"title\": \"A\",\n      \"content\": \"\",\n"
              "      \"children\": [\n        {\n          \"title\": \"B\",\n          \"content\": \"\",\n"
              "          \"children\": []\n        }\n      ]\n    },\n    {\n      \"title\": \"C\",\n"
              "      \"content\": \"\",\n      \"children\": []\n    }\n  ]\n}\n");
}

// The text a diff of two versions reads: each heading one line with the whole path, each text closed by a line
// break, so that an entry's last line and the next heading never run together.
TEST_F(Exchange, TextLayoutShowsEveryEntryUnderItsPathInTreeOrder) {
    TDataModel model{TestModelTexts()};
    model.ClearTree();
    TEntryTreeNode* work = model.AddNode(nullptr, "Work");
    model.SetNodeContent(work, "no line break at the end");
    TEntryTreeNode* two = model.AddNode(work, "Two\nlines\tand a tab");
    model.SetNodeContent(model.AddNode(two, "Deep"), "deep text\n");
    model.SetNodeContent(model.AddNode(work, "Sibling"), "");
    model.SetNodeContent(model.AddNode(nullptr, "Home"), "first\n\nthird\n");
    // Headings join the path with " > " and show a title's line break and tab as blanks. A text
    // without a final line break gets one, then one empty line closes each entry, so the empty
    // text of Sibling leaves only its heading and that empty line.
    EXPECT_EQ(EntriesToText(*model.RootNode()), "==> Work <==\nno line break at the end\n\n"
                                                "==> Work > Two lines and a tab <==\n\n"
                                                "==> Work > Two lines and a tab > Deep <==\ndeep text\n\n"
                                                "==> Work > Sibling <==\n\n"
                                                "==> Home <==\nfirst\n\nthird\n\n");
}

// One import case; its Name becomes the test's name through the lambda at the end of the
// instantiation, and Tree uses Outline's layout.
struct TJsonCase {
    const char* Name;
    std::string Json;
    const char* Error; // part of the message, or nullptr with Tree the expected tree
    const char* Tree;
};

class JsonCases : public Exchange, public testing::WithParamInterface<TJsonCase> {};

TEST_P(JsonCases, Import) {
    TDataModel model{TestModelTexts()};
    // Cleared so that the outline shows only what the import added.
    model.ClearTree();
    std::string error = "no error";
    try {
        EntriesFromJson(GetParam().Json, model);
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    // A case with an error fragment passes only if the message contains it; otherwise the import
    // must succeed and build exactly Tree.
    if (GetParam().Error) {
        EXPECT_NE(error.find(GetParam().Error), std::string::npos) << error;
    } else {
        EXPECT_EQ(error, "no error");
        EXPECT_EQ(Outline(*model.RootNode()), GetParam().Tree);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, JsonCases,
    testing::Values(
        TJsonCase{"MembersInAnyOrderAndUnknownOnesSkipped",
                  R"({"x": [1, {"y": [true, null]}], "entries": [{"children": [{"title": "B"}], "extra": {"a": [[]]},
                      "title": "A", "content": null}]})",
                  nullptr, "A\n  B\n"},
        TJsonCase{"EscapesAndSurrogatePairs", R"({"entries": [{"title": "\u00e4\ud83d\ude00\/\t"}]})", nullptr,
                  "\xC3\xA4\xF0\x9F\x98\x80/\t\n"},
        TJsonCase{"ByteOrderMarkSkipped", "\xEF\xBB\xBF{\"entries\": []}", nullptr, ""},
        TJsonCase{"Latin1Refused", "{\"entries\": [{\"title\": \"caf\xE9\"}]}", "not UTF-8", nullptr},
        TJsonCase{"LoneSurrogateRefused", R"({"entries": [{"title": "\ud83d"}]})", "unpaired surrogate", nullptr},
        TJsonCase{"RawControlCharacterRefused", "{\"entries\": [{\"title\": \"a\nb\"}]}", "control character", nullptr},
        TJsonCase{"TrailingGarbageRefused", R"({"entries": []} x)", "garbage", nullptr},
        TJsonCase{"TrailingCommaRefused", R"({"entries": [{"title": "A"},]})", "Not a KV-Lockleaf JSON export",
                  nullptr},
        TJsonCase{"UnterminatedRefused", R"({"entries": [{"title": "A)", "unterminated", nullptr},
        TJsonCase{"NoEntriesRefused", R"({"other": []})", "no \"entries\" list", nullptr},
        TJsonCase{"TitleNotAStringRefused", R"({"entries": [{"title": 5}]})", "\"title\" is not a string", nullptr},
        TJsonCase{"EntryNotAnObjectRefused", R"({"entries": [[]]})", "an entry is not an object", nullptr},
        TJsonCase{"ChildrenNotAListRefused", R"({"entries": [{"children": {}}]})", "not an array", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Exchange, JsonDeeperThanTheDocumentAllowsIsRefused) {
    // Each "[{\"children\": " opens one entry, so depth entries nest. One past kMaxEntryDepth is
    // the smallest refused depth, and 100000 shows that a far deeper input gets the same message.
    for (const int depth : {kMaxEntryDepth + 1, 100000}) {
        std::string json = "{\"entries\": ";
        for (int i = 0; i < depth; ++i)
            json += "[{\"children\": ";
        json += "[]";
        for (int i = 0; i < depth; ++i)
            json += "}]";
        json += "}";
        EXPECT_NE(ImportErrorOf(json).find("deeper than"), std::string::npos) << depth;
    }
}

TEST_F(Exchange, MarkdownFileThatIsNotUtf8IsRefusedWithItsName) {
    const std::string folder = Path("md");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    // The import must fail, and its message must name the second file, not only say that some text
    // was not UTF-8.
    std::ofstream(folder + "/01 Fine.md") << "fine";
    std::ofstream(folder + "/02 Latin.md") << "caf\xE9";
    TDataModel model{TestModelTexts()};
    try {
        ImportMarkdownFolder(folder, model);
        FAIL() << "imported";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("02 Latin.md"), std::string::npos) << error.what();
    }
}

TEST_F(Exchange, MarkdownNameThatIsNotUtf8IsRefusedNotSkipped) {
    const std::string folder = Path("md");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    std::ofstream(folder + "/01 Fine.md") << "fine";
    // One folder holds a file whose name has a raw byte that is not UTF-8, and the other holds the
    // same byte as a percent escape. Either one must make the import throw instead of leaving the
    // file out.
    std::ofstream(folder + "/02 caf\xE9.md") << "text";
    const std::string escaped = Path("escaped");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(escaped)));
    std::ofstream(escaped + "/01 caf%E9.md") << "text";
    for (const std::string& which : {folder, escaped}) {
        TDataModel model{TestModelTexts()};
        EXPECT_THROW(ImportMarkdownFolder(which, model), std::runtime_error) << which;
    }
}

TEST_F(Exchange, MarkdownRoundTripOfADeepTree) {
    TDataModel model{TestModelTexts()};
    model.ClearTree();
    TEntryTreeNode* node = nullptr;
    // Deep enough to show the walk needs no recursion, shallow enough for the longest path the system allows.
    for (int level = 1; level <= 200; ++level)
        node = model.AddNode(node, std::to_string(level % 10));
    // Only the deepest of the 200 nested entries gets text; the outlines compared after export and
    // import check the titles and nesting at every level.
    model.SetNodeContent(node, "bottom");
    ExportMarkdownFolder(*model.RootNode(), Path("out"));
    TDataModel back{TestModelTexts()};
    back.ClearTree();
    ImportMarkdownFolder(Path("out"), back);
    EXPECT_EQ(Outline(*back.RootNode()), Outline(*model.RootNode()));
}

} // namespace
