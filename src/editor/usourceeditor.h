#pragma once

#include <Qsci/qsciscintilla.h>

class TChangeBar;
class TTrailingBlankTrimmer;

// The entry editor of the main window: Markdown colouring, gutter with change bar, wrapping, bracket pairs in
// bold, trailing blanks dropped from edited lines. Text, change signal, enabled state and clipboard commands
// are QsciScintilla's own.
class TSourceEditor : public QsciScintilla {
    Q_OBJECT

public:
    explicit TSourceEditor(QWidget* parent = nullptr);

    // Shows new text as a fresh entry: no change marks and no undo back into the previous text.
    void setText(const QString& text) override;

    // Forgets every change mark, e.g. when another entry is shown.
    void ResetChangeBar();
    // Lines changed so far turn from "modified" to "saved"; call after the document was written.
    void MarkSaved();

private:
    TChangeBar* FChangeBar;
    TTrailingBlankTrimmer* FTrimmer;
};
