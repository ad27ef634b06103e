// Pictures made in the test: a real PNG of a known size, and the damaged and hostile bytes a notebook from anywhere
// may hold. Nothing is read from the disk, so no test depends on what is installed.
#pragma once

#include "model/uattachment.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>

#include <cstdint>
#include <random>
#include <string>

// A PNG of size; noise makes it as large as its pixels, which compression cannot shrink.
inline std::string PngBytes(QSize size, bool noise = false) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(0x30, 0x80, 0xC0));
    if (noise) {
        std::mt19937 random(11);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                image.setPixel(x, y, random() & 0xFFFFFF);
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

inline std::uint32_t Crc32(const char* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= static_cast<unsigned char>(data[i]);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header claims width × height pixels (its checksum made right, so only the size is the lie).
inline std::string PngClaiming(std::uint32_t width, std::uint32_t height) {
    std::string png = PngBytes(QSize(1, 1));
    // The signature (8 bytes), the header's length and type (8), then width and height.
    qToBigEndian(width, png.data() + 16);
    qToBigEndian(height, png.data() + 20);
    qToBigEndian(Crc32(png.data() + 12, 17), png.data() + 29);
    return png;
}

// A decompression bomb: 20000 × 20000 pixels, 50 MB as one bit each and 1.6 GB as colours, in a file of a few
// dozen KiB.
inline std::string PngBomb() {
    QImage image(20000, 20000, QImage::Format_Mono);
    image.fill(0);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toStdString();
}

inline std::string RandomBytes(std::size_t size) {
    std::string bytes(size, '\0');
    std::mt19937 random(5);
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

struct THostilePicture {
    const char* Name;
    std::string FileName;
    std::string Bytes;
    std::string MediaType; // empty: guessed as the window guesses it
};

inline std::vector<THostilePicture> HostilePictures() {
    const std::string whole = PngBytes(QSize(64, 64), true);
    return {
        {"Truncated", "cut.png", whole.substr(0, whole.size() / 2), {}},
        {"HugeHeader", "huge.png", PngClaiming(100000, 100000), {}},
        {"DecompressionBomb", "bomb.png", PngBomb(), {}},
        {"RandomBytes", "noise.png", RandomBytes(4096), {}},
        {"SvgWithExternalReference",
         "outside.svg",
         "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"10\" "
         "height=\"10\"><image xlink:href=\"http://example.invalid/x.png\" width=\"10\" height=\"10\"/></svg>",
         {}},
    };
}

inline TAttachment AttachmentOf(const THostilePicture& sample) {
    return MakeAttachment(sample.FileName, TSecretString(sample.Bytes), sample.MediaType);
}
