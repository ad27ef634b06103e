// The commands on the document as a whole: New, Open, Save, Save As, Set
// Password, Exit and the close query.
#include "ui/umain.h"

#include "crypto/usecrets.h"
#include "editor/usourceeditor.h"
#include "lockleaf_version.h"
#include "model/udatamodel.h"
#include "model/udocumentstore.h"
#include "settings/usettings.h"
#include "tools/umodeltexts.h"
#include "ui/umain_treewidget.h"
#include "ui/utr.h"

#include <exception>
#include <future>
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

void TMainForm::SetPassword(const std::string& password) {
    FModel->SetPassword(password);
}

TMsgAnswer TMainForm::QuerySaveChanges() {
    if (!FModified)
        return TMsgAnswer::No;
    const TMsgAnswer answer = Dialogs().ShowMessage(
        this, {TMsgKind::Confirmation, Tr("dialog.save.title"), Tr("dialog.save.message"), TMsgButtons::YesNoCancel});
    if (answer == TMsgAnswer::Yes) {
        ActionSaveExecute();
        // When the changes the user chose to keep were not written, the asking
        // command must not throw them away.
        return FModified ? TMsgAnswer::Cancel : TMsgAnswer::Yes;
    }
    if (answer != TMsgAnswer::No)
        return TMsgAnswer::Cancel;
    // Throwing the changes away is deliberate: their recovery copy goes with them.
    ForgetRecovery(FFileName);
    return TMsgAnswer::No;
}

void TMainForm::ShowDocument(std::unique_ptr<TDataModel> model, const QString& fileName) {
    const std::unique_ptr<TDataModel> previous = std::exchange(FModel, std::move(model));
    FFileName = fileName;
    FModified = false;
    FDiskVersion = {};
    FIgnoredVersion = {};
    FBaseTree.reset();
    FFileState = TFileState::Normal;
    FChangedBar->hide();
    FMergedCopies.clear();
    FRecoveryHeld = false;
    RebuildTree();
    SelectFirstEntry(true);
    UpdateTitle();
}

void TMainForm::ActionNewExecute() {
    if (QuerySaveChanges() == TMsgAnswer::Cancel)
        return;
    ShowDocument(std::make_unique<TDataModel>(CatalogueModelTexts()), QString());
}

void TMainForm::ActionOpenExecute() {
    if (QuerySaveChanges() == TMsgAnswer::Cancel)
        return;
    const QString path = Dialogs().OpenFileName(this, DocumentFileRequest());
    if (path.isEmpty())
        return;
    OpenDocument(path);
}

void TMainForm::OpenDocument(const QString& path) {
    TSecretString password;
    if (!Dialogs().PromptPassword(this, password))
        return;
    // Read into a model of its own: a failed open leaves the open document
    // exactly as it was.
    auto loaded = std::make_unique<TDataModel>(CatalogueModelTexts());
    loaded->Password = std::move(password);
    TDiskVersion version;
    try {
        version = ReadDocument(path.toStdString(), *loaded);
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, ErrorText("dialog.error.load", error), TMsgButtons::Ok});
        return;
    }
    // The base of a later merge is copied on another core while the window shows the tree: both only read it,
    // and nothing can change it before the copy is taken over below.
    auto base = std::async(std::launch::async, [root = loaded->RootNode.get()] { return root->CloneSubtree(); });
    ShowDocument(std::move(loaded), path);
    FDiskVersion = version;
    FBaseTree = base.get();
    RememberRecentFile(path);
    OfferRecovery(path);
    OfferConflictCopies(path);
}

// The document itself is open or saved by now: a settings file that cannot be written is reported as what it is.
void TMainForm::RememberRecentFile(const QString& path) {
    try {
        AddRecentFile(path.toStdString());
        BuildRecentMenu();
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, ErrorText("dialog.error.settings", error), TMsgButtons::Ok});
    }
}

void TMainForm::ActionSaveExecute() {
    if (FFileName.isEmpty()) {
        ActionSaveAsExecute();
        return;
    }
    if (FModel->Password.Empty()) {
        TSecretString password;
        if (!Dialogs().AskNewPassword(this, password))
            return;
        SetPassword(password.Text());
    }
    (void)SaveDocument(FFileName);
}

void TMainForm::ActionSaveAsExecute() {
    const QString path = Dialogs().SaveFileName(this, DocumentFileRequest());
    if (path.isEmpty())
        return;
    TSecretString password;
    if (!Dialogs().AskNewPassword(this, password))
        return;
    SetPassword(password.Text());
    (void)SaveDocument(path);
}

// What a write over path comes to when the disk check settles it (stopped: false; saved elsewhere: whether
// nothing is left unsaved); nothing when the write is to go ahead.
std::optional<bool> TMainForm::SettledBeforeWrite(const QString& path) {
    switch (CheckDiskBeforeWrite(path)) {
    case TDiskDecision::Stop:
        return false;
    case TDiskDecision::SavedElsewhere:
        return !FModified;
    case TDiskDecision::Write:
        break;
    }
    return std::nullopt;
}

bool TMainForm::SaveDocument(const QString& path) {
    if (const std::optional<bool> settled = SettledBeforeWrite(path))
        return *settled;
    try {
        WriteAndRemember(path);
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, ErrorText("dialog.error.save", error), TMsgButtons::Ok});
        return false;
    }
    FFileName = path;
    FModified = false;
    FEditor->MarkSaved();
    UpdateTitle();
    RememberRecentFile(FFileName);
    return true;
}

void TMainForm::ActionSetPasswordExecute() {
    TSecretString password;
    if (!Dialogs().AskNewPassword(this, password))
        return;
    SetPassword(password.Text());
    MarkModified();
    if (FFileName.isEmpty()) {
        const QString path = Dialogs().SaveFileName(this, DocumentFileRequest());
        if (path.isEmpty())
            return;
        FFileName = path;
    }
    if (SaveDocument(FFileName))
        Dialogs().ShowMessage(
            this, {TMsgKind::Information, Tr("dialog.success.title"), Tr("dialog.success.password"), TMsgButtons::Ok});
}

void TMainForm::ActionExitExecute() {
    close();
}

bool TMainForm::FormCloseQuery() {
    if (IsLocked())
        return LockedCloseQuery();
    if (FModified && !FFileName.isEmpty() && !FModel->Password.Empty()) {
        // Another program's version is never written over without asking, not even on the way out.
        if (const std::optional<bool> settled = SettledBeforeWrite(FFileName))
            return *settled;
        try {
            WriteAndRemember(FFileName);
            FModified = false;
            return true;
        } catch (const std::exception& error) {
            Dialogs().ShowMessage(this, {TMsgKind::Error, Tr("dialog.error.title"),
                                         ErrorText("dialog.error.autosave", error), TMsgButtons::Ok});
            return Dialogs().ShowMessage(this, {TMsgKind::Warning, Tr("dialog.confirmexit.title"),
                                                Tr("dialog.confirmexit.message"), TMsgButtons::YesNo}) ==
                   TMsgAnswer::Yes;
        }
    }
    return QuerySaveChanges() != TMsgAnswer::Cancel;
}
