// Every way the system can refuse a file raises ESystemFailure, with the system's reason kept apart from the
// message.
#include "core/ufileio.h"
#include "core/usystemfailure.h"
#include "fulldisk.h"
#include "testfiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct TFailureCase {
    const char* Name;
    // Does the failing call in the folder given; returns false when this system cannot stage the failure.
    std::function<bool(const fs::path& folder)> Call;
    std::string MessageStart;
};

class SystemFailures : public testing::TestWithParam<TFailureCase> {
protected:
    QTemporaryDir folder;
};

TEST_P(SystemFailures, RaiseESystemFailureWithTheReason) {
    const fs::path root(folder.path().toStdString());
    try {
        if (!GetParam().Call(root))
            GTEST_SKIP() << "cannot be staged here";
        FAIL() << "no error";
    } catch (const ESystemFailure& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind(GetParam().MessageStart, 0), 0u) << message;
        EXPECT_FALSE(error.Reason().empty());
        EXPECT_EQ(message.substr(message.size() - error.Reason().size()), error.Reason()) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemFailures,
    testing::Values(
        TFailureCase{"MissingFile",
                     [](const fs::path& folder) { return !ReadWholeFile((folder / "missing").string()).empty(); },
                     "Cannot open file"},
        TFailureCase{"Folder", [](const fs::path& folder) { return !ReadWholeFile(folder.string()).empty(); },
                     "Cannot read file"},
        TFailureCase{"UnreadableFile",
                     [](const fs::path& folder) {
                         // The superuser reads whatever the permissions say.
                         if (geteuid() == 0)
                             return false;
                         WriteBytes(folder / "locked", "secret");
                         fs::permissions(folder / "locked", fs::perms::none);
                         return !ReadWholeFile((folder / "locked").string()).empty();
                     },
                     "Cannot open file"},
        TFailureCase{"ReadErrorFromTheDevice",
                     [](const fs::path&) {
                         // Reading the start of a process's own memory file fails with EIO, whoever reads it.
                         if (!fs::exists("/proc/self/mem"))
                             return false;
                         return !ReadWholeFile("/proc/self/mem").empty();
                     },
                     "Cannot read file"},
        TFailureCase{"MissingFileInPieces",
                     [](const fs::path& folder) {
                         ReadFileInPieces((folder / "missing").string(), 16,
                                          [](std::string_view, std::uint64_t) { return true; });
                         return true;
                     },
                     "Cannot open file"},
        TFailureCase{"MissingFileStart",
                     [](const fs::path& folder) { return !ReadFileStart((folder / "missing").string(), 8).empty(); },
                     "Cannot open file"},
        TFailureCase{"WriteIntoMissingFolder",
                     [](const fs::path& folder) {
                         WriteFileAtomic((folder / "no" / "such" / "file").string(), "x");
                         return true;
                     },
                     "Cannot"},
        TFailureCase{"FullDisk",
                     [](const fs::path& folder) {
                         const TFullDisk full(2);
                         WriteFileAtomic((folder / "big").string(), std::string(100, 'x'));
                         return true;
                     },
                     "Cannot write file"}),
    [](const testing::TestParamInfo<TFailureCase>& info) { return std::string(info.param.Name); });

TEST(SystemFailure, IsARuntimeErrorForTheCallersThatCatchThose) {
    QTemporaryDir folder;
    EXPECT_THROW((void)ReadWholeFile(folder.path().toStdString() + "/missing"), std::runtime_error);
}

} // namespace
