// The services around the session follow its signals: the disk watch waits for a command to end, recovery
// copies come and go with unsaved changes, merged conflict copies are renamed by the save, recent files follow
// opens and saves.
#include "sessiontestsupport.h"

#include "model/ubackups.h"

#include "core/uutf8text.h"

#include "model/urecovery.h"
#include "session/uconflictcopies.h"
#include "session/udiskwatch.h"
#include "session/urecentfiles.h"
#include "session/urecoverykeeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

TEST_F(TSessionTest, TheDiskWatchWaitsForTheCommandAndForAModalWindow) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    bool modal = false;
    TDiskWatch watch(session, [&] { return modal; });
    QSignalSpy looks(&watch, &TDiskWatch::Look);
    {
        const TDocumentSession::TBusy busy(session);
        WriteDocumentFile(path, {"Theirs"});
        EXPECT_FALSE(watch.MayLookNow());
        QTest::qWait(600);
        EXPECT_EQ(looks.count(), 0) << "looked while a command ran";
    }
    ASSERT_TRUE(looks.wait(2000));

    looks.clear();
    modal = true;
    WriteDocumentFile(path, {"Theirs again"});
    QTest::qWait(700);
    EXPECT_EQ(looks.count(), 0) << "looked while a modal window was open";
    modal = false;
    EXPECT_TRUE(looks.wait(2000));
}

// Starts a copy and waits for the worker to end it; false when none was started.
static bool CopyNow(TRecoveryKeeper& keeper) {
    QSignalSpy finished(&keeper, &TRecoveryKeeper::Finished);
    keeper.Tick();
    if (!keeper.IsWriting())
        return false;
    EXPECT_TRUE(finished.wait(10000));
    return true;
}

TEST_F(TSessionTest, RecoveryCopiesFollowUnsavedChanges) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    TRecoveryKeeper keeper(session, 3600);
    const QString copy = keeper.CopyOf(path);

    EXPECT_FALSE(CopyNow(keeper)) << "nothing unsaved";
    session.Model().RootNode()->GetChild(0)->Content = "unsaved";
    session.MarkModified();
    {
        const TDocumentSession::TBusy busy(session);
        EXPECT_FALSE(CopyNow(keeper)) << "written while a command ran";
    }
    ASSERT_TRUE(CopyNow(keeper));
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(keeper.ReadCopy(copy)->GetChild(0)->Content, "unsaved");

    EXPECT_EQ(session.Save(path, false).Outcome, TSaveOutcome::Written);
    EXPECT_FALSE(QFileInfo::exists(copy)) << "kept after the save";

    session.MarkModified();
    ASSERT_TRUE(CopyNow(keeper));
    ASSERT_TRUE(QFileInfo::exists(copy));
    session.Discard();
    EXPECT_FALSE(QFileInfo::exists(copy)) << "kept after the changes were thrown away";
}

// Attachments are part of what is kept safe: the recovery copy of unsaved changes holds them, and so does the
// backup a later save keeps.
TEST_F(TSessionTest, RecoveryCopiesAndBackupsCarryAttachments) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    TRecoveryKeeper keeper(session, 3600);
    const std::string bytes = "\x89PNG\r\n\x1a\n" + std::string(70000, '\x7f');
    const TEntryId id = session.Model().RootNode()->GetChild(0)->Id();
    ASSERT_EQ(session.Model().AddAttachment(id, MakeAttachment("scan.png", TSecretString(bytes))), "scan.png");
    session.MarkModified();
    ASSERT_TRUE(CopyNow(keeper));
    const auto copy = keeper.ReadCopy(keeper.CopyOf(path));
    ASSERT_EQ(copy->GetChild(0)->Attachments.size(), 1u);
    EXPECT_EQ(copy->GetChild(0)->Attachments[0].View(), bytes);

    EXPECT_EQ(session.Save(path, false).Outcome, TSaveOutcome::Written);
    session.Model().RootNode()->GetChild(0)->Content = "changed";
    session.MarkModified();
    EXPECT_EQ(session.Save(path, false).Outcome, TSaveOutcome::Written);
    TDataModel backup(Texts());
    backup.SetPassword(SessionPassword);
    backup.LoadFromFile(BackupFileName(path.toStdString(), 1));
    ASSERT_EQ(backup.RootNode()->GetChild(0)->Attachments.size(), 1u);
    EXPECT_EQ(backup.RootNode()->GetChild(0)->Attachments[0].View(), bytes);
}

// A document whose name is as long as a file name may be still gets its copy, and finds it again: the copy's
// name, with what goes before the document's name, must not pass the system's limit.
TEST_F(TSessionTest, ADocumentWithTheLongestNameStillGetsItsRecoveryCopy) {
    const std::pair<const char*, std::string> names[] = {
        {"ASCII", std::string(240, 'n') + ".lockleaf"},
        {"two-byte characters across the cut", std::string(1, 'n') +
                                                   [] {
                                                       std::string umlauts;
                                                       for (int i = 0; i < 118; ++i)
                                                           umlauts += "\xC3\xA4";
                                                       return umlauts;
                                                   }() +
                                                   ".lockleaf"},
    };
    for (const auto& [label, name] : names) {
        SCOPED_TRACE(label);
        const QString path = Dir.filePath(QString::fromStdString(name));
        WriteDocumentFile(path, {"One"});
        TDocumentSession session(Texts());
        OpenWith(session, path);
        TRecoveryKeeper keeper(session, 3600);
        session.Model().RootNode()->GetChild(0)->Content = "unsaved";
        session.MarkModified();
        ASSERT_TRUE(CopyNow(keeper));
        const std::vector<std::string> copies = RecoveryCopiesOf(path.toStdString());
        ASSERT_EQ(copies.size(), 1U);
        EXPECT_TRUE(IsValidUtf8(QFileInfo(QString::fromStdString(copies[0])).fileName().toStdString()));
        EXPECT_EQ(keeper.ReadCopy(QString::fromStdString(copies[0]))->GetChild(0)->Content, "unsaved");
        session.Discard();
    }
}

// The copy is written from a clone taken when it starts, on a worker: typing that follows is not in it, and the
// window goes on while it is written. Without a change since, nothing is started at all.
TEST_F(TSessionTest, ARecoveryCopyIsASnapshotWrittenOnAWorkerAndOnlyAfterAChange) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    TRecoveryKeeper keeper(session, 3600);
    QSignalSpy finished(&keeper, &TRecoveryKeeper::Finished);
    session.Model().RootNode()->GetChild(0)->Content = "at the copy";
    session.MarkModified();
    keeper.Tick();
    ASSERT_TRUE(keeper.IsWriting()) << "the copy is left to the worker";
    session.Model().RootNode()->GetChild(0)->Content = "typed after";
    session.MarkModified();
    keeper.Tick();
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(finished.count(), 1) << "never two copies at once";
    EXPECT_EQ(keeper.ReadCopy(keeper.CopyOf(path))->GetChild(0)->Content, "at the copy");

    ASSERT_TRUE(CopyNow(keeper)) << "changed since the last copy";
    EXPECT_EQ(keeper.ReadCopy(keeper.CopyOf(path))->GetChild(0)->Content, "typed after");
    EXPECT_FALSE(CopyNow(keeper)) << "nothing changed since the last copy";
}

// A copy still on its way when the document is saved must not outlive the save: it would be offered next time
// as changes newer than the file.
TEST_F(TSessionTest, ACopyFinishedAfterTheSaveIsDeleted) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    TRecoveryKeeper keeper(session, 3600);
    QSignalSpy finished(&keeper, &TRecoveryKeeper::Finished);
    session.MarkModified();
    keeper.Tick();
    ASSERT_TRUE(keeper.IsWriting());
    EXPECT_EQ(session.Save(path, false).Outcome, TSaveOutcome::Written);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_FALSE(QFileInfo::exists(keeper.CopyOf(path)));
    EXPECT_TRUE(TRecoveryKeeper::CopiesToOffer(path).isEmpty());
}

// Two windows on one document each keep a copy of their own; both are offered, the newest first.
TEST_F(TSessionTest, TwoWindowsOnOneDocumentKeepACopyEach) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession first(Texts());
    TDocumentSession second(Texts());
    OpenWith(first, path);
    OpenWith(second, path);
    TRecoveryKeeper firstKeeper(first, 3600);
    TRecoveryKeeper secondKeeper(second, 3600);
    EXPECT_NE(firstKeeper.CopyOf(path), secondKeeper.CopyOf(path));
    first.Model().RootNode()->GetChild(0)->Content = "typed in the first";
    first.MarkModified();
    ASSERT_TRUE(CopyNow(firstKeeper));
    QTest::qWait(20); // file times of one write and the next may fall into the same tick of a coarse clock
    second.Model().RootNode()->GetChild(0)->Content = "typed in the second";
    second.MarkModified();
    ASSERT_TRUE(CopyNow(secondKeeper));
    const QStringList offered = TRecoveryKeeper::CopiesToOffer(path);
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered[0], secondKeeper.CopyOf(path));
    EXPECT_EQ(firstKeeper.ReadCopy(offered[1])->GetChild(0)->Content, "typed in the first");
}

// A recovery folder that cannot be written is said once, not at every tick, and again after a copy that worked.
TEST_F(TSessionTest, AFailingRecoveryFolderIsReportedOncePerRun) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    TRecoveryKeeper keeper(session, 3600);
    QSignalSpy failed(&keeper, &TRecoveryKeeper::Failed);
    const QString folder = QString::fromStdString(RecoveryDir());
    const auto block = [&] { // a file where the folder should be: no copy can be written, whoever runs the test
        ASSERT_TRUE(QDir().mkpath(QFileInfo(folder).path()));
        QFile file(folder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    };
    block();
    for (int i = 0; i < 3; ++i) {
        session.MarkModified();
        ASSERT_TRUE(CopyNow(keeper));
    }
    ASSERT_EQ(failed.count(), 1);
    EXPECT_FALSE(failed[0][0].toString().isEmpty());
    ASSERT_TRUE(QFile::remove(folder));
    session.MarkModified();
    ASSERT_TRUE(CopyNow(keeper));
    EXPECT_EQ(failed.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(keeper.CopyOf(path)));
    ASSERT_TRUE(QDir(folder).removeRecursively());
    block();
    session.MarkModified();
    ASSERT_TRUE(CopyNow(keeper));
    EXPECT_EQ(failed.count(), 2) << "failing again after a copy that worked is said again";
}

TEST_F(TSessionTest, MergedConflictCopiesAreRenamedByTheNextSave) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    const QString copy = PathOf("notes.sync-conflict-20261201-101010-ABCDEFG.lockleaf");
    WriteDocumentFile(copy, {"One", "Other"});
    TDocumentSession session(Texts());
    TConflictCopies copies(session);
    QSignalSpy retired(&copies, &TConflictCopies::Retired);
    OpenWith(session, path);
    const std::vector<std::string> found = TConflictCopies::Find(path);
    ASSERT_EQ(found.size(), 1U);
    session.MergeIn(session.ReadOtherVersion(found[0]), false);
    copies.Merged(found[0]);
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(session.Save(path, false).Outcome, TSaveOutcome::Written);
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(QFileInfo::exists(copy + ".merged"));
    EXPECT_EQ(retired.count(), 1);
    EXPECT_TRUE(TConflictCopies::Find(path).empty());
}

TEST_F(TSessionTest, RecentFilesFollowOpenAndSaveButNotTheWriteOnClose) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    TRecentFilesKeeper recent(session);
    QSignalSpy changed(&recent, &TRecentFilesKeeper::Changed);
    OpenWith(session, path);
    ASSERT_FALSE(GetRecentFiles().empty());
    EXPECT_EQ(QString::fromStdString(GetRecentFiles().front()), path);
    const QString other = PathOf("other.lockleaf");
    session.MarkModified();
    EXPECT_EQ(session.Save(other, false, true).Outcome, TSaveOutcome::Written);
    EXPECT_EQ(QString::fromStdString(GetRecentFiles().front()), path);
    EXPECT_EQ(session.Save(other, false).Outcome, TSaveOutcome::Written);
    EXPECT_EQ(QString::fromStdString(GetRecentFiles().front()), other);
    EXPECT_EQ(changed.count(), 2);
}
