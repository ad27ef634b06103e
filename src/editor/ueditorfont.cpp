#include "ueditorfont.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

namespace {

constexpr int FontPixelHeight = 13;

// The editor hands fonts to Scintilla by point size, so the pixel height is converted at the screen's density.
qreal PixelsToPoints(int pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / dpi;
}

} // namespace

QFont ChooseEditorFont() {
    QFont font = QFontDatabase::families().contains(QStringLiteral("Consolas"))
                     ? QFont(QStringLiteral("Consolas"))
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(PixelsToPoints(FontPixelHeight));
    return font;
}
