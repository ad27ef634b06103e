/*
 * Checks that ReadWholeFile returns a file's bytes exactly, from an empty file to one over three
 * megabytes, including a kernel file that reports size zero, and that a missing file raises a
 * runtime_error naming its path. Each parameterised case writes its bytes into its own temporary
 * folder and reads them back.
 */
#include "settings/ufileio.h"
#include "testfiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each byte depends on its position, so a block read twice or out of place compares unequal; for i
// = 8 the byte is (1048 + 1) & 0xFF = 25.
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

// The lambda turns each case's Name into the test's suffix; 3 MiB + 17 leaves a 17-byte remainder
// after any power-of-two block size.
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
    // The last "VmFlags:" must begin right after the next-to-last newline, that is on the file's
    // final line, which fails if reading stopped partway through.
    EXPECT_EQ(maps.rfind("VmFlags:"), maps.rfind('\n', maps.size() - 2) + 1) << "ends with a complete record";
}
#endif

TEST(FileIo, MissingFileRaisesWithItsName) {
    QTemporaryDir folder;
    const std::string missing = (fs::path(folder.path().toStdString()) / "missing.txt").string();
    try {
        (void)ReadWholeFile(missing);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // rfind from position 0 tests for a prefix: the message must start with the quoted path,
        // whatever reason follows the colon.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot open file \"" + missing + "\": ", 0), 0u) << error.what();
    }
}

} // namespace
