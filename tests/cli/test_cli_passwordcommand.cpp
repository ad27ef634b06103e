// Passwords printed by a program the user names, for runs without a terminal.
#include "clitestsupport.h"

namespace {
class TCliPasswordCommandTest : public TCliTest {
protected:
    void SetUp() override {
        TCliTest::SetUp();
        TDataModel model{CatalogueModelTexts()};
        model.ClearTree();
        model.SetNodeContent(model.AddNode(nullptr, "Diary"), "a private line\n");
        SaveWithWindowCode(model, "doc.lockleaf");
    }

    void TearDown() override { qunsetenv("LOCKLEAF_PASSWORD_COMMAND"); }
};

TEST_F(TCliPasswordCommandTest, ThePasswordComesFromTheCommandsFirstLine) {
    struct TCase {
        const char* Name;
        QStringList Args;
        const char* Environment; // LOCKLEAF_PASSWORD_COMMAND, or null
    };
    const TCase cases[] = {
        {"option", {"--password-command", "cat pw"}, nullptr},
        {"option with more lines after the password", {"--password-command", "cat pw; echo second line"}, nullptr},
        {"environment", {}, "cat pw"},
        {"the option wins over the environment", {"--password-command", "cat pw"}, "cat wrong"},
        {"a password file wins over a command", {"--password-file", "pw", "--password-command", "cat wrong"}, nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.Environment != nullptr)
            qputenv("LOCKLEAF_PASSWORD_COMMAND", c.Environment);
        else
            qunsetenv("LOCKLEAF_PASSWORD_COMMAND");
        const TCliRun run = Run(QStringList{"show", "doc.lockleaf", "Diary"} + c.Args);
        EXPECT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(run.Out, "a private line\n");
    }
}

TEST_F(TCliPasswordCommandTest, ACommandThatGivesNoPasswordIsAnErrorNamingIt) {
    struct TCase {
        const char* Command;
        const char* Said;
    };
    const TCase cases[] = {
        {"exit 3", "failed with exit status 3"},
        {"true", "printed no password"},
        {"printf '\\n'", "printed no password"},
        {"kill -9 $$", "was ended by signal 9"},
        // Never read to the end: a password is one line.
        {"yes", "printed more than 64 KiB"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Command);
        const TCliRun run = Run({"ls", "doc.lockleaf", "--password-command", c.Command});
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_NE(run.Err.find(std::string("The password command \"") + c.Command + "\" " + c.Said), std::string::npos)
            << run.Err;
        EXPECT_EQ(run.Out, "");
    }
}

TEST_F(TCliPasswordCommandTest, ANewDocumentTakesTheCommandsPasswordButAChangeOfPasswordDoesNot) {
    WriteFile("in.json", R"({"entries": [{"title": "Letters", "content": "Dear"}]})");
    const TCliRun import = Run({"import", "in.json", "-o", "new.lockleaf", "--password-command", "cat npw"});
    ASSERT_EQ(import.ExitCode, 0) << import.Err;
    EXPECT_EQ(LoadWithWindowCode("new.lockleaf", NewPassword), "[Letters|Dear]");

    // The same command would give the same password again, a change that changes nothing.
    const TCliRun passwd = Run({"passwd", "doc.lockleaf", "--password-command", "cat pw"});
    EXPECT_EQ(passwd.ExitCode, 1);
    EXPECT_NE(passwd.Err.find("No terminal"), std::string::npos) << passwd.Err;
}
// A run that reads a large file restarts itself once with the heap on huge pages (where the system gives them on
// request, as here; see strace -e execve); the programs it starts, the password command among them, still get the
// environment the run was given, with or without a setting of the same variable.
TEST_F(TCliPasswordCommandTest, TheCommandGetsTheEnvironmentTheRunWasGiven) {
    QFile large(Dir() + "/large.bin");
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.resize(qint64{16} << 20));
    large.close();
    for (const char* given : {"", "glibc.malloc.arena_max=4"}) {
        SCOPED_TRACE(given);
        if (*given != '\0')
            qputenv("GLIBC_TUNABLES", given);
        const TCliRun run = Run({"attach", "doc.lockleaf", "Diary", "large.bin", "--password-command",
                                 "cat pw; printf '%s|%s' \"${GLIBC_TUNABLES-unset}\" "
                                 "\"${LOCKLEAF_HEAP_RESTARTED-unset}\" > seen"});
        qunsetenv("GLIBC_TUNABLES");
        ASSERT_EQ(run.ExitCode, 0) << run.Err;
        EXPECT_EQ(ReadFile("seen"), std::string(*given != '\0' ? given : "unset") + "|unset");
        ASSERT_EQ(Run({"detach", "doc.lockleaf", "Diary", "large.bin", "--password-file", "pw"}).ExitCode, 0);
    }
}
} // namespace
