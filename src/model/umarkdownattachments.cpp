/*
 * Moves attachment links between the two forms a text takes. TextWithFileLinks and
 * TextWithAttachmentLinks hand RewriteLinkTargets a callback that returns a new target, or nullopt
 * for a link that is not one of the entry's attachments. Folder paths are percent-encoded on the
 * way out and decoded on the way back. ReadAttachmentFolder lists a folder's regular files, sorts
 * them, and reads each through ReadRegularFile, which opens it without following a link and
 * enforces the size cap.
 */
#include "model/umarkdownattachments.h"

#include "core/ufileio.h"
#include "core/usystemfailure.h"
#include "core/utextlines.h"
#include "model/uattachment.h"
#include "model/uattachmentfile.h"
#include "model/umarkdownlinks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {
// Blanks end a link target, parentheses and angle brackets may end it, "#" and "?" would start a fragment or a
// query of the relative link, "\" escapes and "&" starts an entity reference; "%" is the escape itself.
bool NeedsPercent(unsigned char c) {
    // Bytes from 0x80 up pass unchanged, so UTF-8 names stay readable in the link.
    return c <= 0x20 || c == 0x7F ||
           std::string_view("%()[]<>\"#?\\&").find(static_cast<char>(c)) != std::string_view::npos;
}

// "/" is kept, so the path stays a path: "03 Trip.files/a b.png" becomes
// "03%20Trip.files/a%20b.png".
std::string PercentEncoded(std::string_view path) {
    std::string encoded;
    encoded.reserve(path.size());
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (NeedsPercent(byte)) {
            encoded += '%';
            encoded += HexDigit(byte >> 4, THexCase::Upper);
            encoded += HexDigit(byte & 0xF, THexCase::Upper);
        } else {
            encoded += c;
        }
    }
    return encoded;
}

// A "%" not followed by two hexadecimal digits is kept as it is, so "50%" stays "50%".
std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && HexDigitValue(text[i + 1]) >= 0 &&
            HexDigitValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(HexDigitValue(text[i + 1]) * 16 + HexDigitValue(text[i + 2]));
            i += 2;
        } else {
            decoded += text[i];
        }
    }
    return decoded;
}
[[noreturn]] void CannotRead(const std::string& fileName, const std::string& reason) {
    throw ESystemFailure("Cannot read file \"" + fileName + "\": " + reason, reason);
}

// Closes the descriptor on every way out of ReadRegularFile, a throw included.
class TOpenFile {
public:
    explicit TOpenFile(int fd) : Fd(fd) {}
    ~TOpenFile() { ::close(Fd); }
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
    const int Fd;
};

// The bytes of a file of the folder, by the name's bytes as the file system holds them (which need not be UTF-8).
// The file is opened without following a link, so that one put there after the folder was listed is refused too.
TSecretString ReadRegularFile(const std::string& fileName, std::size_t maxBytes) {
    // With O_NOFOLLOW the open fails on a symbolic link. With O_NONBLOCK a FIFO does not wait for
    // a writer at the open, and S_ISREG then refuses it.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        CannotRead(fileName, std::strerror(errno));
    const TOpenFile file(fd);
    struct stat info {};
    if (::fstat(file.Fd, &info) != 0)
        CannotRead(fileName, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        CannotRead(fileName, "not a regular file");
    // The size is checked before anything is reserved, so the reservation stays within maxBytes.
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
        throw EAttachmentTooLarge(fileName, static_cast<std::size_t>(info.st_size), maxBytes);
    TSecretString bytes;
    bytes.Reserve(static_cast<std::size_t>(info.st_size));
    TSecretString piece;
    piece.Resize(kFilePieceBytes);
    // Reading goes on to the end of the file rather than to st_size, so a file that grew after
    // fstat still meets the cap below. An interrupted read is simply retried.
    for (;;) {
        const ssize_t got = ::read(file.Fd, piece.Data(), piece.Size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            CannotRead(fileName, std::strerror(errno));
        if (got == 0)
            return bytes;
        // bytes.Size() never exceeds maxBytes, so the subtraction cannot wrap. With maxBytes 100,
        // 90 held and 20 read, 20 > 10, and the error reports 110.
        if (static_cast<std::size_t>(got) > maxBytes - bytes.Size())
            throw EAttachmentTooLarge(fileName, bytes.Size() + static_cast<std::size_t>(got), maxBytes);
        bytes.Append(piece.View().substr(0, static_cast<std::size_t>(got)));
    }
}
} // namespace

TSecretString TextWithFileLinks(const TEntryTreeNode& entry, std::string_view folderName) {
    // With folderName "03 Trip.files", the target "attachment:a b.png" of a held attachment
    // becomes "03%20Trip.files/a%20b.png".
    return RewriteLinkTargets(entry.Content, [&](std::string_view target) -> std::optional<std::string> {
        const std::string name = AttachmentNameOfLink(target);
        if (name.empty() || FindAttachment(entry, name) == nullptr)
            return std::nullopt;
        return PercentEncoded(std::string(folderName) + '/' + name);
    });
}

std::string TextWithAttachmentLinks(std::string_view text, const TEntryTreeNode& entry, std::string_view folderName) {
    const TSecretString rewritten =
        RewriteLinkTargets(text, [&](std::string_view target) -> std::optional<std::string> {
            // The target is decoded first, so an encoded link and a plain one both match. The "/"
            // check refuses "03 Trip.filesX/a" for the folder "03 Trip.files".
            const std::string path = PercentDecoded(target);
            if (path.size() <= folderName.size() || !path.starts_with(folderName) || path[folderName.size()] != '/')
                return std::nullopt;
            const std::string_view name = std::string_view(path).substr(folderName.size() + 1);
            if (FindAttachment(entry, name) == nullptr)
                return std::nullopt;
            return AttachmentLink(name);
        });
    return rewritten.Text();
}

void ReadAttachmentFolder(const std::string& folder, TEntryTreeNode& entry) {
    namespace fs = std::filesystem;
    std::vector<fs::path> files;
    // directory_iterator throws std::filesystem::filesystem_error when the folder cannot be
    // listed.
    for (const fs::directory_entry& item : fs::directory_iterator(fs::path(folder))) {
        // symlink_status: the link itself, never what it points to.
        if (item.symlink_status().type() == fs::file_type::regular)
            files.push_back(item.path());
    }
    // Sorting by path gives the same order on every import, whatever order the listing comes in.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        // Each file is read under the largest cap an attachment may ever have.
        TSecretString bytes = ReadRegularFile(file.native(), kMaxAttachmentBytesEver);
        const std::string name = FreeAttachmentName(entry, file.filename().native());
        entry.Attachments.push_back(MakeAttachment(name, std::move(bytes)));
    }
}
