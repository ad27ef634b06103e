#include "core/ufileio.h"

#include "core/usystemfailure.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {
QString toQ(const std::string& s) {
    return QString::fromStdString(s);
}

[[noreturn]] void Fail(const char* what, const std::string& fileName, const std::string& reason) {
    throw ESystemFailure(std::string(what) + " \"" + fileName + "\": " + reason, reason);
}

// Reads from read(buffer, max) until it gives 0, into a string that grows only once a small read has shown
// there is more: a document is tens of megabytes, and a copy costs as much as the read. sizeGuess is only a
// first guess, since some files report none and others grow while they are read.
template <typename TRead> std::string ReadUpTo(std::size_t sizeGuess, std::size_t limit, TRead read, bool& more) {
    std::string data(std::min(sizeGuess, limit), '\0');
    std::size_t filled = 0;
    char probe[4096];
    more = false;
    for (;;) {
        const bool full = filled == data.size();
        if (full && filled == limit) {
            more = read(probe, 1) > 0;
            break;
        }
        const std::size_t room = full ? std::min(sizeof probe, limit - filled) : data.size() - filled;
        const long long got = read(full ? probe : data.data() + filled, room);
        if (got == 0)
            break;
        if (full) {
            data.resize(std::min(limit, filled + std::max(filled, sizeof probe)));
            std::memcpy(data.data() + filled, probe, static_cast<std::size_t>(got));
        }
        filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
    return data;
}

#ifndef _WIN32

[[noreturn]] void FailWithErrno(const char* what, const std::string& fileName, int error) {
    Fail(what, fileName, std::strerror(error));
}

QByteArray LocalName(const std::string& fileName) {
    return QFile::encodeName(toQ(fileName));
}

// Closes the descriptor it holds unless it was closed on purpose (to see the result of close).
class TDescriptor {
public:
    explicit TDescriptor(int fd) : Fd(fd) {}
    ~TDescriptor() {
        if (Fd >= 0)
            ::close(Fd);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Close() {
        const int result = ::close(Fd);
        Fd = -1;
        return result;
    }
    int Fd;
};

std::string ReadDescriptor(const std::string& fileName, std::size_t maxBytes, bool refuseMore) {
    const int fd = ::open(LocalName(fileName).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        FailWithErrno("Cannot open file", fileName, errno);
    TDescriptor file(fd);
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        FailWithErrno("Cannot read file", fileName, errno);
    if (S_ISDIR(info.st_mode))
        FailWithErrno("Cannot read file", fileName, EISDIR);
    // A regular file ends; a device or a pipe may not.
    const bool regular = S_ISREG(info.st_mode);
    const std::size_t limit = regular ? maxBytes : std::min(maxBytes, MaxStreamBytes);
    const auto read = [&](char* buffer, std::size_t size) -> long long {
        for (;;) {
            const ssize_t got = ::read(fd, buffer, size);
            if (got >= 0)
                return got;
            if (errno != EINTR)
                FailWithErrno("Cannot read file", fileName, errno);
        }
    };
    bool more = false;
    std::string data = ReadUpTo(regular ? static_cast<std::size_t>(info.st_size) : 0, limit, read, more);
    if (more && refuseMore)
        Fail("Cannot read file", fileName,
             "it is a device or stream giving more than " + std::to_string(MaxStreamBytes >> 20) + " MiB");
    return data;
}

long long SystemWrite(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}

std::atomic<TFileWriter> fileWriter{&SystemWrite};

// Every byte of data into fd: a short write is continued, and the error that ends it is returned (0: none).
int WriteAll(int fd, const char* data, std::size_t size) {
    const TFileWriter write = fileWriter.load();
    std::size_t done = 0;
    while (done < size) {
        const long long put = write(fd, data + done, size - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return put < 0 ? errno : EIO;
        done += static_cast<std::size_t>(put);
    }
    return 0;
}

// The file an existing path names, through every symbolic link.
std::string ResolvedPath(const std::string& fileName) {
    char* resolved = ::realpath(LocalName(fileName).constData(), nullptr);
    if (!resolved)
        FailWithErrno("Cannot write file", fileName, errno);
    const std::string path = QFile::decodeName(resolved).toStdString();
    std::free(resolved);
    return path;
}

// Where a path that does not exist yet is to be created: a dangling symbolic link names the file it is
// meant to point to.
std::string PathToCreate(const std::string& fileName) {
    std::string path = fileName;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info {};
        if (::lstat(LocalName(path).constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        char target[4096];
        const ssize_t length = ::readlink(LocalName(path).constData(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target)
            FailWithErrno("Cannot write file", fileName, length < 0 ? errno : ENAMETOOLONG);
        const std::string link = QFile::decodeName(QByteArray(target, static_cast<int>(length))).toStdString();
        const std::size_t slash = path.rfind('/');
        path = (link.front() == '/' || slash == std::string::npos) ? link : path.substr(0, slash + 1) + link;
    }
    FailWithErrno("Cannot write file", fileName, ELOOP);
}

// A device, a pipe or a terminal is written like cp writes it: opened and written in place.
void WriteInPlace(const std::string& fileName, const std::string& data) {
    const int fd = ::open(LocalName(fileName).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        FailWithErrno("Cannot write file", fileName, errno);
    TDescriptor file(fd);
    if (const int error = WriteAll(fd, data.data(), data.size()))
        FailWithErrno("Cannot write file", fileName, error);
    if (file.Close() != 0)
        FailWithErrno("Cannot write file", fileName, errno);
}

// The temporary file beside target, created new with the given permissions (the umask applies).
int CreateTemporary(const std::string& target, mode_t permissions, std::string& temporary) {
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    // Shortened so that the added dot and suffix still fit the longest name a folder takes.
    const std::string name = (slash == std::string::npos ? target : target.substr(slash + 1)).substr(0, 200);
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + '.' + name + '.' + std::to_string(QRandomGenerator::global()->generate64()) + ".tmp";
        const int fd =
            ::open(LocalName(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, permissions);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Gives the new file the owner, group and permissions of the one it replaces. Taking the owner needs
// privileges a user normally lacks; the group still succeeds for a group the user is in.
void TakeOwnership(int fd, const struct stat& old) {
    if (::fchown(fd, old.st_uid, old.st_gid) != 0)
        (void)!::fchown(fd, static_cast<uid_t>(-1), old.st_gid);
}

void ReplaceRegularFile(const std::string& fileName, const std::string& target, const struct stat* old,
                        const std::string& data, TFileMode mode) {
    // Replacing a read-only file must fail like any other write, though the rename itself would be allowed.
    if (old && ::access(LocalName(target).constData(), W_OK) != 0)
        FailWithErrno("Cannot write file", fileName, errno);
    std::string temporary;
    const int fd = CreateTemporary(target, mode == TFileMode::OwnerOnly && !old ? 0600 : 0666, temporary);
    if (fd < 0)
        FailWithErrno("Cannot create file", fileName, errno);
    TDescriptor file(fd);
    int error = 0;
    if (old) {
        TakeOwnership(fd, *old);
        // After the owner: a change of owner clears the set-id bits.
        if (::fchmod(fd, old->st_mode & 07777) != 0)
            error = errno;
    }
    if (!error)
        error = WriteAll(fd, data.data(), data.size());
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (file.Close() != 0 && !error)
        error = errno;
    if (!error && ::rename(LocalName(temporary).constData(), LocalName(target).constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(LocalName(temporary).constData());
        FailWithErrno("Cannot write file", fileName, error);
    }
    // Make the rename itself durable. The new file is complete and in place by now, so a folder that
    // cannot be synced (some file systems refuse) is no reason to report a failed save.
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    const int folderFd = ::open(LocalName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderFd >= 0) {
        (void)::fsync(folderFd);
        ::close(folderFd);
    }
}

#endif
} // namespace

void ReadFileInPieces(const std::string& fileName, std::size_t pieceSize,
                      const std::function<bool(std::string_view piece, std::uint64_t fileSize)>& take) {
    QFile file(toQ(fileName));
    // Unbuffered: each piece is read straight into the one buffer here.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        Fail("Cannot open file", fileName, file.errorString().toStdString());
    const auto fileSize = static_cast<std::uint64_t>(std::max<qint64>(file.size(), 0));
    const auto piece = std::make_unique_for_overwrite<char[]>(pieceSize);
    // The pieces may be a file the user attaches, note text itself: wiped before the buffer goes back to the heap.
    struct TWipeOnReturn {
        char* Data;
        std::size_t Size;
        ~TWipeOnReturn() {
            volatile char* byte = Data;
            for (std::size_t i = 0; i < Size; ++i)
                byte[i] = 0;
        }
    } const wipe{piece.get(), pieceSize};
    // A device or a pipe may never end: it is read up to the bound of every other reader.
    const bool stream = file.isSequential() || !QFileInfo(file).isFile();
    std::size_t total = 0;
    for (;;) {
        const qint64 got = file.read(piece.get(), static_cast<qint64>(pieceSize));
        if (got < 0)
            Fail("Cannot read file", fileName, file.errorString().toStdString());
        total += static_cast<std::size_t>(got);
        if (stream && total > MaxStreamBytes)
            Fail("Cannot read file", fileName,
                 "it is a device or stream giving more than " + std::to_string(MaxStreamBytes >> 20) + " MiB");
        if (got == 0 || !take(std::string_view(piece.get(), static_cast<std::size_t>(got)), fileSize))
            return;
    }
}

#ifndef _WIN32

TFileWriter SetFileWriter(TFileWriter writer) {
    return fileWriter.exchange(writer ? writer : &SystemWrite);
}

std::string ReadWholeFile(const std::string& fileName) {
    return ReadDescriptor(fileName, std::string().max_size(), true);
}

std::string ReadFileStart(const std::string& fileName, std::size_t maxBytes) {
    return ReadDescriptor(fileName, maxBytes, false);
}

void WriteFileAtomic(const std::string& fileName, const std::string& data, TFileMode mode) {
    struct stat old {};
    if (::stat(LocalName(fileName).constData(), &old) != 0) {
        if (errno != ENOENT)
            FailWithErrno("Cannot write file", fileName, errno);
        ReplaceRegularFile(fileName, PathToCreate(fileName), nullptr, data, mode);
    } else if (S_ISDIR(old.st_mode)) {
        FailWithErrno("Cannot write file", fileName, EISDIR);
    } else if (!S_ISREG(old.st_mode)) {
        // Opened by the name given: /dev/stdout and its kind lead to a descriptor, not to a path.
        WriteInPlace(fileName, data);
    } else {
        ReplaceRegularFile(fileName, ResolvedPath(fileName), &old, data, mode);
    }
}

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    const QByteArray source = LocalName(from);
    const QByteArray target = LocalName(to);
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only a file system (or a kernel) that does not know the flag sends us on to the hard link.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP && errno != EOPNOTSUPP)
        return errno;
#endif
    // link(2) refuses a taken name just as the rename above does; the file has both names for a moment.
    if (::linkat(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), 0) != 0)
        return errno;
    if (::unlink(source.constData()) != 0) {
        const int error = errno;
        ::unlink(target.constData());
        return error;
    }
    return 0;
}

void CopyToNewFile(const std::string& source, const std::string& fileName) {
    const QByteArray name = LocalName(fileName);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        FailWithErrno("Cannot create file", fileName, errno);
    TDescriptor file(fd);
    int error = 0;
    try {
        ReadFileInPieces(source, kFilePieceBytes, [&](std::string_view piece, std::uint64_t) {
            error = WriteAll(fd, piece.data(), piece.size());
            return error == 0;
        });
    } catch (...) {
        ::unlink(name.constData());
        throw;
    }
    if (!error && ::fsync(fd) != 0)
        error = errno;
    if (file.Close() != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(name.constData());
        FailWithErrno("Cannot write file", fileName, error);
    }
}

void WriteNewFile(const std::string& fileName, std::string_view data) {
    const QByteArray name = LocalName(fileName);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        FailWithErrno("Cannot create file", fileName, errno);
    TDescriptor file(fd);
    int error = WriteAll(fd, data.data(), data.size());
    if (file.Close() != 0 && !error)
        error = errno;
    if (error) {
        ::unlink(name.constData());
        FailWithErrno("Cannot write file", fileName, error);
    }
}

#else

int RenameWithoutReplacing(const std::string& from, const std::string& to) {
    // QFile::rename never replaces an existing file.
    if (QFileInfo::exists(toQ(to)) || QFileInfo(toQ(to)).isSymLink())
        return EEXIST;
    return QFile::rename(toQ(from), toQ(to)) ? 0 : EIO;
}

void CopyToNewFile(const std::string& source, const std::string& fileName) {
    QFile file(toQ(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        Fail("Cannot create file", fileName, file.errorString().toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    bool written = true;
    try {
        ReadFileInPieces(source, kFilePieceBytes, [&](std::string_view piece, std::uint64_t) {
            written = file.write(piece.data(), static_cast<qint64>(piece.size())) == static_cast<qint64>(piece.size());
            return written;
        });
    } catch (...) {
        file.remove();
        throw;
    }
    if (!written || !file.flush()) {
        const std::string reason = file.errorString().toStdString();
        file.remove();
        Fail("Cannot write file", fileName, reason);
    }
}

void WriteNewFile(const std::string& fileName, std::string_view data) {
    QFile file(toQ(fileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        Fail("Cannot create file", fileName, file.errorString().toStdString());
    if (file.write(data.data(), static_cast<qint64>(data.size())) != static_cast<qint64>(data.size()) ||
        !file.flush()) {
        const std::string reason = file.errorString().toStdString();
        file.remove();
        Fail("Cannot write file", fileName, reason);
    }
}

namespace {
std::string ReadWithQFile(const std::string& fileName, std::size_t maxBytes, bool refuseMore) {
    QFile file(toQ(fileName));
    if (!file.open(QIODevice::ReadOnly))
        Fail("Cannot open file", fileName, file.errorString().toStdString());
    const std::size_t limit = file.isSequential() ? std::min(maxBytes, MaxStreamBytes) : maxBytes;
    const auto read = [&](char* buffer, std::size_t size) -> long long {
        const qint64 got = file.read(buffer, static_cast<qint64>(size));
        if (got < 0)
            Fail("Cannot read file", fileName, file.errorString().toStdString());
        return got;
    };
    bool more = false;
    std::string data = ReadUpTo(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)), limit, read, more);
    if (more && refuseMore)
        Fail("Cannot read file", fileName, "it is a device or stream giving too much");
    return data;
}
} // namespace

std::string ReadWholeFile(const std::string& fileName) {
    return ReadWithQFile(fileName, std::string().max_size(), true);
}

std::string ReadFileStart(const std::string& fileName, std::size_t maxBytes) {
    return ReadWithQFile(fileName, maxBytes, false);
}

void WriteFileAtomic(const std::string& fileName, const std::string& data, TFileMode mode) {
    const bool existed = QFileInfo::exists(toQ(fileName));
    if (existed && !QFileInfo(toQ(fileName)).isWritable())
        Fail("Cannot write file", fileName, "permission denied");
    QSaveFile file(toQ(fileName));
    if (!file.open(QIODevice::WriteOnly))
        Fail("Cannot create file", fileName, file.errorString().toStdString());
    if (!existed && mode == TFileMode::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const auto size = static_cast<qint64>(data.size());
    // commit() does not report a failed final flush, so the flush is checked here first.
    if (file.write(data.data(), size) != size || !file.flush()) {
        const std::string reason = file.errorString().toStdString();
        file.cancelWriting();
        Fail("Cannot write file", fileName, reason);
    }
    if (!file.commit())
        Fail("Cannot write file", fileName, file.errorString().toStdString());
}

#endif
