#include "core/ufileio.h"
#include "fulldisk.h"
#include "testfiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#ifdef __linux__
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
    return bytes;
}

struct TReadCase {
    const char* Name;
    std::string Bytes;
};

class ReadWholeFileCases : public testing::TestWithParam<TReadCase> {
protected:
    QTemporaryDir folder;
};

TEST_P(ReadWholeFileCases, EveryByteComesBack) {
    ASSERT_TRUE(folder.isValid());
    const fs::path file = fs::path(folder.path().toStdString()) / "data.bin";
    WriteBytes(file, GetParam().Bytes);
    EXPECT_EQ(ReadWholeFile(file.string()), GetParam().Bytes);
}

INSTANTIATE_TEST_SUITE_P(FileIo, ReadWholeFileCases,
                         testing::Values(TReadCase{"Empty", ""}, TReadCase{"OneByte", "x"},
                                         TReadCase{"NulAndHighBytes", std::string("a\0\xFF\r\n", 5)},
                                         TReadCase{"LargerThanOneRead", Pattern(3 * 1024 * 1024 + 17)}),
                         [](const auto& info) { return std::string(info.param.Name); });

#ifdef __linux__
// Files of the kernel report a size of zero, so the reader cannot rely on the size it is told.
TEST(FileIo, FileWithoutAKnownSizeIsReadToItsEnd) {
    const std::string maps = ReadWholeFile("/proc/self/smaps");
    EXPECT_GT(maps.size(), 4096u) << "more than one small read";
    EXPECT_EQ(maps.rfind("VmFlags:"), maps.rfind('\n', maps.size() - 2) + 1) << "ends with a complete record";
}

// A device that never ends is read only up to the bound instead of filling the memory.
TEST(FileIo, EndlessDeviceIsRefusedAfterTheBound) {
    try {
        (void)ReadWholeFile("/dev/zero");
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("device or stream giving more than 256 MiB"), std::string::npos)
            << error.what();
    }
    EXPECT_EQ(ReadFileStart("/dev/zero", 5), std::string(5, '\0'));
}

// A save replaces the file but keeps what the user set on it: permissions, owner and group. Any owner
// can be tried as root (as in CI); a user can still give a file to another group they are in.
TEST(FileIo, SaveKeepsPermissionsOwnerAndGroup) {
    QTemporaryDir folder;
    const std::string file = (fs::path(folder.path().toStdString()) / "shared.txt").string();
    WriteFileAtomic(file, "before");
    uid_t owner = getuid();
    gid_t group = 0;
    if (geteuid() == 0) {
        owner = 12345;
        group = 23456;
    } else {
        gid_t groups[64];
        const int count = getgroups(64, groups);
        bool found = false;
        for (int i = 0; i < count && !found; ++i) {
            found = groups[i] != getegid();
            group = groups[i];
        }
        if (!found)
            GTEST_SKIP() << "the user is in no second group";
    }
    ASSERT_EQ(chown(file.c_str(), owner, group), 0);
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);

    WriteFileAtomic(file, "after", TFileMode::OwnerOnly);

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(ReadWholeFile(file), "after");
    EXPECT_EQ(info.st_uid, owner);
    EXPECT_EQ(info.st_gid, group);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}
#endif

TEST(FileIo, MissingFileRaisesWithItsName) {
    QTemporaryDir folder;
    const std::string missing = (fs::path(folder.path().toStdString()) / "missing.txt").string();
    try {
        (void)ReadWholeFile(missing);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"" + missing + "\": ", 0), 0u) << error.what();
    }
}

#ifdef __linux__
TEST(FileIo, NewFileIsTheOwnersAloneAndNeverTakesAnExistingName) {
    QTemporaryDir folder;
    const fs::path dir(folder.path().toStdString());
    const std::string data = Pattern(70000);
    WriteNewFile((dir / "new").string(), data);
    EXPECT_EQ(ReadBytes(dir / "new"), data);
    struct stat info {};
    ASSERT_EQ(::stat((dir / "new").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // A file, a folder, a link to a file and a dangling link: each stays as it was, and nothing is created
    // where a link points.
    WriteBytes(dir / "file", "kept");
    fs::create_directory(dir / "folder");
    fs::create_symlink(dir / "file", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    for (const char* taken : {"file", "folder", "link", "dangling"}) {
        EXPECT_THROW(WriteNewFile((dir / taken).string(), data), std::runtime_error) << taken;
    }
    EXPECT_EQ(ReadBytes(dir / "file"), "kept");
    EXPECT_FALSE(fs::exists(dir / "nowhere"));
}

TEST(FileIo, NewFileThatDoesNotFitLeavesNothing) {
    QTemporaryDir folder;
    const std::string file = (fs::path(folder.path().toStdString()) / "new").string();
    const TFullDisk disk(1000);
    try {
        WriteNewFile(file, Pattern(5000));
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos) << error.what();
    }
    EXPECT_FALSE(fs::exists(file));
}
#endif

} // namespace
