#include "session/urecentfiles.h"

#include "session/udocumentsession.h"
#include "settings/usettings.h"

#include <exception>

TRecentFilesKeeper::TRecentFilesKeeper(TDocumentSession& session, QObject* parent) : QObject(parent) {
    connect(&session, &TDocumentSession::Opened, this, &TRecentFilesKeeper::Remember);
    // The silent write on the way out names a file that is in the list already.
    connect(&session, &TDocumentSession::Saved, this, [this](const QString& path, const QString&, bool closing) {
        if (!closing)
            Remember(path);
    });
}

void TRecentFilesKeeper::Remember(const QString& path) {
    try {
        AddRecentFile(path.toStdString());
    } catch (const std::exception& error) {
        emit Failed(QString::fromStdString(error.what()));
        return;
    }
    emit Changed();
}
