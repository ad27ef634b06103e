// Recovery copies of the open document: written on a timer while a stored document holds something its file
// does not, deleted once that is saved or thrown away, offered after a crash.
//
// The window never waits for a copy: the keeper holds a snapshot of the tree (typing cannot change it), brings it
// up to date in short steps between the window's events, and hands it to a worker thread, which encrypts and
// writes it and gives it back for the next copy. After a few edits an update only reads the tree; the first one
// copies it, a few MiB a step. Nothing is done while nothing changed since the last copy. The snapshot goes when
// the document is locked or another one opened. Each keeper (each window) writes a copy of its own.
#pragma once

#include "model/uentrytreenode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QTimer;
class TDocumentSession;

class TRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    TRecoveryKeeper(TDocumentSession& session, int intervalSeconds, QObject* parent = nullptr);
    ~TRecoveryKeeper() override;

    // This keeper's own copy of the document at path.
    [[nodiscard]] QString CopyOf(const QString& path) const;
    // The copies of the document at path newer than the file, of any window, the newest first: ones to offer.
    [[nodiscard]] static QStringList CopiesToOffer(const QString& path);
    // The copy, read under the session's password. Throws what the read raised.
    [[nodiscard]] std::unique_ptr<TEntryTreeNode> ReadCopy(const QString& copy) const;
    // The user has not decided about copy: this session neither deletes it nor offers it again.
    void Hold(const QString& copy);
    // copy was restored into the document: it goes once the document is saved or its changes thrown away.
    void Restored(const QString& copy);
    // The user threw copy away.
    void Discard(const QString& copy);
    // Starts a copy now when one is due.
    void Tick();
    // Whether a copy is being taken or written.
    [[nodiscard]] bool IsWriting() const { return FJob != nullptr || FTaking; }
    // Whether the snapshot of a locked or closed document is still being freed (and wiped) on the worker.
    [[nodiscard]] bool IsLettingGo() const;

signals:
    // A copy started by Tick has ended, written or not.
    void Finished();
    // Copies cannot be written (a full or read-only state folder): said once, and again only after a copy
    // was written in between.
    void Failed(const QString& reason);

private:
    struct TJob;
    // One step of bringing the snapshot up to date; the last one hands it to the worker.
    void TakeStep();
    void Done(const std::shared_ptr<TJob>& job, const QString& error);
    // The document's copies (this keeper's and those restored) have done their job.
    void ForgetCopies(const QString& path);
    // Frees the snapshot, and lets the worker free the one it holds once written.
    void DropSnapshot();

    TDocumentSession& FSession;
    QTimer* FTimer;
    std::string FWindowId;
    std::shared_ptr<TJob> FJob;     // the copy being written; null: none
    std::uint64_t FCopiedChanges{}; // the session's change count in the copy on the disk
    bool FHaveCopy = false;         // whether that copy exists
    bool FFailing = false;          // the last copy failed and was reported
    bool FTaking = false;           // the snapshot is being brought up to date, a step at a time
    // The tree as of the last copy, between copies; null while the worker has it, or before the first copy.
    std::unique_ptr<TEntryTreeNode> FSnapshot;
    std::vector<std::size_t> FResume;      // where the next step goes on
    std::uint64_t FSnapshotGeneration = 0; // counts the snapshots dropped: a worker's older one is not taken back
    std::shared_ptr<std::atomic<int>> FLettingGo; // snapshots dropped and not yet freed
    std::set<QString> FHeld;                      // copies waiting for the user's decision
    std::set<QString> FRestored;                  // copies restored into the document
};
