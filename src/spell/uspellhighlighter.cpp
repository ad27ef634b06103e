/*
 * Underlines misspelled words in a Scintilla editor with an indicator. It checks prose lines only,
 * near the screen, in time-bounded slices run from a zero-interval single-shot timer. Text changes
 * keep the per-line FChecked flags aligned and report edits to FBlocks, so that only edited lines
 * are checked again, or every line below when the block structure may have changed. Work visits
 * the shown lines, then the margins below and above, and calls CheckLine, which can stop mid-line
 * and resume in the next slice through FPartialLine, the chunk offsets and FWords. FAccepts judges
 * each word, and Settled is emitted when a pass finds nothing left.
 */
#include "spell/uspellhighlighter.h"

#include "editor/uscintillacall.h"
#include "editor/usourceeditor.h"

#include <algorithm>

namespace {
using Sci = QsciScintillaBase;

// Words checked between two looks at the clock.
constexpr std::size_t kWordsPerClockLook = 32;
// How much of a line is split into words at once: a few milliseconds' worth.
constexpr std::size_t kChunkBytes = 64 * 1024;
} // namespace

// FBlocks reads lines through LineText; the closing TextReplaced call sizes FChecked and schedules
// the first pass.
TSpellHighlighter::TSpellHighlighter(TSourceEditor& editor, TAccepts accepts)
    : QObject(&editor), FEditor(editor), FAccepts(std::move(accepts)),
      FBlocks([this](int line) { return LineText(line); }) {
    // SETUNDER draws the squiggle beneath the text rather than over it.
    SciCall(FEditor, Sci::SCI_INDICSETSTYLE, kIndicator, Sci::INDIC_SQUIGGLEPIXMAP);
    SciCall(FEditor, Sci::SCI_INDICSETFORE, kIndicator, 0x0000E0); // red, as BGR
    SciCall(FEditor, Sci::SCI_INDICSETUNDER, kIndicator, 1);
    FTimer.setSingleShot(true);
    FTimer.setInterval(0);
    connect(&FTimer, &QTimer::timeout, this, &TSpellHighlighter::Work);
    connect(&FEditor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int, int linesAdded, int, int, int, int, int) {
                TextModified(position, type, linesAdded);
            });
    connect(&FEditor, &TSourceEditor::TextReplaced, this, &TSpellHighlighter::TextReplaced);
    connect(&FEditor, &QsciScintillaBase::SCN_UPDATEUI, this, [this](int updated) {
        if (updated & (Sci::SC_UPDATE_V_SCROLL | Sci::SC_UPDATE_CONTENT))
            Schedule();
    });
    TextReplaced();
}

void TSpellHighlighter::SetEnabled(bool enabled) {
    if (FEnabled == enabled)
        return;
    FEnabled = enabled;
    RecheckAll();
}

// Every line is marked unchecked and any half-checked line is dropped. Disabling also removes
// every underline and the cached block states.
void TSpellHighlighter::RecheckAll() {
    FPartialLine = -1;
    FChecked.assign(static_cast<std::size_t>(FEditor.lines()), 0);
    if (!FEnabled) {
        FTimer.stop();
        ClearUnderlines(0, static_cast<int>(SciCall(FEditor, Sci::SCI_GETLENGTH)));
        // What the lines held is no longer needed to know where code blocks are.
        FBlocks.Invalidate(0);
        return;
    }
    Schedule();
}

void TSpellHighlighter::TextReplaced() {
    FBlocks.Invalidate(0);
    RecheckAll();
}

void TSpellHighlighter::Schedule() {
    // A running timer already has Work pending, so repeated calls result in one pass.
    if (FEnabled && !FTimer.isActive())
        FTimer.start();
}

// Returns a view into Scintilla's own buffer through SCI_GETRANGEPOINTER, line end excluded. Lines
// out of range give a null view, which TBlockIndex reads as the end of the text. An empty line
// gives a non-null empty view so the scan goes on.
std::string_view TSpellHighlighter::LineText(int line) const {
    if (line < 0 || line >= FEditor.lines())
        return {};
    const long start = SciCall(FEditor, Sci::SCI_POSITIONFROMLINE, line);
    const long end = SciCall(FEditor, Sci::SCI_GETLINEENDPOSITION, line);
    if (end <= start)
        return std::string_view("", 0);
    const auto* text = reinterpret_cast<const char*>(
        FEditor.SendScintilla(Sci::SCI_GETRANGEPOINTER, static_cast<unsigned long>(start), end - start));
    return {text, static_cast<std::size_t>(end - start)};
}

void TSpellHighlighter::ClearUnderlines(int from, int to) {
    if (to <= from)
        return;
    SciCall(FEditor, Sci::SCI_SETINDICATORCURRENT, kIndicator);
    SciCall(FEditor, Sci::SCI_INDICATORCLEARRANGE, from, to - from);
}

void TSpellHighlighter::ForgetFrom(int line) {
    std::fill(FChecked.begin() + std::min<std::ptrdiff_t>(line, static_cast<std::ptrdiff_t>(FChecked.size())),
              FChecked.end(), 0);
}

void TSpellHighlighter::TextModified(int position, int type, int linesAdded) {
    // Only insertions and deletions change the text; other notices, such as style changes, are
    // ignored.
    if (!(type & (Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT)))
        return;
    // Any edit abandons a half-checked line, whose saved offsets may no longer match its text.
    FPartialLine = -1;
    const int line = static_cast<int>(SciCall(FEditor, Sci::SCI_LINEFROMPOSITION, position));
    const auto at = [this](int index) {
        return FChecked.begin() + std::clamp<std::ptrdiff_t>(index, 0, static_cast<std::ptrdiff_t>(FChecked.size()));
    };
    if (linesAdded > 0)
        FChecked.insert(at(line + 1), static_cast<std::size_t>(linesAdded), 0);
    else if (linesAdded < 0)
        FChecked.erase(at(line + 1), at(line + 1 - linesAdded));
    // Whatever the notices said, FChecked ends up as long as the editor's line count.
    FChecked.resize(static_cast<std::size_t>(FEditor.lines()), 0);
    const int last = line + std::max(0, linesAdded);
    std::fill(at(line), at(last + 1), 0);
    // A fence typed, or a blank line taken away above an indented one: the lines below may have become code or
    // prose, and are checked again as they are shown.
    if (FBlocks.Edited(line, line + std::max(0, -linesAdded), last))
        ForgetFrom(line);
    Schedule();
}

// The character before position is tried too, so a caret just after a word still finds it; the
// result is the indicator's run around that character.
std::optional<std::pair<int, int>> TSpellHighlighter::MisspelledWordAt(int position) const {
    for (const int at : {position, position - 1}) {
        if (at < 0 || SciCall(FEditor, Sci::SCI_INDICATORVALUEAT, kIndicator, at) == 0)
            continue;
        const int start = static_cast<int>(SciCall(FEditor, Sci::SCI_INDICATORSTART, kIndicator, at));
        const int end = static_cast<int>(SciCall(FEditor, Sci::SCI_INDICATOREND, kIndicator, at));
        if (end > start)
            return std::make_pair(start, end);
    }
    return std::nullopt;
}

// Returns false when the slice runs out mid-line, leaving the chunk offsets, FPartialNext and
// FWords to resume from. A resumed line skips the block lookup and the clearing, because it was
// prose when started and any edit since would have reset FPartialLine. A non-prose line is only
// cleared of underlines.
bool TSpellHighlighter::CheckLine(int line, const QElapsedTimer& clock) {
    // The block is found first: reading other lines may move the text the line's view points into.
    const bool resuming = FPartialLine == line;
    const bool prose = resuming || FBlocks.BlockOf(line) == TLineBlock::Prose;
    const std::string_view text = LineText(line);
    const long lineStart = SciCall(FEditor, Sci::SCI_POSITIONFROMLINE, line);
    if (!resuming) {
        ClearUnderlines(static_cast<int>(lineStart), static_cast<int>(lineStart + static_cast<long>(text.size())));
        if (!prose)
            return true;
        FPartialLine = line;
        FChunkEnd = 0;
        FPartialNext = 0;
        FWords.clear();
    }
    // Sets the indicator and value that SCI_INDICATORFILLRANGE below uses.
    SciCall(FEditor, Sci::SCI_SETINDICATORCURRENT, kIndicator);
    SciCall(FEditor, Sci::SCI_SETINDICATORVALUE, 1);
    for (std::size_t checked = 0;;) {
        if (FPartialNext == FWords.size()) {
            if (FChunkEnd >= text.size())
                break;
            // A long line is split a piece at a time, cut at a blank so that no word or address is cut.
            FChunkStart = FChunkEnd;
            // For a 200 KB line with no space after 64 KB, the chunk end moves forward up to 128
            // KB looking for one and is cut there at the latest.
            FChunkEnd = std::min(text.size(), FChunkStart + kChunkBytes);
            while (FChunkEnd < text.size() && FChunkEnd < FChunkStart + 2 * kChunkBytes && text[FChunkEnd] != ' ')
                ++FChunkEnd;
            FindProseWords(text.substr(FChunkStart, FChunkEnd - FChunkStart), FWords);
            FPartialNext = 0;
            continue;
        }
        // The clock is read only every kWordsPerClockLook words, to keep its cost off the word
        // loop.
        if (++checked > kWordsPerClockLook) {
            checked = 0;
            if (clock.elapsed() >= kSliceMilliseconds)
                return false;
        }
        const TWordSpan& word = FWords[FPartialNext++];
        // Word spans are relative to the chunk; at is their offset within the line.
        const std::size_t at = FChunkStart + word.Start;
        if (!FAccepts(text.substr(at, word.Length)))
            SciCall(FEditor, Sci::SCI_INDICATORFILLRANGE, lineStart + static_cast<long>(at),
                    static_cast<long>(word.Length));
    }
    FPartialLine = -1;
    FWords.clear();
    ++FLinesChecked;
    return true;
}

void TSpellHighlighter::Work() {
    if (!FEnabled)
        return;
    QElapsedTimer clock;
    clock.start();
    struct TLongest {
        const QElapsedTimer& Clock;
        qint64& Longest;
        ~TLongest() { Longest = std::max(Longest, Clock.elapsed()); }
    } longest{clock, FLongestSlice};
    const int lines = FEditor.lines();
    if (FChecked.size() != static_cast<std::size_t>(lines))
        FChecked.resize(static_cast<std::size_t>(lines), 0);
    const int firstShown = static_cast<int>(SciCall(FEditor, Sci::SCI_GETFIRSTVISIBLELINE));
    // The +1 takes in a partly shown line at the bottom.
    const int shownCount = static_cast<int>(SciCall(FEditor, Sci::SCI_LINESONSCREEN)) + 1;
    // DOCLINEFROMVISIBLE maps display lines to document lines, so folded lines are accounted for.
    const int first = static_cast<int>(SciCall(FEditor, Sci::SCI_DOCLINEFROMVISIBLE, firstShown));
    const int last =
        std::min(lines - 1, static_cast<int>(SciCall(FEditor, Sci::SCI_DOCLINEFROMVISIBLE, firstShown + shownCount)));
    // The screen first, then the margins below and above it.
    const std::pair<int, int> ranges[] = {{first, last},
                                          {last + 1, std::min(lines - 1, last + kMarginLines)},
                                          {std::max(0, first - kMarginLines), first - 1}};
    for (const auto& [from, to] : ranges) {
        for (int line = from; line <= to; ++line) {
            if (FChecked[static_cast<std::size_t>(line)] != 0)
                continue;
            if (!CheckLine(line, clock)) {
                // The timer restarts Work after pending events, resuming where this slice stopped.
                FTimer.start();
                return;
            }
            FChecked[static_cast<std::size_t>(line)] = 1;
            if (clock.elapsed() >= kSliceMilliseconds) {
                FTimer.start();
                return;
            }
        }
    }
    // Reached only when every line of the three ranges has been checked in this call.
    emit Settled();
}
