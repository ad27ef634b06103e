// The commands on the document as a whole: New, Open, Save, Save As, Set
// Password, Exit and the close query.
#include "ui/umain.h"

#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"
#include "editor/usourceeditor.h"
#include "lockleaf_version.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "session/udocumentlock.h"
#include "settings/usettings.h"
#include "tools/umodeltexts.h"
#include "ui/umain_treewidget.h"
#include "ui/utr.h"

#include <QStatusBar>

#include <exception>
#include <optional>

namespace {

QString ErrorText(const char* key, const std::exception& error) {
    return Tr(key, {error.what()});
}

#ifdef Q_OS_WIN
const QString DocumentFilter = QStringLiteral(LOCKLEAF_PRODUCT_NAME " Files (*.lockleaf);;All Files (*.*)");
#else
const QString DocumentFilter = QStringLiteral(LOCKLEAF_PRODUCT_NAME " Files (*.lockleaf);;All Files (*)");
#endif

} // namespace

TFileDialogRequest TMainForm::DocumentFileRequest() const {
    TFileDialogRequest request;
    request.Filter = DocumentFilter;
    request.DefaultSuffix = QStringLiteral("lockleaf");
    return request;
}

TMsgAnswer TMainForm::QuerySaveChanges() {
    if (!FSession->HasUnwrittenVersion())
        return TMsgAnswer::No;
    const TMsgAnswer answer = Dialogs().ShowMessage(
        this, {TMsgKind::Confirmation, Tr("dialog.save.title"), Tr("dialog.save.message"), TMsgButtons::YesNoCancel});
    if (answer == TMsgAnswer::Yes) {
        ActionSaveExecute();
        // When the changes the user chose to keep were not written, the asking
        // command must not throw them away.
        return FSession->HasUnwrittenVersion() ? TMsgAnswer::Cancel : TMsgAnswer::Yes;
    }
    if (answer != TMsgAnswer::No)
        return TMsgAnswer::Cancel;
    // Throwing the changes away is deliberate: their recovery copy goes with them.
    FSession->Discard();
    return TMsgAnswer::No;
}

void TMainForm::ActionNewExecute() {
    if (QuerySaveChanges() == TMsgAnswer::Cancel)
        return;
    FSession->New();
}

void TMainForm::ActionOpenExecute() {
    if (QuerySaveChanges() == TMsgAnswer::Cancel)
        return;
    const QString path = Dialogs().OpenFileName(this, DocumentFileRequest());
    if (path.isEmpty())
        return;
    OpenDocument(path);
}

bool TMainForm::MayOpenHere(const QString& path) {
    if (FLockKeeper->Holds(path))
        return true; // this window's own document, opened again
    const std::optional<TLockHolder> holder = TDocumentLock::HolderOf(path.toStdString());
    if (!holder)
        return true;
    return Dialogs().ShowMessage(this, {TMsgKind::Warning, Tr("dialog.openelsewhere.title"),
                                        Tr("dialog.openelsewhere.message",
                                           {path.toStdString(), holder->Host, std::to_string(holder->Pid)}),
                                        TMsgButtons::YesNo}) == TMsgAnswer::Yes;
}

// The prompt tries each password itself and stays after a wrong one, so the user types again where the error
// shows. Any other failure (a file that cannot be read or is no document) closes it: no password would help.
void TMainForm::OpenDocument(const QString& path) {
    const TDocumentSession::TBusy busy(*FSession);
    if (!MayOpenHere(path))
        return;
    std::optional<QString> failure;
    TPasswordRequest request;
    request.FileName = path;
    request.Try = [this, &path, &failure](const TSecretString& typed) -> std::optional<QString> {
        try {
            FSession->Open(path, TSecretString(typed.View()));
        } catch (const EWrongPassword&) {
            return Tr("password.decrypt.wrong");
        } catch (const std::exception& error) {
            failure = ErrorText("dialog.error.load", error);
        }
        return std::nullopt;
    };
    TSecretString password;
    const bool answered = Dialogs().PromptPassword(this, password, request);
    password.Wipe();
    if (!answered)
        return;
    if (failure) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, *failure, TMsgButtons::Ok});
        return;
    }
    OfferRecovery(path);
    OfferConflictCopies(path);
}

void TMainForm::ActionSaveExecute() {
    if (FSession->FileName().isEmpty()) {
        ActionSaveAsExecute();
        return;
    }
    if (!FSession->HasPassword()) {
        TSecretString password;
        if (!Dialogs().AskNewPassword(this, password))
            return;
        FSession->SetPassword(password.View());
    }
    (void)SaveDocument(FSession->FileName());
}

void TMainForm::ActionSaveAsExecute() {
    TFileDialogRequest request = DocumentFileRequest();
    // Offered where the document is, or where it was meant to go when it was named on the command line.
    request.InitialName = FSession->FileName();
    const QString path = Dialogs().SaveFileName(this, request);
    if (path.isEmpty())
        return;
    TSecretString password;
    if (!Dialogs().AskNewPassword(this, password))
        return;
    FSession->SetPassword(password.View());
    (void)SaveDocument(path);
}

void TMainForm::UpdateRevertAction() {
    ActionRevert->setEnabled(!IsLocked() && FSession->IsModified() && !FSession->FileName().isEmpty() &&
                             FSession->DiskVersion().Exists);
}

// Closing writes the changes silently; this is the way to throw them away instead.
void TMainForm::ActionRevertExecute() {
    const TDocumentSession::TBusy busy(*FSession);
    UpdateRevertAction();
    if (!ActionRevert->isEnabled())
        return;
    if (Dialogs().ShowMessage(this, {TMsgKind::Confirmation, Tr("dialog.revert.title"),
                                     Tr("dialog.revert.message", {FSession->FileName().toStdString()}),
                                     TMsgButtons::YesNo}) != TMsgAnswer::Yes)
        return;
    (void)ReloadFromDisk();
}

// What a write over path comes to when the disk check settles it (stopped: false; saved elsewhere: whether
// nothing is left unsaved); nothing when the write is to go ahead.
std::optional<bool> TMainForm::SettledBeforeWrite(const QString& path) {
    switch (CheckDiskBeforeWrite(path)) {
    case TDiskDecision::Stop:
        return false;
    case TDiskDecision::SavedElsewhere:
        return !FSession->HasUnwrittenVersion();
    case TDiskDecision::Write:
        break;
    }
    return std::nullopt;
}

void TMainForm::ReportBackup(const TSaveResult& result) {
    if (!result.BackupProblem.empty())
        statusBar()->showMessage(Tr("status.backupnotkept"));
}

bool TMainForm::SaveDocument(const QString& path) {
    const TDocumentSession::TBusy busy(*FSession);
    if (const std::optional<bool> settled = SettledBeforeWrite(path))
        return *settled;
    // The user has answered about another writer's version by now: this write goes over it.
    const TSaveResult result = FSession->Save(path, true);
    if (result.Outcome != TSaveOutcome::Written) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("dialog.error.save", {result.Error}), TMsgButtons::Ok});
        return false;
    }
    ReportBackup(result);
    return true;
}

void TMainForm::ActionSetPasswordExecute() {
    TSecretString password;
    if (!Dialogs().AskNewPassword(this, password))
        return;
    FSession->SetPassword(password.View());
    MarkModified();
    QString path = FSession->FileName();
    if (path.isEmpty()) {
        path = Dialogs().SaveFileName(this, DocumentFileRequest());
        if (path.isEmpty())
            return;
    }
    if (SaveDocument(path))
        Dialogs().ShowMessage(
            this, {TMsgKind::Information, Tr("dialog.success.title"), Tr("dialog.success.password"), TMsgButtons::Ok});
}

void TMainForm::ActionExitExecute() {
    close();
}

bool TMainForm::FormCloseQuery() {
    if (IsLocked())
        return LockedCloseQuery();
    // A file another program left unreadable is written over too, after asking: the window may hold the only
    // readable version left.
    if (FSession->HasUnwrittenVersion() && !FSession->FileName().isEmpty() && FSession->HasPassword()) {
        const TDocumentSession::TBusy busy(*FSession);
        // Another program's version is never written over without asking, not even on the way out.
        if (const std::optional<bool> settled = SettledBeforeWrite(FSession->FileName()))
            return *settled;
        const TSaveResult result = FSession->Save(FSession->FileName(), true, true);
        if (result.Outcome == TSaveOutcome::Written) {
            ReportBackup(result);
            return true;
        }
        Dialogs().ShowMessage(this, {TMsgKind::Error, Tr("dialog.error.title"),
                                     Tr("dialog.error.autosave", {result.Error}), TMsgButtons::Ok});
        return Dialogs().ShowMessage(this, {TMsgKind::Warning, Tr("dialog.confirmexit.title"),
                                            Tr("dialog.confirmexit.message"), TMsgButtons::YesNo}) == TMsgAnswer::Yes;
    }
    return QuerySaveChanges() != TMsgAnswer::Cancel;
}
