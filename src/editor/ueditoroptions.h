#pragma once

class QsciScintilla;

// Wrapping, indentation, tabs and caret-line behaviour of the entry editor.
void SetupEditingOptions(QsciScintilla& editor);
