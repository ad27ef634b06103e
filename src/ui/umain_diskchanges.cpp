// Another program writing the open document: the question before a write over its version, and the merge of
// its version into the window's.
#include "ui/umain.h"

#include "crypto/ulockleafcrypto.h"
#include "settings/umessages.h"
#include "ui/utr.h"

#include <QFileInfo>

#include <exception>

namespace {

enum TChangedAnswer { AnswerMerge, AnswerOverwrite, AnswerSaveAs, AnswerCancel };
} // namespace

TMainForm::TDiskDecision TMainForm::CheckDiskBeforeWrite(const QString& path) {
    if (!FSession->ChangedOnDisk(path))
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

std::optional<TOtherVersion> TMainForm::ReadOtherWriter(const std::string& path) {
    try {
        try {
            return FSession->ReadOtherVersion(path);
        } catch (const EWrongPassword&) {
            // The other writer may have set another password; Cancel leaves everything as it is. A damaged file
            // is not asked about: its error is shown below.
            TSecretString password;
            if (!Dialogs().PromptPassword(this, password, {QString::fromStdString(path), {}}))
                return std::nullopt;
            return FSession->ReadOtherVersion(path, &password);
        }
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("dialog.error.load", {error.what()}), TMsgButtons::Ok});
        return std::nullopt;
    }
}

bool TMainForm::MergeFileIntoWindow(const QString& path) {
    const TDocumentSession::TBusy busy(*FSession);
    std::optional<TOtherVersion> theirs = ReadOtherWriter(path.toStdString());
    if (!theirs)
        return false;
    FSession->MergeIn(std::move(*theirs), true);
    return true;
}
