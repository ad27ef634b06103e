// Recovery copies of the open document: written on a timer while a stored document holds unsaved changes,
// deleted once the changes are saved or thrown away, offered after a crash.
#pragma once

#include "model/udatamodel.h"

#include <QObject>
#include <QString>

class QTimer;
class TDocumentSession;

class TRecoveryKeeper : public QObject {
    Q_OBJECT
public:
    TRecoveryKeeper(TDocumentSession& session, int intervalSeconds, QObject* parent = nullptr);

    // Whether a copy of the document at path is newer than the file: one to offer.
    [[nodiscard]] static bool HasNewerCopy(const QString& path);
    // The copy of the document at path, read under the session's password. Throws what the read raised.
    [[nodiscard]] std::unique_ptr<TEntryTreeNode> ReadCopy(const QString& path) const;
    // The user has not decided about the waiting copy: until another document is opened it is neither
    // replaced nor deleted.
    void Hold() { FHeld = true; }
    // The copy of path has done its job.
    void Forget(const QString& path);
    // Writes a copy now when one is due.
    void Tick();

private:
    void ForgetUnlessHeld(const QString& path, const QString& heldFor);

    TDocumentSession& FSession;
    QTimer* FTimer;
    TSHA256Digest FLastWritten{}; // of the tree last written as the copy
    bool FHeld = false;
};
