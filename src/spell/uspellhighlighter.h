// Underlines misspelled words in the entry editor as the text is shown and typed. Only the lines on the screen
// (and a few around them) are checked, after the event that showed or changed them, in slices of a few
// milliseconds: a keystroke costs the check of its own line, a large entry is never checked all at once, and
// lines that scroll into view are checked as they come. The underline is an indicator, not a style, so the
// Markdown colours stay as they are.
#pragma once

#include "spell/uspellblocks.h"
#include "spell/uspellwords.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

class TSourceEditor;

class TSpellHighlighter : public QObject {
    Q_OBJECT
public:
    // The indicator after the find bar's.
    static constexpr int kIndicator = 9;
    // Lines checked above and below the screen, so that a short scroll shows underlines at once.
    static constexpr int kMarginLines = 20;
    // How long one slice may take before the event loop gets its turn.
    static constexpr int kSliceMilliseconds = 8;

    using TAccepts = std::function<bool(std::string_view word)>;
    // accepts tells whether a word (UTF-8) is right.
    TSpellHighlighter(TSourceEditor& editor, TAccepts accepts);

    // Off: every underline goes, and nothing is checked until it is on again.
    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsEnabled() const { return FEnabled; }
    // Every line is checked again as it is shown: the words accepted changed (a word added, another dictionary).
    void RecheckAll();
    // The underlined word at or right before a document position: its start and end.
    [[nodiscard]] std::optional<std::pair<int, int>> MisspelledWordAt(int position) const;
    // Whether every line the screen needs is checked.
    [[nodiscard]] bool IsIdle() const { return !FTimer.isActive(); }
    // Lines checked so far, for measuring.
    [[nodiscard]] std::uint64_t LinesChecked() const { return FLinesChecked; }
    // The longest a slice of checking took, in milliseconds, for measuring.
    [[nodiscard]] qint64 LongestSlice() const { return FLongestSlice; }

signals:
    // The lines the screen needs are checked.
    void Settled();

private:
    void Schedule();
    void Work();
    // Checks a line, resuming where the last slice left it; false when the slice ran out of time first.
    bool CheckLine(int line, const QElapsedTimer& clock);
    void TextModified(int position, int modificationType, int linesAdded);
    void TextReplaced();
    [[nodiscard]] std::string_view LineText(int line) const;
    void ClearUnderlines(int from, int to);
    void ForgetFrom(int line);

    TSourceEditor& FEditor;
    TAccepts FAccepts;
    TBlockIndex FBlocks;
    QTimer FTimer;
    bool FEnabled = false;
    std::vector<std::uint8_t> FChecked; // one flag per line of the text
    // A long line checked over several slices: which one, the piece of it split into words, and the next word.
    int FPartialLine = -1;
    std::size_t FChunkStart = 0;
    std::size_t FChunkEnd = 0;
    std::size_t FPartialNext = 0;
    std::vector<TWordSpan> FWords;
    std::uint64_t FLinesChecked = 0;
    qint64 FLongestSlice = 0;
};
