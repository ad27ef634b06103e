// Locking the window: the tree is kept only encrypted, every plaintext copy the window holds is wiped, and the
// lock panel asks for the password to bring the document back as it was.
#include "ui/umain.h"

#include "core/ufreedmemorywipe.h"
#include "crypto/ulockleafcrypto.h"
#include "crypto/usecrets.h"
#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "session/urecoverykeeper.h"
#include "settings/umessages.h"
#include "ui/uencryptiondialog.h"
#include "ui/ufindbar.h"
#include "ui/ulockcontroller.h"
#include "ui/ulockpanel.h"
#include "ui/umain_treewidget.h"
#include "ui/upreviewpane.h"
#include "ui/usearchform.h"
#include "ui/utr.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <Qsci/qsciscintilla.h>

#include <exception>

namespace {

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
    connect(FLockPanel, &TLockPanel::UnlockRequested, this, [this] { RunCommand(&TMainForm::UnlockFromPanel); });
    connect(FLockPanel, &TLockPanel::CloseRequested, this, &TMainForm::close);
    FLockController = new TLockController([this](bool automatic) { return LockDocument(automatic); }, this);
}

void TMainForm::SetIdleLockInterval(int milliseconds) {
    FLockController->SetIdleInterval(milliseconds);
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
    // A save or an open is under way: the lock follows once it is done.
    if (FSession->IsWorking()) {
        QTimer::singleShot(50, this, [this, automatic] { (void)LockDocument(automatic); });
        return false;
    }
    if (automatic) {
        // The lock wins over a window that asks: a file dialog is cancelled, a question gets the answer of its
        // Escape key (never a write the user did not confirm), and the lock follows once the command that
        // asked has ended, as it would go on with a tree that is gone.
        if (QApplication::activeModalWidget() != nullptr) {
            CancelModalWindows();
            QTimer::singleShot(0, this, [this] { (void)LockDocument(true); });
            return false;
        }
        if (FSession->FileName().isEmpty() && !FSession->IsModified())
            return false;
    }
    if (!FSession->HasPassword()) {
        TSecretString password;
        if (!Dialogs().AskNewPassword(this, password)) {
            statusBar()->showMessage(Tr("locking.status.nopassword"));
            return false;
        }
        FSession->SetPassword(password.View());
    }
    auto view = std::make_unique<TLockedView>();
    if (const TEntryTreeNode* selected = CurrentNode())
        view->Selected = selected->IndexPath();
    FEditor->getCursorPosition(&view->Line, &view->Index);
    view->FirstVisibleLine = FEditor->firstVisibleLine();
    ClearClipboardIfOurs();
    // Their text is kept encrypted like the tree and comes back on unlock: unsaved text is never lost.
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* encryption = qobject_cast<TEncryptionForm*>(window))
            view->TextWindows.emplace_back(encryption, encryption->TakeTextForLock(Model().Password().Text()));
    // Before the session lets go of the tree, which empties the editor: emptied first, its buffer would keep
    // the text.
    WipeEditor();
    try {
        FSession->Seal();
    } catch (const std::exception& error) {
        ShowEntryInEditor(CurrentNode());
        for (const auto& [window, armour] : view->TextWindows)
            if (window)
                window->RestoreTextAfterLock(armour, Model().Password().Text());
        Dialogs().ShowMessage(this, {TMsgKind::Error, {}, Tr("locking.error", {error.what()}), TMsgButtons::Ok});
        return false;
    }
    // The recovery keeper's snapshot of the tree is freed on its worker; the lock is not done before it is.
    WaitForWork([this] { return !FRecovery->IsLettingGo(); });
    FLocked = std::move(view);
    WipeWindowTexts();
    ShowLockPanel(true);
    return true;
}

void TMainForm::CancelModalWindows() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window);
            dialog != nullptr && dialog->isVisible() && dialog->isModal())
            dialog->reject();
}

void TMainForm::ClearClipboardIfOurs() {
    QClipboard* clipboard = QApplication::clipboard();
    for (const QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
        if (mode == QClipboard::Selection && !clipboard->supportsSelection())
            continue;
        TSecretString text(clipboard->text(mode).toStdString());
        if (!text.Empty() && TreeHolds(*Model().RootNode(), text.Text()))
            clipboard->clear(mode);
    }
}

void TMainForm::WipeEditor() {
    // The editor's buffer keeps deleted text in its gap: it is overwritten by a text as long before it is
    // emptied, neither change going into the undo history, which is emptied too.
    // The entry keeps its text: the blanks are the editor's alone.
    FLoadingEditor = true;
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 0UL);
    // Broken into short lines, so that the blanks are never shown cut: a cut display is built into a buffer sized
    // for its own line breaks, which may be a new one, leaving the old buffer unwritten.
    std::string blanks(static_cast<std::size_t>(FEditor->length()), ' ');
    for (std::size_t at = 1000; at < blanks.size(); at += 1000)
        blanks[at] = '\n';
    FEditor->SetUtf8Text(blanks);
    ShowEntryInEditor(nullptr); // ends the loading
    FEditor->SendScintilla(QsciScintillaBase::SCI_EMPTYUNDOBUFFER);
    FEditor->SendScintilla(QsciScintillaBase::SCI_SETUNDOCOLLECTION, 1UL);
}

void TMainForm::WipeWindowTexts() {
    // The search window shows what the tree held (it is closed by now, or about to be).
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* search = qobject_cast<TSearchForm*>(window))
            search->reject();
    // A locked window shows no titles: the sealed session's tree is empty, and the view shows that.
    FFindBar->Wipe();
    FPreview->Wipe();
    WipeThreadHeapCache();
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
        const QString& fileName = FSession->FileName();
        FLockPanel->SetFileName(fileName.isEmpty() ? Tr("window.title.untitled") : QFileInfo(fileName).fileName());
        FLockPanel->ShowError({});
        FLockPanel->ClearPassword();
        FLockPanel->FocusPassword();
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
    TSecretString password = FLockPanel->TakePassword();
    try {
        FSession->Unseal(password);
    } catch (const EWrongPassword&) {
        FLockPanel->ShowError(Tr("locking.panel.wrong"));
        FLockPanel->FocusPassword();
        return;
    } catch (const std::exception& error) {
        FLockPanel->ShowError(Tr("dialog.error.load", {error.what()}));
        return;
    }
    const std::unique_ptr<TLockedView> locked = std::move(FLocked);
    ShowLockPanel(false);
    UpdateRevertAction(); // whatever it was when the lock came, it follows the document now
    RebuildTree();
    if (TEntryTreeNode* selected = Model().RootNode()->EntryAtIndexPath(locked->Selected))
        SelectEntry(selected, true);
    else
        SelectFirstEntry(true);
    for (const auto& [window, armour] : locked->TextWindows)
        if (window)
            window->RestoreTextAfterLock(armour, password.Text());
    FEditor->setFirstVisibleLine(locked->FirstVisibleLine);
    FEditor->setCursorPosition(locked->Line, locked->Index);
    UpdateTitle();
    // Another program may have written the file meanwhile; the watcher held back while the window was locked.
    CheckFileOnDisk();
}

bool TMainForm::LockedCloseQuery() {
    if (!FSession->IsModified())
        return true;
    // The armour is what the document's file would hold: it is written as it is, without unlocking.
    QString path = FSession->FileName();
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
    } else if (FSession->ChangedOnDisk(path)) {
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
    const TSaveResult result = FSession->SaveSealed(path, true);
    if (result.Outcome != TSaveOutcome::Written) {
        Dialogs().ShowMessage(this, {TMsgKind::Error, Tr("dialog.error.title"),
                                     Tr("dialog.error.autosave", {result.Error}), TMsgButtons::Ok});
        return Dialogs().ShowMessage(this, {TMsgKind::Warning, Tr("dialog.confirmexit.title"),
                                            Tr("dialog.confirmexit.message"), TMsgButtons::YesNo}) == TMsgAnswer::Yes;
    }
    ReportBackup(result);
    return true;
}
