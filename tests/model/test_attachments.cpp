/*
 * Tests attachments from end to end. BuildDocumentXml writes them into the document XML, and the
 * parsers read them back, with hash checks and name cleaning on read. Also covered are the helpers
 * that make names safe, number free names and build Markdown links, plus the model's add, remove,
 * rename and insert calls. Most tests start from SampleTree. ExpectSameAttachments compares two
 * trees attachment by attachment, recursing through the children in order. One test reads the
 * written XML with pugixml and Qt alone, which fixes the format other readers rely on.
 */
#include "crypto/ulockleafcrypto.h"
#include "model/uattachment.h"
#include "model/uattachmentfile.h"
#include "model/udamageddocument.h"
#include "model/udatamodel.h"
#include "model/udocumentxml.h"
#include "model/usearch.h"
#include "modeltestsupport.h"

#include <pugixml.hpp>

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// 768 bytes, each value from 0 to 255 three times, so the encoding meets every byte, including
// zero and bytes that are invalid as UTF-8.
std::string EveryByte() {
    std::string bytes;
    for (int round = 0; round < 3; ++round)
        for (int c = 0; c < 256; ++c)
            bytes += static_cast<char>(c);
    return bytes;
}

// Returns by value, so later push_backs that reallocate the vector cannot leave the caller holding
// a dangling reference.
TAttachment Attach(TEntryTreeNode& entry, std::string_view name, std::string bytes) {
    entry.Attachments.push_back(MakeAttachment(name, TSecretString(std::move(bytes))));
    return entry.Attachments.back();
}

// A root with "Letters" holding two attachments and a child below them, and "Plain" without any.
std::unique_ptr<TEntryTreeNode> SampleTree() {
    auto root = std::make_unique<TEntryTreeNode>("root");
    TEntryTreeNode* letters = root->AddNewChild("Letters", "See ![scan](attachment:scan.png)");
    // A name ending in .png, for which a later test expects image/png. The next attachment has
    // empty bytes and a name holding every XML-special character.
    Attach(*letters, "scan.png", "\x89PNG\r\n\x1a\n" + EveryByte());
    Attach(*letters, "a&b \"quoted\" <x>.bin", "");
    TEntryTreeNode* child = letters->AddNewChild("Reply", "text");
    // About 100 KB, so its encoded form must be split across many lines for the line-length test.
    Attach(*child, "reply.pdf", "%PDF-1.4 " + std::string(100000, 'x'));
    root->AddNewChild("Plain", "nothing attached");
    return root;
}

// ASSERT in a void helper returns only from this call: on a count mismatch, this entry's
// attachments and children go unchecked, while the test goes on and reports the failure. Children
// are paired by index, so both trees must have the same shape.
void ExpectSameAttachments(const TEntryTreeNode& expected, const TEntryTreeNode& actual) {
    ASSERT_EQ(expected.Attachments.size(), actual.Attachments.size()) << expected.Title;
    for (std::size_t i = 0; i < expected.Attachments.size(); ++i) {
        const TAttachment& want = expected.Attachments[i];
        const TAttachment& got = actual.Attachments[i];
        EXPECT_EQ(got.Name, want.Name);
        EXPECT_EQ(got.MediaType, want.MediaType);
        EXPECT_EQ(got.View(), want.View()) << want.Name;
        EXPECT_EQ(got.Sha256, want.Sha256);
    }
    ASSERT_EQ(expected.ChildCount(), actual.ChildCount());
    for (int i = 0; i < expected.ChildCount(); ++i)
        ExpectSameAttachments(*expected.GetChild(i), *actual.GetChild(i));
}

TEST(Attachments, BytesNamesAndTypesComeBackFromTheDocument) {
    const auto tree = SampleTree();
    TSecretString xml = BuildDocumentXml(*tree);
    // A round trip through the in-place parser, checked both as the compact dump and field by
    // field, including hash and media type.
    const auto read = ParseDocumentXmlInPlace(xml, "root");
    EXPECT_EQ(DumpChildren(*read), DumpChildren(*tree));
    ExpectSameAttachments(*tree, *read);
    EXPECT_EQ(read->GetChild(0)->Attachments[0].MediaType, "image/png");
    EXPECT_EQ(read->GetChild(0)->Attachments[1].MediaType, "application/octet-stream");
    EXPECT_EQ(read->GetChild(0)->GetChild(0)->Attachments[0].MediaType, "application/pdf");
}

TEST(Attachments, BytesAreWrittenInShortLinesAfterTheTitleAndText) {
    const auto tree = SampleTree();
    const TSecretString xml = BuildDocumentXml(*tree);
    const std::string_view text = xml.View();
    // Within an entry, the attachments come after its own content and before the titles of its
    // children.
    EXPECT_LT(text.find("</content>"), text.find("<attachment name=\"scan.png\""));
    EXPECT_LT(text.find("<attachment name=\"scan.png\""), text.find("<title>Reply</title>"));
    // The name attribute escapes &, ", < and > as entities.
    EXPECT_NE(text.find("name=\"a&amp;b &quot;quoted&quot; &lt;x&gt;.bin\""), std::string_view::npos);
    std::size_t longest = 0;
    // Measures every line, including a last one with no newline. The bound of 200 therefore covers
    // the 100 KB attachment's encoded lines too.
    for (std::size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        longest = std::max(longest, end - start);
    }
    EXPECT_LE(longest, 200u);
}

TEST(Attachments, ATreeWithoutAttachmentsIsWrittenWithoutAnyTrace) {
    auto tree = SampleTree();
    // ForEachDescendant hands out const references; the cast lets the walk clear the attachments
    // of every entry it visits.
    ForEachDescendant(*tree,
                      [](const TEntryTreeNode& entry, int) { const_cast<TEntryTreeNode&>(entry).Attachments.clear(); });
    EXPECT_EQ(BuildDocumentXml(*tree).View().find("<attachment"), std::string_view::npos);
}

// What another program following the written format sees: pugixml, Qt's Base64 and Qt's SHA-256, none of ours.
TEST(Attachments, AnotherReaderFindsTheBytesAndTheirHashWithoutOurModel) {
    const auto tree = SampleTree();
    const TSecretString xml = BuildDocumentXml(*tree);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_buffer(xml.View().data(), xml.Size()));
    // Under xml and entries, the first entry element is the root and its first entry child is
    // "Letters".
    const pugi::xml_node letters = document.child("xml").child("entries").child("entry").child("entry");
    ASSERT_STREQ(letters.child_value("title"), "Letters");
    std::vector<std::string> names;
    for (const pugi::xml_node attachment : letters.children("attachment")) {
        names.emplace_back(attachment.attribute("name").value());
        const QByteArray bytes =
            QByteArray::fromBase64(QByteArray(attachment.child_value()).simplified().replace(' ', ""));
        const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
        // toHex gives lowercase hex, so the written sha256 attribute must be lowercase hex of the
        // decoded bytes.
        EXPECT_EQ(hash.toStdString(), attachment.attribute("sha256").value());
        EXPECT_EQ(bytes.toStdString(), FindAttachment(*tree->GetChild(0), names.back())->View());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"scan.png", "a&b \"quoted\" <x>.bin"}));
}

TEST(Attachments, AMismatchingHashNamesTheEntryAndTheFile) {
    const auto tree = SampleTree();
    std::string xml = BuildDocumentXml(*tree).Text();
    // Adding 8, the length of sha256=", points at the first hex digit of reply.pdf's hash. Setting
    // it to '0', or to '1' if it was '0', always changes it.
    const std::size_t hash = xml.find("sha256=\"", xml.find("reply.pdf")) + 8;
    xml[hash] = xml[hash] == '0' ? '1' : '0';
    try {
        (void)ParseDocumentXml(xml, "root");
        FAIL() << "a damaged attachment was taken";
    } catch (const EDamagedDocument& error) {
        // The message quotes the file name and names the entry by its path of titles joined with "
        // > ".
        EXPECT_NE(std::string(error.what()).find("\"reply.pdf\" of the entry \"Letters > Reply\""), std::string::npos)
            << error.what();
    }
}

TEST(Attachments, HostileNamesAndDuplicatesAreMadeSafeWhenRead) {
    const std::string xml = "<xml><entries><entry><title>r</title><entry><title>e</title>"
                            "<attachment name=\"../../etc/passwd\">YQ==</attachment>"
                            "<attachment name=\"passwd\">Yg==</attachment>"
                            "<attachment name=\"&#x1;\" type=\"bad type\">Yw==</attachment>"
                            "</entry></entry></entries></xml>";
    // Expected on read: the path part is stripped to "passwd", and the second "passwd" is numbered
    // "passwd (2)". A control-character name becomes "_", and an invalid type falls back to
    // application/octet-stream.
    const auto root = ParseDocumentXml(xml, "root");
    const auto& attachments = root->GetChild(0)->Attachments;
    ASSERT_EQ(attachments.size(), 3u);
    EXPECT_EQ(attachments[0].Name, "passwd");
    EXPECT_EQ(attachments[0].View(), "a");
    EXPECT_EQ(attachments[1].Name, "passwd (2)");
    EXPECT_EQ(attachments[2].Name, "_");
    EXPECT_EQ(attachments[2].MediaType, "application/octet-stream");
}

TEST(Attachments, ThroughTheEncryptedFile) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("a.lockleaf").toStdString();
    // The three texts are the root title, the first entry's title and its text. Saving and loading
    // with one password must bring every attachment back through the encryption.
    TDataModel model({"root", "first", ""});
    model.SetPassword("pw");
    model.ReplaceRoot(SampleTree());
    model.SaveToFile(file);
    TDataModel loaded({"root", "first", ""});
    loaded.SetPassword("pw");
    loaded.LoadFromFile(file);
    ExpectSameAttachments(*model.RootNode(), *loaded.RootNode());
}

struct TNameCase {
    const char* Given;
    const char* Safe;
};

TEST(Attachments, NamesAreMadeSafe) {
    // Directory parts are dropped for both slash styles. "..", and an empty name, become "file".
    // Surrounding blanks are trimmed. Control bytes and invalid UTF-8 become '_'. Valid non-ASCII
    // is kept.
    const TNameCase cases[] = {{"photo.jpg", "photo.jpg"},
                               {"/home/u/Scan 1.png", "Scan 1.png"},
                               {"C:\\Users\\u\\a.txt", "a.txt"},
                               {"..", "file"},
                               {"", "file"},
                               {"  blank  ", "blank"},
                               {"tab\there", "tab_here"},
                               {"bad\xff.bin", "bad_.bin"},
                               {"Ärger.pdf", "Ärger.pdf"}};
    for (const auto& [given, safe] : cases) {
        EXPECT_EQ(SafeAttachmentName(given), safe) << given;
        EXPECT_TRUE(IsAttachmentName(SafeAttachmentName(given))) << given;
    }
    // 304 bytes, longer than the cap, so the safe name must be shortened to at most
    // kMaxAttachmentNameBytes.
    const std::string longName = std::string(300, 'x') + ".png";
    EXPECT_LE(SafeAttachmentName(longName).size(), kMaxAttachmentNameBytes);
}

TEST(Attachments, AFreeNameIsNumberedBeforeItsEnding) {
    TEntryTreeNode entry("e");
    Attach(entry, "a.png", "1");
    Attach(entry, "a (2).png", "2");
    Attach(entry, "notes", "3");
    // Numbering starts at 2 and goes before the last ending. "a (2).png" is taken, so a.png gets
    // "(3)". A name without an ending takes the number at its end. A free name comes back
    // unchanged.
    EXPECT_EQ(FreeAttachmentName(entry, "a.png"), "a (3).png");
    EXPECT_EQ(FreeAttachmentName(entry, "notes"), "notes (2)");
    EXPECT_EQ(FreeAttachmentName(entry, "b.png"), "b.png");
}

TEST(Attachments, LinksCarryAnyNameThroughMarkdown) {
    for (const char* name : {"a.png", "Scan (1) [final].png", "50% off.pdf", "Ärger.txt"}) {
        const std::string link = AttachmentLink(name);
        // The link holds no space, parenthesis, bracket or angle bracket, so it cannot end a
        // Markdown link early. The reverse lookup gives back the exact name.
        EXPECT_EQ(link.find_first_of(" ()[]<>"), std::string::npos) << link;
        EXPECT_EQ(AttachmentNameOfLink(link), name);
    }
    EXPECT_EQ(AttachmentNameOfLink("https://example.org/a.png"), "");
    // Only attachment: links yield a name, and a link whose decoded name holds path separators
    // yields "".
    EXPECT_EQ(AttachmentNameOfLink("attachment:..%2F..%2Fx"), "");
}

TEST(Attachments, CopiesOfTheTreeShareTheBytes) {
    const auto tree = SampleTree();
    const auto copy = tree->CloneSubtree();
    // Bytes itself is compared, not View(), so the clone's Bytes must equal the original's.
    EXPECT_EQ(copy->GetChild(0)->Attachments[0].Bytes, tree->GetChild(0)->Attachments[0].Bytes);
    ExpectSameAttachments(*tree, *copy);
}

TEST(Attachments, SearchFindsTheirNames) {
    const auto tree = SampleTree();
    // The search ignores case and matches attachment names. It reports the owning entry, with the
    // attachment's name as the snippet.
    const TSearchResultList hits = Search(tree.get(), "REPLY.P");
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].Node->Title, "Reply");
    EXPECT_EQ(hits[0].Snippet, "reply.pdf");
}

TEST(Attachments, RemovedOnesComeBackInTheirPlace) {
    TDataModel model({"root", "first", ""});
    model.ReplaceRoot(SampleTree());
    const TEntryId letters = model.RootNode()->GetChild(0)->Id();
    // A taken name is answered with a free one, and AddAttachment returns that name.
    // RemoveAttachment hands back the attachment with its former Index 0, so InsertAttachment puts
    // it in front again. Rename refuses a name in use and an unsafe one.
    EXPECT_EQ(model.AddAttachment(letters, MakeAttachment("scan.png", TSecretString("x"))), "scan (2).png");
    auto removed = model.RemoveAttachment(letters, "scan.png");
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->Index, 0u);
    EXPECT_FALSE(model.RenameAttachment(letters, "scan (2).png", "a&b \"quoted\" <x>.bin"));
    EXPECT_FALSE(model.RenameAttachment(letters, "scan (2).png", "../x"));
    EXPECT_TRUE(model.RenameAttachment(letters, "scan (2).png", "second.png"));
    EXPECT_TRUE(model.InsertAttachment(letters, std::move(*removed)));
    std::vector<std::string> names;
    for (const TAttachment& attachment : model.RootNode()->GetChild(0)->Attachments)
        names.push_back(attachment.Name);
    EXPECT_EQ(names, (std::vector<std::string>{"scan.png", "a&b \"quoted\" <x>.bin", "second.png"}));
    EXPECT_FALSE(model.RemoveAttachment(letters, "gone"));
}

TEST(Attachments, AFileAboveTheLimitIsRefusedBeforeItIsRead) {
    QTemporaryDir dir;
    const std::string file = dir.filePath("big.bin").toStdString();
    QFile out(QString::fromStdString(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 3 << 20 is 3 MiB of zeros made by resize without writing them. A 2 MiB limit throws, and a 3
    // MiB limit reads the file whole. AttachmentLimitBytes takes mebibytes: 256 gives 256 MiB,
    // while a huge setting is capped at kMaxAttachmentBytesEver.
    ASSERT_TRUE(out.resize(3 << 20));
    out.close();
    EXPECT_THROW((void)ReadAttachmentFile(file, 2 << 20), EAttachmentTooLarge);
    EXPECT_EQ(ReadAttachmentFile(file, 3 << 20).Size(), std::size_t{3} << 20);
    EXPECT_EQ(AttachmentLimitBytes(256), std::size_t{256} << 20);
    EXPECT_EQ(AttachmentLimitBytes(1 << 20), kMaxAttachmentBytesEver);
}

} // namespace
