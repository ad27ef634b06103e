#include "ui/umain_treewidget.h"

#include <algorithm>

#include "model/uentrytreenode.h"
#include "ui/uimages.h"

#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMouseEvent>

#include <vector>

namespace {

// Item data travels with a drag, written to a stream: it holds only types that can be written.
constexpr int EntryRole = Qt::UserRole;
constexpr int ImageIndexRole = Qt::UserRole + 1;

void SetEntryIdOf(QTreeWidgetItem* item, TEntryId id) {
    item->setData(0, EntryRole, QVariant::fromValue(qulonglong{id}));
}

} // namespace

TEntryTreeWidget::TEntryTreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming is the Rename command; an in-place edit would never reach the data model.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    // A drop always makes the dragged entry the last child of the item under the mouse, so an indicator
    // between items would promise something else.
    setDropIndicatorShown(false);
}

void TEntryTreeWidget::mousePressEvent(QMouseEvent* event) {
    // A right click opens the context menu without selecting: its commands act on the selected entry.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void TEntryTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
    QTreeWidget::dragMoveEvent(event); // keeps the view's scrolling near its edges
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (OnDragOver && OnDragOver(event->source(), target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TEntryTreeWidget::dropEvent(QDropEvent* event) {
    QDragLeaveEvent leave;
    QTreeWidget::dragLeaveEvent(&leave); // ends the drag state and the scrolling of the view
    const QPoint point = event->position().toPoint();
    QTreeWidgetItem* target = itemAt(point);
    // The main window rebuilds the view after a move; the widget itself must not remove the dragged item.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The outer quarters of a row mean "between the rows", the middle "onto the entry".
    if (target != nullptr && OnDropBeside) {
        const QRect row = visualItemRect(target);
        const int edge = std::max(2, row.height() / 4);
        if (point.y() < row.top() + edge || point.y() >= row.bottom() - edge + 1) {
            OnDropBeside(target, point.y() >= row.bottom() - edge + 1);
            return;
        }
    }
    if (OnDragDrop)
        OnDragDrop(target);
}

QTreeWidgetItem* TEntryTreeWidget::AddEntryItem(QTreeWidgetItem* parentItem, TEntryTreeNode* entry) {
    auto* item = parentItem == nullptr ? new QTreeWidgetItem(this) : new QTreeWidgetItem(parentItem);
    item->setText(0, QString::fromStdString(entry->Title));
    // The tree cuts long titles off; the tooltip shows them whole.
    item->setToolTip(0, item->text(0));
    SetEntryIdOf(item, entry->Id());
    const bool hasChildren = !entry->Children.empty();
    SetImageIndexOf(item, hasChildren ? ImgFolderCollapsed : ImgLeaf);
    if (hasChildren)
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return item;
}

void TEntryTreeWidget::EnsureChildItems(QTreeWidgetItem* item) {
    if (item->childCount() > 0)
        return;
    const TEntryTreeNode* entry = EntryOf(item);
    if (entry == nullptr || entry->Children.empty())
        return;
    for (const auto& child : entry->Children)
        AddEntryItem(item, child.get());
    item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

QTreeWidgetItem* TEntryTreeWidget::ItemOfEntry(const TEntryTreeNode* entry) {
    // The ancestors up to (without) the root entry, which has no item.
    std::vector<const TEntryTreeNode*> chain;
    for (const TEntryTreeNode* e = entry; e != nullptr && e->Parent != nullptr; e = e->Parent)
        chain.push_back(e);
    QTreeWidgetItem* item = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const int index = (*it)->Parent->IndexOfChild(*it);
        if (item != nullptr)
            EnsureChildItems(item);
        item = item == nullptr ? topLevelItem(index) : item->child(index);
        if (item == nullptr || EntryIdOf(item) != (*it)->Id())
            return nullptr;
    }
    return item;
}

TEntryTreeNode* TEntryTreeWidget::EntryOf(const QTreeWidgetItem* item) const {
    const TEntryId id = EntryIdOf(item);
    return id != kNoEntryId && FindEntry ? FindEntry(id) : nullptr;
}

TEntryTreeNode* TEntryTreeWidget::SelectedEntry() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    return selected.isEmpty() ? nullptr : EntryOf(selected.constFirst());
}

TEntryId EntryIdOf(const QTreeWidgetItem* item) {
    return item != nullptr ? TEntryId{item->data(0, EntryRole).toULongLong()} : kNoEntryId;
}

int ImageIndexOf(const QTreeWidgetItem* item) {
    if (item == nullptr)
        return -1;
    const QVariant value = item->data(0, ImageIndexRole);
    return value.isValid() ? value.toInt() : -1;
}

void SetImageIndexOf(QTreeWidgetItem* item, int imageIndex) {
    item->setData(0, ImageIndexRole, imageIndex);
    item->setIcon(0, ToolImage(imageIndex));
}
