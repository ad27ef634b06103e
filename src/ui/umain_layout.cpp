// The form layout of the main window: client area, actions, main menu, toolbar
// and the tree's context menu.
#include "ui/umain.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "ui/uactiontable.h"
#include "ui/uattachmentstrip.h"
#include "ui/ucutnotice.h"
#include "ui/ufindbar.h"
#include "ui/uhintonlytooltips.h"
#include "ui/uimages.h"
#include "ui/umain_treewidget.h"
#include "ui/upreviewpane.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Stands in the action table for rows that show no image.
constexpr int NoImage = NoActionImage;
// The toolbar's minimum height in pixels, set in CreateToolBar.
constexpr int ToolBarHeight = 26;

} // namespace

// Builds the splitter's three panes: the tree, the editor column and the preview. FEditor must
// exist before the cut notice and the find bar, which are built on it, and before CreateActions,
// whose ReleaseEditorKeys changes its key bindings.
void TMainForm::CreateClientArea() {
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("FSplitter"));
    FSplitter->setHandleWidth(SplitterWidth);
    FSplitter->setChildrenCollapsible(false);

    FTreeView = new TEntryTreeWidget(FSplitter);
    FTreeView->setObjectName(QStringLiteral("FTreeView"));
    // With a custom policy the tree emits customContextMenuRequested instead of showing a menu of
    // its own; ShowTreePopupMenu answers that signal.
    FTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree widget only forwards drag questions and drops to these hooks; which targets accept
    // a drag and what a drop does are decided in TreeDragOver and TreeDragDrop.
    FTreeView->OnDragOver = [this](QObject* source, const QModelIndex& target) { return TreeDragOver(source, target); };
    FTreeView->OnDragDrop = [this](const QModelIndex& target) { TreeDragDrop(target); };
    connect(FTreeView, &QWidget::customContextMenuRequested, this, &TMainForm::ShowTreePopupMenu);

    FEditor = new TSourceEditor(FSplitter);
    FEditor->setObjectName(QStringLiteral("FEditor"));
    // Every change to the editor's text, typed or set from code, reaches EditorChange.
    connect(FEditor, &QsciScintilla::textChanged, this, &TMainForm::EditorChange);

    // The editor with the bar that reports another program's change and the notice of a text shown cut above it
    // (both hidden until then) and the find bar below it, and the preview beside them.
    auto* editorPane = new QWidget(FSplitter);
    editorPane->setObjectName(QStringLiteral("EditorColumn"));
    auto* editorColumn = new QVBoxLayout(editorPane);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(0);
    // CreateChangedBar creates FChangedBar, which the next line adds, so these two steps keep this
    // order.
    CreateChangedBar(editorPane);
    editorColumn->addWidget(FChangedBar);
    // The notice asks for the current entry's stored text each time through this callback rather
    // than holding a pointer into the tree; with no entry selected it gets an empty view.
    editorColumn->addWidget(new TCutNotice(
        *FEditor,
        [this] {
            const TEntryTreeNode* entry = CurrentNode();
            return entry != nullptr ? std::string_view(entry->Content) : std::string_view();
        },
        editorPane));
    // The editor was created under the splitter; giving it the column as parent takes it out of
    // the splitter, so the splitter keeps three panes and the editor sits between the notice and
    // the find bar.
    FEditor->setParent(editorPane);
    editorColumn->addWidget(FEditor, 1);
    FFindBar = new TFindBar(FEditor, editorPane);
    editorColumn->addWidget(FFindBar);
    FAttachmentStrip = new TAttachmentStrip(editorPane);
    editorColumn->addWidget(FAttachmentStrip);
    // The preview starts hidden; only the tree and the editor column are visible at first.
    FPreview = new TPreviewPane(FSplitter);
    FPreview->hide();

    // These calls fix the pane order (tree, editor column, preview), and the stretch factors below
    // refer to panes by that order.
    FSplitter->addWidget(FTreeView);
    FSplitter->addWidget(editorPane);
    FSplitter->addWidget(FPreview);
    // Only the editor column (index 1) grows or shrinks when the window is resized; the tree and
    // the preview keep their widths.
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setStretchFactor(2, 0);
    // Sizes for a nominal 1100-pixel width: the tree gets TreeWidth and the editor column gets
    // what is left after the tree and one handle; for instance a 250-pixel tree with a 5-pixel
    // handle leaves 845.
    FSplitter->setSizes({TreeWidth, 1100 - TreeWidth - SplitterWidth});
    setCentralWidget(FSplitter);
}

// One static array, built on first call, describes every action; the span points into that array
// and stays valid for the program's life. CreateActions builds the actions from it, and
// ReleaseEditorKeys reads the same shortcuts, so a key added to a row is taken from the editor
// without further changes.
std::span<const TActionRow<TMainForm>> TMainForm::ActionTable() {
    using W = TMainForm;
    // One row per action reads better than the formatter's one field per line.
    // clang-format off
    static const TActionRow<W> rows[] = {
        {&W::ActionNew, "ActionNew", "menu.file.new", "tooltip.new", {Keys("Ctrl+N")}, ImgNew, &W::ActionNewExecute},
        {&W::ActionOpen, "ActionOpen", "menu.file.open", "tooltip.open",
         {Keys("Ctrl+O")}, ImgOpen, &W::ActionOpenExecute},
        {&W::ActionSave, "ActionSave", "menu.file.save", "tooltip.save",
         {Keys("Ctrl+S")}, ImgSave, &W::ActionSaveExecute},
        {&W::ActionSaveAs, "ActionSaveAs", "menu.file.saveas", nullptr,
         {Keys("Ctrl+Shift+S")}, NoImage, &W::ActionSaveAsExecute},
        {&W::ActionRevert, "ActionRevert", "menu.file.revert", "tooltip.revert",
         {}, NoImage, &W::ActionRevertExecute},
        {&W::ActionExit, "ActionExit", "menu.file.exit", nullptr,
         // Ctrl+Q as a second key only: the menu shows Exit without one, as it always has.
         {QKeySequence(), Keys("Ctrl+Q")}, ImgExit, &W::ActionExitExecute},
        {&W::ActionCut, "ActionCut", "menu.edit.cut", "tooltip.cut", {Keys("Ctrl+X")}, ImgCut, &W::ActionCutExecute},
        {&W::ActionCopy, "ActionCopy", "menu.edit.copy", "tooltip.copy",
         {Keys("Ctrl+C")}, ImgCopy, &W::ActionCopyExecute},
        {&W::ActionPaste, "ActionPaste", "menu.edit.paste", "tooltip.paste",
         {Keys("Ctrl+V")}, ImgPaste, &W::ActionPasteExecute},
        {&W::ActionAddSibling, "ActionAddSibling", "popup.newmainnode", "tooltip.newmainnode",
         {}, ImgAddSibling, &W::ActionAddSiblingExecute},
        {&W::ActionNewSibling, "ActionNewSibling", "popup.newsibling", "tooltip.newsibling",
         {}, ImgNewSibling, &W::ActionNewSiblingExecute},
        {&W::ActionAddChild, "ActionAddChild", "popup.newchild", "tooltip.newchild",
         {}, ImgAddChild, &W::ActionAddChildExecute},
        {&W::ActionRename, "ActionRename", "popup.editnode", "tooltip.editnode", {}, NoImage, &W::ActionRenameExecute},
        {&W::ActionDelete, "ActionDelete", "popup.deletenode", "tooltip.deletenode",
         {}, ImgDelete, &W::ActionDeleteExecute},
        {&W::ActionMoveUp, "ActionMoveUp", "menu.edit.moveup", "tooltip.moveup",
         {Keys("Ctrl+Up")}, ImgMoveUp, &W::ActionMoveUpExecute},
        {&W::ActionMoveDown, "ActionMoveDown", "menu.edit.movedown", "tooltip.movedown",
         {Keys("Ctrl+Down")}, ImgMoveDown, &W::ActionMoveDownExecute},
        // The keys act in the tree only (in the editor they select words); the menu shows them all the same.
        {&W::ActionMoveLeft, "ActionMoveLeft", "menu.node.moveleft", nullptr,
         {Keys("Ctrl+Shift+Left")}, NoImage, &W::MoveOutOfParentExecute},
        {&W::ActionMoveRight, "ActionMoveRight", "menu.node.moveright", nullptr,
         {Keys("Ctrl+Shift+Right")}, NoImage, &W::MoveIntoPreviousExecute},
        {&W::ActionPasswordGen, "ActionPasswordGen", "menu.encryption.passwordgen", nullptr,
         {}, NoImage, &W::ActionPasswordGenExecute},
        {&W::ActionSearch, "ActionSearch", "menu.tools.search", nullptr,
         {Keys("Ctrl+F")}, ImgSearch, &W::ActionSearchExecute},
        {&W::ActionSettings, "ActionSettings", "menu.edit.settings", nullptr, {}, NoImage, &W::ActionSettingsExecute},
        {&W::ActionSetPassword, "ActionSetPassword", "menu.encryption.setpassword", "menu.encryption.setpassword",
         {}, NoImage, &W::ActionSetPasswordExecute},
        {&W::ActionTextEncryption, "ActionTextEncryption", "menu.encryption.textencryption",
         "menu.encryption.textencryption", {}, ImgTextEncryption, &W::ActionTextEncryptionExecute},
        {&W::ActionAbout, "ActionAbout", "menu.help.about", "tooltip.about", {}, ImgAbout, &W::ActionAboutExecute},
        {&W::ActionCheckUpdates, "ActionCheckUpdates", "menu.help.checkupdates", nullptr,
         {}, NoImage, &W::ActionCheckUpdatesExecute},
        {&W::ActionExport, "ActionExport", "menu.file.export", nullptr, {}, NoImage, &W::ActionExportExecute},
        {&W::ActionImport, "ActionImport", "menu.file.import", nullptr, {}, NoImage, &W::ActionImportExecute},
        {&W::ActionPrint, "ActionPrint", "menu.file.print", nullptr,
         {QKeySequence::Print}, ImgPrint, &W::ActionPrintExecute},
        {&W::ActionUndo, "ActionUndo", "menu.edit.undo", nullptr, {QKeySequence::Undo}, ImgUndo, &W::ActionUndoExecute},
        {&W::ActionRedo, "ActionRedo", "menu.edit.redo", nullptr,
         {Keys("Ctrl+Y"), Keys("Ctrl+Shift+Z")}, ImgRedo, &W::ActionRedoExecute},
        {&W::ActionSelectAll, "ActionSelectAll", "menu.edit.selectall", nullptr,
         {QKeySequence::SelectAll}, ImgSelectAll, &W::ActionSelectAllExecute},
        {&W::ActionFindInEntry, "ActionFindInEntry", "menu.edit.findinentry", nullptr,
         {Keys("Ctrl+Shift+F")}, ImgSearch, &W::ActionFindInEntryExecute},
        {&W::ActionReplace, "ActionReplace", "menu.edit.replace", nullptr,
         {Keys("Ctrl+H")}, ImgReplace, &W::ActionReplaceExecute},
        {&W::ActionFindNext, "ActionFindNext", "menu.edit.findnext", nullptr,
         {Keys("F3")}, NoImage, &W::ActionFindNextExecute},
        {&W::ActionFindPrevious, "ActionFindPrevious", "menu.edit.findprevious", nullptr,
         {Keys("Shift+F3")}, NoImage, &W::ActionFindPreviousExecute},
        {&W::ActionPreview, "ActionPreview", "menu.view.preview", nullptr,
         {Keys("F9")}, ImgPreview, &W::ActionPreviewExecute, true},
        {&W::ActionWordWrap, "ActionWordWrap", "menu.view.wordwrap", nullptr,
         {}, NoImage, &W::ActionWordWrapExecute, true},
        {&W::ActionLineNumbers, "ActionLineNumbers", "menu.view.linenumbers", nullptr,
         {}, NoImage, &W::ActionLineNumbersExecute, true},
        {&W::ActionZoomIn, "ActionZoomIn", "menu.view.zoomin", nullptr,
         {QKeySequence::ZoomIn}, NoImage, &W::ActionZoomInExecute},
        {&W::ActionZoomOut, "ActionZoomOut", "menu.view.zoomout", nullptr,
         {QKeySequence::ZoomOut}, NoImage, &W::ActionZoomOutExecute},
        {&W::ActionZoomReset, "ActionZoomReset", "menu.view.zoomreset", nullptr,
         {Keys("Ctrl+0")}, NoImage, &W::ActionZoomResetExecute},
        {&W::ActionLock, "ActionLock", "menu.file.lock", nullptr,
         {Keys("Ctrl+L")}, NoImage, &W::ActionLockExecute, false, "system-lock-screen"},
        {&W::ActionAttachFile, "ActionAttachFile", "menu.node.attachfile", "tooltip.attachfile",
         {}, NoImage, &W::ActionAttachFileExecute, false, "mail-attachment"},
    };
    // clang-format on
    return rows;
}

// Each action's trigger goes through RunCommand with the row's handler rather than calling it
// directly. The actions must exist before ReleaseEditorKeys, CreateMenus, CreateToolBar and
// CreateTreePopupMenu, which all read the action fields.
void TMainForm::CreateActions() {
    CreateTableActions(this, ActionTable(), [this](void (TMainForm::*handler)()) { RunCommand(handler); });
    ReleaseEditorKeys();
}

// The editor binds many Ctrl keys to commands of its own (Ctrl+L cuts the line, Ctrl+Up scrolls, ...) and, while
// it has the focus, keeps them from the window. Every key of a window command is taken from it, so the key does
// what the menu says wherever the focus is; the editing commands the window hands to the editor anyway (cut,
// copy, paste, undo, redo, select all, zoom) keep the editor's own binding.
void TMainForm::ReleaseEditorKeys() {
    // The editing commands the window hands on to the editor; their keys stay bound in the editor.
    const QList<QAction*> editing = {ActionCut,       ActionCopy,   ActionPaste,   ActionUndo,     ActionRedo,
                                     ActionSelectAll, ActionZoomIn, ActionZoomOut, ActionZoomReset};
    // The tree's own keys (see CreateTreeKeys) leave the editor its binding.
    const QList<QAction*> treeOnly = {ActionMoveLeft, ActionMoveRight};
    for (const TActionRow<TMainForm>& row : ActionTable()) {
        // Each row's action is read through its member pointer and compared by identity with both
        // lists.
        if (editing.contains(this->*row.Field) || treeOnly.contains(this->*row.Field))
            continue;
        for (const QKeySequence& keys : row.Shortcuts) {
            if (keys.isEmpty())
                continue;
            // Only the first key combination of each sequence is considered; Ctrl+S, for example,
            // yields one combined key, and every editor command bound to it is cleared.
            const int key = keys[0].toCombined();
            // boundTo finds one command at a time, so the loop asks again until no command has the
            // key as its primary or its alternate binding; each pass clears the match it found, so
            // the loop ends.
            while (QsciCommand* command = FEditor->standardCommands()->boundTo(key)) {
                // A key of 0 leaves the command unbound for that slot, while its other slot keeps
                // any different binding.
                if (command->key() == key)
                    command->setKey(0);
                if (command->alternateKey() == key)
                    command->setAlternateKey(0);
            }
        }
    }
}

// Fills the menu bar from the already created actions; an action that appears in several places is
// the same object, so its enabled and checked state shows the same everywhere. The menu titles are
// fixed English strings here, not looked up through Tr.
void TMainForm::CreateMenus() {
    QMenuBar* bar = menuBar();
    MenuFile = bar->addMenu(QStringLiteral("&File"));
    MenuFile->addActions({ActionNew, ActionOpen, ActionSave, ActionSaveAs, ActionRevert});
    MenuFile->addSeparator();
    MenuFile->addActions({ActionImport, ActionExport, ActionPrint});
    MenuFile->addSeparator();
    // The recent-files submenu is created empty here and kept in MenuFileRecent.
    MenuFileRecent = MenuFile->addMenu(QStringLiteral("Recent Files"));
    MenuFile->addSeparator();
    MenuFile->addAction(ActionExit);

    MenuEdit = bar->addMenu(QStringLiteral("&Edit"));
    MenuEdit->addActions({ActionUndo, ActionRedo});
    MenuEdit->addSeparator();
    MenuEdit->addActions({ActionCut, ActionCopy, ActionPaste, ActionSelectAll});
    MenuEdit->addSeparator();
    MenuEdit->addActions({ActionFindInEntry, ActionReplace, ActionFindNext, ActionFindPrevious});

    MenuNode = bar->addMenu(QStringLiteral("&Node"));
    MenuNode->addActions(
        {ActionAddSibling, ActionNewSibling, ActionAddChild, ActionRename, ActionDelete, ActionMoveUp, ActionMoveDown});
    MenuNode->addSeparator();
    MenuNode->addActions({ActionMoveLeft, ActionMoveRight});
    MenuNode->addSeparator();
    MenuNode->addAction(ActionAttachFile);

    MenuView = bar->addMenu(QStringLiteral("&View"));
    MenuView->addAction(ActionPreview);
    MenuView->addSeparator();
    MenuView->addActions({ActionWordWrap, ActionLineNumbers});
    MenuView->addSeparator();
    MenuView->addActions({ActionZoomIn, ActionZoomOut, ActionZoomReset});

    MenuTools = bar->addMenu(QStringLiteral("&Tools"));
    MenuTools->addAction(ActionSetPassword);
    MenuTools->addSeparator();
    MenuTools->addActions({ActionPasswordGen, ActionSearch, ActionSettings, ActionTextEncryption});

    MenuHelp = bar->addMenu(QStringLiteral("&Help"));
    MenuHelp->addAction(ActionCheckUpdates);
    MenuHelp->addSeparator();
    MenuHelp->addAction(ActionAbout);

    // Gives each menu, the recent-files submenu included, an object name equal to its field name,
    // after all of them exist.
    const std::pair<QMenu*, const char*> names[] = {
        {MenuFile, "MenuFile"}, {MenuFileRecent, "MenuFileRecent"}, {MenuEdit, "MenuEdit"}, {MenuNode, "MenuNode"},
        {MenuView, "MenuView"}, {MenuTools, "MenuTools"},           {MenuHelp, "MenuHelp"}};
    for (const auto& [menu, name] : names)
        menu->setObjectName(QString::fromUtf8(name));
}

// A fixed toolbar: it cannot be moved or floated, and PreventContextMenu stops a right-click on it
// from reaching the main window's menu for hiding toolbars.
void TMainForm::CreateToolBar() {
    FToolBar = addToolBar(QStringLiteral("FToolBar"));
    FToolBar->setObjectName(QStringLiteral("FToolBar"));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
    // The toolbar images are drawn at 16 by 16 pixels.
    FToolBar->setIconSize(QSize(16, 16));
    FToolBar->setMinimumHeight(ToolBarHeight);
    FToolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    FToolBar->addActions({ActionNew, ActionOpen, ActionSave});
    FToolBar->addSeparator();
    FToolBar->addActions({ActionAddSibling, ActionNewSibling, ActionAddChild, ActionDelete});
    FToolBar->addSeparator();
    FToolBar->addActions({ActionMoveUp, ActionMoveDown});
    FToolBar->addSeparator();
    FToolBar->addAction(ActionSearch);
    FToolBar->addSeparator();
    FToolBar->addAction(ActionTextEncryption);
    FToolBar->addSeparator();
    FToolBar->addActions({ActionCut, ActionCopy, ActionPaste});
    FToolBar->addSeparator();
    FToolBar->addAction(ActionAbout);

    ShowOnlyHintsAsToolTips(FToolBar);
}

// The tree's right-click menu reuses the same action objects as the Node menu and the toolbar, so
// no separate enabling logic is needed for it.
void TMainForm::CreateTreePopupMenu() {
    TreePopupMenu = new QMenu(this);
    TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
    TreePopupMenu->addActions({ActionAddSibling, ActionNewSibling, ActionAddChild});
    TreePopupMenu->addSeparator();
    TreePopupMenu->addActions({ActionRename, ActionDelete});
    TreePopupMenu->addSeparator();
    TreePopupMenu->addActions({ActionMoveUp, ActionMoveDown});
    TreePopupMenu->addSeparator();
    TreePopupMenu->addAction(ActionAttachFile);
}

void TMainForm::ShowTreePopupMenu(const QPoint& pos) {
    // pos arrives in the coordinates of the tree's viewport, so it is mapped from the viewport,
    // not from the tree widget, to a screen position. popup shows the menu without waiting for a
    // choice.
    TreePopupMenu->popup(FTreeView->viewport()->mapToGlobal(pos));
}
