/*
 * Builds a strip of a title row with a five-action tool bar over a one-row icon list, one item per
 * attachment holding its full name and, for pictures, its hash. ShowAttachments rebuilds the items
 * on every call, reusing thumbnails kept by hash and asking DecodePictureLater for the missing
 * ones. ThumbnailArrived paints each answer onto a square and sets it on every item with that
 * hash. FPending stops a second request for a hash already waiting, and FGeneration lets Release
 * make late answers drop out. The actions only emit requests carrying the selected name, enabled
 * by UpdateActions from the current selection.
 */
#include "ui/uattachmentstrip.h"

#include "tools/uprintedattachments.h"
#include "ui/uattachmentpicture.h"
#include "ui/uimages.h"
#include "ui/utr.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolBar>
#include <QVBoxLayout>

#include <string>

namespace {

// The shown text is elided, so selection, the actions and Names read the full name from this role.
constexpr int NameRole = Qt::UserRole;
constexpr int KeyRole = Qt::UserRole + 1; // a picture's hash, for its thumbnail
// The size of every cell; names are elided to GridWidth - 24 = 108 px, and the list's fixed height
// is derived from GridHeight.
constexpr int GridWidth = 132;
constexpr int GridHeight = 112;
// Once the cache holds this many, ThumbnailArrived empties it whole before adding, so at most 256
// are kept; pictures dropped that way are decoded again the next time they are shown.
constexpr std::size_t MaxKeptThumbnails = 256;

QString SizeText(std::size_t bytes) {
    return QString::fromStdString(AttachmentSizeText(bytes));
}

// A linear search over twelve endings that expects a lower-case suffix (FileMark lowers it); any
// other ending gets the grey below.
QColor MarkColour(const QString& suffix) {
    static const std::pair<const char*, QColor> colours[] = {
        {"pdf", QColor(0xC0, 0x39, 0x2B)}, {"zip", QColor(0x8E, 0x6E, 0x36)},  {"gz", QColor(0x8E, 0x6E, 0x36)},
        {"doc", QColor(0x2B, 0x57, 0x9A)}, {"docx", QColor(0x2B, 0x57, 0x9A)}, {"odt", QColor(0x2B, 0x57, 0x9A)},
        {"xls", QColor(0x21, 0x73, 0x46)}, {"xlsx", QColor(0x21, 0x73, 0x46)}, {"ods", QColor(0x21, 0x73, 0x46)},
        {"csv", QColor(0x21, 0x73, 0x46)}, {"mp3", QColor(0x7D, 0x3C, 0x98)},  {"mp4", QColor(0x7D, 0x3C, 0x98)},
    };
    for (const auto& [name, colour] : colours)
        if (suffix == QLatin1String(name))
            return colour;
    return QColor(0x5D, 0x6D, 0x7E);
}

} // namespace

TAttachmentStrip::TAttachmentStrip(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FAttachmentStrip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 2, 4, 2);
    column->setSpacing(2);

    auto* row = new QHBoxLayout();
    row->setSpacing(2);
    FTitle = new QLabel(this);
    FTitle->setObjectName(QStringLiteral("LabelAttachments"));
    row->addWidget(FTitle);
    row->addStretch(1);
    // A tool bar, so that a narrow column never has to make room for every caption: what does not fit goes into
    // its extension menu.
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("AttachmentToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContextMenuPolicy(Qt::PreventContextMenu);

    // Member pointer, object name and icon index for each action; -1 means no icon (Rename). The
    // loop stores each new action through its member pointer, so the order here is the order on
    // the tool bar.
    const struct {
        QAction* TAttachmentStrip::*Field;
        const char* Name;
        int Image;
    } actions[] = {
        {&TAttachmentStrip::ActionOpen, "ActionAttachmentOpen", ImgOpen},
        {&TAttachmentStrip::ActionSaveAs, "ActionAttachmentSaveAs", ImgSave},
        {&TAttachmentStrip::ActionRename, "ActionAttachmentRename", -1},
        {&TAttachmentStrip::ActionRemove, "ActionAttachmentRemove", ImgDelete},
        {&TAttachmentStrip::ActionUndoRemove, "ActionAttachmentUndoRemove", ImgUndo},
    };
    for (const auto& [field, name, image] : actions) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        if (image >= 0)
            action->setIcon(ToolImage(image));
        this->*field = action;
        // widgetForAction has a widget only once the action is on the bar, so the renaming must
        // follow addAction; mid(6) drops the leading "Action".
        bar->addAction(action);
        // "ButtonAttachmentOpen", ...: how tests find the buttons.
        bar->widgetForAction(action)->setObjectName(QStringLiteral("Button") + QString::fromLatin1(name).mid(6));
    }
    row->addWidget(bar, 0);
    column->addLayout(row);

    FList = new QListWidget(this);
    FList->setObjectName(QStringLiteral("ListAttachments"));
    FList->setViewMode(QListView::IconMode);
    FList->setFlow(QListView::LeftToRight);
    FList->setWrapping(false);
    FList->setMovement(QListView::Static);
    FList->setResizeMode(QListView::Adjust);
    FList->setIconSize(QSize(ThumbnailSide, ThumbnailSide));
    FList->setGridSize(QSize(GridWidth, GridHeight));
    FList->setUniformItemSizes(true);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    // One grid row plus both frame edges plus a horizontal scroll bar's extent, so a scroll bar
    // never covers the cells; no vertical bar is needed since wrapping is off.
    FList->setFixedHeight(GridHeight + FList->frameWidth() * 2 +
                          FList->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    column->addWidget(FList);

    // Delete removes the selected attachment while the list has the focus; Enter or a double click opens it.
    ActionRemove->setShortcut(QKeySequence::Delete);
    // With the action added to the list and a widget context, Delete fires only while the list
    // itself has the focus, not while another part of the window does.
    ActionRemove->setShortcutContext(Qt::WidgetShortcut);
    FList->addAction(ActionRemove);
    connect(FList, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        if (item != nullptr)
            emit OpenRequested(item->data(NameRole).toString());
    });
    connect(FList, &QListWidget::currentItemChanged, this, &TAttachmentStrip::UpdateActions);
    connect(FList, &QListWidget::itemSelectionChanged, this, &TAttachmentStrip::UpdateActions);
    connect(FList, &QWidget::customContextMenuRequested, this, &TAttachmentStrip::ShowContextMenu);
    connect(ActionOpen, &QAction::triggered, this, [this] { emit OpenRequested(CurrentName()); });
    connect(ActionSaveAs, &QAction::triggered, this, [this] { emit SaveAsRequested(CurrentName()); });
    connect(ActionRename, &QAction::triggered, this, [this] { emit RenameRequested(CurrentName()); });
    // Remove checks for an empty name once more, so RemoveRequested is never emitted without a
    // selected attachment.
    connect(ActionRemove, &QAction::triggered, this, [this] {
        if (!CurrentName().isEmpty())
            emit RemoveRequested(CurrentName());
    });
    connect(ActionUndoRemove, &QAction::triggered, this, [this] { emit UndoRemoveRequested(); });
    // Captions first; Clear then disables the selection actions and hides the strip until
    // ShowAttachments has something to show.
    ApplyTranslations();
    Clear();
}

// Sets every caption, tooltip and the title again from the current FCount, so it can be called
// again whenever the language changes.
void TAttachmentStrip::ApplyTranslations() {
    ActionOpen->setText(Tr("attachments.open"));
    ActionSaveAs->setText(Tr("attachments.saveas"));
    ActionRename->setText(Tr("attachments.rename"));
    ActionRemove->setText(Tr("attachments.remove"));
    ActionUndoRemove->setText(Tr("attachments.undoremove"));
    ActionOpen->setToolTip(Tr("attachments.open.hint"));
    ActionSaveAs->setToolTip(Tr("attachments.saveas.hint"));
    ActionRename->setToolTip(Tr("attachments.rename.hint"));
    ActionRemove->setToolTip(Tr("attachments.remove.hint"));
    ActionUndoRemove->setToolTip(Tr("attachments.undoremove.hint"));
    FTitle->setText(Tr("attachments.strip.title", {std::to_string(FCount)}));
}

// The selected name is read before clear drops the items; any item with that name is made current
// again, so with duplicate names the last one wins.
void TAttachmentStrip::ShowAttachments(const std::vector<TAttachment>& attachments, bool canUndoRemove) {
    const QString selected = CurrentName();
    FList->clear();
    FCanUndoRemove = canUndoRemove;
    FCount = static_cast<int>(attachments.size());
    const QFontMetrics metrics(FList->font());
    for (const TAttachment& attachment : attachments) {
        const QString name = QString::fromStdString(attachment.Name);
        auto* item = new QListWidgetItem(FList);
        item->setData(NameRole, name);
        // Middle elision keeps the file's ending visible; the size goes on a second line, and the
        // tooltip carries the full name and the media type.
        item->setText(metrics.elidedText(name, Qt::ElideMiddle, GridWidth - 24) + QLatin1Char('\n') +
                      SizeText(attachment.Size()));
        item->setToolTip(name + QLatin1Char('\n') + QString::fromStdString(attachment.MediaType) + QLatin1Char('\n') +
                         SizeText(attachment.Size()));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // A kept thumbnail is used at once; otherwise the file mark stands in until
        // ThumbnailArrived replaces it. The hash is stored as raw bytes, the form ThumbnailArrived
        // compares.
        if (IsPictureMediaType(attachment.MediaType)) {
            item->setData(KeyRole, QByteArray(reinterpret_cast<const char*>(attachment.Sha256.data()),
                                              static_cast<qsizetype>(attachment.Sha256.size())));
            const auto kept = FThumbnails.find(attachment.Sha256);
            if (kept != FThumbnails.end()) {
                item->setIcon(QIcon(kept->second));
            } else {
                item->setIcon(QIcon(FileMark(name)));
                // Two attachments with the same bytes share one hash, and RequestThumbnail ignores
                // a hash already waiting, so they cost one decode.
                RequestThumbnail(attachment);
            }
        } else {
            item->setIcon(QIcon(FileMark(name)));
        }
        if (name == selected)
            FList->setCurrentItem(item);
    }
    FTitle->setText(Tr("attachments.strip.title", {std::to_string(FCount)}));
    UpdateActions();
    // Shown while there are attachments or an undo to offer, so Undo Remove stays reachable after
    // the last attachment is removed.
    setVisible(FCount > 0 || FCanUndoRemove);
}

// Keeps the thumbnails and the requests still waiting; only Release drops them.
void TAttachmentStrip::Clear() {
    FList->clear();
    FCount = 0;
    FCanUndoRemove = false;
    UpdateActions();
    hide();
}

// FPending is emptied and FGeneration raised together: answers to earlier requests then fail the
// generation check in ThumbnailArrived, so no thumbnail of a released picture is kept, and the
// same hash can be asked for anew.
void TAttachmentStrip::Release() {
    Clear();
    FThumbnails.clear();
    FPending.clear();
    ++FGeneration;
}

// The current item counts only while it is also selected; a current but deselected item gives an
// empty name, which disables the selection actions.
QString TAttachmentStrip::CurrentName() const {
    const QListWidgetItem* item = FList->currentItem();
    return item != nullptr && item->isSelected() ? item->data(NameRole).toString() : QString();
}

// Makes the first item with that name current; a name not shown leaves the selection as it is.
void TAttachmentStrip::SelectName(const QString& name) {
    for (int row = 0; row < FList->count(); ++row)
        if (FList->item(row)->data(NameRole).toString() == name) {
            FList->setCurrentRow(row);
            return;
        }
}

QStringList TAttachmentStrip::Names() const {
    QStringList names;
    for (int row = 0; row < FList->count(); ++row)
        names.append(FList->item(row)->data(NameRole).toString());
    return names;
}

// A hidden strip never counts, even when one of its parts still holds the focus.
bool TAttachmentStrip::HasFocusWithin() const {
    const QWidget* focused = QApplication::focusWidget();
    return isVisible() && focused != nullptr && (focused == this || isAncestorOf(focused));
}

// The four selection actions need a selected name; Undo Remove depends only on the flag from the
// last ShowAttachments, Clear or Release.
void TAttachmentStrip::UpdateActions() {
    const bool chosen = !CurrentName().isEmpty();
    for (QAction* action : {ActionOpen, ActionSaveAs, ActionRename, ActionRemove})
        action->setEnabled(chosen);
    ActionUndoRemove->setEnabled(FCanUndoRemove);
}

// A right click on an item makes it current first, so the menu acts on that one; on empty space
// the selection is kept. The menu shares the tool bar's actions and deletes itself when closed.
void TAttachmentStrip::ShowContextMenu(const QPoint& pos) {
    if (QListWidgetItem* item = FList->itemAt(pos))
        FList->setCurrentItem(item);
    UpdateActions();
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("AttachmentPopupMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addActions({ActionOpen, ActionSaveAs, ActionRename});
    menu->addSeparator();
    menu->addActions({ActionRemove, ActionUndoRemove});
    menu->popup(FList->viewport()->mapToGlobal(pos));
}

// The key and generation are copied into the callback; with this as receiver, the callback is
// dropped if the strip is gone before the decode ends.
void TAttachmentStrip::RequestThumbnail(const TAttachment& attachment) {
    if (!FPending.insert(attachment.Sha256).second)
        return;
    const TKey key = attachment.Sha256;
    const std::uint64_t generation = FGeneration;
    DecodePictureLater(attachment.Bytes, attachment.MediaType, QSize(ThumbnailSide, ThumbnailSide), this,
                       [this, key, generation](const QImage& image) { ThumbnailArrived(key, generation, image); });
}

// A null image (no picture, damaged or too large) becomes the broken mark and is kept like any
// thumbnail, so it is not decoded again while kept.
void TAttachmentStrip::ThumbnailArrived(const TKey& key, std::uint64_t generation, const QImage& image) {
    if (generation != FGeneration)
        return; // asked for before a release: its picture is not kept
    FPending.erase(key);
    if (FThumbnails.size() >= MaxKeptThumbnails)
        FThumbnails.clear();
    // A square canvas, so that every thumbnail sits the same way in its cell.
    QPixmap square(ThumbnailSide, ThumbnailSide);
    square.fill(Qt::transparent);
    {
        const QImage shown = image.isNull() ? BrokenPictureMark(QSize(ThumbnailSide, ThumbnailSide)) : image;
        QPainter painter(&square);
        // The decoded image fits within the square keeping its shape and is centred: a 64 x 40
        // image is drawn at (0, 12).
        painter.drawImage(QPoint((ThumbnailSide - shown.width()) / 2, (ThumbnailSide - shown.height()) / 2), shown);
    }
    FThumbnails[key] = square;
    // The items are looked up again: the strip may show another entry by now, which may hold the same picture.
    const QByteArray wanted(reinterpret_cast<const char*>(key.data()), static_cast<qsizetype>(key.size()));
    // Items without KeyRole give an empty byte array, which never matches the digest; if no item
    // holds the key any more, the thumbnail is still kept for a later ShowAttachments.
    for (int row = 0; row < FList->count(); ++row)
        if (QListWidgetItem* item = FList->item(row); item->data(KeyRole).toByteArray() == wanted)
            item->setIcon(QIcon(square));
}

// A page with a folded corner and the file's ending on a coloured band: what kind of file it is at a glance,
// without depending on the desktop's icon theme.
QPixmap TAttachmentStrip::FileMark(const QString& name) const {
    // The pixmap is made at the screen's device pixel ratio and drawn in logical units, so the
    // mark stays sharp: at ratio 2 it is 128 x 128 pixels.
    const qreal ratio = devicePixelRatioF();
    QPixmap mark(QSize(ThumbnailSide, ThumbnailSide) * ratio);
    mark.setDevicePixelRatio(ratio);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel offsets put the 1 px outline on pixel centres; the page spans x 12.5 to 51.5
    // and y 4.5 to 59.5.
    const QRectF page(12.5, 4.5, 39, 55);
    constexpr qreal fold = 12;
    QPainterPath outline;
    outline.moveTo(page.topLeft());
    // The outline cuts off the top-right corner: along the top to (39.5, 4.5), then diagonally
    // down to (51.5, 16.5).
    outline.lineTo(page.right() - fold, page.top());
    outline.lineTo(page.right(), page.top() + fold);
    outline.lineTo(page.bottomRight());
    outline.lineTo(page.bottomLeft());
    outline.closeSubpath();
    painter.setPen(QPen(QColor(0x88, 0x88, 0x88), 1));
    painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
    painter.drawPath(outline);
    // The triangle under the cut corner is filled darker, as the folded flap.
    QPainterPath corner;
    corner.moveTo(page.right() - fold, page.top());
    corner.lineTo(page.right() - fold, page.top() + fold);
    corner.lineTo(page.right(), page.top() + fold);
    painter.setBrush(QColor(0xDD, 0xDD, 0xDD));
    painter.drawPath(corner);
    const QString suffix = QFileInfo(name).suffix().toLower();
    // Endings of one to five letters get a coloured band, which reaches 6.5 px left of the page;
    // no ending or a longer one gets ruled lines instead.
    if (!suffix.isEmpty() && suffix.size() <= 5) {
        const QRectF band(6, 30, 42, 16);
        painter.setPen(Qt::NoPen);
        painter.setBrush(MarkColour(suffix));
        painter.drawRoundedRect(band, 2, 2);
        QFont font = painter.font();
        font.setBold(true);
        // Four- and five-letter endings such as DOCX get the smaller 9 px font to fit the 42 px
        // band.
        font.setPixelSize(suffix.size() <= 3 ? 11 : 9);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(band, Qt::AlignCenter, suffix.toUpper());
    } else {
        painter.setPen(QPen(QColor(0xAA, 0xAA, 0xAA), 2));
        // Four grey rules at y 26, 34, 42 and 50, inset 6 px from each side of the page.
        for (int line = 0; line < 4; ++line)
            painter.drawLine(QPointF(page.left() + 6, 26 + line * 8), QPointF(page.right() - 6, 26 + line * 8));
    }
    return mark;
}
