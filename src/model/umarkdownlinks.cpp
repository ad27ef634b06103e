#include "model/umarkdownlinks.h"

#include <map>
#include <utility>

namespace {
struct TFence {
    char Mark;
    std::size_t Length;
};

// The fence of a line that opens or closes a fenced code block: three or more "`" or "~" after at most three
// blanks.
std::optional<TFence> FenceOf(std::string_view line) {
    std::size_t i = 0;
    while (i < 3 && i < line.size() && line[i] == ' ')
        ++i;
    if (i == line.size() || (line[i] != '`' && line[i] != '~'))
        return std::nullopt;
    const char mark = line[i];
    std::size_t length = 0;
    while (i + length < line.size() && line[i + length] == mark)
        ++length;
    if (length < 3)
        return std::nullopt;
    return TFence{mark, length};
}

bool ClosesFence(std::string_view line, const TFence& open) {
    const std::optional<TFence> fence = FenceOf(line);
    if (!fence || fence->Mark != open.Mark || fence->Length < open.Length)
        return false;
    return line.find_first_not_of(" \t\r", line.find_first_not_of(' ') + fence->Length) == std::string_view::npos;
}

using TSpan = std::pair<std::size_t, std::size_t>; // [start, end) in the line

// The destination that starts at pos: between "<" and ">", or a run without blanks whose parentheses balance.
std::optional<TSpan> DestinationAt(std::string_view line, std::size_t pos) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t'))
        ++pos;
    if (pos < line.size() && line[pos] == '<') {
        const std::size_t close = line.find_first_of("<>", pos + 1);
        if (close == std::string_view::npos || line[close] != '>')
            return std::nullopt;
        return TSpan{pos + 1, close};
    }
    int depth = 0;
    std::size_t end = pos;
    for (; end < line.size(); ++end) {
        const char c = line[end];
        if (c == '\\' && end + 1 < line.size()) {
            ++end;
            continue;
        }
        if (static_cast<unsigned char>(c) <= 0x20)
            break;
        if (c == '(') {
            ++depth;
        } else if (c == ')') {
            if (depth == 0)
                break;
            --depth;
        }
    }
    if (end == pos)
        return std::nullopt;
    return TSpan{pos, end};
}

// "[label]: TARGET" at the start of a line, after at most three blanks.
std::optional<TSpan> ReferenceDefinitionTarget(std::string_view line) {
    std::size_t i = 0;
    while (i < 3 && i < line.size() && line[i] == ' ')
        ++i;
    if (i == line.size() || line[i] != '[')
        return std::nullopt;
    const std::size_t close = line.find(']', i + 1);
    if (close == std::string_view::npos || close == i + 1 || close + 1 >= line.size() || line[close + 1] != ':')
        return std::nullopt;
    return DestinationAt(line, close + 2);
}

std::size_t RunLength(std::string_view line, std::size_t start) {
    std::size_t length = 0;
    while (start + length < line.size() && line[start + length] == '`')
        ++length;
    return length;
}

// A code span ends at the next run of exactly as many backticks; without one its opening run is text.
std::size_t ClosingRun(std::string_view line, std::size_t from, std::size_t run) {
    for (std::size_t next = line.find('`', from); next != std::string_view::npos;) {
        const std::size_t length = RunLength(line, next);
        if (length == run)
            return next;
        next = line.find('`', next + length);
    }
    return std::string_view::npos;
}

// Every inline link destination of line, code spans passed over.
template <typename TFound> void ForEachInlineTarget(std::string_view line, TFound&& found) {
    // Per run length, where the line was found to hold no closing run of it: a line of unclosed runs would
    // otherwise be searched to its end once per run.
    std::map<std::size_t, std::size_t> unclosedFrom;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\\') {
            ++i;
        } else if (c == '`') {
            const std::size_t run = RunLength(line, i);
            const auto unclosed = unclosedFrom.find(run);
            const std::size_t closing = unclosed != unclosedFrom.end() && unclosed->second <= i
                                            ? std::string_view::npos
                                            : ClosingRun(line, i + run, run);
            if (closing == std::string_view::npos)
                unclosedFrom[run] = i;
            i = (closing == std::string_view::npos ? i + run : closing + run) - 1;
        } else if (c == ']' && i + 1 < line.size() && line[i + 1] == '(') {
            if (const std::optional<TSpan> target = DestinationAt(line, i + 2)) {
                found(*target);
                i = target->second;
            }
        }
    }
}
} // namespace

TSecretString RewriteLinkTargets(std::string_view text, const TLinkTargetRewrite& rewrite) {
    TSecretString out;
    out.Reserve(text.size());
    std::size_t copied = 0; // the text before this is in out
    std::size_t lineStart = 0;
    const auto replace = [&](TSpan target) {
        const std::size_t start = lineStart + target.first;
        const std::size_t end = lineStart + target.second;
        const std::optional<std::string> replacement = rewrite(text.substr(start, end - start));
        if (!replacement)
            return;
        out.Append(text.substr(copied, start - copied));
        out.Append(*replacement);
        copied = end;
    };
    std::optional<TFence> openFence;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos)
            lineEnd = text.size();
        const std::string_view line = text.substr(lineStart, lineEnd - lineStart);
        if (openFence) {
            if (ClosesFence(line, *openFence))
                openFence.reset();
        } else if (const std::optional<TFence> fence = FenceOf(line)) {
            openFence = fence;
        } else if (const std::optional<TSpan> target = ReferenceDefinitionTarget(line)) {
            replace(*target);
        } else {
            ForEachInlineTarget(line, replace);
        }
        lineStart = lineEnd + 1;
    }
    out.Append(text.substr(copied));
    return out;
}
