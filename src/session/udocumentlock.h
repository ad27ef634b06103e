// The mark beside an open document that says which process on which computer has it open, so that a second
// window about to open the same file can say so first. It is a file ".NAME.lock" in the document's folder,
// owner-only, holding the process id, the host name and a token of the lock that made it. It only informs:
// two windows that both open the document treat each other's saves as any other writer's.
#pragma once

#include <QObject>
#include <QString>

#include <optional>
#include <string>

class TDocumentSession;

// Who holds a document's lock.
struct TLockHolder {
    long long Pid = 0;
    std::string Host;
};

class TDocumentLock {
public:
    TDocumentLock() = default;
    ~TDocumentLock();
    TDocumentLock(const TDocumentLock&) = delete;
    TDocumentLock& operator=(const TDocumentLock&) = delete;

    // The lock file that belongs beside document.
    [[nodiscard]] static std::string LockPathFor(const std::string& document);
    // Who has document open now, if anyone. A lock whose process is gone from this computer, or that cannot be
    // read as one, counts as none. A lock of another computer counts: whether its process lives is not known
    // here.
    [[nodiscard]] static std::optional<TLockHolder> HolderOf(const std::string& document);

    // Lets go of the lock held, then takes document's, replacing a lock that counts as none. False when
    // another holder has it or the file cannot be made (a folder that cannot be written); the document is
    // then open without a lock of this one.
    bool Acquire(const std::string& document);
    // Removes the lock file, if it is still the one this lock made.
    void Release();
    [[nodiscard]] bool Held() const { return !FLockPath.empty(); }

private:
    std::string FLockPath;
    std::string FContent; // what this lock wrote: only that is ever removed
};

// Holds the lock of the session's document while it has a file: taken when a document is opened or saved
// under a new name, let go when another document takes its place and when the keeper goes (the window closes).
class TDocumentLockKeeper : public QObject {
    Q_OBJECT
public:
    explicit TDocumentLockKeeper(TDocumentSession& session, QObject* parent = nullptr);
    [[nodiscard]] bool Holds(const QString& document) const { return FLock.Held() && FDocument == document; }

private:
    void Follow(const QString& document);
    TDocumentLock FLock;
    QString FDocument;
};
