/*
 * Checks that a model saved with SaveToFile opens again with LoadFromFile into the same tree, and
 * that failed loads or saves leave both the model and the disk as they were. Each test gets a
 * temporary folder and a model under a known password. LoadedTree opens a file into a second
 * model, checks its root and password, and returns the dumped children for comparison.
 * Parameterised suites feed hand-written XML and broken files through the same load path. Other
 * tests save into a missing folder or under a TFullDisk budget, then check that nothing is left
 * half-written.
 */
#include "../core/fulldisk.h"
#include "core/ufileio.h"
#include "crypto/ulockleafcrypto.h"
#include "model/udamageddocument.h"
#include "model/udatamodel.h"
#include "model/udocumentxml.h"
#include "modeltestsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <stdexcept>
#include <string>

namespace {

// The exact message expected when decryption fails. The wrong-password and damaged-body cases
// compare it in full, so a change of wording in the crypto layer must be made here too.
const std::string kTagMismatch = "Decryption failed: wrong password or corrupted data (tag mismatch)";

class DocumentFile : public TCatalogueTest {
protected:
    QTemporaryDir Dir;
    TDataModel Model{TestModelTexts()};

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Model.SetPassword("correct horse");
    }

    std::string PathOf(const char* name) const { return Dir.filePath(name).toStdString(); }

    // Loads into a separate model so the fixture's Model stays as it was saved. Every loaded root
    // must carry the translated root title and empty content, and must keep the password it was
    // opened with.
    std::string LoadedTree(const std::string& fileName, const std::string& password) {
        TDataModel loaded{TestModelTexts()};
        loaded.SetPassword(password);
        loaded.LoadFromFile(fileName);
        EXPECT_EQ(loaded.RootNode()->Title, Translate("tree.rootnode"));
        EXPECT_EQ(loaded.RootNode()->Content, "");
        EXPECT_EQ(loaded.Password().View(), password);
        return DumpChildren(*loaded.RootNode());
    }
};

TEST_F(DocumentFile, FreshModelRoundTrips) {
    const std::string file = PathOf("fresh.lockleaf");
    Model.SaveToFile(file);
    EXPECT_EQ(LoadedTree(file, Model.Password().Text()),
              "[" + Translate("tree.defaultnode") + "|" + Translate("tree.defaultcontent") + "]");
}

TEST_F(DocumentFile, SavedFileIsTheArmourAroundTheXml) {
    const std::string file = PathOf("layout.lockleaf");
    const std::string before = DumpChildren(*Model.RootNode());
    Model.SaveToFile(file);
    // Saving must not alter the tree in memory.
    EXPECT_EQ(DumpChildren(*Model.RootNode()), before);
    const std::string armour = ReadWholeFile(file);
    // rfind(x, 0) == 0 is a starts-with test: the file must begin with the armour header.
    EXPECT_EQ(armour.rfind(ARMOR_FILE_HEADER, 0), 0u);
    const TSecretString xml = ArmorDecrypt(armour, Model.Password().Text());
    // The decrypted plaintext must start with the XML declaration, and its root element must be
    // named "xml".
    EXPECT_EQ(xml.Text().rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
    pugi::xml_document document;
    ASSERT_TRUE(document.load_string(xml.Text().c_str()));
    EXPECT_STREQ(document.document_element().name(), "xml");
}

TEST_F(DocumentFile, AwkwardTreeRoundTrips) {
    Model.ClearTree();
    // Every character from 0x00 to 0x1F except CR and LF, which is 30 characters including NUL and
    // tab.
    std::string controls;
    for (char c = 0; c < 0x20; ++c)
        if (c != '\r' && c != '\n')
            controls += c;
    // XML special characters and the CDATA end marker in a title, to check that escaping works
    // both ways.
    TEntryTreeNode* a = Model.AddNode(nullptr, "<&]]>\"'");
    // The expected dump below shows that CRLF and a lone CR both come back as LF when loaded.
    a->Content = "line\r\nnext\rlast\n\tTab " + controls;
    TEntryTreeNode* b = Model.AddNode(a, "");
    b->Content = "  \n\n  leading blanks";
    // The literal is split because a hex escape swallows every hex digit that follows it, and 'e'
    // is a hex digit.
    TEntryTreeNode* c = Model.AddNode(b, "Gr\xC3\xBC\xC3\x9F"
                                         "e \xF0\x9F\x98\x80");
    c->Content = "";
    Model.AddNode(nullptr, controls);
    const std::string file = PathOf("awkward.lockleaf");
    Model.SaveToFile(file);
    // Each child is dumped as [Title|Content followed by its own children].
    EXPECT_EQ(LoadedTree(file, Model.Password().Text()), "[<&]]>\"'|line\nnext\nlast\n\tTab " + controls +
                                                             "[|  \n\n  leading blanks[Gr\xC3\xBC\xC3\x9F"
                                                             "e \xF0\x9F\x98\x80|]]][" +
                                                             controls + "|]");
}

TEST_F(DocumentFile, DeepAndWideTreeRoundTrips) {
    Model.ClearTree();
    for (int i = 0; i < 4; ++i) {
        TEntryTreeNode* level = Model.AddNode(nullptr, "top" + std::to_string(i));
        for (int depth = 1; depth < 5; ++depth) {
            for (int k = 0; k < 3; ++k)
                Model.AddNode(level, std::to_string(depth) + "." + std::to_string(k))->Content = "t";
            // Steps down through the middle of the three new children. Each top entry therefore
            // gets a chain four levels deep, with three siblings at each level.
            level = level->GetChild(1);
        }
    }
    const std::string file = PathOf("deep.lockleaf");
    Model.SaveToFile(file);
    EXPECT_EQ(LoadedTree(file, Model.Password().Text()), DumpChildren(*Model.RootNode()));
}

// A document of several MiB is read while the front of its plaintext is given back; every entry, the last ones
// and those nested across the release points included, must come back whole.
TEST_F(DocumentFile, LargeDocumentRoundTripsWhileItsFrontIsReleased) {
    // Restored to Keep at the end so the tests that follow read with it.
    SetPlaintextMemory(TPlaintextMemory::GiveBack);
    Model.ClearTree();
    const std::string filler(3000, 'x');
    TEntryTreeNode* nest = nullptr;
    // Entries 0, 7, 14 and so on sit at the top level and each becomes the parent of the next six.
    // With 3000 bytes of filler each, the plaintext reaches about 6 MB. The number at both ends of
    // the content shows any truncation, and "&<" forces escaping near each entry's end.
    for (int i = 0; i < 2000; ++i) {
        TEntryTreeNode* entry = Model.AddNode(i % 7 == 0 ? nullptr : nest, "entry " + std::to_string(i));
        entry->Content = std::to_string(i) + filler + "&<" + std::to_string(i);
        if (i % 7 == 0)
            nest = entry;
    }
    const std::string file = PathOf("large.lockleaf");
    Model.SaveToFile(file);
    EXPECT_EQ(LoadedTree(file, Model.Password().Text()), DumpChildren(*Model.RootNode()));
    SetPlaintextMemory(TPlaintextMemory::Keep);
}

struct THandMadeCase {
    const char* Name;
    std::string Xml;
    std::string Tree;
};

class HandMadeFiles : public DocumentFile, public ::testing::WithParamInterface<THandMadeCase> {};

TEST_P(HandMadeFiles, Load) {
    const std::string file = PathOf("hand.lockleaf");
    // Encrypts the XML directly under "pw", bypassing SaveToFile, so LoadFromFile sees layouts the
    // model never writes.
    WriteFileAtomic(file, ArmorEncrypt(ARMOR_FILE_HEADER, GetParam().Xml, "pw"));
    EXPECT_EQ(LoadedTree(file, "pw"), GetParam().Tree);
}

// The expected dumps show that only the children of the first top entry are loaded; R2 and its B
// are dropped. An untitled entry shows the title found deeper, "Deep". A comment inside a title
// keeps only the text before it. A foreign appname, or no fileinfo at all, still loads.
INSTANTIATE_TEST_SUITE_P(
    DocumentFile, HandMadeFiles,
    ::testing::Values(
        THandMadeCase{"SeveralEntriesInsideEntries",
                      "<xml><entries><entry><title>R</title><entry><title>A</title></entry></entry>"
                      "<entry><title>R2</title><entry><title>B</title></entry></entry></entries></xml>",
                      "[A|]"},
        THandMadeCase{"EntryWithoutTitle",
                      "<xml><entries><entry><entry><content>c</content><entry><title>Deep</title>"
                      "</entry></entry></entry></entries></xml>",
                      "[Deep|c[Deep|]]"},
        THandMadeCase{"CommentSplittingATitle",
                      "<xml><entries><entry><entry><title>Fir<!-- x -->st</title></entry></entry></entries></xml>",
                      "[Fir|]"},
        THandMadeCase{"MissingFileinfo", "<xml><entries><entry><entry><title>A</title></entry></entry></entries></xml>",
                      "[A|]"},
        THandMadeCase{"EntriesWithNoEntry",
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><xml><fileinfo><appname version=\"9\">Other"
                      "</appname></fileinfo><entries></entries></xml>",
                      ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// A failed open leaves the model exactly as it was: the same root object, tree and password.
struct TFailedLoadCase {
    const char* Name;
    std::string FileText; // written as is; "<encrypt>" prefix: the rest encrypted under "pw"
    std::string Message;  // empty: any message
    // True when an ELockleafCrypto is expected. False when a std::runtime_error that is an
    // EDamagedDocument is expected.
    bool CryptoError;
};

class FailedLoads : public DocumentFile, public ::testing::WithParamInterface<TFailedLoadCase> {};

std::string DamagedArmour() {
    std::string armour = ArmorEncrypt(ARMOR_FILE_HEADER, "<xml><entries><entry/></entries></xml>", "pw");
    // 16 is the length of the begin marker line, so bodyStart is the first character of the
    // armoured body.
    const std::size_t bodyStart = armour.find("-----BEGIN-----\n") + 16;
    char& c = armour[bodyStart + 70]; // inside the ciphertext, past version, salt and nonce
    // Swapping between 'A' and 'B' always changes the character.
    c = (c == 'A') ? 'B' : 'A';
    return armour;
}

TEST_P(FailedLoads, KeepTheModel) {
    const TFailedLoadCase& c = GetParam();
    const std::string file = PathOf("bad.lockleaf");
    WriteFileAtomic(file, c.FileText);
    // Gives the model a node and a password of its own, so any load that replaced them would show
    // in the checks below.
    Model.AddNode(Model.RootNode()->GetChild(0), "mine");
    Model.SetPassword("pw");
    // The root pointer is kept so that a load which swapped in a new root object fails the test
    // even when the dumps match.
    const TEntryTreeNode* root = Model.RootNode();
    const std::string tree = DumpChildren(*Model.RootNode());
    // ELockleafCrypto is caught first, so it is sorted correctly even if it derives from
    // std::runtime_error.
    try {
        Model.LoadFromFile(file);
        ADD_FAILURE() << "no error";
    } catch (const ELockleafCrypto& e) {
        EXPECT_TRUE(c.CryptoError) << e.what();
        if (!c.Message.empty()) {
            EXPECT_EQ(std::string(e.what()), c.Message);
        }
    } catch (const std::runtime_error& e) {
        EXPECT_FALSE(c.CryptoError) << e.what();
        EXPECT_NE(dynamic_cast<const EDamagedDocument*>(&e), nullptr) << e.what();
    }
    EXPECT_EQ(Model.RootNode(), root);
    EXPECT_EQ(DumpChildren(*Model.RootNode()), tree);
    EXPECT_EQ(Model.Password().View(), "pw");
}

// WrongPassword is encrypted under "other" while the model holds "pw". NotXml and BrokenXml
// decrypt fine but must be reported as damaged documents. An empty file fails in the crypto layer,
// before any decryption.
INSTANTIATE_TEST_SUITE_P(
    DocumentFile, FailedLoads,
    ::testing::Values(TFailedLoadCase{"WrongPassword",
                                      ArmorEncrypt(ARMOR_FILE_HEADER, "<xml><entries/></xml>", "other"), kTagMismatch,
                                      true},
                      TFailedLoadCase{"DamagedBody", DamagedArmour(), kTagMismatch, true},
                      TFailedLoadCase{"NotXml", ArmorEncrypt(ARMOR_FILE_HEADER, "just some words", "pw"), "", false},
                      TFailedLoadCase{"BrokenXml",
                                      ArmorEncrypt(ARMOR_FILE_HEADER, "<xml><entries><entry></entries></xml>", "pw"),
                                      "", false},
                      TFailedLoadCase{"EmptyFile", "", "Missing encryption headers", true}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(DocumentFile, MissingFileKeepsTheModel) {
    const TEntryTreeNode* root = Model.RootNode();
    EXPECT_THROW(Model.LoadFromFile(PathOf("nothing-here.lockleaf")), std::runtime_error);
    EXPECT_EQ(Model.RootNode(), root);
}

TEST_F(DocumentFile, SaveIntoMissingFolderLeavesNoFile) {
    const std::string file = PathOf("missing/doc.lockleaf");
    // The save must fail without creating the folder or any file in it.
    EXPECT_THROW(Model.SaveToFile(file), std::runtime_error);
    EXPECT_FALSE(QFile::exists(QString::fromStdString(file)));
    EXPECT_FALSE(QDir(Dir.filePath("missing")).exists());
}

TEST_F(DocumentFile, FailingWriteLeavesTheOldFileIntact) {
    const std::string file = PathOf("keep.lockleaf");
    Model.SaveToFile(file);
    const std::string before = ReadWholeFile(file);
    Model.AddNode(nullptr, "more");
    {
        // Scoped so the disk budget ends before the file is read back.
        const TFullDisk fullDisk(20);
        EXPECT_THROW(Model.SaveToFile(file), std::runtime_error);
    }
    EXPECT_EQ(ReadWholeFile(file), before);
    // QDir::Hidden makes any hidden leftover from the failed write show up in the list.
    EXPECT_EQ(QDir(Dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"keep.lockleaf"});
}

TEST_F(DocumentFile, NewFileIsReadableByItsOwnerOnly) {
    const std::string file = PathOf("private.lockleaf");
    Model.SaveToFile(file);
    // For a file the current user owns, Qt reports the User flags alongside the Owner flags, so
    // both pairs are expected.
    EXPECT_EQ(QFile::permissions(QString::fromStdString(file)),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
}

} // namespace
