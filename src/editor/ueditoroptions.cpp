#include "ueditoroptions.h"

#include <Qsci/qsciscintilla.h>

namespace {

constexpr int TabWidth = 8;

} // namespace

void SetupEditingOptions(QsciScintilla& editor) {
    editor.setUtf8(true);
    // Long lines are only shown wrapped; the text keeps its real lines.
    editor.setWrapMode(QsciScintilla::WrapWord);
    editor.setCaretLineVisible(false);
    editor.setAutoIndent(true);
    editor.setIndentationsUseTabs(false);
    editor.setTabWidth(TabWidth);
    // Grouped undo needs nothing here: Scintilla already merges a run of typing into one undo step.
}
