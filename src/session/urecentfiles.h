// The recent-files list follows the documents opened and saved in the window.
#pragma once

#include <QObject>
#include <QString>

class TDocumentSession;

class TRecentFilesKeeper : public QObject {
    Q_OBJECT
public:
    explicit TRecentFilesKeeper(TDocumentSession& session, QObject* parent = nullptr);

signals:
    // The list changed: the menu is made again.
    void Changed();
    // The settings file could not be written; the document itself is open or saved by then.
    void Failed(const QString& error);

private:
    void Remember(const QString& path);
};
