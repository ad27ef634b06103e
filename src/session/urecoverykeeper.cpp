#include "session/urecoverykeeper.h"

#include "model/uentrytreecopy.h"
#include "model/urecovery.h"
#include "session/udocumentsession.h"

#include <QThreadPool>
#include <QTimer>

#include <exception>
#include <mutex>
#include <utility>

namespace {
// Copies are written on a thread of their own: Qt's painting hands pieces of large fills to the global pool and
// waits for them, so a copy of a large notebook written there would make the window wait for it.
QThreadPool& RecoveryThreads() {
    static QThreadPool pool;
    return pool;
}

// How much text one step of bringing the snapshot up to date may copy: a few milliseconds of the window's time.
constexpr std::size_t kSnapshotStepBytes = 4u << 20;
} // namespace

// One copy on its way to the disk. The worker owns the clone and the password; the keeper and the worker share
// the rest.
struct TRecoveryKeeper::TJob {
    std::string CopyPath;
    std::uint64_t Changes = 0; // the session's change count the clone was taken at
    std::uint64_t Generation = 0;
    std::unique_ptr<TEntryTreeNode> Tree; // the snapshot; given back to the keeper once written
    TSecretString Password;
    std::mutex Lock;
    TRecoveryKeeper* Owner = nullptr; // null once the keeper is gone
    bool Forgotten = false;           // the copy's job ended (a save, a discard) before it was written
    bool DropTree = false;            // the snapshot is not wanted back (a lock, another document)
};

TRecoveryKeeper::TRecoveryKeeper(TDocumentSession& session, int intervalSeconds, QObject* parent)
    : QObject(parent), FSession(session), FTimer(new QTimer(this)), FWindowId(NewRecoveryWindowId()),
      FLettingGo(std::make_shared<std::atomic<int>>(0)) {
    FTimer->setInterval(intervalSeconds * 1000);
    connect(FTimer, &QTimer::timeout, this, &TRecoveryKeeper::Tick);
    FTimer->start();
    connect(&session, &TDocumentSession::Sealed, this, &TRecoveryKeeper::DropSnapshot);
    connect(&session, &TDocumentSession::Switched, this, [this] {
        DropSnapshot();
        FHeld.clear();
        FRestored.clear();
        FHaveCopy = false;
    });
    connect(&session, &TDocumentSession::Saved, this, [this](const QString& path, const QString& previous) {
        ForgetCopies(previous);
        ForgetCopies(path);
    });
    connect(&session, &TDocumentSession::Discarded, this, &TRecoveryKeeper::ForgetCopies);
}

TRecoveryKeeper::~TRecoveryKeeper() {
    // A copy still being written stays on the disk, as it would after a crash; its end is reported to nobody.
    if (FJob != nullptr) {
        const std::lock_guard lock(FJob->Lock);
        FJob->Owner = nullptr;
    }
}

QString TRecoveryKeeper::CopyOf(const QString& path) const {
    return QString::fromStdString(RecoveryFileFor(path.toStdString(), FWindowId));
}

QStringList TRecoveryKeeper::CopiesToOffer(const QString& path) {
    QStringList copies;
    for (const std::string& copy : NewerRecoveryCopiesOf(path.toStdString()))
        copies.append(QString::fromStdString(copy));
    return copies;
}

std::unique_ptr<TEntryTreeNode> TRecoveryKeeper::ReadCopy(const QString& copy) const {
    TDataModel recovered{FSession.Model().Texts()};
    recovered.SetPassword(FSession.Model().Password().View());
    ReadRecoveryCopy(copy.toStdString(), recovered);
    return recovered.TakeRoot();
}

void TRecoveryKeeper::Hold(const QString& copy) {
    FHeld.insert(copy);
}

void TRecoveryKeeper::Restored(const QString& copy) {
    FRestored.insert(copy);
}

void TRecoveryKeeper::Discard(const QString& copy) {
    FHeld.erase(copy);
    DeleteRecoveryCopy(copy.toStdString());
}

void TRecoveryKeeper::ForgetCopies(const QString& path) {
    if (path.isEmpty())
        return;
    const QString own = CopyOf(path);
    if (FJob != nullptr && FJob->CopyPath == own.toStdString()) {
        // The worker deletes what it writes after this.
        const std::lock_guard lock(FJob->Lock);
        FJob->Forgotten = true;
    }
    DeleteRecoveryCopy(own.toStdString());
    FHaveCopy = false;
    for (const QString& copy : FRestored)
        if (FHeld.count(copy) == 0)
            DeleteRecoveryCopy(copy.toStdString());
    FRestored.clear();
}

bool TRecoveryKeeper::IsLettingGo() const {
    return FLettingGo->load() > 0;
}

void TRecoveryKeeper::DropSnapshot() {
    ++FSnapshotGeneration;
    FTaking = false;
    FResume.clear();
    if (FSnapshot != nullptr) {
        // Wiping and freeing the copy of a large tree takes as long as copying it: not on the window's thread.
        FLettingGo->fetch_add(1);
        RecoveryThreads().start(
            [tree = std::shared_ptr<TEntryTreeNode>(std::move(FSnapshot)), count = FLettingGo]() mutable {
                tree.reset();
                count->fetch_sub(1);
            });
    }
    if (FJob != nullptr) {
        const std::lock_guard lock(FJob->Lock);
        FJob->DropTree = true;
    }
}

void TRecoveryKeeper::Tick() {
    if (!FTaking)
        TakeStep();
}

void TRecoveryKeeper::TakeStep() {
    const bool stepping = std::exchange(FTaking, false);
    // Without a file there is nothing to map the copy back to, without a password nothing to encrypt with; a
    // command in progress may be asking about this very document.
    if (!FSession.HasUnwrittenVersion() || FSession.FileName().isEmpty() || !FSession.HasPassword() ||
        FSession.IsSealed() || FSession.IsBusy() || FJob != nullptr) {
        if (stepping)
            emit Finished();
        return;
    }
    if (FHaveCopy && FCopiedChanges == FSession.ChangeCount()) {
        if (stepping)
            emit Finished();
        return;
    }
    if (FSnapshot == nullptr)
        FSnapshot = std::make_unique<TEntryTreeNode>(std::string());
    if (!UpdateSubtreeCopy(*FSnapshot, *FSession.Model().RootNode(), kSnapshotStepBytes, FResume)) {
        // The window takes its events; the next step checks again what this one did.
        FTaking = true;
        QTimer::singleShot(0, this, [this, generation = FSnapshotGeneration] {
            if (FTaking && generation == FSnapshotGeneration)
                TakeStep();
        });
        return;
    }
    auto job = std::make_shared<TJob>();
    job->CopyPath = CopyOf(FSession.FileName()).toStdString();
    job->Changes = FSession.ChangeCount();
    job->Generation = FSnapshotGeneration;
    job->Tree = std::move(FSnapshot);
    job->Password.Assign(FSession.Model().Password().View());
    job->Owner = this;
    FJob = job;
    RecoveryThreads().start([job] {
        QString error;
        try {
            WriteRecoveryCopy(job->CopyPath, *job->Tree, job->Password);
        } catch (const std::exception& failure) {
            error = QString::fromStdString(failure.what());
        }
        // Freed entries wipe their texts; the password wipes itself with the job.
        const std::lock_guard lock(job->Lock);
        if (job->DropTree || job->Owner == nullptr)
            job->Tree.reset();
        if (job->Forgotten)
            DeleteRecoveryCopy(job->CopyPath);
        // Posted to the keeper's thread; a keeper deleted before it arrives takes the posted call with it.
        if (job->Owner != nullptr)
            QMetaObject::invokeMethod(
                job->Owner, [owner = job->Owner, job, error] { owner->Done(job, error); }, Qt::QueuedConnection);
    });
}

void TRecoveryKeeper::Done(const std::shared_ptr<TJob>& job, const QString& error) {
    if (job != FJob)
        return;
    FJob.reset();
    if (job->Generation == FSnapshotGeneration && !FSession.IsSealed())
        FSnapshot = std::move(job->Tree);
    if (error.isEmpty()) {
        if (!job->Forgotten) {
            FCopiedChanges = job->Changes;
            FHaveCopy = true;
        }
        FFailing = false;
    } else if (!FFailing) {
        FFailing = true;
        emit Failed(error);
    }
    emit Finished();
}
