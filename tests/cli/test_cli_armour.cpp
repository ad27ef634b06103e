/*
 * Runs the encrypt and decrypt commands as separate processes and checks their output byte for
 * byte against the crypto engine. It also checks that wrong passwords, damaged input, missing
 * files and a missing password all end with exit code 1, a message on standard error and no output
 * file.
 */
#include "clitestsupport.h"

#include "crypto/ulockleafcrypto.h"
#include "tools/umodeltexts.h"

namespace {
// Mixes non-ASCII letters, CR LF, a tab, an empty line and a missing final line break, so any
// change to line endings or encoding shows up.
const std::string awkwardText = "Zeile 1: äöüß\r\nline 2\twith tab\n\nno line break at the end";

TEST_F(TCliTest, EncryptFromStandardInputGivesExactlyTheMessageArmour) {
    const TCliRun run = Run({"encrypt", "--password-file", "pw"}, QByteArray::fromStdString(awkwardText));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    // rfind starting at position 0 can only match at the start, which makes this a prefix test on
    // the armour header.
    EXPECT_EQ(run.Out.rfind("-----BEGIN ENCRYPTED MESSAGE-----\nVersion: KV-Lockleaf 1.2.0\n\n-----BEGIN-----\n", 0),
              0u);
    const std::string end = "\n-----END ENCRYPTED MESSAGE-----";
    ASSERT_GE(run.Out.size(), end.size());
    EXPECT_EQ(run.Out.substr(run.Out.size() - end.size()), end) << "nothing may follow the end line";
    EXPECT_EQ(ArmorDecrypt(run.Out, CorrectPassword).Text(), awkwardText) << "the engine opens what the CLI wrote";
}

TEST_F(TCliTest, DecryptWritesExactlyThePlainTextBytes) {
    // The message is encrypted by the engine without the CLI, so the decrypt command is checked
    // against output it did not produce.
    WriteFile("message.txt", EncryptMessageText(awkwardText, CorrectPassword));
    const TCliRun run = Run({"decrypt", "message.txt", "--password-file", "pw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, awkwardText);
    EXPECT_EQ(run.Err, "");
}

TEST_F(TCliTest, EncryptToAFileThenDecryptFromStandardInputToAFile) {
    WriteFile("plain.txt", awkwardText);
    ASSERT_EQ(Run({"encrypt", "-o", "secret.txt", "--password-file", "pw", "plain.txt"}).ExitCode, 0);
    // "-" makes decrypt read the armour from standard input, and the --password-file=pw form is
    // accepted alongside the two-word form.
    const TCliRun run = Run({"decrypt", "-", "-o", "back.txt", "--password-file=pw"},
                            QByteArray::fromStdString(ReadFile("secret.txt")));
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_EQ(ReadFile("back.txt"), awkwardText);
    EXPECT_EQ(QFile::permissions(Dir() + "/back.txt") & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions())
        << "a decrypted text is for its owner only";
}

TEST_F(TCliTest, DecryptOpensADocumentArmourAsItsXml) {
    TDataModel model{CatalogueModelTexts()};
    SaveWithWindowCode(model, "doc.lockleaf");
    const TCliRun run = Run({"decrypt", "doc.lockleaf", "--password-file", "pw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out.rfind("<?xml", 0), 0u) << run.Out;
    EXPECT_NE(run.Out.find("<appname version=\"1\">KV-Lockleaf</appname>"), std::string::npos);
}

TEST_F(TCliTest, WrongPasswordFailsWithTheEngineMessageAndWritesNothing) {
    WriteFile("message.txt", EncryptMessageText("secret", CorrectPassword));
    const TCliRun run = Run({"decrypt", "message.txt", "-o", "out", "--password-file", "wrong"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find(TagMismatch), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
    // A failed decryption must leave no output file behind, not even an empty one.
    EXPECT_FALSE(Exists("out"));
}

TEST_F(TCliTest, DamagedInputAndMissingFilesFailWithOne) {
    WriteFile("plain.txt", "not an armour");
    const TCliRun damaged = Run({"decrypt", "plain.txt", "--password-file", "pw"});
    EXPECT_EQ(damaged.ExitCode, 1);
    EXPECT_NE(damaged.Err.find("Missing encryption headers"), std::string::npos) << damaged.Err;

    const TCliRun missing = Run({"decrypt", "nowhere.txt", "--password-file", "pw"});
    EXPECT_EQ(missing.ExitCode, 1);
    // Each of these failures names the file that could not be read.
    EXPECT_NE(missing.Err.find("nowhere.txt"), std::string::npos) << missing.Err;

    const TCliRun noPasswordFile = Run({"encrypt", "plain.txt", "--password-file", "nowhere"});
    EXPECT_EQ(noPasswordFile.ExitCode, 1);
    EXPECT_NE(noPasswordFile.Err.find("nowhere"), std::string::npos) << noPasswordFile.Err;
}

TEST_F(TCliTest, AnEmptyPasswordFileIsRefused) {
    // Only the first line counts as the password, so an empty first line is refused even though a
    // later line has text.
    WriteFile("empty", "\nsecond line\n");
    WriteFile("plain.txt", "text");
    const TCliRun run = Run({"encrypt", "plain.txt", "-o", "out", "--password-file", "empty"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("holds no password"), std::string::npos) << run.Err;
    EXPECT_FALSE(Exists("out"));
}

TEST_F(TCliTest, WithoutTerminalOrPasswordFileTheCommandFails) {
    WriteFile("plain.txt", "text");
    // Run gives the child a session of its own, so with no terminal and no --password-file there
    // is nowhere to ask for a password.
    const TCliRun run = Run({"encrypt", "plain.txt"});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_NE(run.Err.find("No terminal"), std::string::npos) << run.Err;
    EXPECT_EQ(run.Out, "");
}
} // namespace
