#include "ucutdisplay.h"

#include <algorithm>
#include <cstring>

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The end of the line starting at from (its CR or LF, or the end of the text). memchr for LF first: it runs at
// memory speed, and a CR inside a long stretch is looked for only there.
std::size_t LineEnd(std::string_view text, std::size_t from) {
    const char* start = text.data() + from;
    const std::size_t rest = text.size() - from;
    const auto* lf = static_cast<const char*>(std::memchr(start, '\n', rest));
    const std::size_t upTo = lf != nullptr ? static_cast<std::size_t>(lf - start) : rest;
    const auto* cr = static_cast<const char*>(std::memchr(start, '\r', upTo));
    return from + (cr != nullptr ? static_cast<std::size_t>(cr - start) : upTo);
}

// The end of the line end at pos: past CR LF, CR or LF.
std::size_t PastLineEnd(std::string_view text, std::size_t pos) {
    if (pos >= text.size())
        return pos;
    if (text[pos] == '\r' && pos + 1 < text.size() && text[pos + 1] == '\n')
        return pos + 2;
    return pos + 1;
}

// How far back from the longest display line a break looks for a blank or a comma to go after.
constexpr std::size_t WordBytes = 32;

// A break in a long line goes after the last blank or comma shortly before `at`, so that a word or a JSON value
// stays whole for reading and for the spelling check; without one, before `at`, moved back to the start of a
// UTF-8 sequence.
std::size_t BreakBefore(std::string_view text, std::size_t from, std::size_t at) {
    for (std::size_t after = at; after > at - WordBytes && after > from + 1; --after)
        if (text[after - 1] == ' ' || text[after - 1] == ',')
            return after;
    std::size_t cut = at;
    for (int step = 0; step < 3 && cut > from + 1 && IsContinuation(text[cut]); ++step)
        --cut;
    return cut;
}

} // namespace

bool HasLineLongerThan(std::string_view text, std::size_t limit) {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = LineEnd(text, from);
        if (end - from > limit)
            return true;
        from = PastLineEnd(text, end);
    }
    return false;
}

std::size_t CutPieceCount(std::string_view text) {
    return std::max<std::size_t>(1, (text.size() + CutPieceBytes - 1) / CutPieceBytes);
}

std::size_t CutPieceStart(std::string_view text, std::size_t piece) {
    if (piece == 0)
        return 0;
    if (piece >= CutPieceCount(text))
        return text.size();
    std::size_t start = std::min(text.size(), piece * CutPieceBytes);
    for (int step = 0; step < 3 && start < text.size() && IsContinuation(text[start]); ++step)
        --start;
    if (start > 0 && start < text.size() && text[start - 1] == '\r' && text[start] == '\n')
        ++start;
    return start;
}

std::string_view CutPiece(std::string_view text, std::size_t piece) {
    const std::size_t start = CutPieceStart(text, piece);
    return text.substr(start, CutPieceStart(text, piece + 1) - start);
}

void ForEachCutPart(std::string_view piece, const std::function<void(std::string_view part, bool isBreak)>& show) {
    static constexpr std::string_view Break = "\n";
    for (std::size_t from = 0; from < piece.size();) {
        const std::size_t end = LineEnd(piece, from);
        while (end - from > CutLineBytes) {
            const std::size_t cut = BreakBefore(piece, from, from + CutLineBytes);
            show(piece.substr(from, cut - from), false);
            show(Break, true);
            from = cut;
        }
        const std::size_t next = PastLineEnd(piece, end);
        show(piece.substr(from, next - from), false);
        from = next;
    }
}

std::size_t CutDisplayOffset(std::string_view piece, std::size_t offset) {
    std::size_t original = 0;
    std::size_t breaks = 0;
    ForEachCutPart(piece, [&](std::string_view part, bool isBreak) {
        if (isBreak) {
            if (original <= offset)
                ++breaks;
            return;
        }
        original += part.size();
    });
    return offset + breaks;
}
