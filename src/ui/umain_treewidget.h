// The main window's tree view: a QTreeWidget whose items stand for entries of the data model, and whose
// drag and drop is decided by the main window instead of the widget moving items by itself.
#pragma once

#include "model/uentrytreenode.h"

#include <QTreeWidget>

#include <functional>

class TEntryTreeWidget : public QTreeWidget {
    Q_OBJECT
public:
    explicit TEntryTreeWidget(QWidget* parent = nullptr);

    // Whether a drag from source may be dropped on target (target null: empty space).
    std::function<bool(QObject* source, QTreeWidgetItem* target)> OnDragOver;
    // A drop on target (null: empty space).
    std::function<void(QTreeWidgetItem* target)> OnDragDrop;
    // A drop on the upper or lower edge of target's row: between it and its neighbour.
    std::function<void(QTreeWidgetItem* target, bool after)> OnDropBeside;
    // The entry of the shown document with that id, or null when it has none (any more).
    std::function<TEntryTreeNode*(TEntryId id)> FindEntry;

    // The entry an item stands for (not owned), or null: items keep the ids of their entries, never pointers,
    // so an item left over from a changed tree finds nothing rather than a freed entry.
    [[nodiscard]] TEntryTreeNode* EntryOf(const QTreeWidgetItem* item) const;
    // The entry of the selected item, or null.
    [[nodiscard]] TEntryTreeNode* SelectedEntry() const;

    // The view is built lazily: an item's children are made when it is expanded or when an entry below it must
    // be shown; until then the arrow alone says that it has some.
    // Adds the item of an entry under parentItem (null: at the top level), without items for its children.
    QTreeWidgetItem* AddEntryItem(QTreeWidgetItem* parentItem, TEntryTreeNode* entry);
    // Makes the items of the children of the item's entry, when they are not made yet.
    void EnsureChildItems(QTreeWidgetItem* item);
    // The item of an entry of the shown tree, made along the entry's ancestors; null when the entry has none.
    [[nodiscard]] QTreeWidgetItem* ItemOfEntry(const TEntryTreeNode* entry);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

// The id of the entry an item stands for, or kNoEntryId.
[[nodiscard]] TEntryId EntryIdOf(const QTreeWidgetItem* item);

// The image index an item shows (11 collapsed with children, 12 expanded, 13 without children), or -1.
[[nodiscard]] int ImageIndexOf(const QTreeWidgetItem* item);
void SetImageIndexOf(QTreeWidgetItem* item, int imageIndex);
