// The conflict copies sync tools leave beside the open document: found after it is opened, and renamed to end
// in ".merged" once the document they were merged into has been saved, so that they are not offered again.
#pragma once

#include <QObject>
#include <QString>

#include <string>
#include <vector>

class TDocumentSession;

class TConflictCopies : public QObject {
    Q_OBJECT
public:
    explicit TConflictCopies(TDocumentSession& session, QObject* parent = nullptr);

    // The conflict copies beside the document at path, full paths sorted by name.
    [[nodiscard]] static std::vector<std::string> Find(const QString& path);
    // A copy merged into the session's document: renamed after the next save.
    void Merged(const std::string& copy) { FMerged.push_back(copy); }

signals:
    // The merged copies were renamed; names lists their file names.
    void Retired(const QString& names);

private:
    void Retire();

    std::vector<std::string> FMerged;
};
