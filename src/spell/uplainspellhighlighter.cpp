/*
 * Runs spell underlining for a plain editor from a zero-interval single-shot timer: edits,
 * scrolling, resizing and showing schedule Work. Work checks the unchecked blocks on screen, then
 * up to kMarginBlocks below and above, in pieces of about kPieceCharacters, and yields by
 * restarting the timer once a slice reaches kSliceMilliseconds. A block is checked when its user
 * state equals FGeneration, so RecheckAll stales every block by raising the generation, and
 * ContentsChanged marks edited blocks kNotChecked. Words from FindProseWords that the accepts
 * callback rejects become QTextCursor selections, which ShowUnderlines gives to the editor.
 */
#include "spell/uplainspellhighlighter.h"

#include "crypto/usecrets.h"
#include "spell/uspellwords.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

namespace {

// FGeneration starts at 1 and is only raised, so this never matches it.
constexpr int kNotChecked = -1;

// Characters [from, to) of the document as UTF-8 in utf8, and for each byte (and the end) its character's offset
// from from. Straight from the document's own buffer: no QString of the text is made.
void ReadPiece(const QTextDocument& document, int from, int to, TSecretString& utf8, std::vector<int>& offsets) {
    // Example: 'a', U+00E9 and U+10000 (a surrogate pair) give 1+2+4 bytes with offsets 0, 1,1,
    // 2,2,2,2 and the closing 4.
    utf8.Wipe();
    // Room for all of it at once, so that no part is left behind in a buffer outgrown.
    utf8.Reserve(static_cast<std::size_t>(to - from) * 3);
    offsets.clear();
    for (int pos = from; pos < to; ++pos) {
        char32_t c = document.characterAt(pos).unicode();
        const int at = pos - from;
        // An unpaired surrogate is kept as its own value and written in the 3-byte form.
        if (QChar::isHighSurrogate(c) && pos + 1 < to && document.characterAt(pos + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(static_cast<char16_t>(c), document.characterAt(++pos).unicode());
        char bytes[4];
        std::size_t length = 1;
        if (c < 0x80) {
            bytes[0] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[0] = static_cast<char>(0xC0 | (c >> 6));
            bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
            length = 2;
        } else if (c < 0x10000) {
            bytes[0] = static_cast<char>(0xE0 | (c >> 12));
            bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
            length = 3;
        } else {
            bytes[0] = static_cast<char>(0xF0 | (c >> 18));
            bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
            length = 4;
        }
        utf8.Append(std::string_view(bytes, length));
        // Every byte of a character records that character's offset, so a word's byte span maps
        // back to document positions.
        offsets.insert(offsets.end(), length, at);
        std::fill(std::begin(bytes), std::end(bytes), '\0');
    }
    // The closing entry lets a word that ends the piece look up its end offset.
    offsets.push_back(to - from);
}

// An encrypted text's armour (or a key, a hash) is a line of Base64 without blanks: no words in it.
bool IsEncodedLine(std::string_view line) {
    // At least 16 characters, all from the Base64 alphabet, and at least one non-letter: a long
    // run of letters alone is still checked, and any blank makes the piece prose.
    constexpr std::size_t kShortest = 16;
    if (line.size() < kShortest)
        return false;
    bool nonLetter = false;
    for (const char c : line) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
        if (!letter && !other)
            return false;
        nonLetter = nonLetter || other;
    }
    return nonLetter;
}

} // namespace

TPlainSpellHighlighter::TPlainSpellHighlighter(QPlainTextEdit& editor, TAccepts accepts)
    : QObject(&editor), FEditor(editor), FAccepts(std::move(accepts)) {
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TPlainSpellHighlighter::Work);
    connect(FEditor.document(), &QTextDocument::contentsChange, this, &TPlainSpellHighlighter::ContentsChanged);
    connect(FEditor.verticalScrollBar(), &QScrollBar::valueChanged, this, &TPlainSpellHighlighter::Schedule);
    // A resize or show changes which blocks are on screen, so the viewport's events schedule a
    // slice.
    FEditor.viewport()->installEventFilter(this);
}

bool TPlainSpellHighlighter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
        Schedule();
    // The event is passed on and never consumed.
    return QObject::eventFilter(watched, event);
}

void TPlainSpellHighlighter::SetEnabled(bool enabled) {
    if (FEnabled == enabled)
        return;
    FEnabled = enabled;
    RecheckAll();
}

void TPlainSpellHighlighter::RecheckAll() {
    // Raising the generation stales every block without touching them; the old underlines of a
    // block go when CheckPiece starts it again.
    ++FGeneration;
    FPartialBlock = -1;
    if (!FEnabled) {
        FTimer.stop();
        FUnderlines.clear();
        ShowUnderlines();
        return;
    }
    Schedule();
}

void TPlainSpellHighlighter::Schedule() {
    // A pending run is not restarted, so a burst of events leads to one slice.
    if (FEnabled && !FTimer.isActive())
        FTimer.start();
}

// The removed count is ignored: the blocks from position to position + added are marked unchecked,
// and the block being read piece by piece is dropped because its offsets may have moved.
void TPlainSpellHighlighter::ContentsChanged(int position, int, int added) {
    FPartialBlock = -1;
    const QTextDocument& document = *FEditor.document();
    QTextBlock block = document.findBlock(position);
    QTextBlock last = document.findBlock(position + added);
    if (!last.isValid())
        last = document.lastBlock();
    if (!block.isValid())
        return;
    const int from = block.position();
    for (; block.isValid(); block = block.next()) {
        block.setUserState(kNotChecked);
        if (block == last)
            break;
    }
    // Also drops cursors whose text was deleted, since their selection has collapsed.
    ClearUnderlines(from, last.position() + last.length());
    ShowUnderlines();
    Schedule();
}

void TPlainSpellHighlighter::ClearUnderlines(int from, int to) {
    std::erase_if(FUnderlines, [from, to](const QTextCursor& cursor) {
        // Ranges that only touch are kept: with from 15, a cursor over [10,15) stays.
        return !cursor.hasSelection() || (cursor.selectionEnd() > from && cursor.selectionStart() < to);
    });
}

void TPlainSpellHighlighter::ShowUnderlines() {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(QColor(0xE0, 0x00, 0x00));
    QList<QTextEdit::ExtraSelection> selections;
    selections.reserve(static_cast<qsizetype>(FUnderlines.size()));
    for (const QTextCursor& cursor : FUnderlines)
        if (cursor.hasSelection())
            selections.append({cursor, format});
    FEditor.setExtraSelections(selections);
}

std::optional<std::pair<int, int>> TPlainSpellHighlighter::MisspelledWordAt(int position) const {
    // Both ends count, so the position just after a word finds it; the first match in check order
    // wins.
    for (const QTextCursor& cursor : FUnderlines)
        if (cursor.hasSelection() && cursor.selectionStart() <= position && position <= cursor.selectionEnd())
            return std::make_pair(cursor.selectionStart(), cursor.selectionEnd());
    return std::nullopt;
}

std::vector<std::pair<int, int>> TPlainSpellHighlighter::Underlines() const {
    std::vector<std::pair<int, int>> ranges;
    for (const QTextCursor& cursor : FUnderlines)
        if (cursor.hasSelection())
            ranges.emplace_back(cursor.selectionStart(), cursor.selectionEnd());
    // Underlines are stored in check order (screen, then margins), so they are sorted by start.
    std::sort(ranges.begin(), ranges.end());
    return ranges;
}

TSecretString TPlainSpellHighlighter::TextBetween(int start, int end) const {
    TSecretString text;
    std::vector<int> offsets;
    // characterCount includes the final paragraph separator; end is clamped so that it never comes
    // before start.
    const int length = FEditor.document()->characterCount();
    start = std::clamp(start, 0, length);
    ReadPiece(*FEditor.document(), start, std::clamp(end, start, length), text, offsets);
    return text;
}

bool TPlainSpellHighlighter::CheckPiece(const QTextBlock& block) {
    const int blockStart = block.position();
    const int blockEnd = blockStart + block.length() - 1; // without the paragraph separator
    // A new block starts at offset 0 and drops its old underlines once, so the pieces that follow
    // add underlines without duplicates.
    if (FPartialBlock != block.blockNumber()) {
        FPartialBlock = block.blockNumber();
        FPartialOffset = 0;
        ClearUnderlines(blockStart, blockEnd + 1);
    }
    const QTextDocument& document = *FEditor.document();
    const int from = blockStart + FPartialOffset;
    // Cut at a blank, so that no word or address is cut.
    int to = std::min(blockEnd, from + kPieceCharacters);
    // Example: from 0 in a block of 10000 characters gives to 4096, moved ahead to the next space
    // before 8192; with no space there, the piece is cut at 8192. Only ' ' counts as a blank.
    while (to < blockEnd && to < from + 2 * kPieceCharacters && document.characterAt(to) != QLatin1Char(' '))
        ++to;
    TSecretString text;
    std::vector<int> offsets;
    ReadPiece(document, from, to, text, offsets);
    // A piece that looks encoded is skipped as a whole.
    if (!IsEncodedLine(text.View())) {
        std::vector<TWordSpan> words;
        FindProseWords(text.View(), words);
        for (const TWordSpan& word : words) {
            if (FAccepts(text.View().substr(word.Start, word.Length)))
                continue;
            QTextCursor underline(FEditor.document());
            underline.setPosition(from + offsets[word.Start]);
            underline.setPosition(from + offsets[word.Start + word.Length], QTextCursor::KeepAnchor);
            FUnderlines.push_back(underline);
        }
    }
    // On false, FPartialBlock stays set, so the next call reads on from here.
    FPartialOffset = to - blockStart;
    if (to < blockEnd)
        return false;
    FPartialBlock = -1;
    return true;
}

void TPlainSpellHighlighter::Work() {
    if (!FEnabled)
        return;
    QElapsedTimer clock;
    clock.start();
    const std::size_t underlinesBefore = FUnderlines.size();
    struct TAfterSlice {
        TPlainSpellHighlighter& Self;
        const QElapsedTimer& Clock;
        std::size_t Before;
        // Runs on every return, so each slice records its time and refreshes the editor only when
        // the number of underlines changed.
        ~TAfterSlice() {
            Self.FLongestSlice = std::max(Self.FLongestSlice, Clock.elapsed());
            if (Self.FUnderlines.size() != Before)
                Self.ShowUnderlines();
        }
    } after{*this, clock, underlinesBefore};
    QTextDocument& document = *FEditor.document();
    const QRect shown = FEditor.viewport()->rect();
    // The blocks under the viewport's corners bound what is on screen.
    const int first = FEditor.cursorForPosition(shown.topLeft()).blockNumber();
    const int last = FEditor.cursorForPosition(shown.bottomRight()).blockNumber();
    const int blocks = document.blockCount();
    // The screen first, then the margins below and above it.
    const std::pair<int, int> ranges[] = {{first, last},
                                          {last + 1, std::min(blocks - 1, last + kMarginBlocks)},
                                          {std::max(0, first - kMarginBlocks), first - 1}};
    // Example: first 100, last 130 and 140 blocks give 100–130, 131–139 and 80–99; near the top
    // the range above becomes empty (from > to) and is skipped.
    for (const auto& [from, to] : ranges) {
        for (int number = from; number <= to; ++number) {
            QTextBlock block = document.findBlockByNumber(number);
            if (!block.isValid() || block.userState() == FGeneration)
                continue;
            while (!CheckPiece(block)) {
                // Time is checked after each piece, so a slice can overrun by one piece.
                if (clock.elapsed() >= kSliceMilliseconds) {
                    FTimer.start();
                    return;
                }
            }
            // A block is marked only when its last piece is done.
            block.setUserState(FGeneration);
            ++FBlocksChecked;
            if (clock.elapsed() >= kSliceMilliseconds) {
                FTimer.start();
                return;
            }
        }
    }
    // Emitted only when all three ranges finish within the slice; blocks farther away stay
    // unchecked until they come into range.
    emit Settled();
}
