// The tree view as a picture of the data model, and the editor following the
// selected entry.
#include "ui/umain.h"

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "ui/uimages.h"
#include "ui/umain_treewidget.h"

#include <vector>

namespace {

// Restores a flag when the scope ends, also when an exception passes.
class TFlagGuard {
public:
    explicit TFlagGuard(bool& flag) : FFlag(flag) { FFlag = true; }
    ~TFlagGuard() { FFlag = false; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;

private:
    bool& FFlag;
};

// Expands the item and everything below it, making the items on the way; a walk with its own stack, as
// documents nest deeper than the call stack should go.
void ExpandSubtree(TEntryTreeWidget& view, QTreeWidgetItem* root) {
    std::vector<QTreeWidgetItem*> pending{root};
    while (!pending.empty()) {
        QTreeWidgetItem* item = pending.back();
        pending.pop_back();
        view.EnsureChildItems(item);
        item->setExpanded(true);
        for (int i = item->childCount() - 1; i >= 0; --i)
            pending.push_back(item->child(i));
    }
}

} // namespace

void TMainForm::RebuildTree() {
    FTreeView->clear();
    // Qt reports the emptied selection by itself, but the outcome must not depend
    // on it.
    ShowEntryInEditor(nullptr);
    for (const auto& child : Model().RootNode()->Children)
        AddTreeItems(nullptr, child.get());
    if (QTreeWidgetItem* first = FTreeView->topLevelItem(0)) {
        ExpandSubtree(*FTreeView, first);
        UpdateTreeImages(first);
    }
}

void TMainForm::AddTreeItems(QTreeWidgetItem* parentItem, TEntryTreeNode* entry) {
    FTreeView->AddEntryItem(parentItem, entry);
}

// Sets the images of the item, of the siblings after it and of every item made below them.
void TMainForm::UpdateTreeImages(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    QTreeWidgetItem* parent = item->parent();
    const int count = parent != nullptr ? parent->childCount() : FTreeView->topLevelItemCount();
    const int start = parent != nullptr ? parent->indexOfChild(item) : FTreeView->indexOfTopLevelItem(item);
    std::vector<QTreeWidgetItem*> pending;
    for (int i = count - 1; i >= start; --i)
        pending.push_back(parent != nullptr ? parent->child(i) : FTreeView->topLevelItem(i));
    while (!pending.empty()) {
        QTreeWidgetItem* current = pending.back();
        pending.pop_back();
        int image = ImgLeaf;
        if (const TEntryTreeNode* entry = FTreeView->EntryOf(current); entry != nullptr && entry->ChildCount() > 0)
            image = current->isExpanded() ? ImgFolderExpanded : ImgFolderCollapsed;
        SetImageIndexOf(current, image);
        for (int i = current->childCount() - 1; i >= 0; --i)
            pending.push_back(current->child(i));
    }
}

QTreeWidgetItem* TMainForm::FindTreeItem(const TEntryTreeNode* entry) const {
    return FTreeView->ItemOfEntry(entry);
}

void TMainForm::SelectEntry(TEntryTreeNode* entry, bool focusEditor) {
    QTreeWidgetItem* item = FindTreeItem(entry);
    if (item == nullptr)
        return;
    for (QTreeWidgetItem* ancestor = item->parent(); ancestor != nullptr; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    FTreeView->scrollToItem(item);
    if (entry->ChildCount() > 0)
        ExpandSubtree(*FTreeView, item);
    UpdateTreeImages(FTreeView->topLevelItem(0));
    FTreeView->setCurrentItem(item);
    TreeSelectionChanged();
    if (focusEditor && isVisible() && FEditor->isEnabled())
        FEditor->setFocus();
}

void TMainForm::SelectFirstEntry(bool focusEditor) {
    if (Model().RootNode()->ChildCount() > 0)
        SelectEntry(Model().RootNode()->GetChild(0), focusEditor);
    else
        ShowEntryInEditor(nullptr);
}

TEntryTreeNode* TMainForm::CurrentNode() const {
    return FTreeView->SelectedEntry();
}

void TMainForm::TreeSelectionChanged() {
    ShowEntryInEditor(CurrentNode());
}

void TMainForm::TreeExpanded(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    // The children come into view with their own images.
    FTreeView->EnsureChildItems(item);
    SetImageIndexOf(item, ImgFolderExpanded);
}

void TMainForm::TreeCollapsed(QTreeWidgetItem* item) {
    if (item != nullptr)
        SetImageIndexOf(item, ImgFolderCollapsed);
}

void TMainForm::ShowEntryInEditor(TEntryTreeNode* entry) {
    const TFlagGuard loading(FLoadingEditor);
    FEditor->SetUtf8Text(entry != nullptr ? std::string_view(entry->Content) : std::string_view());
    FEditor->ResetChangeBar();
    FEditor->setEnabled(entry != nullptr);
}

void TMainForm::EditorChange() {
    TEntryTreeNode* entry = FLoadingEditor ? nullptr : CurrentNode();
    if (entry == nullptr)
        return;
    // Copied into the entry's own buffer: no fresh allocation (and page faults) of the whole text per keystroke.
    FEditor->CopyUtf8TextTo(entry->Content);
    MarkModified();
}
