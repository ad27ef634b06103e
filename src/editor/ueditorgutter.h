#pragma once

class QFont;
class QsciScintilla;

// Lays out the left gutter (marks, line numbers, change bar, separator, folding) and keeps the line-number
// part wide enough for the highest line number, never narrower than two digits. No right gutter.
void SetupEditorGutter(QsciScintilla& editor, const QFont& font);

// Shows or hides the line numbers; hidden, they stay hidden while lines come and go.
void ShowLineNumbers(QsciScintilla& editor, bool visible);
