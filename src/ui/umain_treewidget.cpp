#include "ui/umain_treewidget.h"

#include "ui/uentrytreemodel.h"

#include <QDragLeaveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>

#include <algorithm>

QStringList LocalFilesOf(const QMimeData* mime) {
    QStringList files;
    if (mime == nullptr || !mime->hasUrls())
        return files;
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            files.append(url.toLocalFile());
    return files;
}

TEntryTreeWidget::TEntryTreeWidget(QWidget* parent) : QTreeView(parent) {
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Renaming is the Rename command; an in-place edit would never reach the data model.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDragDropMode(QAbstractItemView::InternalMove);
    // A drop always makes the dragged entry the last child of the row under the mouse, so an indicator
    // between rows would promise something else.
    setDropIndicatorShown(false);
    // Every row is one line of text: the view need not ask each row for its height.
    setUniformRowHeights(true);
}

void TEntryTreeWidget::SetEntryModel(TEntryTreeModel* model) {
    FEntryModel = model;
    setModel(model);
    if (model == nullptr)
        return;
    model->SetExpansionSource([view = QPointer<TEntryTreeWidget>(this)](const QModelIndex& index) {
        return view != nullptr && view->isExpanded(index);
    });
    connect(this, &QTreeView::expanded, model, &TEntryTreeModel::ExpansionChanged);
    connect(this, &QTreeView::collapsed, model, &TEntryTreeModel::ExpansionChanged);
}

void TEntryTreeWidget::mousePressEvent(QMouseEvent* event) {
    // A right click opens the context menu without selecting: its commands act on the selected entry.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TEntryTreeWidget::dragEnterEvent(QDragEnterEvent* event) {
    // Files from another program are taken as a copy; the view itself only knows moves of its own rows.
    if (OnFilesDrop && !LocalFilesOf(event->mimeData()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        return;
    }
    QTreeView::dragEnterEvent(event);
}

void TEntryTreeWidget::dragMoveEvent(QDragMoveEvent* event) {
    QTreeView::dragMoveEvent(event); // keeps the view's scrolling near its edges
    const QModelIndex target = indexAt(event->position().toPoint());
    if (OnFilesDrop && !LocalFilesOf(event->mimeData()).isEmpty()) {
        if (target.isValid()) {
            event->setDropAction(Qt::CopyAction);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    if (OnDragOver && OnDragOver(event->source(), target)) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TEntryTreeWidget::dropEvent(QDropEvent* event) {
    QDragLeaveEvent leave;
    QTreeView::dragLeaveEvent(&leave); // ends the drag state and the scrolling of the view
    const QPoint point = event->position().toPoint();
    const QModelIndex target = indexAt(point);
    if (const QStringList files = OnFilesDrop ? LocalFilesOf(event->mimeData()) : QStringList(); !files.isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
        OnFilesDrop(target, files);
        return;
    }
    // The main window moves the entry in the data model; the view itself must not remove the dragged row.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The outer quarters of a row mean "between the rows", the middle "onto the entry".
    if (target.isValid() && OnDropBeside) {
        const QRect row = visualRect(target);
        const int edge = std::max(2, row.height() / 4);
        if (point.y() < row.top() + edge || point.y() >= row.bottom() - edge + 1) {
            OnDropBeside(target, point.y() >= row.bottom() - edge + 1);
            return;
        }
    }
    if (OnDragDrop)
        OnDragDrop(target);
}

TEntryTreeNode* TEntryTreeWidget::EntryOf(const QModelIndex& index) const {
    return FEntryModel != nullptr ? FEntryModel->EntryOf(index) : nullptr;
}

TEntryTreeNode* TEntryTreeWidget::SelectedEntry() const {
    if (selectionModel() == nullptr)
        return nullptr;
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? nullptr : EntryOf(selected.constFirst());
}

QModelIndex TEntryTreeWidget::IndexOfEntry(const TEntryTreeNode* entry) const {
    return FEntryModel != nullptr ? FEntryModel->IndexOf(entry) : QModelIndex();
}

int ImageIndexOf(const QModelIndex& index) {
    const QVariant value = index.data(TEntryTreeModel::ImageIndexRole);
    return value.isValid() ? value.toInt() : -1;
}
