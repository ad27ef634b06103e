// The conflict copies of each sync tool are recognised by name, and nothing else is.
#include "model/usyncconflicts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {
struct TNameCase {
    const char* Candidate;
    bool IsCopy;
};

const TNameCase NameCases[] = {
    {"notes.sync-conflict-20240506-070809-ABCDEFG.lockleaf", true}, // Syncthing
    {"notes (conflicted copy 2024-05-06).lockleaf", true},          // Dropbox, older form
    {"notes (conflicted copy 2024-05-06 070809).lockleaf", true},   // Nextcloud
    {"notes (Bob's conflicted copy 2024-05-06).lockleaf", true},    // Dropbox
    {"notes (Größe's conflicted copy 2024-05-06).lockleaf", true},
    {"notes.lockleaf", false},
    {"notes.old.lockleaf", false},
    {"notes.old-2.lockleaf", false},
    {"notes (copy).lockleaf", false},
    {"notes (conflicted copy 2024-05-06).txt", false},
    {"notes.sync-conflict-20240506-070809-ABCDEFG.lockleaf.merged", false},
    {"notes2 (conflicted copy 2024-05-06).lockleaf", false},
    {"other.sync-conflict-20240506-070809-ABCDEFG.lockleaf", false},
};

class SyncConflictName : public ::testing::TestWithParam<TNameCase> {};
} // namespace

TEST_P(SyncConflictName, IsRecognisedExactly) {
    EXPECT_EQ(IsSyncConflictCopyName("notes.lockleaf", GetParam().Candidate), GetParam().IsCopy)
        << GetParam().Candidate;
}

INSTANTIATE_TEST_SUITE_P(Names, SyncConflictName, ::testing::ValuesIn(NameCases));

TEST(SyncConflictCopies, AreFoundSortedAndMarkedMergedOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder(dir.path().toStdString());
    for (const TNameCase& c : NameCases)
        std::ofstream(folder / c.Candidate) << "x";
    std::filesystem::create_directory(folder / "notes (conflicted copy folder).lockleaf");
    const std::vector<std::string> copies = FindSyncConflictCopies((folder / "notes.lockleaf").string());
    ASSERT_EQ(copies.size(), 5u);
    EXPECT_TRUE(std::is_sorted(copies.begin(), copies.end()));
    const std::string merged = MarkConflictCopyMerged(copies.front());
    EXPECT_EQ(merged, copies.front() + ".merged");
    EXPECT_TRUE(std::filesystem::exists(merged));
    EXPECT_EQ(FindSyncConflictCopies((folder / "notes.lockleaf").string()).size(), 4u);
    EXPECT_THROW((void)MarkConflictCopyMerged(copies.front()), std::runtime_error);
}
