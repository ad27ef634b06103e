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

void ExpandSubtree(QTreeWidgetItem* item) {
    item->setExpanded(true);
    for (int i = 0; i < item->childCount(); ++i)
        ExpandSubtree(item->child(i));
}

QTreeWidgetItem* NewTreeItem(QTreeWidgetItem* parentItem, QTreeWidget* view, TEntryTreeNode* entry) {
    auto* item = parentItem == nullptr ? new QTreeWidgetItem(view) : new QTreeWidgetItem(parentItem);
    item->setText(0, QString::fromStdString(entry->Title));
    SetEntryOf(item, entry);
    // Its children are made when it comes into view; until then the arrow shows that it has some.
    if (!entry->Children.empty())
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

// The view is built lazily: an item's children exist once the item can be seen, that is when it is a top-level
// item or its parent has been expanded.
void EnsureChildItems(QTreeWidgetItem* item) {
    TEntryTreeNode* entry = EntryOf(item);
    if (item->childCount() > 0 || entry == nullptr || entry->Children.empty())
        return;
    for (const auto& child : entry->Children)
        NewTreeItem(item, nullptr, child.get());
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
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
    EnsureChildItems(NewTreeItem(parentItem, FTreeView, entry));
}

void TMainForm::UpdateTreeImages(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    QTreeWidgetItem* parent = item->parent();
    const int count = parent != nullptr ? parent->childCount() : FTreeView->topLevelItemCount();
    const int start = parent != nullptr ? parent->indexOfChild(item) : FTreeView->indexOfTopLevelItem(item);
    for (int i = start; i < count; ++i) {
        QTreeWidgetItem* sibling = parent != nullptr ? parent->child(i) : FTreeView->topLevelItem(i);
        const bool hasChildren = EntryOf(sibling)->ChildCount() > 0;
        int image = ImgLeaf;
        if (hasChildren)
            image = sibling->isExpanded() ? ImgFolderExpanded : ImgFolderCollapsed;
        SetImageIndexOf(sibling, image);
        if (sibling->childCount() > 0)
            UpdateTreeImages(sibling->child(0));
    }
}

// Walks down from the top-level items along the entry's ancestors, making the items on the way.
QTreeWidgetItem* TMainForm::FindTreeItem(const TEntryTreeNode* entry) const {
    std::vector<const TEntryTreeNode*> chain;
    for (const TEntryTreeNode* e = entry; e != nullptr && e != FModel->RootNode.get(); e = e->Parent)
        chain.push_back(e);
    if (entry == nullptr || chain.empty() || chain.back()->Parent != FModel->RootNode.get())
        return nullptr;
    QTreeWidgetItem* item = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int index = (*it)->Parent->IndexOfChild(*it);
        if (item != nullptr)
            EnsureChildItems(item);
        item = item == nullptr ? FTreeView->topLevelItem(index) : item->child(index);
        if (item == nullptr || EntryOf(item) != *it)
            return nullptr;
    }
    return item;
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
    if (item == nullptr)
        return;
    EnsureChildItems(item);
    // The children have come into view: their own children, and their images, are made now.
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        EnsureChildItems(child);
        if (ImageIndexOf(child) < 0)
            SetImageIndexOf(child, EntryOf(child)->ChildCount() > 0 ? ImgFolderCollapsed : ImgLeaf);
    }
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
