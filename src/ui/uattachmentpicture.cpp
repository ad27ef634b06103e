#include "ui/uattachmentpicture.h"

#include "model/uattachment.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QImageReader>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <string>

QImage DecodePicture(std::string_view bytes, std::string_view mediaType, QSize fitInto) {
    if (!IsPictureMediaType(mediaType) || bytes.empty())
        return {};
    // Read straight from the attachment's buffer: no copy of the bytes is left behind.
    const QByteArray raw = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer;
    buffer.setData(raw);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kPictureAllocationLimitMiB);
    // The format is the one the bytes show, never guessed from a name that may lie.
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty() || size.width() > kPictureMaxSide * 4 || size.height() > kPictureMaxSide * 4)
        return {};
    QSize target = size;
    if (fitInto.isValid() && (size.width() > fitInto.width() || size.height() > fitInto.height()))
        target = size.scaled(fitInto, Qt::KeepAspectRatio);
    target = target.boundedTo(QSize(kPictureMaxSide, kPictureMaxSide));
    // Scaling works in 32 bits a pixel, whatever the picture was read in (a one-bit scan takes a 32nd of that):
    // the result is held to the same memory as the reading.
    constexpr qint64 kMostPixels = qint64{kPictureAllocationLimitMiB} * 1024 * 1024 / 4;
    if (qint64{target.width()} * target.height() > kMostPixels) {
        const double shrink = std::sqrt(static_cast<double>(kMostPixels) / (qint64{target.width()} * target.height()));
        target = QSize(std::max(1, static_cast<int>(target.width() * shrink)),
                       std::max(1, static_cast<int>(target.height() * shrink)));
    }
    if (target != size && reader.supportsOption(QImageIOHandler::ScaledSize))
        reader.setScaledSize(target);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return {};
    if (image.size() != target)
        image = image.scaled(target, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

QThreadPool& PictureThreads() {
    static QThreadPool pool;
    return pool;
}

void DecodePictureLater(std::shared_ptr<const TSecretString> bytes, std::string mediaType, QSize fitInto,
                        QObject* receiver, std::function<void(QImage)> done) {
    // The worker never looks at the receiver: whether it is still there is asked on its own thread, through the
    // application object, which outlives every window.
    PictureThreads().start([bytes = std::move(bytes), mediaType = std::move(mediaType), fitInto,
                            guard = QPointer<QObject>(receiver), done = std::move(done)]() mutable {
        QImage image = bytes != nullptr ? DecodePicture(bytes->View(), mediaType, fitInto) : QImage();
        bytes.reset();
        QCoreApplication* application = QCoreApplication::instance();
        if (application == nullptr)
            return;
        QMetaObject::invokeMethod(
            application,
            [guard = std::move(guard), image = std::move(image), done = std::move(done)] {
                if (!guard.isNull())
                    done(image);
            },
            Qt::QueuedConnection);
    });
}

QImage BrokenPictureMark(QSize size) {
    QImage mark(size.isValid() && !size.isEmpty() ? size : QSize(48, 48), QImage::Format_ARGB32_Premultiplied);
    mark.fill(Qt::transparent);
    QPainter painter(&mark);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(mark.rect()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(0x99, 0x99, 0x99), 2));
    painter.drawRect(frame);
    painter.setPen(QPen(QColor(0xCC, 0x33, 0x33), 3));
    painter.drawLine(frame.topLeft() + QPointF(6, 6), frame.bottomRight() - QPointF(6, 6));
    painter.drawLine(frame.topRight() + QPointF(-6, 6), frame.bottomLeft() + QPointF(6, -6));
    return mark;
}
