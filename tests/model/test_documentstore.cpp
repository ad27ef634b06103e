// Knowing which version of a document is on the disk, and the backups a write keeps.
#include "../core/fulldisk.h"
#include "core/ufileio.h"
#include "model/ubackups.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "modeltestsupport.h"

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class DocumentStore : public TCatalogueTest {
protected:
    QTemporaryDir Dir;
    TDataModel Model{TestModelTexts()};

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Model.SetPassword("pw");
    }

    std::string PathOf(const char* name) const { return Dir.filePath(name).toStdString(); }

    TWrittenDocument WriteWithText(const std::string& file, const std::string& text, int backups) {
        Model.RootNode()->Children.front()->Content = text;
        return WriteDocument(file, Model, backups);
    }

    // The files a write may leave behind while it sets a version aside: hidden names.
    std::vector<std::string> HiddenFilesIn(const std::string& folder) const {
        std::vector<std::string> hidden;
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.path().filename().string().front() == '.')
                hidden.push_back(entry.path().filename().string());
        return hidden;
    }

    std::string TextIn(const std::string& file) {
        TDataModel read{TestModelTexts()};
        read.SetPassword("pw");
        (void)ReadDocument(file, read);
        return read.RootNode()->Children.front()->Content;
    }
};

TEST_F(DocumentStore, TellsAnotherWriterFromATouchOrAVanishedFile) {
    const std::string file = PathOf("notes.lockleaf");
    const TDiskVersion written = WriteWithText(file, "one", 0).Version;
    TDataModel read{TestModelTexts()};
    read.SetPassword("pw");
    const TDiskVersion readBack = ReadDocument(file, read);
    EXPECT_TRUE(readBack.SameContent(written));
    EXPECT_EQ(readBack.Size, fs::file_size(file));
    EXPECT_FALSE(ChangedOnDisk(file, written));

    // Same bytes, newer time: what a sync tool does when it only touches a file.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
    EXPECT_FALSE(ChangedOnDisk(file, written));

    // Another writer: the same tree saved again has a new salt and so other bytes.
    TDataModel other{TestModelTexts()};
    other.SetPassword("pw");
    other.RootNode()->Children.front()->Content = "one";
    other.SaveToFile(file);
    EXPECT_TRUE(ChangedOnDisk(file, written));

    fs::remove(file);
    EXPECT_FALSE(ChangedOnDisk(file, written)) << "a vanished file is simply written";
    EXPECT_FALSE(ReadDiskVersion(file).Exists);
}

// The version read back from the disk (head and tail only) is the version of the same bytes fed piece by piece,
// at every size around the edges; what it covers tells changes apart.
TEST_F(DocumentStore, VersionOfTheFileMatchesTheVersionOfItsBytes) {
    const std::string file = PathOf("bytes.bin");
    const std::size_t edge = kDiskVersionEdge;
    for (const std::size_t size : {std::size_t{0}, std::size_t{1}, edge - 1, edge, edge + 1, 2 * edge - 1, 2 * edge,
                                   2 * edge + 1, 3 * edge + 17, std::size_t{1} << 20}) {
        std::string bytes(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
        WriteFileAtomic(file, bytes);
        const TDiskVersion whole = DiskVersionOf(file, bytes);
        TDiskVersionReader pieces;
        for (std::size_t at = 0; at < size; at += 1000)
            pieces.Feed(std::string_view(bytes).substr(at, 1000));
        EXPECT_TRUE(ReadDiskVersion(file).SameContent(whole)) << size;
        EXPECT_TRUE(pieces.Finish(file).SameContent(whole)) << size;
        if (size == 0)
            continue;
        for (const std::size_t changed : {std::size_t{0}, size - 1}) {
            std::string other = bytes;
            other[changed] = static_cast<char>(other[changed] ^ 1);
            EXPECT_FALSE(DiskVersionOf(file, other).SameContent(whole)) << size << " at " << changed;
        }
        EXPECT_FALSE(DiskVersionOf(file, bytes + "x").SameContent(whole)) << size;
    }
}

TEST_F(DocumentStore, BackupNames) {
    EXPECT_EQ(BackupFileName("/d/notes.lockleaf", 1), "/d/notes.old.lockleaf");
    EXPECT_EQ(BackupFileName("/d/notes.lockleaf", 2), "/d/notes.old-2.lockleaf");
    EXPECT_EQ(BackupFileName("/d/Tagebuch 2024.lockleaf", 3), "/d/Tagebuch 2024.old-3.lockleaf");
    EXPECT_EQ(BackupFileName("/d/notes.txt", 1), "/d/notes.txt.old.lockleaf");
}

TEST_F(DocumentStore, BackupsRotateUpToTheCountAndOpenAsDocuments) {
    const std::string file = PathOf("notes.lockleaf");
    for (const char* text : {"v1", "v2", "v3", "v4", "v5"})
        (void)WriteWithText(file, text, 3);
    EXPECT_EQ(TextIn(file), "v5");
    EXPECT_EQ(TextIn(BackupFileName(file, 1)), "v4");
    EXPECT_EQ(TextIn(BackupFileName(file, 2)), "v3");
    EXPECT_EQ(TextIn(BackupFileName(file, 3)), "v2");
    EXPECT_FALSE(fs::exists(BackupFileName(file, 4)));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(fs::status(BackupFileName(file, n)).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write)
            << "backup " << n;
}

TEST_F(DocumentStore, NoBackupsWhenTurnedOffOrForANewFile) {
    const std::string file = PathOf("notes.lockleaf");
    (void)WriteWithText(file, "v1", 3);
    EXPECT_FALSE(fs::exists(BackupFileName(file, 1))) << "nothing to keep before the first write";
    (void)WriteWithText(file, "v2", 0);
    EXPECT_FALSE(fs::exists(BackupFileName(file, 1)));
}

// A failed write changes neither the document nor its backups, and leaves nothing set aside.
TEST_F(DocumentStore, AFailedWriteKeepsTheDocumentAndItsBackups) {
    const std::string file = PathOf("notes.lockleaf");
    (void)WriteWithText(file, "v1", 2);
    (void)WriteWithText(file, "v2", 2);
    {
        const TFullDisk fullDisk(10);
        EXPECT_ANY_THROW((void)WriteWithText(file, "v3", 2));
    }
    EXPECT_EQ(TextIn(file), "v2");
    EXPECT_EQ(TextIn(BackupFileName(file, 1)), "v1");
    EXPECT_FALSE(fs::exists(BackupFileName(file, 2)));
    EXPECT_FALSE(fs::exists(BackupFileName(file, 1) + ".new"));
    EXPECT_EQ(HiddenFilesIn(Dir.path().toStdString()), std::vector<std::string>{});
    (void)WriteWithText(file, "v4", 2);
    EXPECT_EQ(TextIn(BackupFileName(file, 1)), "v2");
    EXPECT_EQ(TextIn(BackupFileName(file, 2)), "v1");
}

// An owner-only document becomes its backup without a copy; one others may read is copied, and the backup is
// owner-only either way while the document keeps its permissions.
TEST_F(DocumentStore, BackupsAreOwnerOnlyWhateverTheDocumentsPermissions) {
    const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
    for (const fs::perms mode : {ownerOnly, ownerOnly | fs::perms::group_read}) {
        const std::string file = PathOf("notes.lockleaf");
        fs::remove(file);
        fs::remove(BackupFileName(file, 1));
        (void)WriteWithText(file, "old", 1);
        fs::permissions(file, mode, fs::perm_options::replace);
        (void)WriteWithText(file, "new", 1);
        EXPECT_EQ(TextIn(BackupFileName(file, 1)), "old");
        EXPECT_EQ(TextIn(file), "new");
        EXPECT_EQ(fs::status(BackupFileName(file, 1)).permissions() & fs::perms::all, ownerOnly);
        EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, mode);
        EXPECT_EQ(fs::hard_link_count(file), 1u);
    }
}

// A disk that fills up at any point of a write over a document with backups: either nothing changed, or the
// new version is written and every earlier one is kept. Never is a version lost while the write goes on.
TEST_F(DocumentStore, AFullDiskAtAnyPointLosesNoVersion) {
    const std::string file = PathOf("notes.lockleaf");
    const auto bytesOf = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    (void)WriteWithText(file, "v1", 0);
    (void)WriteWithText(file, "v2", 1);
    const std::string v2 = bytesOf(file);
    const std::string v1 = bytesOf(BackupFileName(file, 1));
    const std::size_t size = v2.size();
    // Around the ends of the two files a write makes at most: the set-aside copy and the new document.
    const std::size_t budgets[] = {
        0, 1, size / 2, size - 1, size, size + 1, size + size / 2, 2 * size - 1, 2 * size, 2 * size + 1, 4 * size};
    for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                                 fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read}) {
        for (const std::size_t budget : budgets) {
            fs::remove(BackupFileName(file, 2));
            WriteFileAtomic(file, v2);
            WriteFileAtomic(BackupFileName(file, 1), v1);
            fs::permissions(file, mode, fs::perm_options::replace);
            bool threw = false;
            TWrittenDocument written;
            {
                const TFullDisk fullDisk(budget);
                try {
                    written = WriteWithText(file, "v3", 2);
                } catch (const std::exception&) {
                    threw = true;
                }
            }
            const std::string context = "budget " + std::to_string(budget) + " of " + std::to_string(size);
            if (threw) {
                EXPECT_EQ(bytesOf(file), v2) << context;
                EXPECT_EQ(bytesOf(BackupFileName(file, 1)), v1) << context;
                EXPECT_FALSE(fs::exists(BackupFileName(file, 2))) << context;
            } else {
                EXPECT_EQ(TextIn(file), "v3") << context;
                EXPECT_EQ(bytesOf(BackupFileName(file, 1)), v2) << context;
                EXPECT_EQ(bytesOf(BackupFileName(file, 2)), v1) << context;
                EXPECT_TRUE(written.BackupProblems.empty()) << context;
            }
            EXPECT_EQ(HiddenFilesIn(Dir.path().toStdString()), std::vector<std::string>{}) << context;
        }
    }
}

// Something planted at a backup name: a symbolic link out of the folder (as a sync tool or a shared folder may
// bring) or a folder. A backup is never written through it and it is never replaced or removed: the name is
// skipped, the versions move on through the others, and the write says so.
enum class TPlanted { Link, DanglingLink, Folder };

struct TPlantedCase {
    const char* Name;
    bool OwnerOnly; // the document's permissions: owner-only documents are set aside as a hard link, others copied
    int Count;
    int Slot; // where the thing is planted
    TPlanted What;
    std::vector<std::string> Expected; // after v1 .. v4: the text of backup 1 .. Count, "" for none
};

const TPlantedCase PlantedCases[] = {
    {"LinkAtNewest", false, 1, 1, TPlanted::Link, {""}},
    {"DanglingLinkAtNewest", false, 1, 1, TPlanted::DanglingLink, {""}},
    {"LinkAtNewestOwnerOnly", true, 1, 1, TPlanted::Link, {""}},
    {"LinkAtNewestWithNamesBehind", false, 3, 1, TPlanted::Link, {"", "v3", "v2"}},
    {"LinkAtOldest", false, 2, 2, TPlanted::DanglingLink, {"v3", ""}},
    {"FolderAtOldest", true, 3, 3, TPlanted::Folder, {"v3", "v2", ""}},
    {"FolderAtOldestCopied", false, 3, 3, TPlanted::Folder, {"v3", "v2", ""}},
    {"FolderInTheMiddle", false, 3, 2, TPlanted::Folder, {"v3", "", "v2"}},
};

class PlantedAtABackupName : public DocumentStore, public ::testing::WithParamInterface<TPlantedCase> {};

TEST_P(PlantedAtABackupName, IsLeftAloneAndReported) {
    const TPlantedCase& c = GetParam();
    const std::string folder = PathOf("documents");
    const std::string elsewhere = PathOf("elsewhere");
    fs::create_directory(folder);
    fs::create_directory(elsewhere);
    const std::string file = folder + "/notes.lockleaf";
    const std::string planted = BackupFileName(file, c.Slot);
    const std::string target = elsewhere + "/file";
    if (c.What == TPlanted::Link) {
        std::ofstream(target) << "not yours";
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read,
                        fs::perm_options::replace);
    }
    const auto targetPermissions = fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read;
    if (c.What == TPlanted::Folder) {
        fs::create_directory(planted);
        std::ofstream(planted + "/inside") << "inside";
    } else {
        fs::create_symlink("../elsewhere/file", planted);
    }

    TWrittenDocument last;
    for (const char* text : {"v1", "v2", "v3", "v4"}) {
        last = WriteWithText(file, text, c.Count);
        const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
        // What cp or a sync tool leaves: readable by others.
        fs::permissions(file, c.OwnerOnly ? ownerOnly : ownerOnly | fs::perms::group_read | fs::perms::others_read,
                        fs::perm_options::replace);
    }

    EXPECT_EQ(TextIn(file), "v4");
    for (int n = 1; n <= c.Count; ++n) {
        const std::string expected = c.Expected[static_cast<std::size_t>(n - 1)];
        if (!expected.empty()) {
            EXPECT_EQ(TextIn(BackupFileName(file, n)), expected) << "backup " << n;
        } else if (n != c.Slot) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(BackupFileName(file, n)))) << "backup " << n;
        }
    }
    if (c.What == TPlanted::Folder) {
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(planted)));
        std::ifstream inside(planted + "/inside");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(inside), {}), "inside");
    } else {
        EXPECT_TRUE(fs::is_symlink(planted));
        EXPECT_EQ(fs::read_symlink(planted), "../elsewhere/file");
    }
    if (c.What == TPlanted::Link) {
        std::ifstream outside(target);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "not yours");
        EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, targetPermissions);
    } else {
        EXPECT_FALSE(fs::exists(target)) << "a backup was created outside the document's folder";
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), fs::directory_iterator()),
              c.What == TPlanted::Link ? 1 : 0);
    ASSERT_FALSE(last.BackupProblems.empty());
    std::string problems;
    for (const std::string& problem : last.BackupProblems)
        problems += problem + '\n';
    EXPECT_NE(problems.find(planted), std::string::npos) << problems;
    EXPECT_EQ(HiddenFilesIn(folder), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantedAtABackupName, ::testing::ValuesIn(PlantedCases),
                         [](const auto& info) { return std::string(info.param.Name); });

} // namespace
