// The form layout of the main window: client area, actions, main menu, toolbar
// and the tree's context menu.
#include "ui/umain.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "ui/ufindbar.h"
#include "ui/uimages.h"
#include "ui/umain_treewidget.h"
#include "ui/upreviewpane.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int NoImage = -1;
constexpr int TreeWidth = 320;
constexpr int SplitterWidth = 5;
constexpr int ToolBarHeight = 26;

// A toolbar button shows its action's hint as tooltip; an action without a hint
// has no tooltip (Qt would fall back to the caption).
class THintOnlyToolTips : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip) {
            const auto* button = qobject_cast<QToolButton*>(watched);
            if (button != nullptr && button->defaultAction() != nullptr &&
                button->defaultAction()->statusTip().isEmpty())
                return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void TMainForm::CreateClientArea() {
    FSplitter = new QSplitter(Qt::Horizontal, this);
    FSplitter->setObjectName(QStringLiteral("FSplitter"));
    FSplitter->setHandleWidth(SplitterWidth);
    FSplitter->setChildrenCollapsible(false);

    FTreeView = new TEntryTreeWidget(FSplitter);
    FTreeView->setObjectName(QStringLiteral("FTreeView"));
    FTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    FTreeView->OnDragOver = [this](QObject* source, QTreeWidgetItem* target) { return TreeDragOver(source, target); };
    FTreeView->OnDragDrop = [this](QTreeWidgetItem* target) { TreeDragDrop(target); };
    FTreeView->FindEntry = [this](TEntryId id) { return FModel != nullptr ? FModel->FindEntry(id) : nullptr; };
    connect(FTreeView, &QTreeWidget::itemSelectionChanged, this, &TMainForm::TreeSelectionChanged);
    connect(FTreeView, &QTreeWidget::itemExpanded, this, &TMainForm::TreeExpanded);
    connect(FTreeView, &QTreeWidget::itemCollapsed, this, &TMainForm::TreeCollapsed);
    connect(FTreeView, &QWidget::customContextMenuRequested, this, &TMainForm::ShowTreePopupMenu);

    FEditor = new TSourceEditor(FSplitter);
    FEditor->setObjectName(QStringLiteral("FEditor"));
    connect(FEditor, &QsciScintilla::textChanged, this, &TMainForm::EditorChange);
    // The editor scrolls by a line on Ctrl+Up and Ctrl+Down and keeps those keys from the window, whose Move Up
    // and Move Down they are.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_Up, Qt::CTRL | Qt::Key_Down})
        if (QsciCommand* command = FEditor->standardCommands()->boundTo(key.toCombined()))
            command->setKey(0);

    // The editor with the bar that reports another program's change above it (hidden until then) and the
    // find bar below it, and the preview beside them.
    auto* editorPane = new QWidget(FSplitter);
    editorPane->setObjectName(QStringLiteral("EditorColumn"));
    auto* editorColumn = new QVBoxLayout(editorPane);
    editorColumn->setContentsMargins(0, 0, 0, 0);
    editorColumn->setSpacing(0);
    CreateChangedBar(editorPane);
    editorColumn->addWidget(FChangedBar);
    FEditor->setParent(editorPane);
    editorColumn->addWidget(FEditor, 1);
    FFindBar = new TFindBar(FEditor, editorPane);
    editorColumn->addWidget(FFindBar);
    FPreview = new TPreviewPane(FSplitter);
    FPreview->hide();

    FSplitter->addWidget(FTreeView);
    FSplitter->addWidget(editorPane);
    FSplitter->addWidget(FPreview);
    FSplitter->setStretchFactor(0, 0);
    FSplitter->setStretchFactor(1, 1);
    FSplitter->setStretchFactor(2, 0);
    FSplitter->setSizes({TreeWidth, 1100 - TreeWidth - SplitterWidth});
    setCentralWidget(FSplitter);
}

void TMainForm::CreateActions() {
    const auto make = [this](const char* name, const char* caption, int image, void (TMainForm::*handler)()) {
        auto* action = new QAction(QString::fromUtf8(caption), this);
        action->setObjectName(QString::fromUtf8(name));
        if (image != NoImage)
            action->setIcon(ToolImage(image));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    ActionNew = make("ActionNew", "&New", ImgNew, &TMainForm::ActionNewExecute);
    ActionOpen = make("ActionOpen", "&Open...", ImgOpen, &TMainForm::ActionOpenExecute);
    ActionSave = make("ActionSave", "&Save", ImgSave, &TMainForm::ActionSaveExecute);
    ActionSaveAs = make("ActionSaveAs", "Save &As...", NoImage, &TMainForm::ActionSaveAsExecute);
    ActionExit = make("ActionExit", "E&xit", ImgExit, &TMainForm::ActionExitExecute);
    ActionCut = make("ActionCut", "Cu&t", ImgCut, &TMainForm::ActionCutExecute);
    ActionCopy = make("ActionCopy", "&Copy", ImgCopy, &TMainForm::ActionCopyExecute);
    ActionPaste = make("ActionPaste", "&Paste", ImgPaste, &TMainForm::ActionPasteExecute);
    ActionAddSibling =
        make("ActionAddSibling", "Add &Sibling Node", ImgAddSibling, &TMainForm::ActionAddSiblingExecute);
    ActionNewSibling = make("ActionNewSibling", "New Sibling Node", ImgNewSibling, &TMainForm::ActionNewSiblingExecute);
    ActionAddChild = make("ActionAddChild", "Add &Child Node", ImgAddChild, &TMainForm::ActionAddChildExecute);
    ActionRename = make("ActionRename", "&Rename Node", NoImage, &TMainForm::ActionRenameExecute);
    ActionDelete = make("ActionDelete", "&Delete Node", ImgDelete, &TMainForm::ActionDeleteExecute);
    ActionMoveUp = make("ActionMoveUp", "Move Up", ImgMoveUp, &TMainForm::ActionMoveUpExecute);
    ActionMoveDown = make("ActionMoveDown", "Move Down", ImgMoveDown, &TMainForm::ActionMoveDownExecute);
    ActionPasswordGen = make("ActionPasswordGen", "ActionPasswordGen", NoImage, &TMainForm::ActionPasswordGenExecute);
    ActionSearch = make("ActionSearch", "ActionSearch", ImgSearch, &TMainForm::ActionSearchExecute);
    ActionSettings = make("ActionSettings", "ActionSettings", NoImage, &TMainForm::ActionSettingsExecute);
    ActionSetPassword = make("ActionSetPassword", "ActionSetPassword", NoImage, &TMainForm::ActionSetPasswordExecute);
    ActionTextEncryption = make("ActionTextEncryption", "ActionTextEncryption", ImgTextEncryption,
                                &TMainForm::ActionTextEncryptionExecute);
    ActionAbout = make("ActionAbout", "&About", ImgAbout, &TMainForm::ActionAboutExecute);
    ActionCheckUpdates =
        make("ActionCheckUpdates", "ActionCheckUpdates", NoImage, &TMainForm::ActionCheckUpdatesExecute);
    ActionSearch->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    ActionExport = make("ActionExport", "&Export...", NoImage, &TMainForm::ActionExportExecute);
    ActionImport = make("ActionImport", "&Import...", NoImage, &TMainForm::ActionImportExecute);
    ActionPrint = make("ActionPrint", "&Print...", ImgPrint, &TMainForm::ActionPrintExecute);
    ActionUndo = make("ActionUndo", "&Undo", ImgUndo, &TMainForm::ActionUndoExecute);
    ActionRedo = make("ActionRedo", "&Redo", ImgRedo, &TMainForm::ActionRedoExecute);
    ActionSelectAll = make("ActionSelectAll", "Select &All", ImgSelectAll, &TMainForm::ActionSelectAllExecute);
    ActionFindInEntry = make("ActionFindInEntry", "&Find in Entry", ImgSearch, &TMainForm::ActionFindInEntryExecute);
    ActionReplace = make("ActionReplace", "R&eplace", ImgReplace, &TMainForm::ActionReplaceExecute);
    ActionFindNext = make("ActionFindNext", "Find &Next", NoImage, &TMainForm::ActionFindNextExecute);
    ActionFindPrevious = make("ActionFindPrevious", "Find Pre&vious", NoImage, &TMainForm::ActionFindPreviousExecute);
    ActionPreview = make("ActionPreview", "&Preview", ImgPreview, &TMainForm::ActionPreviewExecute);
    ActionWordWrap = make("ActionWordWrap", "&Word Wrap", NoImage, &TMainForm::ActionWordWrapExecute);
    ActionLineNumbers = make("ActionLineNumbers", "&Line Numbers", NoImage, &TMainForm::ActionLineNumbersExecute);
    ActionZoomIn = make("ActionZoomIn", "Zoom &In", NoImage, &TMainForm::ActionZoomInExecute);
    ActionZoomOut = make("ActionZoomOut", "Zoom &Out", NoImage, &TMainForm::ActionZoomOutExecute);
    ActionZoomReset = make("ActionZoomReset", "&Reset Zoom", NoImage, &TMainForm::ActionZoomResetExecute);
    for (QAction* toggle : {ActionPreview, ActionWordWrap, ActionLineNumbers})
        toggle->setCheckable(true);
}

void TMainForm::CreateMenus() {
    QMenuBar* bar = menuBar();
    MenuFile = bar->addMenu(QStringLiteral("&File"));
    MenuFile->addActions({ActionNew, ActionOpen, ActionSave, ActionSaveAs});
    MenuFile->addSeparator();
    MenuFile->addActions({ActionImport, ActionExport, ActionPrint});
    MenuFile->addSeparator();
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

    const std::pair<QMenu*, const char*> names[] = {
        {MenuFile, "MenuFile"}, {MenuFileRecent, "MenuFileRecent"}, {MenuEdit, "MenuEdit"}, {MenuNode, "MenuNode"},
        {MenuView, "MenuView"}, {MenuTools, "MenuTools"},           {MenuHelp, "MenuHelp"}};
    for (const auto& [menu, name] : names)
        menu->setObjectName(QString::fromUtf8(name));
}

void TMainForm::CreateToolBar() {
    FToolBar = addToolBar(QStringLiteral("FToolBar"));
    FToolBar->setObjectName(QStringLiteral("FToolBar"));
    FToolBar->setMovable(false);
    FToolBar->setFloatable(false);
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

    auto* filter = new THintOnlyToolTips(FToolBar);
    for (QAction* action : FToolBar->actions())
        if (QWidget* button = FToolBar->widgetForAction(action))
            button->installEventFilter(filter);
}

void TMainForm::CreateTreePopupMenu() {
    TreePopupMenu = new QMenu(this);
    TreePopupMenu->setObjectName(QStringLiteral("TreePopupMenu"));
    TreePopupMenu->addActions({ActionAddSibling, ActionNewSibling, ActionAddChild});
    TreePopupMenu->addSeparator();
    TreePopupMenu->addActions({ActionRename, ActionDelete});
    TreePopupMenu->addSeparator();
    TreePopupMenu->addActions({ActionMoveUp, ActionMoveDown});
}

void TMainForm::ShowTreePopupMenu(const QPoint& pos) {
    TreePopupMenu->popup(FTreeView->viewport()->mapToGlobal(pos));
}
