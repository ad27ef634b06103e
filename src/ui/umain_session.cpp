// The window follows the session: its title and status bar follow the document's state, and its tree view and
// editor let go of the old tree before the session replaces it and show the new one where the titles lead.
#include "ui/umain.h"

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "session/uconflictcopies.h"
#include "session/udiskwatch.h"
#include "session/udocumentlock.h"
#include "session/urecentfiles.h"
#include "ui/uentrytreemodel.h"
#include "ui/umain_treewidget.h"
#include "ui/utr.h"

#include <QApplication>
#include <QStatusBar>

namespace {
// Status messages that report a background event are cleared after eight seconds, unlike the
// recovery failure, which stays.
constexpr int StatusMessageMs = 8000;
} // namespace

void TMainForm::ConnectSession() {
    FTreeModel = new TEntryTreeModel(*FSession, this);
    FTreeView->SetEntryModel(FTreeModel);
    connect(FTreeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TMainForm::TreeSelectionChanged);
    // Nothing the editor shows may outlive the tree it came from.
    connect(FTreeModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] { ShowEntryInEditor(nullptr); });
    connect(FSession, &TDocumentSession::StateChanged, this, &TMainForm::UpdateTitle);
    connect(FSession, &TDocumentSession::TreeAboutToBeReplaced, this, &TMainForm::TreeAboutToBeReplaced);
    connect(FSession, &TDocumentSession::TreeReplaced, this, &TMainForm::TreeReplaced);
    connect(FSession, &TDocumentSession::Saved, this, [this] { FEditor->MarkSaved(); });

    FConflictCopies = new TConflictCopies(*FSession, this);
    connect(FConflictCopies, &TConflictCopies::Retired, this, [this](const QString& names) {
        statusBar()->showMessage(Tr("status.mergedcopies", {names.toStdString()}), StatusMessageMs);
    });
    FLockKeeper = new TDocumentLockKeeper(*FSession, this);
    FRecentFiles = new TRecentFilesKeeper(*FSession, this);
    // Rebuilding the menu reads the settings and may throw; the error is shown here, since an
    // exception must not leave a Qt slot.
    connect(FRecentFiles, &TRecentFilesKeeper::Changed, this, [this] {
        try {
            BuildRecentMenu();
        } catch (const std::exception& error) {
            Dialogs().ShowMessage(this,
                                  {TMsgKind::Error, {}, Tr("dialog.error.settings", {error.what()}), TMsgButtons::Ok});
        }
    });
    connect(FRecentFiles, &TRecentFilesKeeper::Failed, this, [this](const QString& error) {
        Dialogs().ShowMessage(
            this, {TMsgKind::Error, {}, Tr("dialog.error.settings", {error.toStdString()}), TMsgButtons::Ok});
    });
}

// The entries whose rows are expanded, found along the expanded rows only.
std::vector<const TEntryTreeNode*> TMainForm::ExpandedEntries() const {
    std::vector<const TEntryTreeNode*> expanded;
    // Walks the tree iteratively from the invisible root index, and only through expanded rows: an
    // expanded row under a collapsed parent is not in the result.
    std::vector<QModelIndex> pending{QModelIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        // Rows go on the stack last to first, so the first row's branch is taken next.
        for (int row = FTreeModel->rowCount(parent) - 1; row >= 0; --row) {
            const QModelIndex index = FTreeModel->index(row, 0, parent);
            if (!FTreeView->isExpanded(index))
                continue;
            if (const TEntryTreeNode* entry = FTreeModel->EntryOf(index))
                expanded.push_back(entry);
            pending.push_back(index);
        }
    }
    return expanded;
}

void TMainForm::TreeAboutToBeReplaced() {
    // The selection and the expanded rows are kept as places, not pointers: the old nodes are gone
    // once the session has replaced the tree.
    TViewPlace view;
    if (const TEntryTreeNode* current = CurrentNode())
        view.Selected = PlaceOf(*current);
    for (const TEntryTreeNode* entry : ExpandedEntries())
        view.Expanded.insert(PlaceOf(*entry));
    FEditor->getCursorPosition(&view.Line, &view.Index);
    view.FirstVisibleLine = FEditor->firstVisibleLine();
    FViewBeforeReplace = std::move(view);
    // Emptied now, while the entry it shows still exists.
    ShowEntryInEditor(nullptr);
}

void TMainForm::TreeReplaced(TTreeChange change) {
    // Taken out and cleared, so a later replacement without an announcement finds no stale view.
    const std::optional<TViewPlace> view = std::exchange(FViewBeforeReplace, std::nullopt);
    RebuildTree();
    // A switched document starts at its first entry with focus given; without a saved view the
    // first entry is selected without it.
    if (change == TTreeChange::Switched || !view) {
        SelectFirstEntry(change == TTreeChange::Switched);
        return;
    }
    // Only a reload brings back the expanded branches, the caret and the scroll; the branches are
    // collapsed first, so none is left open that was not open before.
    if (change == TTreeChange::Reloaded) {
        FTreeView->collapseAll();
        for (const TEntryPlace& place : view->Expanded)
            if (const TEntryTreeNode* entry = FindPlace(*Model().RootNode(), place))
                FTreeView->setExpanded(FTreeView->IndexOfEntry(entry), true);
    }
    // When the selected entry's place no longer exists in the new tree, the first entry is taken
    // instead.
    if (TEntryTreeNode* again = FindPlace(*Model().RootNode(), view->Selected)) {
        SelectEntry(again, false);
        if (change == TTreeChange::Reloaded) {
            // The caret is set before the first visible line: moving the caret scrolls it into
            // view, which would undo the restored scroll position.
            FEditor->setCursorPosition(view->Line, view->Index);
            FEditor->setFirstVisibleLine(view->FirstVisibleLine);
        }
    } else {
        SelectFirstEntry(false);
    }
    // After a reload the editor shows the file's own text, so it counts as saved.
    if (change == TTreeChange::Reloaded)
        FEditor->MarkSaved();
}
