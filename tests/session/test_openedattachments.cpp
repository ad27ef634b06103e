// The private folder of attachments handed to other programs: made owner-only in the runtime folder, files
// owner-only, nothing written or wiped through a symbolic link or another hard link, and everything overwritten
// and gone after Close.
#include "core/usystemfailure.h"
#include "session/uopenedattachments.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string ReadAll(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return "<unreadable>";
    return file.readAll().toStdString();
}

void WriteText(const QString& path, const std::string& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

mode_t ModeOf(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

} // namespace

class OpenedAttachmentsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "test_openedattachments";
            static char* argv[] = {name, nullptr};
            new QCoreApplication(argc, argv);
        }
    }
    void SetUp() override {
        ASSERT_TRUE(Runtime.isValid());
        ASSERT_TRUE(Outside.isValid());
        // QTemporaryDir makes its folder 0700, as a runtime folder must be.
        setenv("XDG_RUNTIME_DIR", Runtime.path().toLocal8Bit().constData(), 1);
    }

    QTemporaryDir Runtime;
    QTemporaryDir Outside;
};

TEST_F(OpenedAttachmentsTest, WritesOwnerOnlyCopiesIntoAPrivateFolderOfTheRuntimeFolder) {
    TOpenedAttachments opened;
    EXPECT_TRUE(opened.Folder().empty());
    const std::string path = opened.Write("letter.pdf", "%PDF- the letter");
    const std::string folder = opened.Folder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(QFileInfo(QString::fromStdString(folder)).absolutePath(), QFileInfo(Runtime.path()).absoluteFilePath());
    const QString folderName = QFileInfo(QString::fromStdString(folder)).fileName();
    EXPECT_TRUE(folderName.startsWith(QStringLiteral("kv-lockleaf-%1-").arg(QCoreApplication::applicationPid())))
        << folderName.toStdString();
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(path, folder + "/letter.pdf");
    EXPECT_EQ(ModeOf(path), 0600u);
    EXPECT_EQ(ReadAll(path), "%PDF- the letter");

    // The same name again: a copy of its own beside the first, which a viewer may still show.
    const std::string again = opened.Write("letter.pdf", "second");
    EXPECT_NE(again, path);
    EXPECT_TRUE(again.starts_with(folder + "/"));
    EXPECT_EQ(ReadAll(again), "second");
    EXPECT_EQ(ReadAll(path), "%PDF- the letter");
    EXPECT_EQ(ModeOf(QFileInfo(QString::fromStdString(again)).absolutePath().toStdString()), 0700u);

    opened.Close();
    EXPECT_TRUE(opened.Folder().empty());
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
    EXPECT_TRUE(QDir(Runtime.path()).isEmpty());
}

TEST_F(OpenedAttachmentsTest, CloseOverwritesTheFilesBeforeRemovingThem) {
    TOpenedAttachments opened;
    const std::string path = opened.Write("note.txt", "very secret text");
    // A program that still holds the file open reads what the wipe left.
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    opened.Close();
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path)));
    char buffer[32] = {};
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    ASSERT_EQ(got, 16);
    EXPECT_EQ(std::string(buffer, 16), std::string(16, '\0'));
}

TEST_F(OpenedAttachmentsTest, APlantedSymbolicLinkIsNeverFollowed) {
    TOpenedAttachments opened;
    const std::string first = opened.Write("first.txt", "one");
    const QString folder = QString::fromStdString(opened.Folder());
    const QString victim = Outside.filePath(QStringLiteral("victim.txt"));
    WriteText(victim, "keep me");
    ASSERT_TRUE(QFile::link(victim, folder + QStringLiteral("/photo.png")));
    // A link where the next numbered subfolder would go is skipped as well.
    ASSERT_TRUE(QFile::link(Outside.path(), folder + QStringLiteral("/1")));

    const std::string path = opened.Write("photo.png", "the picture");
    EXPECT_NE(QString::fromStdString(path), folder + QStringLiteral("/photo.png"));
    EXPECT_FALSE(QFileInfo(QString::fromStdString(path)).isSymLink());
    EXPECT_TRUE(QFileInfo(QString::fromStdString(path)).canonicalFilePath().startsWith(folder));
    EXPECT_EQ(ReadAll(path), "the picture");
    EXPECT_EQ(ReadAll(victim.toStdString()), "keep me");
    EXPECT_EQ(QDir(Outside.path()).entryList(QDir::Files).size(), 1);

    // A hard link to a file outside is only unlinked: its other name keeps its bytes.
    const QString linked = Outside.filePath(QStringLiteral("linked.txt"));
    WriteText(linked, "also kept");
    ASSERT_EQ(
        ::link(linked.toLocal8Bit().constData(), (folder + QStringLiteral("/hard.txt")).toLocal8Bit().constData()), 0);

    opened.Close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_FALSE(QFileInfo(folder).isSymLink());
    EXPECT_EQ(ReadAll(victim.toStdString()), "keep me");
    EXPECT_EQ(ReadAll(linked.toStdString()), "also kept");
    EXPECT_TRUE(QFileInfo::exists(Outside.path()));
    (void)first;
}

TEST_F(OpenedAttachmentsTest, WhatOtherProgramsLeftInTheFolderGoesWithIt) {
    TOpenedAttachments opened;
    (void)opened.Write("sheet.ods", "cells");
    const QString folder = QString::fromStdString(opened.Folder());
    // An office program's lock file and a folder of its own.
    WriteText(folder + QStringLiteral("/.~lock.sheet.ods#"), "lock");
    ASSERT_TRUE(QDir(folder).mkpath(QStringLiteral("cache/deeper")));
    WriteText(folder + QStringLiteral("/cache/deeper/thumb"), "pixels");
    opened.Close();
    EXPECT_FALSE(QFileInfo::exists(folder));
    // A new write after Close makes a new folder.
    const std::string later = opened.Write("sheet.ods", "cells");
    EXPECT_NE(QString::fromStdString(opened.Folder()), folder);
    EXPECT_EQ(ReadAll(later), "cells");
}

TEST_F(OpenedAttachmentsTest, RefusesNamesThatAreNoAttachmentNames) {
    TOpenedAttachments opened;
    EXPECT_THROW((void)opened.Write("../escape.txt", "x"), ESystemFailure);
    EXPECT_THROW((void)opened.Write("", "x"), ESystemFailure);
    EXPECT_TRUE(opened.Folder().empty());
}

TEST_F(OpenedAttachmentsTest, TheDestructorWipesTheFolder) {
    std::string folder;
    {
        TOpenedAttachments opened;
        (void)opened.Write("a.txt", "a");
        folder = opened.Folder();
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(folder)));
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder)));
}
