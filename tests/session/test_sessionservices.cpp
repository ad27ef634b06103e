// The services around the session follow its signals: the disk watch waits for a command to end, recovery
// copies come and go with unsaved changes, merged conflict copies are renamed by the save, recent files follow
// opens and saves.
#include "sessiontestsupport.h"

#include "model/urecovery.h"
#include "session/uconflictcopies.h"
#include "session/udiskwatch.h"
#include "session/urecentfiles.h"
#include "session/urecoverykeeper.h"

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

TEST_F(TSessionTest, RecoveryCopiesFollowUnsavedChanges) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    TRecoveryKeeper keeper(session, 3600);
    const QString copy = QString::fromStdString(RecoveryFileFor(path.toStdString()));

    keeper.Tick();
    EXPECT_FALSE(QFileInfo::exists(copy)) << "nothing unsaved";
    session.Model().RootNode()->GetChild(0)->Content = "unsaved";
    session.MarkModified();
    {
        const TDocumentSession::TBusy busy(session);
        keeper.Tick();
        EXPECT_FALSE(QFileInfo::exists(copy)) << "written while a command ran";
    }
    keeper.Tick();
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(keeper.ReadCopy(path)->GetChild(0)->Content, "unsaved");

    EXPECT_EQ(session.Save(path, false).Outcome, TSaveOutcome::Written);
    EXPECT_FALSE(QFileInfo::exists(copy)) << "kept after the save";

    session.MarkModified();
    keeper.Tick();
    ASSERT_TRUE(QFileInfo::exists(copy));
    keeper.Hold();
    session.Discard();
    EXPECT_TRUE(QFileInfo::exists(copy)) << "a held copy was deleted";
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
