/*
 * Classifies each line of a Markdown text as prose, fence, code or front matter, working down from
 * the top. NextBlockState takes the state after one line plus the next line's text and gives the
 * state after that line. TBlockIndex keeps these states in FLines and extends them through ScanTo
 * only when BlockOf asks about a line further down. FindFrontMatter always runs first and fixes
 * where the front matter ends. Invalidate drops cached states from an edited line on, and Edited
 * rescans the changed range to tell whether lines below it may need classifying again.
 */
#include "spell/uspellblocks.h"

#include <algorithm>

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

bool IsBlankLine(std::string_view line) {
    return std::all_of(line.begin(), line.end(), IsBlank);
}

// Length of the run of c at the start of line: the whole length when the line is nothing but c, 0
// when it does not start with c.
std::size_t RunOf(std::string_view line, char c) {
    const std::size_t end = line.find_first_not_of(c);
    return end == std::string_view::npos ? line.size() : end;
}

// The columns of the line's indentation, a tab reaching the next multiple of four; pos ends after it.
int Indentation(std::string_view line, std::size_t& pos) {
    int columns = 0;
    // For " \tx" the space gives 1, the tab jumps to (1/4+1)*4 = 4, and pos stops at 2, on the x.
    for (pos = 0; pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'); ++pos)
        columns = line[pos] == '\t' ? (columns / 4 + 1) * 4 : columns + 1;
    return columns;
}

// "- ", "* ", "+ ", "1. ", "1) " (or the marker alone on its line).
bool StartsWithListMarker(std::string_view text) {
    std::size_t marker = 0;
    if (!text.empty() && (text[0] == '-' || text[0] == '*' || text[0] == '+')) {
        marker = 1;
    } else {
        // The digits must number 1 to 9 and be followed by '.' or ')'. No digits at all, ten or
        // more, or digits running to the end of text are no marker.
        const std::size_t digits = text.find_first_not_of("0123456789");
        if (digits == 0 || digits > 9 || digits == std::string_view::npos ||
            (text[digits] != '.' && text[digits] != ')'))
            return false;
        marker = digits + 1;
    }
    // The marker must be followed by a space or tab, or end the text, so "-x" and "1.5" stay plain
    // text.
    return marker == text.size() || text[marker] == ' ' || text[marker] == '\t';
}

// Trailing blanks, the line end among them, are ignored; "..." counts only as a closing mark.
bool IsFrontMatterMark(std::string_view line, bool closing) {
    while (!line.empty() && IsBlank(line.back()))
        line.remove_suffix(1);
    return line == "---" || (closing && line == "...");
}

// Block is left out because NextBlockState never reads it; only the fence and the three flags
// carry over to the next line.
bool SameForTheLinesBelow(const TBlockIndex::TState& a, const TBlockIndex::TState& b) {
    return a.FenceChar == b.FenceChar && a.FenceLength == b.FenceLength && a.ParagraphOpen == b.ParagraphOpen &&
           a.InList == b.InList && a.InIndentedCode == b.InIndentedCode;
}

} // namespace

TBlockIndex::TState NextBlockState(const TBlockIndex::TState& before, std::string_view line) {
    TBlockIndex::TState next = before;
    // Inside an open fence only a closing run matters: at least as many of the same character,
    // then blanks only. Every other line is code, including a blank line or a fence of the other
    // character. For a "````" fence, "```" gives a run of 3 < 4 and stays code.
    if (before.FenceChar != 0) {
        const std::size_t run = RunOf(line, before.FenceChar);
        const bool closes = run >= before.FenceLength && IsBlankLine(line.substr(run));
        next.Block = closes ? TLineBlock::Fence : TLineBlock::Code;
        if (closes) {
            next.FenceChar = 0;
            next.FenceLength = 0;
        }
        return next;
    }
    // Fences count in the very first column only, as the editor colours them.
    if (!line.empty() && (line[0] == '`' || line[0] == '~') && RunOf(line, line[0]) >= 3) {
        // Opening a fence resets the paragraph, list and indented-code flags, so below the closing
        // line an indented line may start code again. The length is capped at 255 to fit the byte,
        // and a longer closing run still closes by the >= test.
        next = {};
        next.Block = TLineBlock::Fence;
        next.FenceChar = line[0];
        next.FenceLength = static_cast<std::uint8_t>(std::min<std::size_t>(RunOf(line, line[0]), 255));
        return next;
    }
    // A blank line ends the paragraph but keeps InList and InIndentedCode, so an indented line
    // after it still continues the list item or the code block.
    if (IsBlankLine(line)) {
        next.Block = before.InIndentedCode ? TLineBlock::Code : TLineBlock::Prose;
        next.ParagraphOpen = false;
        return next;
    }
    std::size_t textStart = 0;
    const int indentation = Indentation(line, textStart);
    // Four columns start code only when neither a paragraph nor a list item goes on; once inside
    // indented code, any line of four columns continues it.
    if (indentation >= 4 && (before.InIndentedCode || (!before.ParagraphOpen && !before.InList))) {
        next.Block = TLineBlock::Code;
        next.InIndentedCode = true;
        return next;
    }
    next.Block = TLineBlock::Prose;
    next.InIndentedCode = false;
    // A marker under four columns starts or continues a list. A line indented under two columns
    // after a blank line ends it. Any other line keeps the list state, so a line directly below an
    // item stays in it.
    if (indentation < 4 && StartsWithListMarker(line.substr(textStart)))
        next.InList = true;
    else if (indentation < 2 && !before.ParagraphOpen)
        next.InList = false; // a paragraph of its own after a blank line: the list is over
    next.ParagraphOpen = true;
    return next;
}

void TBlockIndex::FindFrontMatter() {
    FFrontMatterKnown = true;
    FFrontMatterEnd = 0;
    if (!IsFrontMatterMark(FLineText(0), false))
        return;
    for (int line = 1; line < kMaxFrontMatterLines; ++line) {
        const std::string_view text = FLineText(line);
        if (text.data() == nullptr)
            return; // the text ended first: no front matter
        if (IsFrontMatterMark(text, true)) {
            FFrontMatterEnd = line + 1;
            return;
        }
    }
}

void TBlockIndex::ScanTo(int line) {
    if (!FFrontMatterKnown)
        FindFrontMatter();
    // Only lines past the end of FLines are read, each from the state of the one above, so asking
    // for line n reads at most n+1 lines and asking again reads none.
    while (static_cast<int>(FLines.size()) <= line) {
        const int at = static_cast<int>(FLines.size());
        const std::string_view text = FLineText(at);
        // When the text ends first, FLines covers fewer lines than asked, and BlockOf answers
        // prose for the rest.
        if (text.data() == nullptr)
            return;
        if (at < FFrontMatterEnd) {
            FLines.push_back({.Block = TLineBlock::FrontMatter});
            continue;
        }
        // Below the front matter the text starts afresh, as at its top.
        FLines.push_back(NextBlockState(at == FFrontMatterEnd ? TState{} : FLines.back(), text));
    }
}

TLineBlock TBlockIndex::BlockOf(int line) {
    if (line < 0)
        return TLineBlock::Prose;
    ScanTo(line);
    return line < static_cast<int>(FLines.size()) ? FLines[static_cast<std::size_t>(line)].Block : TLineBlock::Prose;
}

void TBlockIndex::Invalidate(int line) {
    line = std::max(line, 0);
    // An edit within the front-matter window may open, close or move the front matter, so
    // everything is rescanned from the top. Below the window, only the states from line on are
    // dropped.
    if (line <= std::max(FFrontMatterEnd, kMaxFrontMatterLines)) {
        FFrontMatterKnown = false;
        FLines.clear();
        return;
    }
    FLines.resize(std::min(FLines.size(), static_cast<std::size_t>(line)));
}

// The state after the new last line is compared with the state held for the old last line before
// the edit. Since each state depends only on the one above and its line's text, equal states mean
// every line below scans the same. The answer is true whenever that cannot be shown: nothing known
// about oldLast, a new range longer than kMaxRescanLines, text ending before newLast, or front
// matter that moved.
bool TBlockIndex::Edited(int line, int oldLast, int newLast) {
    const bool known = FFrontMatterKnown && oldLast >= 0 && oldLast < static_cast<int>(FLines.size());
    const TState before = known ? FLines[static_cast<std::size_t>(oldLast)] : TState{};
    const int frontMatterBefore = FFrontMatterEnd;
    // The old state and front-matter end are read first, because Invalidate may drop them.
    Invalidate(line);
    if (!known || newLast - line > kMaxRescanLines)
        return true;
    ScanTo(newLast);
    if (newLast >= static_cast<int>(FLines.size()))
        return true;
    return FFrontMatterEnd != frontMatterBefore ||
           !SameForTheLinesBelow(FLines[static_cast<std::size_t>(newLast)], before);
}
