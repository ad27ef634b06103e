// The attachments of the entry shown in the editor, as a strip below it: a thumbnail for each picture (decoded
// off the GUI thread, DecodePictureLater) or a file-type mark for other files, the name and the size, with Open,
// Save As..., Rename and Remove on buttons and the context menu, and Undo Remove. Hidden when the entry has no
// attachments and nothing to undo. The strip only shows and asks: the window does what the user chose.
//
// It keeps no pointer into the tree, only names, sizes and types, and a picture's bytes only until its thumbnail is
// made; Release lets go of everything, the thumbnails included (the window locks).
#pragma once

#include "crypto/ulockleafcrypto.h"
#include "model/uattachment.h"

#include <QPixmap>
#include <QString>
#include <QWidget>

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

class QAction;
class QLabel;
class QListWidget;
class QListWidgetItem;

class TAttachmentStrip : public QWidget {
    Q_OBJECT
public:
    explicit TAttachmentStrip(QWidget* parent = nullptr);

    // The side of the square a thumbnail or file mark is fitted into.
    static constexpr int ThumbnailSide = 64;

    // Shows these attachments (of the entry shown); canUndoRemove offers Undo Remove. The selected attachment stays
    // selected while its name is still there.
    void ShowAttachments(const std::vector<TAttachment>& attachments, bool canUndoRemove);
    // Shows nothing and hides.
    void Clear();
    // Lets go of everything it holds: the items, the thumbnails made so far and those still being made.
    void Release();
    void ApplyTranslations();

    // The name of the selected attachment, or empty.
    [[nodiscard]] QString CurrentName() const;
    void SelectName(const QString& name);
    // The names shown, in order.
    [[nodiscard]] QStringList Names() const;
    // Whether the keyboard focus is on the strip or one of its parts (then Edit > Undo means Undo Remove).
    [[nodiscard]] bool HasFocusWithin() const;
    [[nodiscard]] bool CanUndoRemove() const { return FCanUndoRemove; }
    // Whether thumbnails are still being made, and how many are kept.
    [[nodiscard]] bool ThumbnailsPending() const { return !FPending.empty(); }
    [[nodiscard]] std::size_t ThumbnailCount() const { return FThumbnails.size(); }

signals:
    void OpenRequested(const QString& name);
    void SaveAsRequested(const QString& name);
    void RenameRequested(const QString& name);
    void RemoveRequested(const QString& name);
    void UndoRemoveRequested();

private:
    using TKey = TSHA256Digest; // a thumbnail is the picture of its bytes, found by their hash
    void UpdateActions();
    void ShowContextMenu(const QPoint& pos);
    void RequestThumbnail(const TAttachment& attachment);
    void ThumbnailArrived(const TKey& key, std::uint64_t generation, const QImage& image);
    [[nodiscard]] QPixmap FileMark(const QString& name) const;

    QLabel* FTitle = nullptr;
    QListWidget* FList = nullptr;
    QAction* ActionOpen = nullptr;
    QAction* ActionSaveAs = nullptr;
    QAction* ActionRename = nullptr;
    QAction* ActionRemove = nullptr;
    QAction* ActionUndoRemove = nullptr;
    bool FCanUndoRemove = false;
    int FCount = 0;
    std::map<TKey, QPixmap> FThumbnails;
    std::set<TKey> FPending;
    std::uint64_t FGeneration = 0; // raised by Release: thumbnails asked for before are dropped when they arrive
};
