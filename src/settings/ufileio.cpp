#include "settings/ufileio.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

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
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw std::runtime_error("Cannot read file \"" + fileName + "\": " + file.errorString().toStdString());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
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
