// The main window's tree view: a view of the open document's entries, whose drag and drop is decided by the
// main window instead of the view moving rows by itself.
#pragma once

#include "model/uentrytreenode.h"

#include <QStringList>
#include <QTreeView>

#include <functional>

class QMimeData;
class TEntryTreeModel;

// The local files among what a drag from another program carries; nothing is ever fetched from elsewhere.
[[nodiscard]] QStringList LocalFilesOf(const QMimeData* mime);

class TEntryTreeWidget : public QTreeView {
    Q_OBJECT
public:
    explicit TEntryTreeWidget(QWidget* parent = nullptr);

    // Whether a drag from source may be dropped on target (invalid target: empty space).
    std::function<bool(QObject* source, const QModelIndex& target)> OnDragOver;
    // A drop on target (invalid: empty space).
    std::function<void(const QModelIndex& target)> OnDragDrop;
    // A drop on the upper or lower edge of target's row: between it and its neighbour.
    std::function<void(const QModelIndex& target, bool after)> OnDropBeside;
    // Local files from another program dropped on target's row; without it such drags are refused.
    std::function<void(const QModelIndex& target, const QStringList& files)> OnFilesDrop;

    // Shows the entries of model, which must outlive the view's use of it.
    void SetEntryModel(TEntryTreeModel* model);
    [[nodiscard]] TEntryTreeModel* EntryModel() const { return FEntryModel; }
    // The entry a row stands for (not owned), or null: rows name their entries by id, so a row left over from
    // a changed tree finds nothing rather than a freed entry.
    [[nodiscard]] TEntryTreeNode* EntryOf(const QModelIndex& index) const;
    // The entry of the selected row, or null.
    [[nodiscard]] TEntryTreeNode* SelectedEntry() const;
    // The row of an entry of the shown tree; invalid when the entry has none.
    [[nodiscard]] QModelIndex IndexOfEntry(const TEntryTreeNode* entry) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TEntryTreeModel* FEntryModel = nullptr; // not owned
};

// The image index a row shows (11 collapsed with children, 12 expanded, 13 without children), or -1.
[[nodiscard]] int ImageIndexOf(const QModelIndex& index);
