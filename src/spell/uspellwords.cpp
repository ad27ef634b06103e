/*
 * Finds the words of one Markdown line that the spelling check should look at. FindProseWords
 * first marks every byte that is no prose in a per-byte hidden vector: code from the Markdown
 * scanner, tags, link targets, addresses and entities. It then walks the line code point by code
 * point and collects runs of letters and digits that begin on a visible byte. A run holding a
 * digit, a capital after its first letter or a "_"/"." join is dropped rather than returned.
 */
#include "spell/uspellwords.h"

#include "editor/usynhighlightermarkdown.h"

#include <QChar>

#include <algorithm>

namespace {

constexpr std::size_t kNone = std::string_view::npos;

// A decoded code point with the number of bytes it took, so that callers can step over it.
struct TCodePoint {
    char32_t Value = 0;
    std::size_t Length = 1;
};

// One code point at pos; a broken sequence reads as a single U+FFFD byte, which is no letter.
TCodePoint DecodeAt(std::string_view text, std::size_t pos) {
    // Requires pos < text.size(); the lead byte alone gives the sequence length.
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80)
        return {lead, 1};
    // A continuation byte (0x80 to 0xBF) read as a lead gives length 0, and a sequence cut off by
    // the end of the text fails too; both become a one-byte U+FFFD, so the caller still advances.
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || pos + length > text.size())
        return {0xFFFD, 1};
    // The mask keeps the lead's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
    // Example "é" = C3 A9: 0xC3 & 0x1F = 3, then (3 << 6) | 0x29 = 0xE9.
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80)
            return {0xFFFD, 1};
        value = (value << 6) | (next & 0x3F);
    }
    return {value, length};
}

// ASCII letters are decided here; any other code point goes to Qt's Unicode tables.
bool IsLetter(char32_t c) {
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    // Combining marks belong to the letter before them (a decomposed "é").
    return QChar::isLetter(c) || QChar::isMark(c);
}

bool IsDigit(char32_t c) {
    return c < 0x80 ? (c >= '0' && c <= '9') : QChar::isDigit(c);
}

// Title-case letters count as capitals, so such a letter after the first one marks a run as having
// an inner capital.
bool IsUpper(char32_t c) {
    return c < 0x80 ? (c >= 'A' && c <= 'Z') : QChar::isUpper(c) || QChar::isTitleCase(c);
}

// The ASCII apostrophe and U+2019, the typographic one.
bool IsApostrophe(char32_t c) {
    return c == '\'' || c == U'\u2019';
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Marks [from, to) as no prose.
void Hide(std::vector<bool>& hidden, std::size_t from, std::size_t to) {
    // Clamping keeps a range that runs past the line's end (an unmatched bracket) inside hidden.
    to = std::min(to, hidden.size());
    for (std::size_t i = from; i < to; ++i)
        hidden[i] = true;
}

// The first blank at or after pos, or the line's size when there is none.
std::size_t ChunkEnd(std::string_view line, std::size_t pos) {
    while (pos < line.size() && !IsBlank(line[pos]))
        ++pos;
    return pos;
}

bool IsSchemeChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '.' ||
           c == '-';
}

// Code spans and fences as the scanner colours them.
void HideCode(std::string_view line, std::vector<bool>& hidden) {
    TSynMarkdownSyn scanner;
    scanner.SetLine(line, 0);
    for (; !scanner.GetEol(); scanner.Next()) {
        const auto kind = static_cast<TMarkdownTokenKind>(scanner.GetTokenKind());
        if (kind == TMarkdownTokenKind::tkCode || kind == TMarkdownTokenKind::tkCodeFence) {
            // The token's position and the length of its text give the byte range to hide.
            const auto start = static_cast<std::size_t>(scanner.GetTokenPos());
            Hide(hidden, start, start + scanner.GetTokenEx().size());
        }
    }
}

// Tags and autolinks: "<" and a letter, "/", "!" or "?", up to the next ">".
void HideAngleBrackets(std::string_view line, std::vector<bool>& hidden) {
    // A "<" followed by a blank or a digit is no markup ("a < b"), a "<" with no ">" after it
    // hides nothing, and the loop stops at a "<" that ends the line.
    for (std::size_t lt = line.find('<'); lt != kNone && lt + 1 < line.size(); lt = line.find('<', lt + 1)) {
        const char next = line[lt + 1];
        const bool opens =
            (next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z') || next == '/' || next == '!' || next == '?';
        const std::size_t gt = opens ? line.find('>', lt + 2) : kNone;
        if (gt != kNone)
            Hide(hidden, lt, gt + 1);
    }
}

// "](target)" of links and pictures, up to the matching ")"; "[label]: target" of a reference definition.
void HideLinkTargets(std::string_view line, std::vector<bool>& hidden) {
    // at points to "]", and end starts on the "(", so depth is 1 at once and the scan stops at the
    // matching ")". The bytes after "(" and before ")" are hidden, or everything to the line's end
    // when nothing matches. Example "[x](a(b)c) d": "a(b)c" is hidden.
    for (std::size_t at = line.find("]("); at != kNone; at = line.find("](", at + 1)) {
        int depth = 0;
        std::size_t end = at + 1;
        for (; end < line.size(); ++end) {
            if (line[end] == '(')
                ++depth;
            else if (line[end] == ')' && --depth == 0)
                break;
        }
        Hide(hidden, at + 2, end);
    }
    // A reference definition starts with "[" after at most three spaces; everything after its "]:"
    // is hidden.
    const std::size_t first = line.find_first_not_of(' ');
    if (first != kNone && first <= 3 && line[first] == '[') {
        const std::size_t colon = line.find("]:", first);
        if (colon != kNone)
            Hide(hidden, colon + 2, line.size());
    }
}

// Blank-separated chunks that are addresses or references: web addresses ("scheme://", "www."), mail
// addresses and "mailto:", attachment references. Entities ("&amp;") go too.
void HideAddresses(std::string_view line, std::vector<bool>& hidden) {
    // Each chunk is tested in a fixed order and only the first match hides anything; entities are
    // searched in every chunk regardless.
    for (std::size_t start = 0; start < line.size();) {
        if (IsBlank(line[start])) {
            ++start;
            continue;
        }
        const std::size_t end = ChunkEnd(line, start);
        const std::string_view chunk = line.substr(start, end - start);
        if (const std::size_t at = chunk.find("attachment:"); at != kNone) {
            Hide(hidden, start + at, end);
        } else if (const std::size_t scheme = chunk.find("://"); scheme != kNone) {
            std::size_t from = scheme;
            while (from > 0 && IsSchemeChar(chunk[from - 1]))
                --from;
            Hide(hidden, start + from, end);
        } else if (const std::size_t mail = chunk.find("mailto:"); mail != kNone) {
            Hide(hidden, start + mail, end);
        } else if (const std::size_t www = chunk.find("www."); www != kNone) {
            Hide(hidden, start + www, end);
        } else if (const std::size_t atSign = chunk.find('@');
                   atSign != kNone && atSign > 0 && atSign + 1 < chunk.size()) {
            // An "@" with text on both sides hides the whole chunk.
            Hide(hidden, start, end);
        }
        for (std::size_t amp = chunk.find('&'); amp != kNone; amp = chunk.find('&', amp + 1)) {
            const std::size_t semicolon = chunk.find(';', amp + 1);
            // An entity may span at most 32 bytes from "&" to ";"; a lone "&" hides nothing.
            if (semicolon != kNone && semicolon - amp <= 32)
                Hide(hidden, start + amp, start + semicolon + 1);
        }
        start = end;
    }
}

// A letter or digit of a name whose parts are joined by "_" or "." right beside pos.
bool JoinedAt(std::string_view line, std::size_t joiner, bool after) {
    // joiner is the byte just before the run (after false) or just after it (after true); kNone,
    // passed for a run at the start of the line, fails the size test.
    if (joiner >= line.size() || (line[joiner] != '_' && line[joiner] != '.'))
        return false;
    if (after) {
        if (joiner + 1 >= line.size())
            return false;
        const TCodePoint next = DecodeAt(line, joiner + 1);
        return IsLetter(next.Value) || IsDigit(next.Value);
    }
    if (joiner == 0)
        return false;
    std::size_t start = joiner - 1;
    // Steps back over UTF-8 continuation bytes to the lead byte of the code point before the
    // joiner.
    while (start > 0 && (static_cast<unsigned char>(line[start]) & 0xC0) == 0x80)
        --start;
    const TCodePoint previous = DecodeAt(line, start);
    return IsLetter(previous.Value) || IsDigit(previous.Value);
}

} // namespace

void FindProseWords(std::string_view line, std::vector<TWordSpan>& words) {
    words.clear();
    // One flag per byte, so the byte positions from the scanner and from the searches index it
    // directly.
    std::vector<bool> hidden(line.size(), false);
    HideCode(line, hidden);
    HideAngleBrackets(line, hidden);
    HideLinkTargets(line, hidden);
    HideAddresses(line, hidden);

    std::size_t pos = 0;
    while (pos < line.size()) {
        TCodePoint c = DecodeAt(line, pos);
        // Only the flag of the lead byte is checked; a hidden or non-word code point is skipped
        // whole.
        if (hidden[pos] || !(IsLetter(c.Value) || IsDigit(c.Value))) {
            pos += c.Length;
            continue;
        }
        // A run of letters and digits, with single apostrophes between letters.
        const std::size_t start = pos;
        bool hasDigit = false;
        bool innerCapital = false;
        bool first = true;
        bool lastWasLetter = false;
        while (pos < line.size() && !hidden[pos]) {
            c = DecodeAt(line, pos);
            if (IsLetter(c.Value) || IsDigit(c.Value)) {
                hasDigit = hasDigit || IsDigit(c.Value);
                innerCapital = innerCapital || (!first && IsUpper(c.Value));
                lastWasLetter = IsLetter(c.Value);
                first = false;
                pos += c.Length;
                continue;
            }
            // An apostrophe is joined only between a letter and a visible letter after it: "don't"
            // is one word, while in "dogs'" the run ends before the apostrophe. Resetting
            // lastWasLetter makes two apostrophes in a row end the run.
            if (IsApostrophe(c.Value) && lastWasLetter && pos + c.Length < line.size() && !hidden[pos + c.Length] &&
                IsLetter(DecodeAt(line, pos + c.Length).Value)) {
                pos += c.Length;
                lastWasLetter = false;
                continue;
            }
            break;
        }
        // The bytes right before and right after the run are tested. In "file.txt", "file" is
        // followed by "." and a letter, and "txt" comes after a letter and ".", so both are
        // dropped; in "end. Next" the dot is followed by a blank, so "end" stays.
        const bool joined = JoinedAt(line, start == 0 ? kNone : start - 1, false) || JoinedAt(line, pos, true);
        if (!hasDigit && !innerCapital && !joined)
            words.push_back({start, pos - start});
    }
}
