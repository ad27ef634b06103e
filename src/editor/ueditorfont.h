#pragma once

#include <QFont>

// "Consolas" at 13 pixels where installed, otherwise the first font with glyphs of one width among the system's
// fixed-pitch font and the usual monospaced families, at the same height.
QFont ChooseEditorFont();

// Whether 'i', 'W', 'm' and '.' advance by the same width in font: what a fixed-pitch font is for the editor.
// The font's own flag is not asked: some monospaced families (Noto Sans Mono) do not set it.
[[nodiscard]] bool HasEvenGlyphWidths(const QFont& font);
