// resolve through the program: the conflict copies of every sync tool merged into the document once, renamed
// after the write, and nothing at all written when one of them cannot be merged.
#include "../model/mergecases.h"
#include "clitestsupport.h"

#include "model/ubackups.h"

#include <QDir>
#include <QFileInfo>

#include <regex>

namespace {
const QString syncthingCopy = "doc.sync-conflict-20261213-101010-ABCDEFG.lockleaf";
const QString dropboxCopy = "doc (conflicted copy 2026-12-13).lockleaf";
const QString nextcloudCopy = "doc (Anna's conflicted copy 2026-12-13).lockleaf";

class TCliResolveTest : public TCliTest {
protected:
    void SaveTree(const std::string& lines, const QString& name, const char* password = CorrectPassword) const {
        TDataModel model{CatalogueModelTexts()};
        model.ReplaceRoot(TreeFrom(lines));
        model.SetPassword(password);
        model.SaveToFile(Path(name));
    }

    // The tree with the time in its conflict titles replaced by the merge table's.
    [[nodiscard]] std::string TreeOf(const QString& name) const {
        static const std::regex conflictTime(R"( \(conflict \d{4}-\d\d-\d\d \d\d:\d\d\))");
        return std::regex_replace(LoadWithWindowCode(name, CorrectPassword), conflictTime, MergeCaseSuffix);
    }

    // Sorted by code points, whatever the locale.
    [[nodiscard]] QStringList Files() const {
        QStringList files = QDir(Dir()).entryList(QDir::Files);
        files.sort();
        return files;
    }

    [[nodiscard]] TCliRun Resolve() const { return Run({"resolve", "doc.lockleaf", "--password-file", "pw"}); }
};

TEST_F(TCliResolveTest, MergesTheCopiesOfEverySyncToolAndRenamesThem) {
    SaveTree("A=1\nB=2", "doc.lockleaf");
    SaveTree("A=1\nB=2\nC=3", syncthingCopy);
    SaveTree("A=changed\nB=2", dropboxCopy);
    SaveTree("A=1\nB=2\n D=4", nextcloudCopy);
    // Neither another document's copy nor one merged on an earlier day is this document's to merge.
    SaveTree("X=x", "other.sync-conflict-20261213-101010-ABCDEFG.lockleaf");
    SaveTree("Y=y", "doc.sync-conflict-20261201-090000-ABCDEFG.lockleaf.merged");
    const std::string before = ReadFile("doc.lockleaf");

    const TCliRun run = Resolve();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    EXPECT_EQ(TreeOf("doc.lockleaf"), "[A|1][A" + MergeCaseSuffix + "|changed][B|2[D|4]][C|3]");
    EXPECT_EQ(ReadFile("doc.old.lockleaf"), before) << "the document before the merge is backup 1";
    EXPECT_EQ(Files(), QStringList({"doc (Anna's conflicted copy 2026-12-13).lockleaf.merged",
                                    "doc (conflicted copy 2026-12-13).lockleaf.merged", "doc.lockleaf",
                                    "doc.old.lockleaf", "doc.sync-conflict-20261201-090000-ABCDEFG.lockleaf.merged",
                                    "doc.sync-conflict-20261213-101010-ABCDEFG.lockleaf.merged", "npw",
                                    "other.sync-conflict-20261213-101010-ABCDEFG.lockleaf", "pw", "wrong"}));
    EXPECT_EQ(TreeOf(syncthingCopy + ".merged"), "[A|1][B|2][C|3]") << "a merged copy still opens";
    EXPECT_NE(
        run.Out.find("merged " + dropboxCopy.toStdString() + ", renamed to " + dropboxCopy.toStdString() + ".merged\n"),
        std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("merged " + syncthingCopy.toStdString()), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("merged " + nextcloudCopy.toStdString()), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("\n1 entry was changed differently on both sides"), std::string::npos) << run.Out;

    // Run again: the renamed copies are not offered again.
    const TCliRun again = Resolve();
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    EXPECT_EQ(again.Out, "No conflict copies of doc.lockleaf; nothing written\n");
}

TEST_F(TCliResolveTest, ACopyMergedEarlierUnderTheSameNameIsKept) {
    SaveTree("A=1", "doc.lockleaf");
    SaveTree("A=1\nB=2", syncthingCopy);
    SaveTree("Z=earlier", syncthingCopy + ".merged");
    const TCliRun run = Resolve();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(run.Out.find("renamed to " + syncthingCopy.toStdString() + ".merged-2\n"), std::string::npos) << run.Out;
    EXPECT_EQ(TreeOf(syncthingCopy + ".merged"), "[Z|earlier]");
    EXPECT_EQ(TreeOf("doc.lockleaf"), "[A|1][B|2]");
    EXPECT_NE(run.Out.find("\n0 entries were changed differently"), std::string::npos) << run.Out;
}

TEST_F(TCliResolveTest, WithoutCopiesNothingIsWrittenAndNoPasswordAsked) {
    SaveTree("A=1", "doc.lockleaf");
    const std::string before = ReadFile("doc.lockleaf");
    // No password file and no terminal: a password asked for would fail the run.
    const TCliRun run = Run({"resolve", "doc.lockleaf"});
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "No conflict copies of doc.lockleaf; nothing written\n");
    EXPECT_EQ(ReadFile("doc.lockleaf"), before);
    EXPECT_FALSE(Exists("doc.old.lockleaf"));
}

TEST_F(TCliResolveTest, ADocumentThatIsNotThereFails) {
    SaveTree("A=1", syncthingCopy);
    const TCliRun run = Resolve();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("doc.lockleaf is not a document file"), std::string::npos) << run.Err;
    EXPECT_TRUE(Exists(syncthingCopy));
}

TEST_F(TCliResolveTest, ACopyThatDoesNotOpenIsNamedAndNothingIsWritten) {
    struct TCase {
        const char* Name;
        std::string CopyBytes; // empty: saved under another password
        const char* Reason;
    };
    for (const TCase& c :
         {TCase{"OtherPassword", "", TagMismatch}, TCase{"NotADocument", "half a file", "cannot be merged"}}) {
        SCOPED_TRACE(c.Name);
        SaveTree("A=1", "doc.lockleaf");
        SaveTree("A=1\nB=2", syncthingCopy);
        if (c.CopyBytes.empty())
            SaveTree("A=1\nC=3", dropboxCopy, NewPassword);
        else
            WriteFile(dropboxCopy, c.CopyBytes);
        const std::string before = ReadFile("doc.lockleaf");
        const QStringList filesBefore = Files();

        const TCliRun run = Resolve();
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("conflict copy " + dropboxCopy.toStdString() + " cannot be merged: "), std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << run.Err;
        EXPECT_EQ(run.Out, "");
        EXPECT_EQ(ReadFile("doc.lockleaf"), before);
        EXPECT_EQ(Files(), filesBefore) << "no backup, no copy renamed";
    }
}

TEST_F(TCliResolveTest, TheDocumentItselfUnderAnotherPasswordFails) {
    SaveTree("A=1", "doc.lockleaf", NewPassword);
    SaveTree("A=1\nB=2", syncthingCopy);
    const TCliRun run = Resolve();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(TagMismatch), std::string::npos) << run.Err;
    EXPECT_TRUE(Exists(syncthingCopy));
    EXPECT_FALSE(Exists("doc.old.lockleaf"));
}

TEST_F(TCliResolveTest, HelpDescribesIt) {
    const TCliRun general = Run({"--help"});
    EXPECT_NE(general.Out.find("kv-lockleaf-cli resolve DOC"), std::string::npos) << general.Out;
    const TCliRun own = Run({"resolve", "--help"});
    EXPECT_EQ(own.ExitCode, 0);
    EXPECT_EQ(own.Out.rfind("Usage: kv-lockleaf-cli resolve DOC\n", 0), 0u) << own.Out;
    const TCliRun wrong = Run({"resolve"});
    EXPECT_EQ(wrong.ExitCode, 2);
}
} // namespace
