// Attachments in the JSON and Markdown exchange formats: written, read back and written again byte for byte,
// and input that must be refused or made safe.
#include "model/uattachment.h"
#include "model/udatamodel.h"
#include "model/ujsonexchange.h"
#include "model/ujsonpull.h"
#include "model/umarkdownexchange.h"
#include "modeltestsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

namespace {
// All 256 byte values in order, so an attachment that carries them checks NUL and bytes that are
// not UTF-8.
std::string EveryByte() {
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes += static_cast<char>(c);
    return bytes;
}

// Appends an attachment to the entry; the bytes are taken by value and moved into the
// TSecretString, so callers may pass temporaries.
void Attach(TEntryTreeNode& entry, std::string_view name, std::string bytes) {
    entry.Attachments.push_back(MakeAttachment(name, TSecretString(std::move(bytes))));
}

// Names with a blank, parentheses and a letter beyond ASCII; the Markdown test below shows which
// of these its links escape.
const std::string beach = "Strand ü.png";
const std::string plan = "plan (v2).pdf";

// Links of every kind a note uses, to files with blanks, parentheses and letters beyond ASCII in their names, on an
// entry with children; and a title whose "%" the file name escapes already.
void BuildNotebook(TDataModel& model) {
    // Cleared so that the notebook holds only the entries built here.
    model.ClearTree();
    TEntryTreeNode* trip = model.AddNode(nullptr, "Trip");
    // Links written with AttachmentLink and literal attachment links appear in the plain,
    // bracketed and reference forms. The copies in a code span and a fenced block, the link to an
    // attachment that does not exist and the outside link must pass through export unchanged, as
    // the Markdown test expects.
    model.SetNodeContent(trip, "A picture: ![beach](" + AttachmentLink(beach) + " \"at noon\")\n" +
                                   "A plain link: [the plan](" + AttachmentLink(plan) + ")\n" +
                                   "In brackets: [map](<attachment:Karte.gif>)\n" + "A reference: [map]\n\n" +
                                   "[map]: attachment:Karte.gif\n" + "Code: `[no](attachment:Karte.gif)`\n" +
                                   "```\n[no](attachment:Karte.gif)\n```\n" + "Missing: [gone](attachment:none.txt)\n" +
                                   "Elsewhere: [site](https://example.org/a(b))");
    // The attachments are bytes of every value, a 5000-byte body, a short one, and an empty file
    // whose name starts with a dot, which the export must still write.
    Attach(*trip, beach, "\x89PNG\r\n\x1a\n" + EveryByte());
    Attach(*trip, plan, "%PDF-1.4 " + std::string(5000, 'p'));
    Attach(*trip, "Karte.gif", "GIF89a");
    Attach(*trip, ".hidden", "");
    TEntryTreeNode* day = model.AddNode(trip, "Day 1");
    model.SetNodeContent(day, "![size](attachment:Größe.txt)");
    Attach(*day, "Größe.txt", "groß");
    // The title holds "%", and the attachment name holds "#" and "&"; on export each of these is
    // escaped in file names or links.
    TEntryTreeNode* sure = model.AddNode(nullptr, "100% sure");
    model.SetNodeContent(sure, "[#1](" + AttachmentLink("a#b&c.txt") + ")");
    Attach(*sure, "a#b&c.txt", "x");
    // An entry with no attachments, for which the export makes no .files folder.
    model.SetNodeContent(model.AddNode(nullptr, "Plain"), "nothing attached");
}

// Each entry's depth, title, text and attachments (by name, as a folder gives them, with the start of their hash).
std::string Contents(const TEntryTreeNode& root) {
    std::string out;
    ForEachDescendant(root, [&out](const TEntryTreeNode& entry, int depth) {
        out += std::to_string(depth) + ' ' + entry.Title + '|' + entry.Content;
        // Sorted by name in a map, so attachment order does not matter; eight hex digits of the
        // SHA-256 stand for the bytes. Two attachments of one entry with the same name would show
        // as one.
        std::map<std::string, std::string> byName;
        for (const TAttachment& attachment : entry.Attachments)
            byName[attachment.Name] = Sha256Hex(attachment).substr(0, 8);
        for (const auto& [name, bytes] : byName)
            out += '{' + name + '=' + bytes + '}';
        out += '\n';
    });
    return out;
}

// Every file below folder, by its relative path: its bytes, or "<folder>".
std::map<QString, std::string> FilesBelow(const QString& folder) {
    std::map<QString, std::string> files;
    // Hidden and system entries are listed too, so a dot file like ".hidden" is compared. Folders,
    // and files that fail to open, are recorded as "<folder>".
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        QFile file(info.filePath());
        std::string bytes = "<folder>";
        if (!info.isDir() && file.open(QIODevice::ReadOnly))
            bytes = file.readAll().toStdString();
        files[QDir(folder).relativeFilePath(info.filePath())] = bytes;
        // Every written file and folder must give group and others neither read nor write
        // permission.
        EXPECT_EQ(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                        QFileDevice::WriteOther),
                  QFileDevice::Permissions())
            << info.filePath().toStdString();
    }
    return files;
}

class ExchangeAttachments : public testing::Test {
protected:
    // The same setup as the Exchange fixture: the language folder is set once for the suite, and
    // each test gets a fresh temporary folder.
    static void SetUpTestSuite() { SetLanguageDir(LOCKLEAF_SOURCE_DIR "/lang"); }
    void SetUp() override { ASSERT_TRUE(Folder.isValid()); }
    std::string Path(const std::string& name) const {
        return Folder.filePath(QString::fromStdString(name)).toStdString();
    }
    QTemporaryDir Folder;
};

TEST_F(ExchangeAttachments, JsonRoundTripIsByteForByte) {
    TDataModel model{TestModelTexts()};
    BuildNotebook(model);
    const std::string json = EntriesToJson(*model.RootNode());
    // The export as a secret text must match the plain string byte for byte.
    EXPECT_EQ(EntriesToJsonText(*model.RootNode()).View(), json);
    TDataModel back{TestModelTexts()};
    back.ClearTree();
    EntriesFromJson(json, back);
    EXPECT_EQ(Contents(*back.RootNode()), Contents(*model.RootNode()));
    // Trip's first attachment is the picture, and its media type after import is "image/png".
    EXPECT_EQ(back.RootNode()->GetChild(0)->Attachments[0].MediaType, "image/png");
    // Exporting the import again must give the very same JSON, so nothing is lost or reordered.
    EXPECT_EQ(EntriesToJson(*back.RootNode()), json);
}

TEST_F(ExchangeAttachments, JsonLayoutOfAnAttachment) {
    TDataModel model{TestModelTexts()};
    model.ClearTree();
    Attach(*model.AddNode(nullptr, "A"), "hi \"x\".txt", "hi");
    // An attachments list sits between content and children, with each attachment on one line
    // holding name, type, sha256 and Base64 data. The quotes in the name are escaped, and a .txt
    // name gets the type text/plain.
    EXPECT_EQ(
        EntriesToJson(*model.RootNode()),
        "{\n  \"entries\": [\n    {\n      \"title\": \"A\",\n      \"content\": \"\",\n"
        "      \"attachments\": [\n        {\"name\": \"hi \\\"x\\\".txt\", \"type\": \"text/plain\", \"sha256\": "
        "\"8f434346648f6b96df89dda901c5176b10a6d83961dd3c1ac88b59b2dc327aa4\", \"data\": \"aGk=\"}\n"
        "      ],\n      \"children\": []\n    }\n  ]\n}\n");
}

// One attachments list for the entry Top > Inner; Name becomes the test's name.
struct TJsonAttachmentCase {
    const char* Name;
    std::string Attachments; // the value of the member "attachments" of the entry "Top > Inner"
    const char* Error;       // part of the message, or nullptr when it imports
};

class JsonAttachmentCases : public ExchangeAttachments, public testing::WithParamInterface<TJsonAttachmentCase> {};

const std::string hiHash = "8f434346648f6b96df89dda901c5176b10a6d83961dd3c1ac88b59b2dc327aa4";

TEST_P(JsonAttachmentCases, Import) {
    // Inner is nested in Top so that the messages can be checked to name the entry by its path.
    const std::string json = R"({"entries": [{"title": "Top", "children": [{"title": "Inner", "attachments": )" +
                             GetParam().Attachments + "}]}]}";
    TDataModel model{TestModelTexts()};
    model.ClearTree();
    std::string error = "no error";
    try {
        EntriesFromJson(json, model);
    } catch (const std::runtime_error& e) {
        error = e.what();
    }
    // Every accepted case must give Inner exactly one attachment whose bytes read "hi".
    if (GetParam().Error == nullptr) {
        ASSERT_EQ(error, "no error");
        const TEntryTreeNode& inner = *model.RootNode()->GetChild(0)->GetChild(0);
        ASSERT_EQ(inner.Attachments.size(), 1u);
        EXPECT_EQ(inner.Attachments[0].View(), "hi");
    } else {
        EXPECT_NE(error.find(GetParam().Error), std::string::npos) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, JsonAttachmentCases,
    testing::Values(
        TJsonAttachmentCase{"Plain", R"([{"name": "a.txt", "sha256": ")" + hiHash + R"(", "data": "aGk="}])", nullptr},
        TJsonAttachmentCase{"EscapedDataAndMembersInAnyOrder",
                            R"([{"data": "a\u0047k=", "x": [1], "name": "a.txt", "type": null, "sha256": ")" + hiHash +
                                R"("}])",
                            nullptr},
        TJsonAttachmentCase{"HashMismatchNamesEntryAndFile",
                            R"([{"name": "a.txt", "sha256": ")" + hiHash + R"(", "data": "aGo="}])",
                            "The attachment \"a.txt\" of the entry \"Top > Inner\" does not match its SHA-256 hash"},
        TJsonAttachmentCase{"HashNotHex", R"([{"name": "a.txt", "sha256": "zz", "data": "aGk="}])",
                            "does not match its SHA-256 hash"},
        TJsonAttachmentCase{"NotAList", R"({"name": "a.txt"})", "\"attachments\" is not an array"},
        TJsonAttachmentCase{"NotAnObject", R"(["a.txt"])", "an attachment is not an object"},
        TJsonAttachmentCase{"NoName", R"([{"data": "aGk="}])",
                            "an attachment of the entry \"Top > Inner\" has no name"},
        TJsonAttachmentCase{"DataNotAString", R"([{"name": "a.txt", "data": 5}])", "\"data\" is not a string"}),
    [](const auto& info) { return std::string(info.param.Name); });

// A file's Base64 may be as long as the export itself: it is decoded where it lies, not copied out first.
TEST(JsonPull, LeavesAStringWithoutEscapesInPlace) {
    const std::string text = R"({"data": "QUJD", "other": "a\nb"})";
    TJsonPull json(text);
    // Next yields each token in order. NextInPlace reads a string value, and when the value has no
    // escapes it leaves StringView pointing into text itself, as the pointer comparison checks.
    ASSERT_EQ(json.Next(), TJsonToken::BeginObject);
    ASSERT_EQ(json.Next(), TJsonToken::Key);
    ASSERT_EQ(json.NextInPlace(), TJsonToken::String);
    EXPECT_EQ(json.StringView(), "QUJD");
    EXPECT_EQ(json.StringView().data(), text.data() + text.find("QUJD"));
    ASSERT_EQ(json.Next(), TJsonToken::Key);
    ASSERT_EQ(json.NextInPlace(), TJsonToken::String);
    // The raw string holds a backslash and an n, but the view shows a decoded line break, so a
    // string with escapes is decoded instead of being left in place.
    EXPECT_EQ(json.StringView(), "a\nb");
    // WipeValue is called before reading on, and the reader still reaches the end of the object.
    json.WipeValue();
    EXPECT_EQ(json.Next(), TJsonToken::EndObject);
}

TEST_F(ExchangeAttachments, MarkdownExportImportExportIsByteForByte) {
    TDataModel model{TestModelTexts()};
    BuildNotebook(model);
    ExportMarkdownFolder(*model.RootNode(), Path("first"));
    const auto first = FilesBelow(QString::fromStdString(Path("first")));
    // Links to attachments become paths relative to the note. Blanks, parentheses, "#", "&" and
    // "%" are percent-escaped, while ü stays as it is. The code span, the fenced block, the
    // missing attachment and the outside link are unchanged.
    EXPECT_EQ(first.at("01 Trip.md"), "A picture: ![beach](01%20Trip.files/Strand%20ü.png \"at noon\")\n"
                                      "A plain link: [the plan](01%20Trip.files/plan%20%28v2%29.pdf)\n"
                                      "In brackets: [map](<01%20Trip.files/Karte.gif>)\n"
                                      "A reference: [map]\n\n"
                                      "[map]: 01%20Trip.files/Karte.gif\n"
                                      "Code: `[no](attachment:Karte.gif)`\n"
                                      "```\n[no](attachment:Karte.gif)\n```\n"
                                      "Missing: [gone](attachment:none.txt)\n"
                                      "Elsewhere: [site](https://example.org/a(b))");
    EXPECT_EQ(first.at("01 Trip.files/Strand ü.png"), "\x89PNG\r\n\x1a\n" + EveryByte());
    EXPECT_EQ(first.at("01 Trip.files/.hidden"), "");
    EXPECT_EQ(first.at("01 Trip/01 Day 1.md"), "![size](01%20Day%201.files/Größe.txt)");
    EXPECT_EQ(first.at("01 Trip/01 Day 1.files/Größe.txt"), "groß");
    // The title's "%" is already "%25" in the file name, and the link escapes that "%" again,
    // giving "%2525".
    EXPECT_EQ(first.at("02 100%25 sure.md"), "[#1](02%20100%2525%20sure.files/a%23b%26c.txt)");
    EXPECT_EQ(first.at("03 Plain.md"), "nothing attached");
    EXPECT_EQ(first.count("03 Plain.files"), 0u) << "no folder for an entry without attachments";

    TDataModel back{TestModelTexts()};
    back.ClearTree();
    ImportMarkdownFolder(Path("first"), back);
    EXPECT_EQ(Contents(*back.RootNode()), Contents(*model.RootNode()));
    ExportMarkdownFolder(*back.RootNode(), Path("second"));
    // An import followed by a second export must give the same files, under the same names, with
    // the same bytes.
    EXPECT_EQ(FilesBelow(QString::fromStdString(Path("second"))), first);
}

TEST_F(ExchangeAttachments, MarkdownImportMakesFolderNamesSafeAndFollowsNoLink) {
    const std::string folder = Path("md");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/01 A.files/inner")));
    // The links in the note are kept as text, whether or not their targets are imported.
    std::ofstream(folder + "/01 A.md") << "[x](01%20A.files/caf%E9.txt) [y](01%20A.files/secret.txt)";
    std::ofstream(folder + "/01 A.files/caf\xE9.txt") << "latin";
    std::ofstream(folder + "/01 A.files/a\\b.txt") << "backslash";
    std::ofstream(folder + "/01 A.files/inner/deep.txt") << "deep";
    std::ofstream(Path("secret.txt")) << "outside";
    // A symbolic link to a file outside the exported folder, which the import must not read.
    ASSERT_TRUE(QFile::link(QString::fromStdString(Path("secret.txt")),
                            QString::fromStdString(folder + "/01 A.files/secret.txt")));
    // Without "02 B.md" beside it, "02 B.files" is the folder of an entry's children like any other.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder + "/02 B.files")));
    std::ofstream(folder + "/02 B.files/01 C.md") << "c";
    TDataModel model{TestModelTexts()};
    model.ClearTree();
    // In the expected result, the name that is not UTF-8 has that byte replaced by "_", and the
    // name with a backslash keeps only the part after it. The subfolder inner and the symbolic
    // link do not become attachments. The stray "02 B.files" becomes an entry titled "B.files"
    // with its child C.
    ImportMarkdownFolder(folder, model);
    // The start of the SHA-256 of "backslash" and of "latin".
    EXPECT_EQ(Contents(*model.RootNode()), "1 A|[x](01%20A.files/caf%E9.txt) [y](01%20A.files/secret.txt)"
                                           "{b.txt=dcc8bea6}{caf_.txt=84cb65cc}\n1 B.files|\n2 C|c\n");
    // Qt cannot remove a name that is not UTF-8.
    std::filesystem::remove_all(folder);
}
} // namespace
