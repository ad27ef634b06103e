// resolve through the program: the conflict copies of every sync tool merged into the document once, renamed
// after the write, and nothing at all written when one of them cannot be merged.
#include "../model/mergecases.h"
#include "clitestsupport.h"

#include "model/ubackups.h"

#include <QDir>
#include <QFileInfo>

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <future>
#include <regex>

namespace {
// Each of the three names keeps the document's stem "doc" and the ".lockleaf" ending, so resolve
// must count each one as a conflict copy of doc.lockleaf even though each follows a different
// naming pattern.
const QString syncthingCopy = "doc.sync-conflict-20261213-101010-ABCDEFG.lockleaf";
const QString dropboxCopy = "doc (conflicted copy 2026-12-13).lockleaf";
const QString nextcloudCopy = "doc (Anna's conflicted copy 2026-12-13).lockleaf";

// The fixture's folder already holds the files pw, npw and wrong, as the full listing expected in
// the first test shows.
class TCliResolveTest : public TCliTest {
protected:
    // Each line of lines is "title=content", and a leading space nests the entry under the one
    // above, as " D=4" ends up inside B. The tree is saved encrypted, by default with the password
    // that resolve reads from pw.
    void SaveTree(const std::string& lines, const QString& name, const char* password = CorrectPassword) const {
        TDataModel model{CatalogueModelTexts()};
        model.ReplaceRoot(TreeFrom(lines));
        model.SetPassword(password);
        model.SaveToFile(Path(name));
    }

    // The tree with the time in its conflict titles replaced by the merge table's.
    [[nodiscard]] std::string TreeOf(const QString& name) const {
        // A merge puts the current time into conflict titles. Swapping " (conflict YYYY-MM-DD
        // HH:MM)" for MergeCaseSuffix lets the expected trees be written as fixed strings.
        static const std::regex conflictTime(R"( \(conflict \d{4}-\d\d-\d\d \d\d:\d\d\))");
        return std::regex_replace(LoadWithWindowCode(name, CorrectPassword), conflictTime, MergeCaseSuffix);
    }

    // Sorted by code points, whatever the locale.
    [[nodiscard]] QStringList Files() const {
        QStringList files = QDir(Dir()).entryList(QDir::Files);
        files.sort();
        return files;
    }

    // Every run works on doc.lockleaf and takes its password from pw, so the copies must be saved
    // with that password to be merged.
    [[nodiscard]] TCliRun Resolve() const { return Run({"resolve", "doc.lockleaf", "--password-file", "pw"}); }
};

TEST_F(TCliResolveTest, MergesTheCopiesOfEverySyncToolAndRenamesThem) {
    // The copies differ from the document in three ways: C is added, A's text is changed, and D is
    // nested under B.
    SaveTree("A=1\nB=2", "doc.lockleaf");
    SaveTree("A=1\nB=2\nC=3", syncthingCopy);
    SaveTree("A=changed\nB=2", dropboxCopy);
    SaveTree("A=1\nB=2\n D=4", nextcloudCopy);
    // Neither another document's copy nor one merged on an earlier day is this document's to merge.
    SaveTree("X=x", "other.sync-conflict-20261213-101010-ABCDEFG.lockleaf");
    // This name ends in ".merged", so it no longer matches any conflict pattern and must stay as
    // it is.
    SaveTree("Y=y", "doc.sync-conflict-20261201-090000-ABCDEFG.lockleaf.merged");
    const std::string before = ReadFile("doc.lockleaf");

    const TCliRun run = Resolve();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Err, "");
    // The document's A keeps its own text, and the copy's text for A goes to a sibling whose title
    // carries the conflict suffix. D lands under B, and C is appended after the existing entries.
    EXPECT_EQ(TreeOf("doc.lockleaf"), "[A|1][A" + MergeCaseSuffix + "|changed][B|2[D|4]][C|3]");
    EXPECT_EQ(ReadFile("doc.old.lockleaf"), before) << "the document before the merge is backup 1";
    // Only the three copies of doc gain ".merged". The other document's copy and the earlier
    // merged file are left alone, and exactly one backup is made for all three merges.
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
    // Only A was changed on both sides, because C and D are additions. So the count is 1 and the
    // message uses the singular form.
    EXPECT_NE(run.Out.find("\n1 entry was changed differently on both sides"), std::string::npos) << run.Out;

    // Run again: the renamed copies are not offered again.
    const TCliRun again = Resolve();
    EXPECT_EQ(again.ExitCode, 0) << again.Err;
    // Once a copy is renamed with ".merged", it no longer matches the copy patterns, so the second
    // run finds nothing.
    EXPECT_EQ(again.Out, "No conflict copies of doc.lockleaf; nothing written\n");
}

TEST_F(TCliResolveTest, ACopyMergedEarlierUnderTheSameNameIsKept) {
    SaveTree("A=1", "doc.lockleaf");
    SaveTree("A=1\nB=2", syncthingCopy);
    // An unrelated file already holds the name that the rename would use.
    SaveTree("Z=earlier", syncthingCopy + ".merged");
    const TCliRun run = Resolve();
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // Instead of overwriting that file, the rename adds "-2".
    EXPECT_NE(run.Out.find("renamed to " + syncthingCopy.toStdString() + ".merged-2\n"), std::string::npos) << run.Out;
    EXPECT_EQ(TreeOf(syncthingCopy + ".merged"), "[Z|earlier]");
    EXPECT_EQ(TreeOf("doc.lockleaf"), "[A|1][B|2]");
    // The copy only adds B, so nothing conflicts, and zero takes the plural "entries were".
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
    // No backup appears, because nothing was written.
    EXPECT_FALSE(Exists("doc.old.lockleaf"));
}

TEST_F(TCliResolveTest, ADocumentThatIsNotThereFails) {
    // Only a copy exists, so resolve has no document to merge into. It must fail and leave the
    // copy under its own name.
    SaveTree("A=1", syncthingCopy);
    const TCliRun run = Resolve();
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("doc.lockleaf is not a document file"), std::string::npos) << run.Err;
    EXPECT_TRUE(Exists(syncthingCopy));
}

// One copy that cannot be opened stops the whole run, even though the other copy alone would merge
// cleanly.
TEST_F(TCliResolveTest, ACopyThatDoesNotOpenIsNamedAndNothingIsWritten) {
    struct TCase {
        const char* Name;
        std::string CopyBytes; // empty: saved under another password
        const char* Reason;
    };
    for (const TCase& c :
         {TCase{"OtherPassword", "", TagMismatch}, TCase{"NotADocument", "half a file", "cannot be merged"}}) {
        SCOPED_TRACE(c.Name);
        // Every pass saves the document and both copies again, so the second case does not depend
        // on what the first one left.
        SaveTree("A=1", "doc.lockleaf");
        SaveTree("A=1\nB=2", syncthingCopy);
        if (c.CopyBytes.empty())
            SaveTree("A=1\nC=3", dropboxCopy, NewPassword);
        else
            WriteFile(dropboxCopy, c.CopyBytes);
        const std::string before = ReadFile("doc.lockleaf");
        // The listing is taken after setup, so any backup or rename made by the failed run would
        // change it.
        const QStringList filesBefore = Files();

        const TCliRun run = Resolve();
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find("conflict copy " + dropboxCopy.toStdString() + " cannot be merged: "), std::string::npos)
            << run.Err;
        EXPECT_NE(run.Err.find(c.Reason), std::string::npos) << run.Err;
        // Standard output stays empty: no "merged" line is printed for the good copy before the
        // bad one is found.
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

// Blocks until a file whose name holds part is opened in the folder watched by the inotify descriptor, or 30 s.
bool WaitForOpen(int inotify, const char* part) {
    // The alignment allows the cast to inotify_event. Each event in the buffer is a header
    // followed by len bytes of name, so one read can return several events.
    alignas(inotify_event) char buffer[4096];
    pollfd ready{inotify, POLLIN, 0};
    // poll waits at most 30000 ms. On a timeout it returns 0 and on an error it returns -1, and
    // both end the loop with false.
    while (poll(&ready, 1, 30000) > 0) {
        const ssize_t n = read(inotify, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            // Only events on entries inside the watched folder carry a name, so len is checked
            // before the name is searched.
            if (event->len > 0 && std::strstr(event->name, part) != nullptr)
                return true;
            // The next event starts after this header and its len bytes of name.
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    return false;
}

// The document is replaced the moment resolve opens the first conflict copy: by then it has read the document,
// and it still has all eight copies to decrypt before it could write.
TEST_F(TCliResolveTest, ADocumentChangedWhileTheCopiesAreReadIsNotWritten) {
    SaveTree("A=1", "doc.lockleaf");
    SaveTree("A=theirs", "replacement.lockleaf");
    // The eight copies differ only in the last digit of their time, so each one matches the
    // pattern and gets its own file.
    for (int i = 0; i < 8; ++i)
        SaveTree("A=1\nB" + std::to_string(i) + "=2",
                 QString("doc.sync-conflict-20261213-10101%1-ABCDEFG.lockleaf").arg(i));
    const QStringList filesBefore = Files();
    // IN_CLOEXEC keeps the descriptor from passing into any program started with exec.
    const int inotify = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(inotify, 0);
    // The watch is set before resolve starts, so its first open of a copy cannot be missed.
    ASSERT_GE(inotify_add_watch(inotify, Dir().toLocal8Bit().constData(), IN_OPEN), 0);

    // Resolve runs on another thread, so this thread can watch the folder and replace the document
    // while resolve works.
    auto run = std::async(std::launch::async, [this] { return Resolve(); });
    const bool opened = WaitForOpen(inotify, "sync-conflict");
    close(inotify);
    // rename swaps in content that differs from what resolve read, and does so in one step. It
    // runs even after a timeout, so the run is still joined below.
    ASSERT_EQ(std::rename(Path("replacement.lockleaf").c_str(), Path("doc.lockleaf").c_str()), 0);
    const TCliRun result = run.get();
    // This check comes after get(), so its failure message can include the run's error output.
    ASSERT_TRUE(opened) << "resolve never opened a conflict copy: " << result.Err;
    EXPECT_EQ(result.ExitCode, 1);
    EXPECT_NE(result.Err.find("doc.lockleaf was changed by another program since it was read; nothing written"),
              std::string::npos)
        << result.Err;
    // The document keeps the replacement's tree, because resolve wrote nothing over it.
    EXPECT_EQ(TreeOf("doc.lockleaf"), "[A|theirs]");
    QStringList expected = filesBefore;
    // The replacement file's name is gone, because it was renamed onto doc.lockleaf.
    expected.removeAll("replacement.lockleaf");
    EXPECT_EQ(Files(), expected) << "no backup, no copy renamed";
}

TEST_F(TCliResolveTest, HelpDescribesIt) {
    const TCliRun general = Run({"--help"});
    EXPECT_NE(general.Out.find("kv-lockleaf-cli resolve DOC"), std::string::npos) << general.Out;
    const TCliRun own = Run({"resolve", "--help"});
    EXPECT_EQ(own.ExitCode, 0);
    // rfind with a position of 0 checks only a prefix, so the help text must begin with this usage
    // line.
    EXPECT_EQ(own.Out.rfind("Usage: kv-lockleaf-cli resolve DOC\n", 0), 0u) << own.Out;
    const TCliRun wrong = Run({"resolve"});
    // resolve without DOC is wrong usage, which exits with 2.
    EXPECT_EQ(wrong.ExitCode, 2);
}
} // namespace
