/*
 * Holds the hits of a search as a flat list model and draws each one as a bold title followed by
 * its location line. The owning form empties the model with Take, feeds it in batches with Append
 * and marks an empty search with ShowNoResults. While the no-results line shows, the model has one
 * row and no hits, and the next Append or Take removes it. A row's text is built only when the
 * view asks for it.
 */
#include "ui/usearchresultmodel.h"

#include "model/usearch.h"
#include "ui/utr.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <iterator>

namespace {

// Pixels between the end of the bold title and the start of the location line.
constexpr int kTitleGap = 12;

// The path comes first, then the snippet after a spaced dash when there is one: path A/B with
// snippet word gives "A/B  -  word".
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
    // No row has children; the no-results line counts as the only row.
    return FNoResults ? 1 : static_cast<int>(FHits.size());
}

QVariant TSearchResultModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (FNoResults)
        return role == Qt::DisplayRole ? QVariant(Tr("search.noresults")) : QVariant();
    const TSearchResult& result = FHits[static_cast<std::size_t>(index.row())];
    // The line names where the entry lies; the entry's title goes beside it (drawn by the list's delegate), and
    // both, however long, are shown when the pointer rests on it. A screen reader reads the title first.
    switch (role) {
    case Qt::DisplayRole:
        return LineOf(result);
    case TitleRole:
        return QString::fromStdString(result.Node->Title);
    case Qt::ToolTipRole:
    case Qt::AccessibleTextRole:
        return QString::fromStdString(result.Node->Title) + QLatin1Char('\n') + LineOf(result);
    default:
        return {};
    }
}

TSearchResultList TSearchResultModel::Take() {
    beginResetModel();
    TSearchResultList hits = std::move(FHits);
    // Set again after the move, because a moved-from vector is valid but in an unspecified state.
    FHits = TSearchResultList();
    FNoResults = false;
    endResetModel();
    return hits;
}

void TSearchResultModel::Append(TSearchResultList&& hits) {
    // An empty batch is dropped, because inserting rows first to first-1 would not be a valid
    // range.
    if (hits.empty())
        return;
    if (FNoResults)
        (void)Take();
    // With 3 hits held and 2 arriving, rows 3 to 4 are inserted.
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

void TSearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const QString title = index.data(TSearchResultModel::TitleRole).toString();
    // The no-results line has no TitleRole data, so it is painted the default way.
    if (title.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QString line = item.text;
    // The style draws the background, selection and focus with the text removed; the title and the
    // line are then drawn by hand on top.
    item.text.clear();
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget).adjusted(2, 0, -2, 0);
    QFont bold = item.font;
    bold.setBold(true);
    const QPalette::ColorGroup group = (item.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    painter->save();
    painter->setPen(
        item.palette.color(group, (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    // Measured with the painter's own metrics: those of the bare font may differ on the device painted on.
    painter->setFont(bold);
    const QFontMetrics boldMetrics = painter->fontMetrics();
    // The title gets its own width plus one pixel, capped at two fifths of the area. In an area
    // 500 wide, a title 120 wide gets 121, and the line starts at 133 with 367 left.
    const int titleWidth = std::min(boldMetrics.horizontalAdvance(title) + 1, area.width() * 2 / 5);
    painter->drawText(QRect(area.left(), area.top(), titleWidth, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      boldMetrics.elidedText(title, Qt::ElideRight, titleWidth));
    painter->setFont(item.font);
    const QFontMetrics lineMetrics = painter->fontMetrics();
    const QRect rest(area.left() + titleWidth + kTitleGap, area.top(),
                     std::max(0, area.width() - titleWidth - kTitleGap), area.height());
    painter->drawText(rest, Qt::AlignVCenter | Qt::AlignLeft,
                      lineMetrics.elidedText(line, Qt::ElideRight, rest.width()));
    painter->restore();
}

// One height for every line, that of the bold font, whatever the title: the list asks once for all lines.
QSize TSearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QFont bold = option.font;
    bold.setBold(true);
    // Two pixels over the bold font's height, or more if the style asks for more.
    size.setHeight(std::max(size.height(), QFontMetrics(bold).height() + 2));
    return size;
}
