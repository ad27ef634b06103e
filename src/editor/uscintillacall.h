#pragma once

#include <Qsci/qsciscintillabase.h>

// QsciScintillaBase::SendScintilla has many overloads that make plain integer arguments ambiguous; every
// integer message of the editor goes through here.
inline long SciCall(const QsciScintillaBase& editor, unsigned int message, long wParam = 0, long lParam = 0) {
    return editor.SendScintilla(message, static_cast<unsigned long>(wParam), lParam);
}
