// Which lines of a Markdown note are prose at all: not code blocks (fenced or indented) and not the front matter
// at the top. Lines are read as they are needed, so that a large note is never scanned whole for a look at its
// first screen.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

// What a whole line is, by the lines above it.
enum class TLineBlock : std::uint8_t {
    Prose,       // checked
    Fence,       // a line opening or closing a fenced code block
    Code,        // inside a fenced code block, or an indented one
    FrontMatter, // the metadata block at the very top of a note, "---" lines included
};

// The blocks of a text by line, by the rules of CommonMark where they are simple and on the side of prose where
// they are not:
// - a fence is three or more backticks or tildes at the start of a line; the block ends at a line of at least as
//   many of the same character and nothing else but blanks (or at the end of the text);
// - an indented code block is a line indented by four spaces or a tab that no paragraph goes on into (after a
//   blank line, a fence or the top) and no list item either: an indented line after a list item is the item's
//   text, even after a blank line;
// - front matter is the first line "---" up to the next "---" or "...", within the first kMaxFrontMatterLines.
// Lines are read through lineText as they are needed and remembered up to the furthest line asked about.
class TBlockIndex {
public:
    static constexpr int kMaxFrontMatterLines = 200;
    // Lines after an edit that Edited rescans to compare with what was known; further down it gives up.
    static constexpr int kMaxRescanLines = 5000;
    // A view with a null data pointer past the last line.
    using TLineText = std::function<std::string_view(int line)>;

    explicit TBlockIndex(TLineText lineText) : FLineText(std::move(lineText)) {}

    [[nodiscard]] TLineBlock BlockOf(int line);
    // Lines from line on may have changed: what is known about them is forgotten.
    void Invalidate(int line);
    // Lines [line, oldLast] were replaced by [line, newLast]. Returns whether the lines below them may be in
    // another block now (a fence typed, a blank line taken away before an indented one); false when every line
    // after the edit is what it was.
    bool Edited(int line, int oldLast, int newLast);
    // How far lines have been read (exclusive): for tests and for measuring.
    [[nodiscard]] int KnownLines() const { return static_cast<int>(FLines.size()); }

    // What the scan knows after a line: all that decides the blocks of the lines below it.
    struct TState {
        TLineBlock Block = TLineBlock::Prose; // of the line itself
        char FenceChar = 0;                   // of the fenced block still open, 0 for none
        std::uint8_t FenceLength = 0;
        bool ParagraphOpen = false; // the line was paragraph text: an indented line next goes on with it
        bool InList = false;        // a list item goes on: an indented line is its text
        bool InIndentedCode = false;
    };

private:
    void ScanTo(int line);
    void FindFrontMatter();

    TLineText FLineText;
    std::vector<TState> FLines; // lines [0, size) are scanned; front matter lines included
    bool FFrontMatterKnown = false;
    int FFrontMatterEnd = 0; // lines [0, FFrontMatterEnd) are front matter
};

// The state after a line, from the state after the line before.
[[nodiscard]] TBlockIndex::TState NextBlockState(const TBlockIndex::TState& before, std::string_view line);
