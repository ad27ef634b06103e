// Conflict copies that sync tools leave beside the document: merged in (two-way) on request after opening,
// and renamed to NAME.merged once the merged document has been saved.
#include "ui/umain.h"

#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "model/umerge.h"
#include "model/usyncconflicts.h"
#include "settings/umessages.h"
#include "tools/umergetexts.h"
#include "tools/umodeltexts.h"
#include "ui/utr.h"

#include <QFileInfo>
#include <QStatusBar>

#include <exception>

namespace {

std::string FileNameOf(const std::string& path) {
    return QFileInfo(QString::fromStdString(path)).fileName().toStdString();
}

constexpr int StatusMessageMs = 8000;
} // namespace

void TMainForm::OfferConflictCopies(const QString& path) {
    const std::vector<std::string> copies = FindSyncConflictCopies(path.toStdString());
    if (copies.empty())
        return;
    std::string names;
    for (const std::string& copy : copies)
        names += "\n" + FileNameOf(copy);
    const QString text = Tr("dialog.conflictcopies.message", {FileNameOf(path.toStdString()), names});
    if (Dialogs().ShowMessage(this, {TMsgKind::Confirmation, Tr("dialog.conflictcopies.title"), text,
                                     TMsgButtons::YesNo}) != TMsgAnswer::Yes)
        return;
    for (const std::string& copy : copies) {
        TDataModel theirs{CatalogueModelTexts()};
        // A copy from a computer where another password was set asks for it; Cancel skips the copy.
        if (!ReadOtherWriter(copy, theirs))
            continue;
        TMergeResult merged = MergeEntryTrees(nullptr, *FModel->RootNode, *theirs.RootNode, ConflictSuffixNow());
        ReplaceTree(std::move(merged.Root));
        FMergedCopies.push_back(copy);
    }
}

void TMainForm::RetireMergedConflictCopies() {
    if (FMergedCopies.empty())
        return;
    std::string renamed;
    for (const std::string& copy : FMergedCopies) {
        try {
            (void)MarkConflictCopyMerged(copy);
            renamed += (renamed.empty() ? "" : ", ") + FileNameOf(copy);
        } catch (const std::exception&) {
            // Gone already (the sync tool removed it, say): nothing left to rename.
        }
    }
    FMergedCopies.clear();
    if (!renamed.empty())
        statusBar()->showMessage(Tr("status.mergedcopies", {renamed}), StatusMessageMs);
}
