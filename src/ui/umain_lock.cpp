// Locking the window: the tree is kept only encrypted, every plaintext copy the window holds is wiped, and the
// lock panel asks for the password to bring the document back as it was.
#include "ui/umain.h"

#include "core/ufileio.h"
#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"
#include "editor/usourceeditor.h"
#include "model/ubackups.h"
#include "model/udatamodel.h"
#include "model/udocumentio.h"
#include "settings/umessages.h"
#include "settings/usettings.h"
#include "ui/uencryptiondialog.h"
#include "ui/ufindbar.h"
#include "ui/ulockpanel.h"
#include "ui/umain_treewidget.h"
#include "ui/upreviewpane.h"
#include "ui/usearchform.h"
#include "ui/utr.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <Qsci/qsciscintilla.h>

#include <exception>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

// Overwrites every title and text of the tree before it is freed.
void WipeTree(TEntryTreeNode& root) {
    std::vector<TEntryTreeNode*> pending{&root};
    while (!pending.empty()) {
        TEntryTreeNode* node = pending.back();
        pending.pop_back();
        for (std::string* text : {&node->Title, &node->Content}) {
            text->resize(text->capacity());
            SecureWipe(text->data(), text->size());
            std::string().swap(*text);
        }
        for (const auto& child : node->Children)
            pending.push_back(child.get());
    }
}

bool TreeHolds(const TEntryTreeNode& root, const std::string& text) {
    std::vector<const TEntryTreeNode*> pending{&root};
    while (!pending.empty()) {
        const TEntryTreeNode* node = pending.back();
        pending.pop_back();
        if (node->Content.find(text) != std::string::npos || node->Title.find(text) != std::string::npos)
            return true;
        for (const auto& child : node->Children)
            pending.push_back(child.get());
    }
    return false;
}

} // namespace

void TMainForm::CreateLock() {
    MenuFile->insertAction(ActionExit, ActionLock);
    MenuFile->insertSeparator(ActionExit);
    FLockPanel = new TLockPanel(this);
    FLockPanel->hide();
    connect(FLockPanel, &TLockPanel::UnlockRequested, this, &TMainForm::UnlockFromPanel);
    connect(FLockPanel, &TLockPanel::CloseRequested, this, &TMainForm::close);
    CreateIdleLock();
    CreateDesktopLock();
}

void TMainForm::ApplyLockTranslations() {
    FLockPanel->ApplyTranslations();
}

void TMainForm::ActionLockExecute() {
    (void)LockDocument(false);
}

bool TMainForm::LockDocument(bool automatic) {
    if (IsLocked())
        return true;
    if (automatic) {
        // A window asking a question would go on with a tree that is gone once it is answered; the search
        // window only reads, so it is closed and the lock follows once it has gone.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* search = qobject_cast<TSearchForm*>(modal)) {
                search->reject();
                QTimer::singleShot(0, this, [this] { (void)LockDocument(true); });
            }
            return false;
        }
        if (FFileName.isEmpty() && !FModified)
            return false;
    }
    if (FModel->Password.Empty()) {
        TSecretString password;
        if (!Dialogs().AskNewPassword(this, password)) {
            statusBar()->showMessage(Tr("locking.status.nopassword"));
            return false;
        }
        SetPassword(password.Text());
    }
    auto locked = std::make_unique<TLockedDocument>();
    try {
        locked->Armour = BuildDocumentArmour(*FModel->RootNode, FModel->Password);
        if (FBaseTree != nullptr)
            locked->BaseArmour = BuildDocumentArmour(*FBaseTree, FModel->Password);
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("locking.error", {error.what()}), TMsgButtons::Ok});
        return false;
    }
    if (const TEntryTreeNode* selected = CurrentNode())
        locked->Selected = selected->IndexPath();
    FEditor->getCursorPosition(&locked->Line, &locked->Index);
    locked->FirstVisibleLine = FEditor->firstVisibleLine();
    locked->Modified = FModified;
    ClearClipboardIfOurs();
    FLocked = std::move(locked);
    WipeWindowTexts();
    ShowLockPanel(true);
    return true;
}

void TMainForm::ClearClipboardIfOurs() {
    QClipboard* clipboard = QApplication::clipboard();
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !clipboard->supportsSelection())
            continue;
        TSecretString text(clipboard->text(mode).toStdString());
        if (!text.Empty() && TreeHolds(*FModel->RootNode, text.Text()))
            clipboard->clear(mode);
    }
}

void TMainForm::WipeWindowTexts() {
    // Windows that show what the tree holds: the search window (closed by now, or about to be) and the text
    // encryption windows, whose plaintext goes with the lock.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* search = qobject_cast<TSearchForm*>(window))
            search->reject();
        // Their text is kept encrypted like the tree and comes back on unlock: unsaved text is never lost.
        if (auto* encryption = qobject_cast<TEncryptionForm*>(window))
            FLocked->TextWindows.emplace_back(encryption, encryption->TakeTextForLock(FModel->Password.Text()));
    }
    // A locked window shows no titles.
    FTreeView->clear();
    WipeTree(*FModel->RootNode);
    FModel->RootNode = std::make_unique<TEntryTreeNode>(std::string());
    if (FBaseTree != nullptr) {
        WipeTree(*FBaseTree);
        FBaseTree.reset();
    }
    // The editor's buffer keeps deleted text in its gap: it is overwritten by a text as long before it is
    // emptied, neither change going into the undo history, which is emptied too.
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    FEditor->SetUtf8Text(std::string(static_cast<std::size_t>(FEditor->length()), ' '));
    ShowEntryInEditor(nullptr);
    FEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
    FFindBar->CloseBar();
    for (QLineEdit* field : {FFindBar->EditFind, FFindBar->EditReplace})
        field->clear();
    FPreview->Wipe();
    SetPassword({});
#if defined(__GLIBC__)
    // Hands free heap pages back to the system, which drops what freed copies of the text lay in them.
    malloc_trim(0);
#endif
}

void TMainForm::ShowLockPanel(bool locked) {
    if (locked) {
        FActionsDisabledByLock.clear();
        for (QAction* action : findChildren<QAction*>())
            if (action->isEnabled() && action->parent() == this) {
                action->setEnabled(false);
                FActionsDisabledByLock.append(action);
            }
        FUnlockedCentral = takeCentralWidget();
        FUnlockedCentral->hide();
        FUnlockedCentral->setParent(this);
        setCentralWidget(FLockPanel);
        FLockPanel->show();
        FLockPanel->SetFileName(FFileName.isEmpty() ? Tr("window.title.untitled") : QFileInfo(FFileName).fileName());
        FLockPanel->ShowError({});
        FLockPanel->ClearPassword();
        FLockPanel->EditPassword->setFocus();
        menuBar()->hide();
        FToolBar->hide();
        statusBar()->hide();
        return;
    }
    FLockPanel->ClearPassword();
    QWidget* panel = takeCentralWidget();
    panel->hide();
    panel->setParent(this);
    setCentralWidget(FUnlockedCentral);
    FUnlockedCentral->show();
    FUnlockedCentral = nullptr;
    for (QAction* action : std::as_const(FActionsDisabledByLock))
        action->setEnabled(true);
    FActionsDisabledByLock.clear();
    menuBar()->show();
    FToolBar->show();
    statusBar()->show();
}

void TMainForm::UnlockFromPanel() {
    if (!IsLocked())
        return;
    TSecretString password(FLockPanel->EditPassword->text().toStdString());
    FLockPanel->ClearPassword();
    std::unique_ptr<TEntryTreeNode> root;
    std::unique_ptr<TEntryTreeNode> base;
    try {
        root = LoadDocumentArmour(FLocked->Armour, password, FModel->Texts().RootTitle);
        if (!FLocked->BaseArmour.empty())
            base = LoadDocumentArmour(FLocked->BaseArmour, password, FModel->Texts().RootTitle);
    } catch (const ELockleafCrypto&) {
        FLockPanel->ShowError(Tr("locking.panel.wrong"));
        FLockPanel->EditPassword->setFocus();
        return;
    } catch (const std::exception& error) {
        FLockPanel->ShowError(Tr("dialog.error.load", {error.what()}));
        return;
    }
    const std::unique_ptr<TLockedDocument> locked = std::move(FLocked);
    SetPassword(password.Text());
    FModel->RootNode = std::move(root);
    FBaseTree = std::move(base);
    ShowLockPanel(false);
    RebuildTree();
    if (TEntryTreeNode* selected = FModel->RootNode->EntryAtIndexPath(locked->Selected))
        SelectEntry(selected, true);
    else
        SelectFirstEntry(true);
    for (const auto& [window, armour] : locked->TextWindows)
        if (window)
            window->RestoreTextAfterLock(armour, password.Text());
    FEditor->setFirstVisibleLine(locked->FirstVisibleLine);
    FEditor->setCursorPosition(locked->Line, locked->Index);
    FModified = locked->Modified;
    UpdateTitle();
    // Another program may have written the file meanwhile; the watcher held back while the window was locked.
    CheckFileOnDisk();
}

bool TMainForm::LockedCloseQuery() {
    if (!FModified)
        return true;
    // The armour is what the document's file would hold: it is written as it is, without unlocking.
    QString path = FFileName;
    if (path.isEmpty()) {
        const TMsgAnswer answer = Dialogs().ShowMessage(this, {TMsgKind::Confirmation, Tr("dialog.save.title"),
                                                               Tr("dialog.save.message"), TMsgButtons::YesNoCancel});
        if (answer == TMsgAnswer::No)
            return true;
        if (answer != TMsgAnswer::Yes)
            return false;
        path = Dialogs().SaveFileName(this, DocumentFileRequest());
        if (path.isEmpty())
            return false;
    } else if (FDiskVersion.Exists) {
        bool changed = false;
        try {
            changed = ChangedOnDisk(path.toStdString(), FDiskVersion);
        } catch (const std::exception&) {
            changed = false; // reported by the write, if that fails too
        }
        if (changed) {
            // A merge needs the tree: only overwriting is possible without unlocking.
            TChoiceQuestion question;
            question.Kind = TMsgKind::Warning;
            question.Title = Tr("dialog.changedondisk.title");
            question.Text = QString::fromStdString(
                TranslateFmt("locking.close.changedondisk", {QFileInfo(path).fileName().toStdString()}));
            question.Buttons = {Tr("dialog.changedondisk.overwrite"), Tr("dialog.changedondisk.cancel")};
            question.DefaultButton = 1;
            question.EscapeButton = 1;
            if (Dialogs().AskChoice(this, question) != 0)
                return false;
        }
    }
    try {
        const std::string file = path.toStdString();
        int backups = DefaultBackupCount;
        try {
            backups = GetBackupCount();
        } catch (const std::exception&) {
            // Settings that cannot be read do not stop the write; the backups then follow the default.
        }
        TPendingBackup backup(file, backups);
        WriteFileAtomic(file, FLocked->Armour, TFileMode::OwnerOnly);
        (void)backup.Commit();
    } catch (const std::exception& error) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, Tr("dialog.error.title"),
                                     Tr("dialog.error.autosave", {error.what()}), TMsgButtons::Ok});
        return Dialogs().ShowMessage(this, {TMsgKind::Warning, Tr("dialog.confirmexit.title"),
                                            Tr("dialog.confirmexit.message"), TMsgButtons::YesNo}) == TMsgAnswer::Yes;
    }
    ForgetRecovery(FFileName);
    FModified = false;
    FLocked->Modified = false;
    return true;
}
