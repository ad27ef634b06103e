#include "model/urecovery.h"

#include "core/ufileio.h"
#include "core/utextlines.h"
#include "lockleaf_version.h"
#include "model/udatamodel.h"
#include "model/udocumentio.h"
#include "model/udocumentxml.h"

#include <QDir>
#include <QFileInfo>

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
    if (base.empty())
        base = QDir::homePath().toStdString() + "/AppData/Local";
#else
    std::string base = Environment("XDG_STATE_HOME");
    if (base.empty())
        base = QDir::homePath().toStdString() + "/.local/state";
#endif
    return QDir::cleanPath(QString::fromStdString(base + "/" LOCKLEAF_PRODUCT_NAME "/recovery")).toStdString();
}

std::string RecoveryFileFor(const std::string& documentPath) {
    const QFileInfo document(QString::fromStdString(documentPath));
    const std::string absolute = document.absoluteFilePath().toStdString();
    const TSHA256Digest digest = Digest(absolute);
    std::string name = RecoveryDir() + "/";
    AppendHex(name, digest.data(), 8);
    return name + "-" + document.fileName().toStdString();
}

bool WriteRecoveryCopy(const std::string& documentPath, const TDataModel& model, TSHA256Digest& lastWritten) {
    // The XML is wiped as soon as it is hashed.
    const TSHA256Digest digest = Digest(BuildDocumentXml(*model.RootNode()).Text());
    if (digest == lastWritten && fs::exists(fs::path(RecoveryFileFor(documentPath))))
        return false;
    const std::string folder = RecoveryDir();
    std::error_code error;
    fs::create_directories(fs::path(folder), error);
    if (error)
        throw std::runtime_error("Cannot create the folder " + folder + ": " + error.message());
    fs::permissions(fs::path(folder), fs::perms::owner_all, fs::perm_options::replace, error);
    WriteFileAtomic(RecoveryFileFor(documentPath), BuildDocumentArmour(*model.RootNode(), model.Password()),
                    TFileMode::OwnerOnly);
    lastWritten = digest;
    return true;
}

bool HasNewerRecoveryCopy(const std::string& documentPath) {
    std::error_code error;
    const auto copy = fs::last_write_time(fs::path(RecoveryFileFor(documentPath)), error);
    if (error)
        return false;
    const auto document = fs::last_write_time(fs::path(documentPath), error);
    return error || copy > document;
}

void ReadRecoveryCopy(const std::string& documentPath, TDataModel& model) {
    model.LoadFromFile(RecoveryFileFor(documentPath));
}

void DeleteRecoveryCopy(const std::string& documentPath) {
    std::error_code error;
    fs::remove(fs::path(RecoveryFileFor(documentPath)), error);
}
