// git carrying a notebook between two clones: the merge driver and the text conversion that
// "kv-lockleaf-cli git install" sets up, run by the real git.
#include "clitestsupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

namespace {
// Result of one child process; the defaults, exit code -1 and empty output, are what RunIn returns
// when the process does not finish in time.
struct TProgramRun {
    int ExitCode = -1;
    std::string Out;
    std::string Err;
};

class CliGitTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("git")).isEmpty())
            GTEST_FAIL() << "git is not installed; scripts/setup.sh installs it";
        // The home folder that Environment points HOME at; git keeps its global config there, so
        // each test starts with none.
        ASSERT_TRUE(QDir(Dir()).mkpath(QStringLiteral("home")));
    }

    // git and our program as git runs them: no user or system config of this machine, and the password from a
    // command, as a user without a terminal at hand sets it up.
    [[nodiscard]] QProcessEnvironment Environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // HOME and XDG_CONFIG_HOME move git's global config into the test folder, and
        // GIT_CONFIG_NOSYSTEM skips the system file, so only what the test and install write is
        // seen.
        environment.insert(QStringLiteral("HOME"), Dir() + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Dir() + QStringLiteral("/home/.config"));
        environment.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
        // Commits need an identity, which the emptied home no longer gives; cat as pager keeps log
        // from waiting on a terminal.
        environment.insert(QStringLiteral("GIT_AUTHOR_NAME"), QStringLiteral("Tester"));
        environment.insert(QStringLiteral("GIT_AUTHOR_EMAIL"), QStringLiteral("tester@example.invalid"));
        environment.insert(QStringLiteral("GIT_COMMITTER_NAME"), QStringLiteral("Tester"));
        environment.insert(QStringLiteral("GIT_COMMITTER_EMAIL"), QStringLiteral("tester@example.invalid"));
        environment.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
        // The merge driver and text conversion run under git with no terminal, so they read the
        // password by running this command on the test's pw file.
        environment.insert(QStringLiteral("LOCKLEAF_PASSWORD_COMMAND"),
                           QStringLiteral("cat '") + Dir() + QStringLiteral("/pw'"));
        return environment;
    }

    [[nodiscard]] TProgramRun RunIn(const QString& folder, const QString& program, const QStringList& args) const {
        QProcess process;
        process.setProcessEnvironment(Environment());
        process.setWorkingDirectory(Dir() + '/' + folder);
        // Standard input is empty, so a program that falls back to prompting reads end of input
        // instead of hanging.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start(program, args);
        // After 60 seconds the run counts as failed with exit code -1; a crash below gives -1 as
        // well.
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                process.readAllStandardOutput().toStdString(), process.readAllStandardError().toStdString()};
    }

    TProgramRun Git(const QString& folder, const QStringList& args) const {
        return RunIn(folder, QStringLiteral("git"), args);
    }
    void MustGit(const QString& folder, const QStringList& args) const {
        const TProgramRun run = Git(folder, args);
        ASSERT_EQ(run.ExitCode, 0) << "git " << args.join(' ').toStdString() << ": " << run.Err;
    }
    TProgramRun Cli(const QString& folder, const QStringList& args) const {
        return RunIn(folder, QStringLiteral(LOCKLEAF_CLI_PATH), args);
    }

    // A shared repository and two clones of it, a and b, with the notebook committed by a and the driver
    // installed in both (each clone has its own config).
    void MakeClones() {
        // -b main fixes the branch name that later pushes and pulls use, whatever git's default
        // branch is.
        MustGit({}, {"init", "-q", "--bare", "-b", "main", "origin.git"});
        MustGit({}, {"clone", "-q", "origin.git", "a"});
        // Installed before the commit so the .gitattributes it writes goes into the repository
        // with the notebook.
        ASSERT_EQ(Cli("a", {"git", "install"}).ExitCode, 0);
        TDataModel model{CatalogueModelTexts()};
        model.ClearTree();
        model.SetNodeContent(model.AddNode(nullptr, "One"), "the first text\n");
        model.SetNodeContent(model.AddNode(nullptr, "Two"), "the second text\n");
        SaveWithWindowCode(model, QStringLiteral("a/notes.lockleaf"));
        MustGit("a", {"add", ".gitattributes", "notes.lockleaf"});
        MustGit("a", {"commit", "-q", "-m", "notes"});
        MustGit("a", {"push", "-q", "origin", "main"});
        // b is cloned after the push, so the notebook commit is the common base of the later
        // edits; its driver config is local and must be installed again.
        MustGit({}, {"clone", "-q", "origin.git", "b"});
        ASSERT_EQ(Cli("b", {"git", "install"}).ExitCode, 0);
    }

    // Sets the text of a top-level entry with the window's own code and commits it.
    void EditAndCommit(const QString& clone, const std::string& title, const std::string& text) {
        TDataModel model{CatalogueModelTexts()};
        model.SetPassword(CorrectPassword);
        model.LoadFromFile(Path(clone + QStringLiteral("/notes.lockleaf")));
        TEntryTreeNode* entry = model.FindEntryByPath(title);
        ASSERT_NE(entry, nullptr);
        model.SetNodeContent(entry, text);
        model.SaveToFile(Path(clone + QStringLiteral("/notes.lockleaf")));
        MustGit(clone, {"commit", "-q", "-am", QString::fromStdString("edit " + title)});
    }

    [[nodiscard]] std::string Show(const QString& clone, const QString& path) const {
        return Cli(clone, {"show", "notes.lockleaf", path}).Out;
    }
};

TEST_F(CliGitTest, InstallSetsUpOnceKeepsOurFilesOutOfStatusAndUninstallUndoesIt) {
    MustGit({}, {"init", "-q", "repo"});
    WriteFile("repo/.gitattributes", "*.png binary\n");
    for (int round = 0; round < 2; ++round) {
        const TProgramRun install = Cli("repo", {"git", "install"});
        ASSERT_EQ(install.ExitCode, 0) << install.Err;
    }
    // The existing line is kept and the single lockleaf line is appended after it.
    EXPECT_EQ(ReadFile("repo/.gitattributes"), "*.png binary\n*.lockleaf merge=lockleaf diff=lockleaf\n");
    const std::string exclude = ReadFile("repo/.git/info/exclude");
    // First and last occurrence coincide only when the pattern appears at most once.
    EXPECT_EQ(exclude.find("*.old.lockleaf"), exclude.rfind("*.old.lockleaf")) << "added twice:\n" << exclude;
    // git replaces %O with the base file and %A with our file, which the driver overwrites with
    // the result.
    EXPECT_NE(Git("repo", {"config", "--local", "merge.lockleaf.driver"}).Out.find("merge --base %O -o %A"),
              std::string::npos);
    EXPECT_NE(Git("repo", {"config", "--local", "diff.lockleaf.textconv"}).Out.find("export --format text"),
              std::string::npos);
    // git would keep decrypted text in its object store.
    EXPECT_NE(Git("repo", {"config", "diff.lockleaf.cachetextconv"}).ExitCode, 0);
    // The global config lives under the test home, so any lockleaf key there was written by
    // install.
    EXPECT_EQ(Git("repo", {"config", "--global", "--get-regexp", "lockleaf"}).Out, "") << "global config touched";

    // Backups, lock files and sync conflict copies sit beside the notebook; the exclude entries
    // added by install must hide them from status.
    for (const char* name : {"notes.old.lockleaf", "notes.old-3.lockleaf", ".notes.lockleaf.lock",
                             "notes.sync-conflict-20261213-101010-ABCDEFG.lockleaf.merged"})
        WriteFile(QStringLiteral("repo/") + QLatin1String(name), "x");
    WriteFile("repo/notes.lockleaf", "x");
    // The repository has no commits, so .gitattributes shows as untracked too; only the notebook
    // itself may appear beside it.
    EXPECT_EQ(Git("repo", {"status", "--porcelain"}).Out, "?? .gitattributes\n?? notes.lockleaf\n");

    ASSERT_EQ(Cli("repo", {"git", "uninstall"}).ExitCode, 0);
    EXPECT_EQ(ReadFile("repo/.gitattributes"), "*.png binary\n");
    EXPECT_EQ(Git("repo", {"config", "--local", "--get-regexp", "lockleaf"}).Out, "");
    EXPECT_EQ(ReadFile("repo/.git/info/exclude").find("lockleaf"), std::string::npos);
}

TEST_F(CliGitTest, InstallOutsideAWorkTreeSaysSoAndWritesNothing) {
    ASSERT_TRUE(QDir(Dir()).mkpath(QStringLiteral("plain")));
    const TProgramRun run = Cli("plain", {"git", "install"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("not inside a git work tree"), std::string::npos) << run.Err;
    EXPECT_FALSE(Exists("plain/.gitattributes"));
}

TEST_F(CliGitTest, APullMergesEditsOfTwoClonesAndTheLogShowsTheWords) {
    MakeClones();
    EditAndCommit("a", "One", "the first text, changed on a\n");
    MustGit("a", {"push", "-q", "origin", "main"});
    EditAndCommit("b", "Two", "the second text, changed on b\n");

    // --no-rebase makes git merge, so the lockleaf merge driver runs; --no-edit keeps it from
    // opening an editor for the merge message.
    const TProgramRun pull = Git("b", {"pull", "-q", "--no-rebase", "--no-edit", "origin", "main"});
    ASSERT_EQ(pull.ExitCode, 0) << pull.Err;
    EXPECT_EQ(Show("b", "One"), "the first text, changed on a\n");
    EXPECT_EQ(Show("b", "Two"), "the second text, changed on b\n");
    EXPECT_EQ(Git("b", {"status", "--porcelain"}).Out, "") << "the merge left files behind";

    // log -p runs the configured text conversion, so the patch shows entry text instead of
    // encrypted bytes; ==> Two <== is how the text export heads an entry.
    const std::string log = Git("b", {"log", "-p", "--", "notes.lockleaf"}).Out;
    EXPECT_NE(log.find("+the first text, changed on a"), std::string::npos) << log;
    EXPECT_NE(log.find("==> Two <=="), std::string::npos) << log;
}

TEST_F(CliGitTest, EditsOfOneEntryOnBothSidesLeaveTheFileConflictedWithBothTexts) {
    MakeClones();
    EditAndCommit("a", "One", "written on a\n");
    MustGit("a", {"push", "-q", "origin", "main"});
    EditAndCommit("b", "One", "written on b\n");

    const TProgramRun pull = Git("b", {"pull", "-q", "--no-rebase", "--no-edit", "origin", "main"});
    // Both sides changed One, so the driver, run with --fail-on-conflict, fails and git leaves the
    // file unmerged.
    EXPECT_NE(pull.ExitCode, 0);
    EXPECT_EQ(Git("b", {"status", "--porcelain"}).Out, "UU notes.lockleaf\n");
    // The working file still opens: the driver wrote both texts, one under the plain title and the
    // other under a conflict title.
    const std::string all = Cli("b", {"export", "notes.lockleaf", "--format", "text"}).Out;
    EXPECT_NE(all.find("written on b"), std::string::npos) << all;
    EXPECT_NE(all.find("written on a"), std::string::npos) << all;
    EXPECT_NE(all.find("==> One (conflict "), std::string::npos) << all;
}
} // namespace
