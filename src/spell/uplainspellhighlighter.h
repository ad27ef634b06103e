// Underlines misspelled words in a plain text editor (the text encryption window), as TSpellHighlighter does in
// the entry editor: only the blocks on the screen and a few around them, in slices of a few milliseconds after the
// event that showed or changed them. The text there is secret and the toolkit has no wiped copy of it: it is read
// a character at a time straight from the document into a buffer that is wiped after each piece, never through
// QTextBlock::text() or a syntax highlighter, which leave copies of whole blocks behind in freed memory. What stays
// between slices are positions only.
#pragma once

#include "crypto/usecrets.h"

#include <QObject>
#include <QTextCursor>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class QPlainTextEdit;

class TPlainSpellHighlighter : public QObject {
    Q_OBJECT
public:
    static constexpr int kMarginBlocks = 20;
    static constexpr int kSliceMilliseconds = 8;
    // Characters of a block read at once, cut at a blank.
    static constexpr int kPieceCharacters = 4096;

    using TAccepts = std::function<bool(std::string_view word)>;
    TPlainSpellHighlighter(QPlainTextEdit& editor, TAccepts accepts);

    void SetEnabled(bool enabled);
    [[nodiscard]] bool IsEnabled() const { return FEnabled; }
    void RecheckAll();
    // The underlined word at or right before a document position: its start and end.
    [[nodiscard]] std::optional<std::pair<int, int>> MisspelledWordAt(int position) const;
    [[nodiscard]] bool IsIdle() const { return !FTimer.isActive(); }
    // The underlined ranges, in order.
    [[nodiscard]] std::vector<std::pair<int, int>> Underlines() const;
    // The text between two document positions, as UTF-8.
    [[nodiscard]] TSecretString TextBetween(int start, int end) const;
    [[nodiscard]] std::uint64_t BlocksChecked() const { return FBlocksChecked; }
    [[nodiscard]] qint64 LongestSlice() const { return FLongestSlice; }

signals:
    void Settled();

private:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void Schedule();
    void Work();
    // Checks the next piece of a block; true when the block is done.
    bool CheckPiece(const QTextBlock& block);
    void ContentsChanged(int position, int removed, int added);
    void ClearUnderlines(int from, int to);
    void ShowUnderlines();

    QPlainTextEdit& FEditor;
    TAccepts FAccepts;
    QTimer FTimer;
    bool FEnabled = false;
    int FGeneration = 1;    // a block whose user state is this is checked
    int FPartialBlock = -1; // the block being checked piece by piece, and where its next piece starts
    int FPartialOffset = 0;
    std::vector<QTextCursor> FUnderlines; // they move with the text as it is edited
    std::uint64_t FBlocksChecked = 0;
    qint64 FLongestSlice = 0;
};
