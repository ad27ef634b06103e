/*
 * Splits text into lines at any line break, trims leading and trailing blanks and control bytes,
 * and converts between hexadecimal digits and their values; the functions share no state and can
 * be called in any order.
 */
#include "core/utextlines.h"

namespace {
bool IsBlankOrControl(char c) {
    // The unsigned comparison keeps bytes 0x80 and above, such as UTF-8 lead and continuation
    // bytes, from ever being trimmed.
    return static_cast<unsigned char>(c) <= 0x20;
}
} // namespace

std::vector<std::string> SplitTextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    std::size_t i = start;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '\r' && c != '\n') {
            ++i;
            continue;
        }
        lines.push_back(text.substr(start, i - start));
        // A CR directly followed by LF is one break, so "a\r\nb" gives "a" and "b" with no empty
        // line between them.
        i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
        start = i;
    }
    // Only text after the last break makes a line, so "a\n" gives one line and an empty text gives
    // none.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

std::string TrimControls(const std::string& text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && IsBlankOrControl(text[first]))
        ++first;
    while (last > first && IsBlankOrControl(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char HexDigit(unsigned value, THexCase letters) {
    static constexpr char lower[] = "0123456789abcdef";
    static constexpr char upper[] = "0123456789ABCDEF";
    return (letters == THexCase::Upper ? upper : lower)[value & 0x0F];
}

void AppendHex(std::string& out, const std::uint8_t* bytes, std::size_t count, THexCase letters) {
    out.reserve(out.size() + 2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        out += HexDigit(bytes[i] >> 4, letters);
        out += HexDigit(bytes[i], letters);
    }
}
