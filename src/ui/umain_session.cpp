// The window follows the session: its title and status bar follow the document's state, and its tree view and
// editor let go of the old tree before the session replaces it and show the new one where the titles lead.
#include "ui/umain.h"

#include "editor/usourceeditor.h"
#include "model/udatamodel.h"
#include "session/uconflictcopies.h"
#include "session/udiskwatch.h"
#include "session/urecentfiles.h"
#include "ui/umain_treewidget.h"
#include "ui/utr.h"

#include <QApplication>
#include <QStatusBar>
#include <QTreeWidgetItemIterator>

namespace {
constexpr int StatusMessageMs = 8000;
} // namespace

void TMainForm::ConnectSession() {
    connect(FSession, &TDocumentSession::StateChanged, this, &TMainForm::UpdateTitle);
    connect(FSession, &TDocumentSession::TreeAboutToBeReplaced, this, &TMainForm::TreeAboutToBeReplaced);
    connect(FSession, &TDocumentSession::TreeReplaced, this, &TMainForm::TreeReplaced);
    connect(FSession, &TDocumentSession::Saved, this, [this] { FEditor->MarkSaved(); });

    FConflictCopies = new TConflictCopies(*FSession, this);
    connect(FConflictCopies, &TConflictCopies::Retired, this, [this](const QString& names) {
        statusBar()->showMessage(Tr("status.mergedcopies", {names.toStdString()}), StatusMessageMs);
    });
    FRecentFiles = new TRecentFilesKeeper(*FSession, this);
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

void TMainForm::TreeAboutToBeReplaced() {
    TViewPlace view;
    if (const TEntryTreeNode* current = CurrentNode())
        view.Selected = PlaceOf(*current);
    for (QTreeWidgetItemIterator it(FTreeView); *it != nullptr; ++it)
        if (const TEntryTreeNode* entry = (*it)->isExpanded() ? FTreeView->EntryOf(*it) : nullptr)
            view.Expanded.insert(PlaceOf(*entry));
    FEditor->getCursorPosition(&view.Line, &view.Index);
    view.FirstVisibleLine = FEditor->firstVisibleLine();
    FViewBeforeReplace = std::move(view);
    // Nothing the view shows may outlive the tree it shows.
    FTreeView->clear();
    ShowEntryInEditor(nullptr);
}

void TMainForm::TreeReplaced(TTreeChange change) {
    const std::optional<TViewPlace> view = std::exchange(FViewBeforeReplace, std::nullopt);
    RebuildTree();
    if (change == TTreeChange::Switched || !view) {
        SelectFirstEntry(change == TTreeChange::Switched);
        return;
    }
    if (change == TTreeChange::Reloaded)
        for (QTreeWidgetItemIterator it(FTreeView); *it != nullptr; ++it)
            if (const TEntryTreeNode* entry = FTreeView->EntryOf(*it))
                (*it)->setExpanded(view->Expanded.count(PlaceOf(*entry)) != 0);
    if (TEntryTreeNode* again = FindPlace(*Model().RootNode(), view->Selected)) {
        SelectEntry(again, false);
        if (change == TTreeChange::Reloaded) {
            FEditor->setCursorPosition(view->Line, view->Index);
            FEditor->setFirstVisibleLine(view->FirstVisibleLine);
        }
    } else {
        SelectFirstEntry(false);
    }
    if (change == TTreeChange::Reloaded)
        FEditor->MarkSaved();
}
