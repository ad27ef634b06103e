// The main window: the open document with its entry tree and the editor for the
// selected entry, the menus, the toolbar and every command.
#pragma once

#include "model/uentryplace.h"
#include "session/udocumentsession.h"
#include "session/uopenedattachments.h"
#include "ui/udialogseam.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

class QAction;
class QDialog;
class QMenu;
class QLabel;
class QPushButton;
class QSplitter;
class QTimer;
class QToolBar;
class QModelIndex;
class TAttachmentStrip;
class TConflictCopies;
class TDataModel;
class TDiskWatch;
class TEntryTreeNode;
class TEncryptionForm;
class TDocumentLockKeeper;
class TRecentFilesKeeper;
class TRecoveryKeeper;
class TEntryTreeModel;
class TEntryTreeWidget;
class TFindBar;
class TLockController;
class TLockPanel;
class TPreviewPane;
class TSourceEditor;
class TSpelling;
template <class TWindow> struct TActionRow;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // arguments: the command line after the program name; a first argument naming
    // an existing file is opened after asking for its password.
    explicit TMainForm(const QStringList& arguments = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The about box created at start-up; the About command shows this same window
    // every time.
    void SetAboutBox(QDialog* aboutBox) { FAboutBox = aboutBox; }

    // The open document: the window shows it and asks the user; the session owns it and acts on it.
    [[nodiscard]] TDocumentSession& Session() const { return *FSession; }
    [[nodiscard]] TDataModel& Model() const { return FSession->Model(); }
    // The entry of the selected tree item, or null.
    [[nodiscard]] TEntryTreeNode* CurrentNode() const;
    [[nodiscard]] const QString& FileName() const { return FSession->FileName(); }
    [[nodiscard]] bool IsModified() const { return FSession->IsModified(); }
    // Whether this window's recovery copy of its document is on the disk, complete.
    [[nodiscard]] bool RecoveryCopyWritten() const;

    // Locking (umain_lock.cpp). The tree is kept encrypted under the document's password, and every plaintext
    // copy the window holds is wiped. automatic: an idle timer or the desktop asks, so a dialog that is open
    // is cancelled first and an untitled, unchanged document is not locked. False when the window stays
    // unlocked (for now: after a cancelled dialog the lock follows by itself).
    bool LockDocument(bool automatic = false);
    [[nodiscard]] bool IsLocked() const { return FSession->IsSealed(); }
    // Unlocks with the password typed into the lock panel, or says on the panel why not.
    void UnlockFromPanel();
    // Locks after the given time without keyboard or mouse input; 0: never.
    void SetIdleLockInterval(int milliseconds);

    // Selects the entry's item, shows the entry in the editor and, when
    // focusEditor is set and the window is visible, moves the keyboard focus to
    // the editor.
    void SelectEntry(TEntryTreeNode* entry, bool focusEditor);
    // Opens a document file after asking for its password; on any failure the
    // open document stays as it was.
    void OpenDocument(const QString& path);

    // Drag and drop on the tree view; target is the row under the mouse (invalid: empty space).
    [[nodiscard]] bool TreeDragOver(QObject* source, const QModelIndex& target) const;
    void TreeDragDrop(const QModelIndex& target);
    void TreeDropBeside(const QModelIndex& target, bool after);

    // Looks at the open document's file now: reloads it when this window holds no changes, shows the changed
    // bar when it does. The file watcher calls it once a burst of changes has settled.
    void CheckFileOnDisk();
    void ChangedBarMerge();
    void ChangedBarReload();
    void ChangedBarIgnore();

    // Whether the window may close now; writes a modified, stored document
    // silently.
    [[nodiscard]] bool FormCloseQuery();

public slots:
    void ActionNewExecute();
    void ActionOpenExecute();
    void ActionSaveExecute();
    void ActionSaveAsExecute();
    void ActionRevertExecute();
    void ActionSetPasswordExecute();
    void ActionExitExecute();
    void ActionCutExecute();
    void ActionCopyExecute();
    void ActionPasteExecute();
    void ActionAddSiblingExecute();
    void ActionNewSiblingExecute();
    void ActionAddChildExecute();
    void ActionRenameExecute();
    void ActionDeleteExecute();
    void ActionMoveUpExecute();
    void ActionMoveDownExecute();
    void MoveOutOfParentExecute();
    void MoveIntoPreviousExecute();
    void ActionSearchExecute();
    void ActionSettingsExecute();
    void ActionTextEncryptionExecute();
    void ActionPasswordGenExecute();
    void ActionAboutExecute();
    void ActionCheckUpdatesExecute();
    void ClearRecentClick();
    void ActionExportExecute();
    void ActionImportExecute();
    void ActionPrintExecute();
    void ActionUndoExecute();
    void ActionRedoExecute();
    void ActionSelectAllExecute();
    void ActionFindInEntryExecute();
    void ActionReplaceExecute();
    void ActionFindNextExecute();
    void ActionFindPreviousExecute();
    void ActionPreviewExecute();
    void ActionWordWrapExecute();
    void ActionLineNumbersExecute();
    void ActionZoomInExecute();
    void ActionZoomOutExecute();
    void ActionZoomResetExecute();
    void ActionLockExecute();
    void ActionAttachFileExecute();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Construction (umain_layout.cpp) and the catalogue texts (umain_translations.cpp).
    // Every action of the window, one row each: name, texts, shortcuts, icon, handler (umain_layout.cpp).
    static std::span<const TActionRow<TMainForm>> ActionTable();
    void CreateActions();
    void ReleaseEditorKeys();
    void CreateMenus();
    void CreateToolBar();
    void CreateTreePopupMenu();
    void CreateClientArea();
    // The tree's width in a new window and the width of the splitter's handles.
    static constexpr int TreeWidth = 320;
    static constexpr int SplitterWidth = 5;
    void ShowTreePopupMenu(const QPoint& pos);
    void ApplyTranslations();

    // Title and modified mark, the status bar and the changed bar: what the session's state says.
    void UpdateTitle();
    void MarkModified();
    // The session's signals (umain_session.cpp).
    void ConnectSession();
    void TreeAboutToBeReplaced();
    [[nodiscard]] std::vector<const TEntryTreeNode*> ExpandedEntries() const;
    void TreeReplaced(TTreeChange change);
    // Runs a command of the user: the session is busy meanwhile, and what the command did not catch itself is
    // shown instead of leaving the slot. Every entry point of the window's commands goes through it.
    void RunCommand(void (TMainForm::*handler)());
    void RunCommand(const std::function<void()>& command);
    // How the window waits for the session's work on a worker thread: painting, but taking no input; what the
    // user types meanwhile comes once the work is done. Past 300 ms the status bar says so.
    void WaitForWork(const std::function<bool()>& done);
    bool FCloseAfterWork = false;
    // Runs a step that only fails when the settings file cannot be written, and reports such a failure in an
    // error box, so that the program goes on with the values it holds in memory.
    void RunReportingErrors(const std::function<void()>& step);

    // Tree view and editor in step (umain_treeview.cpp).
    void RebuildTree();
    void SelectFirstEntry(bool focusEditor);
    void ShowEntryInEditor(TEntryTreeNode* entry);
    void TreeSelectionChanged();
    void EditorChange();

    // Node commands (umain_nodecommands.cpp).
    [[nodiscard]] QString AskEntryTitle(const QString& caption, const QString& prompt, const QString& preset);
    [[nodiscard]] QString AskNewEntryTitle();
    void FinishWith(TEntryTreeNode* entry);
    void FinishMove(TEntryTreeNode* entry);

    // Document commands (umain_documentcommands.cpp).
    // The document named on the command line (opened, or kept as the new document's name when it does not
    // exist yet), or else the last one used when the user asked for it.
    void OpenAtStart(const QStringList& arguments);
    [[nodiscard]] TMsgAnswer QuerySaveChanges();
    // When another window has path open, says so and asks whether to open it here as well.
    [[nodiscard]] bool MayOpenHere(const QString& path);
    // Revert is offered while there are unsaved changes and a file to go back to.
    void UpdateRevertAction();
    [[nodiscard]] bool SaveDocument(const QString& path);
    // A written document whose previous version could not be kept as a backup says so on the status bar.
    void ReportBackup(const TSaveResult& result);
    [[nodiscard]] TFileDialogRequest DocumentFileRequest() const;

    // The View menu, the find bar and the preview (umain_viewcommands.cpp).
    void CreateViewCommands();
    // Spelling, once the session is there (umain_viewcommands.cpp).
    void CreateSpelling();
    // The preview's way to the shown entry's attachments, once the session is there (umain_viewcommands.cpp).
    void ConnectPreview();
    // Keys of the tree alone (Delete, Insert, Ctrl+Shift+Left and Right) and F2 (umain_nodecommands.cpp).
    void CreateTreeKeys();
    void ApplyViewSettings();
    void ApplyViewTranslations();
    void UpdatePreview();
    void SavePreviewWidth();

    // Export, import and print (umain_exchangecommands.cpp).
    [[nodiscard]] QString NotebookTitle() const;
    void ExportTo(const TExportChoice& choice, const QString& path, const TEntryTreeNode* selected);
    void ImportFrom(const TImportChoice& choice);
    // Asks where to save the attachment named name of the entry, then writes it there (owner-only).
    void SaveAttachmentAs(TEntryId entry, const QString& name);

    // The file on the disk and other writers (umain_diskchanges.cpp).
    enum class TDiskDecision { Write, Stop, SavedElsewhere };
    // Before writing over path: when another program changed it since it was read or written here, asks
    // whether to merge, overwrite, save elsewhere or cancel.
    [[nodiscard]] TDiskDecision CheckDiskBeforeWrite(const QString& path);
    // The same when the file there is one no password opens: overwrite (keeping it as a backup), save
    // elsewhere or cancel.
    [[nodiscard]] TDiskDecision CheckUnreadableBeforeWrite(const QString& path);
    [[nodiscard]] std::optional<bool> SettledBeforeWrite(const QString& path);
    // Reads another writer's version of the document at path under the document's password or, when that does
    // not open it, one asked for. Nothing when the password was not given or the file could not be read (which
    // is shown). unreadable, when given, is set for a file no password opens (damaged, not a document), which
    // is then left to the caller to show.
    [[nodiscard]] std::optional<TOtherVersion> ReadOtherWriter(const std::string& path, bool* unreadable = nullptr);
    // Merges the file's version into the window's, against the version last read or written; false when
    // the file could not be read or its password was not given.
    [[nodiscard]] bool MergeFileIntoWindow(const QString& path);

    // Conflict copies of sync tools (umain_conflictcopies.cpp).
    // After opening path: offers to merge the conflict copies beside it into the window, one after another.
    void OfferConflictCopies(const QString& path);

    // Watching the file (umain_watch.cpp).
    void CreateChangedBar(QWidget* parent);
    void CreateFileWatcher();
    // Reads the file again into the window, keeping the selected entry, the expanded branches and the editor
    // position where their titles still exist; false when the file could not be read (unreadable: see
    // ReadOtherWriter).
    bool ReloadFromDisk(bool* unreadable = nullptr);
    // Another program left the file unreadable: the window says so and keeps its version as the one to write.
    void ShowUnreadableOnDisk();
    void CloseChangedBar();

    // Status bar (umain_statusbar.cpp).
    void CreateStatusBar();
    void UpdateStatusBar();
    void EditorCaretMoved(int line, int index);

    // Recovery copies of a modified document (umain_recovery.cpp).
    void CreateRecoveryKeeper();
    // After opening path: offers a recovery copy newer than the file.
    void OfferRecovery(const QString& path);

    // Locking (umain_lock.cpp; when it happens by itself: ulockcontroller.h).
    // What a locked window keeps besides the session's ciphertext: the places to go back to, no note text.
    struct TLockedView {
        std::vector<int> Selected; // child indexes from the root down to the selected entry
        int Line = 0;
        int Index = 0;
        int FirstVisibleLine = 0;
        // The text of every open text encryption window, encrypted under the document's password.
        std::vector<std::pair<QPointer<TEncryptionForm>, std::string>> TextWindows;
    };
    void CreateLock();
    void ApplyLockTranslations();
    void ClearClipboardIfOurs();
    void WipeEditor();
    void WipeWindowTexts();
    // Every modal window is closed as by its Escape key.
    void CancelModalWindows();
    void ShowLockPanel(bool locked);
    [[nodiscard]] bool LockedCloseQuery();

    // Attachments (umain_attachments.cpp): Node > Attach File, files dropped on a tree row or the editor, a picture
    // pasted into the editor, and the strip below the editor with its commands.
    void CreateAttachments();
    // Attaches the files to the entry with that id, saying why for each one it cannot take; when that entry is the
    // one shown, the pictures get a reference in its text at position (a byte position of the editor), if given.
    void AttachFiles(TEntryId id, const QStringList& files, std::optional<long> position);
    // Runs attach as a command once the event that asked for it (a drop) has been answered.
    void AttachLater(std::function<void()> attach);
    // Whether the clipboard held a picture alone; it is attached to the entry shown as a PNG and referenced at the
    // caret.
    bool PasteImage();
    void InsertIntoEditor(long position, const std::string& text);
    void ReplaceInEditor(const std::string& from, const std::string& to);
    void ShowAttachmentsOf(const TEntryTreeNode* entry);
    // The lock lets go of everything: the strip's thumbnails, removed attachments and the copies given to programs.
    void ReleaseAttachments();
    void OpenAttachment(const QString& name);
    void SaveCurrentAttachmentAs(const QString& name);
    void RenameAttachment(const QString& name);
    void RemoveAttachment(const QString& name);
    void UndoRemoveAttachment();

    // Recent files (umain_recentfiles.cpp).
    void BuildRecentMenu();
    void RecentFileClick(QAction* item);

    // Controls, named as in the form layout; each has its field's name as object name, by which tests find it.
    QToolBar* FToolBar = nullptr;
    TEntryTreeWidget* FTreeView = nullptr;
    TEntryTreeModel* FTreeModel = nullptr; // the view's picture of the session's tree
    QSplitter* FSplitter = nullptr;
    TSourceEditor* FEditor = nullptr;
    TSpelling* FSpelling = nullptr; // the editor's spelling check, its menu items and its context menu
    TFindBar* FFindBar = nullptr;
    TPreviewPane* FPreview = nullptr;
    QMenu* MenuFile = nullptr;
    QMenu* MenuFileRecent = nullptr;
    QMenu* MenuEdit = nullptr;
    QMenu* MenuNode = nullptr;
    QMenu* MenuView = nullptr;
    QMenu* MenuTools = nullptr;
    QMenu* MenuHelp = nullptr;
    QMenu* TreePopupMenu = nullptr;
    // Above the editor, shown while another program's change waits for a decision (umain_watch.cpp).
    QWidget* FChangedBar = nullptr;
    QLabel* LabelChanged = nullptr;
    QPushButton* ButtonChangedMerge = nullptr;
    QPushButton* ButtonChangedReload = nullptr;
    QPushButton* ButtonChangedIgnore = nullptr;
    // The status bar: file state, number of entries, the caret's line and column (umain_statusbar.cpp).
    QLabel* StatusState = nullptr;
    QLabel* StatusEntries = nullptr;
    QLabel* StatusCaret = nullptr;

    QAction* ActionNew = nullptr;
    QAction* ActionOpen = nullptr;
    QAction* ActionSave = nullptr;
    QAction* ActionSaveAs = nullptr;
    QAction* ActionRevert = nullptr;
    QAction* ActionExit = nullptr;
    QAction* ActionCut = nullptr;
    QAction* ActionCopy = nullptr;
    QAction* ActionPaste = nullptr;
    QAction* ActionAddSibling = nullptr;
    QAction* ActionNewSibling = nullptr;
    QAction* ActionAddChild = nullptr;
    QAction* ActionRename = nullptr;
    QAction* ActionDelete = nullptr;
    QAction* ActionMoveUp = nullptr;
    QAction* ActionMoveDown = nullptr;
    QAction* ActionMoveLeft = nullptr;
    QAction* ActionMoveRight = nullptr;
    QAction* ActionPasswordGen = nullptr;
    QAction* ActionSearch = nullptr;
    QAction* ActionSettings = nullptr;
    QAction* ActionSetPassword = nullptr;
    QAction* ActionTextEncryption = nullptr;
    QAction* ActionAbout = nullptr;
    QAction* ActionCheckUpdates = nullptr;
    QAction* ActionExport = nullptr;
    QAction* ActionImport = nullptr;
    QAction* ActionPrint = nullptr;
    QAction* ActionUndo = nullptr;
    QAction* ActionRedo = nullptr;
    QAction* ActionSelectAll = nullptr;
    QAction* ActionFindInEntry = nullptr;
    QAction* ActionReplace = nullptr;
    QAction* ActionFindNext = nullptr;
    QAction* ActionFindPrevious = nullptr;
    QAction* ActionPreview = nullptr;
    QAction* ActionWordWrap = nullptr;
    QAction* ActionLineNumbers = nullptr;
    QAction* ActionZoomIn = nullptr;
    QAction* ActionZoomOut = nullptr;
    QAction* ActionZoomReset = nullptr;
    QAction* ActionLock = nullptr;
    QAction* ActionAttachFile = nullptr;
    TLockPanel* FLockPanel = nullptr; // the window's only content while locked (object name "LockPanel")

    TDocumentSession* FSession = nullptr;
    // The services around the session, each following its signals.
    TDiskWatch* FDiskWatch = nullptr;
    TRecoveryKeeper* FRecovery = nullptr;
    TConflictCopies* FConflictCopies = nullptr;
    TRecentFilesKeeper* FRecentFiles = nullptr;
    TDocumentLockKeeper* FLockKeeper = nullptr; // the lock file beside the open document
    bool FLoadingEditor = false;
    // Counts the entries shown in the editor: selecting shows an entry once, whether or not the selection moved.
    unsigned long FEntryShows = 0;
    // What the view showed before the session replaced the tree, to show again where its titles still lead.
    struct TViewPlace {
        TEntryPlace Selected;
        std::set<TEntryPlace> Expanded;
        int Line = 0;
        int Index = 0;
        int FirstVisibleLine = 0;
    };
    std::optional<TViewPlace> FViewBeforeReplace;
    QDialog* FAboutBox = nullptr; // not owned
    std::unique_ptr<TLockedView> FLocked;
    QWidget* FUnlockedCentral = nullptr; // the document's widgets, kept aside while locked
    QList<QAction*> FActionsDisabledByLock;
    TLockController* FLockController = nullptr;   // idle time and the desktop's lock and sleep signals
    TAttachmentStrip* FAttachmentStrip = nullptr; // below the editor (object name "FAttachmentStrip")
    // Attachments removed since the last save, by entry, for Undo Remove; forgotten on save, discard, replace, lock.
    std::vector<std::pair<TEntryId, TDataModel::TRemovedAttachment>> FRemovedAttachments;
    TOpenedAttachments FOpenedAttachments; // the copies handed to other programs, wiped on close and lock
};
