// Conflict copies of sync tools beside the document: offered after opening and merged in (two-way) on request;
// the conflict-copy keeper renames them once the merged document has been saved.
#include "ui/umain.h"

#include "session/uconflictcopies.h"
#include "ui/utr.h"

#include <QFileInfo>

namespace {

std::string FileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

} // namespace

void TMainForm::OfferConflictCopies(const QString& path) {
    const std::vector<std::string> copies = TConflictCopies::Find(path);
    if (copies.empty())
        return;
    std::string names;
    for (const std::string& copy : copies)
        names += "\n" + FileNameOf(copy);
    const QString text = Tr("dialog.conflictcopies.message", {FileNameOf(path.toStdString()), names});
    if (Dialogs().ShowMessage(this, {TMsgKind::Confirmation, Tr("dialog.conflictcopies.title"), text,
                                     TMsgButtons::YesNo}) != TMsgAnswer::Yes)
        return;
    const TDocumentSession::TBusy busy(*FSession);
    for (const std::string& copy : copies) {
        // A copy from a computer where another password was set asks for it; Cancel skips the copy.
        std::optional<TOtherVersion> theirs = ReadOtherWriter(copy);
        if (!theirs)
            continue;
        FSession->MergeIn(std::move(*theirs), false);
        FConflictCopies->Merged(copy);
    }
}
