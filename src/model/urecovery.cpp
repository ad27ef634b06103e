/*
 * Names, lists, writes, reads and removes recovery copies. A copy's name is the first eight
 * SHA-256 bytes of the document's absolute path in hex, a dash, the window id, a dash and the file
 * name cut to 150 bytes. RecoveryCopiesOf matches only that start and that end, so it finds the
 * copies of every window id. A copy is written atomically and owner-only into a folder restricted
 * to its owner; reading is left to the model.
 */
#include "model/urecovery.h"

#include "core/ufileio.h"
#include "core/utextlines.h"
#include "crypto/ulockleafcrypto.h"
#include "lockleaf_version.h"
#include "model/udatamodel.h"
#include "model/udocumentio.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {
std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? std::string(value) : std::string();
}

TSHA256Digest Digest(const std::string& text) {
    TSHA256Context context;
    SHA256_Init(context);
    // SHA256_Update takes a 32-bit length, so the text goes in 1 GiB chunks: a 3 GiB text takes
    // three calls, and an empty one takes none.
    constexpr std::size_t Chunk = std::size_t{1} << 30;
    for (std::size_t done = 0; done < text.size(); done += Chunk)
        SHA256_Update(context, reinterpret_cast<const std::uint8_t*>(text.data() + done),
                      static_cast<std::uint32_t>(std::min(Chunk, text.size() - done)));
    TSHA256Digest digest{};
    SHA256_Final(context, digest);
    return digest;
}
} // namespace

std::string RecoveryDir() {
#ifdef _WIN32
    std::string base = Environment("LOCALAPPDATA");
    // An unset or empty variable falls back to the usual folder under the home directory.
    if (base.empty())
        base = QDir::homePath().toStdString() + "/AppData/Local";
#else
    std::string base = Environment("XDG_STATE_HOME");
    if (base.empty())
        base = QDir::homePath().toStdString() + "/.local/state";
#endif
    // The product name is a string literal joined at compile time; cleanPath folds doubled
    // separators, such as those left by a trailing slash in the variable.
    return QDir::cleanPath(QString::fromStdString(base + "/" LOCKLEAF_PRODUCT_NAME "/recovery")).toStdString();
}

namespace {
// The start of every copy's name of the document at documentPath.
std::string CopyNamePrefix(const std::string& documentPath) {
    // The absolute path makes "notes.txt" and "./notes.txt" in one folder give the same prefix.
    const std::string absolute = QFileInfo(QString::fromStdString(documentPath)).absoluteFilePath().toStdString();
    const TSHA256Digest digest = Digest(absolute);
    std::string prefix;
    AppendHex(prefix, digest.data(), 8);
    return prefix + "-";
}

// The document's file name as the copies' names end: cut short so that a copy's name, and the temporary name it
// is written under first, stay within the 255 bytes a file name may have. The hash in front tells documents
// apart; the name is only for whoever looks into the folder.
std::string CopyNameEnd(const std::string& documentPath) {
    constexpr std::size_t kMostBytes = 150;
    std::string name = QFileInfo(QString::fromStdString(documentPath)).fileName().toStdString();
    if (name.size() > kMostBytes) {
        std::size_t cut = kMostBytes;
        // name[cut] is the first byte dropped; while it is a continuation byte, the cut moves left
        // so the kept part ends on a whole character.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut; // not inside a character
        name.resize(cut);
    }
    return "-" + name;
}
} // namespace

std::string NewRecoveryWindowId() {
    std::uint8_t random[4];
    const TBytes bytes = GenerateRandomBytes(sizeof random);
    std::copy(bytes.begin(), bytes.end(), random);
    // The process id alone can come back after a restart; the eight random hex digits keep the ids
    // of two windows apart.
    std::string id = "w" + std::to_string(QCoreApplication::applicationPid()) + "x";
    AppendHex(id, random, sizeof random);
    return id;
}

std::string RecoveryFileFor(const std::string& documentPath, const std::string& windowId) {
    return RecoveryDir() + "/" + CopyNamePrefix(documentPath) + windowId + CopyNameEnd(documentPath);
}

std::vector<std::string> RecoveryCopiesOf(const std::string& documentPath) {
    const std::string prefix = CopyNamePrefix(documentPath);
    const std::string suffix = CopyNameEnd(documentPath);
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code error;
    // A folder that cannot be listed holds no copy this window could read either.
    for (fs::directory_iterator it(fs::path(RecoveryDir()), error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // Half-written copies (".name.123.tmp") start with a dot and are no copies yet; a link is none of ours.
        if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
            it->symlink_status(error).type() != fs::file_type::regular) {
            // Cleared so that a failed check on one entry does not end the loop, which tests
            // error.
            error.clear();
            continue;
        }
        const auto written = fs::last_write_time(it->path(), error);
        if (!error)
            found.emplace_back(written, it->path().string());
        error.clear();
    }
    // Newest first by write time.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<std::string> copies;
    for (auto& [written, path] : found)
        copies.push_back(std::move(path));
    return copies;
}

std::vector<std::string> NewerRecoveryCopiesOf(const std::string& documentPath) {
    std::vector<std::string> newer;
    std::error_code error;
    const auto document = fs::last_write_time(fs::path(documentPath), error);
    // When the document's time cannot be read, for instance because the file is gone, every copy
    // counts as newer.
    const bool noDocument = static_cast<bool>(error);
    for (std::string& copy : RecoveryCopiesOf(documentPath)) {
        // A copy whose time cannot be read is not offered.
        const auto written = fs::last_write_time(fs::path(copy), error);
        if (!error && (noDocument || written > document))
            newer.push_back(std::move(copy));
    }
    return newer;
}

void WriteRecoveryCopy(const std::string& copyPath, const TEntryTreeNode& root, const TSecretString& password) {
    const std::string folder = RecoveryDir();
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    if (error)
        throw std::runtime_error("Cannot create the folder " + folder + ": " + error.message());
    // Applies to a folder that existed before too, whatever rights it had.
    fs::permissions(fs::path(folder), fs::perms::owner_all, fs::perm_options::replace, error);
    WriteFileAtomic(copyPath, BuildDocumentArmour(root, password), TFileMode::OwnerOnly);
}

void ReadRecoveryCopy(const std::string& copyPath, TDataModel& model) {
    model.LoadFromFile(copyPath);
}

void DeleteRecoveryCopy(const std::string& copyPath) {
    std::error_code error;
    // Given an error_code, a copy that is already gone raises nothing.
    fs::remove(fs::path(copyPath), error);
}
