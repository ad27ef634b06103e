/*
 * Copies a secret to the clipboard with format hints that tell clipboard managers not to record
 * it. After a set time the clipboard is cleared, but only if it still holds that secret.
 */
#include "ui/usecretclipboard.h"

#include <QClipboard>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace {

// Milliseconds before a copied secret is taken off; it is read at each copy.
int SecretLifetime = 30000;

QByteArray Fingerprint(const QString& text) {
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

QMimeData* SecretMimeData(const QString& secret) {
    auto* data = new QMimeData;
    data->setText(secret);
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
#ifdef Q_OS_WIN
    // Keeps the text out of the clipboard history and the cloud clipboard.
    const QByteArray zero(4, '\0');
    data->setData(
        QStringLiteral("application/x-qt-windows-mime;value=\"ExcludeClipboardContentFromMonitorProcessing\""), zero);
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"CanIncludeInClipboardHistory\""), zero);
    data->setData(QStringLiteral("application/x-qt-windows-mime;value=\"CanUploadToCloudClipboard\""), zero);
#endif
    return data;
}

} // namespace

void SetSecretClipboardLifetime(int milliseconds) {
    SecretLifetime = milliseconds;
}

void CopySecretToClipboard(const QString& secret) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // The clipboard takes ownership of the mime data.
    clipboard->setMimeData(SecretMimeData(secret));
    // Only a fingerprint is kept while waiting, not the secret itself.
    const QByteArray copied = Fingerprint(secret);
    // Tied to the application object, so the check is skipped once the application is gone; text
    // copied in the meantime has a different fingerprint and is left alone.
    QTimer::singleShot(SecretLifetime, QGuiApplication::instance(), [copied] {
        QClipboard* board = QGuiApplication::clipboard();
        if (Fingerprint(board->text()) == copied)
            board->clear();
    });
}
