// The document session without a window: open, save against another writer, merge, reload, seal and unseal,
// and what it announces.
#include "sessiontestsupport.h"

#include "crypto/ulockleafcrypto.h"
#include "model/ubackups.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>

#include <filesystem>
#include <functional>
#include <optional>
#include <thread>

TEST_F(TSessionTest, OpenReadsTheFileAndAnnouncesIt) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One", "Two"});
    TDocumentSession session(Texts());
    // The spies are attached before Open so they catch what Open emits.
    QSignalSpy opened(&session, &TDocumentSession::Opened);
    QSignalSpy replaced(&session, &TDocumentSession::TreeReplaced);
    OpenWith(session, path);
    EXPECT_EQ(Dump(*session.Model().RootNode()), "One|text of One;Two|text of Two;");
    EXPECT_EQ(session.FileName(), path);
    EXPECT_FALSE(session.IsModified());
    EXPECT_TRUE(session.DiskVersion().Exists);
    EXPECT_EQ(opened.count(), 1);
    ASSERT_EQ(replaced.count(), 1);
    // The first argument of TreeReplaced carries the kind of change: Open gives Switched, while
    // Reload gives Reloaded.
    EXPECT_EQ(replaced.at(0).at(0).value<TTreeChange>(), TTreeChange::Switched);
}

TEST_F(TSessionTest, AFailedOpenLeavesTheOpenDocumentAsItWas) {
    const QString first = PathOf("first.lockleaf");
    WriteDocumentFile(first, {"Mine"});
    const QString garbage = PathOf("garbage.lockleaf");
    // This gives three ways for Open to fail: a valid document under another password, a file that
    // is no document, and a path that never exists.
    WriteDocumentFile(PathOf("other.lockleaf"), {"Theirs"}, "another password");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a document");
    }
    TDocumentSession session(Texts());
    OpenWith(session, first);
    // Marking the document modified lets the loop check that a failed open also keeps the
    // unsaved-changes flag.
    session.MarkModified();
    QSignalSpy going(&session, &TDocumentSession::TreeAboutToBeReplaced);
    for (const QString& path : {PathOf("other.lockleaf"), garbage, PathOf("missing.lockleaf")}) {
        // Each failure must throw before anything is replaced, so the tree, the file name and the
        // flag stay as they were and TreeAboutToBeReplaced is never emitted.
        EXPECT_ANY_THROW(OpenWith(session, path)) << path.toStdString();
        EXPECT_EQ(Dump(*session.Model().RootNode()), "Mine|text of Mine;");
        EXPECT_EQ(session.FileName(), first);
        EXPECT_TRUE(session.IsModified());
    }
    EXPECT_EQ(going.count(), 0);
}

TEST_F(TSessionTest, SaveNeverWritesOverAnotherWritersVersionUnlessTold) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    session.Model().RootNode()->GetChild(0)->Content = "mine";
    session.MarkModified();
    // The file is rewritten behind the session, so it no longer matches the disk version recorded
    // at Open.
    WriteDocumentFile(path, {"Theirs"});
    QSignalSpy saved(&session, &TDocumentSession::Saved);

    EXPECT_TRUE(session.ChangedOnDisk(path));
    // Without the force argument, Save reports ChangedOnDisk, writes nothing, keeps the modified
    // flag and emits no Saved.
    EXPECT_EQ(session.Save(path, false).Outcome, TSaveOutcome::ChangedOnDisk);
    EXPECT_TRUE(session.IsModified());
    EXPECT_EQ(saved.count(), 0);

    // A forced save writes over the other version. That version survives as backup 1, and the
    // recorded disk version is updated, so ChangedOnDisk turns false.
    const TSaveResult result = session.Save(path, true);
    EXPECT_EQ(result.Outcome, TSaveOutcome::Written);
    EXPECT_TRUE(result.BackupProblem.empty());
    EXPECT_FALSE(session.IsModified());
    EXPECT_FALSE(session.ChangedOnDisk(path));
    ASSERT_EQ(saved.count(), 1);
    TDocumentSession reader(Texts());
    OpenWith(reader, path);
    EXPECT_EQ(Dump(*reader.Model().RootNode()), "One|mine;");
    // The other writer's version is the backup.
    OpenWith(reader, QString::fromStdString(BackupFileName(path.toStdString(), 1)));
    EXPECT_EQ(Dump(*reader.Model().RootNode()), "Theirs|text of Theirs;");
}

TEST_F(TSessionTest, AFailedWriteSaysWhyAndKeepsTheChanges) {
    TDocumentSession session(Texts());
    // The session has no file yet and has a password. The save fails on the missing folder: it
    // reports an error text, keeps the changes unsaved and leaves the file name empty.
    session.SetPassword(SessionPassword);
    session.MarkModified();
    const TSaveResult result = session.Save(PathOf("no such folder/notes.lockleaf"), false);
    EXPECT_EQ(result.Outcome, TSaveOutcome::Failed);
    EXPECT_FALSE(result.Error.empty());
    EXPECT_TRUE(session.IsModified());
    EXPECT_TRUE(session.FileName().isEmpty());
}

TEST_F(TSessionTest, ABackupThatCouldNotBeKeptIsReported) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    // Backups 1 and 2 exist, and a folder stands where backup 2 would move to: the backups cannot move on.
    for (const int n : {1, 2})
        WriteDocumentFile(QString::fromStdString(BackupFileName(path.toStdString(), n)), {"Older"});
    // The folder at backup 3 holds an entry and so is not empty, which keeps anything from being
    // renamed onto it. The save still succeeds, and BackupProblem names the blocked path.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(BackupFileName(path.toStdString(), 3)) + "/occupied"));
    session.MarkModified();
    const TSaveResult result = session.Save(path, false);
    EXPECT_EQ(result.Outcome, TSaveOutcome::Written);
    EXPECT_NE(result.BackupProblem.find(BackupFileName(path.toStdString(), 3)), std::string::npos)
        << result.BackupProblem;
    // The folder is skipped, not a reason to lose the version just replaced.
    TDocumentSession reader(Texts());
    // Backup 1 holds the version that was on disk before the save, and the folder at backup 3 is
    // left where it was.
    OpenWith(reader, QString::fromStdString(BackupFileName(path.toStdString(), 1)));
    EXPECT_EQ(Dump(*reader.Model().RootNode()), "One|text of One;");
    EXPECT_TRUE(QFileInfo(QString::fromStdString(BackupFileName(path.toStdString(), 3))).isDir());
}

TEST_F(TSessionTest, MergeInKeepsBothSidesChangesAndTakesTheirVersionAsTheNewBase) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One", "Two"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    session.Model().RootNode()->GetChild(0)->Content = "mine";
    session.MarkModified();
    {
        TDataModel theirs{Texts()};
        theirs.SetPassword(SessionPassword);
        theirs.LoadFromFile(path.toStdString());
        theirs.RootNode()->GetChild(1)->Content = "theirs";
        theirs.SaveToFile(path.toStdString());
    }
    // MergeIn combines the file's version with the local edit, keeping both. Afterwards the file's
    // version is the known one, so ChangedOnDisk is false and a plain Save is allowed.
    session.MergeIn(session.ReadOtherVersion(path.toStdString()), true);
    EXPECT_EQ(Dump(*session.Model().RootNode()), "One|mine;Two|theirs;");
    EXPECT_TRUE(session.IsModified());
    EXPECT_FALSE(session.ChangedOnDisk(path)) << "the merged version is the one known now";
    EXPECT_EQ(session.Save(path, false).Outcome, TSaveOutcome::Written);
}

TEST_F(TSessionTest, ReloadTakesTheFilesVersionAndAnnouncesTheDiscard) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    session.MarkModified();
    WriteDocumentFile(path, {"Theirs"});
    // The file changed since Open, so CheckDisk reports Replaced.
    EXPECT_EQ(session.CheckDisk(), TDocumentSession::TDiskCheck::Replaced);
    QSignalSpy discarded(&session, &TDocumentSession::Discarded);
    QSignalSpy replaced(&session, &TDocumentSession::TreeReplaced);
    // Reload throws away the unsaved changes. Discarded fires once, the tree is replaced with the
    // Reloaded kind, and the version just read becomes the known one, so CheckDisk reports
    // Unchanged.
    session.Reload(session.ReadOtherVersion(path.toStdString()));
    EXPECT_EQ(Dump(*session.Model().RootNode()), "Theirs|text of Theirs;");
    EXPECT_FALSE(session.IsModified());
    EXPECT_EQ(session.CheckDisk(), TDocumentSession::TDiskCheck::Unchanged);
    EXPECT_EQ(discarded.count(), 1);
    ASSERT_EQ(replaced.count(), 1);
    EXPECT_EQ(replaced.at(0).at(0).value<TTreeChange>(), TTreeChange::Reloaded);
}

TEST_F(TSessionTest, AnIgnoredVersionIsNotReportedAgain) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    WriteDocumentFile(path, {"Theirs"});
    // Ignoring marks the current disk version as known without loading it; only a later write is
    // reported again.
    session.IgnoreDiskVersion();
    EXPECT_EQ(session.CheckDisk(), TDocumentSession::TDiskCheck::Unchanged);
    WriteDocumentFile(path, {"Theirs again"});
    EXPECT_EQ(session.CheckDisk(), TDocumentSession::TDiskCheck::Replaced);
}

TEST_F(TSessionTest, ASealedDocumentHoldsNoTextAndComesBackOnlyWithItsPassword) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One", "Two"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    session.Model().RootNode()->GetChild(1)->Content = "unsaved";
    session.MarkModified();
    // Sealing clears the tree and forgets the password. The unsaved edit to "Two" must still come
    // back on Unseal.
    session.Seal();
    EXPECT_TRUE(session.IsSealed());
    EXPECT_EQ(session.Model().RootNode()->ChildCount(), 0);
    EXPECT_FALSE(session.HasPassword());
    EXPECT_EQ(session.CheckDisk(), TDocumentSession::TDiskCheck::Unchanged);

    // A wrong password throws EWrongPassword and leaves the session sealed. The right one restores
    // the tree, the unsaved edit, the modified flag and the password.
    EXPECT_THROW(session.Unseal(TSecretString("wrong")), EWrongPassword);
    EXPECT_TRUE(session.IsSealed());
    session.Unseal(TSecretString(SessionPassword));
    EXPECT_FALSE(session.IsSealed());
    EXPECT_EQ(Dump(*session.Model().RootNode()), "One|text of One;Two|unsaved;");
    EXPECT_TRUE(session.IsModified());
    EXPECT_TRUE(session.HasPassword());
    // The base came back too: the file's version merges against it.
    WriteDocumentFile(path, {"One", "Two", "Three"});
    session.MergeIn(session.ReadOtherVersion(path.toStdString()), true);
    EXPECT_EQ(Dump(*session.Model().RootNode()), "One|text of One;Two|unsaved;Three|text of Three;");
}

TEST_F(TSessionTest, ASealedDocumentIsWrittenAsItIs) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    session.Model().RootNode()->GetChild(0)->Content = "unsaved";
    session.MarkModified();
    session.Seal();
    WriteDocumentFile(path, {"Theirs"});
    // SaveSealed writes what the seal holds without unsealing. Like Save, it refuses a changed
    // file unless forced, and on success it clears the modified flag; the reader then sees the
    // edit made before sealing.
    EXPECT_EQ(session.SaveSealed(path, false).Outcome, TSaveOutcome::ChangedOnDisk);
    EXPECT_EQ(session.SaveSealed(path, true).Outcome, TSaveOutcome::Written);
    EXPECT_FALSE(session.IsModified());
    TDocumentSession reader(Texts());
    OpenWith(reader, path);
    EXPECT_EQ(Dump(*reader.Model().RootNode()), "One|unsaved;");
}

TEST_F(TSessionTest, IdleIsAnnouncedWhenTheLastCommandEnds) {
    TDocumentSession session(Texts());
    QSignalSpy idle(&session, &TDocumentSession::Idle);
    {
        // Guards nest: the session stays busy until the outermost guard ends, and Idle fires once
        // then, not when the inner guard ends.
        const TDocumentSession::TBusy outer(session);
        {
            const TDocumentSession::TBusy inner(session);
            EXPECT_TRUE(session.IsBusy());
        }
        EXPECT_TRUE(session.IsBusy());
        EXPECT_EQ(idle.count(), 0);
    }
    EXPECT_FALSE(session.IsBusy());
    EXPECT_EQ(idle.count(), 1);
}

// What grows with the document runs on a worker while the waiter waits; the session counts as busy meanwhile,
// and what the work throws comes out of the call.
TEST_F(TSessionTest, WorkThatGrowsWithTheDocumentWaitsThroughTheWaiter) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    // waits counts calls to the waiter. workingWhileWaiting stays true only if every call found
    // the session both working and busy.
    int waits = 0;
    bool workingWhileWaiting = true;
    // The waiter is handed a done test and must not return until it holds; this one spins on the
    // test thread, yielding between checks.
    session.SetWaiter([&](const std::function<bool()>& done) {
        ++waits;
        workingWhileWaiting = workingWhileWaiting && session.IsWorking() && session.IsBusy();
        while (!done())
            std::this_thread::yield();
    });
    std::optional<TOtherVersion> other;
    // Every step must pass through the waiter at least once, and must leave the session neither
    // working nor busy afterwards, including the step whose call throws.
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"open", [&] { OpenWith(session, path); }},
        {"save", [&] { EXPECT_EQ(session.Save(path, true, false).Outcome, TSaveOutcome::Written); }},
        {"lock", [&] { session.Seal(); }},
        {"unlock with a wrong password", [&] { EXPECT_THROW(session.Unseal(TSecretString("wrong")), EWrongPassword); }},
        {"write while locked", [&] { EXPECT_EQ(session.SaveSealed(path, true).Outcome, TSaveOutcome::Written); }},
        {"unlock", [&] { session.Unseal(TSecretString(SessionPassword)); }},
        {"read another writer's version", [&] { other = session.ReadOtherVersion(path.toStdString()); }},
        {"merge it", [&] { session.MergeIn(std::move(*other), true); }},
        {"read it again", [&] { other = session.ReadOtherVersion(path.toStdString()); }},
        {"reload it", [&] { session.Reload(std::move(*other)); }},
    };
    for (const auto& [name, step] : steps) {
        const int before = waits;
        step();
        EXPECT_GT(waits, before) << name;
        EXPECT_FALSE(session.IsWorking()) << name;
        EXPECT_FALSE(session.IsBusy()) << name;
    }
    EXPECT_TRUE(workingWhileWaiting);
    // The last step reloads the file, and no step changed an entry, so the tree is what
    // WriteDocumentFile wrote.
    EXPECT_EQ(Dump(*session.Model().RootNode()), "One|text of One;");
}

// The notebook's dictionary is part of the document: a word added is a change, and it goes along through save
// and open, lock and unlock, and a merge with another writer's words.
TEST_F(TSessionTest, NotebookWordsAreAChangeAndTravelWithTheDocument) {
    const QString path = PathOf("notes.lockleaf");
    WriteDocumentFile(path, {"One"});
    TDocumentSession session(Texts());
    OpenWith(session, path);
    // AddNotebookWord returns true only when the dictionary changes. A duplicate or a phrase with
    // a space is refused and leaves ChangeCount as it was.
    EXPECT_TRUE(session.AddNotebookWord("Zettelkasten"));
    EXPECT_TRUE(session.IsModified());
    const std::uint64_t changes = session.ChangeCount();
    EXPECT_FALSE(session.AddNotebookWord("Zettelkasten"));
    EXPECT_FALSE(session.AddNotebookWord("two words"));
    EXPECT_EQ(session.ChangeCount(), changes);
    ASSERT_EQ(session.Save(path, false).Outcome, TSaveOutcome::Written);

    TDocumentSession reader(Texts());
    OpenWith(reader, path);
    EXPECT_TRUE(reader.Model().HasNotebookWord("Zettelkasten"));

    session.Seal();
    // Sealing empties the dictionary along with the tree, and a sealed session refuses new words;
    // Unseal brings the saved word back.
    EXPECT_EQ(session.Model().NotebookWordCount(), 0u);
    EXPECT_FALSE(session.AddNotebookWord("Sealed")) << "a locked document takes no words";
    session.Unseal(TSecretString(SessionPassword));
    EXPECT_TRUE(session.Model().HasNotebookWord("Zettelkasten"));

    // Another writer adds a word of its own; this window another: the merge keeps both.
    EXPECT_TRUE(reader.AddNotebookWord("Lockleaf"));
    // The reader's forced save writes its word into the file. The session then adds a different
    // word, and the merge must keep both sides' words together with the one saved earlier.
    ASSERT_EQ(reader.Save(path, true).Outcome, TSaveOutcome::Written);
    EXPECT_TRUE(session.AddNotebookWord("Hunspell"));
    session.MergeIn(session.ReadOtherVersion(path.toStdString()), true);
    for (const char* word : {"Zettelkasten", "Lockleaf", "Hunspell"})
        EXPECT_TRUE(session.Model().HasNotebookWord(word)) << word;
}
