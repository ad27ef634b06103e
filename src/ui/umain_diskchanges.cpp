// Another program writing the open document: the question before a write over its version, and the merge of
// its version into the window's.
#include "ui/umain.h"

#include "crypto/ulockleafcrypto.h"
#include "model/udamageddocument.h"
#include "model/udocumentio.h"
#include "settings/umessages.h"
#include "ui/utr.h"

#include <QFileInfo>

#include <exception>

namespace {

// The values follow the order of the buttons in each question, so each answer is the position of
// the button chosen.
enum TChangedAnswer { AnswerMerge, AnswerOverwrite, AnswerSaveAs, AnswerCancel };
enum TUnreadableAnswer { UnreadableOverwrite, UnreadableSaveAs, UnreadableCancel };
} // namespace

// An unchanged file is written at once. An unreadable file, or one that is not a whole document,
// gets the shorter question. Otherwise there are four choices, and Merge leads to a write only
// when the merge succeeded.
TMainForm::TDiskDecision TMainForm::CheckDiskBeforeWrite(const QString& path) {
    if (!FSession->ChangedOnDisk(path))
        return TDiskDecision::Write;
    if (FSession->FileState() == TFileState::UnreadableOnDisk || !LooksLikeWholeDocument(path.toStdString()))
        return CheckUnreadableBeforeWrite(path);
    TChoiceQuestion question;
    question.Kind = TMsgKind::Warning;
    question.Title = Tr("dialog.changedondisk.title");
    question.Text = QString::fromStdString(
        TranslateFmt("dialog.changedondisk.message", {QFileInfo(path).fileName().toStdString()}));
    question.Buttons = {Tr("dialog.changedondisk.merge"), Tr("dialog.changedondisk.overwrite"),
                        Tr("dialog.changedondisk.saveas"), Tr("dialog.changedondisk.cancel")};
    question.DefaultButton = AnswerMerge;
    question.EscapeButton = AnswerCancel;
    // Escape, and any answer outside the four, stops the write.
    switch (Dialogs().AskChoice(this, question)) {
    case AnswerMerge:
        return MergeFileIntoWindow(path) ? TDiskDecision::Write : TDiskDecision::Stop;
    case AnswerOverwrite:
        return TDiskDecision::Write;
    case AnswerSaveAs:
        // Save As runs here; SavedElsewhere tells the caller not to write to this path.
        ActionSaveAsExecute();
        return TDiskDecision::SavedElsewhere;
    default:
        return TDiskDecision::Stop;
    }
}

// Nothing to merge from a file no password opens: the window's version is written over it (which keeps it as a
// backup) or saved elsewhere.
TMainForm::TDiskDecision TMainForm::CheckUnreadableBeforeWrite(const QString& path) {
    TChoiceQuestion question;
    question.Kind = TMsgKind::Warning;
    question.Title = Tr("dialog.unreadableondisk.title");
    question.Text = QString::fromStdString(
        TranslateFmt("dialog.unreadableondisk.message", {QFileInfo(path).fileName().toStdString()}));
    question.Buttons = {Tr("dialog.changedondisk.overwrite"), Tr("dialog.changedondisk.saveas"),
                        Tr("dialog.changedondisk.cancel")};
    question.DefaultButton = UnreadableOverwrite;
    question.EscapeButton = UnreadableCancel;
    // Escape and any other answer stop the write.
    switch (Dialogs().AskChoice(this, question)) {
    case UnreadableOverwrite:
        return TDiskDecision::Write;
    case UnreadableSaveAs:
        ActionSaveAsExecute();
        return TDiskDecision::SavedElsewhere;
    default:
        return TDiskDecision::Stop;
    }
}

// With unreadable given, a damaged file sets it and returns nothing without a message. Without it,
// the error goes to the outer catch and is shown. A wrong password prompts once.
std::optional<TOtherVersion> TMainForm::ReadOtherWriter(const std::string& path, bool* unreadable) {
    try {
        // Errors rethrown by the inner handlers are caught by the outer try.
        try {
            return FSession->ReadOtherVersion(path);
        } catch (const EDamagedData&) {
            if (unreadable == nullptr)
                throw;
            *unreadable = true;
            return std::nullopt;
        } catch (const EDamagedDocument&) {
            if (unreadable == nullptr)
                throw;
            *unreadable = true;
            return std::nullopt;
        } catch (const EWrongPassword&) {
            // The other writer may have set another password; Cancel leaves everything as it is. A damaged file
            // is not asked about: its error is shown below.
            TSecretString password;
            if (!Dialogs().PromptPassword(this, password, {QString::fromStdString(path), {}}))
                return std::nullopt;
            // The second attempt uses the typed password; its errors skip the inner handlers and
            // are caught by the outer one.
            return FSession->ReadOtherVersion(path, &password);
        }
    } catch (const std::exception& error) {
        // Any error ends in a message and an empty result, which callers treat as nothing to
        // merge.
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("dialog.error.load", {error.what()}), TMsgButtons::Ok});
        return std::nullopt;
    }
}

bool TMainForm::MergeFileIntoWindow(const QString& path) {
    // The session stays busy while the other version is read and merged.
    const TDocumentSession::TBusy busy(*FSession);
    std::optional<TOtherVersion> theirs = ReadOtherWriter(path.toStdString());
    if (!theirs)
        return false;
    FSession->MergeIn(std::move(*theirs), true);
    return true;
}
