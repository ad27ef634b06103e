// A JSON reader that hands out one token at a time and keeps its nesting on a stack of its own, so that an
// export as deep as the document allows can be read without recursion and without a nesting limit.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The text is not JSON; the message names the byte offset.
class EJsonSyntax : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class TJsonToken { BeginObject, EndObject, BeginArray, EndArray, Key, String, Number, True, False, Null, End };

class TJsonPull {
public:
    // text must stay alive while the reader is used; it must be valid UTF-8.
    explicit TJsonPull(std::string_view text) : Text(text) {}

    // The next token; throws EJsonSyntax naming the byte offset when the text is not JSON.
    TJsonToken Next();
    // The decoded text of the last Key or String token (not of one NextInPlace left in place).
    [[nodiscard]] const std::string& Value() const { return Decoded; }
    // Next(), except that a string without escapes is not copied but left where it lies in the text: a value that
    // may be as long as the text itself (a file's Base64) then costs no memory of its own.
    TJsonToken NextInPlace();
    // The last Key or String token's text, wherever it is.
    [[nodiscard]] std::string_view StringView() const { return InPlace ? InPlaceText : std::string_view(Decoded); }
    // Overwrites the decoded copy of the last string, for a value that is a secret.
    void WipeValue();
    // Reads over the value that starts with the next token, however deeply it nests.
    void SkipValue();

private:
    enum class TState { Value, ValueOrEnd, KeyOrEnd, Key, Comma, Done };

    TJsonToken ReadValue();
    TJsonToken Close(TJsonToken token);
    void ReadString();
    void ReadNumber();
    void ReadLiteral(std::string_view word);
    char32_t ReadHexQuad();
    void SkipBlanks();
    [[noreturn]] void Fail(const char* what) const;

    std::string_view Text;
    std::size_t Pos = 0;
    std::vector<char> Open; // '{' or '[' for every open container
    TState State = TState::Value;
    std::string Decoded;
    bool WantInPlace = false;
    bool InPlace = false;
    std::string_view InPlaceText;
};
