#include "settings/ufileio.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {
long long failAfterBytes = -1;

QString toQ(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

std::string ReadWholeFile(const std::string& fileName) {
    QFile file(toQ(fileName));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Cannot open file \"" + fileName + "\": " + file.errorString().toStdString());
    // Read straight into the result: a document is tens of megabytes, and a copy costs as much as the read. The
    // size is only a first guess, since some files report none and others grow while they are read.
    std::string data(static_cast<std::size_t>(std::max<qint64>(file.size(), 0)), '\0');
    std::size_t filled = 0;
    char probe[4096];
    for (;;) {
        // A full buffer grows only once a small read has shown there is more, so the usual file costs no growth.
        const bool full = filled == data.size();
        const qint64 got = full ? file.read(probe, sizeof probe)
                                : file.read(data.data() + filled, static_cast<qint64>(data.size() - filled));
        if (got < 0)
            throw std::runtime_error("Cannot read file \"" + fileName + "\": " + file.errorString().toStdString());
        if (got == 0)
            break;
        if (full) {
            data.resize(filled + std::max(filled, sizeof probe));
            std::memcpy(data.data() + filled, probe, static_cast<std::size_t>(got));
        }
        filled += static_cast<std::size_t>(got);
    }
    data.resize(filled);
    return data;
}

void ReadFileInPieces(const std::string& fileName, std::size_t pieceSize,
                      const std::function<bool(std::string_view piece, std::uint64_t fileSize)>& take) {
    QFile file(toQ(fileName));
    // Unbuffered: each piece is read straight into the one buffer here.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw std::runtime_error("Cannot open file \"" + fileName + "\": " + file.errorString().toStdString());
    const auto fileSize = static_cast<std::uint64_t>(std::max<qint64>(file.size(), 0));
    const auto piece = std::make_unique_for_overwrite<char[]>(pieceSize);
    for (;;) {
        const qint64 got = file.read(piece.get(), static_cast<qint64>(pieceSize));
        if (got < 0)
            throw std::runtime_error("Cannot read file \"" + fileName + "\": " + file.errorString().toStdString());
        if (got == 0 || !take(std::string_view(piece.get(), static_cast<std::size_t>(got)), fileSize))
            return;
    }
}

void SetWriteFailureAfterBytes(long long bytes) {
    failAfterBytes = bytes;
}

void WriteFileAtomic(const std::string& fileName, const std::string& data, TFileMode mode) {
    const bool existed = QFileInfo::exists(toQ(fileName));
    QSaveFile file(toQ(fileName));
    // Replacing a read-only file must fail like any other write; QSaveFile would otherwise rename over it.
    if (existed && !QFileInfo(toQ(fileName)).isWritable())
        throw std::runtime_error("Cannot write file \"" + fileName + "\": permission denied");
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("Cannot create file \"" + fileName + "\": " + file.errorString().toStdString());
    if (!existed && mode == TFileMode::OwnerOnly)
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    qint64 toWrite = static_cast<qint64>(data.size());
    bool injectedFailure = false;
    if (failAfterBytes >= 0 && failAfterBytes < toWrite) {
        toWrite = failAfterBytes;
        injectedFailure = true;
    }
    const qint64 written = file.write(data.data(), toWrite);
    if (injectedFailure || written != toWrite) {
        file.cancelWriting();
        throw std::runtime_error("Cannot write file \"" + fileName + "\": " +
                                 (injectedFailure ? std::string("write failed") : file.errorString().toStdString()));
    }
    if (!file.commit())
        throw std::runtime_error("Cannot write file \"" + fileName + "\": " + file.errorString().toStdString());
}
