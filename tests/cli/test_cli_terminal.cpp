/*
 * Runs commands through RunCliOnTerminal, which feeds it typed lines and returns in shown what the
 * terminal displayed. The tests check the prompts and their order, that typed passwords are
 * neither echoed nor wrapped in escape codes, and that the result uses the typed password.
 */
#include "clitestsupport.h"

#include "crypto/ulockleafcrypto.h"
#include "tools/umodeltexts.h"

namespace {
const QString typedPassword = "typed s3cret";

TEST_F(TCliTest, ANewPasswordIsAskedTwiceOnTheTerminalWithoutEcho) {
    WriteFile("plain.txt", "hello");
    std::string shown;
    const TCliRun run =
        RunCliOnTerminal({"encrypt", "plain.txt", "-o", "secret.txt"}, Dir(), {typedPassword, typedPassword}, shown);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_NE(shown.find("New password: "), std::string::npos) << shown;
    EXPECT_NE(shown.find("Repeat the new password: "), std::string::npos) << shown;
    EXPECT_EQ(shown.find(typedPassword.toStdString()), std::string::npos) << "echoed: " << shown;
    // "\x1b[" opens terminal escape sequences.
    EXPECT_EQ(shown.find("\x1b["), std::string::npos) << "no colour or cursor codes";
    // Prompts go to the terminal, so standard output and standard error stay empty.
    EXPECT_EQ(run.Out + run.Err, "");
    EXPECT_EQ(ArmorDecrypt(ReadFile("secret.txt"), typedPassword.toStdString()).Text(), "hello");
}

TEST_F(TCliTest, NewPasswordsThatDoNotMatchAreRefused) {
    WriteFile("plain.txt", "hello");
    std::string shown;
    const TCliRun run =
        RunCliOnTerminal({"encrypt", "plain.txt", "-o", "secret.txt"}, Dir(), {typedPassword, "typed s3cret "}, shown);
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("The passwords do not match"), std::string::npos) << run.Err;
    EXPECT_FALSE(Exists("secret.txt"));
}

TEST_F(TCliTest, ThePasswordThatOpensIsAskedOnce) {
    WriteFile("secret.txt", EncryptMessageText("hello", typedPassword.toStdString()));
    std::string shown;
    // Standard input stays free for the data: the password comes from the terminal.
    const TCliRun run = RunCliOnTerminal({"decrypt", "secret.txt"}, Dir(), {typedPassword}, shown);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "hello");
    EXPECT_NE(shown.find("Password: "), std::string::npos) << shown;
    EXPECT_EQ(shown.find(typedPassword.toStdString()), std::string::npos) << "echoed: " << shown;
}
} // namespace

namespace {
TEST_F(TCliTest, PasswdAsksForTheOldPasswordOnceAndTheNewOneTwice) {
    TDataModel model{CatalogueModelTexts()};
    SaveWithWindowCode(model, "doc.lockleaf");
    // The tree is dumped before the password change, so the reload under the new password can be
    // compared with it.
    const std::string tree = DumpTree(*model.RootNode());
    std::string shown;
    const TCliRun run =
        RunCliOnTerminal({"passwd", "doc.lockleaf"}, Dir(), {CorrectPassword, typedPassword, typedPassword}, shown);
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    const std::size_t old = shown.find("Password: ");
    const std::size_t fresh = shown.find("New password: ");
    const std::size_t repeat = shown.find("Repeat the new password: ");
    // npos is the largest size_t. With the chain of comparisons plus repeat != npos, all three
    // prompts must be found, in this order.
    EXPECT_TRUE(old < fresh && fresh < repeat && repeat != std::string::npos) << shown;
    EXPECT_EQ(LoadWithWindowCode("doc.lockleaf", typedPassword.toStdString()), tree);
}
} // namespace
