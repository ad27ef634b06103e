/*
 * A pull reader over a text it does not own. Next() decides what may come from State, which
 * records the grammar's expectation, and from Open, the stack of brackets not yet closed.
 * ReadValue opens containers or reads scalars, and Close pops them. ReadString decodes into
 * Decoded, or, under NextInPlace, leaves an unescaped string where it lies. SkipValue is built on
 * Next alone. Every error goes through Fail, which names the byte offset Pos had reached.
 */
#include "model/ujsonpull.h"

#include "core/utextlines.h"
#include "core/uutf8text.h"
#include "crypto/ulockleafcrypto.h"

namespace {
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

void TJsonPull::Fail(const char* what) const {
    throw EJsonSyntax(std::string(what) + " at byte " + std::to_string(Pos));
}

void TJsonPull::SkipBlanks() {
    while (Pos < Text.size() && (Text[Pos] == ' ' || Text[Pos] == '\t' || Text[Pos] == '\n' || Text[Pos] == '\r'))
        ++Pos;
}

TJsonToken TJsonPull::Next() {
    SkipBlanks();
    // Once the outermost value has ended, only blanks may remain, and every later call returns End
    // again.
    if (State == TState::Done) {
        if (Pos != Text.size())
            Fail("garbage after the document");
        return TJsonToken::End;
    }
    // In any state other than Done, the text must go on.
    if (Pos == Text.size())
        Fail("unexpected end of the text");
    const char c = Text[Pos];
    switch (State) {
    case TState::ValueOrEnd:
        if (c == ']')
            return Close(TJsonToken::EndArray);
        return ReadValue();
    // After "{" a "}" may follow, but after a "," only a name may: "{\"a\":1,}" fails with "a
    // member name expected".
    case TState::KeyOrEnd:
        if (c == '}')
            return Close(TJsonToken::EndObject);
        [[fallthrough]];
    case TState::Key:
        if (c != '"')
            Fail("a member name expected");
        ReadString();
        SkipBlanks();
        if (Pos == Text.size() || Text[Pos] != ':')
            Fail("':' expected");
        ++Pos;
        State = TState::Value;
        return TJsonToken::Key;
    // Here a value has just ended inside a container. A "," switches to Key or Value, and the
    // single recursive Next then reads what follows, so the recursion is one level deep. In an
    // array, Value rejects "[1,]" in ReadValue.
    case TState::Comma:
        if (c == ',') {
            ++Pos;
            State = Open.back() == '{' ? TState::Key : TState::Value;
            return Next();
        }
        // Only the bracket that closes the innermost open container is accepted, so "[1}" fails.
        if (c == (Open.back() == '{' ? '}' : ']'))
            return Open.back() == '{' ? Close(TJsonToken::EndObject) : Close(TJsonToken::EndArray);
        Fail("',' or the end of the list expected");
    default:
        return ReadValue();
    }
}

TJsonToken TJsonPull::Close(TJsonToken token) {
    // This consumes the bracket. Closing the last open container ends the document.
    ++Pos;
    Open.pop_back();
    State = Open.empty() ? TState::Done : TState::Comma;
    return token;
}

TJsonToken TJsonPull::ReadValue() {
    // Next has already made sure that Pos is on a byte before the end.
    const char c = Text[Pos];
    TJsonToken token;
    if (c == '{' || c == '[') {
        ++Pos;
        Open.push_back(c);
        State = c == '{' ? TState::KeyOrEnd : TState::ValueOrEnd;
        return c == '{' ? TJsonToken::BeginObject : TJsonToken::BeginArray;
    }
    if (c == '"') {
        ReadString();
        token = TJsonToken::String;
    } else if (c == '-' || IsDigit(c)) {
        ReadNumber();
        token = TJsonToken::Number;
    } else if (c == 't') {
        ReadLiteral("true");
        token = TJsonToken::True;
    } else if (c == 'f') {
        ReadLiteral("false");
        token = TJsonToken::False;
    } else if (c == 'n') {
        ReadLiteral("null");
        token = TJsonToken::Null;
    } else {
        Fail("a value expected");
    }
    // A scalar at the top level is the whole document.
    State = Open.empty() ? TState::Done : TState::Comma;
    return token;
}

void TJsonPull::ReadLiteral(std::string_view word) {
    // substr stops at the end of the text, so a truncated "tru" compares unequal and fails.
    if (Text.substr(Pos, word.size()) != word)
        Fail("a value expected");
    Pos += word.size();
}

// This checks the JSON number grammar without keeping the number's text: Value() still holds the
// last string. "-0.5e+3" passes. In "01" the number ends after "0", and the "1" then fails in
// Next.
void TJsonPull::ReadNumber() {
    const auto digits = [this] {
        const std::size_t start = Pos;
        while (Pos < Text.size() && IsDigit(Text[Pos]))
            ++Pos;
        if (Pos == start)
            Fail("a digit expected");
    };
    if (Text[Pos] == '-')
        ++Pos;
    if (Pos < Text.size() && Text[Pos] == '0')
        ++Pos;
    else
        digits();
    if (Pos < Text.size() && Text[Pos] == '.') {
        ++Pos;
        digits();
    }
    if (Pos < Text.size() && (Text[Pos] == 'e' || Text[Pos] == 'E')) {
        ++Pos;
        if (Pos < Text.size() && (Text[Pos] == '+' || Text[Pos] == '-'))
            ++Pos;
        digits();
    }
}

char32_t TJsonPull::ReadHexQuad() {
    // Four bytes are checked to remain before any is read. The digits build the value most
    // significant first, so "00e9" gives 0xE9.
    if (Text.size() - Pos < 4)
        Fail("four hexadecimal digits expected");
    char32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = HexDigitValue(Text[Pos++]);
        if (digit < 0)
            Fail("four hexadecimal digits expected");
        value = value << 4 | static_cast<char32_t>(digit);
    }
    return value;
}

TJsonToken TJsonPull::NextInPlace() {
    // The flag covers this one call only, and it is cleared on a throw as well, so a later Next
    // never leaves a string in place.
    WantInPlace = true;
    try {
        const TJsonToken token = Next();
        WantInPlace = false;
        return token;
    } catch (...) {
        WantInPlace = false;
        throw;
    }
}

void TJsonPull::WipeValue() {
    // Only the decoded copy is overwritten. Text left in place belongs to the caller's buffer.
    SecureWipe(Decoded.data(), Decoded.size());
    Decoded.clear();
}

void TJsonPull::ReadString() {
    // Each pass copies the run up to the next quotation mark or backslash, then handles an escape.
    ++Pos; // the opening quotation mark
    Decoded.clear();
    InPlace = false;
    for (bool first = true;; first = false) {
        const std::size_t stop = Text.find_first_of("\"\\", Pos);
        if (stop == std::string_view::npos)
            Fail("unterminated string");
        for (std::size_t i = Pos; i < stop; ++i)
            if (static_cast<unsigned char>(Text[i]) < 0x20) {
                // Pos is moved onto the control byte so that the error names its offset.
                Pos = i;
                Fail("control character in a string");
            }
        // A string is left in place only when its first run ends at the closing quotation mark,
        // that is, when it has no escape. Otherwise the whole string is decoded.
        if (first && WantInPlace && Text[stop] == '"') {
            InPlace = true;
            InPlaceText = Text.substr(Pos, stop - Pos);
            Pos = stop + 1;
            return;
        }
        Decoded.append(Text.substr(Pos, stop - Pos));
        Pos = stop + 1;
        if (Text[stop] == '"')
            return;
        // A backslash as the text's last byte.
        if (Pos == Text.size())
            Fail("unterminated string");
        const char escape = Text[Pos++];
        switch (escape) {
        case '"':
        case '\\':
        case '/':
            Decoded += escape;
            break;
        case 'b':
            Decoded += '\b';
            break;
        case 'f':
            Decoded += '\f';
            break;
        case 'n':
            Decoded += '\n';
            break;
        case 'r':
            Decoded += '\r';
            break;
        case 't':
            Decoded += '\t';
            break;
        case 'u': {
            char32_t code = ReadHexQuad();
            if (IsLowSurrogate(code))
                Fail("unpaired surrogate");
            if (IsHighSurrogate(code)) {
                if (Text.substr(Pos, 2) != "\\u")
                    Fail("unpaired surrogate");
                Pos += 2;
                const char32_t low = ReadHexQuad();
                if (!IsLowSurrogate(low))
                    Fail("unpaired surrogate");
                code = CombineSurrogates(code, low);
            }
            AppendUtf8(Decoded, code);
            break;
        }
        default:
            Fail("unknown escape in a string");
        }
    }
}

void TJsonPull::SkipValue() {
    // Each opening token raises depth and each closing token lowers it. A scalar leaves depth at 0
    // and ends the loop after one token. Call this where a value is due, such as after a Key.
    std::size_t depth = 0;
    do {
        switch (Next()) {
        case TJsonToken::BeginObject:
        case TJsonToken::BeginArray:
            ++depth;
            break;
        case TJsonToken::EndObject:
        case TJsonToken::EndArray:
            --depth;
            break;
        case TJsonToken::End:
            Fail("unexpected end of the text");
        default:
            break;
        }
    } while (depth > 0);
}
