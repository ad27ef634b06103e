/*
 * Runs the command-line program's genpass command once per case and checks that it succeeds and
 * prints exactly one line. That line must have the case's length in code points, and every
 * character must fall inside the case's character class. Each case supplies extra arguments, the
 * expected length and a class body, which is placed between brackets in an anchored regular
 * expression.
 */
#include "clitestsupport.h"

#include "tools/upasswordgenerator.h"

#include <QRegularExpression>

namespace {
struct TGenpassCase {
    const char* Name;
    QStringList Args;
    int Length;
    const char* Pattern; // every character of the password matches
};

class TCliGenpassTest : public TCliTest, public ::testing::WithParamInterface<TGenpassCase> {};

TEST_P(TCliGenpassTest, PrintsOnePasswordFromTheChosenAlphabet) {
    const TGenpassCase& c = GetParam();
    const TCliRun run = Run(QStringList{"genpass"} + c.Args);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    ASSERT_FALSE(run.Out.empty());
    ASSERT_EQ(run.Out.back(), '\n');
    const QString password = QString::fromStdString(run.Out.substr(0, run.Out.size() - 1));
    // Counted in code points, not bytes: the Special alphabet holds §, which takes two bytes in
    // UTF-8, so a 128-character password can be longer than 128 bytes.
    EXPECT_EQ(SplitCodePoints(password.toStdString()).size(), static_cast<std::size_t>(c.Length));
    const QRegularExpression pattern(QString("^[%1]*$").arg(QString::fromUtf8(c.Pattern)));
    EXPECT_TRUE(pattern.match(password).hasMatch()) << password.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TCliGenpassTest,
    ::testing::Values(TGenpassCase{"Default", {}, 16, "a-zA-Z0-9"},
                      TGenpassCase{"SmallLettersOnly", {"--no-capitals", "--no-numbers", "-l", "64"}, 64, "a-z"},
                      TGenpassCase{
                          "Special", {"--special", "-l", "128"}, 128, R"(a-zA-Z0-9!"§$%&/()\[\]{}+*#'\-.,><|)"},
                      TGenpassCase{"Shortest", {"-l", "4", "--no-numbers"}, 4, "a-zA-Z"}),
    [](const ::testing::TestParamInfo<TGenpassCase>& info) { return std::string(info.param.Name); });
} // namespace
