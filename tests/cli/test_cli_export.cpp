/*
 * Sends a tree full of awkward titles and texts out through JSON and Markdown exports and back in
 * through import, checking that nothing is lost or changed. SetUp builds the tree, keeps its dump
 * in FTree and saves it with the window's code. Each round trip exports with the old password
 * file, imports into a new document under the new one, opens that with the window's load code and
 * compares the result with FTree or with the first export byte for byte. Markdown exports are also
 * checked for the file names they produce, the encoding of unsafe characters, numbering, length
 * limits and refusal of a folder that is not empty.
 */
#include "clitestsupport.h"
#include "model/uattachment.h"
#include "tools/umodeltexts.h"

#include <QDirIterator>

namespace {
// Everything a title or text can hold that a file name or JSON string must take care of.
void BuildAwkwardTree(TDataModel& model) {
    model.ClearTree();
    // Quotes and backslashes must be escaped in JSON and appear as %22 and %5C in a Markdown file
    // name.
    TEntryTreeNode* first = model.AddNode(nullptr, "Quotes \"q\" and \\ back\\slash");
    model.SetNodeContent(first, "Markup <b>&amp;</b> ]]> and \"quotes\"\nsecond line\n\nafter a blank line\n");
    model.SetNodeContent(model.AddNode(first, "Path a/b\\c:d*e?f\"g<h>i|j"), "Tab\tinside and \x01 control");
    // An empty title leaves a file name of the number alone, "02.md".
    model.AddNode(first, "");
    model.SetNodeContent(model.AddNode(first, "Same"), "first twin");
    // Twin titles stay apart through their numbers, 03 and 04; 04 holds the second twin.
    model.SetNodeContent(model.AddNode(first, "Same"), "second twin");
    // ".." becomes "05 .%2E.md": the last dot is encoded so that no name ends in a dot.
    model.AddNode(first, "..");
    // A reserved device name is kept as it is, since the number prefix already makes "06 CON.md" a
    // different name.
    model.AddNode(first, "CON");
    model.AddNode(first, "trailing dot.");
    // The percent sign itself is encoded as %25, giving "08 %2541 stays percent.md", so a literal
    // "%41" can be told apart from an encoded 'A' when the name is read back.
    model.AddNode(first, "%41 stays percent");
    model.AddNode(first, "Nested > arrow");
    TEntryTreeNode* deep = model.AddNode(nullptr, "Ünïcödé 日本語 🙂");
    // Six levels below the Unicode root make a chain of nested folders.
    for (int level = 1; level <= 6; ++level) {
        deep = model.AddNode(deep, "Level " + std::to_string(level));
        model.SetNodeContent(deep, "Text of level " + std::to_string(level));
    }
    // 200 'x' plus 'ä' is 202 UTF-8 bytes; the Markdown name keeps 118 'x', so "03 " + 118 x +
    // ".md" is 124 bytes, under the 130-byte bound checked below.
    model.AddNode(nullptr, std::string(200, 'x') + "ä");
    // More than nine siblings: the order must not follow the names' alphabetical order.
    TEntryTreeNode* many = model.AddNode(nullptr, "Many");
    // Added from 12 down to 1, so "Item 12" is numbered 01 and "Item 1" 12; name order would put
    // "Item 1" before "Item 10" instead.
    for (int i = 12; i >= 1; --i)
        model.AddNode(many, "Item " + std::to_string(i));
}

class TCliExportTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        TDataModel model{CatalogueModelTexts()};
        BuildAwkwardTree(model);
        // The dump is taken from the model in memory, before saving, and is what every reloaded
        // copy must match.
        FTree = DumpTree(*model.RootNode());
        SaveWithWindowCode(model, "doc.lockleaf");
    }

    // Without -o the JSON goes to standard output. EXPECT is used because gtest's ASSERT macros
    // return void and cannot be used in a function that returns a value.
    [[nodiscard]] std::string ExportJson(const QString& doc, const char* passwordFile) const {
        const TCliRun run = Run({"export", doc, "--password-file", passwordFile});
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        return run.Out;
    }

    std::string FTree;
};

TEST_F(TCliExportTest, JsonExportImportExportIsIdentical) {
    const std::string first = ExportJson("doc.lockleaf", "pw");
    // rfind with position 0 tests for a prefix: two-blank indented JSON that opens with the first
    // title, escaped.
    EXPECT_EQ(
        first.rfind("{\n  \"entries\": [\n    {\n      \"title\": \"Quotes \\\"q\\\" and \\\\ back\\\\slash\",", 0), 0u)
        << first.substr(0, 200);
    EXPECT_NE(first.find("\"content\": \"Tab\\tinside and \\u0001 control\""), std::string::npos);
    WriteFile("export.json", first);

    const TCliRun import = Run({"import", "export.json", "-o", "copy.lockleaf", "--new-password-file", "npw"});
    ASSERT_EQ(import.ExitCode, 0) << import.Err;
    EXPECT_EQ(LoadWithWindowCode("copy.lockleaf", NewPassword), FTree) << "the window opens what the CLI wrote";
    // A second export of the imported copy must equal the first byte for byte, which also requires
    // the export itself to be deterministic.
    EXPECT_EQ(ExportJson("copy.lockleaf", "npw"), first);
}

TEST_F(TCliExportTest, JsonExportToAFileIsForTheOwnerOnly) {
    ASSERT_EQ(Run({"export", "doc.lockleaf", "-o", "export.json", "--password-file", "pw"}).ExitCode, 0);
    EXPECT_EQ(ReadFile("export.json"), ExportJson("doc.lockleaf", "pw"));
    // Masking out everything except group and other read bits must leave no bits set.
    EXPECT_EQ(QFile::permissions(Dir() + "/export.json") & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(TCliExportTest, ImportReadsCompactJsonFromStandardInput) {
    const std::string json = R"({"entries":[{"title":"A","content":"a\u00e4\n","children":[{"title":"B"}]},)"
                             R"({"title":"C","content":"","children":[]}]})";
    const TCliRun run =
        Run({"import", "-", "-o", "new.lockleaf", "--new-password-file", "npw"}, QByteArray::fromStdString(json));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(LoadWithWindowCode("new.lockleaf", NewPassword), "[A|aä\n[B|]][C|]");
}

TEST_F(TCliExportTest, ImportRefusesJsonOfAnotherShapeAndWritesNothing) {
    // Not JSON, a top-level array, a wrong key, a title that is no string, children that are no
    // array: each gets the same message and no document.
    for (const char* json : {"not json", "[1, 2]", R"({"notes": []})", R"({"entries": [{"title": 5}]})",
                             R"({"entries": [{"title": "a", "children": {}}]})"}) {
        WriteFile("bad.json", json);
        const TCliRun run = Run({"import", "bad.json", "-o", "new.lockleaf", "--new-password-file", "npw"});
        EXPECT_EQ(run.ExitCode, 1) << json;
        EXPECT_NE(run.Err.find("Not a KV-Lockleaf JSON export"), std::string::npos) << run.Err;
        EXPECT_FALSE(Exists("new.lockleaf")) << json;
    }
}

TEST_F(TCliExportTest, MarkdownExportImportRebuildsTheSameTree) {
    const TCliRun run = Run({"export", "doc.lockleaf", "--format", "markdown", "-o", "notes", "--password-file", "pw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");

    const TCliRun import = Run({"import", "notes", "-o", "copy.lockleaf", "--new-password-file", "npw"});
    ASSERT_EQ(import.ExitCode, 0) << import.Err;
    const std::string copy = LoadWithWindowCode("copy.lockleaf", NewPassword);
    // Only the long title comes back shortened: file names have a length limit.
    const std::string longTitle = std::string(200, 'x') + "ä";
    std::string expected = FTree;
    const std::size_t at = expected.find(longTitle);
    ASSERT_NE(at, std::string::npos);
    // Only this title changes: 'ä' and 82 of the 'x' are lost to the name length limit.
    expected.replace(at, longTitle.size(), std::string(118, 'x'));
    EXPECT_EQ(copy, expected);
}

TEST_F(TCliExportTest, MarkdownFileNamesAreSafeNumberedAndHoldTheTexts) {
    ASSERT_EQ(Run({"export", "doc.lockleaf", "--format=markdown", "-o", "notes", "--password-file", "pw"}).ExitCode, 0);
    EXPECT_EQ(ReadFile("notes/01 Quotes %22q%22 and %5C back%5Cslash.md"),
              "Markup <b>&amp;</b> ]]> and \"quotes\"\nsecond line\n\nafter a blank line\n");
    const QString folder = "notes/01 Quotes %22q%22 and %5C back%5Cslash/";
    EXPECT_EQ(ReadFile(folder + "01 Path a%2Fb%5Cc%3Ad%2Ae%3Ff%22g%3Ch%3Ei%7Cj.md"), "Tab\tinside and \x01 control");
    // Expected file names for the awkward titles under the first entry's folder.
    for (const char* name : {"02.md", "03 Same.md", "04 Same.md", "05 .%2E.md", "06 CON.md", "07 trailing dot%2E.md",
                             "08 %2541 stays percent.md", "09 Nested %3E arrow.md"})
        EXPECT_TRUE(Exists(folder + name)) << name;
    EXPECT_EQ(ReadFile(folder + "04 Same.md"), "second twin");
    EXPECT_TRUE(Exists("notes/04 Many/12 Item 1.md"));
    EXPECT_TRUE(Exists("notes/04 Many/01 Item 12.md"));
    // Entries without children get no folder.
    EXPECT_FALSE(Exists("notes/04 Many/01 Item 12")) << "entries without children get no folder";

    // Every name, hidden ones and those in subfolders included, must not end in a dot or blank,
    // must fit in 130 UTF-8 bytes and must start with its number.
    QDirIterator it(Dir() + "/notes", QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.nextFileInfo().fileName();
        EXPECT_FALSE(name.endsWith('.') || name.endsWith(' ')) << name.toStdString();
        EXPECT_LE(name.toUtf8().size(), 130) << name.toStdString();
        EXPECT_TRUE(name.front().isDigit()) << name.toStdString();
    }
}

TEST_F(TCliExportTest, MarkdownExportRefusesAFolderThatIsNotEmpty) {
    QDir(Dir()).mkdir("notes");
    WriteFile("notes/keep.md", "mine");
    const TCliRun run = Run({"export", "doc.lockleaf", "--format", "markdown", "-o", "notes", "--password-file", "pw"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("not empty"), std::string::npos) << run.Err;
    EXPECT_EQ(QDir(Dir() + "/notes").entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"keep.md"});
    // After the refusal, no entry matching .kv-lockleaf-export-* is left beside the folder.
    EXPECT_EQ(QDir(Dir()).entryList({".kv-lockleaf-export-*"}, QDir::AllEntries | QDir::Hidden), QStringList());
}

// Attachments go out and come back through both formats; a changed file in the JSON is refused.
TEST_F(TCliExportTest, AttachmentsRoundTripThroughJsonAndMarkdown) {
    TDataModel model{CatalogueModelTexts()};
    model.ClearTree();
    TEntryTreeNode* trip = model.AddNode(nullptr, "Trip");
    model.SetNodeContent(trip, "![beach](" + AttachmentLink("Strand ü.png") + ")");
    // In name order, as a folder gives them back.
    trip->Attachments.push_back(
        MakeAttachment("Strand ü.png", TSecretString(std::string("\x89PNG\r\n\x1a\n\0\xff", 10))));
    trip->Attachments.push_back(MakeAttachment("notes.txt", TSecretString("n")));
    model.SetNodeContent(model.AddNode(trip, "Day"), "day");
    SaveWithWindowCode(model, "att.lockleaf");
    const std::string tree = DumpTree(*model.RootNode());

    const std::string json = ExportJson("att.lockleaf", "pw");
    EXPECT_NE(json.find("\"name\": \"notes.txt\", \"type\": \"text/plain\""), std::string::npos) << json;
    WriteFile("att.json", json);
    const TCliRun fromJson = Run({"import", "att.json", "-o", "fromjson.lockleaf", "--new-password-file", "npw"});
    ASSERT_EQ(fromJson.ExitCode, 0) << fromJson.Err;
    EXPECT_EQ(LoadWithWindowCode("fromjson.lockleaf", NewPassword), tree);
    EXPECT_EQ(ExportJson("fromjson.lockleaf", "npw"), json);

    std::string changed = json;
    // "bg==" is the base64 of "n", the content of notes.txt, and "bw==" that of "o"; 14 is the
    // length of "data": "bg==" with its quotes.
    changed.replace(changed.find("\"data\": \"bg==\""), 14, "\"data\": \"bw==\"");
    WriteFile("changed.json", changed);
    const TCliRun refused = Run({"import", "changed.json", "-o", "changed.lockleaf", "--new-password-file", "npw"});
    EXPECT_EQ(refused.ExitCode, 1);
    // The changed data is refused, and the message names both the attachment and its entry.
    EXPECT_NE(refused.Err.find("\"notes.txt\" of the entry \"Trip\" does not match"), std::string::npos) << refused.Err;
    EXPECT_FALSE(Exists("changed.lockleaf"));

    const TCliRun md = Run({"export", "att.lockleaf", "--format", "markdown", "-o", "md", "--password-file", "pw"});
    ASSERT_EQ(md.ExitCode, 0) << md.Err;
    // The link becomes a path relative to "01 Trip.files", with blanks written as %20 and 'ü' kept
    // as it is.
    EXPECT_EQ(ReadFile("md/01 Trip.md"), "![beach](01%20Trip.files/Strand%20ü.png)");
    EXPECT_EQ(ReadFile("md/01 Trip.files/notes.txt"), "n");
    const TCliRun fromMd = Run({"import", "md", "-o", "frommd.lockleaf", "--new-password-file", "npw"});
    ASSERT_EQ(fromMd.ExitCode, 0) << fromMd.Err;
    // The Markdown folder, attachments included, gives back the same tree as the original.
    EXPECT_EQ(LoadWithWindowCode("frommd.lockleaf", NewPassword), tree);
}

TEST_F(TCliExportTest, ImportOfAHandMadeFolderOrdersByNumberThenName) {
    QDir(Dir()).mkpath("hand/2 Second");
    WriteFile("hand/10 Tenth.md", "ten");
    WriteFile("hand/2 Second.md", "two");
    WriteFile("hand/2 Second/Child.MD", "child");
    WriteFile("hand/zebra.md", "z");
    WriteFile("hand/apple.md", "a");
    WriteFile("hand/.hidden.md", "hidden");
    WriteFile("hand/picture.png", "png");
    const TCliRun run = Run({"import", "hand", "-o", "hand.lockleaf", "--new-password-file", "npw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Numbered names come first by number (2 before 10), with the numbers dropped from the titles;
    // unnumbered ones follow in name order. ".MD" counts as Markdown, while the hidden file and
    // the picture are skipped, and the folder "2 Second" holds the children of "2 Second.md".
    EXPECT_EQ(LoadWithWindowCode("hand.lockleaf", NewPassword),
              "[Second|two[Child|child]][Tenth|ten][apple|a][zebra|z]");
}
} // namespace
