// What the command line keeps when it writes over a document: every write keeps the previous file as a backup,
// plain text never silently takes an encrypted document's place, a backup that could not be kept is said on
// standard error, and a new password must be text that can be typed.
#include "clitestsupport.h"

#include "crypto/ulockleafcrypto.h"
#include "model/ubackups.h"

#include <sys/stat.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

class TCliBackupTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        TDataModel model{CatalogueModelTexts()};
        model.ClearTree();
        model.SetNodeContent(model.AddNode(nullptr, "Diary"), "the only copy");
        SaveWithWindowCode(model, "doc.lockleaf");
        WriteFile("message.txt", EncryptMessageText("a message\n", CorrectPassword));
        WriteFile("plain.txt", "some text\n");
        WriteFile("in.json", R"({"entries": [{"title": "J", "content": "j", "children": []}]})");
    }

    [[nodiscard]] QString BackupName(int n) const {
        return QString::fromStdString(fs::path(BackupFileName(Path("doc.lockleaf"), n)).filename().string());
    }
};

struct TOverDocumentCase {
    const char* Name;
    QStringList Args;
    bool Refused; // plain text over the document without --force
};

const TOverDocumentCase OverDocumentCases[] = {
    {"ExportJson", {"export", "doc.lockleaf", "-o", "doc.lockleaf", "--password-file", "pw"}, true},
    {"ExportJsonForced", {"export", "doc.lockleaf", "-o", "doc.lockleaf", "--password-file", "pw", "--force"}, false},
    {"Decrypt", {"decrypt", "message.txt", "-o", "doc.lockleaf", "--password-file", "pw"}, true},
    {"DecryptForced", {"decrypt", "message.txt", "-o", "doc.lockleaf", "--force", "--password-file", "pw"}, false},
    {"DecryptTheDocumentOverItself", {"decrypt", "doc.lockleaf", "-o", "doc.lockleaf", "--password-file", "pw"}, true},
    {"Encrypt", {"encrypt", "plain.txt", "-o", "doc.lockleaf", "--password-file", "pw"}, false},
    {"Import", {"import", "in.json", "-o", "doc.lockleaf", "--new-password-file", "npw"}, false},
    {"Passwd", {"passwd", "doc.lockleaf", "--password-file", "pw", "--new-password-file", "npw"}, false},
};

class CliWriteOverDocument : public TCliBackupTest, public ::testing::WithParamInterface<TOverDocumentCase> {};

TEST_P(CliWriteOverDocument, KeepsTheDocumentOrRefuses) {
    const TOverDocumentCase& c = GetParam();
    const std::string before = ReadFile("doc.lockleaf");
    const TCliRun run = Run(c.Args);
    if (c.Refused) {
        EXPECT_EQ(run.ExitCode, 1) << run.Err;
        EXPECT_NE(run.Err.find("--force"), std::string::npos) << run.Err;
        EXPECT_EQ(ReadFile("doc.lockleaf"), before);
        EXPECT_FALSE(Exists(BackupName(1)));
        return;
    }
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_NE(ReadFile("doc.lockleaf"), before);
    EXPECT_EQ(ReadFile(BackupName(1)), before) << "the document written over is kept as a backup";
    struct stat info {};
    ASSERT_EQ(stat(Path(BackupName(1)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliWriteOverDocument, ::testing::ValuesIn(OverDocumentCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Plain text over a file that is no document (an earlier export, say) is written as before.
TEST_F(TCliBackupTest, PlainTextOverAnotherFileIsWrittenWithoutBackup) {
    WriteFile("notes.json", "an earlier export");
    const TCliRun run = Run({"export", "doc.lockleaf", "-o", "notes.json", "--password-file", "pw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(ReadFile("notes.json").find("the only copy"), std::string::npos);
    EXPECT_FALSE(Exists("notes.json.old.lockleaf"));
}

enum class TPlanted { Folder, LinkOutOfTheFolder };

struct TBlockedSlotCase {
    const char* Name;
    TPlanted What;
    int Slot;
    QStringList Args;
};

const QStringList passwdArgs{"passwd", "doc.lockleaf", "--password-file", "pw", "--new-password-file", "pw"};

const TBlockedSlotCase BlockedSlotCases[] = {
    {"FolderAtTheOldestBackup", TPlanted::Folder, 3, passwdArgs},
    {"LinkAtTheNewestBackup", TPlanted::LinkOutOfTheFolder, 1, passwdArgs},
    {"LinkAtTheNewestBackupEncrypt",
     TPlanted::LinkOutOfTheFolder,
     1,
     {"encrypt", "plain.txt", "-o", "doc.lockleaf", "--password-file", "pw"}},
};

class CliBlockedBackupName : public TCliBackupTest, public ::testing::WithParamInterface<TBlockedSlotCase> {};

// The document is written (exit 0), the thing at the backup name is left as it was, and what was not kept is
// said on standard error. The document is readable by others, as cp or a sync tool leaves it.
TEST_P(CliBlockedBackupName, IsReportedAndLeftAlone) {
    const TBlockedSlotCase& c = GetParam();
    ASSERT_EQ(chmod(Path("doc.lockleaf").c_str(), 0644), 0);
    for (int n = 1; n < 3; ++n)
        if (n != c.Slot)
            WriteFile(BackupName(n), ReadFile("doc.lockleaf"));
    const fs::path planted = Path(BackupName(c.Slot));
    const fs::path elsewhere = fs::path(Dir().toStdString()) / "elsewhere";
    if (c.What == TPlanted::Folder) {
        fs::create_directory(planted);
    } else {
        fs::create_directory(elsewhere);
        WriteFile("elsewhere/file", "not yours");
        fs::create_symlink("elsewhere/file", planted);
    }
    const std::string before = ReadFile("doc.lockleaf");

    const TCliRun run = Run(c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(ReadFile("doc.lockleaf"), before);
    EXPECT_NE(run.Err.find(BackupName(c.Slot).toStdString()), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("was written, but"), std::string::npos) << run.Err;
    if (c.What == TPlanted::Folder) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(planted)));
        EXPECT_EQ(ReadFile(BackupName(1)), before);
    } else {
        EXPECT_TRUE(fs::is_symlink(planted));
        EXPECT_EQ(ReadFile("elsewhere/file"), "not yours") << "a backup was written through the link";
        EXPECT_EQ(ReadFile(BackupName(2)), before) << "the version moves on past the link";
    }
}

INSTANTIATE_TEST_SUITE_P(Cli, CliBlockedBackupName, ::testing::ValuesIn(BlockedSlotCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// A new password comes from the first line of a password file; one that no keyboard gives is refused before
// anything is written.
struct TUntypeableCase {
    const char* Name;
    std::string FirstLine;
    const char* Reason;
};

const TUntypeableCase UntypeableCases[] = {
    {"Latin1", "caf\xE9", "not UTF-8"},
    {"CutSequence", "ab\xE2\x82", "not UTF-8"},
    {"Nul", std::string("ab\0cd", 5), "control character"},
    {"Escape", "\x1B[A", "control character"},
    {"Tab", "a\tb", "control character"},
    {"Delete", "ab\x7F", "control character"},
    {"C1Control", "a\xC2\x85z", "control character"},
};

class CliUntypeableNewPassword : public TCliBackupTest, public ::testing::WithParamInterface<TUntypeableCase> {};

TEST_P(CliUntypeableNewPassword, IsRefused) {
    const TUntypeableCase& c = GetParam();
    WriteFile("bad", c.FirstLine + "\nsecond line\n");
    const std::string before = ReadFile("doc.lockleaf");
    for (const QStringList& args :
         {QStringList{"passwd", "doc.lockleaf", "--password-file", "pw", "--new-password-file", "bad"},
          QStringList{"import", "in.json", "-o", "new.lockleaf", "--new-password-file", "bad"},
          QStringList{"encrypt", "plain.txt", "-o", "new.txt", "--password-file", "bad"}}) {
        const TCliRun run = Run(args);
        EXPECT_EQ(run.ExitCode, 1) << args.join(' ').toStdString();
        EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("\"bad\""), std::string::npos) << run.Err;
        EXPECT_EQ(run.Err.find(c.FirstLine), std::string::npos) << "the password was shown";
    }
    EXPECT_EQ(ReadFile("doc.lockleaf"), before);
    EXPECT_FALSE(Exists("new.lockleaf"));
    EXPECT_FALSE(Exists("new.txt"));
}

INSTANTIATE_TEST_SUITE_P(Cli, CliUntypeableNewPassword, ::testing::ValuesIn(UntypeableCases),
                         [](const auto& info) { return std::string(info.param.Name); });

// Random bytes make a first line of anything up to the bound that is read: refused, and read no further.
TEST_F(TCliBackupTest, RandomBytesAreNoNewPassword) {
    const std::string before = ReadFile("doc.lockleaf");
    const TCliRun run = Run({"passwd", "doc.lockleaf", "--password-file", "pw", "--new-password-file", "/dev/urandom"});
    EXPECT_EQ(run.ExitCode, 1) << run.Err;
    EXPECT_NE(run.Err.find("/dev/urandom"), std::string::npos) << run.Err;
    EXPECT_EQ(ReadFile("doc.lockleaf"), before);
}

// Text beyond ASCII is typeable, and the password that opens a document is taken as it is, whatever it holds:
// only a password about to be set is checked.
TEST_F(TCliBackupTest, UnicodeNewPasswordsAndOddOpeningPasswordsWork) {
    WriteFile("unicode", "Größe ✓ naïve\n");
    ASSERT_EQ(Run({"passwd", "doc.lockleaf", "--password-file", "pw", "--new-password-file", "unicode"}).ExitCode, 0);
    EXPECT_EQ(LoadWithWindowCode("doc.lockleaf", "Größe ✓ naïve"), "[Diary|the only copy]");

    const std::string odd = "caf\xE9\x01";
    TDataModel model{CatalogueModelTexts()};
    model.ClearTree();
    model.AddNode(nullptr, "Old");
    model.SetPassword(odd);
    model.SaveToFile(Path("old.lockleaf"));
    WriteFile("odd", odd + "\n");
    const TCliRun run = Run({"ls", "old.lockleaf", "--password-file", "odd"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "Old\n");
}

} // namespace
