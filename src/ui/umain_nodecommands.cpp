// The node commands, drag and drop, the clipboard commands and the selection of
// a search hit.
#include "ui/umain.h"

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "ui/umain_treewidget.h"
#include "ui/usearchform.h"
#include "ui/utr.h"

#include <QApplication>
#include <QShortcut>

QString TMainForm::AskEntryTitle(const QString& caption, const QString& prompt, const QString& preset) {
    QString title = preset;
    if (!Dialogs().InputText(this, caption, prompt, title))
        title = preset;
    return title;
}

QString TMainForm::AskNewEntryTitle() {
    return AskEntryTitle(Tr("nodetitle.new.title"), Tr("nodetitle.label"), QString());
}

// A move keeps the keyboard focus where it was, for the next key: in the tree, or in the editor after Ctrl+Up.
void TMainForm::FinishMove(TEntryTreeNode* entry) {
    QWidget* focused = QApplication::focusWidget();
    MarkModified();
    RebuildTree();
    SelectEntry(entry, false);
    if (focused != nullptr && focused->isEnabled())
        focused->setFocus();
}

void TMainForm::FinishWith(TEntryTreeNode* entry) {
    MarkModified();
    RebuildTree();
    SelectEntry(entry, true);
}

void TMainForm::ActionAddSiblingExecute() {
    const QString title = AskNewEntryTitle();
    if (title.isEmpty())
        return;
    FinishWith(Model().AddNode(nullptr, title.toStdString()));
}

void TMainForm::ActionNewSiblingExecute() {
    if (CurrentNode() == nullptr) {
        Dialogs().ShowMessage(this, {TMsgKind::Warning, {}, Tr("dialog.noselection.message"), TMsgButtons::Ok});
        return;
    }
    const QString title = AskNewEntryTitle();
    if (title.isEmpty())
        return;
    // Looked up again after the question, which lets events through. A top-level entry's parent is the root
    // entry: the new entry becomes the last top-level entry.
    if (const TEntryTreeNode* current = CurrentNode())
        FinishWith(Model().AddNode(current->Parent, title.toStdString()));
}

void TMainForm::ActionAddChildExecute() {
    const TEntryTreeNode* asked = CurrentNode();
    if (asked == nullptr) {
        ActionAddSiblingExecute();
        return;
    }
    if (asked->Depth() >= kMaxEntryDepth) {
        Dialogs().ShowMessage(
            this,
            {TMsgKind::Warning, {}, Tr("dialog.toodeep.message", {std::to_string(kMaxEntryDepth)}), TMsgButtons::Ok});
        return;
    }
    const QString title = AskNewEntryTitle();
    if (title.isEmpty())
        return;
    // Looked up again after the question.
    if (TEntryTreeNode* current = CurrentNode())
        FinishWith(Model().AddNode(current, title.toStdString()));
}

void TMainForm::ActionRenameExecute() {
    const TEntryTreeNode* asked = CurrentNode();
    if (asked == nullptr)
        return;
    const TEntryId id = asked->Id();
    const QString title =
        AskEntryTitle(Tr("nodetitle.edit.title"), Tr("nodetitle.label"), QString::fromStdString(asked->Title));
    // The entry asked about, found again by its id after the question.
    TEntryTreeNode* current = Model().FindEntry(id);
    if (title.isEmpty() || current == nullptr)
        return;
    // Only the row's caption changes: the selection, the editor and the expanded branches stay as they are.
    Model().RenameNode(current, title.toStdString());
    MarkModified();
}

void TMainForm::ActionDeleteExecute() {
    const TEntryTreeNode* asked = CurrentNode();
    if (asked == nullptr)
        return;
    const TEntryId id = asked->Id();
    const TMsgAnswer answer = Dialogs().ShowMessage(
        this, {TMsgKind::Confirmation, {}, Tr("dialog.deletenode.named", {asked->Title}), TMsgButtons::YesNo});
    // The entry asked about, found again by its id after the question, which lets events through: never another.
    TEntryTreeNode* doomed = Model().FindEntry(id);
    if (answer != TMsgAnswer::Yes || doomed == nullptr)
        return;
    Model().DeleteNode(doomed);
    MarkModified();
    RebuildTree();
    ShowEntryInEditor(nullptr);
}

void TMainForm::ActionMoveUpExecute() {
    TEntryTreeNode* entry = CurrentNode();
    if (Model().MoveUp(entry))
        FinishMove(entry);
}

void TMainForm::ActionMoveDownExecute() {
    TEntryTreeNode* entry = CurrentNode();
    if (Model().MoveDown(entry))
        FinishMove(entry);
}

bool TMainForm::TreeDragOver(QObject* source, const QModelIndex& target) const {
    return source == FTreeView && target.isValid();
}

void TMainForm::TreeDragDrop(const QModelIndex& target) {
    if (!target.isValid())
        return;
    TEntryTreeNode* dragged = CurrentNode();
    if (Model().MoveInto(dragged, FTreeView->EntryOf(target)))
        FinishMove(dragged);
}

void TMainForm::ActionCutExecute() {
    FEditor->cut();
}

void TMainForm::ActionCopyExecute() {
    FEditor->copy();
}

void TMainForm::ActionPasteExecute() {
    // Without an entry the editor is empty and disabled: pasted text would be stored nowhere.
    if (CurrentNode() == nullptr)
        return;
    // A picture alone (a screenshot) becomes an attachment referenced at the caret.
    if (PasteImage())
        return;
    FEditor->paste();
}

// The chosen entry comes up with its first match selected and in view, so the eye need not look for it.
void TMainForm::ActionSearchExecute() {
    const TSearchChoice choice = ShowSearchDialog(this, *FSession);
    TEntryTreeNode* entry = Model().FindEntry(choice.Entry);
    if (entry == nullptr)
        return;
    SelectEntry(entry, true);
    if (choice.MatchStart == TSearchResult::kNoMatch || CurrentNode() != entry)
        return;
    // The text is the entry's, loaded as it was searched; the editor's bounds only guard against a text that
    // changed.
    FEditor->SelectUtf8Range(entry->Content, choice.MatchStart, choice.MatchEnd);
}

void TMainForm::CreateTreeKeys() {
    const auto bind = [this](QKeySequence keys, QWidget* where, void (TMainForm::*handler)()) {
        auto* shortcut = new QShortcut(keys, where);
        connect(shortcut, &QShortcut::activated, this, [this, handler] { RunCommand(handler); });
        // Delete, Insert and Ctrl+Shift+arrows mean something else in the editor: they act in the tree only.
        shortcut->setContext(where == this ? Qt::WindowShortcut : Qt::WidgetShortcut);
    };
    bind(QKeySequence(Qt::Key_F2), this, &TMainForm::ActionRenameExecute);
    bind(QKeySequence(Qt::Key_Delete), FTreeView, &TMainForm::ActionDeleteExecute);
    bind(QKeySequence(Qt::Key_Insert), FTreeView, &TMainForm::ActionNewSiblingExecute);
    // Node > Move Left and Move Right show their keys in the menu, but the keys belong to the tree: a shortcut of
    // the tree's own, not of the window, so the editor keeps Ctrl+Shift+arrows for selecting words.
    for (QAction* action : {ActionMoveLeft, ActionMoveRight}) {
        action->setShortcutContext(Qt::WidgetShortcut);
        FTreeView->addAction(action);
    }
    FTreeView->OnDropBeside = [this](const QModelIndex& target, bool after) { TreeDropBeside(target, after); };
}

// Moves made with the tree's keys leave the focus in the tree, for the next key.
void TMainForm::MoveOutOfParentExecute() {
    TEntryTreeNode* entry = CurrentNode();
    if (Model().MoveOutOfParent(entry))
        FinishMove(entry);
}

void TMainForm::MoveIntoPreviousExecute() {
    TEntryTreeNode* entry = CurrentNode();
    if (Model().MoveIntoPreviousSibling(entry))
        FinishMove(entry);
}

void TMainForm::TreeDropBeside(const QModelIndex& target, bool after) {
    TEntryTreeNode* dragged = CurrentNode();
    if (Model().MoveBeside(dragged, FTreeView->EntryOf(target), after))
        FinishMove(dragged);
}
