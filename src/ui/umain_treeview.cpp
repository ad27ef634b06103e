// The tree view as a picture of the data model, and the editor following the
// selected entry.
#include "ui/umain.h"

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "ui/uentrytreemodel.h"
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

// Expands the row and everything below it; a walk with its own stack, as documents nest deeper than the call
// stack should go.
void ExpandSubtree(QTreeView& view, const QModelIndex& root) {
    const QAbstractItemModel* model = view.model();
    std::vector<QModelIndex> pending{root};
    while (!pending.empty()) {
        const QModelIndex index = pending.back();
        pending.pop_back();
        const int rows = model->rowCount(index);
        if (rows == 0)
            continue;
        view.setExpanded(index, true);
        for (int row = rows - 1; row >= 0; --row)
            pending.push_back(model->index(row, 0, index));
    }
}

} // namespace

// The view follows the data model by itself; after a command the tree still shows one fixed picture: nothing
// selected, the first top-level entry with its subtree open and everything else closed.
void TMainForm::RebuildTree() {
    FTreeView->selectionModel()->clear();
    // Qt reports the emptied selection by itself, but the outcome must not depend on it.
    ShowEntryInEditor(nullptr);
    FTreeView->collapseAll();
    if (const QModelIndex first = FTreeModel->index(0, 0); first.isValid())
        ExpandSubtree(*FTreeView, first);
}

void TMainForm::SelectEntry(TEntryTreeNode* entry, bool focusEditor) {
    const QModelIndex index = FTreeView->IndexOfEntry(entry);
    if (!index.isValid())
        return;
    for (QModelIndex ancestor = index.parent(); ancestor.isValid(); ancestor = ancestor.parent())
        FTreeView->setExpanded(ancestor, true);
    if (entry->ChildCount() > 0)
        ExpandSubtree(*FTreeView, index);
    FTreeView->scrollTo(index);
    const unsigned long shows = FEntryShows;
    FTreeView->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    if (FEntryShows == shows)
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

void TMainForm::ShowEntryInEditor(TEntryTreeNode* entry) {
    const TFlagGuard loading(FLoadingEditor);
    ++FEntryShows;
    FEditor->SetUtf8Text(entry != nullptr ? std::string_view(entry->Content) : std::string_view());
    FEditor->ResetChangeBar();
    FEditor->setEnabled(entry != nullptr);
    ShowAttachmentsOf(entry);
}

void TMainForm::EditorChange() {
    TEntryTreeNode* entry = FLoadingEditor ? nullptr : CurrentNode();
    // A text shown cut is the display's, with line breaks of its own: never the entry's.
    if (entry == nullptr || FEditor->IsCut())
        return;
    // Copied into the entry's own buffer: no fresh allocation (and page faults) of the whole text per keystroke.
    FEditor->CopyUtf8TextTo(entry->Content);
    MarkModified();
}
