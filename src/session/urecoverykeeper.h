// Recovery copies of the open document: written on a timer while a stored document holds something its file
// does not, deleted once that is saved or thrown away, offered after a crash.
//
// The window never waits for a copy: the tree is cloned in one short step (typing cannot change a clone), and the
// clone is encrypted and written on a worker thread, one copy at a time. Nothing is done while nothing changed
// since the last copy. Each keeper (each window) writes a copy of its own.
#pragma once

#include "model/uentrytreenode.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <set>
#include <string>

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
    // Whether a copy is being written on the worker.
    [[nodiscard]] bool IsWriting() const { return FJob != nullptr; }

signals:
    // A copy started by Tick has ended, written or not.
    void Finished();
    // Copies cannot be written (a full or read-only state folder): said once, and again only after a copy
    // was written in between.
    void Failed(const QString& reason);

private:
    struct TJob;
    void Done(const std::shared_ptr<TJob>& job, const QString& error);
    // The document's copies (this keeper's and those restored) have done their job.
    void ForgetCopies(const QString& path);

    TDocumentSession& FSession;
    QTimer* FTimer;
    std::string FWindowId;
    std::shared_ptr<TJob> FJob;     // the copy being written; null: none
    std::uint64_t FCopiedChanges{}; // the session's change count in the copy on the disk
    bool FHaveCopy = false;         // whether that copy exists
    bool FFailing = false;          // the last copy failed and was reported
    std::set<QString> FHeld;        // copies waiting for the user's decision
    std::set<QString> FRestored;    // copies restored into the document
};
