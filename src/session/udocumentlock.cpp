#include "session/udocumentlock.h"

#include "session/udocumentsession.h"

#include <QCoreApplication>
#include <QFile>
#include <QSysInfo>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A lock file is a few dozen bytes; anything longer is not one of ours.
constexpr std::size_t kMaxLockSize = 512;

std::string ThisHost() {
    return QSysInfo::machineHostName().toStdString();
}

// "PID\nHOST\nTOKEN\n"; nothing when the text is not such a lock.
std::optional<TLockHolder> ParseLock(std::string_view text) {
    const std::size_t pidEnd = text.find('\n');
    if (pidEnd == std::string_view::npos)
        return std::nullopt;
    TLockHolder holder;
    const auto [end, error] = std::from_chars(text.data(), text.data() + pidEnd, holder.Pid);
    if (error != std::errc() || end != text.data() + pidEnd || holder.Pid <= 0)
        return std::nullopt;
    const std::size_t hostEnd = text.find('\n', pidEnd + 1);
    if (hostEnd == std::string_view::npos)
        return std::nullopt;
    holder.Host = std::string(text.substr(pidEnd + 1, hostEnd - pidEnd - 1));
    return holder;
}

bool ProcessIsGone(long long pid) {
#ifdef _WIN32
    (void)pid;
    return false; // not asked here: the user decides
#else
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
#endif
}

// The lock file's text, never through a symbolic link; nothing when it cannot be read.
std::optional<std::string> ReadLock(const std::string& path) {
#ifdef _WIN32
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.read(kMaxLockSize).toStdString();
#else
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::nullopt;
    std::string text(kMaxLockSize, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    text.resize(got);
    return text;
#endif
}

// Makes the lock file with content, owner-only, only where nothing is yet: an existing file or link is never
// opened, followed or replaced. False when something is there or the file cannot be written whole.
bool CreateLock(const std::string& path, const std::string& content) {
#ifdef _WIN32
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content.data(), static_cast<qint64>(content.size())) != static_cast<qint64>(content.size()) ||
        !file.flush()) {
        file.close();
        file.remove();
        return false;
    }
    return true;
#else
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.data() + written, content.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<std::size_t>(n);
    }
    const bool closed = ::close(fd) == 0;
    if (written != content.size() || !closed) {
        ::unlink(path.c_str());
        return false;
    }
    return true;
#endif
}

void RemoveLock(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(path), ignored); // a link is removed, not what it names
}

// Whether the text is a lock that still counts: readable as one, and not left by a process gone from here.
bool Counts(const std::optional<std::string>& text) {
    if (!text)
        return false;
    const std::optional<TLockHolder> holder = ParseLock(*text);
    return holder && !(holder->Host == ThisHost() && ProcessIsGone(holder->Pid));
}

} // namespace

TDocumentLock::~TDocumentLock() {
    Release();
}

std::string TDocumentLock::LockPathFor(const std::string& document) {
    const std::filesystem::path path(document);
    return (path.parent_path() / ("." + path.filename().string() + ".lock")).string();
}

std::optional<TLockHolder> TDocumentLock::HolderOf(const std::string& document) {
    const std::optional<std::string> text = ReadLock(LockPathFor(document));
    if (!Counts(text))
        return std::nullopt;
    return ParseLock(*text);
}

bool TDocumentLock::Acquire(const std::string& document) {
    Release();
    static std::atomic<unsigned long long> made{0};
    const std::string path = LockPathFor(document);
    // The token tells this lock's file from another window's of the same process.
    const std::string content =
        std::to_string(QCoreApplication::applicationPid()) + "\n" + ThisHost() + "\n" + std::to_string(++made) + "\n";
    if (!CreateLock(path, content)) {
        std::error_code error;
        const bool present = std::filesystem::is_symlink(path, error) || std::filesystem::exists(path, error);
        // What is there is replaced only when it is no lock that counts; when two windows replace the same
        // stale lock at once, the exclusive create lets one of them win.
        if (!present || Counts(ReadLock(path)))
            return false;
        RemoveLock(path);
        if (!CreateLock(path, content))
            return false;
    }
    FLockPath = path;
    FContent = content;
    return true;
}

void TDocumentLock::Release() {
    if (FLockPath.empty())
        return;
    // Another window may have taken the document's lock over since (it found this one stale, say): its file
    // stays.
    if (ReadLock(FLockPath) == FContent)
        RemoveLock(FLockPath);
    FLockPath.clear();
    FContent.clear();
}

TDocumentLockKeeper::TDocumentLockKeeper(TDocumentSession& session, QObject* parent) : QObject(parent) {
    connect(&session, &TDocumentSession::Opened, this, &TDocumentLockKeeper::Follow);
    connect(&session, &TDocumentSession::Saved, this, [this](const QString& path) {
        if (!Holds(path))
            Follow(path);
    });
    connect(&session, &TDocumentSession::Switched, this, [this] { Follow({}); });
}

void TDocumentLockKeeper::Follow(const QString& document) {
    FLock.Release();
    FDocument = document;
    if (!document.isEmpty())
        (void)FLock.Acquire(document.toStdString());
}
