#include "session/urecoverykeeper.h"

#include "model/urecovery.h"
#include "session/udocumentsession.h"

#include <QTimer>

#include <exception>

TRecoveryKeeper::TRecoveryKeeper(TDocumentSession& session, int intervalSeconds, QObject* parent)
    : QObject(parent), FSession(session), FTimer(new QTimer(this)) {
    FTimer->setInterval(intervalSeconds * 1000);
    connect(FTimer, &QTimer::timeout, this, &TRecoveryKeeper::Tick);
    FTimer->start();
    connect(&session, &TDocumentSession::Switched, this, [this] { FHeld = false; });
    connect(&session, &TDocumentSession::Saved, this, [this](const QString& path, const QString& previous) {
        ForgetUnlessHeld(previous, previous);
        ForgetUnlessHeld(path, previous);
    });
    connect(&session, &TDocumentSession::Discarded, this,
            [this](const QString& path) { ForgetUnlessHeld(path, FSession.FileName()); });
}

bool TRecoveryKeeper::HasNewerCopy(const QString& path) {
    return HasNewerRecoveryCopy(path.toStdString());
}

std::unique_ptr<TEntryTreeNode> TRecoveryKeeper::ReadCopy(const QString& path) const {
    TDataModel recovered{FSession.Model().Texts()};
    recovered.SetPassword(FSession.Model().Password().View());
    ReadRecoveryCopy(path.toStdString(), recovered);
    return recovered.TakeRoot();
}

void TRecoveryKeeper::Forget(const QString& path) {
    ForgetUnlessHeld(path, FSession.FileName());
}

void TRecoveryKeeper::ForgetUnlessHeld(const QString& path, const QString& heldFor) {
    if (path.isEmpty() || (FHeld && path == heldFor))
        return;
    DeleteRecoveryCopy(path.toStdString());
    FLastWritten = {};
}

void TRecoveryKeeper::Tick() {
    // Without a file there is nothing to map the copy back to, without a password nothing to encrypt with; a
    // command in progress may be asking about this very document.
    if (!FSession.IsModified() || FSession.FileName().isEmpty() || !FSession.HasPassword() || FHeld ||
        FSession.IsSealed() || FSession.IsBusy())
        return;
    try {
        (void)WriteRecoveryCopy(FSession.FileName().toStdString(), FSession.Model(), FLastWritten);
    } catch (const std::exception&) {
        // A full or read-only state folder must not interrupt typing; the next tick tries again.
    }
}
