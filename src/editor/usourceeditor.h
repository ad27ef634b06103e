#pragma once

#include <Qsci/qsciscintilla.h>

#include <string>
#include <string_view>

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

    // The same for UTF-8 text, which then needs no round trip through QString.
    void SetUtf8Text(std::string_view text);
    // The text as the editor holds it, UTF-8, without a round trip through QString.
    [[nodiscard]] std::string Utf8Text() const;

    // Forgets every change mark, e.g. when another entry is shown.
    void ResetChangeBar();
    // Lines changed so far turn from "modified" to "saved"; call after the document was written.
    void MarkSaved();

private:
    void Reset();

    TChangeBar* FChangeBar;
    TTrailingBlankTrimmer* FTrimmer;
};
