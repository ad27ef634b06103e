// A small JSON reader for the test-vector files: objects, arrays, strings, numbers, true/false/null.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TJsonValue {
    enum class TKind { Null, Bool, Number, String, Array, Object };

    TKind Kind = TKind::Null;
    bool Flag = false;
    std::string Text; // the string's value, or a number's literal text
    std::vector<TJsonValue> Items;
    std::vector<std::pair<std::string, TJsonValue>> Members;

    [[nodiscard]] const TJsonValue* Find(std::string_view key) const;
    [[nodiscard]] bool IsString() const { return Kind == TKind::String; }
};

// Throws std::runtime_error with the offset of the first thing it cannot read.
[[nodiscard]] TJsonValue ParseJson(std::string_view text);
