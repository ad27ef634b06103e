/*
 * Writes attachment bytes into a private folder of this process and wipes them again. The first
 * Write makes the folder through MakeFolder. Each file is created anew, never over an existing
 * name; a name already present goes into a fresh numbered subfolder. Close overwrites every
 * regular file with zeros, removes everything and forgets the folder, and the destructor calls it.
 * On POSIX all work goes through the folder's descriptor FFolderFd with openat and O_NOFOLLOW; on
 * Windows FFolderFd only tells whether the folder exists (0) or not (-1).
 */
#include "session/uopenedattachments.h"

#include "core/usystemfailure.h"
#include "crypto/ulockleafcrypto.h"
#include "model/uattachment.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#endif

namespace {

// The thrown message reads what "path": reason, and the bare reason is passed on as well.
[[noreturn]] void Fail(const std::string& what, const std::string& path, const std::string& reason) {
    throw ESystemFailure(what + " \"" + path + "\": " + reason, reason);
}

// Two lowercase hex digits per byte, high half first: the byte 0xA3 gives "a3", so 8 bytes give 16
// characters.
std::string RandomHex(std::size_t bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : GenerateRandomBytes(bytes)) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

#ifndef _WIN32

// Turns UTF-8 text into the file system's own encoding for the POSIX calls below.
QByteArray Local(std::string_view text) {
    return QFile::encodeName(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

[[noreturn]] void FailErrno(const std::string& what, const std::string& path, int error) {
    Fail(what, path, std::strerror(error));
}

// The deepest a folder inside the private folder is followed while wiping; deeper ones are only unlinked (which
// fails for a folder that is not empty: it is left, never followed further).
constexpr int MaxWipeDepth = 16;

// Retries after short writes and after EINTR; returns 0, or the errno of the first failure.
int WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

// Overwrites the regular file name in dirFd with zeros, unless it has other names (hard links) outside.
void OverwriteWithZeros(int dirFd, const char* name) {
    // O_NOFOLLOW refuses a symbolic link, and O_NONBLOCK keeps the open from waiting on a named
    // pipe.
    const int fd = ::openat(dirFd, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat st {};
    // Only a regular file whose one name is this one is zeroed, in 64 KiB pieces: 150000 bytes go
    // as 65536, 65536 and 18928. A failed write stops early, and fdatasync pushes the zeros out
    // before the caller unlinks.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) {
        static const std::vector<char> zeros(64 * 1024, '\0');
        auto left = static_cast<std::uint64_t>(st.st_size);
        while (left > 0) {
            const std::size_t piece = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
            if (WriteAll(fd, zeros.data(), piece) != 0)
                break;
            left -= piece;
        }
        (void)::fdatasync(fd);
    }
    ::close(fd);
}

// Wipes and removes everything in the folder dirFd; symbolic links and other special files are only unlinked.
void WipeFolderContents(int dirFd, int depth) {
    // All names are read before any is removed, so the scan never runs over a folder it is
    // changing.
    std::vector<std::string> names;
    // fdopendir takes over the descriptor it is given and closedir closes it, so it gets a copy
    // and dirFd stays open for the unlinks.
    const int scanFd = ::dup(dirFd);
    if (scanFd < 0)
        return;
    DIR* dir = ::fdopendir(scanFd);
    if (dir == nullptr) {
        ::close(scanFd);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        struct stat st {};
        // AT_SYMLINK_NOFOLLOW describes a link itself, not its target, so a link reaches only the
        // plain unlink at the end.
        if (::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            // The private folder is depth 0; past MaxWipeDepth a folder is not entered, only
            // unlinked.
            if (depth < MaxWipeDepth) {
                const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (sub >= 0) {
                    WipeFolderContents(sub, depth + 1);
                    ::close(sub);
                }
            }
            (void)::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR);
            continue;
        }
        if (S_ISREG(st.st_mode))
            OverwriteWithZeros(dirFd, name.c_str());
        (void)::unlinkat(dirFd, name.c_str(), 0);
    }
}

#endif

} // namespace

TOpenedAttachments::~TOpenedAttachments() {
    Close();
}

#ifndef _WIN32

// The folder is runtime/kv-lockleaf-PID-<16 hex digits>. EEXIST gets up to 9 tries in all; any
// other error fails at once.
void TOpenedAttachments::MakeFolder() {
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        Fail("Cannot make a private folder for opened attachments", "$XDG_RUNTIME_DIR", "there is no runtime folder");
    const std::string prefix =
        runtime.toStdString() + "/kv-lockleaf-" + std::to_string(QCoreApplication::applicationPid()) + "-";
    // A name already taken (by chance, or planted by someone who guessed it) is never used: mkdir refuses it,
    // also when it is a symbolic link, and another random name is tried.
    for (int attempt = 0;; ++attempt) {
        const std::string folder = prefix + RandomHex(8);
        const QByteArray local = Local(folder);
        if (::mkdir(local.constData(), 0700) != 0) {
            if (errno == EEXIST && attempt < 8)
                continue;
            FailErrno("Cannot make the folder", folder, errno);
        }
        // The folder just made is removed again if it cannot be opened, so a failure leaves
        // nothing behind.
        const int fd = ::open(local.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            const int error = errno;
            (void)::rmdir(local.constData());
            FailErrno("Cannot open the folder", folder, error);
        }
        // Exactly owner-only, whatever the umask left of the mode.
        (void)::fchmod(fd, 0700);
        // The state changes only once the folder is made and open; subfolder numbering starts
        // again at 0.
        FFolder = folder;
        FFolderFd = fd;
        FSubfolders = 0;
        return;
    }
}

std::string TOpenedAttachments::Write(std::string_view name, std::string_view bytes) {
    if (!IsAttachmentName(name))
        Fail("Cannot write the attachment", std::string(name), "it is no attachment name");
    if (FFolderFd < 0)
        MakeFolder();
    const QByteArray localName = Local(name);
    std::string folder = FFolder;
    int dirFd = FFolderFd;
    // O_CREAT with O_EXCL never opens an existing name, so nothing is written through a file or
    // link already there.
    int fd = ::openat(dirFd, localName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    int subFd = -1;
    // Taken: a fresh subfolder of its own. A name taken there (a planted link) is skipped as well.
    for (int attempt = 0; fd < 0 && errno == EEXIST && attempt < 1000; ++attempt) {
        const std::string number = std::to_string(++FSubfolders);
        if (::mkdirat(FFolderFd, number.c_str(), 0700) != 0) {
            if (errno == EEXIST)
                continue;
            break;
        }
        // Only the latest subfolder's descriptor is kept open.
        if (subFd >= 0)
            ::close(subFd);
        subFd = ::openat(FFolderFd, number.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (subFd < 0)
            break;
        (void)::fchmod(subFd, 0700);
        folder = FFolder + "/" + number;
        dirFd = subFd;
        fd = ::openat(dirFd, localName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    }
    const std::string path = folder + "/" + std::string(name);
    if (fd < 0) {
        const int error = errno;
        if (subFd >= 0)
            ::close(subFd);
        FailErrno("Cannot write file", path, error);
    }
    (void)::fchmod(fd, 0600);
    // A failure in close counts only when the writes succeeded, so the first error is the one
    // reported.
    int error = WriteAll(fd, bytes.data(), bytes.size());
    if (::close(fd) != 0 && error == 0)
        error = errno;
    // A failed write leaves no partial file: it is zeroed, then unlinked.
    if (error != 0) {
        // What was written is wiped before the name goes.
        OverwriteWithZeros(dirFd, localName.constData());
        (void)::unlinkat(dirFd, localName.constData(), 0);
    }
    // subFd is closed after the cleanup above, which may have used it as dirFd.
    if (subFd >= 0)
        ::close(subFd);
    if (error != 0)
        FailErrno("Cannot write file", path, error);
    return path;
}

// Does nothing without a folder, so a second Close or the destructor after Close is harmless.
void TOpenedAttachments::Close() noexcept {
    if (FFolderFd < 0)
        return;
    WipeFolderContents(FFolderFd, 0);
    ::close(FFolderFd);
    FFolderFd = -1;
    // The name is removed only while it is still a folder (rmdir refuses a symbolic link put in its place).
    (void)::rmdir(Local(FFolder).constData());
    FFolder.clear();
    FSubfolders = 0;
}

#else

// Windows has no runtime folder of this kind; the user's temporary folder is private to the user there.
void TOpenedAttachments::MakeFolder() {
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    const QString folder = runtime + QStringLiteral("/kv-lockleaf-%1-%2")
                                         .arg(QCoreApplication::applicationPid())
                                         .arg(QString::fromStdString(RandomHex(8)));
    if (!QDir().mkdir(folder))
        Fail("Cannot make the folder", folder.toStdString(), "the system refused it");
    FFolder = folder.toStdString();
    // 0 here only marks the folder as made; no descriptor is kept on Windows.
    FFolderFd = 0;
    FSubfolders = 0;
}

std::string TOpenedAttachments::Write(std::string_view name, std::string_view bytes) {
    if (!IsAttachmentName(name))
        Fail("Cannot write the attachment", std::string(name), "it is no attachment name");
    if (FFolderFd < 0)
        MakeFolder();
    QString folder = QString::fromStdString(FFolder);
    const QString fileName = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    // Each taken name moves on to the next number; the result of mkdir is not checked, and a
    // folder that does not exist makes the open below fail.
    while (QFileInfo::exists(folder + QLatin1Char('/') + fileName)) {
        folder = QString::fromStdString(FFolder) + QLatin1Char('/') + QString::number(++FSubfolders);
        QDir().mkdir(folder);
    }
    const QString path = folder + QLatin1Char('/') + fileName;
    QFile file(path);
    // NewOnly refuses a file that exists; a short write removes what was written before failing.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        const std::string reason = file.errorString().toStdString();
        file.remove();
        Fail("Cannot write file", path.toStdString(), reason);
    }
    return path.toStdString();
}

void TOpenedAttachments::Close() noexcept {
    if (FFolderFd < 0)
        return;
    // Hidden and system files in every subfolder are zeroed too, each to its own size, before the
    // whole tree is removed.
    QDirIterator files(QString::fromStdString(FFolder), QDir::Files | QDir::Hidden | QDir::System,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadWrite)) {
            file.write(QByteArray(static_cast<qsizetype>(file.size()), '\0'));
            file.close();
        }
    }
    QDir(QString::fromStdString(FFolder)).removeRecursively();
    FFolder.clear();
    FFolderFd = -1;
    FSubfolders = 0;
}

#endif
