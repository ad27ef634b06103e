/*
 * Writes a text as one JSON string, copying each run of bytes that needs no escape with a single
 * Append and putting an escape between runs.
 */
#include "model/ujsonstring.h"

#include "core/utextlines.h"

#include <string>

namespace {
bool NeedsEscape(char c) {
    return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
}

std::string EscapeOf(char c) {
    switch (c) {
    case '"':
        return "\\\"";
    case '\\':
        return "\\\\";
    case '\b':
        return "\\b";
    case '\f':
        return "\\f";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    case '\t':
        return "\\t";
    default: {
        std::string escape = "\\u00";
        const auto byte = static_cast<unsigned char>(c);
        AppendHex(escape, &byte, 1);
        return escape;
    }
    }
}
} // namespace

void AppendJsonString(TSecretString& out, std::string_view text) {
    out.Append("\"");
    // start is the first byte not yet copied. The run after the last escape is copied after the
    // loop.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!NeedsEscape(text[i]))
            continue;
        out.Append(text.substr(start, i - start));
        out.Append(EscapeOf(text[i]));
        start = i + 1;
    }
    out.Append(text.substr(start));
    out.Append("\"");
}
