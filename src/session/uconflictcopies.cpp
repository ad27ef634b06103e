#include "session/uconflictcopies.h"

#include "model/usyncconflicts.h"
#include "session/udocumentsession.h"

#include <QFileInfo>

#include <exception>

TConflictCopies::TConflictCopies(TDocumentSession& session, QObject* parent) : QObject(parent) {
    connect(&session, &TDocumentSession::Saved, this, &TConflictCopies::Retire);
    // Copies merged into a document that is then replaced by another one are offered again next time.
    connect(&session, &TDocumentSession::Switched, this, [this] { FMerged.clear(); });
}

std::vector<std::string> TConflictCopies::Find(const QString& path) {
    return FindSyncConflictCopies(path.toStdString());
}

void TConflictCopies::Retire() {
    if (FMerged.empty())
        return;
    QString renamed;
    for (const std::string& copy : FMerged) {
        try {
            (void)MarkConflictCopyMerged(copy);
            renamed += (renamed.isEmpty() ? QString() : QStringLiteral(", ")) +
                       QFileInfo(QString::fromStdString(copy)).fileName();
        } catch (const std::exception&) {
            // Gone already (the sync tool removed it, say): nothing left to rename.
        }
    }
    FMerged.clear();
    if (!renamed.isEmpty())
        emit Retired(renamed);
}
