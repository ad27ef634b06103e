#include "ui/uprintpictures.h"

#include "ui/uattachmentpicture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QThreadPool>
#include <QUrl>

#include <algorithm>

namespace {
// Enough for a page-wide picture at 300 dots per inch.
const QSize kPrintedSize(3000, 4000);
const QSize kBrokenSize(48, 48);
} // namespace

std::vector<std::pair<QString, QImage>> DecodePagePictures(const std::vector<TPagePicture>& pictures) {
    std::vector<std::pair<QString, QImage>> decoded(pictures.size());
    QThreadPool workers;
    for (std::size_t index = 0; index < pictures.size(); ++index) {
        decoded[index].first = QString::fromStdString(pictures[index].Url);
        workers.start([&picture = pictures[index], &image = decoded[index].second] {
            image = picture.Bytes != nullptr ? DecodePicture(picture.Bytes->View(), picture.MediaType, kPrintedSize)
                                             : QImage();
        });
    }
    workers.waitForDone();
    for (auto& [url, image] : decoded)
        if (image.isNull())
            image = BrokenPictureMark(kBrokenSize);
    return decoded;
}

void AddPagePictures(QTextDocument& document, const std::vector<std::pair<QString, QImage>>& pictures, qreal width) {
    for (const auto& [url, image] : pictures)
        document.addResource(QTextDocument::ImageResource, QUrl(url), image);
    // Each image shown is a character of its own; one wider than the page gets a size that fits. The sizes are
    // set after the walk, which setting a format would upset.
    struct TResize {
        int Position;
        QTextImageFormat Format;
    };
    std::vector<TResize> resizes;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            QTextImageFormat format = fragment.fragment().charFormat().toImageFormat();
            if (!format.isValid())
                continue;
            const auto shown = std::find_if(pictures.begin(), pictures.end(),
                                            [&format](const auto& picture) { return picture.first == format.name(); });
            if (shown == pictures.end() || shown->second.width() <= width)
                continue;
            const QSizeF size = QSizeF(shown->second.size()).scaled(width, 1e9, Qt::KeepAspectRatio);
            format.setWidth(size.width());
            format.setHeight(size.height());
            // An image's fragment holds the one character of each time it is shown.
            for (int at = 0; at < fragment.fragment().length(); ++at)
                resizes.push_back({fragment.fragment().position() + at, format});
        }
    }
    for (const TResize& resize : resizes) {
        QTextCursor cursor(&document);
        cursor.setPosition(resize.Position);
        cursor.setPosition(resize.Position + 1, QTextCursor::KeepAnchor);
        cursor.setCharFormat(resize.Format);
    }
}
