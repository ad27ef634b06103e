#include "ueditorfont.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>

namespace {

constexpr int FontPixelHeight = 13;

// The editor hands fonts to Scintilla by point size, so the pixel height is converted at the screen's density.
qreal PixelsToPoints(int pixels) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    return pixels * 72.0 / dpi;
}

} // namespace

bool HasEvenGlyphWidths(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('i'));
    for (const QChar c : {QLatin1Char('W'), QLatin1Char('m'), QLatin1Char('.')})
        if (!qFuzzyCompare(metrics.horizontalAdvance(c), width))
            return false;
    return width > 0;
}

// The candidates in order; the first whose glyphs are of one width wins. The system's fixed font comes last as
// it is, should none pass: the editor must show something.
QFont ChooseEditorFont() {
    QList<QFont> candidates;
    if (QFontDatabase::families().contains(QStringLiteral("Consolas")))
        candidates << QFont(QStringLiteral("Consolas"));
    candidates << QFontDatabase::systemFont(QFontDatabase::FixedFont);
    for (const char* family : {"DejaVu Sans Mono", "Noto Sans Mono", "Liberation Mono", "monospace"}) {
        QFont font(QString::fromLatin1(family));
        font.setStyleHint(QFont::TypeWriter);
        candidates << font;
    }
    // Measured as the editor will ask for it: the fixed-pitch request itself can change the family matched.
    const auto prepared = [](QFont font) {
        font.setStyleHint(font.styleHint() == QFont::AnyStyle ? QFont::Monospace : font.styleHint());
        font.setFixedPitch(true);
        font.setPointSizeF(PixelsToPoints(FontPixelHeight));
        return font;
    };
    for (const QFont& candidate : candidates)
        if (const QFont font = prepared(candidate); HasEvenGlyphWidths(font))
            return font;
    return prepared(candidates.constFirst());
}
