// The lines of the search window: one per hit, made when the view asks for them, so that a hundred thousand
// hits cost no widget and no text until they are scrolled into view.
#pragma once

#include "model/udatamodel.h"
#include "model/usearch.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

class TSearchResultModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    // The entry's own title, shown in bold before the line that says where it lies.
    static constexpr int TitleRole = Qt::UserRole + 1;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    // The hits, in list order; the no-results line is not one of them.
    [[nodiscard]] const TSearchResultList& Hits() const { return FHits; }
    // Empties the list and hands the hits it held to the caller.
    TSearchResultList Take();
    void Append(TSearchResultList&& hits);
    // The single line saying that nothing was found.
    void ShowNoResults();

private:
    TSearchResultList FHits;
    bool FNoResults = false;
};

// Draws a hit as its title in bold, then the line of the model's display text; the title takes at most two
// fifths of the width, so that where the entry lies stays readable.
class TSearchResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
