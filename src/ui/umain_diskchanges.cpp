// Another program writing the open document: the question before a write over its version, and the merge of
// its version into the window's.
#include "ui/umain.h"

#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "model/uentryplace.h"
#include "model/umerge.h"
#include "settings/umessages.h"
#include "settings/usettings.h"
#include "tools/umergetexts.h"
#include "tools/umodeltexts.h"
#include "ui/umain_treewidget.h"
#include "ui/utr.h"

#include <QFileInfo>

#include <exception>

namespace {

enum TChangedAnswer { AnswerMerge, AnswerOverwrite, AnswerSaveAs, AnswerCancel };

int BackupCount() {
    try {
        return GetBackupCount();
    } catch (const std::exception&) {
        // Settings that cannot be written do not stop a save; the backups then follow the default.
        return DefaultBackupCount;
    }
}
} // namespace

TMainForm::TDiskDecision TMainForm::CheckDiskBeforeWrite(const QString& path) {
    if (path != FFileName || !FDiskVersion.Exists)
        return TDiskDecision::Write;
    bool changed = false;
    try {
        changed = ChangedOnDisk(path.toStdString(), FDiskVersion);
    } catch (const std::exception&) {
        // A file that cannot be read now is reported by the write that follows, if that fails too.
        changed = false;
    }
    if (!changed)
        return TDiskDecision::Write;
    TChoiceQuestion question;
    question.Kind = TMsgKind::Warning;
    question.Title = Tr("dialog.changedondisk.title");
    question.Text = QString::fromStdString(
        TranslateFmt("dialog.changedondisk.message", {QFileInfo(path).fileName().toStdString()}));
    question.Buttons = {Tr("dialog.changedondisk.merge"), Tr("dialog.changedondisk.overwrite"),
                        Tr("dialog.changedondisk.saveas"), Tr("dialog.changedondisk.cancel")};
    question.DefaultButton = AnswerMerge;
    question.EscapeButton = AnswerCancel;
    switch (Dialogs().AskChoice(this, question)) {
    case AnswerMerge:
        return MergeFileIntoWindow(path) ? TDiskDecision::Write : TDiskDecision::Stop;
    case AnswerOverwrite:
        return TDiskDecision::Write;
    case AnswerSaveAs:
        ActionSaveAsExecute();
        return TDiskDecision::SavedElsewhere;
    default:
        return TDiskDecision::Stop;
    }
}

void TMainForm::WriteAndRemember(const QString& path) {
    FDiskVersion = WriteDocument(path.toStdString(), *FModel, BackupCount());
    FBaseTree = FModel->RootNode->CloneSubtree();
    ForgetRecovery(FFileName);
    ForgetRecovery(path);
    // What was recovered or changed on disk is now the file.
    FFileState = TFileState::Normal;
    FChangedBar->hide();
    RetireMergedConflictCopies();
}

std::optional<TDiskVersion> TMainForm::ReadOtherWriter(const std::string& path, TDataModel& theirs) {
    theirs.SetPassword(FModel->Password.View());
    try {
        try {
            return ReadDocument(path, theirs);
        } catch (const ELockleafCrypto&) {
            // The other writer may have set another password; Cancel leaves everything as it is.
            if (!Dialogs().PromptPassword(this, theirs.Password))
                return std::nullopt;
            return ReadDocument(path, theirs);
        }
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("dialog.error.load", {error.what()}), TMsgButtons::Ok});
        return std::nullopt;
    }
}

bool TMainForm::MergeFileIntoWindow(const QString& path) {
    TDataModel theirs{CatalogueModelTexts()};
    const std::optional<TDiskVersion> read = ReadOtherWriter(path.toStdString(), theirs);
    if (!read)
        return false;
    const TDiskVersion version = *read;
    TMergeResult merged = MergeEntryTrees(FBaseTree.get(), *FModel->RootNode, *theirs.RootNode, ConflictSuffixNow());
    FDiskVersion = version;
    FBaseTree = std::move(theirs.RootNode);
    ReplaceTree(std::move(merged.Root));
    if (FFileState == TFileState::ChangedOnDisk) {
        FChangedBar->hide();
        FFileState = TFileState::Normal;
        UpdateStatusBar();
    }
    return true;
}

void TMainForm::ReplaceTree(std::unique_ptr<TEntryTreeNode> root) {
    const TEntryTreeNode* current = CurrentNode();
    const TEntryPlace selected = current != nullptr ? PlaceOf(*current) : TEntryPlace{};
    FModel->RootNode = std::move(root);
    RebuildTree();
    if (TEntryTreeNode* again = FindPlace(*FModel->RootNode, selected))
        SelectEntry(again, false);
    else
        SelectFirstEntry(false);
    FModified = false;
    MarkModified();
}
