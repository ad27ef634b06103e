// The tree view as a picture of the data model, and the editor following the
// selected entry.
#include "ui/umain.h"

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "ui/uimages.h"
#include "ui/umain_treewidget.h"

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

void ExpandSubtree(QTreeWidgetItem* item) {
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandSubtree(item->child(i));
}

QTreeWidgetItem* FindInSubtree(QTreeWidgetItem* item, const TEntryTreeNode* entry) {
    if (EntryOf(item) == entry)
        return item;
    for (int i = 0; i < item->childCount(); ++i)
        if (QTreeWidgetItem* found = FindInSubtree(item->child(i), entry))
            return found;
    return nullptr;
}

} // namespace

void TMainForm::RebuildTree() {
    FTreeView->clear();
    // Qt reports the emptied selection by itself, but the outcome must not depend
    // on it.
    FCurrentNode = nullptr;
    ShowEntryInEditor(nullptr);
    for (const auto& child : FModel->RootNode->Children)
        AddTreeItems(nullptr, child.get());
    if (QTreeWidgetItem* first = FTreeView->topLevelItem(0)) {
        ExpandSubtree(first);
        UpdateTreeImages(first);
    }
}

void TMainForm::AddTreeItems(QTreeWidgetItem* parentItem, TEntryTreeNode* entry) {
    auto* item = parentItem == nullptr ? new QTreeWidgetItem(FTreeView) : new QTreeWidgetItem(parentItem);
    item->setText(0, QString::fromStdString(entry->Title));
    SetEntryOf(item, entry);
    for (const auto& child : entry->Children)
        AddTreeItems(item, child.get());
}

void TMainForm::UpdateTreeImages(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    QTreeWidgetItem* parent = item->parent();
    const int count = parent != nullptr ? parent->childCount() : FTreeView->topLevelItemCount();
    const int start = parent != nullptr ? parent->indexOfChild(item) : FTreeView->indexOfTopLevelItem(item);
    for (int i = start; i < count; ++i) {
        QTreeWidgetItem* sibling = parent != nullptr ? parent->child(i) : FTreeView->topLevelItem(i);
        int image = ImgLeaf;
        if (sibling->childCount() > 0)
            image = sibling->isExpanded() ? ImgFolderExpanded : ImgFolderCollapsed;
        SetImageIndexOf(sibling, image);
        if (sibling->childCount() > 0)
            UpdateTreeImages(sibling->child(0));
    }
}

QTreeWidgetItem* TMainForm::FindTreeItem(const TEntryTreeNode* entry) const {
    for (int i = 0; i < FTreeView->topLevelItemCount(); ++i)
        if (QTreeWidgetItem* found = FindInSubtree(FTreeView->topLevelItem(i), entry))
            return found;
    return nullptr;
}

void TMainForm::SelectEntry(TEntryTreeNode* entry, bool focusEditor) {
    QTreeWidgetItem* item = FindTreeItem(entry);
    if (item == nullptr)
        return;
    for (QTreeWidgetItem* ancestor = item->parent(); ancestor != nullptr; ancestor = ancestor->parent())
        ancestor->setExpanded(true);
    FTreeView->scrollToItem(item);
    if (item->childCount() > 0)
        ExpandSubtree(item);
    UpdateTreeImages(FTreeView->topLevelItem(0));
    FTreeView->setCurrentItem(item);
    TreeSelectionChanged();
    if (focusEditor && isVisible() && FEditor->isEnabled())
        FEditor->setFocus();
}

void TMainForm::SelectFirstEntry(bool focusEditor) {
    if (FModel->RootNode->ChildCount() > 0)
        SelectEntry(FModel->RootNode->GetChild(0), focusEditor);
    else
        ShowEntryInEditor(nullptr);
}

void TMainForm::TreeSelectionChanged() {
    const QList<QTreeWidgetItem*> selected = FTreeView->selectedItems();
    FCurrentNode = selected.isEmpty() ? nullptr : EntryOf(selected.constFirst());
    ShowEntryInEditor(FCurrentNode);
}

void TMainForm::TreeExpanded(QTreeWidgetItem* item) {
    if (item != nullptr)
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
    if (FLoadingEditor || FCurrentNode == nullptr)
        return;
    FModel->SetNodeContent(FCurrentNode, FEditor->Utf8Text());
    MarkModified();
}
