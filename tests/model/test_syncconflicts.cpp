// The conflict copies of each sync tool are recognised by name, and nothing else is.
#include "model/usyncconflicts.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {
// Each row pairs a candidate name with whether it counts as a conflict copy of "notes.lockleaf".
// The discovery test below also makes one file per row, so adding a row changes what both tests
// expect.
struct TNameCase {
    const char* Candidate;
    bool IsCopy;
};

// The true rows cover the copy forms of several sync tools, including an owner name with non-ASCII
// letters. The false rows are the document itself, its backups, a copy with another extension, one
// already marked merged, and copies of other documents whose names share a prefix. ".older" still
// counts as a copy, so a backup part must be exactly ".old" or ".old-" with a number, not any word
// that starts with "old".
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
    // Backups of a copy are older versions of it, not copies of their own.
    {"notes.sync-conflict-20240506-070809-ABCDEFG.old.lockleaf", false},
    {"notes.sync-conflict-20240506-070809-ABCDEFG.old-12.lockleaf", false},
    {"notes.sync-conflict-20240506-070809-ABCDEFG.older.lockleaf", true},
};

class SyncConflictName : public ::testing::TestWithParam<TNameCase> {};
} // namespace

// Every candidate is checked against the same document name. The streamed candidate makes a
// failure name the row that broke.
TEST_P(SyncConflictName, IsRecognisedExactly) {
    EXPECT_EQ(IsSyncConflictCopyName("notes.lockleaf", GetParam().Candidate), GetParam().IsCopy)
        << GetParam().Candidate;
}

INSTANTIATE_TEST_SUITE_P(Names, SyncConflictName, ::testing::ValuesIn(NameCases));

// The folder gets one file per table row plus a folder with a copy-like name. Because the expected
// count is the number of true rows, the folder must not be reported.
TEST(SyncConflictCopies, AreFoundSortedAndMarkedMergedOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder(dir.path().toStdString());
    for (const TNameCase& c : NameCases)
        std::ofstream(folder / c.Candidate) << "x";
    std::filesystem::create_directory(folder / "notes (conflicted copy folder).lockleaf");
    // The document is given by full path and its copies are looked up in its folder. The results
    // are full paths, since the merged name below is built by appending to one of them.
    const std::vector<std::string> copies = FindSyncConflictCopies((folder / "notes.lockleaf").string());
    const auto expected = static_cast<std::size_t>(
        std::count_if(std::begin(NameCases), std::end(NameCases), [](const TNameCase& c) { return c.IsCopy; }));
    ASSERT_EQ(copies.size(), expected);
    EXPECT_TRUE(std::is_sorted(copies.begin(), copies.end()));
    // Marking renames the first copy to ".merged". The renamed file no longer matches, so the next
    // search finds one fewer. Marking the same path again throws because nothing is left at that
    // name.
    const std::string merged = MarkConflictCopyMerged(copies.front());
    EXPECT_EQ(merged, copies.front() + ".merged");
    EXPECT_TRUE(std::filesystem::exists(merged));
    EXPECT_EQ(FindSyncConflictCopies((folder / "notes.lockleaf").string()).size(), expected - 1);
    EXPECT_THROW((void)MarkConflictCopyMerged(copies.front()), std::runtime_error);
}

namespace {
// What already lies at the names a merged copy could take, from copies of the same name merged on earlier days.
struct TEarlierMergedCase {
    // Becomes the suffix of the instantiated test's name.
    const char* Name;
    std::vector<std::string> Files;   // regular files, each holding its own name
    std::vector<std::string> Links;   // symbolic links to a file outside the folder
    // Directories made at the copy's name plus each suffix; a folder must block a name just as a
    // file does.
    std::vector<std::string> Folders; //
    const char* Expected;             // the suffix the copy ends up with
};

// The expected suffix is the first of ".merged", ".merged-2", ".merged-3" and so on that nothing
// occupies. In AGapIsFilled, ".merged" and ".merged-3" are taken, so ".merged-2" is chosen.
const TEarlierMergedCase EarlierMergedCases[] = {
    {"NothingEarlier", {}, {}, {}, ".merged"},
    {"OneEarlierFile", {".merged"}, {}, {}, ".merged-2"},
    {"TwoEarlierFiles", {".merged", ".merged-2"}, {}, {}, ".merged-3"},
    {"AGapIsFilled", {".merged", ".merged-3"}, {}, {}, ".merged-2"},
    {"ALinkIsNotReplaced", {}, {".merged"}, {}, ".merged-2"},
    {"AFolderIsNotReplaced", {}, {}, {".merged"}, ".merged-2"},
};

class EarlierMergedCopy : public ::testing::TestWithParam<TEarlierMergedCase> {};
} // namespace

TEST_P(EarlierMergedCopy, IsNeverReplaced) {
    const TEarlierMergedCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    namespace fs = std::filesystem;
    // The copy sits in a "sync" subfolder and the link target sits beside that subfolder, so a
    // planted link points outside the copy's folder.
    const fs::path folder = fs::path(dir.path().toStdString()) / "sync";
    fs::create_directory(folder);
    const fs::path outside = fs::path(dir.path().toStdString()) / "outside";
    std::ofstream(outside) << "outside";
    const std::string copy = (folder / "notes (conflicted copy 2024-05-06).lockleaf").string();
    std::ofstream(copy) << "today";
    // Each earlier file holds its own suffix as text, so the checks below can tell whether any of
    // them was overwritten.
    for (const std::string& suffix : c.Files)
        std::ofstream(copy + suffix) << suffix;
    for (const std::string& suffix : c.Links)
        fs::create_symlink(outside, copy + suffix);
    for (const std::string& suffix : c.Folders)
        fs::create_directory(copy + suffix);

    EXPECT_EQ(MarkConflictCopyMerged(copy), copy + c.Expected);

    const auto textOf = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // The copy's old name must be gone: marking moves the file rather than duplicating it.
    EXPECT_FALSE(fs::exists(copy));
    EXPECT_EQ(textOf(copy + c.Expected), "today");
    for (const std::string& suffix : c.Files)
        EXPECT_EQ(textOf(copy + suffix), suffix) << "an earlier merged copy was replaced";
    for (const std::string& suffix : c.Links)
        EXPECT_TRUE(fs::is_symlink(copy + suffix));
    for (const std::string& suffix : c.Folders)
        EXPECT_TRUE(fs::is_directory(copy + suffix));
    // The link target keeping its text shows that nothing was written through a link at a taken
    // name.
    EXPECT_EQ(textOf(outside), "outside");
}

// The generator uses each row's Name as the test's suffix, so a failure report names the case,
// such as AGapIsFilled.
INSTANTIATE_TEST_SUITE_P(Names, EarlierMergedCopy, ::testing::ValuesIn(EarlierMergedCases),
                         [](const auto& info) { return std::string(info.param.Name); });
