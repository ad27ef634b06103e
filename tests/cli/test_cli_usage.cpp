/*
 * Checks the general help, the help for a single command, the version and the handling of wrong
 * arguments. Every misuse case must exit with 2, print nothing on standard output, name its
 * problem with a usage line on standard error, and create no file named out.
 */
#include "clitestsupport.h"

namespace {
TEST_F(TCliTest, HelpNamesEveryCommandAndTheExitCodes) {
    const TCliRun run = Run({"--help"});
    EXPECT_EQ(run.ExitCode, 0);
    for (const char* command :
         {"encrypt", "decrypt", "ls", "show", "search", "export", "import", "passwd", "merge", "genpass"})
        EXPECT_NE(run.Out.find(std::string("kv-lockleaf-cli ") + command), std::string::npos) << command;
    EXPECT_NE(run.Out.find("--password-file"), std::string::npos);
    EXPECT_NE(run.Out.find("Exit codes"), std::string::npos);
    EXPECT_EQ(run.Err, "");
}

TEST_F(TCliTest, CommandHelpNeedsNoOtherArgument) {
    const TCliRun run = Run({"export", "--help"});
    EXPECT_EQ(run.ExitCode, 0);
    // rfind with a position of 0 checks that the output begins with this usage line.
    EXPECT_EQ(run.Out.rfind("Usage: kv-lockleaf-cli export DOC [--format json|markdown|text] [-o OUT]", 0), 0u)
        << run.Out;
}

TEST_F(TCliTest, VersionIsTheProgramVersion) {
    const TCliRun run = Run({"--version"});
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_EQ(run.Out, "kv-lockleaf-cli 1.2.0\n");
}

struct TUsageCase {
    const char* Name;
    QStringList Args;
    // A fragment that must appear somewhere in standard error.
    const char* Message;
};

class TCliUsageTest : public TCliTest, public ::testing::WithParamInterface<TUsageCase> {};

TEST_P(TCliUsageTest, WrongUsageExitsWithTwoAndAShortUsage) {
    const TUsageCase& c = GetParam();
    const TCliRun run = Run(c.Args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
    EXPECT_NE(run.Err.find("Usage: kv-lockleaf-cli"), std::string::npos) << run.Err;
    // The checks run even in cases that name -o out, which must not create that file.
    EXPECT_FALSE(Exists("out"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TCliUsageTest,
    ::testing::Values(TUsageCase{"NoCommand", {}, "no command"},
                      TUsageCase{"UnknownCommand", {"open", "doc"}, "unknown command \"open\""},
                      TUsageCase{"MissingDocument", {"ls"}, "missing argument"},
                      TUsageCase{"MissingPath", {"show", "doc"}, "missing argument"},
                      TUsageCase{"TooManyArguments", {"encrypt", "a", "b"}, "too many arguments"},
                      TUsageCase{"PasswordOnTheCommandLine", {"decrypt", "--password", "x"}, "unknown option"},
                      TUsageCase{"OptionOfAnotherCommand", {"ls", "doc", "-o", "out"}, "unknown option \"-o\""},
                      TUsageCase{"OptionWithoutValue", {"decrypt", "in", "-o"}, "needs a value"},
                      TUsageCase{"OptionTwice", {"decrypt", "-o", "out", "-o", "out"}, "given twice"},
                      TUsageCase{"UnknownFormat", {"export", "doc", "--format", "xml", "-o", "out"}, "unknown format"},
                      TUsageCase{"MarkdownWithoutFolder", {"export", "doc", "--format=markdown"}, "(-o OUT)"},
                      TUsageCase{"ImportWithoutDocument", {"import", "in.json"}, "(-o DOC)"},
                      TUsageCase{"LengthTooShort", {"genpass", "-l", "3"}, "from 4 to 128"},
                      TUsageCase{"LengthTooLong", {"genpass", "-l", "129"}, "from 4 to 128"},
                      TUsageCase{"LengthNotANumber", {"genpass", "-l", "12x"}, "from 4 to 128"}),
    [](const ::testing::TestParamInfo<TUsageCase>& info) { return std::string(info.param.Name); });
} // namespace
