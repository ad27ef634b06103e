// The tree view's picture of the open document: each index names an entry by its id, never by a pointer, and
// the data model's change notices move, insert, remove and retitle rows instead of building the view again.
#pragma once

#include "model/utreeobserver.h"

#include <QAbstractItemModel>

#include <functional>

class TDocumentSession;

class TEntryTreeModel : public QAbstractItemModel, private TTreeObserver {
    Q_OBJECT
public:
    // The image index a row shows (11 collapsed with children, 12 expanded, 13 without children).
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    static constexpr int EntryIdRole = Qt::UserRole + 2;

    // Follows the session's tree until destroyed.
    explicit TEntryTreeModel(TDocumentSession& session, QObject* parent = nullptr);
    ~TEntryTreeModel() override;

    // The entry of an index, or null when it names none (any more).
    [[nodiscard]] TEntryTreeNode* EntryOf(const QModelIndex& index) const;
    // The index of an entry of the shown tree; invalid for the root or an entry of another tree.
    [[nodiscard]] QModelIndex IndexOf(const TEntryTreeNode* entry) const;
    // The view's expansion, which decides the image of a row with children: asked while painting, and told
    // when a row was expanded or collapsed.
    void SetExpansionSource(std::function<bool(const QModelIndex&)> isExpanded);
    void ExpansionChanged(const QModelIndex& index);

    [[nodiscard]] QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    [[nodiscard]] QModelIndex parent(const QModelIndex& child) const override;
    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] int columnCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] bool hasChildren(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    [[nodiscard]] Qt::ItemFlags flags(const QModelIndex& index) const override;
    [[nodiscard]] Qt::DropActions supportedDragActions() const override;
    [[nodiscard]] Qt::DropActions supportedDropActions() const override;
    [[nodiscard]] QStringList mimeTypes() const override;
    [[nodiscard]] QMimeData* mimeData(const QModelIndexList& indexes) const override;

private:
    // The entry itself, or the root for an invalid index.
    [[nodiscard]] TEntryTreeNode* NodeOf(const QModelIndex& index) const;
    [[nodiscard]] QModelIndex IndexOfNode(const TEntryTreeNode& node) const; // invalid for the root
    // The parent's image may change when its first child comes or its last one goes.
    void RefreshImage(const TEntryTreeNode* parent);

    void EntriesAboutToBeInserted(const TEntryTreeNode& parent, int first, int last) override;
    void EntriesInserted() override;
    void EntriesAboutToBeRemoved(const TEntryTreeNode& parent, int first, int last) override;
    void EntriesRemoved() override;
    void EntryAboutToBeMoved(const TEntryTreeNode& from, int index, const TEntryTreeNode& to, int toIndex) override;
    void EntryMoved() override;
    void EntryRetitled(const TEntryTreeNode& entry) override;
    void TreeAboutToBeReset() override;
    void TreeReset() override;

    TDocumentSession& FSession;
    std::function<bool(const QModelIndex&)> FIsExpanded;
    // The ids of the parents whose images a change may alter, announced once it is done.
    TEntryId FChangedParent = kNoEntryId;
    TEntryId FOtherChangedParent = kNoEntryId;
};
