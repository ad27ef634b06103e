/*
 * Caches the preview's decoded pictures by the SHA-256 of their bytes, and keeps a set of keys
 * being decoded so that no picture is decoded twice at once. Picture answers at once with the
 * cached image scaled down to the width, a placeholder while a worker decodes it, or the broken
 * mark. Each finished decode is stored and reported through the arrived callback. Clear empties
 * both and bumps a generation, so results started before it are dropped.
 */
#include "ui/upreviewpictures.h"

#include "ui/uattachmentpicture.h"

#include <QPainter>

namespace {
// Wider than any pane; a taller picture (a long screenshot) keeps more of its height.
const QSize kDecodedSize(2048, 8192);
// A notebook full of photos is not kept decoded whole: past this the pictures are decoded again when shown.
constexpr qsizetype kMostDecodedBytes = qsizetype{256} * 1024 * 1024;
const QSize kPlaceholderSize(96, 64);
const QSize kBrokenSize(48, 48);
} // namespace

TPreviewPictures::TPreviewPictures(QObject* owner, std::function<void()> arrived)
    : FOwner(owner), FArrived(std::move(arrived)) {}

QImage TPreviewPictures::Picture(const TAttachment& attachment, int width) {
    if (!IsPictureMediaType(attachment.MediaType))
        return Broken();
    const QByteArray key(reinterpret_cast<const char*>(attachment.Sha256.data()),
                         static_cast<qsizetype>(attachment.Sha256.size()));
    const auto decoded = FDecoded.constFind(key);
    if (decoded == FDecoded.constEnd()) {
        if (!FDecoding.contains(key)) {
            FDecoding.insert(key);
            DecodePictureLater(attachment.Bytes, attachment.MediaType, kDecodedSize, FOwner,
                               [this, key, generation = FGeneration](const QImage& image) {
                                   // A result from before the last Clear is thrown away without
                                   // touching the emptied containers or calling back.
                                   if (generation != FGeneration)
                                       return;
                                   FDecoding.remove(key);
                                   // Past the cap the whole cache is emptied, not just the oldest
                                   // entries: with 200 MiB held, a 64 MiB image would make 264
                                   // MiB, so only the new image is kept.
                                   if (FDecodedBytes + image.sizeInBytes() > kMostDecodedBytes) {
                                       FDecoded.clear();
                                       FDecodedBytes = 0;
                                   }
                                   FDecoded.insert(key, image);
                                   FDecodedBytes += image.sizeInBytes();
                                   FArrived();
                               });
        }
        return Placeholder();
    }
    // A failed decode is stored as a null image, so it shows the broken mark without being decoded
    // again.
    if (decoded->isNull())
        return Broken();
    if (width <= 0 || decoded->width() <= width)
        return *decoded;
    return decoded->scaledToWidth(width, Qt::SmoothTransformation);
}

void TPreviewPictures::Clear() {
    ++FGeneration;
    FDecoded.clear();
    FDecoding.clear();
    FDecodedBytes = 0;
}

QImage TPreviewPictures::Placeholder() {
    QImage placeholder(kPlaceholderSize, QImage::Format_ARGB32_Premultiplied);
    placeholder.fill(QColor(0xF0, 0xF0, 0xF0));
    QPainter painter(&placeholder);
    painter.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1, Qt::DashLine));
    painter.drawRect(placeholder.rect().adjusted(0, 0, -1, -1));
    return placeholder;
}

QImage TPreviewPictures::Broken() {
    return BrokenPictureMark(kBrokenSize);
}
