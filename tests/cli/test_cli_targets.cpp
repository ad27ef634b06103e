// Where -o may point and what may be read: only regular files are replaced (atomically, keeping a link a
// link); devices and pipes are written in place like cp does; "-" is standard output. A source that never
// ends (a device, a pipe) is read only up to a bound.
#include "clitestsupport.h"

#include "crypto/ulockleafcrypto.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// The trailing line break makes the pipe and standard-output comparisons check the exact bytes.
const std::string plainText = "the decrypted words\n";

// For Missing, no file named out exists before the run.
enum class TTarget { Regular, Missing, SymlinkToRegular, DanglingSymlink, Device, SymlinkToDevice, Fifo, Dash };

struct TTargetCase {
    const char* Name;
    TTarget Kind;
};

class CliOutputTargets : public TCliTest, public testing::WithParamInterface<TTargetCase> {};

// A failed stat or lstat returns 0, which matches no S_IS test and no expected mode. Passing
// followLink as false inspects the link itself.
mode_t ModeOf(const std::string& path, bool followLink = true) {
    struct stat info {};
    const int result = followLink ? stat(path.c_str(), &info) : lstat(path.c_str(), &info);
    return result == 0 ? info.st_mode : 0;
}

TEST_P(CliOutputTargets, OnlyRegularFilesAreReplaced) {
    WriteFile("message.txt", EncryptMessageText(plainText, CorrectPassword));
    WriteFile("real", "the old contents");
    // The mode 0640 differs from the 0600 that new files get, so the test can tell whether a
    // replaced file kept its mode.
    chmod(Path("real").c_str(), 0640);
    int fifoReader = -1;
    // Most cases write through "out". In the Missing case, nothing is there before the run.
    QString target = "out";
    switch (GetParam().Kind) {
    case TTarget::Regular:
        target = "real";
        break;
    case TTarget::Missing:
        break;
    case TTarget::SymlinkToRegular:
        ASSERT_EQ(symlink("real", Path("out").c_str()), 0);
        break;
    case TTarget::DanglingSymlink:
        // The link points at a name that does not exist yet, so the output must be created through
        // the link.
        ASSERT_EQ(symlink("made-by-save", Path("out").c_str()), 0);
        break;
    case TTarget::Device:
    case TTarget::SymlinkToDevice:
        // A private null device, so that a fault can only ever replace this copy, never /dev/null.
        if (mknod(Path("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
            GTEST_SKIP() << "no permission to make a device node";
        target = GetParam().Kind == TTarget::Device ? "null" : "out";
        if (GetParam().Kind == TTarget::SymlinkToDevice) {
            ASSERT_EQ(symlink("null", Path("out").c_str()), 0);
        }
        break;
    case TTarget::Fifo:
        ASSERT_EQ(mkfifo(Path("out").c_str(), 0600), 0);
        // Opened before the run without waiting for a writer; the pipe holds the few bytes until read.
        fifoReader = open(Path("out").c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fifoReader, 0);
        break;
    case TTarget::Dash:
        target = "-";
        break;
    }

    // Every kind of target gets the same decrypt command, so only the target decides the outcome.
    const TCliRun run = Run({"decrypt", "message.txt", "-o", target, "--password-file", "pw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;

    switch (GetParam().Kind) {
    case TTarget::Regular:
        EXPECT_EQ(ReadFile("real"), plainText);
        EXPECT_EQ(ModeOf(Path("real")), S_IFREG | 0640) << "the file keeps its permissions";
        break;
    case TTarget::Missing:
        EXPECT_EQ(ReadFile("out"), plainText);
        EXPECT_EQ(ModeOf(Path("out")), S_IFREG | 0600) << "a new plain text is for its owner only";
        break;
    case TTarget::SymlinkToRegular:
        EXPECT_TRUE(S_ISLNK(ModeOf(Path("out"), false))) << "the link stays a link";
        EXPECT_EQ(ReadFile("real"), plainText);
        EXPECT_EQ(ModeOf(Path("real")), S_IFREG | 0640);
        break;
    case TTarget::DanglingSymlink:
        EXPECT_TRUE(S_ISLNK(ModeOf(Path("out"), false))) << "the link stays a link";
        EXPECT_EQ(ReadFile("made-by-save"), plainText);
        break;
    case TTarget::Device:
    case TTarget::SymlinkToDevice:
        // After the run, the node must still be a character device.
        EXPECT_TRUE(S_ISCHR(ModeOf(Path("null")))) << "the device was replaced by a file";
        break;
    case TTarget::Fifo: {
        EXPECT_TRUE(S_ISFIFO(ModeOf(Path("out")))) << "the pipe was replaced by a file";
        char buffer[256];
        // Any read error, such as nothing being available, gives a negative count, which max turns
        // into an empty string.
        const ssize_t got = read(fifoReader, buffer, sizeof buffer);
        close(fifoReader);
        EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), plainText);
        break;
    }
    case TTarget::Dash:
        EXPECT_EQ(run.Out, plainText);
        EXPECT_FALSE(Exists("-"));
        break;
    }
    // Apart from the Dash case, nothing may reach standard output.
    if (GetParam().Kind != TTarget::Dash) {
        EXPECT_EQ(run.Out, "");
    }
    std::vector<std::string> names;
    for (const auto& item : fs::directory_iterator(Dir().toStdString()))
        names.push_back(item.path().filename().string());
    for (const std::string& name : names)
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << "a temporary file is left: " << name;
}

// Each case's Name becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Cli, CliOutputTargets,
    testing::Values(TTargetCase{"Regular", TTarget::Regular}, TTargetCase{"Missing", TTarget::Missing},
                    TTargetCase{"SymlinkToRegular", TTarget::SymlinkToRegular},
                    TTargetCase{"DanglingSymlink", TTarget::DanglingSymlink}, TTargetCase{"Device", TTarget::Device},
                    TTargetCase{"SymlinkToDevice", TTarget::SymlinkToDevice},
                    TTargetCase{"FifoWithReader", TTarget::Fifo}, TTargetCase{"Dash", TTarget::Dash}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST_F(TCliTest, ImportWritesTheDocumentToStandardOutputForDash) {
    WriteFile("in.json", R"({"entries": [{"title": "a", "content": "b", "children": []}]})");
    const TCliRun run = Run({"import", "in.json", "-o", "-", "--new-password-file", "npw"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_FALSE(Exists("-"));
    // Loading the captured standard output as a document shows the bytes form a whole document.
    WriteFile("doc.lockleaf", run.Out);
    EXPECT_EQ(LoadWithWindowCode("doc.lockleaf", NewPassword), "[a|b]");
}

// Sources that never end are refused after a bound instead of filling the memory; a pipe that ends is fine.
TEST_F(TCliTest, EndlessSourcesAreRefusedAndPipesStillWork) {
    WriteFile("message.txt", EncryptMessageText(plainText, CorrectPassword));
    // The password file never ends and contains no line break, so reading stops at 64 KiB.
    const TCliRun zeroPassword = Run({"decrypt", "message.txt", "--password-file", "/dev/zero"});
    EXPECT_EQ(zeroPassword.ExitCode, 1);
    EXPECT_NE(zeroPassword.Err.find("has no line break in its first 64 KiB"), std::string::npos) << zeroPassword.Err;

    // Documents are read up to a bound of 256 MiB before the run gives up.
    const TCliRun zeroDocument = Run({"ls", "/dev/zero", "--password-file", "pw"});
    EXPECT_EQ(zeroDocument.ExitCode, 1);
    EXPECT_NE(zeroDocument.Err.find("device or stream giving more than 256 MiB"), std::string::npos)
        << zeroDocument.Err;

    // The piped text is the password the message was encrypted with, followed by a line break.
    // Because the pipe ends, it is read in full.
    const TCliRun piped = Run({"decrypt", "message.txt", "--password-file", "/dev/stdin"}, "correct horse\n");
    EXPECT_EQ(piped.ExitCode, 0) << piped.Err;
    EXPECT_EQ(piped.Out, plainText);
}

} // namespace
