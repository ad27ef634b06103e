// The pictures of a page to print, decoded before the page is laid out: on workers, bounded as every picture of
// a notebook is, while the caller waits. A picture that cannot be decoded is printed as the broken mark.
#pragma once

#include "tools/uprintedattachments.h"

#include <QImage>

#include <utility>
#include <vector>

class QTextDocument;

[[nodiscard]] std::vector<std::pair<QString, QImage>> DecodePagePictures(const std::vector<TPagePicture>& pictures);

// Gives document the pictures under their URLs, each one shown no wider than width (in the document's pixels):
// a picture larger than the page is drawn smaller, at its full resolution.
void AddPagePictures(QTextDocument& document, const std::vector<std::pair<QString, QImage>>& pictures, qreal width);
