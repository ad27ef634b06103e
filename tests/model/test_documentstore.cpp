// Knowing which version of a document is on the disk, and the backups a write keeps.
#include "model/ubackups.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "modeltestsupport.h"
#include "settings/ufileio.h"

#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class DocumentStore : public TCatalogueTest {
protected:
    QTemporaryDir Dir;
    TDataModel Model;

    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        Model.Password.Assign("pw");
    }

    std::string PathOf(const char* name) const { return Dir.filePath(name).toStdString(); }

    TDiskVersion WriteWithText(const std::string& file, const std::string& text, int backups) {
        Model.RootNode->Children.front()->Content = text;
        return WriteDocument(file, Model, backups);
    }

    std::string TextIn(const std::string& file) {
        TDataModel read;
        read.Password.Assign("pw");
        (void)ReadDocument(file, read);
        return read.RootNode->Children.front()->Content;
    }
};

TEST_F(DocumentStore, TellsAnotherWriterFromATouchOrAVanishedFile) {
    const std::string file = PathOf("notes.lockleaf");
    const TDiskVersion written = WriteWithText(file, "one", 0);
    TDataModel read;
    read.Password.Assign("pw");
    const TDiskVersion readBack = ReadDocument(file, read);
    EXPECT_TRUE(readBack.SameContent(written));
    EXPECT_EQ(readBack.Size, fs::file_size(file));
    EXPECT_FALSE(ChangedOnDisk(file, written));

    // Same bytes, newer time: what a sync tool does when it only touches a file.
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
    EXPECT_FALSE(ChangedOnDisk(file, written));

    // Another writer: the same tree saved again has a new salt and so other bytes.
    TDataModel other;
    other.Password.Assign("pw");
    other.RootNode->Children.front()->Content = "one";
    other.SaveToFile(file);
    EXPECT_TRUE(ChangedOnDisk(file, written));

    fs::remove(file);
    EXPECT_FALSE(ChangedOnDisk(file, written)) << "a vanished file is simply written";
    EXPECT_FALSE(ReadDiskVersion(file).Exists);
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

// The injected failure hits the first write, the backup's: the rotation has moved v1 up by then.
TEST_F(DocumentStore, AFailedWriteKeepsTheDocumentAndItsBackup) {
    const std::string file = PathOf("notes.lockleaf");
    (void)WriteWithText(file, "v1", 2);
    (void)WriteWithText(file, "v2", 2);
    SetWriteFailureAfterBytes(10);
    EXPECT_ANY_THROW((void)WriteWithText(file, "v3", 2));
    SetWriteFailureAfterBytes(-1);
    EXPECT_EQ(TextIn(file), "v2");
    EXPECT_EQ(TextIn(BackupFileName(file, 2)), "v1");
    (void)WriteWithText(file, "v4", 2);
    EXPECT_EQ(TextIn(BackupFileName(file, 1)), "v2");
    EXPECT_EQ(TextIn(BackupFileName(file, 2)), "v1") << "the hole left by the failure was not rotated on";
}

} // namespace
