/*
 * Parses JSON text into a TJsonValue tree for the test vectors. TJsonParser walks the text with a
 * single offset, FPos: ParseValue looks at the first non-blank character and hands off to
 * ParseObject, ParseArray or ParseString, which call ParseValue again for what they contain.
 * Object members stay in the order they were read, and numbers are kept as their text without
 * being converted. Every error throws std::runtime_error naming the offset where parsing stopped.
 */
#include "mini_json.h"

#include <stdexcept>

namespace {

class TJsonParser {
public:
    // FText is only a view, so the text must outlive the parser; ParseJson keeps the parser inside
    // a single call.
    explicit TJsonParser(std::string_view text) : FText(text) {}

    TJsonValue ParseDocument() {
        TJsonValue value = ParseValue();
        SkipBlanks();
        // Only blanks may follow the top value, so "1 2" fails at offset 2.
        if (FPos != FText.size()) {
            Fail("trailing characters");
        }
        return value;
    }

private:
    std::string_view FText;
    std::size_t FPos = 0;

    // The offset in the message is FPos at the moment of failure.
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("JSON: " + what + " at offset " + std::to_string(FPos));
    }

    void SkipBlanks() {
        while (FPos < FText.size() &&
               (FText[FPos] == ' ' || FText[FPos] == '\n' || FText[FPos] == '\r' || FText[FPos] == '\t')) {
            ++FPos;
        }
    }

    // Skips blanks before looking, and fails at the end, so no caller reads past the text.
    char Peek() {
        SkipBlanks();
        if (FPos >= FText.size()) {
            Fail("unexpected end");
        }
        return FText[FPos];
    }

    void Expect(char c) {
        if (Peek() != c) {
            Fail(std::string("expected '") + c + "'");
        }
        ++FPos;
    }

    // Skips no blanks itself; ParseValue has already skipped them through Peek. substr stops at
    // the end, so a short remainder just fails the comparison.
    bool TakeWord(std::string_view word) {
        if (FText.substr(FPos, word.size()) == word) {
            FPos += word.size();
            return true;
        }
        return false;
    }

    TJsonValue ParseValue() {
        const char c = Peek();
        TJsonValue value;
        if (c == '{') {
            value.Kind = TJsonValue::TKind::Object;
            ParseObject(value);
        } else if (c == '[') {
            value.Kind = TJsonValue::TKind::Array;
            ParseArray(value);
        } else if (c == '"') {
            value.Kind = TJsonValue::TKind::String;
            value.Text = ParseString();
        } else if (TakeWord("true")) {
            value.Kind = TJsonValue::TKind::Bool;
            value.Flag = true;
        } else if (TakeWord("false")) {
            value.Kind = TJsonValue::TKind::Bool;
        } else if (TakeWord("null")) {
            value.Kind = TJsonValue::TKind::Null;
        } else {
            // Any run of sign, digit, point and exponent characters is taken as it stands:
            // "-1.5e3" is stored as that text.
            value.Kind = TJsonValue::TKind::Number;
            const std::size_t start = FPos;
            while (FPos < FText.size() &&
                   std::string_view("+-0123456789.eE").find(FText[FPos]) != std::string_view::npos) {
                ++FPos;
            }
            // An empty run means no value can start here, as with a stray '}' or a letter.
            if (start == FPos) {
                Fail("unexpected character");
            }
            value.Text = FText.substr(start, FPos - start);
        }
        return value;
    }

    void ParseObject(TJsonValue& object) {
        Expect('{');
        // "{}" gives an object with no members.
        if (Peek() == '}') {
            ++FPos;
            return;
        }
        while (true) {
            if (Peek() != '"') {
                Fail("expected a member name");
            }
            std::string key = ParseString();
            Expect(':');
            // Duplicate names are all kept; Find returns the first.
            object.Members.emplace_back(std::move(key), ParseValue());
            if (Peek() == ',') {
                ++FPos;
                continue;
            }
            // After a member only ',' or '}' may follow. With a trailing comma, as in {"a":1,},
            // the next round finds '}' where a name must start and fails.
            Expect('}');
            return;
        }
    }

    void ParseArray(TJsonValue& array) {
        Expect('[');
        if (Peek() == ']') {
            ++FPos;
            return;
        }
        while (true) {
            // A trailing comma, as in [1,], fails in ParseValue at the ']'.
            array.Items.push_back(ParseValue());
            if (Peek() == ',') {
                ++FPos;
                continue;
            }
            Expect(']');
            return;
        }
    }

    unsigned ParseHex4() {
        if (FPos + 4 > FText.size()) {
            Fail("short \\u escape");
        }
        // Reads exactly four characters as one hex number and then moves past them.
        const unsigned code = static_cast<unsigned>(std::stoul(std::string(FText.substr(FPos, 4)), nullptr, 16));
        FPos += 4;
        return code;
    }

    // Encodes the code point in one to four bytes, switching at 0x80, 0x800 and 0x10000; 0xE9
    // gives C3 A9.
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xc0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xe0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        } else {
            out += static_cast<char>(0xf0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
            out += static_cast<char>(0x80 | (code & 0x3f));
        }
    }

    std::string ParseString() {
        Expect('"');
        std::string out;
        while (true) {
            if (FPos >= FText.size()) {
                Fail("unterminated string");
            }
            // Characters other than '\\' and '"' are copied byte by byte, so UTF-8 in the text
            // passes through unchanged.
            const char c = FText[FPos++];
            if (c == '"') {
                return out;
            }
            if (c != '\\') {
                out += c;
                continue;
            }
            if (FPos >= FText.size()) {
                Fail("unterminated escape");
            }
            const char e = FText[FPos++];
            switch (e) {
            case '"':
            case '\\':
            case '/':
                out += e;
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                unsigned code = ParseHex4();
                if (code >= 0xd800 && code < 0xdc00 && TakeWord("\\u")) {
                    code = 0x10000 + ((code - 0xd800) << 10) + (ParseHex4() - 0xdc00);
                }
                AppendUtf8(out, code);
                break;
            }
            default:
                Fail("unknown escape");
            }
        }
    }
};

} // namespace

// Searches the members in order and returns the first whose name matches, or nullptr when none
// does.
const TJsonValue* TJsonValue::Find(std::string_view key) const {
    for (const auto& [name, value] : Members) {
        if (name == key) {
            return &value;
        }
    }
    return nullptr;
}

// The whole text must hold one value, with nothing but blanks after it.
TJsonValue ParseJson(std::string_view text) {
    return TJsonParser(text).ParseDocument();
}
