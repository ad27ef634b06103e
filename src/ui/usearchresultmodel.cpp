#include "ui/usearchresultmodel.h"

#include "model/usearch.h"
#include "ui/utr.h"

#include <iterator>

namespace {

QString LineOf(const TSearchResult& result) {
    QString line = QString::fromStdString(result.Path);
    if (!result.Snippet.empty())
        line += QStringLiteral("  -  ") + QString::fromStdString(result.Snippet);
    return line;
}

} // namespace

int TSearchResultModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid())
        return 0;
    return FNoResults ? 1 : static_cast<int>(FHits.size());
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (FNoResults)
        return role == Qt::DisplayRole ? QVariant(Tr("search.noresults")) : QVariant();
    const TSearchResult& result = FHits[static_cast<std::size_t>(index.row())];
    // The line names where the entry lies, not the entry; its title and the whole line, however long, are
    // shown when the pointer rests on it.
    if (role == Qt::DisplayRole)
        return LineOf(result);
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(result.Node->Title) + QLatin1Char('\n') + LineOf(result);
    return {};
}

TSearchResultList TSearchResultModel::Take() {
    beginResetModel();
    TSearchResultList hits = std::move(FHits);
    FHits = TSearchResultList();
    FNoResults = false;
    endResetModel();
    return hits;
}

void TSearchResultModel::Append(TSearchResultList&& hits) {
    if (hits.empty())
        return;
    if (FNoResults)
        (void)Take();
    const int first = static_cast<int>(FHits.size());
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(hits.size()) - 1);
    if (FHits.empty())
        FHits = std::move(hits);
    else
        std::move(hits.begin(), hits.end(), std::back_inserter(FHits));
    endInsertRows();
}

void TSearchResultModel::ShowNoResults() {
    (void)Take();
    beginInsertRows(QModelIndex(), 0, 0);
    FNoResults = true;
    endInsertRows();
}
