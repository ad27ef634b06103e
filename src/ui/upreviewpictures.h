// The pictures the preview shows, decoded on workers and kept by the SHA-256 of their bytes: an entry shown again,
// or one picture shown twice, is decoded once. Until a picture is decoded a placeholder stands in for it; a
// picture that cannot be decoded shows the broken mark.
#pragma once

#include "model/uattachment.h"

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSet>

#include <functional>

class QObject;

class TPreviewPictures {
public:
    // Decoded pictures arrive on owner's thread (not after owner is gone); arrived is called after each.
    TPreviewPictures(QObject* owner, std::function<void()> arrived);

    // What to show for attachment now, no wider than width: the decoded picture, or the placeholder while it is
    // decoded (a decode is started), or the broken mark.
    [[nodiscard]] QImage Picture(const TAttachment& attachment, int width);
    // Drops every decoded picture; decodes still running are thrown away when they finish.
    void Clear();

    [[nodiscard]] static QImage Placeholder();
    [[nodiscard]] static QImage Broken();

private:
    QObject* FOwner;
    std::function<void()> FArrived;
    QHash<QByteArray, QImage> FDecoded; // a null image: the bytes are no picture that can be shown
    QSet<QByteArray> FDecoding;
    qsizetype FDecodedBytes = 0;
    quint64 FGeneration = 0; // counts the Clear()s, so that a decode started before one is not kept
};
