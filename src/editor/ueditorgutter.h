#pragma once

class QFont;
class QsciScintilla;

// Lays out the left gutter (marks, line numbers, change bar, separator, folding) and keeps the line-number
// part wide enough for the highest line number, never narrower than two digits. No right gutter.
void SetupEditorGutter(QsciScintilla& editor, const QFont& font);
