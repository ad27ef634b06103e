// What assistive tools see of the entry editor.
#pragma once

class QsciScintilla;

// Makes the entry editor's accessible the one below instead of QScintilla's own. QScintilla's converts the caret's
// byte position into a character offset on every screen update by counting each character before it, whether
// or not an assistive tool is listening: tens of milliseconds per keystroke in the middle of a 5 MiB entry. This
// one answers the same questions in the same character offsets, counting only when a tool asks, and reports caret
// moves only while assistive tools are active.
void InstallEditorAccessibility(QsciScintilla& editor);
