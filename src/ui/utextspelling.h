// Spelling in a text encryption window: the dictionary and the on/off of the main window's View > Spelling
// (read again whenever the window becomes active), underlines where the text is shown, and suggestions at the top
// of the editor's context menu. No notebook's dictionary here: the window belongs to no notebook.
#pragma once

#include "crypto/usecrets.h"
#include "spell/uspellchecker.h"

#include <QObject>
#include <QTimer>

class QMenu;
class QPlainTextEdit;
class TPlainSpellHighlighter;

class TTextSpelling : public QObject {
    Q_OBJECT
public:
    explicit TTextSpelling(QPlainTextEdit& editor);

    // The settings as they are now; loads the dictionary they choose.
    void ApplySettings();
    // The suggestions for the misspelled word at position, put at the top of menu.
    void FillContextMenu(QMenu& menu, int position);
    // The word between start and end, when it is still word, replaced in one step for Undo.
    bool ReplaceWord(int start, int end, const TSecretString& word, const QString& replacement);

    [[nodiscard]] TPlainSpellHighlighter& Highlighter() const { return *FHighlighter; }
    // Whether a dictionary is still being read, or blocks the screen needs still being checked.
    [[nodiscard]] bool IsSettled() const;

private:
    void PollLoad();

    QPlainTextEdit& FEditor;
    TSpellChecker FChecker;
    TPlainSpellHighlighter* FHighlighter = nullptr;
    TDictionaryLoad FLoading;
    QTimer FLoadPoll;
};
