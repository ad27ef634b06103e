/*
 * Maps titles to file names and back. MakeSafeTitle writes each byte that is unsafe in file names
 * as %XX, and TitleFromSafeTitle undoes that. MakeEntryFileStem puts the zero-padded order in
 * front of the safe title, and ParseEntryFileStem splits it off again. Because "%" itself is
 * escaped, every %XX in a safe title stands for exactly one byte of the title.
 */
#include "model/usafename.h"

#include "core/utextlines.h"
#include "core/uutf8text.h"

#include <cctype>
#include <string_view>

namespace {
constexpr std::string_view unsafeCharacters = "/\\:*?\"<>|%";

std::string Escape(unsigned char byte) {
    // Upper-case hex: "?" (0x3F) becomes "%3F".
    return {'%', HexDigit(byte >> 4, THexCase::Upper), HexDigit(byte, THexCase::Upper)};
}

bool NeedsEscape(unsigned char byte) {
    return byte < 0x20 || byte == 0x7F || unsafeCharacters.find(static_cast<char>(byte)) != std::string_view::npos;
}
} // namespace

std::string MakeSafeTitle(const std::string& title) {
    std::string safe;
    std::size_t i = 0;
    while (i < title.size()) {
        const auto lead = static_cast<unsigned char>(title[i]);
        std::string piece;
        if (NeedsEscape(lead)) {
            piece = Escape(lead);
            ++i;
        } else {
            // A multi-byte character is copied whole so that the length cut never splits it; the
            // min keeps a truncated sequence at the end inside the title.
            const std::size_t length = std::min(Utf8LeadLength(lead), title.size() - i);
            piece = title.substr(i, length);
            i += length;
        }
        // Leave room for escaping the last character should it be a dot or a blank.
        if (safe.size() + piece.size() > MaxSafeTitleBytes - 2)
            break;
        safe += piece;
    }
    if (!safe.empty() && (safe.back() == '.' || safe.back() == ' ')) {
        const auto last = static_cast<unsigned char>(safe.back());
        safe.pop_back();
        safe += Escape(last);
    }
    return safe;
}

std::string TitleFromSafeTitle(const std::string& safeTitle) {
    std::string title;
    for (std::size_t i = 0; i < safeTitle.size(); ++i) {
        // Both hex digits must lie inside the string, so a "%" among the last two bytes is copied
        // as it is.
        if (safeTitle[i] == '%' && i + 2 < safeTitle.size() && HexDigitValue(safeTitle[i + 1]) >= 0 &&
            HexDigitValue(safeTitle[i + 2]) >= 0) {
            title += static_cast<char>(HexDigitValue(safeTitle[i + 1]) * 16 + HexDigitValue(safeTitle[i + 2]));
            i += 2;
        } else {
            title += safeTitle[i];
        }
    }
    return title;
}

std::string MakeEntryFileStem(int order, int width, const std::string& title) {
    std::string number = std::to_string(order);
    if (static_cast<int>(number.size()) < width)
        number.insert(0, static_cast<std::size_t>(width) - number.size(), '0');
    if (title.empty())
        return number;
    return number + " " + MakeSafeTitle(title);
}

TEntryFileStem ParseEntryFileStem(const std::string& stem) {
    TEntryFileStem result;
    std::size_t digits = 0;
    // At most 18 digits, so std::stoll cannot overflow: 10^18 - 1 fits in a long long.
    while (digits < stem.size() && digits < 18 && std::isdigit(static_cast<unsigned char>(stem[digits])))
        ++digits;
    const bool orderAlone = digits == stem.size();
    // Digits not followed by a blank, as in "12abc", belong to the title, and the stem has no
    // order.
    if (digits == 0 || (!orderAlone && stem[digits] != ' ')) {
        result.Title = TitleFromSafeTitle(stem);
        return result;
    }
    result.HasOrder = true;
    result.Order = std::stoll(stem.substr(0, digits));
    // A stem of digits alone, such as "007", gives order 7 and an empty title.
    result.Title = orderAlone ? std::string() : TitleFromSafeTitle(stem.substr(digits + 1));
    return result;
}
