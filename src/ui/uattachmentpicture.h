// Pictures kept in a notebook, decoded for showing. Their bytes came from anywhere (a mail, a web page, another
// writer of the notebook), so decoding never trusts them: it is bounded in pixels and memory, never renders a
// program (SVG), and runs off the GUI thread, so a damaged or hostile picture shows as a broken picture instead
// of a crash or a frozen window.
#pragma once

#include "crypto/usecrets.h"

#include <QImage>
#include <QSize>

#include <functional>
#include <memory>
#include <string_view>

class QObject;
class QThreadPool;

// The most memory one decoded picture may take, and the longest side it may have before it is scaled down.
inline constexpr int kPictureAllocationLimitMiB = 256;
inline constexpr int kPictureMaxSide = 16384;

// The picture in bytes, scaled down (keeping its shape) to fit into fitInto when that is valid and smaller;
// a null image when it is no picture the window shows (IsPictureMediaType), is damaged or is too large.
[[nodiscard]] QImage DecodePicture(std::string_view bytes, std::string_view mediaType, QSize fitInto = {});

// The same on a worker thread; done is called on receiver's thread with the image, unless receiver is gone by
// then. The bytes are held (shared, never copied) until the worker is done with them.
void DecodePictureLater(std::shared_ptr<const TSecretString> bytes, std::string mediaType, QSize fitInto,
                        QObject* receiver, std::function<void(QImage)> done);

// The threads pictures are decoded and encoded on, and files to attach read and hashed. Not Qt's global pool: its
// painting hands pieces of large fills to that pool and waits for them, so a picture worked on there would make the
// window wait for it.
[[nodiscard]] QThreadPool& PictureThreads();

// The mark shown in place of a picture that could not be decoded.
[[nodiscard]] QImage BrokenPictureMark(QSize size);
