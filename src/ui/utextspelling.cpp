/*
 * Gives a plain text editor spell checking that follows the main settings. ApplySettings takes the
 * dictionary from CurrentSpellChoice, reads it on a worker polled every 20 ms, and the highlighter
 * comes on once the dictionary is in use. Words are judged by the dictionary alone. The context
 * menu gets only suggestions, and each one replaces the word when it is still unchanged.
 */
#include "ui/utextspelling.h"

#include "spell/uplainspellhighlighter.h"
#include "ui/uspelling.h"
#include "ui/uspellsuggestions.h"

#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>

#include <chrono>
#include <utility>

// Parented to the editor, so it is freed with it; the settings apply at once.
TTextSpelling::TTextSpelling(QPlainTextEdit& editor) : QObject(&editor), FEditor(editor) {
    FHighlighter =
        new TPlainSpellHighlighter(FEditor, [this](std::string_view word) { return FChecker.IsCorrect(word); });
    FLoadPoll.setInterval(20);
    connect(&FLoadPoll, &QTimer::timeout, this, &TTextSpelling::PollLoad);
    ApplySettings();
}

void TTextSpelling::ApplySettings() {
    const TSpellChoice choice = CurrentSpellChoice();
    const TDictionary* dictionary = choice.Enabled ? choice.Chosen() : nullptr;
    // Spelling off or no chosen dictionary: the pending read, the checker and the underlines are
    // all dropped.
    if (dictionary == nullptr) {
        FLoading = {};
        FLoadPoll.stop();
        FChecker.Unload();
        FHighlighter->SetEnabled(false);
        return;
    }
    // The same dictionary is already in use: nothing to do, and the underlines stay.
    if (FChecker.IsLoaded() && FChecker.Language() == dictionary->Language)
        return;
    // The main window has most likely read it already: then it is there at once.
    FChecker.Unload();
    FHighlighter->SetEnabled(false);
    FLoading = TSpellChecker::LoadInBackground(*dictionary);
    FLoadPoll.start();
    PollLoad();
}

void TTextSpelling::PollLoad() {
    if (!FLoading.valid() || FLoading.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return;
    FLoadPoll.stop();
    // A dictionary that cannot be loaded is said by the main window; here it only leaves the check off.
    if (FChecker.Use(std::exchange(FLoading, {}).get())) {
        FHighlighter->SetEnabled(true);
        FHighlighter->RecheckAll();
    }
}

bool TTextSpelling::IsSettled() const {
    return !FLoading.valid() && FHighlighter->IsIdle();
}

void TTextSpelling::FillContextMenu(QMenu& menu, int position) {
    if (!FHighlighter->IsEnabled())
        return;
    const auto range = FHighlighter->MisspelledWordAt(position);
    if (!range)
        return;
    const auto [start, end] = *range;
    auto word = std::make_shared<const TSecretString>(FHighlighter->TextBetween(start, end));
    QAction* before = menu.actions().value(0);
    SpellSuggestions::AddToMenu(menu, before, word, FChecker.SuggesterForWorkers(),
                                [self = QPointer<TTextSpelling>(this), start, end, word](const QString& suggestion) {
                                    if (self)
                                        self->ReplaceWord(start, end, *word, suggestion);
                                });
    // A separator parts the suggestions from the editor's own entries when there are any.
    if (before != nullptr)
        menu.insertSeparator(before);
}

bool TTextSpelling::ReplaceWord(int start, int end, const TSecretString& word, const QString& replacement) {
    // Nothing is replaced in a read-only editor or when the text between start and end is no
    // longer word.
    if (FEditor.isReadOnly() || FHighlighter->TextBetween(start, end).View() != word.View())
        return false;
    QTextCursor cursor(FEditor.document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    // insertText replaces the selection; setting the cursor back on the editor leaves the caret
    // after the new text.
    cursor.insertText(replacement);
    FEditor.setTextCursor(cursor);
    return true;
}
