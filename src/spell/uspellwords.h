// Which words of a Markdown note the spelling check looks at: prose only. It follows the editor's own
// colouring (the Markdown scanner), so that what is shown as code is never underlined, and adds what the
// colouring does not mark but is no prose either: web and mail addresses, link targets, attachment references,
// HTML tags and entities, front matter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

struct TWordSpan {
    std::size_t Start = 0; // in bytes from the start of the line
    std::size_t Length = 0;
    bool operator==(const TWordSpan&) const = default;
};

// What a whole line is, by the lines above it.
enum class TLineBlock : std::uint8_t {
    Prose,       // checked
    Fence,       // a line opening or closing a fenced code block
    Code,        // inside a fenced code block
    FrontMatter, // the metadata block at the very top of a note, "---" lines included
};

// The words of one line of prose to check, in order: runs of letters (an apostrophe between two letters
// belongs to the word) outside code, addresses, link targets and markup. Left out as no words to check:
// runs holding a digit ("mp3"), runs with a capital after their first letter ("iPhone", "NASA") and the parts
// of names joined by "_" or "." ("snake_case", "file.txt"). words is cleared first.
void FindProseWords(std::string_view line, std::vector<TWordSpan>& words);

// The blocks of a text by line: fenced code (a line starting with three backticks opens or closes one, as the
// editor colours it) and front matter (the first line "---" up to the next "---" or "...", within the first
// kMaxFrontMatterLines lines). Lines are read through lineText as they are needed and remembered up to the
// furthest line asked about; Invalidate forgets from an edited line on. Looks at the start of lines only.
class TBlockIndex {
public:
    static constexpr int kMaxFrontMatterLines = 200;
    using TLineText = std::function<std::string_view(int line)>;

    explicit TBlockIndex(TLineText lineText) : FLineText(std::move(lineText)) {}

    [[nodiscard]] TLineBlock BlockOf(int line);
    // Lines from line on may have changed: what is known about them is forgotten.
    void Invalidate(int line);
    // How far lines have been read (exclusive): for tests and for measuring.
    [[nodiscard]] int KnownLines() const { return FKnown; }

private:
    void ScanTo(int line);
    void FindFrontMatter();

    TLineText FLineText;
    std::vector<int> FFences; // the fence lines below the front matter, in order, within the lines known
    int FKnown = 0;           // lines [0, FKnown) are scanned
    bool FFrontMatterKnown = false;
    int FFrontMatterEnd = 0; // lines [0, FFrontMatterEnd) are front matter
};

// Whether a line opens or closes a fenced code block, as the editor colours it.
[[nodiscard]] bool IsFenceLine(std::string_view line);
