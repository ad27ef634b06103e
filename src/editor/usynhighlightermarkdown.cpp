/*
 * Splits one line of Markdown into tokens, each with an attribute. SetLine scans the first token
 * at once; each Next starts a token where the last ended and moves FPos past it, so GetTokenEx is
 * always [FTokenStart, FPos). In column 0 a header, blockquote or fence claims the whole line, and
 * a list marker claims only its own bytes; elsewhere the first byte picks blanks, emphasis, inline
 * code or text. The end of the line reads as tkNull.
 */
#include "usynhighlightermarkdown.h"

namespace {

constexpr TSynColor Navy{0, 0, 128};
constexpr TSynColor Maroon{128, 0, 0};
constexpr TSynColor Grey{128, 128, 128};
constexpr TSynColor LightGrey{232, 232, 232};
constexpr TSynColor Green{0, 128, 0};

constexpr std::string_view SampleSource = "# Header\r\n"
                                          "\r\n"
                                          "Some **bold** and *italic* text with `inline code`.\r\n"
                                          "\r\n"
                                          "> A blockquote\r\n"
                                          "\r\n"
                                          "- List item one\r\n"
                                          "- List item two\r\n"
                                          "\r\n"
                                          "```\r\n"
                                          "code fence\r\n"
                                          "```";

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
// Text runs stop only before a byte that may open emphasis or code, or at the line's end, which At
// reports as NUL; blanks inside a run stay in it.
bool EndsText(char c) {
    return c == '*' || c == '_' || c == '`' || c == '\0';
}

} // namespace

// Listed in TMarkdownTokenKind order: GetTokenAttribute indexes this array by the kind's ordinal.
TSynMarkdownSyn::TSynMarkdownSyn()
    : FAttributes{{
          {"Header", Navy, std::nullopt, true, false},
          {"Bold", std::nullopt, std::nullopt, true, false},
          {"Italic", std::nullopt, std::nullopt, false, true},
          {"Code", Maroon, LightGrey, false, false},
          {"CodeFence", Grey, LightGrey, false, false},
          {"Blockquote", Green, std::nullopt, false, true},
          {"ListMarker", Navy, std::nullopt, true, false},
          {"Text", std::nullopt, std::nullopt, false, false},
          {"Space", std::nullopt, std::nullopt, false, false},
      }} {}

const TSynHighlighterAttributes* TSynMarkdownSyn::GetDefaultAttribute(int index) const {
    switch (index) {
    case 0:
        return &FAttributes[5];
    case 2:
        return &FAttributes[0];
    case 3:
        return &FAttributes[3];
    case 4:
        return &FAttributes[8];
    default:
        return nullptr;
    }
}

// Every byte from 33 up is a word character; space and control bytes are not.
const std::bitset<256>& TSynMarkdownSyn::GetIdentChars() {
    static const std::bitset<256> chars = [] {
        std::bitset<256> set;
        for (int c = 33; c < 256; ++c)
            set.set(static_cast<std::size_t>(c));
        return set;
    }();
    return chars;
}

std::string_view TSynMarkdownSyn::GetSampleSource() {
    return SampleSource;
}

std::string_view TSynMarkdownSyn::GetLanguageName() {
    return "Markdown";
}

std::string_view TSynMarkdownSyn::GetDefaultFilter() {
    return "Markdown files (*.md,*.markdown)|*.md;*.markdown";
}

// tkNull's ordinal lies one past the array, so the end of a line takes Text's look.
const TSynHighlighterAttributes& TSynMarkdownSyn::GetTokenAttribute() const {
    if (FTokenKind == TMarkdownTokenKind::tkNull)
        return FAttributes[7];
    return FAttributes[static_cast<std::size_t>(FTokenKind)];
}

void TSynMarkdownSyn::SetLine(std::string_view line, int lineNumber) {
    FLineNumber = lineNumber;
    FLine = line;
    FPos = 0;
    Next();
}

void TSynMarkdownSyn::Next() {
    FTokenStart = FPos;
    const char c = At(FPos);
    if (c == '\0') {
        FTokenKind = TMarkdownTokenKind::tkNull;
        return;
    }
    // When nothing in column 0 matches, the first byte is scanned as anywhere else: "*item" with
    // no blank after the star opens italic.
    if (FPos == 0 && ScanLineStart())
        return;
    if (IsBlank(c))
        ScanSpace();
    else if (c == '*' || c == '_')
        ScanEmphasis(c);
    else if (c == '`')
        ScanInlineCode();
    else
        ScanText();
}

// Block markers count only in the very first column.
bool TSynMarkdownSyn::ScanLineStart() {
    const char c = At(0);
    // No blank is needed after the marker: "#tag" is a header line.
    if (c == '#')
        ScanToLineEnd(TMarkdownTokenKind::tkHeader);
    else if (c == '>')
        ScanToLineEnd(TMarkdownTokenKind::tkBlockquote);
    else if (c == '`' && At(1) == '`' && At(2) == '`')
        ScanToLineEnd(TMarkdownTokenKind::tkCodeFence);
    else
        return ScanListMarker();
    return true;
}

bool TSynMarkdownSyn::ScanListMarker() {
    const char c = At(0);
    std::int32_t end = 0;
    // "- x" gives a marker of 2 bytes; "12. x" gives i = 2 and a marker "12. " of 4 bytes.
    if ((c == '*' || c == '+' || c == '-') && At(1) == ' ') {
        end = 2;
    } else if (IsDigit(c)) {
        std::int32_t i = 1;
        while (IsDigit(At(i)))
            ++i;
        if (At(i) != '.' || At(i + 1) != ' ')
            return false;
        end = i + 2;
    } else {
        return false;
    }
    FTokenKind = TMarkdownTokenKind::tkListMarker;
    FPos = end;
    return true;
}

void TSynMarkdownSyn::ScanToLineEnd(TMarkdownTokenKind kind) {
    FTokenKind = kind;
    while (At(FPos) != '\0')
        ++FPos;
}

void TSynMarkdownSyn::ScanSpace() {
    FTokenKind = TMarkdownTokenKind::tkSpace;
    while (IsBlank(At(FPos)))
        ++FPos;
}

// Emphasis does not nest: inside it, only the marker that opened it (doubled for bold) can close it.
void TSynMarkdownSyn::ScanEmphasis(char marker) {
    // "**b**" from 0 moves FPos to 2 and closes at the "**" at 3, ending at 5. An unclosed run
    // colours the rest of the line.
    const bool isDouble = At(FPos + 1) == marker;
    FTokenKind = isDouble ? TMarkdownTokenKind::tkBold : TMarkdownTokenKind::tkItalic;
    FPos += isDouble ? 2 : 1;
    for (char c = At(FPos); c != '\0'; c = At(FPos)) {
        // Inside single emphasis the first marker closes it even when doubled: "*a**" ends italic
        // after "*a*", and the last star opens a new italic run.
        if (c == marker && !isDouble) {
            FPos += 1;
            return;
        }
        if (c == marker && At(FPos + 1) == marker) {
            FPos += 2;
            return;
        }
        ++FPos;
    }
}

void TSynMarkdownSyn::ScanInlineCode() {
    FTokenKind = TMarkdownTokenKind::tkCode;
    ++FPos;
    while (At(FPos) != '\0' && At(FPos) != '`')
        ++FPos;
    // An unclosed backtick runs to the line's end; a closing one belongs to the token.
    if (At(FPos) == '`')
        ++FPos;
}

void TSynMarkdownSyn::ScanText() {
    FTokenKind = TMarkdownTokenKind::tkText;
    // The first byte is taken unconditionally, so each token covers at least one byte and Next
    // always moves on.
    ++FPos;
    while (!EndsText(At(FPos)))
        ++FPos;
}
