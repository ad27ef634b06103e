/*
 * Separates a file's bytes into bare text and its form, and puts the form back. TakeTextFileForm
 * strips a leading UTF-8 byte-order mark, and turns CR LF into LF only when every line break is CR
 * LF; ApplyTextFileForm writes the mark and a CR before each LF again.
 */
#include "model/utextfileform.h"

#include <string_view>

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the text has line breaks and every one of them is CR LF; a lone CR or LF leaves the text as it is.
bool AllLineBreaksCrLf(std::string_view text) {
    bool any = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            // A CR at the end, or followed by anything but LF, is a lone CR, so the text keeps its
            // breaks.
            if (i + 1 == text.size() || text[i + 1] != '\n')
                return false;
            any = true;
            // Skips the pair's LF so it is not taken for a lone LF.
            ++i;
        } else if (text[i] == '\n') {
            return false;
        }
    }
    // False for text without line breaks, so such a file is never marked CrLf.
    return any;
}
} // namespace

TTextFileForm TakeTextFileForm(std::string& bytes) {
    TTextFileForm form;
    if (std::string_view(bytes).substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        form.ByteOrderMark = true;
        bytes.erase(0, kByteOrderMark.size());
    }
    if (AllLineBreaksCrLf(bytes)) {
        form.CrLf = true;
        std::string text;
        text.reserve(bytes.size());
        // Dropping every CR is sound because the check proved each one starts a pair: "a\r\nb"
        // becomes "a\nb".
        for (const char c : bytes)
            if (c != '\r')
                text += c;
        bytes.swap(text);
    }
    return form;
}

std::string ApplyTextFileForm(const std::string& text, const TTextFileForm& form) {
    std::string bytes;
    // Reserves room for one CR per 16 bytes of text, plus the mark; the string grows further if
    // needed.
    bytes.reserve(text.size() + text.size() / 16 + kByteOrderMark.size());
    if (form.ByteOrderMark)
        bytes.append(kByteOrderMark);
    for (const char c : text) {
        if (c == '\n' && form.CrLf)
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}
