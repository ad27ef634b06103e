#include "session/udiskwatch.h"

#include "session/udocumentsession.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QTimer>

namespace {

// Long enough for a sync tool's write, rename and touch to arrive as one change.
constexpr int WatchDelayMs = 300;
// How often a held-back look asks again whether the modal window has gone.
constexpr int RetryMs = 250;

} // namespace

TDiskWatch::TDiskWatch(TDocumentSession& session, std::function<bool()> holdBack, QObject* parent)
    : QObject(parent), FSession(session), FHoldBack(std::move(holdBack)), FWatcher(new QFileSystemWatcher(this)),
      FDelay(new QTimer(this)), FRetry(new QTimer(this)) {
    FDelay->setSingleShot(true);
    FDelay->setInterval(WatchDelayMs);
    FRetry->setSingleShot(true);
    FRetry->setInterval(RetryMs);
    connect(FWatcher, &QFileSystemWatcher::fileChanged, FDelay, qOverload<>(&QTimer::start));
    connect(FWatcher, &QFileSystemWatcher::directoryChanged, FDelay, qOverload<>(&QTimer::start));
    connect(FDelay, &QTimer::timeout, this, &TDiskWatch::Settled);
    connect(FRetry, &QTimer::timeout, this, &TDiskWatch::Settled);
    connect(&session, &TDocumentSession::StateChanged, this, &TDiskWatch::Follow);
    connect(&session, &TDocumentSession::Idle, this, [this] {
        if (FPending)
            FRetry->start(0);
    });
    Follow();
}

void TDiskWatch::Follow() {
    const QString& file = FSession.FileName();
    if (FWatchedFile != file) {
        if (!FWatcher->files().isEmpty())
            FWatcher->removePaths(FWatcher->files());
        if (!FWatcher->directories().isEmpty())
            FWatcher->removePaths(FWatcher->directories());
        FWatchedFile = file;
        if (!file.isEmpty())
            FWatcher->addPath(QFileInfo(file).absolutePath());
    }
    // A file replaced by a rename is a new file: the watch on the old one has ended with it.
    if (!file.isEmpty() && !FWatcher->files().contains(file) && QFileInfo::exists(file))
        FWatcher->addPath(file);
}

bool TDiskWatch::MayLookNow() {
    if (!FSession.IsBusy() && !(FHoldBack && FHoldBack())) {
        FPending = false;
        return true;
    }
    FPending = true;
    // A busy session says when it is idle again; a modal window is asked after again.
    if (!FSession.IsBusy())
        FRetry->start();
    return false;
}

void TDiskWatch::Settled() {
    Follow();
    if (MayLookNow())
        emit Look();
}
