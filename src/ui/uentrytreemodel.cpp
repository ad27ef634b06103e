/*
 * Exposes the session's entry tree to Qt views as a single-column item model. Each index carries
 * its entry's id as internalId, and every lookup goes back through FindEntry, so an index never
 * holds a pointer that can dangle. The model registers itself as the session's tree observer on
 * construction and unregisters on destruction. The data model then brackets each change with an
 * about-to and a done call, which become Qt's begin/end pairs. After each insert, remove or move,
 * the affected parent's image is refreshed, because a change in child count can turn a leaf into a
 * folder or back.
 */
#include "ui/uentrytreemodel.h"

#include "model/udatamodel.h"
#include "session/udocumentsession.h"
#include "ui/uimages.h"

#include <QMimeData>

namespace {
// A drag carries the id of the dragged entry; only this window's tree accepts it.
const QString EntryMimeType = QStringLiteral("application/x-kv-lockleaf-entry");
} // namespace

TEntryTreeModel::TEntryTreeModel(TDocumentSession& session, QObject* parent)
    : QAbstractItemModel(parent), FSession(session) {
    FSession.SetTreeObserver(this);
}

TEntryTreeModel::~TEntryTreeModel() {
    FSession.SetTreeObserver(nullptr);
}

// An invalid index stands for the root. For any other index, the lookup by id yields null when the
// entry is no longer in the model.
TEntryTreeNode* TEntryTreeModel::NodeOf(const QModelIndex& index) const {
    TDataModel& model = FSession.Model();
    if (!index.isValid())
        return model.RootNode();
    return model.FindEntry(static_cast<TEntryId>(index.internalId()));
}

// Unlike NodeOf, this never returns the root and rejects indexes from other models, so data() and
// mimeData() only ever see real entries.
TEntryTreeNode* TEntryTreeModel::EntryOf(const QModelIndex& index) const {
    return index.isValid() && index.model() == this ? NodeOf(index) : nullptr;
}

// The row is the node's position under its parent. The root gets the invalid index because Qt's
// top level has no index of its own.
QModelIndex TEntryTreeModel::IndexOfNode(const TEntryTreeNode& node) const {
    if (node.Parent == nullptr)
        return {};
    return createIndex(node.Parent->IndexOfChild(&node), 0, static_cast<quintptr>(node.Id()));
}

QModelIndex TEntryTreeModel::IndexOf(const TEntryTreeNode* entry) const {
    // The pointer is trusted only if the model still finds that same object under its id. Null,
    // the root and entries no longer present all give an invalid index.
    if (entry == nullptr || entry->Parent == nullptr || FSession.Model().FindEntry(entry->Id()) != entry)
        return {};
    return IndexOfNode(*entry);
}

QModelIndex TEntryTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const TEntryTreeNode* node = NodeOf(parent);
    // A parent with 3 children gives valid indexes for rows 0 to 2 only; row 3 or any column other
    // than 0 yields an invalid index.
    if (node == nullptr || column != 0 || row < 0 || row >= node->ChildCount())
        return {};
    return createIndex(row, 0, static_cast<quintptr>(node->GetChild(row)->Id()));
}

QModelIndex TEntryTreeModel::parent(const QModelIndex& child) const {
    const TEntryTreeNode* node = child.isValid() ? NodeOf(child) : nullptr;
    if (node == nullptr || node->Parent == nullptr)
        return {};
    return IndexOfNode(*node->Parent);
}

int TEntryTreeModel::rowCount(const QModelIndex& parent) const {
    // Only column 0 carries the tree, so cells in other columns have no children.
    if (parent.column() > 0)
        return 0;
    const TEntryTreeNode* node = NodeOf(parent);
    return node != nullptr ? node->ChildCount() : 0;
}

int TEntryTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

bool TEntryTreeModel::hasChildren(const QModelIndex& parent) const {
    return rowCount(parent) > 0;
}

QVariant TEntryTreeModel::data(const QModelIndex& index, int role) const {
    const TEntryTreeNode* entry = EntryOf(index);
    if (entry == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    // The tree cuts long titles off; the tooltip shows them whole.
    case Qt::ToolTipRole:
        return QString::fromStdString(entry->Title);
    case Qt::DecorationRole:
    case ImageIndexRole: {
        // A leaf image unless the entry has children. A folder shows as expanded only when an
        // expansion callback is set and reports the index as expanded; without one, every folder
        // looks collapsed.
        int image = ImgLeaf;
        if (entry->ChildCount() > 0)
            image = FIsExpanded && FIsExpanded(index) ? ImgFolderExpanded : ImgFolderCollapsed;
        // The same choice serves both roles: ImageIndexRole gets the image number, DecorationRole
        // gets the picture itself.
        return role == ImageIndexRole ? QVariant(image) : QVariant(ToolImage(image));
    }
    case EntryIdRole:
        return QVariant::fromValue(qulonglong{entry->Id()});
    default:
        return {};
    }
}

Qt::ItemFlags TEntryTreeModel::flags(const QModelIndex& index) const {
    // Dropping onto an invalid index, the top level, is allowed so that an entry can be moved to
    // the root.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    // Renaming is the Rename command: no in-place editing.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsDropEnabled;
}

Qt::DropActions TEntryTreeModel::supportedDragActions() const {
    return Qt::MoveAction;
}

Qt::DropActions TEntryTreeModel::supportedDropActions() const {
    return Qt::MoveAction;
}

QStringList TEntryTreeModel::mimeTypes() const {
    return {EntryMimeType};
}

QMimeData* TEntryTreeModel::mimeData(const QModelIndexList& indexes) const {
    // The id only: a title or a text must not land on the desktop's clipboard or another program.
    auto* data = new QMimeData;
    // Only the first index is used. With no valid entry, the payload carries kNoEntryId.
    const TEntryTreeNode* entry = indexes.isEmpty() ? nullptr : EntryOf(indexes.constFirst());
    data->setData(EntryMimeType, QByteArray::number(qulonglong{entry != nullptr ? entry->Id() : kNoEntryId}));
    return data;
}

void TEntryTreeModel::SetExpansionSource(std::function<bool(const QModelIndex&)> isExpanded) {
    FIsExpanded = std::move(isExpanded);
}

// Called by the view on expand or collapse, so that the folder icon is recomputed through the
// callback.
void TEntryTreeModel::ExpansionChanged(const QModelIndex& index) {
    if (EntryOf(index) != nullptr)
        emit dataChanged(index, index, {Qt::DecorationRole, ImageIndexRole});
}

void TEntryTreeModel::RefreshImage(const TEntryTreeNode* parent) {
    if (parent == nullptr || parent->Parent == nullptr)
        return;
    const QModelIndex index = IndexOfNode(*parent);
    emit dataChanged(index, index, {Qt::DecorationRole, ImageIndexRole});
}

void TEntryTreeModel::EntriesAboutToBeInserted(const TEntryTreeNode& parent, int first, int last) {
    // The parent is kept as an id and looked up again after the change. If the lookup finds
    // nothing, RefreshImage returns without emitting.
    FChangedParent = parent.Id();
    beginInsertRows(IndexOfNode(parent), first, last);
}

void TEntryTreeModel::EntriesInserted() {
    endInsertRows();
    // std::exchange also resets the stored id, so the next bracketed change starts without a stale
    // parent.
    RefreshImage(FSession.Model().FindEntry(std::exchange(FChangedParent, kNoEntryId)));
}

void TEntryTreeModel::EntriesAboutToBeRemoved(const TEntryTreeNode& parent, int first, int last) {
    FChangedParent = parent.Id();
    beginRemoveRows(IndexOfNode(parent), first, last);
}

void TEntryTreeModel::EntriesRemoved() {
    endRemoveRows();
    RefreshImage(FSession.Model().FindEntry(std::exchange(FChangedParent, kNoEntryId)));
}

void TEntryTreeModel::EntryAboutToBeMoved(const TEntryTreeNode& from, int index, const TEntryTreeNode& to,
                                          int toIndex) {
    // Both parents are remembered: the source loses a child and the target gains one, so each may
    // need a new image.
    FChangedParent = from.Id();
    FOtherChangedParent = to.Id();
    // The data model announces only moves that change something, which the view accepts.
    const bool accepted = beginMoveRows(IndexOfNode(from), index, index, IndexOfNode(to), toIndex);
    // The assertion is active only in debug builds; the cast keeps release builds from warning
    // about the unused result.
    Q_ASSERT(accepted);
    (void)accepted;
}

void TEntryTreeModel::EntryMoved() {
    endMoveRows();
    RefreshImage(FSession.Model().FindEntry(std::exchange(FChangedParent, kNoEntryId)));
    RefreshImage(FSession.Model().FindEntry(std::exchange(FOtherChangedParent, kNoEntryId)));
}

void TEntryTreeModel::EntryRetitled(const TEntryTreeNode& entry) {
    const QModelIndex index = IndexOfNode(entry);
    // Only the title roles change; the image depends on children and expansion, not on the title.
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::ToolTipRole});
}

void TEntryTreeModel::TreeAboutToBeReset() {
    beginResetModel();
}

void TEntryTreeModel::TreeReset() {
    endResetModel();
}
