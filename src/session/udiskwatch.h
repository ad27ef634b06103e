// Watches the open document's file for another program's writes. A burst of file events is let settle, and
// no look is taken while the session is busy with a command or a modal window is open (holdBack): the look
// waits until that has ended, so that nothing replaces the tree under a question or a search in progress.
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QFileSystemWatcher;
class QTimer;
class TDocumentSession;

class TDiskWatch : public QObject {
    Q_OBJECT
public:
    TDiskWatch(TDocumentSession& session, std::function<bool()> holdBack, QObject* parent = nullptr);

    // Points the watcher at the document's file and its folder (sync tools replace files by renaming).
    void Follow();
    // Whether a look may be taken now; when not, one is taken as soon as it may.
    [[nodiscard]] bool MayLookNow();

signals:
    // The file may have changed: time to look at it.
    void Look();

private:
    void Settled();

    TDocumentSession& FSession;
    std::function<bool()> FHoldBack;
    QFileSystemWatcher* FWatcher;
    QTimer* FDelay; // lets a burst of file events settle
    QTimer* FRetry; // looks again while a modal window holds the look back
    QString FWatchedFile;
    bool FPending = false;
};
