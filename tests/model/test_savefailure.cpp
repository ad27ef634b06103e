// A save that cannot be completed (the disk is full, the file would pass the size limit) must say so and
// leave the previous file exactly as it was. The failure is made real, not injected: a child process
// runs the save under RLIMIT_FSIZE with SIGXFSZ ignored, so the kernel refuses the writes with EFBIG just
// as a full disk refuses them with ENOSPC. Sizes below and above the write buffer of the toolkit (16 KiB)
// are covered, since a failure that stays inside that buffer surfaces only at the final flush.
#include "core/ufileio.h"
#include "model/udatamodel.h"
#include "modeltestsupport.h"
#include "settings/usettings.h"

#include <QTemporaryDir>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

enum class TWriter { Document, Settings, TextFile };

struct TSaveFailureCase {
    const char* Name;
    TWriter Writer;
    std::size_t NewSize; // about this many bytes would be written
    rlim_t SizeLimit;    // the largest file the save may make
};

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteAll(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

struct TChildResult {
    bool Reported = false; // the save raised an error
    std::string Message;
};

// Runs save in a child process under the size limit and tells what it reported.
TChildResult RunLimited(rlim_t limit, const std::function<void()>& save) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        throw std::runtime_error("pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limits{limit, limit};
        setrlimit(RLIMIT_FSIZE, &limits);
        int code = 1;
        std::string message = "the save reported success";
        try {
            save();
        } catch (const std::exception& error) {
            code = 0;
            message = error.what();
        }
        (void)!write(pipeEnds[1], message.data(), message.size());
        _exit(code);
    }
    close(pipeEnds[1]);
    TChildResult result;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(pipeEnds[0], buffer, sizeof buffer)) > 0)
        result.Message.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    result.Reported = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

class SaveFailureCases : public testing::TestWithParam<TSaveFailureCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        qunsetenv("APPDATA");
        qunsetenv("USERPROFILE");
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(Root().string()));
        ResetSettings();
    }
    void TearDown() override { ResetSettings(); }

    fs::path Root() const { return fs::path(folder.path().toStdString()); }

    QTemporaryDir folder;
};

TEST_P(SaveFailureCases, SaveReportsTheReasonAndKeepsTheOldFile) {
    const TSaveFailureCase& c = GetParam();
    fs::path target;
    std::function<void()> save;
    switch (c.Writer) {
    case TWriter::Document:
        target = Root() / "notes.lockleaf";
        WriteAll(target, "the document as it was\n");
        save = [&] {
            TDataModel model{TestModelTexts()};
            model.SetPassword("pw");
            model.SetNodeContent(model.AddNode(model.RootNode(), "big"), std::string(c.NewSize * 3 / 4, 'n'));
            model.SaveToFile(target.string());
        };
        break;
    case TWriter::Settings:
        target = Root() / "KV-Lockleaf" / "settings.properties";
        WriteAll(target, "language=en\r\npadding=" + std::string(c.NewSize, 'p') + "\r\n");
        save = [] { SetLanguage("de"); };
        break;
    case TWriter::TextFile:
        target = Root() / "text.txt";
        WriteAll(target, "the text as it was\n");
        save = [&] { WriteFileAtomic(target.string(), std::string(c.NewSize, 't')); };
        break;
    }
    const std::string before = ReadAll(target);

    const TChildResult result = RunLimited(c.SizeLimit, save);

    EXPECT_TRUE(result.Reported) << result.Message;
    EXPECT_NE(result.Message.find(std::strerror(EFBIG)), std::string::npos) << result.Message;
    EXPECT_EQ(ReadAll(target), before) << "the old file changed";
    std::vector<std::string> left;
    for (const auto& item : fs::directory_iterator(target.parent_path()))
        left.push_back(item.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{target.filename().string()}) << "a temporary file is left";
}

constexpr std::size_t KiB = 1024;

INSTANTIATE_TEST_SUITE_P(FileIo, SaveFailureCases,
                         testing::Values(TSaveFailureCase{"DocumentSmallNoRoom", TWriter::Document, 2 * KiB, 0},
                                         TSaveFailureCase{"DocumentSmallHalf", TWriter::Document, 2 * KiB, 1 * KiB},
                                         TSaveFailureCase{"DocumentLargeHalf", TWriter::Document, 64 * KiB, 32 * KiB},
                                         TSaveFailureCase{"DocumentLargeAtBuffer", TWriter::Document, 64 * KiB,
                                                          16 * KiB},
                                         TSaveFailureCase{"SettingsSmallNoRoom", TWriter::Settings, 200, 0},
                                         TSaveFailureCase{"SettingsSmallHalf", TWriter::Settings, 2 * KiB, 1 * KiB},
                                         TSaveFailureCase{"SettingsLargeHalf", TWriter::Settings, 64 * KiB, 32 * KiB},
                                         TSaveFailureCase{"TextSmallNoRoom", TWriter::TextFile, 200, 0},
                                         TSaveFailureCase{"TextSmallHalf", TWriter::TextFile, 10 * KiB, 5 * KiB},
                                         TSaveFailureCase{"TextLargeHalf", TWriter::TextFile, 100 * KiB, 50 * KiB},
                                         TSaveFailureCase{"TextLargeAtBuffer", TWriter::TextFile, 100 * KiB, 16 * KiB}),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
