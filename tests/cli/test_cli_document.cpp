/*
 * Checks that the command line lists, shows, searches and re-keys a document saved by the same
 * model code the window uses. Each test starts from the sample tree below, saved fresh to
 * doc.lockleaf in SetUp, runs the program through Run and compares exit code, standard output and
 * standard error. A wrong password must end with exit 1, the tag mismatch message and nothing on
 * standard output. Whatever the program writes is checked by opening it again with the window's
 * load code.
 */
#include "clitestsupport.h"

#include "crypto/ulockleafcrypto.h"
#include "tools/umodeltexts.h"

namespace {
// Projects
//   KV-Lockleaf   "Encrypted notes in AES-256-GCM"
//     Release > 1.2   "Ship the command line"
//   Garden        "Plant Tomaten before May"
// Shopping        "Äpfel, milk"
void BuildSampleTree(TDataModel& model) {
    // The tree is cleared first so that the listing and search expectations below see only the
    // entries built here.
    model.ClearTree();
    TEntryTreeNode* projects = model.AddNode(nullptr, "Projects");
    TEntryTreeNode* lockleaf = model.AddNode(projects, "KV-Lockleaf");
    model.SetNodeContent(lockleaf, "Encrypted notes in AES-256-GCM");
    // The title holds " > ", the separator that show takes between path steps, so resolving
    // "Projects > KV-Lockleaf > Release > 1.2" must cope with a title that contains it.
    model.SetNodeContent(model.AddNode(lockleaf, "Release > 1.2"), "Ship the command line");
    model.SetNodeContent(model.AddNode(projects, "Garden"), "Plant Tomaten before May");
    // The non-ASCII Ä lets the search test check that "ÄPFEL" finds "Äpfel", so matching ignores
    // case beyond ASCII.
    model.SetNodeContent(model.AddNode(nullptr, "Shopping"), "Äpfel, milk");
}

class TCliDocumentTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        TDataModel model{CatalogueModelTexts()};
        BuildSampleTree(model);
        SaveWithWindowCode(model, "doc.lockleaf");
    }
};

TEST_F(TCliDocumentTest, ListShowsTheWindowsDocumentAsAnIndentedTree) {
    const TCliRun run = Run({"ls", "doc.lockleaf", "--password-file", "pw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Two blanks per level, and siblings in the order they were added: Garden follows KV-Lockleaf.
    EXPECT_EQ(run.Out, "Projects\n  KV-Lockleaf\n    Release > 1.2\n  Garden\nShopping\n");
}

TEST_F(TCliDocumentTest, ShowWritesTheTextOfTheEntryOnThePath) {
    struct TCase {
        const char* Path;
        const char* Text;
    };
    for (const TCase& c : {TCase{"Shopping", "Äpfel, milk"}, TCase{"Projects > Garden", "Plant Tomaten before May"},
                           TCase{"Projects > KV-Lockleaf > Release > 1.2", "Ship the command line"}}) {
        const TCliRun run = Run({"show", "doc.lockleaf", c.Path, "--password-file", "pw"});
        EXPECT_EQ(run.ExitCode, 0) << c.Path << ": " << run.Err;
        // The output is the text exactly as stored, with no line break added after it.
        EXPECT_EQ(run.Out, c.Text) << c.Path;
    }
}

TEST_F(TCliDocumentTest, ShowOfAMissingEntryFails) {
    const TCliRun run = Run({"show", "doc.lockleaf", "Projects > Kitchen", "--password-file", "pw"});
    EXPECT_EQ(run.ExitCode, 1);
    // The error names the whole path asked for, and nothing reaches standard output.
    EXPECT_NE(run.Err.find("Projects > Kitchen"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
}

// The title, a tab, and the line the search window shows.
TEST_F(TCliDocumentTest, SearchPrintsOneLinePerHitAsTheSearchWindowDoes) {
    const TCliRun run = Run({"search", "doc.lockleaf", "TOMATEN", "--password-file", "pw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // "TOMATEN" finds "Tomaten": the path of the parents begins at "Root" and leaves out the entry
    // itself, then "  -  " and the matching text line.
    EXPECT_EQ(run.Out, "Garden\tRoot > Projects  -  Plant Tomaten before May\n");

    const TCliRun upper = Run({"search", "doc.lockleaf", "ÄPFEL", "--password-file", "pw"});
    EXPECT_EQ(upper.Out, "Shopping\tRoot  -  Äpfel, milk\n");

    const TCliRun title = Run({"search", "doc.lockleaf", "release", "--password-file", "pw"});
    // A hit in the title alone has no "  -  " part.
    EXPECT_EQ(title.Out, "Release > 1.2\tRoot > Projects > KV-Lockleaf\n");

    const TCliRun none = Run({"search", "doc.lockleaf", "nothing like this", "--password-file", "pw"});
    // No hit is no failure: exit 0 and empty output.
    EXPECT_EQ(none.ExitCode, 0);
    EXPECT_EQ(none.Out, "");
}

TEST_F(TCliDocumentTest, WrongPasswordOnADocumentFailsWithoutShowingIt) {
    for (const QStringList& args : {QStringList{"ls", "doc.lockleaf"}, QStringList{"show", "doc.lockleaf", "Shopping"},
                                    QStringList{"export", "doc.lockleaf", "-o", "out"}}) {
        const TCliRun run = Run(args + QStringList{"--password-file", "wrong"});
        EXPECT_EQ(run.ExitCode, 1) << args.join(' ').toStdString();
        EXPECT_NE(run.Err.find(TagMismatch), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find("not the password"), std::string::npos) << "a password is never printed";
        EXPECT_EQ(run.Out, "");
    }
    // The failed export must not leave a partial output file behind.
    EXPECT_FALSE(Exists("out"));
}

TEST_F(TCliDocumentTest, PasswdSavesUnderTheNewPasswordAndRefusesTheOldOne) {
    const std::string tree = LoadWithWindowCode("doc.lockleaf", CorrectPassword);
    const TCliRun run = Run({"passwd", "doc.lockleaf", "--password-file", "pw", "--new-password-file", "npw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // A successful passwd prints nothing on either stream.
    EXPECT_EQ(run.Out + run.Err, "");

    EXPECT_EQ(LoadWithWindowCode("doc.lockleaf", NewPassword), tree) << "the window opens it with the new password";
    const TCliRun old = Run({"ls", "doc.lockleaf", "--password-file", "pw"});
    EXPECT_EQ(old.ExitCode, 1);
    // After the change, the old password fails the same way as any wrong password.
    EXPECT_NE(old.Err.find(TagMismatch), std::string::npos) << old.Err;
}

TEST_F(TCliDocumentTest, PasswdWithTheWrongOldPasswordLeavesTheFileAsItWas) {
    const std::string before = ReadFile("doc.lockleaf");
    const TCliRun run = Run({"passwd", "doc.lockleaf", "--password-file", "wrong", "--new-password-file", "npw"});
    EXPECT_EQ(run.ExitCode, 1);
    // The bytes are compared, so even a rewrite with the same content under the old password would
    // fail here.
    EXPECT_EQ(ReadFile("doc.lockleaf"), before);
}

TEST_F(TCliDocumentTest, AMessageArmourIsNotADocument) {
    WriteFile("message.txt", EncryptMessageText("just text", CorrectPassword));
    // The armour decrypts with the right password, yet ls refuses it: a message is told apart from
    // a document by more than the password.
    const TCliRun run = Run({"ls", "message.txt", "--password-file", "pw"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err, "");
}
} // namespace
