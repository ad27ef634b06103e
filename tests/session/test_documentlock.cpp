// The lock file beside an open document: who holds it, when a lock left behind is taken over, and that it never
// follows a link or removes another window's lock.
#include "sessiontestsupport.h"

#include "session/udocumentlock.h"

#include <QFile>
#include <QProcess>
#include <QSysInfo>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Read(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
}

// An ASSERT in a void helper only returns from the helper; the calling test carries on.
void Write(const std::string& path, const std::string& text) {
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
}

// The id of a process that has ended and been reaped on this computer.
long long GonePid() {
    // The child exits at once and the parent reaps it with waitpid, so the returned id belongs to
    // no running process and no zombie.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// Expected lock texts are built from this host name, the same value the Host of a holder is
// compared with.
std::string Host() {
    return QSysInfo::machineHostName().toStdString();
}

} // namespace

class TDocumentLockTest : public TSessionTest {};

TEST_F(TDocumentLockTest, AcquireWritesAnOwnerOnlyLockBesideTheDocumentAndReleaseRemovesIt) {
    const std::string document = PathOf("notes.lockleaf").toStdString();
    const std::string lockPath = PathOf(".notes.lockleaf.lock").toStdString();
    EXPECT_EQ(TDocumentLock::LockPathFor(document), lockPath);
    // Before any lock file exists, HolderOf reports no holder.
    EXPECT_FALSE(TDocumentLock::HolderOf(document));
    {
        TDocumentLock lock;
        ASSERT_TRUE(lock.Acquire(document));
        struct stat info {};
        ASSERT_EQ(lstat(lockPath.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // Only the owner's read and write bits may be set.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
        // The lock text must start with the pid line and then the host line. Checking with rfind
        // at position 0 tests only this prefix and leaves the rest unchecked.
        EXPECT_EQ(Read(lockPath).rfind(std::to_string(getpid()) + "\n" + Host() + "\n", 0), 0u);
        const std::optional<TLockHolder> holder = TDocumentLock::HolderOf(document);
        ASSERT_TRUE(holder);
        EXPECT_EQ(holder->Pid, getpid());
        EXPECT_EQ(holder->Host, Host());

        // A second window of the same program finds it held and takes nothing.
        TDocumentLock second;
        // A second lock object in the same process is refused. Its Release must leave the first
        // holder's file in place, because it never took it.
        EXPECT_FALSE(second.Acquire(document));
        second.Release();
        EXPECT_TRUE(QFile::exists(QString::fromStdString(lockPath)));
    }
    EXPECT_FALSE(QFile::exists(QString::fromStdString(lockPath))) << "the lock goes with its holder";
}

// Which locks found beside a document count, and which are taken over.
TEST_F(TDocumentLockTest, LocksLeftByGoneProcessesAreTakenOverOthersAreKept) {
    // A row that Counts is reported by HolderOf, is left untouched and makes Acquire fail; any
    // other row is taken over with this process's pid. The parent pid stands for a live process on
    // this host. A reaped pid paired with another host's name still counts. The trailing "1" line
    // is extra text after the pid and host.
    const struct {
        const char* Name;
        std::string Text;
        bool Counts;
    } cases[] = {
        {"live process here", std::to_string(getppid()) + "\n" + Host() + "\n1\n", true},
        {"other computer", std::to_string(GonePid()) + "\nsomewhere-else\n1\n", true},
        {"gone process here", std::to_string(GonePid()) + "\n" + Host() + "\n1\n", false},
        {"empty", "", false},
        {"garbage", "not a lock", false},
        {"no host", "123", false},
    };
    const std::string document = PathOf("notes.lockleaf").toStdString();
    const std::string lockPath = TDocumentLock::LockPathFor(document);
    // One lock path is rewritten for each case and removed at its end, so no case sees another's
    // file.
    for (const auto& c : cases) {
        Write(lockPath, c.Text);
        EXPECT_EQ(TDocumentLock::HolderOf(document).has_value(), c.Counts) << c.Name;
        TDocumentLock lock;
        EXPECT_EQ(lock.Acquire(document), !c.Counts) << c.Name;
        if (c.Counts)
            EXPECT_EQ(Read(lockPath), c.Text) << c.Name << ": another's lock is left as it is";
        else
            EXPECT_EQ(Read(lockPath).rfind(std::to_string(getpid()) + "\n", 0), 0u) << c.Name;
        lock.Release();
        // After Release, a kept foreign lock is still there and a taken-over one is gone.
        EXPECT_EQ(QFile::exists(QString::fromStdString(lockPath)), c.Counts) << c.Name;
        QFile::remove(QString::fromStdString(lockPath));
    }
}

TEST_F(TDocumentLockTest, NeverFollowsALinkNorRemovesALockTakenOverSince) {
    const std::string document = PathOf("notes.lockleaf").toStdString();
    const std::string lockPath = TDocumentLock::LockPathFor(document);
    const std::string target = PathOf("elsewhere.txt").toStdString();
    Write(target, "keep me");
    // A symbolic link occupies the lock's name and points at a file outside the lock's path.
    ASSERT_EQ(symlink(target.c_str(), lockPath.c_str()), 0);
    {
        TDocumentLock lock;
        (void)lock.Acquire(document);
        EXPECT_EQ(Read(target), "keep me");
    }
    EXPECT_EQ(Read(target), "keep me");
    QFile::remove(QString::fromStdString(lockPath));

    TDocumentLock lock;
    ASSERT_TRUE(lock.Acquire(document));
    // After this lock is taken, its file is swapped for one naming the parent process. Release
    // must see that the file is no longer its own and leave it.
    const std::string theirs = std::to_string(getppid()) + "\n" + Host() + "\n9\n";
    QFile::remove(QString::fromStdString(lockPath));
    Write(lockPath, theirs);
    lock.Release();
    EXPECT_EQ(Read(lockPath), theirs);
}

// The keeper holds the lock of the session's document: opened, saved elsewhere, replaced by a new one.
TEST_F(TDocumentLockTest, KeeperFollowsTheSessionsDocument) {
    const QString first = PathOf("first.lockleaf");
    const QString second = PathOf("second.lockleaf");
    WriteDocumentFile(first, {"One"});
    const auto locked = [](const QString& document) {
        return QFile::exists(QString::fromStdString(TDocumentLock::LockPathFor(document.toStdString())));
    };
    {
        // The keeper watches the session and moves the lock whenever the session's file changes.
        TDocumentSession session(Texts());
        TDocumentLockKeeper keeper(session);
        OpenWith(session, first);
        EXPECT_TRUE(locked(first));
        EXPECT_TRUE(keeper.Holds(first));
        // Saving under a new name moves the lock from the first document to the second. A second
        // save to the same name keeps it.
        ASSERT_EQ(session.Save(second, false).Outcome, TSaveOutcome::Written);
        EXPECT_FALSE(locked(first));
        EXPECT_TRUE(locked(second));
        ASSERT_EQ(session.Save(second, false).Outcome, TSaveOutcome::Written);
        EXPECT_TRUE(locked(second));
        // New drops the lock. NewAt names a file, but no lock appears for it before a save writes
        // that file.
        session.New();
        EXPECT_FALSE(locked(second));
        session.NewAt(PathOf("later.lockleaf"));
        EXPECT_FALSE(locked(PathOf("later.lockleaf"))) << "nothing is made before the first save";
        // Reopening locks the first document again; leaving the scope must release it.
        OpenWith(session, first);
    }
    EXPECT_FALSE(locked(first)) << "the keeper lets go when it goes";
}
