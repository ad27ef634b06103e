// Knowing which version of a document is on the disk, and the backups a write keeps.
#include "../core/fulldisk.h"
#include "core/ufileio.h"
#include "model/ubackups.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "modeltestsupport.h"

#include <QTemporaryDir>

#include <filesystem>
#include <string>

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

    TDiskVersion WriteWithText(const std::string& file, const std::string& text, int backups) {
        Model.RootNode()->Children.front()->Content = text;
        return WriteDocument(file, Model, backups);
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
    const TDiskVersion written = WriteWithText(file, "one", 0);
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

} // namespace
