// merge through the program, on the table of merge rules; and the backups and the check for another writer
// that every command writing over a document keeps.
#include "../model/mergecases.h"
#include "clitestsupport.h"

#include "model/ubackups.h"
#include "tools/umodeltexts.h"

#include <QFileInfo>

#include <sys/stat.h>

#include <chrono>
#include <future>
#include <regex>
#include <thread>

namespace {
// Fixture for merge runs of the command-line program: documents are written with the model's own
// save under the test's passwords, and results are read back with conflict times made comparable.
class TCliMergeTest : public TCliTest {
protected:
    void SaveTree(const std::string& lines, const QString& name, const char* password = CorrectPassword) const {
        TDataModel model{CatalogueModelTexts()};
        model.ReplaceRoot(TreeFrom(lines));
        model.SetPassword(password);
        model.SaveToFile(Path(name));
    }

    // The merged tree with the time in its conflict titles replaced by the table's.
    [[nodiscard]] std::string MergedTree(const QString& name) const {
        // Matches the minute-precision time in conflict titles, such as " (conflict 2024-05-06
        // 07:08)", which is replaced by the table's fixed suffix so expected trees do not depend
        // on the clock.
        static const std::regex conflictTime(R"( \(conflict \d{4}-\d\d-\d\d \d\d:\d\d\))");
        return std::regex_replace(LoadWithWindowCode(name, CorrectPassword), conflictTime, MergeCaseSuffix);
    }
};

class TCliMergeTable : public TCliMergeTest, public ::testing::WithParamInterface<TMergeCase> {};

TEST_P(TCliMergeTable, FollowsTheRule) {
    const TMergeCase& c = GetParam();
    SaveTree(c.Ours, "ours.lockleaf");
    SaveTree(c.Theirs, "theirs.lockleaf");
    QStringList args{"merge", "ours.lockleaf", "theirs.lockleaf", "-o", "out.lockleaf", "--password-file", "pw"};
    // Without a base the merge runs on two inputs only.
    if (c.Base) {
        SaveTree(*c.Base, "base.lockleaf");
        args << "--base"
             << "base.lockleaf";
    }
    const TCliRun run = Run(args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(MergedTree("out.lockleaf"), c.Expected);
    // The warning about texts changed differently appears exactly when the case counts at least
    // one conflict.
    EXPECT_EQ(run.Err.find("changed differently") != std::string::npos, c.Conflicts > 0) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(Rules, TCliMergeTable, ::testing::ValuesIn(MergeCases),
                         [](const auto& info) { return MergeCaseName(info.param); });

TEST_F(TCliMergeTest, TheirsMayHaveItsOwnPasswordAndOutKeepsOurs) {
    SaveTree("A=1", "ours.lockleaf");
    SaveTree("A=1\nB=2", "theirs.lockleaf", NewPassword);
    // theirs is opened with the other password; out is read back with ours, so it was written
    // under our password.
    const TCliRun run = Run({"merge", "ours.lockleaf", "theirs.lockleaf", "-o", "out.lockleaf", "--password-file", "pw",
                             "--other-password-file", "npw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(MergedTree("out.lockleaf"), "[A|1][B|2]");
}

TEST_F(TCliMergeTest, AnInputThatDoesNotOpenWritesNothing) {
    SaveTree("A=1", "ours.lockleaf");
    SaveTree("A=2", "theirs.lockleaf", NewPassword);
    SaveTree("A=0", "base.lockleaf", NewPassword);
    struct TCase {
        QStringList Extra;
        const char* Reason;
    };
    // Without the other password theirs fails to decrypt; with it, the base saved under the other
    // password still fails, so the base is opened with our password; a missing base is named in
    // the error. No case may leave an output.
    for (const TCase& c :
         {TCase{{}, TagMismatch}, TCase{{"--other-password-file", "npw", "--base", "base.lockleaf"}, TagMismatch},
          TCase{{"--other-password-file", "npw", "--base", "missing.lockleaf"}, "missing.lockleaf"}}) {
        const TCliRun run = Run(
            QStringList{"merge", "ours.lockleaf", "theirs.lockleaf", "-o", "out.lockleaf", "--password-file", "pw"} +
            c.Extra);
        EXPECT_EQ(run.ExitCode, 1) << c.Extra.join(' ').toStdString();
        EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << run.Err;
        EXPECT_FALSE(Exists("out.lockleaf"));
    }
}

TEST_F(TCliMergeTest, MergeWithoutAnOutputIsAUsageError) {
    const TCliRun run = Run({"merge", "ours.lockleaf", "theirs.lockleaf", "--password-file", "pw"});
    // Exit code 2 marks a usage error, apart from the 1 of a failed run.
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_NE(run.Err.find("-o OUT"), std::string::npos) << run.Err;
}

TEST_F(TCliMergeTest, WritesOverADocumentKeepBackups) {
    SaveTree("A=1", "doc.lockleaf");
    SaveTree("A=1\nB=2", "theirs.lockleaf");
    // A passwd with the same password rewrites the document, making its first backup.
    ASSERT_EQ(Run({"passwd", "doc.lockleaf", "--password-file", "pw", "--new-password-file", "pw"}).ExitCode, 0);
    ASSERT_EQ(Run({"merge", "doc.lockleaf", "theirs.lockleaf", "-o", "doc.lockleaf", "--password-file", "pw"}).ExitCode,
              0);
    const std::string doc = Path("doc.lockleaf");
    EXPECT_EQ(MergedTree("doc.lockleaf"), "[A|1][B|2]");
    // Backup 1 is the newest: after the merge it holds the document as passwd left it, and backup
    // 2 exists as well. LoadWithWindowCode takes a name in the test folder, hence fileName.
    EXPECT_EQ(LoadWithWindowCode(QFileInfo(QString::fromStdString(BackupFileName(doc, 1))).fileName(), CorrectPassword),
              "[A|1]");
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(BackupFileName(doc, 2))));
    struct stat info {};
    ASSERT_EQ(stat(BackupFileName(doc, 1).c_str(), &info), 0);
    // Backups are readable and writable by the owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    WriteFile("in.json", R"({"entries": [{"title": "J", "content": "j", "children": []}]})");
    // import -o over an existing document backs it up as merge does; backup 1 now holds the merged
    // tree.
    ASSERT_EQ(Run({"import", "in.json", "-o", "doc.lockleaf", "--new-password-file", "pw"}).ExitCode, 0);
    EXPECT_EQ(MergedTree("doc.lockleaf"), "[J|j]");
    EXPECT_EQ(LoadWithWindowCode(QFileInfo(QString::fromStdString(BackupFileName(doc, 1))).fileName(), CorrectPassword),
              "[A|1][B|2]")
        << "import over a document keeps it too";
}

// The new password comes through a named pipe, so the test can write the document while passwd waits for it.
TEST_F(TCliMergeTest, PasswdRefusesWhenTheDocumentChangedBeforeItsWrite) {
    SaveTree("A=mine", "doc.lockleaf");
    // Reading the new password from the pipe blocks passwd until the test writes to it.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    auto run = std::async(std::launch::async, [this] {
        return Run({"passwd", "doc.lockleaf", "--password-file", "pw", "--new-password-file", "fifo"});
    });
    // Another writer replaces the document while passwd has read it and waits for the new password.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    SaveTree("A=theirs", "doc.lockleaf");
    // Opening the pipe for writing blocks until passwd opens it for reading, which releases it.
    WriteFile("fifo", std::string(NewPassword) + "\n");
    const TCliRun result = run.get();
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("changed by another program"), std::string::npos) << result.Err;
    // The refused write left the other writer's document unchanged.
    EXPECT_EQ(LoadWithWindowCode("doc.lockleaf", CorrectPassword), "[A|theirs]");
}
} // namespace

namespace {
// What git's merge driver asks for: OURS written in place without a backup, an empty base file when both sides
// added the document, and a failing exit when texts conflicted, after the file with both texts was written.
TEST_F(TCliMergeTest, AsGitsMergeDriverItWritesOursInPlaceAndFailsOnConflicts) {
    struct TCase {
        const char* Name;
        const char* Ours;
        const char* Theirs;
        bool EmptyBase;
        int ExitCode;
        const char* Expected;
    };
    const TCase cases[] = {
        {"one-sided change", "A=1\nB=2", "A=1\nB=3", false, 0, "[A|1][B|3]"},
        {"conflicting texts", "A=5\nB=2", "A=9\nB=2", false, 1, "[A|5][A (conflict 2024-05-06 07:08)|9][B|2]"},
        {"empty base: both added the file", "A=1\nB=2", "A=1\nC=4", true, 0, "[A|1][B|2][C|4]"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case rewrites all three files; for an empty base the saved base is replaced by an
        // empty file.
        SaveTree("A=1\nB=2", "base.lockleaf");
        if (c.EmptyBase)
            WriteFile("base.lockleaf", "");
        SaveTree(c.Ours, "ours.lockleaf");
        SaveTree(c.Theirs, "theirs.lockleaf");
        // --no-backup and writing to ours follow how git calls the driver: our file is replaced in
        // place.
        const TCliRun run = Run({"merge", "--base", "base.lockleaf", "-o", "ours.lockleaf", "--no-backup",
                                 "--fail-on-conflict", "--password-file", "pw", "ours.lockleaf", "theirs.lockleaf"});
        // A conflict gives exit 1, yet the result, with theirs under a conflict title, is still
        // written.
        EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err;
        EXPECT_EQ(MergedTree("ours.lockleaf"), c.Expected);
        EXPECT_FALSE(Exists("ours.old.lockleaf"));
    }
}

// The notebook's dictionary goes through the command line's writes: a merge keeps both sides' words, a new
// password keeps them all.
TEST_F(TCliMergeTest, KeepsTheNotebooksDictionary) {
    // Each side is a one-entry document whose dictionary holds one word of its own.
    const auto save = [this](const char* word, const QString& name) {
        TDataModel model{CatalogueModelTexts()};
        model.ReplaceRoot(TreeFrom("A=1"));
        model.AddNotebookWord(word);
        model.SetPassword(CorrectPassword);
        model.SaveToFile(Path(name));
    };
    save("Zettelkasten", "ours.lockleaf");
    save("Lockleaf", "theirs.lockleaf");
    TCliRun run = Run({"merge", "ours.lockleaf", "theirs.lockleaf", "-o", "out.lockleaf", "--password-file", "pw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // The change of password rewrites the merged file, which must carry both words over.
    run = Run({"passwd", "out.lockleaf", "--password-file", "pw", "--new-password-file", "npw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    TDataModel merged{CatalogueModelTexts()};
    merged.SetPassword(NewPassword);
    merged.LoadFromFile(Path("out.lockleaf"));
    EXPECT_TRUE(merged.HasNotebookWord("Zettelkasten"));
    EXPECT_TRUE(merged.HasNotebookWord("Lockleaf"));
}
} // namespace
